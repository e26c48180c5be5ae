#pragma once

#include <optional>
#include <string>
#include <vector>

#include "firmware/failure.h"
#include "firmware/table_writer.h"
#include "firmware/text_input.h"
#include "read_back_options.h"
#include "table/table_generator.h"
#include "table/table_layout.h"

namespace kestrova {

// The command line, as given. A style option left unset follows the input box's policy.
struct TableOptions {
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<bool> strikeOut;
    std::optional<bool> wide;
    // The layout: a --preset's, with --mode, --bit-order and --polarity on top.
    ScanMode scanMode = ScanMode::kModeABCD;
    BitOrder bitOrder = BitOrder::kMsbFirst;
    Polarity polarity = Polarity::kLitIsOne;
    OutputSyntax outputSyntax = OutputSyntax::kAsm;
    OutputFormat format = OutputFormat::Table;
    IndexKind index = IndexKind::None;
    bool art = false;
    std::optional<std::string> indexOutputFile;
    InputEncoding inputEncoding = InputEncoding::Utf8;
    bool listPresets = false;
    std::vector<std::string> libraryFolders;  // empty: where the window looks
    std::optional<std::string> inputFile;     // "-" is standard input
    std::optional<std::string> outputFile;
    std::vector<std::string> texts;  // raw bytes of the TEXT arguments
    bool help = false;
    bool version = false;
    // Reading tables back: --identify, --decode and their options.
    ReadBackOptions readBack;

    TableLayout Layout() const { return {scanMode, bitOrder, polarity}; }
};

struct ParsedOptions {
    TableOptions options;
    std::string error;  // empty when the command line is good
};

// Reads the arguments after the program name. "--name value" and "--name=value" both work;
// "--" ends the options, so that a TEXT may start with "-".
ParsedOptions ParseOptions(const std::vector<std::string>& args);

// The text of --help.
std::string HelpText();

// The text of --list-presets: each preset's short name, the layout it sets and its caption.
std::string PresetListText();

}  // namespace kestrova
