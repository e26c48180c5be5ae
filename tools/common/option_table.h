#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The option table of a command-line tool: every option is one entry that gives its
// spellings, the name of its value, its help and what it does (`Effect`, the tool's own), so
// that parsing and --help read the same declaration. Entries without names are the prose of the
// help between the options, which keeps the table in the order the help shows.
namespace kestrova::cli {

// How an option takes a value: "--name value" or "--name=value".
enum class Takes {
    kNothing,        // a flag; "--name=value" is refused
    kValue,          // any value, "" included, which the option's parser judges
    kNonEmptyValue,  // a value that may not be ""
    kIgnoredValue,   // a flag that ignores "=value" ("--help=x" is --help)
};

template <typename Effect>
struct OptionEntry {
    // Every spelling, in the order the help lists them ("-h", "--help"). None: `help` is prose
    // that the help shows as it stands.
    std::vector<std::string> names;
    // The value as the help names it ("MODE", "msb|lsb"); empty for a flag.
    std::string valueName;
    // What the help says of the option: its first line beside the names, the others below
    // it, indented to the help's column (a line may add its own indentation). Empty: the
    // option's names go on the line of the next option, which says what they do together.
    std::string help;
    Effect effect{};
    Takes takes = Takes::kNothing;
    // A flag that also has the form "--no-NAME", which the help does not list.
    bool negatable = false;

    // An entry is declared as Named({"--mode"}).Value("MODE").Help("...").Does(effect), or as
    // Prose("...").
    static OptionEntry Named(std::vector<std::string> spellings) {
        OptionEntry entry;
        entry.names = std::move(spellings);
        return entry;
    }
    static OptionEntry Prose(std::string text) {
        OptionEntry entry;
        entry.help = std::move(text);
        return entry;
    }
    OptionEntry& Value(std::string name, Takes how = Takes::kValue) {
        valueName = std::move(name);
        takes = how;
        return *this;
    }
    OptionEntry& IgnoresValue() {
        takes = Takes::kIgnoredValue;
        return *this;
    }
    OptionEntry& Help(std::string text) {
        help = std::move(text);
        return *this;
    }
    OptionEntry& Does(Effect what) {
        effect = std::move(what);
        return *this;
    }
    OptionEntry& Negatable() {
        negatable = true;
        return *this;
    }
};

// The names of an option and its value as the help shows them: "-h, --help", "--mode MODE".
std::string Synopsis(const std::vector<std::string>& names, const std::string& valueName);

// One option of the help: "  " and the synopsis, then the help from `column` on, its later
// lines indented to the column. A synopsis that reaches the column puts the help on the next
// line.
std::string OptionHelpLine(std::string_view synopsis, std::string_view help, std::size_t column);

// The whole help of a table: the prose entries as they stand, the options as OptionHelpLine
// gives them.
template <typename Effect>
std::string HelpOf(const std::vector<OptionEntry<Effect>>& table, std::size_t column) {
    std::string text;
    std::string pending;  // the synopses of options that share the next option's line
    for (const OptionEntry<Effect>& entry : table) {
        if (entry.names.empty()) {
            text += entry.help;
            continue;
        }
        if (!pending.empty()) {
            pending += ' ';
        }
        pending += Synopsis(entry.names, entry.valueName);
        if (!entry.help.empty()) {
            text += OptionHelpLine(pending, entry.help, column);
            pending.clear();
        }
    }
    return text;
}

// The entry that `name` spells, or nullptr; `negated` says whether it was the "--no-" form.
template <typename Effect>
const OptionEntry<Effect>* FindOption(const std::vector<OptionEntry<Effect>>& table,
                                      std::string_view name, bool& negated) {
    for (const OptionEntry<Effect>& entry : table) {
        for (const std::string& spelling : entry.names) {
            if (name == spelling) {
                negated = false;
                return &entry;
            }
            if (entry.negatable && spelling.starts_with("--") && name.starts_with("--no-") &&
                name.substr(5) == std::string_view(spelling).substr(2)) {
                negated = true;
                return &entry;
            }
        }
    }
    return nullptr;
}

}  // namespace kestrova::cli
