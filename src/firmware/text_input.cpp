#include "firmware/text_input.h"

#include "firmware/text_decoding.h"
#include "glyph/character_rules.h"
#include "glyph/hex_text.h"
#include "platform/gb18030.h"
#include "platform/output_target.h"
#include "platform/unicode_properties.h"

#include <QByteArray>
#include <QChar>
#include <QStringDecoder>
#include <array>
#include <cerrno>
#include <cstdio>
#include <memory>

namespace kestrova {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string LimitText(std::size_t limit) {
    return std::to_string(limit >> 20) + " MiB (" +
           GroupedDigits(static_cast<std::int64_t>(limit)) + " bytes)";
}

// Reads the whole stream, but never more than `limit` bytes: a larger input is refused
// without being held. Returns 0 or the error number of a failed read.
int ReadAll(std::FILE* stream, QByteArray& bytes, std::size_t limit, bool& tooLarge) {
    constexpr std::size_t kChunk = 1 << 16;
    tooLarge = false;
    for (;;) {
        const auto done = static_cast<std::size_t>(bytes.size());
        if (done > limit) {
            tooLarge = true;
            bytes.clear();
            return 0;
        }
        bytes.resize(static_cast<qsizetype>(done + kChunk));
        errno = 0;
        const std::size_t n = std::fread(bytes.data() + done, 1, kChunk, stream);
        bytes.resize(static_cast<qsizetype>(done + n));
        if (n < kChunk) {
            if (std::ferror(stream) != 0) {
                return errno != 0 ? errno : EIO;
            }
            if (static_cast<std::size_t>(bytes.size()) > limit) {
                tooLarge = true;
                bytes.clear();
            }
            return 0;
        }
    }
}

std::string CodePoint(char32_t code) {
    return CodePointNotation(code);
}

}  // namespace

Failure ReadText(const TextSource& input, QString& text, std::optional<os::FileIdentity>& source,
                 std::size_t limit, TextReading* reading) {
    QByteArray bytes;
    bool fromFile = true;
    bool tooLarge = false;
    std::string name = "standard input";
    if (!input.inputFile && !input.texts.empty()) {
        for (const std::string& t : input.texts) {
            bytes.append(t.data(), static_cast<qsizetype>(t.size()));
        }
        fromFile = false;
        name = "TEXT";
        tooLarge = static_cast<std::size_t>(bytes.size()) > limit;
    } else if (!input.inputFile || *input.inputFile == "-") {
        source = os::IdentityOfDescriptor(0);
        if (const int error = ReadAll(stdin, bytes, limit, tooLarge); error != 0) {
            return {kExitFile, "cannot read standard input: " + os::ErrorText(error)};
        }
    } else {
        name = ShownName(*input.inputFile);
        int openError = 0;
        const std::unique_ptr<std::FILE, FileCloser> file(
            os::OpenForReading(*input.inputFile, openError));
        if (!file) {
            return {kExitFile, "cannot read " + name + ": " + os::ErrorText(openError)};
        }
        source = os::IdentityOfDescriptor(fileno(file.get()));
        if (const int error = ReadAll(file.get(), bytes, limit, tooLarge); error != 0) {
            return {kExitFile, "cannot read " + name + ": " + os::ErrorText(error)};
        }
    }
    if (tooLarge) {
        return {kExitFile, "the text of " + name + " is larger than " + LimitText(limit) +
                               ", the most one run converts"};
    }
    const InputEncoding encoding = fromFile ? input.inputEncoding : InputEncoding::Utf8;
    TextReading defaults;
    TextReading& notes = reading != nullptr ? *reading : defaults;
    Failure f = DecodeText(bytes, encoding, true, name, text, &notes.dropped);
    // A file that is not UTF-8 is most often a GBK one, which the input encoding reads.
    if (f.Failed() && fromFile && encoding == InputEncoding::Utf8) {
        f.message += notes.notUtf8Hint;
    }
    return f;
}

Failure DecodeText(const QByteArray& bytes, InputEncoding encoding, bool dropByteOrderMark,
                   const std::string& name, QString& text, std::size_t* dropped) {
    if (dropped != nullptr) {
        *dropped = 0;
    }
    const bool utf8 = encoding == InputEncoding::Utf8;
    const char* encodingName = utf8 ? "UTF-8" : "GB18030";
    bool malformed = false;
    std::optional<std::size_t> malformedAt;
    const std::string_view view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    if (!utf8) {
        // By the table that both builds share: Windows may lack the code page (wine has
        // none), and its Qt has no GB18030 decoder.
        std::u16string decoded;
        malformedAt = platform::DecodeGb18030(view, decoded);
        malformed = malformedAt.has_value();
        // Copied unit for unit: QString::fromUtf16 would take a leading U+FEFF for a byte order
        // mark of the UTF-16 and drop it, and the first one is for the rule below.
        text = QString(reinterpret_cast<const QChar*>(decoded.data()),
                       static_cast<qsizetype>(decoded.size()));
    } else {
        // Every byte order mark is kept as U+FEFF, for the one at the start to be dropped below
        // and any other to be seen.
        QStringDecoder decoder(encodingName, QStringConverter::Flag::Stateless |
                                                 QStringConverter::Flag::ConvertInitialBom);
        if (!decoder.isValid()) {
            return {kExitNoGlyph, std::string("this system cannot decode ") + encodingName};
        }
        text = decoder.decode(bytes);
        malformed = decoder.hasError();
        if (malformed) {
            malformedAt = MalformedOffset(view, encodingName);
        }
    }
    if (malformed) {
        text.clear();
        std::string where;
        if (malformedAt) {
            where = " (at byte " + std::to_string(*malformedAt) + ")";
        }
        return {kExitNoGlyph, "the text of " + name + " is not " + encodingName + where};
    }
    // A byte order mark at the start (EF BB BF in UTF-8, 84 31 95 33 in GB18030) says only
    // what the encoding is; a second one is a character of the text.
    if (dropByteOrderMark && text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
        if (dropped != nullptr) {
            *dropped = 1;
        }
    }
    return {};
}

std::optional<std::size_t> MalformedOffset(std::string_view bytes, const char* encoding) {
    const std::string_view name(encoding);
    if (name == "GB18030") {
        std::u16string ignored;
        return platform::DecodeGb18030(bytes, ignored);
    }
    return MalformedOffsetBySystem(bytes, encoding);
}

std::optional<std::string> UndrawableReason(char32_t code) {
    if ((code >= 0xFDD0 && code <= 0xFDEF) || (code & 0xFFFE) == 0xFFFE) {
        return "a non-character is not drawn";
    }
    const bool variationSelector = (code >= 0xFE00 && code <= 0xFE0F) ||
                                   (code >= 0xE0100 && code <= 0xE01EF) ||
                                   (code >= 0x180B && code <= 0x180D) || code == 0x180F;
    switch (QChar::category(code)) {
        case QChar::Other_Control:
            return "a control character is not drawn";
        case QChar::Other_Surrogate:
            return "a lone surrogate is not a character";
        case QChar::Other_Format:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return "an invisible character is not drawn";
        default:
            break;
    }
    // The rest of the default-ignorable code points: the Hangul fillers, the combining
    // grapheme joiner, U+FFF0..U+FFF8 and the like, which a font draws as nothing or as its
    // missing-glyph box.
    if (variationSelector || platform::IsDefaultIgnorable(code)) {
        return "an invisible character is not drawn";
    }
    if (platform::IsUnassigned(code)) {
        return "an unassigned code point is not a character";
    }
    return std::nullopt;
}

std::string NoGlyphMessage(std::size_t position, char32_t code, const std::string& reason) {
    return "character " + std::to_string(position) + " (" + CodePoint(code) +
           ") has no glyph source: " + reason;
}

Failure SplitCharacters(const QString& text, std::vector<char32_t>& characters, std::size_t first) {
    const std::u32string codes = SplitCodePoints(std::u16string_view(
        reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())));
    std::size_t position = first - 1;
    for (const char32_t code : codes) {
        ++position;
        if (code == U'\r' || code == U'\n') {
            continue;
        }
        if (const std::optional<std::string> reason = UndrawableReason(code)) {
            return {kExitNoGlyph, NoGlyphMessage(position, code, *reason)};
        }
        characters.push_back(code);
    }
    if (characters.empty()) {
        return {kExitUsage, "no characters to convert"};
    }
    return {};
}

std::size_t CharacterPosition(const QString& text, std::size_t first, std::size_t index) {
    const std::u32string codes = SplitCodePoints(std::u16string_view(
        reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())));
    std::size_t position = first - 1;
    std::size_t kept = 0;
    for (const char32_t code : codes) {
        ++position;
        if (code != U'\r' && code != U'\n' && kept++ == index) {
            break;
        }
    }
    return position;
}

}  // namespace kestrova
