#pragma once

#include <QString>

namespace kestrova {

// A text the user sees, written in the source as the UTF-8 literal that the window shows.
inline QString U(const char* text) {
    return QString::fromUtf8(text);
}

}  // namespace kestrova
