#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "table/table_layout.h"

// The values of the layout options that both command lines take (--mode, --bit-order,
// --polarity, --preset), read the same way in each.
namespace kestrova {

// The value with its ASCII letters in lower case, as the options that take any case read it.
std::string Lower(std::string_view text);

// Each gives nothing when `value` names one (`anyCase`: in upper or lower case), otherwise the
// message, which shows the value as given and ends in `choices`.
// A scan mode by its index, its caption ("AB CD" in any case, "竖排分离") or its name
// ("rows", ..., "pages").
std::optional<std::string> ScanModeValue(const std::string& value, ScanMode& mode);
std::optional<std::string> BitOrderValue(const std::string& value, bool anyCase,
                                         std::string_view choices, BitOrder& order);
std::optional<std::string> PolarityValue(const std::string& value, bool anyCase,
                                         std::string_view choices, Polarity& polarity);
std::optional<std::string> PresetValue(const std::string& value, bool anyCase,
                                       std::string_view choices, const DisplayPreset*& preset);

}  // namespace kestrova
