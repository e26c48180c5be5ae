#pragma once

#include <string>
#include <vector>

namespace kestrova::platform {

// The arguments after the program's name, in UTF-8. On Windows they are read from the wide
// command line, as Qt reads its own arguments, so that every character arrives whatever the
// ANSI code page would keep of it; elsewhere they are argv as given.
std::vector<std::string> CommandLineArguments(int argc, char* argv[]);

// Puts standard input and output into binary mode on Windows, so that the bytes written are
// the bytes of the text (a CR LF stays CR LF) and the bytes read are those of the input; does
// nothing elsewhere, where the streams are binary already.
void UseBinaryStandardStreams();

}  // namespace kestrova::platform
