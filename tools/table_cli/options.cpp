#include "options.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "platform/output_target.h"
#include "table/table_generator.h"
#include "table/table_layout.h"

namespace kestrova {

namespace {

TableOption Prose(std::string text) {
    return TableOption::Prose(std::move(text));
}

std::optional<std::string> Done() {
    return std::nullopt;
}

template <std::optional<bool> TableOptions::*field>
std::optional<std::string> SetStyle(OptionParse& parse, const std::string&, bool on) {
    parse.options.*field = on;
    return Done();
}

constexpr unsigned kRunOption = kUseInRun | kUseWithDecodeFormat;
constexpr unsigned kStyleOption = kRunOption | kUseWithIdentifyChar;

// The parts of the help that differ between platforms: the data folders and the kinds of
// output target each platform has.
#ifdef _WIN32
constexpr const char* kDataFolders = R"(%APPDATA%\kestrova, %PROGRAMDATA%\kestrova)";
constexpr const char* kOutputTargets =
    R"(write to FILE (default: standard output). A regular file or a new
name is replaced whole or not at all and keeps its attributes; a
link stays a link and its target is replaced; a device (NUL, CON)
or a pipe is written into; "-" is standard output. A folder, a
dangling link, the input file and the glyph library the run reads
are refused.)";
#else
constexpr const char* kDataFolders = "~/.local/share/kestrova";
constexpr const char* kOutputTargets =
    R"(write to FILE (default: standard output). A regular file or a new
name is replaced whole or not at all and keeps its mode, owner and
group; a file with other hard links, or one that its folder keeps
from being replaced, is written into once the output is whole; a
link stays a link and its target is replaced; a device or a FIFO is
written into; "-", /dev/stdout, /dev/fd/N and any other name of
what standard output has open are the descriptor already open. A
folder, a dangling link, a loop of links, a file you may not write,
the input file and the glyph library the run reads are refused.)";
#endif

// A text between line breaks, appended rather than concatenated: GCC 12 warns of an overlap
// that cannot happen when a literal is put in front of a temporary string.
std::string OnLinesOfItsOwn(const std::string& text) {
    std::string lines(1, '\n');
    lines += text;
    lines += '\n';
    return lines;
}

// A whole number from `lowest` to `highest`, written in decimal digits with an optional sign.
std::optional<int> WholeNumber(const std::string& text, int lowest, int highest) {
    const std::size_t digits = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (text.size() == digits || text.size() > digits + 3 ||
        !std::all_of(text.begin() + static_cast<std::ptrdiff_t>(digits), text.end(),
                     [](unsigned char c) { return std::isdigit(c) != 0; })) {
        return std::nullopt;
    }
    const int value = std::stoi(text);
    if (value < lowest || value > highest) {
        return std::nullopt;
    }
    return value;
}

std::vector<TableOption> MakeTableToolOptions() {
    std::vector<TableOption> table = {
        Prose(R"(Usage: kestrova-table [options] TEXT...
       kestrova-table [options] --input FILE
       kestrova-table [options] < FILE
       kestrova-table --identify [--char C] [--record N] [--input FILE]
       kestrova-table --decode [--from-mode MODE ...] [--format FORMAT ...] [--input FILE]

Writes the dot glyph of every character of TEXT as a table, 16 x 16 dots in 32 bytes unless
--size gives another size, the way the Kestrova window extracts one character. A GB2312
character comes from the glyph library HZK16.dat (HZK<N>.dat at --size N); every other
character is drawn in "宋体" (or --font) at ten pixels a dot (160 at 16) and sampled down.

Text:
)" + cli::OptionHelpLine("TEXT...",
                         "UTF-8; the arguments are joined with nothing between them, so a\n"
                         "space is a character only inside an argument (quote it)",
                         kHelpColumn)),
        TableOption::Named({"--input"})
            .Value("FILE", cli::Takes::kNonEmptyValue)
            .Help(R"(read the text from FILE ("-": standard input); without TEXT and
without --input the text is read from standard input
Line breaks (CR, LF) are skipped: they separate nothing. One byte
order mark at the start is skipped; it counts as character 1 of
the positions that errors give. Any other control character, an
invisible character (zero-width space, direction marks, line and
paragraph separators, variation selectors, Hangul fillers and
other default-ignorable code points), a non-character
(U+FDD0..U+FDEF, U+nFFFE, U+nFFFF), an unassigned code point and
a drawn character that no installed face has (the canvas would draw
a missing-glyph box) has no glyph and is an error.
A text larger than 64 MiB is refused.)")
            .Does({[](OptionParse& parse, const std::string& value, bool) {
                       parse.options.inputFile = value;
                       return Done();
                   },
                   kUseAnywhere}),

        Prose("\nGlyphs:\n"),
        TableOption::Named({"--size"})
            .Value("DOTS")
            .Help(R"(the glyphs' size N in dots: 12, 14, 16 (default), 24, 32, 40 or
48. A GB2312 character comes from HZK<N>.dat or a --library file of
N x N glyphs; at a size with no such library (the build makes
HZK12, HZK16 and HZK24) it is drawn at N, as every other character
is; at 16 a missing HZK16.dat is an error, as ever. Each table has
the bytes of its glyphs' size: 72 at 24 x 24, 288 at 48 x 48. With
--identify or --decode, only this size is read (by default the size
that reads the text: 16 x 16 where its tables have 32 values))")
            .Does({[](OptionParse& parse, const std::string& value,
                      bool) -> std::optional<std::string> {
                       int size = 0;
                       const bool digits =
                           !value.empty() && value.size() <= 2 &&
                           std::all_of(value.begin(), value.end(),
                                       [](unsigned char c) { return std::isdigit(c) != 0; });
                       if (digits) {
                           size = std::stoi(value);
                       }
                       if (!IsGlyphSize(size)) {
                           return "unknown size '" + ShownName(value) +
                                  "': give 12, 14, 16, 24, 32, 40 or 48";
                       }
                       parse.options.size = size;
                       parse.options.readBack.size = size;
                       return Done();
                   },
                   kUseAnywhere}),
        TableOption::Named({"--half-width"})
            .Help(R"(a single-byte character in a glyph half as wide, N / 2 x N (8 x 16
at 16): from ASC<N>.dat or a --library file of that form (the
build makes ASC12, ASC16 and ASC24), drawn at its natural width
where there is none; by default (--no-half-width) it is drawn
N x N, bold and wide, as the window draws it. With --identify or
--decode, the tables' glyphs are half-width, compared with ASC<N>.dat)")
            .Does({[](OptionParse& parse, const std::string&, bool on) {
                       parse.options.halfWidth = on;
                       parse.options.readBack.halfWidth = on;
                       return Done();
                   },
                   kUseAnywhere})
            .Negatable(),

        Prose("\nFont (for drawn characters; each has a --no- form, e.g. --no-bold):\n"),
        TableOption::Named({"--bold"})
            .Does({&SetStyle<&TableOptions::bold>, kStyleOption})
            .Negatable(),
        TableOption::Named({"--italic"})
            .Does({&SetStyle<&TableOptions::italic>, kStyleOption})
            .Negatable(),
        TableOption::Named({"--underline"})
            .Does({&SetStyle<&TableOptions::underline>, kStyleOption})
            .Negatable(),
        TableOption::Named({"--strike"})
            .Does({&SetStyle<&TableOptions::strikeOut>, kStyleOption})
            .Negatable(),
        TableOption::Named({"--wide"})
            .Help(R"(by default, as the window's input box sets them: a single-byte
character is drawn bold and wide, a double-byte one neither;
italic, underline and strike are off)")
            .Does({&SetStyle<&TableOptions::wide>, kStyleOption})
            .Negatable(),

        Prose("\nFace and placement (for drawn characters):\n"),
        TableOption::Named({"--font"})
            .Value("FAMILY", cli::Takes::kNonEmptyValue)
            .Help(R"(draw in FAMILY, an installed family as fontconfig finds it (fc-list
: family lists them), instead of "宋体" and its stand-ins; only the
face comes from it, the style above still applies (bold draws the
family's bold face). A family that is not installed is an error
that names the closest one that is)")
            .Does({[](OptionParse& parse, const std::string& value, bool) {
                       parse.options.draw.face.family = value;
                       return Done();
                   },
                   kUseInRun}),
        TableOption::Named({"--font-file"})
            .Value("PATH", cli::Takes::kNonEmptyValue)
            .Help(R"(draw in the first face of a TrueType or OpenType file, loaded for
the run and not installed; not with --font)")
            .Does({[](OptionParse& parse, const std::string& value, bool) {
                       parse.options.draw.face.file = value;
                       return Done();
                   },
                   kUseInRun}),
        TableOption::Named({"--font-size"})
            .Value("DOTS")
            .Help(R"(the em of the drawing in dots of the glyph, 1 to 96 (default: the
glyph's height N, so that the em covers the glyph; 12 at --size 16
draws in the top-left 12 x 12 dots), ten pixels a dot on the canvas)")
            .Does({[](OptionParse& parse, const std::string& value,
                      bool) -> std::optional<std::string> {
                       const std::optional<int> size = WholeNumber(value, 1, kMaxDrawPixelSize);
                       if (!size) {
                           return "unknown font size '" + ShownName(value) +
                                  "': give a number of dots from 1 to " +
                                  std::to_string(kMaxDrawPixelSize);
                       }
                       parse.options.draw.pixelSize = *size;
                       return Done();
                   },
                   kUseInRun}),
        TableOption::Named({"--offset"})
            .Value("X,Y")
            .Help(R"(draw X dots right and Y dots down of the glyph's top-left corner
(negative: left, up), each -96 to 96 (default 0,0): --font-size 12
--offset 2,2 centres a 12-dot em in a 16 x 16 glyph)")
            .Does({[](OptionParse& parse, const std::string& value,
                      bool) -> std::optional<std::string> {
                       const std::size_t comma = value.find(',');
                       const std::optional<int> x =
                           comma == std::string::npos
                               ? std::nullopt
                               : WholeNumber(value.substr(0, comma), -kMaxDrawOffset,
                                             kMaxDrawOffset);
                       const std::optional<int> y =
                           comma == std::string::npos
                               ? std::nullopt
                               : WholeNumber(value.substr(comma + 1), -kMaxDrawOffset,
                                             kMaxDrawOffset);
                       if (!x || !y) {
                           return "unknown offset '" + ShownName(value) +
                                  "': give X,Y in dots, each from -" +
                                  std::to_string(kMaxDrawOffset) + " to " +
                                  std::to_string(kMaxDrawOffset) + " (2,-1)";
                       }
                       parse.options.draw.offsetX = *x;
                       parse.options.draw.offsetY = *y;
                       return Done();
                   },
                   kUseInRun}),
        TableOption::Named({"--draw-all"})
            .Help(R"(draw GB2312 characters too, as every other character is drawn,
instead of taking their glyphs from a library (then none is read))")
            .Does({[](OptionParse& parse, const std::string&, bool on) {
                       parse.options.draw.drawAll = on;
                       return Done();
                   },
                   kUseInRun})
            .Negatable(),

        Prose("\nTable:\n"),
        TableOption::Named({"--mode"})
            .Value("MODE")
            .Help(R"(scan mode, by index, caption or name: 0 "AB CD" rows (default),
1 "BA DC" rows-reversed, 2 "AC BD" byte-columns, 3 "CA DB"
byte-columns-reversed, 4 "竖排" columns, 5 "竖排分离" pages; the
names hold at every size, where the quarter letters need a row
of two bytes)")
            .Does({[](OptionParse& parse, const std::string& value, bool) {
                       parse.modeGiven = true;
                       return ScanModeValue(value, parse.options.scanMode);
                   },
                   kRunOption}),
        TableOption::Named({"--bit-order"})
            .Value("msb|lsb")
            .Help(R"(where the first of a byte's eight dots goes: msb, bit 7 (default);
lsb, bit 0)")
            .Does({[](OptionParse& parse, const std::string& value, bool) {
                       parse.bitOrderGiven = true;
                       return BitOrderValue(value, true,
                                            "msb (first dot in bit 7) or lsb (first dot in bit 0)",
                                            parse.options.bitOrder);
                   },
                   kRunOption}),
        TableOption::Named({"--polarity"})
            .Value("lit1|lit0")
            .Help("a lit dot is a 1 bit (lit1, default) or a 0 bit (lit0)")
            .Does({[](OptionParse& parse, const std::string& value, bool) {
                       parse.polarityGiven = true;
                       return PolarityValue(value, true, "lit1 (lit dot = 1) or lit0 (lit dot = 0)",
                                            parse.options.polarity);
                   },
                   kRunOption}),
        TableOption::Named({"--preset"})
            .Value("NAME")
            .Help(R"(the layout of a family of displays (see --list-presets); --mode,
--bit-order and --polarity given with it win over its own)")
            .Does({[](OptionParse& parse, const std::string& value, bool) {
                       std::string names;
                       for (const DisplayPreset& p : DisplayPresets()) {
                           names += (names.empty() ? "" : ", ") + std::string(p.shortName);
                       }
                       return PresetValue(value, true, "one of " + names + " (see --list-presets)",
                                          parse.preset);
                   },
                   kRunOption}),
        TableOption::Named({"--list-presets"})
            .Help("list the presets with the layout each one sets")
            .Does({[](OptionParse& parse, const std::string&, bool) {
                       parse.options.listPresets = true;
                       return Done();
                   },
                   kRunOption}),
        TableOption::Named({"--syntax"})
            .Value("asm|c51")
            .Help(R"(syntax of --format table (default asm); refused with the other
formats, which have their own)")
            .Does({[](OptionParse& parse, const std::string& value,
                      bool) -> std::optional<std::string> {
                       parse.syntaxGiven = true;
                       const std::string syntax = Lower(value);
                       if (syntax == "asm") {
                           parse.options.outputSyntax = OutputSyntax::kAsm;
                       } else if (syntax == "c51") {
                           parse.options.outputSyntax = OutputSyntax::kC51;
                       } else {
                           return "unknown syntax '" + ShownName(value) + "': give asm or c51";
                       }
                       return Done();
                   },
                   kRunOption}),
        TableOption::Named({"--format"})
            .Value("FORMAT")
            .Help(R"(table: for each character the text the window's extract writes,
       blocks separated by a blank line, CR LF line breaks (default)
c:     a C source file, one array of 32 bytes per character (with
       an index one table of records), in code space under SDCC
       and Keil C51
asm:   a label and two DB lines per character (Intel syntax: Keil
       A51, MCU 8051 IDE)
sdas:  the same for SDCC's assembler sdas8051 (.area, .globl, .db)
bin:   the glyphs' bytes only, 32 per character)")
            .Does({[](OptionParse& parse, const std::string& value,
                      bool) -> std::optional<std::string> {
                       if (!ParseOutputFormat(Lower(value), parse.options.format)) {
                           return "unknown format '" + ShownName(value) +
                                  "': give table, c, asm, sdas or bin";
                       }
                       return Done();
                   },
                   kRunOption}),
        TableOption::Named({"--index"})
            .Value("KEY")
            .Help(R"(none: one glyph per character of the text, duplicates kept (default)
gb2312: each distinct character once, in ascending order of its
        code page 936 code (two bytes; 00 and the byte for a
        single-byte character), the code beside its glyph
unicode: the same keyed by the code point
for c, asm, sdas and bin. c gets a record type and a count, asm
and sdas one label, the count in two bytes (high first) and each key
(high byte first) before its 32 bytes)")
            .Does({[](OptionParse& parse, const std::string& value,
                      bool) -> std::optional<std::string> {
                       if (!ParseIndexKind(Lower(value), parse.options.index)) {
                           return "unknown index '" + ShownName(value) +
                                  "': give gb2312, unicode or none";
                       }
                       return Done();
                   },
                   kRunOption}),
        TableOption::Named({"--index-output"})
            .Value("FILE", cli::Takes::kNonEmptyValue)
            .Help(R"(with --format bin and an index: the keys, in the order of the
glyphs, 2 bytes (gb2312) or 4 bytes (unicode) each, high byte first)")
            .Does({[](OptionParse& parse, const std::string& value, bool) {
                       parse.options.indexOutputFile = value;
                       return Done();
                   },
                   kRunOption}),
        TableOption::Named({"--art"})
            .Help(R"(a picture of each glyph (16 lines of # and .) in a comment naming
the character and its code, for c, asm and sdas)")
            .Does({[](OptionParse& parse, const std::string&, bool on) {
                       parse.options.art = on;
                       return Done();
                   },
                   kRunOption})
            .Negatable(),
        TableOption::Named({"--library"})
            .Value("PATH", cli::Takes::kNonEmptyValue)
            .Help(R"(a folder to look for HZK16.dat in (HZK<N>.dat at --size N, and
ASC<N>.dat with --half-width), or a library file; may be given
more than once, searched in order (default: where the window looks:
the program's folder, then the kestrova data folders such as
)" + std::string(kDataFolders) +
                  R"().
The first complete library is read: one shorter than GB2312's zones
1 to 87 (261,696 bytes) is passed over, and refused when no other is
complete; at another size, each character from the first complete
one that holds it (HZK24S, then HZK24T for zones 1 to 15). A file is known by its size (and its name where two forms
share a size) and checked on its glyph of 一. A file of GB2312
glyphs (HZK12 to HZK48, HZK24S/F/H/K, HZK24T) gives the full-width
glyphs and must be of the --size, an ASCII file (ASC12 to ASC48)
the half-width ones of --half-width; any other is named and
refused)")
            .Does({[](OptionParse& parse, const std::string& value, bool) {
                       parse.options.libraryFolders.push_back(value);
                       return Done();
                   },
                   kUseAnywhere}),
        TableOption::Named({"--library-format"})
            .Value("FORM", cli::Takes::kNonEmptyValue)
            .Help(R"(the form of every --library file, taken as it is, without the
checks of its size and glyph: hzk12, hzk14, hzk16, hzk24 (rows from
A1A1), hzk24s (or hzk24f, hzk24h, hzk24k: columns from B0A1),
hzk24t, hzk32, hzk40, hzk48, asc12, asc16, asc24, asc32, asc48)")
            .Does({[](OptionParse& parse, const std::string& value,
                      bool) -> std::optional<std::string> {
                       parse.options.libraryForm = LibraryFormNamed(value);
                       if (parse.options.libraryForm == nullptr) {
                           return "unknown library format '" + ShownName(value) + "': give " +
                                  LibraryFormNames();
                       }
                       return Done();
                   },
                   kUseAnywhere}),

        Prose(R"(
A layout has three parts. The scan mode says which eight dots make each byte and in which
order the bytes come: "AB CD" takes each row's left half then its right half, "竖排分离"
the columns of the upper eight rows, then those of the lower eight. The bit order says
where the first of the eight dots goes, the polarity whether a lit dot is 1 or 0:

  dots, first to last    #  #  #  .  .  .  .  #
  msb: bit               7  6  5  4  3  2  1  0    1110 0001 = E1
  lsb: bit               0  1  2  3  4  5  6  7    1000 0111 = 87
  lit0 inverts every bit: E1 becomes 1E, 87 becomes 78.

Input:
)"),
        TableOption::Named({"--input-encoding"})
            .Value("utf-8|gb18030")
            .Help(R"(the encoding of --input and of standard input (default utf-8); GB2312
and GBK text is GB18030. Malformed text is an error that gives its
byte offset from the start of the file)")
            .Does({[](OptionParse& parse, const std::string& value,
                      bool) -> std::optional<std::string> {
                       const std::string lower = Lower(value);
                       if (lower == "utf-8" || lower == "utf8") {
                           parse.options.inputEncoding = InputEncoding::Utf8;
                       } else if (lower == "gb18030") {
                           parse.options.inputEncoding = InputEncoding::Gb18030;
                       } else {
                           return "unknown input encoding '" + ShownName(value) +
                                  "': give utf-8 or gb18030";
                       }
                       return Done();
                   },
                   kRunOption}),
        Prose("\n"),
    };
    const std::vector<TableOption> readBack = ReadBackOptionEntries();
    table.insert(table.end(), readBack.begin(), readBack.end());
    const std::vector<TableOption> output = {
        Prose("\nOutput:\n"),
        TableOption::Named({"--output"})
            .Value("FILE", cli::Takes::kNonEmptyValue)
            .Help(kOutputTargets)
            .Does({[](OptionParse& parse, const std::string& value, bool) {
                       parse.options.outputFile = value;
                       return Done();
                   },
                   kUseAnywhere}),
        Prose(OnLinesOfItsOwn(
            cli::OptionHelpLine("--index-output",
                                "a file of its own, never the --output file; both are replaced\n"
                                "together, after both are written",
                                kHelpColumn))),
        TableOption::Named({"-h", "--help"})
            .IgnoresValue()
            .Help("show this help")
            .Does({[](OptionParse& parse, const std::string&, bool) {
                       parse.options.help = true;
                       return Done();
                   },
                   kUseAnywhere}),
        TableOption::Named({"--version"})
            .IgnoresValue()
            .Help("show the version")
            .Does({[](OptionParse& parse, const std::string&, bool) {
                       parse.options.version = true;
                       return Done();
                   },
                   kUseAnywhere}),
        Prose(R"(
Exit status: 0 done; 1 a character has no glyph (the library or the --font-file is missing
or cannot be read, a control, invisible or non-character, text that is not UTF-8 or GB18030,
a character with no GB2312 key); 2 a bad command line, a --font family that is not
installed, a --library file of another size than --size's or no characters; 3 the input cannot be read or is too large, the output cannot be written or
is one of the files read. Every error in the text is found before anything is written; a
failure while writing leaves a replaced file as it was.
)"),
    };
    table.insert(table.end(), output.begin(), output.end());
    return table;
}

}  // namespace

const std::vector<TableOption>& TableToolOptions() {
    static const std::vector<TableOption> table = MakeTableToolOptions();
    return table;
}

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
    ParsedOptions parsed;
    TableOptions& o = parsed.options;
    OptionParse parse{o};
    auto fail = [&parsed](std::string message) {
        parsed.error = std::move(message);
        return parsed;
    };
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg == "-" || arg.rfind("-", 0) != 0) {
            o.texts.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        std::string name = arg;
        std::optional<std::string> inlineValue;
        if (const std::size_t eq = arg.find('=');
            arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            inlineValue = arg.substr(eq + 1);
        }
        bool negated = false;
        const TableOption* option = cli::FindOption(TableToolOptions(), name, negated);
        if (option == nullptr) {
            return fail("unknown option '" + ShownName(name) + "'");
        }
        // By name, in the order given, for the checks of reading back.
        ((option->effect.uses & kUseInRun) != 0 ? o.readBack.others : o.readBack.given)
            .push_back(name);
        // The value of an option that takes one: after "=" or in the next argument.
        std::string value;
        switch (option->takes) {
            case cli::Takes::kNothing:
                if (inlineValue) {
                    return fail("option '" + ShownName(name) + "' takes no value");
                }
                break;
            case cli::Takes::kIgnoredValue:
                break;
            case cli::Takes::kValue:
            case cli::Takes::kNonEmptyValue:
                if (inlineValue) {
                    value = *inlineValue;
                } else if (i + 1 < args.size()) {
                    value = args[++i];
                } else {
                    return fail("option '" + ShownName(name) + "' needs a value");
                }
                if (option->takes == cli::Takes::kNonEmptyValue && value.empty()) {
                    return fail("option '" + ShownName(name) + "' needs a value");
                }
                break;
        }
        if (std::optional<std::string> error = option->effect.apply(parse, value, !negated)) {
            return fail(std::move(*error));
        }
    }
    if (!o.help && !o.version && o.inputFile && !o.texts.empty()) {
        return fail("give TEXT or --input, not both");
    }
    if (parse.preset != nullptr) {
        const TableLayout& layout = parse.preset->layout;
        o.scanMode = parse.modeGiven ? o.scanMode : layout.scanMode;
        o.bitOrder = parse.bitOrderGiven ? o.bitOrder : layout.bitOrder;
        o.polarity = parse.polarityGiven ? o.polarity : layout.polarity;
    }
    if (o.help || o.version) {
        return parsed;
    }
    if (std::string error = CheckReadBackOptions(o.readBack, !o.texts.empty()); !error.empty()) {
        return fail(std::move(error));
    }
    if (o.listPresets) {
        return parsed;
    }
    if (o.index != IndexKind::None && !FormatTakesIndex(o.format)) {
        return fail("--index needs --format c, asm, sdas or bin");
    }
    if (parse.syntaxGiven && o.format != OutputFormat::Table) {
        return fail(
            "--syntax applies to --format table only; the c, asm, sdas and bin formats have "
            "their own syntax");
    }
    if (o.art && !FormatTakesArt(o.format)) {
        return fail("--art needs --format c, asm or sdas");
    }
    if (o.readBack.Action() != ReadBackAction::kNone &&
        (o.indexOutputFile || (o.format == OutputFormat::Bin && o.index != IndexKind::None))) {
        return fail(
            "--identify and --decode write one output: no --index-output, and no "
            "--index with --format bin");
    }
    if (o.indexOutputFile && (o.format != OutputFormat::Bin || o.index == IndexKind::None)) {
        return fail("--index-output needs --format bin and --index gb2312 or unicode");
    }
    if (o.format == OutputFormat::Bin && o.index != IndexKind::None && !o.indexOutputFile) {
        return fail("--format bin with an index needs --index-output FILE for the keys");
    }
    if (!o.draw.face.family.empty() && !o.draw.face.file.empty()) {
        return fail("give --font or --font-file, not both");
    }
    if (o.inputEncoding != InputEncoding::Utf8 && !o.texts.empty()) {
        return fail("--input-encoding applies to --input and standard input, not to TEXT");
    }
    return parsed;
}

std::string HelpText() {
    return cli::HelpOf(TableToolOptions(), kHelpColumn);
}

std::string PresetListText() {
    std::string text;
    for (const DisplayPreset& preset : DisplayPresets()) {
        const TableLayout& l = preset.layout;
        std::string name = preset.shortName;
        name.resize(std::max<std::size_t>(name.size() + 2, 10), ' ');
        text += name + "--mode " + std::to_string(ScanModeIndex(l.scanMode)) + " (\"" +
                ScanModeCaption(l.scanMode) + "\") --bit-order " + BitOrderShortName(l.bitOrder) +
                " --polarity " + PolarityShortName(l.polarity) + "  " + preset.caption + "\n";
    }
    return text;
}

}  // namespace kestrova
