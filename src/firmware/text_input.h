#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "firmware/failure.h"
#include "platform/output_system.h"

namespace kestrova {

// The most text a run reads, in bytes of UTF-8: 64 MiB, about 22 million Chinese characters.
inline constexpr std::size_t kTextLimit = std::size_t{64} << 20;

// The encoding of a text file or of standard input.
enum class InputEncoding { Utf8, Gb18030 };

// Where a text comes from: a file ("-" is standard input), otherwise the raw bytes of the
// texts given, otherwise standard input. Only a file or standard input is read in the
// encoding; the texts are UTF-8.
struct TextSource {
    std::optional<std::string> inputFile;
    std::vector<std::string> texts;
    InputEncoding inputEncoding = InputEncoding::Utf8;
};

// What ReadText tells its caller besides the text, and what the caller has it say.
struct TextReading {
    // Put after "is not UTF-8" for a file or standard input read as UTF-8: how this front end
    // reads the usual cause, a GBK file.
    std::string notUtf8Hint = "; for GBK or GB18030 text give --input-encoding gb18030";
    // Set by ReadText: the characters it dropped before the text (a byte order mark), so
    // that the text's first character is character dropped + 1 of its source.
    std::size_t dropped = 0;
};

// The text to convert, from the texts, a file or standard input, decoded from UTF-8 or,
// for a file or standard input, from the source's input encoding; one byte order mark at the
// start is dropped (a second one is the text's first character). Malformed text is an error
// that gives the byte offset where it starts, counted from the start of the source, and for
// a file or standard input read as UTF-8 the hint of `reading`. `source` receives
// the file the text came from, when it did, so that the output can be checked against it.
Failure ReadText(const TextSource& input, QString& text, std::optional<os::FileIdentity>& source,
                 std::size_t limit = kTextLimit, TextReading* reading = nullptr);

// Decodes the bytes of a text named `name` (for the message) from an encoding; with
// dropByteOrderMark one byte order mark at the start is dropped, and `dropped` (when given)
// receives how many characters were: 0 or 1. Malformed bytes are an error that gives the byte
// offset where they start: "the text of NAME is not GB18030 (at byte 4)".
Failure DecodeText(const QByteArray& bytes, InputEncoding encoding, bool dropByteOrderMark,
                   const std::string& name, QString& text, std::size_t* dropped = nullptr);

// The byte offset, from 0, of the first malformed sequence of `bytes` in "UTF-8" (by iconv(3),
// or the code page on Windows: text_decoding.h) or "GB18030" (by the table both builds share),
// or nothing when there is none (or the encoding is another). A sequence cut short by the end
// of the bytes counts as malformed where it starts.
std::optional<std::size_t> MalformedOffset(std::string_view bytes, const char* encoding);

// Why a code point has no glyph to draw, or nothing when it has one: a control character, an
// invisible one (Unicode categories Cf, Zl and Zp, the variation selectors and every other
// default-ignorable code point, such as the Hangul fillers), a non-character (U+FDD0..U+FDEF,
// U+nFFFE, U+nFFFF) and an unassigned code point would each give a blank glyph or a font's
// missing-glyph box that no one asked for, and shift the numbering of the rest.
std::optional<std::string> UndrawableReason(char32_t code);
// The same as a code: kNonCharacter, kControlCharacter, kLoneSurrogate, kInvisibleCharacter
// or kUnassignedCodePoint.
std::optional<FailureCode> UndrawableCode(char32_t code);

// The message for a character without a glyph: "character 2 (U+200B) has no glyph source:
// REASON", with its position counted in code points from 1.
std::string NoGlyphMessage(std::size_t position, char32_t code, const std::string& reason);
// That message as a failure of the code, with the position and the character as its values
// (and `name`, the face, where the code names one).
Failure NoGlyphFailure(std::size_t position, char32_t code, const std::string& reason,
                       FailureCode failure, std::string name = {}, std::string other = {});

// The code points to convert; line breaks (CR, LF) are dropped. A code point with no glyph is
// an error that names it and its position, counted in code points from `first` for the text's
// first one (ReadText's dropped + 1 counts from the start of the file).
Failure SplitCharacters(const QString& text, std::vector<char32_t>& characters,
                        std::size_t first = 1);

// The position, counted as SplitCharacters counts it, of the character at `index` of what
// SplitCharacters gave for the text: found again when an error needs it, so that no run holds
// a position for every character.
std::size_t CharacterPosition(const QString& text, std::size_t first, std::size_t index);

// The characters of a text as a run converts them: each distinct one once, in the order of its
// first occurrence, with that occurrence's position (counted as SplitCharacters counts it), and
// for every character of the text the index of its distinct character, so that what is worked
// out about a character is worked out once.
//   "A\n中A" -> distinct {A, 中}, firstPosition {1, 3}, order {0, 1, 0}, count 3
struct TextCharacters {
    std::vector<char32_t> distinct;
    std::vector<std::size_t> firstPosition;
    std::vector<std::uint32_t> order;  // empty unless CharacterReading::keepOrder
    std::size_t count = 0;             // the characters of the text, line breaks not counted
};

// How ReadCharacters reads a text.
struct CharacterReading {
    // Every character's index in TextCharacters::order; a table keyed by the characters needs
    // only the distinct ones.
    bool keepOrder = true;
    std::size_t limit = kTextLimit;
    // The bytes read, decoded and split at a time.
    std::size_t chunkBytes = std::size_t{64} << 10;
    // As TextReading's.
    std::string notUtf8Hint = TextReading{}.notUtf8Hint;
    // Called with the file the text came from, when it did, once the whole text is read and
    // decoded and before a character is refused: a failure it gives is ReadCharacters' own.
    std::function<Failure(const std::optional<os::FileIdentity>& source)> checkSource;
};

// ReadText and SplitCharacters in one pass over the source, a chunk at a time, so that a run
// holds neither the text's bytes nor its decoded text: the same characters, and the same
// failure for any text, in the same order (reading and its size, then malformed bytes, then
// `checkSource`, then a character with no glyph or no character at all).
Failure ReadCharacters(const TextSource& input, const CharacterReading& how,
                       TextCharacters& characters);

}  // namespace kestrova
