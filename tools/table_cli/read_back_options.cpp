#include "read_back_options.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <algorithm>

#include "options.h"
#include "platform/output_target.h"

namespace kestrova {
namespace {

bool Given(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// A table's number: decimal digits, 1 or more, without a sign.
std::optional<std::size_t> RecordNumber(const std::string& value) {
    if (value.empty() || value.size() > 9 ||
        !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const std::size_t number = std::stoul(value);
    return number == 0 ? std::nullopt : std::optional<std::size_t>(number);
}

// Why a --char value is not one character, or nothing when it is.
std::optional<std::string> NotOneCharacter(const std::string& value) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString text =
        decoder.decode(QByteArray(value.data(), static_cast<qsizetype>(value.size())));
    if (decoder.hasError()) {
        return "the character '" + ShownName(value) + "' of --char is not UTF-8";
    }
    if (text.toUcs4().size() != 1) {
        return "--char takes one character, not '" + ShownName(value) + "'";
    }
    return std::nullopt;
}

std::string PresetNames() {
    std::string names;
    const auto presets = DisplayPresets();
    for (std::size_t i = 0; i < presets.size(); ++i) {
        names += i == 0 ? "" : (i + 1 == presets.size() ? " or " : ", ");
        names += presets[i].shortName;
    }
    return names;
}

// Where the options of reading back mean something, as the table's entries say it.
constexpr unsigned kIdentifyOnly = kUseWithIdentify | kUseWithIdentifyChar;
constexpr unsigned kDecodeOnly = kUseWithDecode | kUseWithDecodeFormat;

std::optional<std::string> Done() {
    return std::nullopt;
}

// What the run being checked is, as the uses of the option table name it.
unsigned UseOf(const ReadBackOptions& options) {
    switch (options.Action()) {
        case ReadBackAction::kNone:
            return kUseInRun;
        case ReadBackAction::kIdentify:
            return kUseWithIdentify | (options.character ? kUseWithIdentifyChar : 0u);
        case ReadBackAction::kDecode:
            return kUseWithDecode | (Given(options.others, "--format") ? kUseWithDecodeFormat : 0u);
    }
    return 0;
}

unsigned UsesOf(const std::string& name) {
    bool negated = false;
    const TableOption* option = cli::FindOption(TableToolOptions(), name, negated);
    return option == nullptr ? kUseAnywhere : option->effect.uses;
}

}  // namespace

std::vector<TableOption> ReadBackOptionEntries() {
    return {
        TableOption::Prose(
            R"(Reading tables back (instead of TEXT, the tables are read from --input or
standard input: assembler DB lines, C arrays, values alone, Kestrova's own output):
)"),
        TableOption::Named({"--identify"})
            .Help(R"(for each table, every layout it may have been made in, best first,
one line per distinct picture: the dots in which it differs from the
glyph found, that character and its GB2312 code, the scan mode, bit
order and polarity (all of them when several layouts give the same
picture) and the preset of that layout; the first three are marked
"*". Then the best picture in "#" and ".". The pictures are compared
with every glyph of HZK16.dat and the 95 printable ASCII characters
as the window draws them. A text that holds no 16 x 16 tables is read
at each size whose library is found (HZK12.dat, HZK24.dat, ASC16.dat
...), and the size whose tables come closest to its glyphs is named
on each line.)")
            .Does({[](OptionParse& parse, const std::string&, bool) {
                       parse.options.readBack.identify = true;
                       return Done();
                   },
                   kIdentifyOnly}),
        TableOption::Named({"--char"})
            .Value("C", cli::Takes::kNonEmptyValue)
            .Help(R"(with --identify: the tables hold the character C; its glyph (from
the library, or drawn as --bold and the like say) is what the
pictures are compared with. When no layout comes within 8 dots of
it, the whole set is searched instead, and the output says so.)")
            .Does({[](OptionParse& parse, const std::string& value, bool) {
                       std::optional<std::string> why = NotOneCharacter(value);
                       if (!why) {
                           parse.options.readBack.character = value;
                       }
                       return why;
                   },
                   kIdentifyOnly}),
        TableOption::Named({"--record"})
            .Value("N", cli::Takes::kNonEmptyValue)
            .Help("only the N-th table of the text (from 1); default every table")
            .Does({[](OptionParse& parse, const std::string& value,
                      bool) -> std::optional<std::string> {
                       parse.options.readBack.record = RecordNumber(value);
                       if (!parse.options.readBack.record) {
                           return "unknown record '" + ShownName(value) +
                                  "': give a table's number, 1 for the first";
                       }
                       return Done();
                   },
                   kIdentifyOnly | kDecodeOnly}),
        TableOption::Named({"--decode"})
            .Help(R"(the picture of each table in the layout that --from-* gives; with
--format, the tables written again in the layout of --mode and the
other table options, as an ordinary run writes them, so that one
command converts tables from one display's layout to another's. The
key of an indexed record names the character; without one, the
comments of --format c and asm say it is not known. With --index,
each table keeps the key it brought, and tables without keys are
refused. Tables of 32 values in the scan mode of --from-mode are
16 x 16; otherwise the size whose tables in that mode read the text,
the largest where several do (72 values: 24 x 24).)")
            .Does({[](OptionParse& parse, const std::string&, bool) {
                       parse.options.readBack.decode = true;
                       return Done();
                   },
                   kDecodeOnly}),
        TableOption::Named({"--from-mode"})
            .Value("MODE", cli::Takes::kNonEmptyValue)
            .Help(R"(the scan mode of the tables read, as --mode (default 0 "AB CD"))")
            .Does({[](OptionParse& parse, const std::string& value, bool) {
                       parse.options.readBack.fromParts = true;
                       return ScanModeValue(value, parse.options.readBack.from.scanMode);
                   },
                   kDecodeOnly}),
        TableOption::Named({"--from-bit-order"})
            .Value("msb|lsb", cli::Takes::kNonEmptyValue)
            .Help("msb: the first dot of a byte is bit 7 (default); lsb: bit 0")
            .Does({[](OptionParse& parse, const std::string& value, bool) {
                       parse.options.readBack.fromParts = true;
                       return BitOrderValue(value, false, "msb or lsb",
                                            parse.options.readBack.from.bitOrder);
                   },
                   kDecodeOnly}),
        TableOption::Named({"--from-polarity"})
            .Value("lit1|lit0", cli::Takes::kNonEmptyValue)
            .Help("lit1: a lit dot is a 1 (default); lit0: a 0")
            .Does({[](OptionParse& parse, const std::string& value, bool) {
                       parse.options.readBack.fromParts = true;
                       return PolarityValue(value, false, "lit1 or lit0",
                                            parse.options.readBack.from.polarity);
                   },
                   kDecodeOnly}),
        TableOption::Named({"--from-preset"})
            .Value("NAME", cli::Takes::kNonEmptyValue)
            .Help("the layout of a display preset: " + PresetNames() +
                  "\n(instead of the three above)")
            .Does({[](OptionParse& parse, const std::string& value, bool) {
                       const DisplayPreset* preset = nullptr;
                       std::optional<std::string> error =
                           PresetValue(value, false, PresetNames(), preset);
                       if (preset != nullptr) {
                           parse.options.readBack.from = preset->layout;
                           parse.options.readBack.fromPreset = true;
                       }
                       return error;
                   },
                   kDecodeOnly}),
        TableOption::Prose(
            R"(  An option that would do nothing in such a run (--mode with --identify, --syntax with
  --decode but no --format) is refused. The exit status is 1 when the text is not UTF-8 or
  holds no whole tables (the message says where and what was found), or when --identify
  cannot have the glyph library or the glyph of --char; 2 for a --record beyond the last.
)"),
    };
}

std::string CheckReadBackOptions(const ReadBackOptions& options, bool hasTexts) {
    const ReadBackAction action = options.Action();
    if (options.identify && options.decode) {
        return "give --identify or --decode, not both";
    }
    const unsigned run = UseOf(options);
    // The options of reading back first, each where its action is not the run's.
    for (const std::string& name : options.given) {
        const unsigned uses = UsesOf(name);
        if ((uses & run) == 0) {
            return "option '" + name + "' is for " +
                   ((uses & kUseWithIdentify) != 0
                        ? ((uses & kUseWithDecode) != 0 ? "--identify or --decode" : "--identify")
                        : "--decode");
        }
    }
    if (action == ReadBackAction::kNone) {
        return {};
    }
    const std::string actionName = action == ReadBackAction::kIdentify ? "--identify" : "--decode";
    if (options.fromPreset && options.fromParts) {
        return "give --from-preset or --from-mode, --from-bit-order and --from-polarity, not "
               "both";
    }
    if (hasTexts) {
        return actionName + " reads tables from --input or standard input, not from TEXT";
    }
    // Then the others: only where to read, where to write and where the library is mean
    // something, the style with --char, and everything with --decode --format, which writes as
    // an ordinary run does.
    for (const std::string& name : options.others) {
        if ((UsesOf(name) & run) == 0) {
            return "option '" + ShownName(name) + "' does nothing with " + actionName +
                   (action == ReadBackAction::kDecode ? " unless --format is given" : "");
        }
    }
    return {};
}

std::string ReadBackHelp() {
    return cli::HelpOf(ReadBackOptionEntries(), kHelpColumn);
}

}  // namespace kestrova
