// kestrova-hzk16: writes a glyph library (HZK16.dat and its kin of other sizes, or a half-width
// ASCII one) from a bitmap font.

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "build_info.h"
#include "layout_values.h"
#include "library_builder/hzk16_builder.h"
#include "option_table.h"
#include "platform/console.h"

namespace {

constexpr const char* kProgram = "kestrova-hzk16";

// What an option of kestrova-hzk16 does.
enum class Hzk16Option {
    kHelp,
    kVersion,
    kSize,
    kHalfWidth,
    kOutline,
    kFace,
    kMode,
    kBitOrder,
    kPolarity,
    kPreset
};

using Entry = kestrova::cli::OptionEntry<Hzk16Option>;
using kestrova::cli::Takes;

std::string PresetNames() {
    std::string names;
    for (const kestrova::DisplayPreset& preset : kestrova::DisplayPresets()) {
        names += (names.empty() ? "" : ", ") + std::string(preset.shortName);
    }
    return names;
}

const std::vector<Entry>& Options() {
    static const std::vector<Entry> table = {
        Entry::Prose(R"(Usage: kestrova-hzk16 FONT OUTPUT
       kestrova-hzk16 [--size N] [--half-width] [--outline HOW] [--face N] [LAYOUT] FONT OUTPUT

Writes OUTPUT, an HZK16 glyph library ("HZK16.dat"): 94 zones x 94 positions of
GB2312, one 32-byte record of 16 x 16 dots each, 282,752 bytes in all; with
--size and --half-width a library of another size or of half-width codes. FONT is
a bitmap font of that many pixels (16) that FreeType reads (BDF or PCF,
gzip-compressed too), encoded GB2312.1980-0 or ISO10646, or a TrueType or OpenType
font with a Unicode map (an .otb, a .ttf, an .otf, a face of a .ttc): its bitmap
strike of that size where it has one, else its outlines drawn at that size in one
bit (--outline); ISO10646 and Unicode are looked up through code page 936.
A position the font has no glyph for is left blank; a font that fills none is an
error. On success it says how many positions it filled.

The baseline lies where the font puts it, unless the ink of its Chinese characters
(zones 16 to 87) would then reach past the cell: then it moves by the fewest rows
that bring them all in, and the tool says so. A glyph that still reaches past the
cell moves by the fewest rows and columns that bring it in, and the tool lists
what moved; a glyph larger than the cell is an error.

OUTPUT is written as kestrova-table writes --output: a new name or a regular file is
replaced whole or not at all, keeping its mode, owner and group (a link stays a
link; a file with other hard links is written into once the library is whole); a
device or a FIFO is written into where it is; "-" or any name of standard output
is standard output. A file you may not write is refused, and OUTPUT may not be
FONT. A font, inflated, may have at most 64 MiB.

Library:
)"),
        Entry::Named({"--size"})
            .Value("N", Takes::kNonEmptyValue)
            .Help(R"(glyphs of N x N dots from an N-pixel font (its pixel size or
strike, not its line's height): 12, 14, 16 (default), 24, 32,
40 or 48; a record is ceil(N / 8) x N bytes, HZK12 24, HZK24 72)")
            .Does(Hzk16Option::kSize),
        Entry::Named({"--half-width"})
            .Help(R"(a half-width library instead: 256 records from code 0x00 of
N / 2 x N dots (ASC12 3,072 bytes, ASC16 4,096, ASC24 12,288),
code c from the character U+00cc of an ISO10646 or ISO8859-1
font: ASCII, Latin-1 from 0xA0, control codes where the font has
glyphs; placed as the full-width one, by its printable ASCII)")
            .Does(Hzk16Option::kHalfWidth),
        Entry::Named({"--outline"})
            .Value("hinted|canvas", Takes::kNonEmptyValue)
            .Help(R"(how a TrueType or OpenType face without a strike of N pixels
is drawn: canvas (default), unhinted at 10 N pixels and voted
2 x 2 on a lattice of two points a dot, as kestrova-table
samples its canvas; hinted, FreeType's one-bit rendering hinted
at N pixels. Canvas comes nearer the designed bitmap fonts
(bench/README.md))")
            .Does(Hzk16Option::kOutline),
        Entry::Named({"--face"})
            .Value("INDEX", Takes::kNonEmptyValue)
            .Help(R"(the face of a font collection (.ttc) to read, from 0 (default):
NotoSansCJK-Regular.ttc holds JP, KR, SC, TC and HK in turn)")
            .Does(Hzk16Option::kFace),
        Entry::Prose(R"(
Layout (each record is the glyph's table in it, as kestrova-table writes one; the
default is the library's own rows form, msb, lit1):
)"),
        Entry::Named({"--mode"})
            .Value("MODE", Takes::kNonEmptyValue)
            .Help(R"(scan mode, by index, caption or name: 0 "AB CD" rows (default),
1 "BA DC" rows-reversed, 2 "AC BD" byte-columns, 3 "CA DB"
byte-columns-reversed, 4 "竖排" columns, 5 "竖排分离" pages;
by columns (4, 5) a record is ceil(height / 8) x width bytes)")
            .Does(Hzk16Option::kMode),
        Entry::Named({"--bit-order"})
            .Value("msb|lsb", Takes::kNonEmptyValue)
            .Help("the first of a byte's dots in bit 7 (msb, default) or bit 0 (lsb)")
            .Does(Hzk16Option::kBitOrder),
        Entry::Named({"--polarity"})
            .Value("lit1|lit0", Takes::kNonEmptyValue)
            .Help("a lit dot is a 1 bit (lit1, default) or a 0 bit (lit0)")
            .Does(Hzk16Option::kPolarity),
        Entry::Named({"--preset"})
            .Value("NAME", Takes::kNonEmptyValue)
            .Help(R"(the layout of a family of displays (kestrova-table
--list-presets); --mode, --bit-order and --polarity win over it)")
            .Does(Hzk16Option::kPreset),
        Entry::Prose("\n"),
        Entry::Named({"-h", "--help"}).Help("show this help and exit").Does(Hzk16Option::kHelp),
        Entry::Named({"-V", "--version"})
            .Help("show the version and exit")
            .Does(Hzk16Option::kVersion),
        Entry::Prose(R"(
Exit status: 0 on success, 1 when the font or the output fails, 2 for a usage error.
)"),
    };
    return table;
}

// The column where the help of an option starts.
constexpr std::size_t kHelpColumn = 21;

int Fail(const std::string& message, int status) {
    std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
    return status;
}

// The command line, read.
struct Hzk16Command {
    bool help = false;
    bool version = false;
    kestrova::LibraryOptions library;
    std::vector<std::string> operands;
};

std::optional<std::string> SizeValue(const std::string& value, int& size) {
    for (const int candidate : kestrova::kGlyphSizes) {
        if (value == std::to_string(candidate)) {
            size = candidate;
            return std::nullopt;
        }
    }
    return "unknown size '" + kestrova::ShownName(value) + "': give 12, 14, 16, 24, 32, 40 or 48";
}

// Reads the arguments after the program name; the error, empty when they make a command.
// "--name value" and "--name=value" both work; "--" ends the options.
std::string ParseCommand(const std::vector<std::string>& args, Hzk16Command& command) {
    using kestrova::ShownName;
    const kestrova::DisplayPreset* preset = nullptr;
    bool modeGiven = false;
    bool bitOrderGiven = false;
    bool polarityGiven = false;
    kestrova::TableLayout& layout = command.library.layout;
    bool options = true;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!options || arg.size() < 2 || arg[0] != '-') {
            command.operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options = false;
            continue;
        }
        std::string name = arg;
        std::optional<std::string> inlineValue;
        if (const std::size_t eq = arg.find('=');
            arg.starts_with("--") && eq != std::string::npos) {
            name = arg.substr(0, eq);
            inlineValue = arg.substr(eq + 1);
        }
        bool negated = false;
        const Entry* option = kestrova::cli::FindOption(Options(), name, negated);
        if (option == nullptr) {
            return "unknown option " + ShownName(name) + " (try --help)";
        }
        std::string value;
        if (option->takes == Takes::kNothing && inlineValue) {
            return "option " + ShownName(name) + " takes no value";
        }
        if (option->takes == Takes::kNonEmptyValue) {
            if (inlineValue) {
                value = *inlineValue;
            } else if (i + 1 < args.size()) {
                value = args[++i];
            }
            if (value.empty()) {
                return "option " + ShownName(name) + " needs a value (try --help)";
            }
        }
        std::optional<std::string> error;
        switch (option->effect) {
            case Hzk16Option::kHelp:
                command.help = true;
                return {};
            case Hzk16Option::kVersion:
                command.version = true;
                return {};
            case Hzk16Option::kSize:
                error = SizeValue(value, command.library.size);
                break;
            case Hzk16Option::kHalfWidth:
                command.library.halfWidth = true;
                break;
            case Hzk16Option::kOutline:
                if (value == "hinted") {
                    command.library.outline = kestrova::OutlineDrawing::kHinted;
                } else if (value == "canvas") {
                    command.library.outline = kestrova::OutlineDrawing::kCanvas;
                } else {
                    error =
                        "unknown outline drawing '" + ShownName(value) + "': give hinted or canvas";
                }
                break;
            case Hzk16Option::kFace:
                if (value.size() > 3 ||
                    value.find_first_not_of("0123456789") != std::string::npos) {
                    error = "unknown face '" + ShownName(value) +
                            "': give the index of a face of the collection, from 0";
                } else {
                    command.library.faceIndex = std::stoi(value);
                }
                break;
            case Hzk16Option::kMode:
                modeGiven = true;
                error = kestrova::ScanModeValue(value, layout.scanMode);
                break;
            case Hzk16Option::kBitOrder:
                bitOrderGiven = true;
                error = kestrova::BitOrderValue(
                    value, true, "msb (first dot in bit 7) or lsb (first dot in bit 0)",
                    layout.bitOrder);
                break;
            case Hzk16Option::kPolarity:
                polarityGiven = true;
                error = kestrova::PolarityValue(
                    value, true, "lit1 (lit dot = 1) or lit0 (lit dot = 0)", layout.polarity);
                break;
            case Hzk16Option::kPreset:
                error = kestrova::PresetValue(value, true, "one of " + PresetNames(), preset);
                break;
        }
        if (error) {
            return *error;
        }
    }
    if (preset != nullptr) {
        layout.scanMode = modeGiven ? layout.scanMode : preset->layout.scanMode;
        layout.bitOrder = bitOrderGiven ? layout.bitOrder : preset->layout.bitOrder;
        layout.polarity = polarityGiven ? layout.polarity : preset->layout.polarity;
    }
    if (command.operands.size() != 2) {
        return "expects a FONT and an OUTPUT (try --help)";
    }
    return {};
}

// What the success line adds to today's words where the library is not HZK16.dat's kind:
// the glyph's size, glyphs drawn from outlines, and a layout other than the rows form.
std::string LibraryKind(const kestrova::LibraryOptions& options,
                        const kestrova::LibraryBuild& build) {
    std::string kind;
    if (options.size != kestrova::kGlyphHeight || options.halfWidth) {
        const kestrova::GlyphGeometry glyph = kestrova::LibraryGlyph(options);
        kind += ", " + kestrova::GeometryText(glyph) + " dots each";
    }
    if (build.source != kestrova::LibrarySource::kBitmaps) {
        kind += ", its outlines drawn at " + std::to_string(options.size) + " pixels (";
        kind += build.source == kestrova::LibrarySource::kHintedOutlines ? "hinted" : "canvas";
        kind += ")";
    }
    if (options.layout != kestrova::TableLayout{}) {
        const kestrova::TableLayout& layout = options.layout;
        kind += ", scan mode " + std::to_string(kestrova::ScanModeIndex(layout.scanMode)) + " (" +
                kestrova::ScanModeName(layout.scanMode) + "), " +
                kestrova::BitOrderShortName(layout.bitOrder) + ", " +
                kestrova::PolarityShortName(layout.polarity) + ", " +
                std::to_string(kestrova::LibraryRecordSize(options)) + " bytes a record";
    }
    return kind;
}

// "3 glyphs moved to fit the 12 x 12 cell: A1AC (down 1), A1AE (down 1, right 2), ..."
std::string MovesLine(const kestrova::LibraryBuild& build,
                      const kestrova::LibraryOptions& options) {
    constexpr std::size_t kListed = 5;
    const kestrova::GlyphGeometry glyph = kestrova::LibraryGlyph(options);
    const std::size_t count = build.moves.size();
    std::string line = std::to_string(count) + (count == 1 ? " glyph" : " glyphs") +
                       " moved to fit the " + kestrova::GeometryText(glyph) + " cell: ";
    for (std::size_t i = 0; i < count && i < kListed; ++i) {
        const kestrova::GlyphMove& move = build.moves[i];
        std::string how;
        const auto add = [&how](int amount, const char* positive, const char* negative) {
            if (amount != 0) {
                how += (how.empty() ? "" : ", ") + std::string(amount > 0 ? positive : negative) +
                       " " + std::to_string(amount > 0 ? amount : -amount);
            }
        };
        add(move.down, "down", "up");
        add(move.right, "right", "left");
        line += (i == 0 ? "" : ", ") + move.code + " (" + how + ")";
    }
    if (count > kListed) {
        line += ", and " + std::to_string(count - kListed) + " more";
    }
    return line;
}

// "2 glyphs cut at the 16 x 16 cell, their drawn ink being larger: A9A4, A9A6"
std::string CroppedLine(const kestrova::LibraryBuild& build,
                        const kestrova::LibraryOptions& options) {
    constexpr std::size_t kListed = 5;
    const std::size_t count = build.cropped.size();
    std::string line = std::to_string(count) + (count == 1 ? " glyph" : " glyphs") +
                       " cut at the " + kestrova::GeometryText(kestrova::LibraryGlyph(options)) +
                       " cell, their drawn ink being larger: ";
    for (std::size_t i = 0; i < count && i < kListed; ++i) {
        line += (i == 0 ? "" : ", ") + build.cropped[i];
    }
    if (count > kListed) {
        line += ", and " + std::to_string(count - kListed) + " more";
    }
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    Hzk16Command command;
    if (const std::string error =
            ParseCommand(kestrova::platform::CommandLineArguments(argc, argv), command);
        !error.empty()) {
        return Fail(error, 2);
    }
    if (command.help) {
        std::fputs(kestrova::cli::HelpOf(Options(), kHelpColumn).c_str(), stdout);
        return 0;
    }
    if (command.version) {
        std::printf("%s %s\n", kProgram, kestrova::kVersion);
        return 0;
    }

    // Where the library goes, and that it is not the font, before the font is read.
    const std::string& font = command.operands[0];
    const std::string& output = command.operands[1];
    std::string error;
    const std::optional<kestrova::OutputPlan> plan = kestrova::PlanOutput(output, error);
    if (!plan) {
        return Fail(error, 1);
    }
    if (kestrova::IsSameFile(*plan, kestrova::os::IdentityOfPath(font))) {
        return Fail("the output " + kestrova::ShownName(output) + " is the font " +
                        kestrova::ShownName(font) + "; give another output",
                    1);
    }
    const kestrova::LibraryOptions& options = command.library;
    const kestrova::LibraryBuild build = kestrova::BuildGlyphLibrary(font, options);
    if (!build.error.empty()) {
        return Fail(build.error, 1);
    }
    if (error = kestrova::WriteGlyphLibrary(*plan, build.bytes); !error.empty()) {
        return Fail(error, 1);
    }
    // The count goes with the messages when the library itself goes to standard output.
    const bool toStandardOutput = plan->way == kestrova::OutputPlan::Way::Descriptor &&
                                  plan->descriptor == kestrova::os::kStandardOutput;
    std::FILE* const report = toStandardOutput ? stderr : stdout;
    if (options.halfWidth) {
        std::fprintf(report, "%s: %s: %d of the %d codes filled from %s%s\n", kProgram,
                     output.c_str(), build.glyphCount, kestrova::LibraryPositions(options),
                     font.c_str(), LibraryKind(options, build).c_str());
    } else {
        std::fprintf(report, "%s: %s: %d of the %d GB2312 positions filled from %s%s\n", kProgram,
                     output.c_str(), build.glyphCount, kestrova::kZones * kestrova::kPositions,
                     font.c_str(), LibraryKind(options, build).c_str());
    }
    if (build.baseline != build.fontAscent) {
        std::fprintf(report,
                     "%s: the baseline lies %d rows below the top of the cell, not %d as the "
                     "font puts it, for the ink of its %s\n",
                     kProgram, build.baseline, build.fontAscent,
                     options.halfWidth ? "printable ASCII" : "Chinese characters");
    }
    if (!build.moves.empty()) {
        std::fprintf(report, "%s: %s\n", kProgram, MovesLine(build, options).c_str());
    }
    if (!build.cropped.empty()) {
        std::fprintf(report, "%s: %s\n", kProgram, CroppedLine(build, options).c_str());
    }
    return 0;
}
