// Code page 936 on Windows: the operating system's own conversion.

#include <windows.h>

#include "platform/code_page.h"

namespace kestrova::platform {

namespace {

constexpr UINT kCodePage = 936;

// One code point (one or two UTF-16 units) to its bytes, or "?" when the code page has no
// character for it: the system's default character would stand for each of the two halves of
// a surrogate pair, where the text has one character.
QByteArray CodePointToCp936(const wchar_t* units, int count) {
    BOOL usedDefault = FALSE;
    char bytes[8];
    const int n =
        WideCharToMultiByte(kCodePage, 0, units, count, bytes, sizeof bytes, nullptr, &usedDefault);
    if (n <= 0 || usedDefault) {
        return QByteArray(1, '?');
    }
    return QByteArray(bytes, n);
}

}  // namespace

QByteArray ToCp936(const QString& text) {
    const auto* wide = reinterpret_cast<const wchar_t*>(text.utf16());
    QByteArray out;
    out.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size();) {
        const int n =
            (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2
                                                                                               : 1;
        if (n == 1 && text[i].unicode() < 0x80) {
            out += static_cast<char>(text[i].unicode());
        } else {
            out += CodePointToCp936(wide + i, n);
        }
        i += n;
    }
    return out;
}

QString FromCp936(const QByteArray& bytes) {
    if (bytes.isEmpty()) {
        return {};
    }
    const int size = static_cast<int>(bytes.size());
    const int n = MultiByteToWideChar(kCodePage, 0, bytes.constData(), size, nullptr, 0);
    QString out(n, QChar());
    MultiByteToWideChar(kCodePage, 0, bytes.constData(), size,
                        reinterpret_cast<wchar_t*>(out.data()), n);
    return out;
}

}  // namespace kestrova::platform
