#include "text_input.h"

#include "output_target.h"

#include "glyph/character_rules.h"

#include <QByteArray>
#include <QChar>
#include <QStringDecoder>
#include <cerrno>
#include <cstdio>
#include <memory>

namespace kestrova {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string LimitText(std::size_t limit) {
    std::string digits = std::to_string(limit);
    for (std::size_t at = digits.size(); at > 3; at -= 3) {
        digits.insert(at - 3, ",");
    }
    return std::to_string(limit >> 20) + " MiB (" + digits + " bytes)";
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
    char hex[16];
    std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(code));
    return hex;
}

}  // namespace

Failure ReadText(const TableOptions& options, QString& text,
                 std::optional<os::FileIdentity>& source, std::size_t limit) {
    QByteArray bytes;
    bool fromFile = true;
    bool tooLarge = false;
    std::string name = "standard input";
    if (!options.inputFile && !options.texts.empty()) {
        for (const std::string& t : options.texts) {
            bytes.append(t.data(), static_cast<qsizetype>(t.size()));
        }
        fromFile = false;
        name = "TEXT";
        tooLarge = static_cast<std::size_t>(bytes.size()) > limit;
    } else if (!options.inputFile || *options.inputFile == "-") {
        source = os::IdentityOfDescriptor(0);
        if (const int error = ReadAll(stdin, bytes, limit, tooLarge); error != 0) {
            return {kExitFile, "cannot read standard input: " + os::ErrorText(error)};
        }
    } else {
        name = ShownName(*options.inputFile);
        int openError = 0;
        const std::unique_ptr<std::FILE, FileCloser> file(
            os::OpenForReading(*options.inputFile, openError));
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
    if (fromFile && bytes.startsWith("\xEF\xBB\xBF")) {
        bytes.remove(0, 3);
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    text = decoder.decode(bytes);
    if (decoder.hasError()) {
        text.clear();
        return {kExitNoGlyph, "the text of " + name + " is not UTF-8"};
    }
    return {};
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
    if (variationSelector) {
        return "an invisible character is not drawn";
    }
    return std::nullopt;
}

Failure SplitCharacters(const QString& text, std::vector<char32_t>& characters) {
    const std::u32string codes = SplitCodePoints(std::u16string_view(
        reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())));
    std::size_t position = 0;
    for (const char32_t code : codes) {
        ++position;
        if (code == U'\r' || code == U'\n') {
            continue;
        }
        if (const std::optional<std::string> reason = UndrawableReason(code)) {
            return {kExitNoGlyph, "character " + std::to_string(position) + " (" + CodePoint(code) +
                                      ") has no glyph source: " + *reason};
        }
        characters.push_back(code);
    }
    if (characters.empty()) {
        return {kExitUsage, "no characters to convert"};
    }
    return {};
}

}  // namespace kestrova
