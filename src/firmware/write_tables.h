#pragma once

#include "firmware/failure.h"
#include "firmware/glyph_set.h"
#include "firmware/table_writer.h"
#include "platform/output_target.h"

namespace kestrova {

// A conversion as the front ends ask for it: how the glyphs are made (style, library) and how
// their table is written (format, index, pictures, layout).
struct TableRequest {
    GlyphRequest glyphs;
    WriterOptions writer;
};

// Writes the table of the glyphs to `output`, and with a Bin index the keys to `indexOutput`,
// the one way every front end writes a table: every check first (a key that cannot be made is
// kExitNoGlyph, options that do not fit together kExitUsage), then the targets are opened
// (kExitFile), the table is streamed into them as it is made, and both are committed together
// (kExitFile): each target is replaced whole or left as it was. `size`, when given, receives
// the table's size for the front end's own notes (SizeWarning).
Failure WriteTables(const GlyphSequence& glyphs, const WriterOptions& writer,
                    const OutputPlan& output, const OutputPlan* indexOutput,
                    TableSize* size = nullptr);

// An output that cannot be written as a failure of kExitFile with the message and the code of
// what the output targets said.
Failure WriteFailure(std::string message, const OutputFailure& failure);

}  // namespace kestrova
