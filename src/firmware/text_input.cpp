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
#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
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

Failure CannotRead(const std::string& name, int error) {
    const std::string system = os::ErrorText(error);
    return {kExitFile, "cannot read " + name + ": " + system, FailureCode::kCannotRead,
            FailureValues{.name = name, .system = system}};
}

Failure TooLarge(const std::string& name, std::size_t limit) {
    return {kExitFile,
            "the text of " + name + " is larger than " + LimitText(limit) +
                ", the most one run converts",
            FailureCode::kTextTooLarge, FailureValues{.name = name, .limit = limit}};
}

Failure NotEncoded(const std::string& name, const char* encoding, std::optional<std::size_t> at) {
    std::string where;
    if (at) {
        where = " (at byte " + std::to_string(*at) + ")";
    }
    return {kExitNoGlyph, "the text of " + name + " is not " + encoding + where,
            FailureCode::kTextNotEncoded,
            FailureValues{.name = name, .encoding = encoding, .offset = at}};
}

Failure NoCharacters() {
    return {kExitUsage, "no characters to convert", FailureCode::kNoCharacters, {}};
}

// The tools' words for a character that is not drawn.
std::string UndrawableText(FailureCode code) {
    switch (code) {
        case FailureCode::kNonCharacter:
            return "a non-character is not drawn";
        case FailureCode::kControlCharacter:
            return "a control character is not drawn";
        case FailureCode::kLoneSurrogate:
            return "a lone surrogate is not a character";
        case FailureCode::kInvisibleCharacter:
            return "an invisible character is not drawn";
        default:
            return "an unassigned code point is not a character";
    }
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

// A piece of UTF-8 text split on its own: its distinct characters in the order of their first
// occurrence, with the place of that occurrence among the piece's code points (from 1), and for
// a table in the text's order each character's index among them. Line breaks are counted as
// code points and kept out of the rest.
struct Utf8Split {
    std::optional<std::size_t> malformedAt;  // the offset of the first malformed sequence
    std::size_t codePoints = 0;
    std::size_t kept = 0;  // code points that are not line breaks
    std::vector<char32_t> firsts;
    std::vector<std::size_t> firstAt;
    std::vector<std::uint32_t> order;
};

// What one thread needs to split pieces: which code points the current piece holds, and at
// which of its firsts. Cleared after each piece by its firsts, so a piece costs what it holds.
class Utf8Splitter {
  public:
    explicit Utf8Splitter(bool keepOrder) : keepOrder_(keepOrder) {
        if (keepOrder_) {
            indexOf_.resize(0x10000);
        }
    }

    void Split(std::string_view bytes, Utf8Split& split) {
        split = {};
        // Room for as many distinct characters as a long stretch of Chinese text holds.
        split.firsts.reserve(std::min<std::size_t>(bytes.size(), 8192));
        split.firstAt.reserve(split.firsts.capacity());
        if (keepOrder_) {
            split.order.reserve(bytes.size());
        }
        std::size_t position = 0;
        std::size_t kept = 0;
        split.malformedAt = DecodeUtf8(bytes, [&](char32_t code) {
            ++position;
            if (code < 0x20 && (code == U'\r' || code == U'\n')) {
                return;
            }
            ++kept;
            // A code point of the BMP seen before in the piece, nearly every one of a long
            // text: a bit of a small set says so, and only a table in the text's order needs
            // its index.
            if (code < 0x10000 && (seen_[code >> 6] >> (code & 63) & 1) != 0) {
                if (keepOrder_) {
                    split.order.push_back(indexOf_[code]);
                }
                return;
            }
            AddFirst(code, position, split);
        });
        split.codePoints = position;
        split.kept = kept;
        for (const char32_t code : split.firsts) {
            if (code < 0x10000) {
                seen_[code >> 6] &= ~(std::uint64_t{1} << (code & 63));
            }
        }
        astral_.clear();
    }

  private:
    // A code point new to the piece, or one beyond the BMP.
    void AddFirst(char32_t code, std::size_t position, Utf8Split& split) {
        std::uint32_t index = 0;
        if (code < 0x10000) {
            index = static_cast<std::uint32_t>(split.firsts.size());
            seen_[code >> 6] |= std::uint64_t{1} << (code & 63);
            if (keepOrder_) {
                indexOf_[code] = index;
            }
        } else {
            const auto [at, added] =
                astral_.try_emplace(code, static_cast<std::uint32_t>(split.firsts.size()));
            index = at->second;
            if (!added) {
                if (keepOrder_) {
                    split.order.push_back(index);
                }
                return;
            }
        }
        split.firsts.push_back(code);
        split.firstAt.push_back(position);
        if (keepOrder_) {
            split.order.push_back(index);
        }
    }

    const bool keepOrder_;
    std::array<std::uint64_t, 0x10000 / 64> seen_{};
    std::vector<std::uint32_t> indexOf_;
    std::unordered_map<char32_t, std::uint32_t> astral_;
};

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

    // Drops a byte order mark that opens the text (EF BB BF in UTF-8), counting it as
    // character 1 as DecodeText does; true when `bytes` began with one. Only the text's first
    // bytes are looked at.
    bool TakeByteOrderMark(std::string_view bytes) {
        if (!atStart_ || bytes.empty()) {
            return false;
        }
        atStart_ = false;
        if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
            ++position_;
            return true;
        }
        return false;
    }

    // The next piece of the text, split on its own (Utf8Split): its characters new to the
    // text are worked out in the order of their first occurrence, and each of its characters
    // takes its index among the whole text's.
    void Merge(const Utf8Split& split) {
        if (failure_.Failed()) {
            return;
        }
        std::vector<std::uint32_t> indexOf(split.firsts.size());
        for (std::size_t i = 0; i < split.firsts.size(); ++i) {
            const char32_t code = split.firsts[i];
            std::uint32_t& slot = code < 0x10000 ? bmp_[code] : astral_[code];
            if (slot == 0) {
                const std::size_t position = position_ + split.firstAt[i];
                if (const std::optional<FailureCode> reason = UndrawableCode(code)) {
                    failure_ = NoGlyphFailure(position, code, UndrawableText(*reason), *reason);
                    return;
                }
                characters_.distinct.push_back(code);
                characters_.firstPosition.push_back(position);
                slot = static_cast<std::uint32_t>(characters_.distinct.size());
            }
            indexOf[i] = slot - 1;
        }
        if (keepOrder_) {
            for (const std::uint32_t local : split.order) {
                characters_.order.push_back(indexOf[local]);
            }
        }
        characters_.count += split.kept;
        position_ += split.codePoints;
    }

    const Failure& failure() const { return failure_; }

  private:
    void Add(char32_t code) {
        ++position_;
        if (code == U'\r' || code == U'\n' || failure_.Failed()) {
            return;
        }
        // The index of the code point's distinct character, plus 1; 0 for a new one.
        std::uint32_t& slot = code < 0x10000 ? bmp_[code] : astral_[code];
        if (slot == 0) {
            if (const std::optional<FailureCode> reason = UndrawableCode(code)) {
                failure_ = NoGlyphFailure(position_, code, UndrawableText(*reason), *reason);
                return;
            }
            characters_.distinct.push_back(code);
            characters_.firstPosition.push_back(position_);
            slot = static_cast<std::uint32_t>(characters_.distinct.size());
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
    std::unordered_map<char32_t, std::uint32_t> astral_;
    Failure failure_;
};

// Threads that stay for the run, each waiting for its share of the next job: starting a thread
// costs more than splitting a stretch of text.
class WorkerThreads {
  public:
    WorkerThreads() = default;
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

    ~WorkerThreads() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread& thread : threads_) {
            thread.join();
        }
    }

    // Runs job(0) to job(n - 1), job(0) on this thread and the others on threads of their own,
    // and returns when all are done. The job must not throw.
    void Run(std::size_t n, const std::function<void(std::size_t)>& job) {
        if (n == 0) {
            return;
        }
        while (threads_.size() + 1 < n) {
            const std::size_t index = threads_.size() + 1;
            threads_.emplace_back([this, index] { Serve(index); });
        }
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            job_ = &job;
            shares_ = n;
            pending_ = n - 1;
            ++generation_;
        }
        wake_.notify_all();
        job(0);
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this] { return pending_ == 0; });
        job_ = nullptr;
    }

  private:
    void Serve(std::size_t index) {
        std::size_t served = 0;
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stop_ || generation_ != served; });
            if (stop_) {
                return;
            }
            served = generation_;
            if (index >= shares_) {
                continue;  // a job with fewer shares than there are threads
            }
            const std::function<void(std::size_t)>* job = job_;
            lock.unlock();
            (*job)(index);
            lock.lock();
            if (--pending_ == 0) {
                done_.notify_one();
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::vector<std::thread> threads_;
    const std::function<void(std::size_t)>* job_ = nullptr;
    std::size_t shares_ = 0;
    std::size_t pending_ = 0;
    std::size_t generation_ = 0;
    bool stop_ = false;
};

// Whole chunks of UTF-8 gathered until there are enough to split on several threads. The batch
// is cut into stretches of whole chunks, each split on its own (Utf8Split), and the splits are
// merged in order, so the text's characters, their first places and its failures are what one
// pass over it would give.
class Utf8Batch {
  public:
    // A stretch that holds malformed UTF-8: its bytes and its offset in the text.
    struct Malformed {
        std::string bytes;
        std::size_t offset = 0;
    };

    explicit Utf8Batch(bool keepOrder) : keepOrder_(keepOrder) {}

    void Add(std::string_view chunk, std::size_t offset) {
        pieces_.push_back({bytes_.size(), chunk.size(), offset});
        bytes_.append(chunk);
    }

    // A table in the text's order holds each character's index in its stretch's split until
    // the merge: its batches are smaller.
    bool Full() const { return bytes_.size() >= (keepOrder_ ? kBatchBytes / 4 : kBatchBytes); }

    // Splits and merges the chunks gathered, then forgets them. Returns the first stretch of
    // chunks that holds malformed bytes (its bytes and offset); nothing after it is merged.
    std::optional<Malformed> Flush(CharacterSplitter& splitter) {
        // Consecutive chunks in as many stretches as there are threads to split them: whole
        // chunks end on whole sequences, so each stretch reads as the text would.
        const std::size_t stretches = std::clamp<std::size_t>(
            std::min<std::size_t>(bytes_.size() / kStretchBytes,
                                  std::max(1u, std::thread::hardware_concurrency())),
            1, std::min<std::size_t>(kThreads, std::max<std::size_t>(pieces_.size(), 1)));
        std::vector<Piece> parts;
        for (const Piece& piece : pieces_) {
            const std::size_t share = parts.size() * bytes_.size() / stretches;
            if (parts.empty() ||
                (parts.back().begin + parts.back().size >= share && parts.size() < stretches)) {
                parts.push_back(piece);
            } else {
                parts.back().size += piece.size;
            }
        }
        std::vector<std::string_view> views;
        for (const Piece& part : parts) {
            views.emplace_back(bytes_.data() + part.begin, part.size);
        }
        // The text's first bytes, past any chunk that a cut sequence left empty.
        const auto first =
            std::find_if(views.begin(), views.end(), [](std::string_view v) { return !v.empty(); });
        if (first != views.end() && splitter.TakeByteOrderMark(*first)) {
            first->remove_prefix(3);
        }
        std::vector<Utf8Split> splits(views.size());
        SplitAll(views, splits);
        std::optional<Malformed> malformed;
        for (std::size_t i = 0; i < splits.size(); ++i) {
            if (splits[i].malformedAt) {
                const Piece& part = parts[i];
                malformed = Malformed{bytes_.substr(part.begin, part.size), part.offset};
                break;
            }
            splitter.Merge(splits[i]);
        }
        pieces_.clear();
        bytes_.clear();
        return malformed;
    }

  private:
    // A batch is split when it holds this much, each stretch of at least kStretchBytes on a
    // thread of its own, up to kThreads: the merge's work goes with the distinct characters of
    // each stretch, so the stretches are long.
    static constexpr std::size_t kBatchBytes = std::size_t{4} << 20;
    static constexpr std::size_t kStretchBytes = std::size_t{128} << 10;
    static constexpr std::size_t kThreads = 8;

    struct Piece {
        std::size_t begin = 0;
        std::size_t size = 0;
        std::size_t offset = 0;
    };

    void SplitAll(const std::vector<std::string_view>& views, std::vector<Utf8Split>& splits) {
        while (splitters_.size() < views.size()) {
            splitters_.push_back(std::make_unique<Utf8Splitter>(keepOrder_));
        }
        std::vector<std::exception_ptr> errors(views.size());
        pool_.Run(views.size(), [&](std::size_t t) {
            try {
                splitters_[t]->Split(views[t], splits[t]);
            } catch (...) {
                errors[t] = std::current_exception();
            }
        });
        for (const std::exception_ptr& error : errors) {
            if (error) {
                std::rethrow_exception(error);
            }
        }
    }

    const bool keepOrder_;
    std::string bytes_;
    std::vector<Piece> pieces_;
    std::vector<std::unique_ptr<Utf8Splitter>> splitters_;
    WorkerThreads pool_;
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
            return CannotRead("standard input", error);
        }
    } else {
        name = ShownName(*input.inputFile);
        int openError = 0;
        const std::unique_ptr<std::FILE, FileCloser> file(
            os::OpenForReading(*input.inputFile, openError));
        if (!file) {
            return CannotRead(name, openError);
        }
        source = os::IdentityOfDescriptor(fileno(file.get()));
        if (const int error = ReadAll(file.get(), bytes, limit, tooLarge); error != 0) {
            return CannotRead(name, error);
        }
    }
    if (tooLarge) {
        return TooLarge(name, limit);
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
            return {kExitNoGlyph, std::string("this system cannot decode ") + encodingName,
                    FailureCode::kCannotDecode, FailureValues{.encoding = encodingName}};
        }
        text = decoder.decode(bytes);
        malformed = decoder.hasError();
        if (malformed) {
            malformedAt = MalformedOffset(view, encodingName);
        }
    }
    if (malformed) {
        text.clear();
        return NotEncoded(name, encodingName, malformedAt);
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

std::optional<FailureCode> UndrawableCode(char32_t code) {
    if ((code >= 0xFDD0 && code <= 0xFDEF) || (code & 0xFFFE) == 0xFFFE) {
        return FailureCode::kNonCharacter;
    }
    const bool variationSelector = (code >= 0xFE00 && code <= 0xFE0F) ||
                                   (code >= 0xE0100 && code <= 0xE01EF) ||
                                   (code >= 0x180B && code <= 0x180D) || code == 0x180F;
    switch (QChar::category(code)) {
        case QChar::Other_Control:
            return FailureCode::kControlCharacter;
        case QChar::Other_Surrogate:
            return FailureCode::kLoneSurrogate;
        case QChar::Other_Format:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return FailureCode::kInvisibleCharacter;
        default:
            break;
    }
    // The rest of the default-ignorable code points: the Hangul fillers, the combining
    // grapheme joiner, U+FFF0..U+FFF8 and the like, which a font draws as nothing or as its
    // missing-glyph box.
    if (variationSelector || platform::IsDefaultIgnorable(code)) {
        return FailureCode::kInvisibleCharacter;
    }
    if (platform::IsUnassigned(code)) {
        return FailureCode::kUnassignedCodePoint;
    }
    return std::nullopt;
}

std::optional<std::string> UndrawableReason(char32_t code) {
    if (const std::optional<FailureCode> reason = UndrawableCode(code)) {
        return UndrawableText(*reason);
    }
    return std::nullopt;
}

std::string NoGlyphMessage(std::size_t position, char32_t code, const std::string& reason) {
    return "character " + std::to_string(position) + " (" + CodePoint(code) +
           ") has no glyph source: " + reason;
}

Failure NoGlyphFailure(std::size_t position, char32_t code, const std::string& reason,
                       FailureCode failure, std::string name, std::string other) {
    return {kExitNoGlyph, NoGlyphMessage(position, code, reason), failure,
            FailureValues{.name = std::move(name),
                          .other = std::move(other),
                          .position = position,
                          .character = code}};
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
        if (const std::optional<FailureCode> reason = UndrawableCode(code)) {
            return NoGlyphFailure(position, code, UndrawableText(*reason), *reason);
        }
        characters.push_back(code);
    }
    if (characters.empty()) {
        return NoCharacters();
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
            return TooLarge("TEXT", how.limit);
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
            return CannotRead(name, openError);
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
    const auto setMalformed = [&](std::optional<std::size_t> at) {
        malformed = NotEncoded(name, encodingName, at);
        // A file that is not UTF-8 is most often a GBK one, which the input encoding reads.
        if (fromFile && utf8) {
            malformed->message += how.notUtf8Hint;
        }
    };
    // UTF-8 goes straight to code points, a batch of chunks at a time: each chunk is split on
    // its own, on several threads for a large batch, and the splits are merged in order.
    Utf8Batch batch(how.keepOrder);
    const auto flush = [&] {
        if (const std::optional<Utf8Batch::Malformed> bad = batch.Flush(splitter)) {
            std::optional<std::size_t> at = MalformedOffset(bad->bytes, encodingName);
            if (at) {
                *at += bad->offset;
            }
            setMalformed(at);
        }
    };
    const std::size_t chunk = std::max<std::size_t>(how.chunkBytes, 1);
    std::vector<char> buffer(chunk + 4);
    std::size_t carried = 0;  // the start of a sequence that the last read cut short
    std::size_t offset = 0;   // the source's byte offset of buffer[0]
    std::size_t total = 0;
    for (;;) {
        std::size_t got = 0;
        if (const int error = bytes->Read(buffer.data() + carried, chunk, got); error != 0) {
            return CannotRead(name, error);
        }
        total += got;
        if (total > how.limit) {
            return TooLarge(name, how.limit);
        }
        const bool last = got < chunk;
        // After malformed bytes the rest is only read, for its size and its read errors.
        if (!malformed) {
            const std::size_t size = carried + got;
            const auto* raw = reinterpret_cast<const unsigned char*>(buffer.data());
            const std::size_t whole =
                last ? size : (utf8 ? WholeUtf8(raw, size) : WholeGb18030(raw, size));
            const std::string_view view(buffer.data(), whole);
            if (utf8) {
                batch.Add(view, offset);
                if (batch.Full() || last) {
                    flush();
                }
            } else if (const std::optional<std::size_t> malformedAt =
                           platform::DecodeGb18030(view, decoded)) {
                setMalformed(offset + *malformedAt);
            } else {
                splitter.Put(decoded.data(), decoded.size());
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
        return NoCharacters();
    }
    return {};
}

}  // namespace kestrova
