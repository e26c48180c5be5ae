#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "glyph/char_code.h"
#include "glyph/dot_matrix.h"
#include "glyph/glyph_geometry.h"

namespace kestrova {

// "HZK16.dat": one record of kRecordSize bytes for each of the kZones x kPositions GB2312
// positions, zone by zone, with no header (glyph_geometry.h). A record holds the rows top to
// bottom, each in kRowBytes bytes: for 16 x 16, byte 2r holds row r, columns 0..7, and byte
// 2r + 1 row r, columns 8..15; bit 7 is the leftmost dot of its eight.
inline constexpr const char* kLibraryFileName = "HZK16.dat";

using GlyphRecord = std::array<std::uint8_t, kRecordSize>;
// The bytes of zones 1 to 87, 261,696: GB2312 places no character after zone 87, and the
// library files people hold end there or a little later. A file of this size or more is
// complete; a shorter one lacks characters (an empty or cut-off file).
inline constexpr std::int64_t kCompleteLibraryBytes = std::int64_t{87} * kPositions * kRecordSize;

// Byte offset (from 0) of the record of a GB2312 character: ((lead - 0xA1) * kPositions +
// trail - 0xA1) * kRecordSize. B0 A1 is record 1410, bytes 45120..45151.
std::int64_t RecordOffset(DoubleByte bytes);

// Writes every dot of the glyph from a record.
void UnpackRecord(std::span<const std::uint8_t, kRecordSize> record, DotMatrix& dots);
// The record that UnpackRecord turns back into the same dots.
GlyphRecord PackRecord(const DotMatrix& dots);

// The same for a glyph of any geometry: RecordSize() bytes, rows top to bottom, each in
// RowBytes() bytes with its leftmost dot in bit 7, padded with unlit dots. A record shorter
// than that reads unlit past its end.
DotMatrix UnpackRows(std::span<const std::uint8_t> record, const GlyphGeometry& geometry);
std::vector<std::uint8_t> PackRows(const DotMatrix& dots);

// The library's path in a folder: the folder, a separator unless the folder already ends
// with one (a root such as "/" or "C:\"), then "HZK16.dat". Paths are UTF-8.
std::string LibraryPath(std::string_view folder);
// The same for a library file of another name ("HZK24.dat", "ASC16.dat").
std::string LibraryPath(std::string_view folder, std::string_view fileName);

// What the reader needs of the file system. The window and the tools use the real one; tests
// put a failing read behind the existence test through it.
class LibraryFiles {
  public:
    struct ReadResult {
        bool ok = false;
        int errorNumber = 0;
        std::string description;
    };

    virtual ~LibraryFiles() = default;
    // The size of an ordinary file, from one status call; nothing for anything else (a
    // directory or a broken link is not one). A failing test counts as absent.
    virtual std::optional<std::int64_t> RegularFileSize(const std::string& path) const;
    // Opens the file, reads up to a record's bytes at the offset into the buffer, closes the file.
    // Bytes beyond the end of the file are left as they are: a short file is not a failure.
    virtual ReadResult ReadRecord(const std::string& path, std::int64_t offset,
                                  GlyphRecord& buffer) const;
    // The same for any number of bytes: what reads many records at once (every glyph of the
    // library) opens the file once, with the same care as a record's read.
    virtual ReadResult ReadBytes(const std::string& path, std::int64_t offset,
                                 std::span<std::uint8_t> buffer) const;
};

const LibraryFiles& RealLibraryFiles();

// Where the library is found among folders searched in order.
struct LibraryLocation {
    std::string path;                   // the file chosen; empty when no folder holds one
    std::int64_t size = 0;              // its size in bytes
    std::vector<std::string> searched;  // every path tested, in order

    bool Found() const { return !path.empty(); }
    bool Complete() const { return size >= kCompleteLibraryBytes; }
};

// The library of the first folder that holds a complete one, so that an empty or cut-off
// file in an earlier folder hides no good library; when no folder does, the first ordinary
// file of the name, however short. Tests the folders in order and stops at a complete file.
LibraryLocation FindLibrary(const std::vector<std::string>& folders,
                            const LibraryFiles& files = RealLibraryFiles());
// The same rule over library files named by their paths (a folder's HZK16.dat, or a file
// named itself): the first complete one, else the first ordinary file however short.
LibraryLocation FindLibraryFile(const std::vector<std::string>& paths,
                                const LibraryFiles& files = RealLibraryFiles());

enum class LibraryStatus {
    Skipped,     // empty text or a single-byte character: nothing to do
    NotGb2312,   // a double-byte character with no record in a GB2312 library
    NotFound,    // no ordinary file in any of the folders
    ReadFailed,  // the file exists but could not be opened or read; dots untouched
    Loaded,      // every dot written
};

struct LibraryOutcome {
    LibraryStatus status = LibraryStatus::Skipped;
    std::string path;                   // the file read, when one was found
    std::int64_t size = 0;              // and its size (shorter than complete: see FindLibrary)
    std::vector<std::string> searched;  // every path tested, in order
    int errorNumber = 0;                // the platform's error number of a failed read
    std::string errorDescription;       // and its description
};

// Finds the record of the first character of a code page 936 text in the library that
// FindLibrary chooses and writes it into dots. The folders are searched and the file is
// opened, read and closed on every call; nothing is cached. Only a Loaded outcome changes
// dots; a record beyond the end of a short file loads unlit.
LibraryOutcome LoadLibraryGlyph(std::string_view cp936Text, const std::vector<std::string>& folders,
                                DotMatrix& dots, const LibraryFiles& files = RealLibraryFiles());

// The same from a library already chosen: FindLibrary's, or a file of the HZK16 form that
// the user named (library_format.h). Its path is read on every call; an empty path is
// NotFound, with the library's paths tested as `searched`.
LibraryOutcome LoadLibraryGlyphAt(std::string_view cp936Text, const LibraryLocation& library,
                                  DotMatrix& dots, const LibraryFiles& files = RealLibraryFiles());

}  // namespace kestrova
