#include "support/library_fixture.h"

#include <algorithm>
#include <fstream>

namespace kestrova::test {

std::vector<std::uint8_t> LibraryBytes(std::initializer_list<LibraryGlyph> glyphs,
                                       std::size_t size) {
    std::vector<std::uint8_t> bytes(size, 0);
    for (const LibraryGlyph& glyph : glyphs) {
        const auto at = static_cast<std::size_t>(RecordOffset(glyph.bytes));
        if (at + kRecordSize > size) {
            continue;
        }
        const GlyphRecord record = PackRecord(glyph.dots);
        std::copy(record.begin(), record.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    }
    return bytes;
}

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

bool WriteLibrary(const std::string& path, std::initializer_list<LibraryGlyph> glyphs,
                  std::size_t size) {
    return WriteFile(path, LibraryBytes(glyphs, size));
}

FailingLibraryFiles::FailingLibraryFiles(int errorNumber, std::string description)
    : errorNumber_(errorNumber), description_(std::move(description)) {}

std::optional<std::int64_t> FailingLibraryFiles::RegularFileSize(const std::string&) const {
    return kLibraryBytes;
}

LibraryFiles::ReadResult FailingLibraryFiles::ReadBytes(const std::string&, std::int64_t,
                                                        std::span<std::uint8_t> buffer) const {
    std::fill(buffer.begin(), buffer.end(), std::uint8_t{0xFF});
    return {false, errorNumber_, description_};
}

}  // namespace kestrova::test
