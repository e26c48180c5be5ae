#pragma once

namespace kestrova {

// kestrova-table as a whole: reads the command line, converts, writes, and returns the exit
// status.
int RunTableTool(int argc, char* argv[]);

}  // namespace kestrova
