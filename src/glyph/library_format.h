#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "glyph/dot_matrix.h"
#include "glyph/glyph_geometry.h"
#include "glyph/glyph_library.h"

namespace kestrova {

// The classic bitmap font files: a record for each character, no header, named after their
// dot size (HZK16, ASC16 ...). A file is known by its size; where a size fits two forms, by
// its name; a probe glyph then confirms that the records read the right way.
//
// How a record holds its dots. A 24 x 24 glyph of 一, one bar in row 11:
//   rows:    row 11 is bytes 33, 34, 35 = FF FF FF; every other byte 00
//   columns: column c is bytes 3c, 3c + 1, 3c + 2 = 00 10 00 (row 11 is bit 4 of the middle
//            byte); read as rows it would be a vertical bar in column 11
enum class RecordOrder {
    kRows,     // rows top to bottom, each in RowBytes() bytes, the first dot in bit 7
    kColumns,  // columns left to right, each top to bottom in ColumnBytes() bytes, bit 7 first
};

// Which characters the records are of.
enum class LibraryCodes {
    kGb2312,  // full-width: one record per GB2312 position, zone by zone, 94 to a zone
    kAscii,   // half-width: one record per single-byte code
};

// One form of library file. The full-width forms hold records from the first position of
// `firstZone` on; whatever lies past `lastZone` (or past the last whole record) is never
// read. A file of a form holds from `minRecords` to `maxRecords` whole records and, when
// `trailer` is set, fewer bytes than a record after them (several files in circulation end
// with 6 such bytes). The half-width forms hold 256 or 128 records from code 00, or 96 or 95
// from code 20, and nothing more.
struct LibraryForm {
    std::string_view name;        // "HZK24S", as messages name the form
    std::string_view optionName;  // "hzk24s", as a command line names it
    std::string_view layout;      // "columns from B0A1", what sets it apart
    GlyphGeometry geometry;
    RecordOrder order = RecordOrder::kRows;
    LibraryCodes codes = LibraryCodes::kGb2312;
    int firstZone = 1;  // full-width: the zone of record 0 (zones and positions from 1)
    int lastZone = 94;  // full-width: the last zone read
    std::int64_t minRecords = 0;
    std::int64_t maxRecords = 0;
    bool trailer = true;
};

// Every form, full-width by size and then half-width by size:
//   HZK12, HZK14, HZK16, HZK24, HZK32, HZK40, HZK48  rows from A1A1, 8,178 (zones 1 to 87)
//                                                    to 8,836 (94 x 94) records
//   HZK24S  the original HZK24S, HZK24F, HZK24H and HZK24K: columns from B0A1, zones 16 to 87
//           (6,768 records) and up to the original's 156 more, which are not read
//   HZK24T  the original symbol file: columns, zones 1 to 15 (1,410 records)
//   ASC12, ASC16, ASC24, ASC32, ASC48  N / 2 x N dots in rows
// No two forms share a size but ASC12 with 128 records and ASC16 with 96 (1,536 bytes), and
// ASC24 with 128 and ASC32 with 96 (6,144 bytes).
std::span<const LibraryForm> LibraryForms();

// The form a command line names, in any case: a form's optionName, or hzk24f, hzk24h or
// hzk24k for hzk24s (one form under four names); nullptr for any other name.
const LibraryForm* LibraryFormNamed(std::string_view name);
// The names LibraryFormNamed knows, for a message: "hzk12, hzk14, ..., asc48".
std::string LibraryFormNames();

// The form a file's name gives its size in: a name (without folders, any case, any
// extension) that starts with HZK or ASC and the dots, such as "HZK16.dat", "hzk24s",
// "ASC12.FON"; the codes and the size, or 0 for a name that names none.
struct NamedSize {
    LibraryCodes codes = LibraryCodes::kGb2312;
    int size = 0;
};
NamedSize SizeOfName(std::string_view path);

enum class LibraryFileStatus {
    kOpened,       // the form is known; its glyphs can be loaded
    kNotRegular,   // no ordinary file at the path (nothing, a folder, a device, a FIFO)
    kReadFailed,   // the file could not be opened or read
    kUnknownSize,  // the size of no form
    kAmbiguous,    // a size of two forms, and a name that names neither
    kProbeFailed,  // the probe glyph is not its shape in the form the size gives
};

// A library file as opened: its form and what it holds.
struct LibraryFile {
    LibraryFileStatus status = LibraryFileStatus::kNotRegular;
    std::string path;
    std::int64_t size = 0;
    const LibraryForm* form = nullptr;        // kOpened and kProbeFailed: the form read
    std::int64_t records = 0;                 // whole records, at most form->maxRecords
    int firstCode = 0;                        // half-width: the code of record 0 (00 or 20)
    std::vector<const LibraryForm*> matches;  // kAmbiguous: the forms of the size
    int errorNumber = 0;                      // kReadFailed: the platform's error number
    std::string errorDescription;             // and its description

    bool Opened() const { return status == LibraryFileStatus::kOpened; }
};

// Opens a library file: tests that it is an ordinary file, finds its form by its size (and
// by its name where the size fits two forms), reads the probe glyph through `files` and tests
// its shape: 一 (D2BB) for the full-width forms, ─ (A9A4) for HZK24T, '-' for the half-width
// ones, each a single horizontal bar, which a record read in the wrong order or from the
// wrong place is not. A form given by `named` is taken as it is, without detection or probe:
// the records that the file holds whole are read. Nothing is kept open.
LibraryFile OpenLibraryFile(const std::string& path, const LibraryFiles& files = RealLibraryFiles(),
                            const LibraryForm* named = nullptr);

// Why a file did not open, in one line that starts with its path, for every status but
// kOpened:
//   "/x/a.fon holds 1,000 bytes, the size of no library form known here: HZK12, ... "
//   "/x/f holds 1,536 bytes, the size of both ASC12 (128 records) and ASC16 (96 records);
//    its name says neither"
std::string LibraryFileMessage(const LibraryFile& library);

// What an opened file holds, for messages: "24 x 24 glyphs (HZK24S, columns from B0A1)",
// "8 x 16 glyphs (ASC16, 96 records from 20)".
std::string LibraryFileText(const LibraryFile& library);

// The byte offset of the record of a code in an opened file, or -1 when the file holds no
// record of it. Full-width forms take a GB2312 code (lead * 256 + trail, such as 0xD2BB),
// half-width ones a byte (0x00 to 0xFF). An HZK24T holds only zones 1 to 15, an HZK24S only
// 16 to 87, a file of 8,178 records zones 1 to 87.
std::int64_t FormRecordOffset(const LibraryFile& library, int code);

// A record of the file's form as the rows form of its geometry: the bytes of HZK16's order
// at every size, what UnpackRows reads.
std::vector<std::uint8_t> RecordAsRows(std::span<const std::uint8_t> record,
                                       const LibraryForm& form);

enum class FormGlyphStatus {
    kLoaded,      // the record was read
    kNotHeld,     // the file holds no record of the code (dots clear)
    kReadFailed,  // the record could not be read (dots clear)
};

struct FormGlyph {
    FormGlyphStatus status = FormGlyphStatus::kNotHeld;
    DotMatrix dots;                  // the form's geometry; clear unless kLoaded
    std::vector<std::uint8_t> rows;  // kLoaded: the record in the rows form (RecordAsRows)
    int errorNumber = 0;
    std::string errorDescription;
};

// Reads the glyph of a code (as FormRecordOffset takes it) from an opened file, opening and
// closing it through `files`. Nothing is cached.
FormGlyph LoadFormGlyph(const LibraryFile& library, int code,
                        const LibraryFiles& files = RealLibraryFiles());

}  // namespace kestrova
