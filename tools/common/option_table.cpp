#include "option_table.h"

namespace kestrova::cli {

std::string Synopsis(const std::vector<std::string>& names, const std::string& valueName) {
    std::string synopsis;
    for (const std::string& name : names) {
        if (!synopsis.empty()) {
            synopsis += ", ";
        }
        synopsis += name;
    }
    return valueName.empty() ? synopsis : synopsis + " " + valueName;
}

std::string OptionHelpLine(std::string_view synopsis, std::string_view help, std::size_t column) {
    // Appended piece by piece: GCC 12 takes a literal put before a temporary string for an
    // overlapping copy (-Wrestrict) in the release build.
    std::string text = "  ";
    text += synopsis;
    if (text.size() < column) {
        text.resize(column, ' ');
    } else {
        text += '\n';
        text.append(column, ' ');
    }
    for (std::size_t start = 0; start <= help.size();) {
        std::size_t end = help.find('\n', start);
        if (end == std::string_view::npos) {
            end = help.size();
        }
        if (start != 0 && end > start) {
            text += std::string(column, ' ');
        }
        text += help.substr(start, end - start);
        text += '\n';
        start = end + 1;
        if (end == help.size()) {
            break;
        }
    }
    return text;
}

}  // namespace kestrova::cli
