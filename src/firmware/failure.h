#pragma once

#include <cstdint>
#include <optional>
#include <string>

// GroupedDigits, which the messages give their numbers in.
#include "glyph/hex_text.h"

namespace kestrova {

// Why a step of the pipeline stopped. The code is the exit status kestrova-table gives for it.
inline constexpr int kExitOk = 0;
inline constexpr int kExitNoGlyph = 1;  // text not UTF-8, a character with no glyph source
inline constexpr int kExitUsage = 2;    // unknown option, bad value, nothing to convert
inline constexpr int kExitFile = 3;     // input that cannot be read, output that cannot be written

// What stopped a step, for a front end to word in its own language: kestrova-table prints the
// message beside it, in English; the window words the code and its values in Chinese. A
// failure of no code of its own is told by its message alone.
enum class FailureCode : std::uint8_t {
    kUnnamed,
    kNoCharacters,    // the text holds no character to convert
    kTextNotEncoded,  // the text of `name` is not in `encoding` (first bad byte at `offset`)
    kCannotDecode,    // this system has no decoder for `encoding`
    kCannotRead,      // `name` cannot be read; `system` says why
    kTextTooLarge,    // the text of `name` is larger than `limit` bytes
    // Character `position` (`character`) has no glyph: it is not drawn at all.
    kNonCharacter,
    kControlCharacter,
    kLoneSurrogate,
    kInvisibleCharacter,
    kUnassignedCodePoint,
    kNoFontGlyph,        // the face `name` and those standing in for it lack `character`
    kNoOutline,          // `name` lacks `character`, and `other`, standing in, has no outline
    kRenderingFont,      // no rendering font could be made for `character`
    kLibraryNotFound,    // for `character`: no library at the paths of `name`
    kLibraryUnreadable,  // for `character`: library `name` cannot be read; `system` says why
    kLibraryShort,       // for `character`: library `name` is too short to hold it
    kNoGb2312Key,        // `character` has no GB2312 key for the gb2312 index
    // The output `name` cannot be written:
    kCannotWrite,    // `system` says why
    kWriteLinkLoop,  // a loop of links
    kDanglingLink,   // the link `other` leads nowhere
    kWriteFolder,    // it is a folder
    kNoFifoReader,   // it is a FIFO that no program reads from
};

// The values a code is worded with; each code names those it sets.
struct FailureValues {
    std::string name = {};
    std::string other = {};
    std::string encoding = {};
    std::string system = {};  // the system's own words, shown as it gives them
    std::optional<std::size_t> offset = {};
    std::size_t position = 0;  // counted in characters from 1; 0: not known
    char32_t character = 0;
    std::uint64_t limit = 0;
};

// A reason to stop, with the exit code it gives.
struct Failure {
    int exitCode = kExitOk;
    std::string message;
    FailureCode code = FailureCode::kUnnamed;
    FailureValues values = {};

    bool Failed() const { return exitCode != kExitOk; }
};

}  // namespace kestrova
