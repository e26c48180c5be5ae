// kestrova-table: the glyph tables of whole strings, from the command line, on the same code
// as the window.

#include "table_tool.h"

int main(int argc, char* argv[]) {
    return kestrova::RunTableTool(argc, argv);
}
