#include "options.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "output_target.h"
#include "table/table_generator.h"

namespace kestrova {

namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// A scan mode by its index or by its caption ("AB CD" in any case, "竖排分离").
std::optional<ScanMode> ScanModeNamed(const std::string& value) {
    for (int mode = 0; mode < kScanModeCount; ++mode) {
        if (value == std::to_string(mode) ||
            Lower(value) == Lower(ScanModeCaption(ScanModeAt(mode)))) {
            return ScanModeAt(mode);
        }
    }
    return std::nullopt;
}

struct StyleFlag {
    const char* name;
    std::optional<bool> TableOptions::*field;
};

constexpr StyleFlag kStyleFlags[] = {
    {"bold", &TableOptions::bold},           {"italic", &TableOptions::italic},
    {"underline", &TableOptions::underline}, {"strike", &TableOptions::strikeOut},
    {"wide", &TableOptions::wide},
};

}  // namespace

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
    ParsedOptions parsed;
    TableOptions& o = parsed.options;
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
        // The value of an option that takes one: after "=" or in the next argument.
        std::optional<std::string> value;
        auto takeValue = [&]() -> bool {
            if (inlineValue) {
                value = inlineValue;
            } else if (i + 1 < args.size()) {
                value = args[++i];
            } else {
                return false;
            }
            return true;
        };

        // Reading tables back (read_back_options.h); every other option is noted there too.
        switch (ParseReadBackOption(
            name, inlineValue.has_value(), [&]() { return takeValue() ? value : std::nullopt; },
            o.readBack, parsed.error)) {
            case ReadBackMatch::kTaken:
                continue;
            case ReadBackMatch::kFailed:
                return parsed;
            case ReadBackMatch::kNotMine:
                break;
        }

        if (name == "--help" || name == "-h") {
            o.help = true;
            continue;
        }
        if (name == "--version") {
            o.version = true;
            continue;
        }
        bool isFlag = false;
        for (const StyleFlag& flag : kStyleFlags) {
            if (name == std::string("--") + flag.name) {
                o.*flag.field = true;
                isFlag = true;
            } else if (name == std::string("--no-") + flag.name) {
                o.*flag.field = false;
                isFlag = true;
            }
        }
        if (isFlag) {
            if (inlineValue) {
                return fail("option '" + ShownName(name) + "' takes no value");
            }
            continue;
        }

        const bool takesValue = name == "--mode" || name == "--syntax" || name == "--format" ||
                                name == "--library" || name == "--input" || name == "--output";
        if (!takesValue) {
            return fail("unknown option '" + ShownName(name) + "'");
        }
        if (!takeValue()) {
            return fail("option '" + ShownName(name) + "' needs a value");
        }
        if (name == "--mode") {
            const std::optional<ScanMode> mode = ScanModeNamed(*value);
            if (!mode) {
                return fail("unknown scan mode '" + ShownName(*value) +
                            "': give 0 to 5 or a caption such as \"AB CD\"");
            }
            o.scanMode = *mode;
        } else if (name == "--syntax") {
            const std::string syntax = Lower(*value);
            if (syntax == "asm") {
                o.outputSyntax = OutputSyntax::kAsm;
            } else if (syntax == "c51") {
                o.outputSyntax = OutputSyntax::kC51;
            } else {
                return fail("unknown syntax '" + ShownName(*value) + "': give asm or c51");
            }
        } else if (name == "--format") {
            const std::string format = Lower(*value);
            if (format == "table") {
                o.format = OutputFormat::Table;
            } else if (format == "c") {
                o.format = OutputFormat::C;
            } else if (format == "asm") {
                o.format = OutputFormat::Asm;
            } else {
                return fail("unknown format '" + ShownName(*value) + "': give table, c or asm");
            }
        } else if (value->empty()) {
            return fail("option '" + ShownName(name) + "' needs a value");
        } else if (name == "--library") {
            o.libraryFolders.push_back(*value);
        } else if (name == "--input") {
            o.inputFile = *value;
        } else {
            o.outputFile = *value;
        }
    }
    if (!o.help && !o.version && o.inputFile && !o.texts.empty()) {
        return fail("give TEXT or --input, not both");
    }
    if (!o.help && !o.version) {
        if (std::string error = CheckReadBackOptions(o.readBack, !o.texts.empty());
            !error.empty()) {
            return fail(std::move(error));
        }
    }
    return parsed;
}

namespace {

// The parts of the help that differ between platforms: the data folders and the kinds of
// output target each platform has.
#ifdef _WIN32
constexpr const char* kDataFolders = R"(%APPDATA%\kestrova, %PROGRAMDATA%\kestrova)";
constexpr const char* kOutputTargets =
    R"(  --output FILE        write to FILE (default: standard output). A regular file or a new
                       name is replaced whole or not at all and keeps its attributes; a
                       link stays a link and its target is replaced; a device (NUL, CON)
                       or a pipe is written into; "-" is standard output. A folder, a
                       dangling link, the input file and the glyph library the run reads
                       are refused.
)";
#else
constexpr const char* kDataFolders = "~/.local/share/kestrova";
constexpr const char* kOutputTargets =
    R"(  --output FILE        write to FILE (default: standard output). A regular file or a new
                       name is replaced whole or not at all and keeps its mode; a link
                       stays a link and its target is replaced; a device or a FIFO is
                       written into; "-", /dev/stdout and /dev/fd/N are the descriptor
                       already open. A folder, a dangling link, a loop of links, the input
                       file and the glyph library the run reads are refused.
)";
#endif

}  // namespace

std::string HelpText() {
    return R"(Usage: kestrova-table [options] TEXT...
       kestrova-table [options] --input FILE
       kestrova-table [options] < FILE
       kestrova-table --identify [--char C] [--record N] [--input FILE]
       kestrova-table --decode [--from-mode MODE ...] [--format FORMAT ...] [--input FILE]

Writes the 16 x 16 dot glyph of every character of TEXT as a 32-byte table, the way the
Kestrova window extracts one character. A GB2312 character comes from the glyph library
HZK16.dat; every other character is drawn in "宋体" at 160 pixels and sampled down.

Text:
  TEXT...              UTF-8; the arguments are joined with nothing between them, so a
                       space is a character only inside an argument (quote it)
  --input FILE         read the text from FILE ("-": standard input); without TEXT and
                       without --input the text is read from standard input
                       Line breaks (CR, LF) are skipped: they separate nothing. A UTF-8
                       byte order mark at the start is skipped. Any other control character,
                       an invisible character (zero-width space, direction marks, line and
                       paragraph separators, variation selectors) and a non-character
                       (U+FDD0..U+FDEF, U+nFFFE, U+nFFFF) has no glyph and is an error.
                       A text larger than 64 MiB is refused.

Font (for drawn characters; each has a --no- form, e.g. --no-bold):
  --bold --italic --underline --strike --wide
                       by default, as the window's input box sets them: a single-byte
                       character is drawn bold and wide, a double-byte one neither;
                       italic, underline and strike are off

Table:
  --mode MODE          scan mode, by index or caption: 0 "AB CD" (default), 1 "BA DC",
                       2 "AC BD", 3 "CA DB", 4 "竖排", 5 "竖排分离"
  --syntax asm|c51     syntax of --format table (default asm)
  --format FORMAT      table: for each character the text the window's extract writes,
                              blocks separated by a blank line, CR LF line breaks (default)
                       c:     a C source file, one array of 32 bytes per character, in
                              code space under SDCC and Keil C51
                       asm:   a label and two DB lines per character (Intel syntax)
  --library FOLDER     look for HZK16.dat in FOLDER; may be given more than once, searched
                       in order (default: where the window looks: the program's folder,
                       then the kestrova data folders such as )" +
           std::string(kDataFolders) + R"()

)" + ReadBackHelp() +
           R"(
Output:
)" + kOutputTargets +
           R"(
  -h, --help           show this help
  --version            show the version

Exit status: 0 done; 1 a character has no glyph (the library is missing or cannot be
read, a control, invisible or non-character, text that is not UTF-8); 2 a bad command line or no characters;
3 the input cannot be read or is too large, the output cannot be written or is one of the
files read. Every error in the text is found before anything is written; a failure while
writing leaves a replaced file as it was.
)";
}

}  // namespace kestrova
