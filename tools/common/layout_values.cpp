/*
 * Turns the text of a layout option into the value it names. Each reader passes the text to a
 * parser or preset lookup, in lower case first where the caller allows any case, and returns
 * nullopt on success. On failure it returns a message that one shared helper builds from the text
 * as typed.
 */
#include "layout_values.h"

#include <algorithm>
#include <cctype>

#include "platform/output_target.h"
#include "table/table_generator.h"

namespace kestrova {
namespace {

std::optional<std::string> UnknownValue(std::string_view what, const std::string& value,
                                        std::string_view choices) {
    return "unknown " + std::string(what) + " '" + ShownName(value) + "': give " +
           std::string(choices);
}

}  // namespace

std::string Lower(std::string_view text) {
    std::string out(text);
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF, and bytes above 0x7F are negative where char is signed.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::optional<std::string> ScanModeValue(const std::string& value, ScanMode& mode) {
    if (ParseScanMode(value, mode)) {
        return std::nullopt;
    }
    return UnknownValue("scan mode", value,
                        "0 to 5, a caption such as \"AB CD\" or a name such as \"pages\"");
}

std::optional<std::string> BitOrderValue(const std::string& value, bool anyCase,
                                         std::string_view choices, BitOrder& order) {
    if (ParseBitOrder(anyCase ? Lower(value) : value, order)) {
        return std::nullopt;
    }
    return UnknownValue("bit order", value, choices);
}

std::optional<std::string> PolarityValue(const std::string& value, bool anyCase,
                                         std::string_view choices, Polarity& polarity) {
    if (ParsePolarity(anyCase ? Lower(value) : value, polarity)) {
        return std::nullopt;
    }
    return UnknownValue("polarity", value, choices);
}

std::optional<std::string> PresetValue(const std::string& value, bool anyCase,
                                       std::string_view choices, const DisplayPreset*& preset) {
    // The lookup overwrites `preset` even on failure, leaving it null, so a default stored there
    // does not survive a bad value.
    preset = FindPreset(anyCase ? Lower(value) : value);
    if (preset != nullptr) {
        return std::nullopt;
    }
    return UnknownValue("preset", value, choices);
}

}  // namespace kestrova
