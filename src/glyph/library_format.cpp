/*
 * Recognises a headerless bitmap font file by its size and turns single records of it into dots. A
 * table of forms drives the work: the size is matched against each form, the name settles a tie,
 * and a probe glyph, loaded by the same path as later ones, confirms the choice. Loading goes from
 * code to byte offset, raw record, bytes in row order and finally dots. The description filled on
 * opening carries the form, record count and first code to the later calls, so opening comes
 * first; no file data is kept in it.
 */
#include "glyph/library_format.h"

#include "glyph/hex_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>

namespace kestrova {
namespace {

constexpr std::int64_t kZoneRecords = kPositions;
// Zones 1 to 87: GB2312 places no character after zone 87.
constexpr std::int64_t kCompleteRecords = 87 * kZoneRecords;
constexpr std::int64_t kAllRecords = kLibraryPositions;

// The values follow the member order of LibraryForm. At size 16 a record is 32 bytes, so the whole
// records of such a file take from 261,696 to 282,752 bytes.
constexpr LibraryForm FullWidth(std::string_view name, std::string_view option, int size) {
    return {name,
            option,
            "rows from A1A1",
            {size, size},
            RecordOrder::kRows,
            LibraryCodes::kGb2312,
            1,
            94,
            kCompleteRecords,
            kAllRecords,
            true};
}

// The zones are 0 because no code reads them for a half-width form. A detected file must have one
// of the counts in kAsciiRecords; lying between 95 and 256 is not enough.
constexpr LibraryForm HalfWidth(std::string_view name, std::string_view option, int size) {
    return {name, option, "rows", {size / 2, size}, RecordOrder::kRows, LibraryCodes::kAscii, 0, 0,
            95,   256,    false};
}

// Pointers to these entries are handed out and kept in LibraryFile, so the table must last as long
// as the program. A new entry whose size fits an existing form makes that size depend on the
// file's name.
constexpr LibraryForm kForms[] = {
    FullWidth("HZK12", "hzk12", 12),
    FullWidth("HZK14", "hzk14", 14),
    FullWidth("HZK16", "hzk16", 16),
    FullWidth("HZK24", "hzk24", 24),
    // The originals: zones 16 to 87 and 156 records after them that hold no GB2312 character.
    LibraryForm{"HZK24S",
                "hzk24s",
                "columns from B0A1",
                {24, 24},
                RecordOrder::kColumns,
                LibraryCodes::kGb2312,
                16,
                87,
                72 * kZoneRecords,
                72 * kZoneRecords + 156,
                true},
    LibraryForm{"HZK24T",
                "hzk24t",
                "columns of zones 1 to 15",
                {24, 24},
                RecordOrder::kColumns,
                LibraryCodes::kGb2312,
                1,
                15,
                15 * kZoneRecords,
                15 * kZoneRecords,
                true},
    FullWidth("HZK32", "hzk32", 32),
    FullWidth("HZK40", "hzk40", 40),
    FullWidth("HZK48", "hzk48", 48),
    HalfWidth("ASC12", "asc12", 12),
    HalfWidth("ASC16", "asc16", 16),
    HalfWidth("ASC24", "asc24", 24),
    HalfWidth("ASC32", "asc32", 32),
    HalfWidth("ASC48", "asc48", 48),
};

// The record counts of a half-width file.
constexpr std::array<std::int64_t, 4> kAsciiRecords = {95, 96, 128, 256};

std::string Upper(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Writes the low byte only; a two-byte code is passed in as two halves.
std::string Hex2(int value) {
    constexpr const char* kDigits = "0123456789ABCDEF";
    return {kDigits[(value >> 4) & 15], kDigits[value & 15]};
}

// The code of record 0 of a half-width file of so many records.
int FirstAsciiCode(std::int64_t records) {
    // Files of 95 or 96 records leave out the 32 control codes. A named form can bring other
    // counts: 62 records start at 20, 100 records at 00.
    return records <= 96 ? 0x20 : 0x00;
}

// The number of whole records of a form a file of `size` bytes holds, when the size is one of
// the form's; 0 otherwise.
std::int64_t RecordsOfSize(const LibraryForm& form, std::int64_t size) {
    // The division drops a trailer: 282,758 bytes at 32 a record are 8,836 records and 6 bytes
    // over. An empty file gives 0 for every form.
    const std::int64_t recordSize = form.geometry.RecordSize();
    const std::int64_t records = size / recordSize;
    if (!form.trailer && size % recordSize != 0) {
        return 0;
    }
    if (form.codes == LibraryCodes::kAscii) {
        return std::find(kAsciiRecords.begin(), kAsciiRecords.end(), records) != kAsciiRecords.end()
                   ? records
                   : 0;
    }
    return records >= form.minRecords && records <= form.maxRecords ? records : 0;
}

// Whether a glyph is one horizontal bar: a row lit along at least half the width, and no
// dot further from it than a sixth of the height (the bar's thickness and a serif at its
// end). A record read column by column instead, or from another character's place, is a
// vertical bar, scattered dots or nothing.
bool IsHorizontalBar(const DotMatrix& dots) {
    int barRow = -1;
    int barDots = 0;
    for (int r = 0; r < dots.Height(); ++r) {
        const int lit = std::popcount(dots.Row(r));
        // Of equally long rows the first is kept, so a thick bar is measured from its top row.
        if (lit > barDots) {
            barDots = lit;
            barRow = r;
        }
    }
    // A blank glyph leaves barRow at -1 and fails here. At width 24, 12 lit dots are enough.
    if (barRow < 0 || barDots * 2 < dots.Width()) {
        return false;
    }
    // Height 24 gives a reach of 4: with the bar in row 11, rows 7 to 15 may hold dots and the
    // others must be clear.
    const int reach = std::max(1, dots.Height() / 6);
    for (int r = 0; r < dots.Height(); ++r) {
        if ((r < barRow - reach || r > barRow + reach) && dots.Row(r) != 0) {
            return false;
        }
    }
    return true;
}

// The code whose glyph confirms a form: 一 (zone 50), or ─ (zone 9) in a file of the symbol
// zones alone, or '-'.
int ProbeCode(const LibraryForm& form) {
    if (form.codes == LibraryCodes::kAscii) {
        return '-';
    }
    // A form that ends before zone 50 has no record of 0xD2BB, whose lead byte gives zone 0xD2 -
    // 0xA0 = 50. 0xA9A4 lies in zone 9, position 4.
    return form.lastZone < 50 ? 0xA9A4 : 0xD2BB;
}

// Height is compared because a half-width form is only half its named size wide. Three forms share
// the height 24 and the full-width codes, but their record counts do not overlap, so the name
// never has to choose between them.
bool NamesForm(NamedSize named, const LibraryForm& form) {
    return named.size == form.geometry.height && named.codes == form.codes;
}

}  // namespace

std::span<const LibraryForm> LibraryForms() {
    return kForms;
}

const LibraryForm* LibraryFormNamed(std::string_view name) {
    std::string lower = Lower(name);
    // The three other names are turned into the table's one before the search, so all four return
    // the same entry.
    if (lower == "hzk24f" || lower == "hzk24h" || lower == "hzk24k") {
        lower = "hzk24s";
    }
    for (const LibraryForm& form : kForms) {
        if (form.optionName == lower) {
            return &form;
        }
    }
    return nullptr;
}

std::string LibraryFormNames() {
    std::string names;
    for (const LibraryForm& form : kForms) {
        names += (names.empty() ? "" : ", ") + std::string(form.optionName);
        if (form.optionName == "hzk24s") {
            names += " (or hzk24f, hzk24h, hzk24k)";
        }
    }
    return names;
}

NamedSize SizeOfName(std::string_view path) {
    // Both kinds of slash end a folder name, on every system.
    const std::size_t slash = path.find_last_of("/\\");
    const std::string name = Upper(slash == std::string_view::npos ? path : path.substr(slash + 1));
    NamedSize named;
    if (name.rfind("HZK", 0) == 0) {
        named.codes = LibraryCodes::kGb2312;
    } else if (name.rfind("ASC", 0) == 0) {
        named.codes = LibraryCodes::kAscii;
    } else {
        return named;
    }
    // Reading stops at the first character that is not a digit, so "HZK24S" gives 24 and "HZK.dat"
    // gives 0. The limit is tested before each digit, which keeps the size at 9,999 or less,
    // however long the digits run.
    std::size_t at = 3;
    int size = 0;
    while (at < name.size() && std::isdigit(static_cast<unsigned char>(name[at])) != 0 &&
           size < 1000) {
        size = size * 10 + (name[at] - '0');
        ++at;
    }
    named.size = size;
    return named;
}

namespace {

// The form of a file by its size, and by its name where the size is two forms'. Sets the form
// and its records, or kUnknownSize or kAmbiguous (with the forms of the size) and false.
bool DetectForm(LibraryFile& library) {
    for (const LibraryForm& form : kForms) {
        if (RecordsOfSize(form, library.size) > 0) {
            library.matches.push_back(&form);
        }
    }
    if (library.matches.empty()) {
        library.status = LibraryFileStatus::kUnknownSize;
        return false;
    }
    const NamedSize byName = SizeOfName(library.path);
    // A single match is taken whatever the name says. With two, the name decides: 1,536 bytes fit
    // ASC12 and ASC16, and "ASC16.dat" picks ASC16 with 96 records.
    const auto chosen =
        library.matches.size() == 1
            ? library.matches.begin()
            : std::find_if(library.matches.begin(), library.matches.end(),
                           [byName](const LibraryForm* form) { return NamesForm(byName, *form); });
    if (chosen == library.matches.end()) {
        library.status = LibraryFileStatus::kAmbiguous;
        return false;
    }
    library.form = *chosen;
    library.records = RecordsOfSize(**chosen, library.size);
    // Cleared last, because `chosen` points into this vector.
    library.matches.clear();
    return true;
}

}  // namespace

LibraryFile OpenLibraryFile(const std::string& path, const LibraryFiles& files,
                            const LibraryForm* named) {
    LibraryFile library;
    library.path = path;
    const std::optional<std::int64_t> size = files.RegularFileSize(path);
    if (!size) {
        library.status = LibraryFileStatus::kNotRegular;
        return library;
    }
    library.size = *size;
    if (named != nullptr) {
        // Whatever whole records the file holds, up to the most the form has.
        library.form = named;
        // 1,000 bytes named as ASC16 give 62 records. A file shorter than one record gives 0 and
        // still counts as opened, but then holds no code.
        library.records =
            std::min(*size / named->geometry.RecordSize(),
                     named->codes == LibraryCodes::kAscii ? std::int64_t{256} : named->maxRecords);
    } else if (!DetectForm(library)) {
        return library;
    }
    // Must come before the probe, which finds its record relative to this code: '-' (2D) is record
    // 13 when the file starts at 20 and record 45 when it starts at 00.
    if (library.form->codes == LibraryCodes::kAscii) {
        library.firstCode = FirstAsciiCode(library.records);
    }
    library.status = LibraryFileStatus::kOpened;
    if (named != nullptr) {
        return library;
    }
    // The probe needs the form, the record count and the first code set above. If it fails, the
    // status set before it is replaced, while the form stays for the message.
    const FormGlyph probe = LoadFormGlyph(library, ProbeCode(*library.form), files);
    if (probe.status == FormGlyphStatus::kReadFailed) {
        library.status = LibraryFileStatus::kReadFailed;
        library.errorNumber = probe.errorNumber;
        library.errorDescription = probe.errorDescription;
    } else if (probe.status != FormGlyphStatus::kLoaded || !IsHorizontalBar(probe.dots)) {
        library.status = LibraryFileStatus::kProbeFailed;
    }
    return library;
}

std::string LibraryFileText(const LibraryFile& library) {
    // Without a form, as after an unknown or ambiguous size, the text is empty.
    if (library.form == nullptr) {
        return {};
    }
    const LibraryForm& form = *library.form;
    std::string text = GeometryText(form.geometry) + " glyphs (" + std::string(form.name) + ", ";
    if (form.codes == LibraryCodes::kAscii) {
        text += GroupedDigits(library.records) + " records from " + Hex2(library.firstCode);
    } else {
        text += form.layout;
    }
    return text + ")";
}

std::string LibraryFileMessage(const LibraryFile& library) {
    const std::string bytes =
        GroupedDigits(library.size) + (library.size == 1 ? " byte" : " bytes");
    switch (library.status) {
        case LibraryFileStatus::kOpened:
            return {};
        case LibraryFileStatus::kNotRegular:
            return library.path + " is not an ordinary file";
        case LibraryFileStatus::kReadFailed:
            return "cannot read " + library.path + ": " + library.errorDescription + " (error " +
                   std::to_string(library.errorNumber) + ")";
        case LibraryFileStatus::kUnknownSize: {
            // One pass over the table sorts the forms into those of all 94 zones, the half-width
            // ones and the rest. The rest show their size in bytes: HZK24S 487,296 to 498,528,
            // HZK24T just 101,520.
            std::string full;
            std::string fullRecords;
            std::string half;
            std::string halfRecords;
            std::string others;
            for (const LibraryForm& form : kForms) {
                const std::string recordSize = GroupedDigits(form.geometry.RecordSize());
                if (form.codes == LibraryCodes::kAscii) {
                    half += (half.empty() ? "" : ", ") + std::string(form.name);
                    halfRecords += (halfRecords.empty() ? "" : ", ") + recordSize;
                } else if (form.firstZone == 1 && form.lastZone == 94) {
                    full += (full.empty() ? "" : ", ") + std::string(form.name);
                    fullRecords += (fullRecords.empty() ? "" : ", ") + recordSize;
                } else {
                    const std::int64_t least = form.minRecords * form.geometry.RecordSize();
                    const std::int64_t most = form.maxRecords * form.geometry.RecordSize();
                    others += ", " + std::string(form.name) + " (" +
                              (least == most ? "" : GroupedDigits(least) + " to ") +
                              GroupedDigits(most) + " bytes)";
                }
            }
            return library.path + " holds " + bytes +
                   ", the size of no library form known here: " + full + " (" +
                   GroupedDigits(kCompleteRecords) + " to " + GroupedDigits(kAllRecords) +
                   " records of " + fullRecords + " bytes)" + others + ", " + half +
                   " (95, 96, 128 or 256 records of " + halfRecords + " bytes)";
        }
        case LibraryFileStatus::kAmbiguous: {
            std::string forms;
            // The record counts are worked out again for each form, since an ambiguous file has no
            // count of its own: 1,536 bytes are 128 records of ASC12 and 96 of ASC16.
            for (std::size_t i = 0; i < library.matches.size(); ++i) {
                const LibraryForm& form = *library.matches[i];
                forms += std::string(i == 0 ? "" : " and ") + std::string(form.name) + " (" +
                         GroupedDigits(RecordsOfSize(form, library.size)) + " records)";
            }
            return library.path + " holds " + bytes + ", the size of both " + forms +
                   "; its name says neither";
        }
        case LibraryFileStatus::kProbeFailed: {
            // Worked out from the form again, so the message names the code that was probed. This
            // status is set only once a form is known, so the pointer is not tested.
            const int code = ProbeCode(*library.form);
            const std::string probe = library.form->codes == LibraryCodes::kAscii
                                          ? "'-' (" + Hex2(code) + ")"
                                          : std::string(code == 0xD2BB ? "一" : "─") + " (" +
                                                Hex2(code >> 8) + Hex2(code & 0xFF) + ")";
            return library.path + " has the size of " + std::string(library.form->name) + " (" +
                   std::string(library.form->layout) + "), but its " + probe +
                   " is not the single horizontal bar it is in such a file";
        }
    }
    return {};
}

std::int64_t FormRecordOffset(const LibraryFile& library, int code) {
    if (library.form == nullptr) {
        return -1;
    }
    const LibraryForm& form = *library.form;
    std::int64_t index = 0;
    if (form.codes == LibraryCodes::kAscii) {
        if (code < library.firstCode || code > 0xFF) {
            return -1;
        }
        index = code - library.firstCode;
    } else {
        const int lead = (code >> 8) & 0xFF;
        const int trail = code & 0xFF;
        // The whole code is tested too, since the masks above drop higher bits: 0x1D2BB would
        // otherwise pass as 0xD2BB.
        if (code < 0 || code > 0xFFFF || lead < 0xA1 || lead > 0xFE || trail < 0xA1 ||
            trail > 0xFE) {
            return -1;
        }
        const int zone = lead - 0xA0;
        const int position = trail - 0xA0;
        if (zone < form.firstZone || zone > form.lastZone) {
            return -1;
        }
        // For 0xD2BB, zone 50 and position 27, a form from zone 1 gives 49 * 94 + 26 = 4,632, and
        // HZK24S from zone 16 gives 34 * 94 + 26 = 3,222.
        index = std::int64_t{zone - form.firstZone} * kPositions + position - 1;
    }
    // Keeps the offset within the whole records, so a trailer or a missing end of the file is
    // never taken for a glyph.
    if (index >= library.records) {
        return -1;
    }
    return index * form.geometry.RecordSize();
}

std::vector<std::uint8_t> RecordAsRows(std::span<const std::uint8_t> record,
                                       const LibraryForm& form) {
    const GlyphGeometry g = form.geometry;
    if (form.order == RecordOrder::kRows) {
        std::vector<std::uint8_t> rows(record.begin(), record.end());
        // A short record is filled up with clear dots and a long one cut, so the result has
        // exactly one record's size.
        rows.resize(static_cast<std::size_t>(g.RecordSize()), 0);
        return rows;
    }
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(g.RecordSize()), 0);
    for (int c = 0; c < g.width; ++c) {
        for (int r = 0; r < g.height; ++r) {
            const std::size_t at = static_cast<std::size_t>(c * g.ColumnBytes() + r / 8);
            // In a 24 x 24 record, row 11 of column 10 is bit 4 of byte 31; it becomes 0x20 in
            // byte 34 of the rows. The target starts at 0 because bits are only ever set, and
            // bytes missing from a short record count as clear.
            if (at < record.size() && ((record[at] >> (7 - r % 8)) & 1) != 0) {
                rows[static_cast<std::size_t>(r * g.RowBytes() + c / 8)] |=
                    static_cast<std::uint8_t>(0x80 >> (c % 8));
            }
        }
    }
    return rows;
}

FormGlyph LoadFormGlyph(const LibraryFile& library, int code, const LibraryFiles& files) {
    FormGlyph glyph;
    if (library.form != nullptr) {
        glyph.dots = DotMatrix(library.form->geometry);
    }
    const std::int64_t offset = FormRecordOffset(library, code);
    // Also catches a file without a form, which has no offset, so the form can be used below
    // without a test.
    if (offset < 0) {
        return glyph;
    }
    // Starts at 0, so that bytes the read leaves untouched become clear dots.
    std::vector<std::uint8_t> record(static_cast<std::size_t>(library.form->geometry.RecordSize()),
                                     0);
    const LibraryFiles::ReadResult read = files.ReadBytes(library.path, offset, record);
    if (!read.ok) {
        glyph.status = FormGlyphStatus::kReadFailed;
        glyph.errorNumber = read.errorNumber;
        glyph.errorDescription = read.description;
        return glyph;
    }
    // The row bytes are stored first and the dots unpacked from them, so both always show the same
    // glyph.
    glyph.rows = RecordAsRows(record, *library.form);
    glyph.dots = UnpackRows(glyph.rows, library.form->geometry);
    glyph.status = FormGlyphStatus::kLoaded;
    return glyph;
}

}  // namespace kestrova
