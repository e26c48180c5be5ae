#include "firmware/text_input.h"

#include "firmware/text_decoding.h"
#include "firmware/utf8_decoding.h"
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
#include <cstring>
#include <memory>
#include <unordered_map>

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

// How many of the first `size` bytes of UTF-8 end on a whole sequence: all but a sequence that
// the end of the bytes cuts short, which waits for the rest. Malformed bytes count as whole, for
// the decoder to find where they are.
std::size_t WholeUtf8(const unsigned char* bytes, std::size_t size) {
    for (std::size_t back = 1; back <= 4 && back <= size; ++back) {
        const unsigned char c = bytes[size - back];
        if ((c & 0xC0) == 0x80) {
            continue;  // a continuation byte: its lead is further back
        }
        const std::size_t length = c >= 0xF8   ? 1
                                   : c >= 0xF0 ? 4
                                   : c >= 0xE0 ? 3
                                   : c >= 0xC0 ? 2
                                               : 1;
        return back < length ? size - back : size;
    }
    return size;
}

// The same for GB18030, which cannot be read backwards (its trail bytes are lead bytes too): a
// lead byte 81..FE starts four bytes when a digit follows it, else two.
std::size_t WholeGb18030(const unsigned char* bytes, std::size_t size) {
    std::size_t at = 0;
    while (at < size) {
        const unsigned char c = bytes[at];
        std::size_t length = 1;
        if (c >= 0x81 && c <= 0xFE) {
            if (at + 1 == size) {
                break;
            }
            length = bytes[at + 1] >= 0x30 && bytes[at + 1] <= 0x39 ? 4 : 2;
        }
        if (at + length > size) {
            break;
        }
        at += length;
    }
    return at;
}

// Splits decoded text into the characters of TextCharacters as it comes, by SplitCharacters'
// rules: lone surrogates are dropped, line breaks counted and skipped, a byte order mark at the
// very start dropped and counted; the first code point with no glyph is kept as the failure, and
// nothing after it is split. What a code point is, is worked out at its first occurrence.
class CharacterSplitter {
  public:
    CharacterSplitter(TextCharacters& characters, bool keepOrder)
        : characters_(characters), keepOrder_(keepOrder), bmp_(0x10000, 0) {}

    void Put(const char16_t* units, std::size_t size) {
        std::size_t i = 0;
        // A byte order mark as the text's first unit, as DecodeText drops it: character 1.
        if (atStart_ && size > 0) {
            atStart_ = false;
            if (units[0] == 0xFEFF) {
                ++position_;
                i = 1;
            }
        }
        for (; i < size; ++i) {
            char32_t code = units[i];
            if (code >= 0xD800 && code <= 0xDFFF) {
                if (code > 0xDBFF || i + 1 == size || units[i + 1] < 0xDC00 ||
                    units[i + 1] > 0xDFFF) {
                    continue;
                }
                code = 0x10000 + ((code - 0xD800) << 10) + (units[i + 1] - 0xDC00u);
                ++i;
            }
            Add(code);
        }
    }

    // Whole sequences of UTF-8, decoded straight to code points. Returns the offset of the
    // first malformed sequence, if any; what comes before it is split.
    std::optional<std::size_t> PutUtf8(std::string_view bytes) {
        if (atStart_ && !bytes.empty()) {
            atStart_ = false;
            if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
                ++position_;
                bytes.remove_prefix(3);
            }
        }
        // The state of the split in locals while the bytes are decoded, so that a character
        // seen before, nearly every one of a long text, costs a few instructions.
        std::size_t position = position_;
        std::size_t count = characters_.count;
        bool failed = failure_.Failed();
        const std::optional<std::size_t> malformedAt = DecodeUtf8(bytes, [&](char32_t code) {
            ++position;
            if (failed || (code < 0x20 && (code == U'\r' || code == U'\n'))) {
                return;
            }
            if (code < 0x10000 && (seen_[code >> 6] >> (code & 63) & 1) != 0) {
                if (keepOrder_) {
                    characters_.order.push_back(bmp_[code] - 1);
                }
                ++count;
                return;
            }
            position_ = position;
            characters_.count = count;
            AddOther(code);
            count = characters_.count;
            failed = failure_.Failed();
        });
        position_ = position;
        characters_.count = count;
        return malformedAt;
    }

    const Failure& failure() const { return failure_; }

  private:
    void Add(char32_t code) {
        ++position_;
        if (code == U'\r' || code == U'\n' || failure_.Failed()) {
            return;
        }
        // A code point of the BMP seen before, nearly every one of a long text: a bit of a
        // small set says so, and only a table in the text's order needs its index.
        if (code < 0x10000 && (seen_[code >> 6] >> (code & 63) & 1) != 0) {
            if (keepOrder_) {
                characters_.order.push_back(bmp_[code] - 1);
            }
            ++characters_.count;
            return;
        }
        AddOther(code);
    }

    // A code point met for the first time, or one beyond the BMP.
    [[gnu::noinline]] void AddOther(char32_t code) {
        // The index of the code point's distinct character, plus 1; 0 for a new one.
        std::uint32_t& slot = code < 0x10000 ? bmp_[code] : astral_[code];
        if (slot == 0) {
            if (const std::optional<std::string> reason = UndrawableReason(code)) {
                failure_ = {kExitNoGlyph, NoGlyphMessage(position_, code, *reason)};
                return;
            }
            characters_.distinct.push_back(code);
            characters_.firstPosition.push_back(position_);
            slot = static_cast<std::uint32_t>(characters_.distinct.size());
            if (code < 0x10000) {
                seen_[code >> 6] |= std::uint64_t{1} << (code & 63);
            }
        }
        if (keepOrder_) {
            characters_.order.push_back(slot - 1);
        }
        ++characters_.count;
    }

    TextCharacters& characters_;
    const bool keepOrder_;
    bool atStart_ = true;
    std::size_t position_ = 0;
    std::vector<std::uint32_t> bmp_;
    std::array<std::uint64_t, 0x10000 / 64> seen_{};  // the BMP code points in bmp_
    std::unordered_map<char32_t, std::uint32_t> astral_;
    Failure failure_;
};

// Where ReadCharacters' bytes come from: a stream, or the texts given, joined.
class ByteSource {
  public:
    explicit ByteSource(std::FILE* stream) : stream_(stream) {}
    explicit ByteSource(std::string bytes) : bytes_(std::move(bytes)) {}

    // Reads up to `size` bytes; fewer only at the end. Returns 0 or the error number of a
    // failed read.
    int Read(char* into, std::size_t size, std::size_t& got) {
        if (stream_ == nullptr) {
            got = std::min(size, bytes_.size() - at_);
            std::memcpy(into, bytes_.data() + at_, got);
            at_ += got;
            return 0;
        }
        errno = 0;
        got = std::fread(into, 1, size, stream_);
        if (got < size && std::ferror(stream_) != 0) {
            return errno != 0 ? errno : EIO;
        }
        return 0;
    }

    // The bytes left to read, when the source can tell (a regular file): a hint for what to
    // reserve. The stream is left where it was.
    std::optional<std::size_t> Remaining() const {
        if (stream_ == nullptr) {
            return bytes_.size() - at_;
        }
        const long here = std::ftell(stream_);
        if (here < 0) {
            return std::nullopt;
        }
        std::optional<std::size_t> remaining;
        if (std::fseek(stream_, 0, SEEK_END) == 0) {
            if (const long end = std::ftell(stream_); end >= here) {
                remaining = static_cast<std::size_t>(end - here);
            }
        }
        if (std::fseek(stream_, here, SEEK_SET) != 0) {
            return std::nullopt;
        }
        return remaining;
    }

  private:
    std::FILE* stream_ = nullptr;
    std::string bytes_;
    std::size_t at_ = 0;
};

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

Failure ReadCharacters(const TextSource& input, const CharacterReading& how,
                       TextCharacters& characters) {
    characters = {};
    std::optional<os::FileIdentity> source;
    std::string name = "standard input";
    bool fromFile = true;
    std::unique_ptr<std::FILE, FileCloser> file;
    std::optional<ByteSource> bytes;
    if (!input.inputFile && !input.texts.empty()) {
        std::string joined;
        for (const std::string& t : input.texts) {
            joined += t;
        }
        if (joined.size() > how.limit) {
            return {kExitFile, "the text of TEXT is larger than " + LimitText(how.limit) +
                                   ", the most one run converts"};
        }
        bytes.emplace(std::move(joined));
        fromFile = false;
        name = "TEXT";
    } else if (!input.inputFile || *input.inputFile == "-") {
        source = os::IdentityOfDescriptor(0);
        bytes.emplace(stdin);
    } else {
        name = ShownName(*input.inputFile);
        int openError = 0;
        file.reset(os::OpenForReading(*input.inputFile, openError));
        if (!file) {
            return {kExitFile, "cannot read " + name + ": " + os::ErrorText(openError)};
        }
        source = os::IdentityOfDescriptor(fileno(file.get()));
        bytes.emplace(file.get());
    }
    const InputEncoding encoding = fromFile ? input.inputEncoding : InputEncoding::Utf8;
    const bool utf8 = encoding == InputEncoding::Utf8;
    const char* encodingName = utf8 ? "UTF-8" : "GB18030";
    // No character takes less than a byte: a text of known size needs no more room than its
    // bytes, and reserving it (untouched until used) spares copying the order as it grows.
    if (how.keepOrder && (!fromFile || (source && source->regular))) {
        if (const std::optional<std::size_t> remaining = bytes->Remaining()) {
            characters.order.reserve(std::min(*remaining, how.limit));
        }
    }

    CharacterSplitter splitter(characters, how.keepOrder);
    // Every byte order mark is kept as U+FEFF, as DecodeText keeps it; each chunk ends on a
    // whole sequence, so that the decoder sees the text as one piece would. UTF-8, nearly
    // every text, goes straight to code points as it is read.
    std::u16string decoded;
    std::optional<Failure> malformed;
    const std::size_t chunk = std::max<std::size_t>(how.chunkBytes, 1);
    std::vector<char> buffer(chunk + 4);
    std::size_t carried = 0;  // the start of a sequence that the last read cut short
    std::size_t offset = 0;   // the source's byte offset of buffer[0]
    std::size_t total = 0;
    for (;;) {
        std::size_t got = 0;
        if (const int error = bytes->Read(buffer.data() + carried, chunk, got); error != 0) {
            return {kExitFile, "cannot read " + name + ": " + os::ErrorText(error)};
        }
        total += got;
        if (total > how.limit) {
            return {kExitFile, "the text of " + name + " is larger than " + LimitText(how.limit) +
                                   ", the most one run converts"};
        }
        const bool last = got < chunk;
        // After malformed bytes the rest is only read, for its size and its read errors.
        if (!malformed) {
            const std::size_t size = carried + got;
            const auto* raw = reinterpret_cast<const unsigned char*>(buffer.data());
            const std::size_t whole =
                last ? size : (utf8 ? WholeUtf8(raw, size) : WholeGb18030(raw, size));
            const std::string_view view(buffer.data(), whole);
            std::optional<std::size_t> malformedAt;
            bool bad = false;
            if (utf8) {
                // What the splitter took of a malformed chunk does not matter: a malformed
                // text is refused whatever its characters.
                bad = splitter.PutUtf8(view).has_value();
                if (bad) {
                    malformedAt = MalformedOffset(view, encodingName);
                }
            } else {
                malformedAt = platform::DecodeGb18030(view, decoded);
                bad = malformedAt.has_value();
                if (!bad) {
                    splitter.Put(decoded.data(), decoded.size());
                }
            }
            if (bad) {
                std::string where;
                if (malformedAt) {
                    where = " (at byte " + std::to_string(offset + *malformedAt) + ")";
                }
                malformed = Failure{kExitNoGlyph,
                                    "the text of " + name + " is not " + encodingName + where};
                // A file that is not UTF-8 is most often a GBK one, which the input encoding
                // reads.
                if (fromFile && utf8) {
                    malformed->message += how.notUtf8Hint;
                }
            }
            std::memmove(buffer.data(), buffer.data() + whole, size - whole);
            carried = size - whole;
            offset += whole;
        }
        if (last) {
            break;
        }
    }
    if (malformed) {
        characters = {};
        return *malformed;
    }
    if (how.checkSource) {
        if (Failure f = how.checkSource(source); f.Failed()) {
            return f;
        }
    }
    if (splitter.failure().Failed()) {
        return splitter.failure();
    }
    if (characters.count == 0) {
        return {kExitUsage, "no characters to convert"};
    }
    return {};
}

}  // namespace kestrova
