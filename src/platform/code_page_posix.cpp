#include "platform/code_page.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <optional>

namespace kestrova::platform {

// Qt's codecs; Windows converts through the operating system (code_page_win.cpp).

namespace {

// Qt converts GBK only where it was built with ICU; look the codec up once.
const char* Cp936Name() {
    static const char* name = [] {
        for (const char* candidate : {"GBK", "CP936", "windows-936", "GB18030"}) {
            if (QStringEncoder(candidate).isValid()) {
                return candidate;
            }
        }
        return static_cast<const char*>(nullptr);
    }();
    return name;
}

// The face every font of the program asks for, in both forms. Fonts are created with their
// face in code page 936, the rendering font already at start-up; knowing this one name
// spares opening a converter then, which maps about a megabyte of tables and code.
const QString& SongFaceName() {
    static const QString name = QString::fromUtf8("宋体");
    return name;
}
constexpr char kSongFaceCp936[] = "\xCB\xCE\xCC\xE5";

}  // namespace

QByteArray ToCp936(const QString& text) {
    if (text == SongFaceName()) {
        return QByteArray(kSongFaceCp936);
    }
    const char* name = Cp936Name();
    QByteArray out;
    // Character by character, so that one unrepresentable character becomes exactly one '?'
    // whatever the converter does with it.
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n =
            (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2
                                                                                               : 1;
        const QString ch = text.mid(i, n);
        i += n;
        if (ch.size() == 1 && ch[0].unicode() < 0x80) {
            out += static_cast<char>(ch[0].unicode());
            continue;
        }
        if (name != nullptr) {
            // Opening the converter costs more than converting one character: one per thread,
            // kept while it converts without error (an error stays with the converter).
            thread_local std::optional<QStringEncoder> encoder;
            if (!encoder) {
                encoder.emplace(name, QStringConverter::Flag::Stateless);
            }
            QByteArray bytes = (*encoder)(ch);
            const bool failed = encoder->hasError();
            if (failed) {
                encoder.reset();
            }
            // GB18030 would give four-byte sequences for what GBK lacks; GBK has at most two.
            if (!failed && !bytes.isEmpty() && bytes.size() <= 2 && bytes != "?") {
                out += bytes;
                continue;
            }
        }
        out += '?';
    }
    return out;
}

QString FromCp936(const QByteArray& bytes) {
    if (bytes == kSongFaceCp936) {
        return SongFaceName();
    }
    const char* name = Cp936Name();
    if (name == nullptr) {
        return QString::fromLatin1(bytes);
    }
    QStringDecoder decoder(name, QStringConverter::Flag::Stateless);
    return decoder(bytes);
}

}  // namespace kestrova::platform
