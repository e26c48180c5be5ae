/*
 * Loads a character's glyph from a library file into a DotMatrix, and packs matrices back into
 * record bytes. A load checks that the character can have a record, chooses a file, computes the
 * record's offset, reads it into a local buffer and unpacks it only if the read succeeded. File
 * access goes through the virtual methods of LibraryFiles, so a caller can substitute its own.
 * Failures come back as a status in the outcome, together with the path and the error where there
 * is one.
 */
#include "glyph/glyph_library.h"

#include "glyph/character_rules.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "glyph/library_file.h"

namespace kestrova {

// Valid only for bytes that pass IsGb2312. With B0 40 the position is 0x40 - 0xA1 = -97, so the
// result is record 1410 - 97 = 1313, which belongs to another character; with 81 40 the offset is
// negative.
std::int64_t RecordOffset(DoubleByte bytes) {
    const std::int64_t zone = bytes.lead - 0xA1;
    const std::int64_t position = bytes.trail - 0xA1;
    return (zone * kPositions + position) * kRecordSize;
}

namespace {

// Each byte with its bits in the other order.
constexpr std::array<std::uint8_t, 256> kReversedBits = [] {
    std::array<std::uint8_t, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        unsigned reversed = 0;
        for (int i = 0; i < 8; ++i) {
            reversed |= ((byte >> i) & 1u) << (7 - i);
        }
        table[byte] = static_cast<std::uint8_t>(reversed);
    }
    return table;
}();

}  // namespace

DotMatrix UnpackRows(std::span<const std::uint8_t> record, const GlyphGeometry& geometry) {
    DotMatrix dots(geometry);
    // Taken from the matrix and not from the argument, because the constructor may have clamped
    // the sides.
    const int rowBytes = dots.Geometry().RowBytes();
    for (int r = 0; r < dots.Height(); ++r) {
        std::uint64_t bits = 0;
        for (int b = 0; b < rowBytes; ++b) {
            const std::size_t at = static_cast<std::size_t>(r * rowBytes + b);
            const unsigned byte = at < record.size() ? record[at] : 0u;
            // Bit 7 is the leftmost dot: reversed into column order.
            bits |= std::uint64_t{kReversedBits[byte]} << (b * 8);
        }
        // SetRow drops the padding bits of a last byte that is not full, so stray ink there never
        // reaches the matrix.
        dots.SetRow(r, bits);
    }
    return dots;
}

std::vector<std::uint8_t> PackRows(const DotMatrix& dots) {
    const GlyphGeometry geometry = dots.Geometry();
    std::vector<std::uint8_t> record(static_cast<std::size_t>(geometry.RecordSize()));
    for (int r = 0; r < geometry.height; ++r) {
        for (int c = 0; c < geometry.width; ++c) {
            if (dots.Get(r, c)) {
                // In a row 12 dots wide, column 9 goes to the second byte of the row as 0x80 >> 1
                // = 0x40. The vector starts zeroed, so unlit dots and padding need no writing.
                record[static_cast<std::size_t>(r * geometry.RowBytes() + c / 8)] |=
                    static_cast<std::uint8_t>(0x80 >> (c % 8));
            }
        }
    }
    return record;
}

void UnpackRecord(std::span<const std::uint8_t, kRecordSize> record, DotMatrix& dots) {
    dots = UnpackRows(record, kGlyph);
}

GlyphRecord PackRecord(const DotMatrix& dots) {
    const std::vector<std::uint8_t> rows = PackRows(dots);
    GlyphRecord record{};
    // The smaller size bounds the copy because a matrix of another geometry packs to another
    // number of bytes; what is not filled stays zero.
    std::copy_n(rows.begin(), std::min(rows.size(), record.size()), record.begin());
    return record;
}

std::string LibraryPath(std::string_view folder) {
    return LibraryPath(folder, kLibraryFileName);
}

std::string LibraryPath(std::string_view folder, std::string_view fileName) {
    std::string path(folder);
    if (path.empty() || (path.back() != '/' && path.back() != '\\')) {
        // The preferred separator is a wide character on Windows, hence the cast; both separators
        // are ASCII, so nothing is lost.
        path += static_cast<char>(std::filesystem::path::preferred_separator);
    }
    path += fileName;
    return path;
}

namespace {

std::filesystem::path NativePath(const std::string& utf8) {
    // Going through u8string makes the path decode as UTF-8. A plain string would be read in the
    // native narrow encoding, which on Windows need not be UTF-8.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

LibraryFiles::ReadResult Failure(int error) {
    return {false, error, std::strerror(error)};
}

}  // namespace

std::optional<std::int64_t> LibraryFiles::RegularFileSize(const std::string& path) const {
    return LibraryFileSize(NativePath(path));
}

LibraryFiles::ReadResult LibraryFiles::ReadRecord(const std::string& path, std::int64_t offset,
                                                  GlyphRecord& buffer) const {
    // The call is virtual, so a class that overrides only ReadBytes changes record reads as well.
    return ReadBytes(path, offset, buffer);
}

LibraryFiles::ReadResult LibraryFiles::ReadBytes(const std::string& path, std::int64_t offset,
                                                 std::span<std::uint8_t> buffer) const {
    // A negative offset is refused before the file is touched and reported as an ordinary read
    // failure.
    if (offset < 0) {
        return Failure(EINVAL);
    }
    return ReadLibraryFile(NativePath(path), offset, buffer);
}

const LibraryFiles& RealLibraryFiles() {
    // Built on the first call, so it can serve as a default argument whatever the order of static
    // initialisation.
    static const LibraryFiles files;
    return files;
}

LibraryLocation FindLibrary(const std::vector<std::string>& folders, const LibraryFiles& files) {
    std::vector<std::string> paths;
    paths.reserve(folders.size());
    for (const std::string& folder : folders) {
        paths.push_back(LibraryPath(folder));
    }
    return FindLibraryFile(paths, files);
}

// Two results are kept apart: `found` collects the tested paths, and `firstShort` remembers a
// fallback while the search goes on. With a short file first and a complete one second, the second
// is returned and both paths are listed.
LibraryLocation FindLibraryFile(const std::vector<std::string>& paths, const LibraryFiles& files) {
    LibraryLocation found;
    LibraryLocation firstShort;
    for (const std::string& path : paths) {
        found.searched.push_back(path);
        const std::optional<std::int64_t> size = files.RegularFileSize(path);
        if (!size) {
            continue;
        }
        if (*size >= kCompleteLibraryBytes) {
            found.path = path;
            found.size = *size;
            return found;
        }
        // Found looks at the path and not at the size, so a file of 0 bytes still holds the
        // fallback place against later short ones.
        if (!firstShort.Found()) {
            firstShort.path = path;
            firstShort.size = *size;
        }
    }
    // When no file turned up, the fallback is blank and the result has an empty path and size 0,
    // which LoadLibraryGlyphAt reports as NotFound.
    found.path = std::move(firstShort.path);
    found.size = firstShort.size;
    return found;
}

namespace {

// Whether the first character of a text has a record in a GB2312 library; when it has none,
// the outcome says why (Skipped or NotGb2312).
bool HasRecord(std::string_view cp936Text, LibraryOutcome& outcome) {
    const std::int16_t code = CharCode(cp936Text);
    // The status keeps its initial Skipped here. A lone high byte also ends up in this branch,
    // since CharCode gives it a positive value.
    if (cp936Text.empty() || code >= 0) {
        return false;
    }
    // A GBK character outside GB2312 has no record; the address formula would read another
    // character's record or a position before the start of the file.
    if (!GlyphFromLibrary(cp936Text)) {
        outcome.status = LibraryStatus::NotGb2312;
        return false;
    }
    return true;
}

}  // namespace

LibraryOutcome LoadLibraryGlyph(std::string_view cp936Text, const std::vector<std::string>& folders,
                                DotMatrix& dots, const LibraryFiles& files) {
    LibraryOutcome outcome;
    // Checked before the search, so a character without a record costs no file access and leaves
    // `searched` empty. LoadLibraryGlyphAt repeats the check because it can be called directly.
    if (!HasRecord(cp936Text, outcome)) {
        return outcome;
    }
    return LoadLibraryGlyphAt(cp936Text, FindLibrary(folders, files), dots, files);
}

LibraryOutcome LoadLibraryGlyphAt(std::string_view cp936Text, const LibraryLocation& library,
                                  DotMatrix& dots, const LibraryFiles& files) {
    LibraryOutcome outcome;
    if (!HasRecord(cp936Text, outcome)) {
        return outcome;
    }
    const DoubleByte bytes = SplitCode(CharCode(cp936Text));
    outcome.path = library.path;
    outcome.size = library.size;
    outcome.searched = library.searched;
    if (outcome.path.empty()) {
        outcome.status = LibraryStatus::NotFound;
        return outcome;
    }
    // The buffer must start zeroed: a read past the end of a short file succeeds and leaves the
    // missing bytes alone, and those then unpack as unlit dots.
    GlyphRecord record{};
    const LibraryFiles::ReadResult read =
        files.ReadRecord(outcome.path, RecordOffset(bytes), record);
    if (!read.ok) {
        outcome.status = LibraryStatus::ReadFailed;
        outcome.errorNumber = read.errorNumber;
        outcome.errorDescription = read.description;
        return outcome;
    }
    // Reached only after a good read, which is how dots keep their old content on every other
    // outcome. The whole matrix is replaced, so it becomes 16 x 16 whatever its size was.
    UnpackRecord(record, dots);
    outcome.status = LibraryStatus::Loaded;
    return outcome;
}

}  // namespace kestrova
