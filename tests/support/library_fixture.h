#pragma once

#include <cerrno>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "glyph/char_code.h"
#include "glyph/dot_matrix.h"
#include "glyph/glyph_library.h"

namespace kestrova::test {

// A whole glyph library holds one record for each of the 94 x 94 GB2312 positions.
inline constexpr std::size_t kFullLibrarySize = static_cast<std::size_t>(kLibraryBytes);

// One glyph of a fixture library, at the record of its two code page 936 bytes.
struct LibraryGlyph {
    DoubleByte bytes;
    DotMatrix dots;
};

// The bytes of a library of `size` bytes: zeros (unlit records), but for the given glyphs.
// A glyph whose record does not fit in `size` is left out.
std::vector<std::uint8_t> LibraryBytes(std::initializer_list<LibraryGlyph> glyphs,
                                       std::size_t size = kFullLibrarySize);

// Writes bytes to a file, replacing it; false when the file cannot be written in full.
bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

// Writes a library file of the given glyphs; false when it cannot be written in full.
bool WriteLibrary(const std::string& path, std::initializer_list<LibraryGlyph> glyphs,
                  std::size_t size = kFullLibrarySize);

// A library that every existence test finds and no read succeeds on: the read fails with an
// error number and its description, as a file that cannot be opened does, after filling the
// buffer with FF as a partial read might, which must not reach the dots either.
class FailingLibraryFiles : public LibraryFiles {
  public:
    explicit FailingLibraryFiles(int errorNumber = EACCES,
                                 std::string description = "Permission denied");

    // Every file is there, and complete.
    std::optional<std::int64_t> RegularFileSize(const std::string& path) const override;
    // Every read fails, of a record or of many: a record's read goes through this one.
    ReadResult ReadBytes(const std::string& path, std::int64_t offset,
                         std::span<std::uint8_t> buffer) const override;

  private:
    int errorNumber_;
    std::string description_;
};

}  // namespace kestrova::test
