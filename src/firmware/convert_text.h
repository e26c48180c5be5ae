#pragma once

#include <optional>
#include <string>
#include <vector>

#include "firmware/failure.h"
#include "firmware/text_input.h"
#include "firmware/write_tables.h"
#include "platform/output_target.h"

namespace kestrova {

// An output of a run, with its name in messages: "the output out.c", "standard output".
struct NamedOutput {
    OutputPlan plan;
    std::string name;
};

// A text converted into its table: where the text comes from, how its glyphs are made and
// written, and where the table (and the keys of a bin table) go.
struct ConversionRequest {
    TextSource text;
    TableRequest table;
    NamedOutput output;
    std::optional<NamedOutput> indexOutput;

    // The output, then the index output when there is one.
    std::vector<const NamedOutput*> Outputs() const {
        std::vector<const NamedOutput*> outputs{&output};
        if (indexOutput) {
            outputs.push_back(&*indexOutput);
        }
        return outputs;
    }
};

// Reads the text, checks that no output is the file it came from or the library the glyphs
// are read from, loads every glyph (under a Qt application of its own, a GUI one when a
// character is drawn; `programName` is its name) and writes the table by WriteTables. The
// outputs are opened only when every character has its glyph. `size` receives the table's
// size, for SizeWarning.
Failure ConvertText(const ConversionRequest& request, char* programName, TableSize& size);

}  // namespace kestrova
