#pragma once

#include <string>
#include <vector>

#include "table/layout_ranking.h"

namespace kestrova::bench {

// The GB2312 glyphs of a built HZK16.dat, in code order (the 7,445 characters' records; the
// blank A1 A1 among them), as the window and the tool gather them. Empty when the file cannot
// be read.
std::vector<CandidateGlyph> LibraryGlyphs(const std::string& path);

// The 95 printable ASCII characters drawn as the window draws them (the start-up style of a
// single-byte character: wide and bold). Needs a QApplication.
std::vector<CandidateGlyph> AsciiGlyphs();

// The path of the HZK16.dat the build made from the Song face, or empty.
std::string BuiltLibraryPath();

}  // namespace kestrova::bench
