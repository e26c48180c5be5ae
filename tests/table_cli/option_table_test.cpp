// The option table of kestrova-table against what the tool does with it: the help lists each
// option once with its value, and every option the table declares is read by ParseOptions.

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "options.h"
#include "table/table_layout.h"

namespace kestrova {
namespace {

// Every option line of the help ("  --mode MODE          scan mode ..."): its names, each with
// the value name that follows it ("" for none). An option line has its text from the help
// column on, or stands alone with the text on the lines below, indented to the column; other
// lines that start with an option are prose.
std::vector<std::pair<std::string, std::string>> ListedOptions(const std::string& help) {
    std::vector<std::string> lines;
    std::istringstream text(help);
    for (std::string line; std::getline(text, line);) {
        lines.push_back(line);
    }
    const std::string indent(kHelpColumn, ' ');
    std::vector<std::pair<std::string, std::string>> listed;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.rfind("  -", 0) != 0) {
            continue;
        }
        std::string synopsis;
        if (line.size() > kHelpColumn && line[kHelpColumn - 1] == ' ' && line[kHelpColumn] != ' ') {
            synopsis = line.substr(2, kHelpColumn - 2);
        } else if (i + 1 < lines.size() && lines[i + 1].rfind(indent, 0) == 0 &&
                   lines[i + 1].size() > kHelpColumn && lines[i + 1][kHelpColumn] != ' ') {
            synopsis = line.substr(2);
        } else {
            continue;
        }
        std::istringstream tokens(synopsis);
        for (std::string token; tokens >> token;) {
            if (token.back() == ',') {
                token.pop_back();
            }
            if (token[0] == '-') {
                listed.emplace_back(token, "");
            } else if (!listed.empty() && listed.back().second.empty()) {
                listed.back().second = token;
            }
        }
    }
    return listed;
}

TEST(OptionTableTest, HelpListsEveryOptionOnceWithItsValue) {
    const std::vector<std::pair<std::string, std::string>> listed = ListedOptions(HelpText());
    std::map<std::string, int> known;
    for (const TableOption& option : TableToolOptions()) {
        for (const std::string& name : option.names) {
            known[name] += 1;
            int count = 0;
            for (const auto& [listedName, value] : listed) {
                count += listedName == name && value == option.valueName ? 1 : 0;
            }
            EXPECT_EQ(count, 1) << name << " " << option.valueName;
        }
    }
    // Each spelling belongs to one entry, and the help lists no option the tool does not read.
    for (const auto& [name, entries] : known) {
        EXPECT_EQ(entries, 1) << name;
    }
    for (const auto& [name, value] : listed) {
        EXPECT_TRUE(known.contains(name)) << name;
    }
}

// Every field of the parsed options, to see what an option changed.
std::string Described(const TableOptions& o) {
    std::ostringstream out;
    auto flag = [&out](const std::optional<bool>& b) {
        out << (b ? (*b ? "1" : "0") : "-") << ' ';
    };
    for (const auto* style : {&o.bold, &o.italic, &o.underline, &o.strikeOut, &o.wide}) {
        flag(*style);
    }
    out << o.size << ' ' << o.halfWidth << ' ';
    const ReadBackOptions& r = o.readBack;
    out << LayoutIndex(o.Layout()) << ' ' << static_cast<int>(o.outputSyntax) << ' '
        << static_cast<int>(o.format) << ' ' << static_cast<int>(o.index) << ' ' << o.art << ' '
        << o.indexOutputFile.value_or("-") << ' ' << static_cast<int>(o.inputEncoding) << ' '
        << o.listPresets << ' ' << o.inputFile.value_or("-") << ' ' << o.outputFile.value_or("-")
        << ' ' << o.help << o.version << ' ' << r.identify << r.decode << ' '
        << r.character.value_or("-") << ' ' << r.record.value_or(0) << ' ' << LayoutIndex(r.from)
        << ' ' << r.fromPreset << r.fromParts << ' ' << r.size.value_or(0) << r.halfWidth;
    for (const std::string& folder : o.libraryFolders) {
        out << " library " << folder;
    }
    if (o.libraryForm != nullptr) {
        out << " form " << o.libraryForm->name;
    }
    const DrawSettings& d = o.draw;
    out << " draw " << d.face.family << '|' << d.face.file << '|' << d.pixelSize << ' ' << d.offsetX
        << ',' << d.offsetY << ' ' << d.drawAll;
    for (const std::string& text : o.texts) {
        out << " text " << text;
    }
    return out.str();
}

std::vector<std::string> Joined(std::vector<std::string> first,
                                const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// A value that each kind of value may have, other than the one the tool starts with.
std::string SampleValue(const std::string& valueName) {
    const DisplayPreset* preset = nullptr;
    for (const DisplayPreset& p : DisplayPresets()) {
        if (preset == nullptr && !(p.layout == TableLayout{})) {
            preset = &p;
        }
    }
    const std::map<std::string, std::string> samples = {
        {"FILE", "x.txt"},
        {"PATH", "lib"},
        {"FORM", "hzk24s"},
        {"MODE", "5"},
        {"msb|lsb", "lsb"},
        {"lit1|lit0", "lit0"},
        {"NAME", preset == nullptr ? "" : preset->shortName},
        {"asm|c51", "c51"},
        {"FORMAT", "c"},
        {"KEY", "unicode"},
        {"utf-8|gb18030", "gb18030"},
        {"C", "中"},
        {"N", "2"},
        {"DOTS", "24"},
        {"FAMILY", "DejaVu Sans"},
        {"X,Y", "2,-1"},
    };
    const auto sample = samples.find(valueName);
    return sample == samples.end() ? std::string() : sample->second;
}

// Every option of the table, in each of its spellings, is read where it means something: in one
// of the runs below it parses and changes what the run does. A value goes after "=" or in the
// next argument; a flag refuses a value, and a value is not left out.
TEST(OptionTableTest, EveryOptionParsesAndChangesTheRun) {
    const std::vector<std::vector<std::string>> runs = {
        {},
        {"--format", "bin", "--index", "gb2312", "--index-output", "keys.bin"},
        {"--identify"},
        {"--identify", "--char", "A"},
        {"--decode"},
        {"--decode", "--format", "c"},
    };
    for (const TableOption& option : TableToolOptions()) {
        for (const std::string& name : option.names) {
            SCOPED_TRACE(name);
            std::vector<std::vector<std::string>> forms;
            if (option.valueName.empty()) {
                forms.push_back({name});
            } else {
                const std::string value = SampleValue(option.valueName);
                ASSERT_FALSE(value.empty()) << "no sample for " << option.valueName;
                forms.push_back({name, value});
                if (name.rfind("--", 0) == 0) {
                    forms.push_back({name + "=" + value});
                }
                EXPECT_EQ(ParseOptions({name}).error, "option '" + name + "' needs a value");
            }
            if (option.valueName.empty() && name.rfind("--", 0) == 0) {
                const ParsedOptions withValue = ParseOptions({name + "=1"});
                if (option.takes == cli::Takes::kIgnoredValue) {
                    EXPECT_EQ(Described(withValue.options),
                              Described(ParseOptions({name}).options));
                } else {
                    EXPECT_EQ(withValue.error, "option '" + name + "' takes no value");
                }
            }
            for (const std::vector<std::string>& form : forms) {
                SCOPED_TRACE(form.back());
                bool read = false;
                for (const std::vector<std::string>& run : runs) {
                    const ParsedOptions without = ParseOptions(run);
                    const ParsedOptions with = ParseOptions(Joined(run, form));
                    ASSERT_EQ(without.error, "");
                    if (with.error.empty() &&
                        Described(with.options) != Described(without.options)) {
                        read = true;
                    }
                }
                EXPECT_TRUE(read);
            }
            // The "--no-" form undoes the option, in a run where the option parses.
            if (option.negatable) {
                const std::string no = "--no-" + name.substr(2);
                for (const std::vector<std::string>& run : runs) {
                    const ParsedOptions on = ParseOptions(Joined(run, {name}));
                    if (!on.error.empty()) {
                        continue;
                    }
                    const ParsedOptions off = ParseOptions(Joined(run, {name, no}));
                    EXPECT_EQ(off.error, "");
                    EXPECT_NE(Described(off.options), Described(on.options));
                    EXPECT_EQ(Described(off.options),
                              Described(ParseOptions(Joined(run, {no})).options));
                }
            }
        }
    }
}

}  // namespace
}  // namespace kestrova
