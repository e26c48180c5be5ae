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

// The options that mean something whatever the run does.
constexpr const char* kAlwaysAllowed[] = {"--input", "--output", "--library",
                                          "--help",  "-h",       "--version"};

// The style options, which say how --char's glyph is drawn.
bool IsStyleOption(const std::string& name) {
    for (const char* style : {"bold", "italic", "underline", "strike", "wide"}) {
        if (name == std::string("--") + style || name == std::string("--no-") + style) {
            return true;
        }
    }
    return false;
}

}  // namespace

ReadBackMatch ParseReadBackOption(const std::string& name, bool hasInlineValue,
                                  const std::function<std::optional<std::string>()>& nextValue,
                                  ReadBackOptions& options, std::string& error) {
    if (name == "--identify" || name == "--decode") {
        if (hasInlineValue) {
            error = "option '" + name + "' takes no value";
            return ReadBackMatch::kFailed;
        }
        (name == "--identify" ? options.identify : options.decode) = true;
        options.given.push_back(name);
        return ReadBackMatch::kTaken;
    }
    const bool takesValue = name == "--char" || name == "--record" || name == "--from-mode" ||
                            name == "--from-bit-order" || name == "--from-polarity" ||
                            name == "--from-preset";
    if (!takesValue) {
        options.others.push_back(name);
        return ReadBackMatch::kNotMine;
    }
    const std::optional<std::string> value = nextValue();
    if (!value || value->empty()) {
        error = "option '" + name + "' needs a value";
        return ReadBackMatch::kFailed;
    }
    options.given.push_back(name);
    if (name == "--char") {
        if (const std::optional<std::string> why = NotOneCharacter(*value)) {
            error = *why;
            return ReadBackMatch::kFailed;
        }
        options.character = *value;
    } else if (name == "--record") {
        options.record = RecordNumber(*value);
        if (!options.record) {
            error = "unknown record '" + ShownName(*value) +
                    "': give a table's number, 1 for the first";
            return ReadBackMatch::kFailed;
        }
    } else if (name == "--from-mode") {
        // The names --mode takes, with its message.
        const ParsedOptions mode = ParseOptions({"--mode", *value});
        if (!mode.error.empty()) {
            error = mode.error;
            return ReadBackMatch::kFailed;
        }
        options.from.scanMode = mode.options.scanMode;
        options.fromParts = true;
    } else if (name == "--from-bit-order") {
        if (!ParseBitOrder(*value, options.from.bitOrder)) {
            error = "unknown bit order '" + ShownName(*value) + "': give msb or lsb";
            return ReadBackMatch::kFailed;
        }
        options.fromParts = true;
    } else if (name == "--from-polarity") {
        if (!ParsePolarity(*value, options.from.polarity)) {
            error = "unknown polarity '" + ShownName(*value) + "': give lit1 or lit0";
            return ReadBackMatch::kFailed;
        }
        options.fromParts = true;
    } else {
        const DisplayPreset* preset = FindPreset(*value);
        if (preset == nullptr) {
            error = "unknown preset '" + ShownName(*value) + "': give " + PresetNames();
            return ReadBackMatch::kFailed;
        }
        options.from = preset->layout;
        options.fromPreset = true;
    }
    return ReadBackMatch::kTaken;
}

std::string CheckReadBackOptions(const ReadBackOptions& options, bool hasTexts) {
    const ReadBackAction action = options.Action();
    if (options.identify && options.decode) {
        return "give --identify or --decode, not both";
    }
    for (const std::string& name : options.given) {
        const bool identifyOnly = name == "--char";
        const bool decodeOnly = name.rfind("--from-", 0) == 0;
        if (identifyOnly && action != ReadBackAction::kIdentify) {
            return "option '" + name + "' is for --identify";
        }
        if (decodeOnly && action != ReadBackAction::kDecode) {
            return "option '" + name + "' is for --decode";
        }
        if (name == "--record" && action == ReadBackAction::kNone) {
            return "option '--record' is for --identify or --decode";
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
    // What --decode writes with --format takes the options of an ordinary run; otherwise
    // only where to read, where to write and where the library is mean something.
    if (action == ReadBackAction::kDecode && Given(options.others, "--format")) {
        return {};
    }
    for (const std::string& name : options.others) {
        if (options.character && IsStyleOption(name)) {
            continue;
        }
        if (std::find(std::begin(kAlwaysAllowed), std::end(kAlwaysAllowed), name) ==
            std::end(kAlwaysAllowed)) {
            return "option '" + ShownName(name) + "' does nothing with " + actionName +
                   (action == ReadBackAction::kDecode ? " unless --format is given" : "");
        }
    }
    return {};
}

std::string ReadBackHelp() {
    return R"(Reading tables back (instead of TEXT, the tables are read from --input or
standard input: assembler DB lines, C arrays, values alone, Kestrova's own output):
  --identify           for each table, every layout it may have been made in, best first,
                       one line per distinct picture: the dots in which it differs from the
                       glyph found, that character and its GB2312 code, the scan mode, bit
                       order and polarity (all of them when several layouts give the same
                       picture) and the preset of that layout; the first three are marked
                       "*". Then the best picture in "#" and ".". The pictures are compared
                       with every glyph of HZK16.dat and the 95 printable ASCII characters
                       as the window draws them.
  --char C             with --identify: the tables hold the character C; its glyph (from
                       the library, or drawn as --bold and the like say) is what the
                       pictures are compared with. When no layout comes within 8 dots of
                       it, the whole set is searched instead, and the output says so.
  --record N           only the N-th table of the text (from 1); default every table
  --decode             the picture of each table in the layout that --from-* gives; with
                       --format, the tables written again in the layout of --mode and the
                       other table options, as an ordinary run writes them, so that one
                       command converts tables from one display's layout to another's. The
                       key of an indexed record names the character; without one, the
                       comments of --format c and asm say it is not known. With --index,
                       each table keeps the key it brought, and tables without keys are
                       refused.
  --from-mode MODE     the scan mode of the tables read, as --mode (default 0 "AB CD")
  --from-bit-order msb|lsb
                       msb: the first dot of a byte is bit 7 (default); lsb: bit 0
  --from-polarity lit1|lit0
                       lit1: a lit dot is a 1 (default); lit0: a 0
  --from-preset NAME   the layout of a display preset: )" +
           PresetNames() + R"(
                       (instead of the three above)
  An option that would do nothing in such a run (--mode with --identify, --syntax with
  --decode but no --format) is refused. The exit status is 1 when the text is not UTF-8 or
  holds no whole tables (the message says where and what was found), or when --identify
  cannot have the glyph library or the glyph of --char; 2 for a --record beyond the last.
)";
}

}  // namespace kestrova
