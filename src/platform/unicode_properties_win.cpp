// The character properties on Windows, where neither Qt nor MinGW has ICU: the ranges of
// Unicode's data.

#include "platform/unicode_properties.h"
#include "platform/unicode_properties_table.h"

namespace kestrova::platform {

bool IsUnassigned(char32_t codePoint) {
    return InRanges(kUnassignedRanges, codePoint);
}

bool IsDefaultIgnorable(char32_t codePoint) {
    return InRanges(kDefaultIgnorableRanges, codePoint);
}

}  // namespace kestrova::platform
