#include "option_table.h"

namespace kestrova::cli {

std::string Synopsis(const std::vector<std::string>& names, const std::string& valueName) {
    std::string synopsis;
    for (const std::string& name : names) {
        synopsis += (synopsis.empty() ? "" : ", ") + name;
    }
    return valueName.empty() ? synopsis : synopsis + " " + valueName;
}

std::string OptionHelpLine(std::string_view synopsis, std::string_view help, std::size_t column) {
    std::string text = "  " + std::string(synopsis);
    if (text.size() < column) {
        text.resize(column, ' ');
    } else {
        text += "\n" + std::string(column, ' ');
    }
    for (std::size_t start = 0; start <= help.size();) {
        std::size_t end = help.find('\n', start);
        if (end == std::string_view::npos) {
            end = help.size();
        }
        if (start != 0 && end > start) {
            text += std::string(column, ' ');
        }
        text += std::string(help.substr(start, end - start)) + "\n";
        start = end + 1;
        if (end == help.size()) {
            break;
        }
    }
    return text;
}

}  // namespace kestrova::cli
