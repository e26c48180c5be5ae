#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "options.h"
#include "platform/output_system.h"

namespace kestrova {

// The most text a run reads, in bytes of UTF-8: 64 MiB, about 22 million Chinese characters.
inline constexpr std::size_t kTextLimit = std::size_t{64} << 20;

// A reason to stop, with the exit code it gives.
struct Failure {
    int exitCode = kExitOk;
    std::string message;

    bool Failed() const { return exitCode != kExitOk; }
};

// The text to convert, from the arguments, a file or standard input, decoded from UTF-8 or,
// for a file or standard input, from the options' input encoding; a UTF-8 byte order mark at
// the start of a UTF-8 file or of standard input is dropped. Malformed text is an error that
// gives the byte offset where it starts. `source` receives
// the file the text came from, when it did, so that the output can be checked against it.
Failure ReadText(const TableOptions& options, QString& text,
                 std::optional<os::FileIdentity>& source, std::size_t limit = kTextLimit);

// Decodes the bytes of a text named `name` (for the message) from an encoding; with
// dropByteOrderMark a byte order mark at the start is dropped. Malformed bytes are an error
// that gives the byte offset where they start: "the text of NAME is not GB18030 (at byte 4)".
Failure DecodeText(const QByteArray& bytes, InputEncoding encoding, bool dropByteOrderMark,
                   const std::string& name, QString& text);

// The byte offset, from 0, of the first malformed sequence of `bytes` in "UTF-8" (by iconv(3),
// or the code page on Windows) or "GB18030" (by the table both builds share), or nothing when
// there is none (or the encoding is another). A sequence cut short by the end of the bytes
// counts as malformed where it starts.
std::optional<std::size_t> MalformedOffset(std::string_view bytes, const char* encoding);

// Why a code point has no glyph to draw, or nothing when it has one: a control character, an
// invisible one (Unicode categories Cf, Zl and Zp, and the variation selectors) and a
// non-character (U+FDD0..U+FDEF, U+nFFFE, U+nFFFF) would each give a blank glyph that no one
// asked for and that shifts the numbering of the rest.
std::optional<std::string> UndrawableReason(char32_t code);

// The code points to convert; line breaks (CR, LF) are dropped. A code point with no glyph is
// an error that names it and its position in the text, counted in code points from 1.
Failure SplitCharacters(const QString& text, std::vector<char32_t>& characters);

}  // namespace kestrova
