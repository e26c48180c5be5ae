#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "firmware/failure.h"
#include "firmware/table_writer.h"
#include "firmware/text_input.h"
#include "glyph/glyph_geometry.h"
#include "glyph/library_format.h"
#include "layout_values.h"
#include "option_table.h"
#include "read_back_options.h"
#include "render/draw_settings.h"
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
    int size = kGlyphHeight;  // --size: the glyphs' height in dots, one of kGlyphSizes
    bool halfWidth = false;   // --half-width
    // --font, --font-file, --font-size, --offset, --draw-all
    DrawSettings draw;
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
    std::vector<std::string> libraryFolders;   // folders and library files; empty: where the
                                               // window looks
    const LibraryForm* libraryForm = nullptr;  // the form of the library files; nullptr: found
    std::optional<std::string> inputFile;      // "-" is standard input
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

// Where an option means something: TableEffect::uses. An option of an ordinary run is refused
// with --identify and with --decode unless it is one of the cases below; the options of reading
// back (those without kUseInRun) are refused elsewhere than their action.
enum OptionUse : unsigned {
    kUseInRun = 1u << 0,  // an ordinary run, and --list-presets
    kUseWithIdentify = 1u << 1,
    kUseWithIdentifyChar = 1u << 2,  // --identify --char: how the glyph of C is drawn
    kUseWithDecode = 1u << 3,
    kUseWithDecodeFormat = 1u << 4,  // --decode --format: the tables written as a run writes them
};
inline constexpr unsigned kUseAnywhere =
    kUseInRun | kUseWithIdentify | kUseWithIdentifyChar | kUseWithDecode | kUseWithDecodeFormat;

// The state of one ParseOptions: the options so far, and a --preset, which sets each part of
// the layout that no option of its own sets, once every option is read.
struct OptionParse {
    TableOptions& options;
    const DisplayPreset* preset = nullptr;
    bool modeGiven = false;
    bool bitOrderGiven = false;
    bool polarityGiven = false;
    bool syntaxGiven = false;
};

// What an option of kestrova-table does.
struct TableEffect {
    // Sets what the option gives from its value; `on` is false for the "--no-" form. Gives the
    // message when the value is bad.
    std::optional<std::string> (*apply)(OptionParse& parse, const std::string& value,
                                        bool on) = nullptr;
    unsigned uses = 0;  // OptionUse
};
using TableOption = cli::OptionEntry<TableEffect>;

// The option table of kestrova-table, in the order of its --help, where the help of each option
// starts at kHelpColumn.
inline constexpr std::size_t kHelpColumn = 23;
const std::vector<TableOption>& TableToolOptions();

// The entries of the table on reading tables back, their help's section (read_back_options.cpp).
std::vector<TableOption> ReadBackOptionEntries();

// Reads the arguments after the program name. "--name value" and "--name=value" both work;
// "--" ends the options, so that a TEXT may start with "-".
ParsedOptions ParseOptions(const std::vector<std::string>& args);

// The text of --help.
std::string HelpText();

// The text of --list-presets: each preset's short name, the layout it sets and its caption.
std::string PresetListText();

}  // namespace kestrova
