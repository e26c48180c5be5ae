#pragma once

#include "firmware/convert_text.h"
#include "firmware/glyph_set.h"
#include "firmware/read_back.h"
#include "firmware/text_input.h"
#include "firmware/write_tables.h"
#include "options.h"

namespace kestrova {

// kestrova-table as a whole: reads the command line, converts, writes, and returns the exit
// status.
int RunTableTool(int argc, char* argv[]);

// The parsed command line as the firmware pipeline's requests.
TextSource TextSourceOf(const TableOptions& options);
GlyphRequest GlyphRequestOf(const TableOptions& options);
TableRequest TableRequestOf(const TableOptions& options);
// For a run whose options ask for reading tables back (readBack.Action() is not kNone).
ReadBackRequest ReadBackRequestOf(const TableOptions& options);

}  // namespace kestrova
