#include "platform/east_asian_width.h"

#include <unicode/uchar.h>

namespace kestrova::platform {

bool IsEastAsianWide(char32_t codePoint) {
    if (codePoint > 0x10FFFF) {
        return false;
    }
    const auto width = static_cast<UEastAsianWidth>(
        u_getIntPropertyValue(static_cast<UChar32>(codePoint), UCHAR_EAST_ASIAN_WIDTH));
    return width == U_EA_WIDE || width == U_EA_FULLWIDTH;
}

}  // namespace kestrova::platform
