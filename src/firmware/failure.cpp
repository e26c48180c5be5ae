/*
 * Puts a comma before each group of three digits counted from the right, leaving the sign aside:
 * -1234567 gives "-1,234,567" and 999 stays "999".
 */
#include "firmware/failure.h"

namespace kestrova {

std::string GroupedDigits(std::int64_t value) {
    const std::string digits = std::to_string(value);
    const std::size_t first = value < 0 ? 1 : 0;  // after the sign
    std::string text = digits.substr(0, first);
    for (std::size_t i = first; i < digits.size(); ++i) {
        if (i > first && (digits.size() - i) % 3 == 0) {
            text += ',';
        }
        text += digits[i];
    }
    return text;
}

}  // namespace kestrova
