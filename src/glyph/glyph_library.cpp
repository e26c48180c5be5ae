#include "glyph/glyph_library.h"

#include "glyph/character_rules.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "glyph/library_file.h"

namespace kestrova {

std::int64_t RecordOffset(DoubleByte bytes) {
    const std::int64_t zone = bytes.lead - 0xA1;
    const std::int64_t position = bytes.trail - 0xA1;
    return (zone * kPositions + position) * kRecordSize;
}

void UnpackRecord(std::span<const std::uint8_t, kRecordSize> record, DotMatrix& dots) {
    for (int r = 0; r < kGlyphHeight; ++r) {
        for (int c = 0; c < kGlyphWidth; ++c) {
            const std::uint8_t byte = record[static_cast<std::size_t>(r * kRowBytes + c / 8)];
            dots.Set(r, c, ((byte >> (7 - c % 8)) & 1) != 0);
        }
    }
}

GlyphRecord PackRecord(const DotMatrix& dots) {
    GlyphRecord record{};
    for (int r = 0; r < kGlyphHeight; ++r) {
        for (int c = 0; c < kGlyphWidth; ++c) {
            if (dots.Get(r, c)) {
                record[static_cast<std::size_t>(r * kRowBytes + c / 8)] |=
                    static_cast<std::uint8_t>(0x80 >> (c % 8));
            }
        }
    }
    return record;
}

std::string LibraryPath(std::string_view folder) {
    std::string path(folder);
    if (path.empty() || (path.back() != '/' && path.back() != '\\')) {
        path += static_cast<char>(std::filesystem::path::preferred_separator);
    }
    path += kLibraryFileName;
    return path;
}

namespace {

std::filesystem::path NativePath(const std::string& utf8) {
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
    return ReadBytes(path, offset, buffer);
}

LibraryFiles::ReadResult LibraryFiles::ReadBytes(const std::string& path, std::int64_t offset,
                                                 std::span<std::uint8_t> buffer) const {
    if (offset < 0) {
        return Failure(EINVAL);
    }
    return ReadLibraryFile(NativePath(path), offset, buffer);
}

const LibraryFiles& RealLibraryFiles() {
    static const LibraryFiles files;
    return files;
}

LibraryLocation FindLibrary(const std::vector<std::string>& folders, const LibraryFiles& files) {
    LibraryLocation found;
    LibraryLocation firstShort;
    for (const std::string& folder : folders) {
        std::string path = LibraryPath(folder);
        found.searched.push_back(path);
        const std::optional<std::int64_t> size = files.RegularFileSize(path);
        if (!size) {
            continue;
        }
        if (*size >= kCompleteLibraryBytes) {
            found.path = std::move(path);
            found.size = *size;
            return found;
        }
        if (!firstShort.Found()) {
            firstShort.path = std::move(path);
            firstShort.size = *size;
        }
    }
    found.path = std::move(firstShort.path);
    found.size = firstShort.size;
    return found;
}

LibraryOutcome LoadLibraryGlyph(std::string_view cp936Text, const std::vector<std::string>& folders,
                                DotMatrix& dots, const LibraryFiles& files) {
    LibraryOutcome outcome;
    const std::int16_t code = CharCode(cp936Text);
    if (cp936Text.empty() || code >= 0) {
        return outcome;
    }
    // A GBK character outside GB2312 has no record; the address formula would read another
    // character's record or a position before the start of the file.
    if (!GlyphFromLibrary(cp936Text)) {
        outcome.status = LibraryStatus::NotGb2312;
        return outcome;
    }
    const DoubleByte bytes = SplitCode(code);
    LibraryLocation library = FindLibrary(folders, files);
    outcome.path = std::move(library.path);
    outcome.size = library.size;
    outcome.searched = std::move(library.searched);
    if (outcome.path.empty()) {
        outcome.status = LibraryStatus::NotFound;
        return outcome;
    }
    GlyphRecord record{};
    const LibraryFiles::ReadResult read =
        files.ReadRecord(outcome.path, RecordOffset(bytes), record);
    if (!read.ok) {
        outcome.status = LibraryStatus::ReadFailed;
        outcome.errorNumber = read.errorNumber;
        outcome.errorDescription = read.description;
        return outcome;
    }
    UnpackRecord(record, dots);
    outcome.status = LibraryStatus::Loaded;
    return outcome;
}

}  // namespace kestrova
