// The East Asian width on Windows, where neither Qt nor MinGW has ICU: the wide and
// fullwidth ranges of Unicode's data.

#include "platform/east_asian_width.h"
#include "platform/east_asian_width_table.h"

namespace kestrova::platform {

bool IsEastAsianWide(char32_t codePoint) {
    return InEastAsianWideRanges(codePoint);
}

}  // namespace kestrova::platform
