#include <unicode/uchar.h>

#include "platform/unicode_properties.h"

namespace kestrova::platform {

bool IsUnassigned(char32_t codePoint) {
    return codePoint <= 0x10FFFF && u_charType(static_cast<UChar32>(codePoint)) == U_UNASSIGNED;
}

bool IsDefaultIgnorable(char32_t codePoint) {
    return codePoint <= 0x10FFFF &&
           u_hasBinaryProperty(static_cast<UChar32>(codePoint), UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

}  // namespace kestrova::platform
