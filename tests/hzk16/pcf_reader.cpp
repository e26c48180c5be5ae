/*
 * Decodes a PCF font file, plain or gzip-compressed, into a `PcfFont` of properties, glyph
 * metrics, ink and a code-to-glyph map. `ReadPcf` loads the whole file into memory, indexes its
 * table of contents by table type, and hands each table it needs to a parser through a
 * bounds-checked `TableReader`. The parsers fill one shared `PcfFont`, and their order matters:
 * the metrics create the glyphs, the bitmaps then need each glyph's size to find and unpack its
 * rows, and the encodings check their indices against the number of glyphs. A parser that returns
 * false ends the whole read, so a caller gets a complete font or an error text.
 */
#include "pcf_reader.h"

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <span>

namespace kestrova::test {
namespace {

// The table types of the table of contents.
constexpr std::uint32_t kProperties = 1u << 0;
constexpr std::uint32_t kAccelerators = 1u << 1;
constexpr std::uint32_t kMetrics = 1u << 2;
constexpr std::uint32_t kBitmaps = 1u << 3;
constexpr std::uint32_t kBdfEncodings = 1u << 5;
constexpr std::uint32_t kBdfAccelerators = 1u << 8;

// The high bits of a table's format word; in a metrics table this one means five bytes a glyph.
constexpr std::uint32_t kFormatKindMask = 0xFFFFFF00u;
constexpr std::uint32_t kCompressedMetrics = 0x00000100u;

// A plain or gzip file whole (zlib reads a plain file as it is, and every member of a gzip file).
std::optional<std::vector<std::uint8_t>> ReadWhole(const std::string& path, std::string& error) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = "cannot open " + path;
        return std::nullopt;
    }
    // The limit is tested after each chunk is appended, so a small gzip file that expands
    // enormously is given up at most one 64 KiB chunk past it.
    constexpr std::size_t kLimit = std::size_t{64} << 20;
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[1 << 16];
    for (;;) {
        const int n = gzread(file, chunk, sizeof chunk);
        if (n < 0) {
            int code = 0;
            // The message belongs to the open `file`, so it is copied into `error` before
            // `gzclose` frees it.
            error = path + ": " + gzerror(file, &code);
            gzclose(file);
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
        if (bytes.size() > kLimit) {
            error = path + ": more than 64 MiB";
            gzclose(file);
            return std::nullopt;
        }
    }
    gzclose(file);
    return bytes;
}

// Reads the numbers of one table, in the byte order its format word gives; a read past the
// table's end sets `failed` and gives 0, so that a parser checks once per step.
class TableReader {
  public:
    // The format word is little-endian in every table, and `BigEndian()` can't be asked before it
    // is read, hence the explicit `false`. Parsers therefore start at byte 4, just after it. A
    // table shorter than four bytes has failed from the outset.
    explicit TableReader(std::span<const std::uint8_t> table) : table_(table) {
        format_ = Word32(false);
    }

    std::uint32_t Format() const { return format_; }
    bool BigEndian() const { return (format_ & 4u) != 0; }
    bool Failed() const { return failed_; }
    // Keeps `position_` at or before the table's end, which the bounds checks of the other reads
    // build on. Moving exactly to the end is no failure; the next read there is.
    void Seek(std::size_t position) {
        if (position > table_.size()) {
            failed_ = true;
        }
        position_ = std::min(position, table_.size());
    }
    void Skip(std::size_t count) { Seek(position_ + count); }

    std::uint8_t Byte() {
        if (position_ + 1 > table_.size()) {
            failed_ = true;
            return 0;
        }
        return table_[position_++];
    }
    std::uint32_t Word32() { return Word32(BigEndian()); }
    std::int32_t Int32() { return static_cast<std::int32_t>(Word32()); }
    // The two bytes are fetched in separate statements because the order of calls within one
    // expression would not be fixed. Bytes 01 02 give 0x0102 in a big-endian table and 0x0201 in a
    // little-endian one.
    std::uint16_t Word16() {
        const std::uint32_t a = Byte();
        const std::uint32_t b = Byte();
        return static_cast<std::uint16_t>(BigEndian() ? (a << 8 | b) : (b << 8 | a));
    }
    std::int16_t Int16() { return static_cast<std::int16_t>(Word16()); }
    // Returns a view into the file's bytes, not a copy, so it lasts only as long as the buffer
    // that `ReadPcf` holds. A count past the end gives an empty view and leaves the position where
    // it was.
    std::span<const std::uint8_t> Bytes(std::size_t count) {
        if (position_ + count > table_.size()) {
            failed_ = true;
            return {};
        }
        const std::span<const std::uint8_t> bytes = table_.subspan(position_, count);
        position_ += count;
        return bytes;
    }

  private:
    // Bytes 12 34 56 78 (hex) give 0x12345678 when big-endian and 0x78563412 when little-endian.
    std::uint32_t Word32(bool bigEndian) {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const std::uint32_t byte = Byte();
            value = bigEndian ? (value << 8 | byte) : (value | byte << (8 * i));
        }
        return value;
    }

    std::span<const std::uint8_t> table_;
    std::size_t position_ = 0;
    std::uint32_t format_ = 0;
    // Once set it stays set, so one check after a run of reads covers them all.
    bool failed_ = false;
};

// Where a table lies: `offset` counts from the file's first byte, and `size` has been cut to what
// the file holds by the time the entry is stored.
struct TableEntry {
    std::uint32_t type = 0;
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
};

// The entries come before the text they point into, so they are collected first and resolved once
// the text block has been read.
bool ReadProperties(TableReader& in, PcfFont& font) {
    const std::int32_t count = in.Int32();
    if (in.Failed() || count < 0 || count > 100000) {
        return false;
    }
    // `name` is an offset into the text block; `value` is one too when `isText` is set, and
    // otherwise the number itself.
    struct Entry {
        std::uint32_t name;
        bool isText;
        std::int32_t value;
    };
    std::vector<Entry> entries;
    // Nothing is checked inside the loop: past the table's end the reads give zeros, the cap on
    // `count` bounds the work, and the check after `textSize` catches the failure.
    for (std::int32_t i = 0; i < count; ++i) {
        Entry entry{};
        entry.name = in.Word32();
        entry.isText = in.Byte() != 0;
        entry.value = in.Int32();
        entries.push_back(entry);
    }
    // The entries are padded to a whole number of 32-bit words.
    if ((count & 3) != 0) {
        // An entry takes 9 bytes, one more than two words, so the excess over whole words is
        // `count` modulo 4. Five entries take 45 bytes, and 4 - 1 = 3 more reach 48.
        in.Skip(static_cast<std::size_t>(4 - (count & 3)));
    }
    const std::int32_t textSize = in.Int32();
    if (in.Failed() || textSize < 0) {
        return false;
    }
    const std::span<const std::uint8_t> text = in.Bytes(static_cast<std::size_t>(textSize));
    if (in.Failed()) {
        return false;
    }
    // Copies the string at `offset`, up to its NUL or the end of the block if none follows. An
    // offset outside the block is refused, which makes the table unreadable.
    const auto textAt = [&](std::uint32_t offset, std::string& out) {
        if (offset >= text.size()) {
            return false;
        }
        const auto begin = text.begin() + offset;
        const auto end = std::find(begin, text.end(), std::uint8_t{0});
        out.assign(begin, end);
        return true;
    };
    for (const Entry& entry : entries) {
        std::string name;
        if (!textAt(entry.name, name)) {
            return false;
        }
        if (entry.isText) {
            std::string value;
            // A negative value turns into an offset of at least 0x80000000, beyond any text block
            // whose size fits an `int32_t`, so `textAt` refuses it.
            if (!textAt(static_cast<std::uint32_t>(entry.value), value)) {
                return false;
            }
            font.textProperties[name] = value;
        } else {
            font.numberProperties[name] = entry.value;
        }
    }
    return true;
}

// The font's ascent and descent, after the accelerator table's eight flag bytes.
bool ReadAccelerators(TableReader& in, PcfFont& font) {
    in.Skip(8);
    font.fontAscent = in.Int32();
    font.fontDescent = in.Int32();
    return !in.Failed();
}

// Creates the glyphs, in file order; the bitmaps and encodings refer to them by that index.
bool ReadMetrics(TableReader& in, PcfFont& font) {
    const bool compressed = (in.Format() & kFormatKindMask) == kCompressedMetrics;
    // The count itself is narrower in a compressed table: 16 bits instead of 32.
    const long count = compressed ? in.Int16() : in.Int32();
    if (in.Failed() || count < 0) {
        return false;
    }
    font.glyphs.resize(static_cast<std::size_t>(count));
    for (PcfGlyph& glyph : font.glyphs) {
        if (compressed) {
            // Stored 0x8F means 143 - 128 = 15, and 0x7F means -1.
            const auto biased = [&in] { return static_cast<int>(in.Byte()) - 0x80; };
            glyph.leftBearing = biased();
            glyph.rightBearing = biased();
            glyph.advance = biased();
            glyph.ascent = biased();
            glyph.descent = biased();
        } else {
            glyph.leftBearing = in.Int16();
            glyph.rightBearing = in.Int16();
            glyph.advance = in.Int16();
            glyph.ascent = in.Int16();
            glyph.descent = in.Int16();
            // Read and dropped, to bring the position to the next glyph's 12-byte record.
            in.Word16();  // attributes
        }
        // Later steps convert these to unsigned sizes, where a negative one would become huge.
        // Zero is allowed and leaves a glyph with no bitmap bytes.
        if (glyph.Columns() < 0 || glyph.Rows() < 0) {
            return false;
        }
    }
    return !in.Failed();
}

// The dot at `column` of row `row` of a glyph's stored bitmap, whose rows are `stride` bytes:
// the bit order says whether bit 7 or bit 0 of a byte is its leftmost dot, and where the byte
// order differs from the bit order, the bytes of each scan unit of `unit` bytes, counted from
// the glyph's first byte, stand in reverse. (A scan unit is no longer than the rows' padding,
// so that a unit never spans two rows or two glyphs.)
bool StoredDot(std::span<const std::uint8_t> bitmap, std::size_t stride, int row, int column,
               int unit, bool msbFirstBits, bool msbFirstBytes) {
    std::size_t byte =
        static_cast<std::size_t>(row) * stride + static_cast<std::size_t>(column / 8);
    if (msbFirstBits != msbFirstBytes && unit > 1) {
        // Mirrors the byte within its scan unit. With 4-byte units, column 9 of row 0 lies in byte
        // 1; `start` is 0, so it is read from byte 0 + 4 - 1 - 1 = 2.
        const std::size_t start = byte - byte % static_cast<std::size_t>(unit);
        byte = start + static_cast<std::size_t>(unit) - 1 - (byte - start);
    }
    // Mirroring can point past a bitmap that does not end on a unit boundary; such a dot counts as
    // blank.
    if (byte >= bitmap.size()) {
        return false;
    }
    const int bit = msbFirstBits ? 7 - column % 8 : column % 8;
    return (bitmap[byte] >> bit & 1) != 0;
}

// Needs the glyphs `ReadMetrics` made, since a bitmap's dimensions are not stored here. `problem`
// is set on every failure.
bool ReadBitmaps(TableReader& in, PcfFont& font, std::string& problem) {
    const std::uint32_t format = in.Format();
    const std::int32_t count = in.Int32();
    if (in.Failed() || count < 0 || static_cast<std::size_t>(count) != font.glyphs.size()) {
        problem = "the bitmaps table holds " + std::to_string(count) + " glyphs, the metrics " +
                  std::to_string(font.glyphs.size());
        return false;
    }
    // These offsets count from the start of the bitmap data, not of the table.
    std::vector<std::uint32_t> offsets;
    for (std::int32_t i = 0; i < count; ++i) {
        offsets.push_back(in.Word32());
    }
    // One data size for each possible row padding; the format's low two bits pick the one that
    // applies, as they pick `pad`.
    std::uint32_t sizes[4] = {};
    for (std::uint32_t& size : sizes) {
        size = in.Word32();
    }
    // A format of 0x2E, for example, gives 4-byte padding, 4-byte scan units, and most significant
    // first for both bytes and bits.
    const int pad = 1 << (format & 3u);
    const int unit = 1 << (format >> 4 & 3u);
    const bool msbFirstBytes = (format & 4u) != 0;
    const bool msbFirstBits = (format & 8u) != 0;
    const std::span<const std::uint8_t> data = in.Bytes(sizes[format & 3u]);
    if (in.Failed()) {
        problem = "the bitmaps table is cut short";
        return false;
    }
    for (std::size_t i = 0; i < font.glyphs.size(); ++i) {
        PcfGlyph& glyph = font.glyphs[i];
        // Each stored row is padded to a whole number of `pad` bytes.
        const std::size_t storedRow =
            static_cast<std::size_t>((glyph.RowBytes() + pad - 1) / pad * pad);
        const std::size_t size = storedRow * static_cast<std::size_t>(glyph.Rows());
        // Compares by subtraction, which the first test keeps from wrapping below zero.
        if (offsets[i] > data.size() || data.size() - offsets[i] < size) {
            problem = "glyph " + std::to_string(i) + "'s bitmap lies past the table's end";
            return false;
        }
        // The ink is repacked into one layout whatever the file's was: rows unpadded, leftmost dot
        // in bit 7. Starting from zeros, only the set dots need writing, and column 10 becomes
        // 0x20 in its row's second byte.
        glyph.bits.assign(static_cast<std::size_t>(glyph.RowBytes() * glyph.Rows()), 0);
        const std::span<const std::uint8_t> bitmap = data.subspan(offsets[i], size);
        for (int r = 0; r < glyph.Rows(); ++r) {
            for (int c = 0; c < glyph.Columns(); ++c) {
                if (StoredDot(bitmap, storedRow, r, c, unit, msbFirstBits, msbFirstBytes)) {
                    glyph.bits[static_cast<std::size_t>(r * glyph.RowBytes() + c / 8)] |=
                        static_cast<std::uint8_t>(0x80 >> (c % 8));
                }
            }
        }
    }
    return true;
}

// The table is a grid of glyph indices, one row for each first byte and one column for each second
// byte, whose ranges stand at its head with the second byte's first.
bool ReadEncodings(TableReader& in, PcfFont& font) {
    const int firstByte2 = in.Int16();
    const int lastByte2 = in.Int16();
    const int firstByte1 = in.Int16();
    const int lastByte1 = in.Int16();
    in.Int16();  // the default character
    if (in.Failed() || firstByte2 > lastByte2 || firstByte1 > lastByte1 || firstByte1 < 0 ||
        firstByte2 < 0 || lastByte1 > 255 || lastByte2 > 255) {
        return false;
    }
    for (int byte1 = firstByte1; byte1 <= lastByte1; ++byte1) {
        for (int byte2 = firstByte2; byte2 <= lastByte2; ++byte2) {
            // Every cell is read, even one without a glyph, or all later codes would shift.
            const std::uint16_t glyph = in.Word16();
            if (glyph == 0xFFFF) {
                continue;  // no glyph for this code
            }
            // `Find` indexes `glyphs` with this value unchecked, so it has to be in range here.
            if (glyph >= font.glyphs.size()) {
                return false;
            }
            font.glyphOfCode[static_cast<unsigned>(byte1 << 8 | byte2)] = glyph;
        }
    }
    // Needed after the loop because a read past the end gives 0, which looks like a valid glyph
    // index.
    return !in.Failed();
}

}  // namespace

// Positions outside the glyph's box are blank, so a caller may ask about any cell.
bool PcfGlyph::Dot(int row, int column) const {
    if (row < 0 || row >= Rows() || column < 0 || column >= Columns()) {
        return false;
    }
    return (bits[static_cast<std::size_t>(row * RowBytes() + column / 8)] &
            (0x80 >> (column % 8))) != 0;
}

// Testing whole bytes is enough because `ReadBitmaps` leaves the unused low bits of a row's last
// byte at 0.
bool PcfGlyph::HasInk() const {
    return std::any_of(bits.begin(), bits.end(), [](std::uint8_t b) { return b != 0; });
}

// A missing property and an empty one look the same here, and numeric properties are not searched.
std::string PcfFont::Property(const std::string& name) const {
    const auto it = textProperties.find(name);
    return it == textProperties.end() ? std::string() : it->second;
}

// The pointer refers into `glyphs`, so it must not outlive the font or a change to that vector. A
// code without a glyph gives null.
const PcfGlyph* PcfFont::Find(unsigned code) const {
    const auto it = glyphOfCode.find(code);
    return it == glyphOfCode.end() ? nullptr : &glyphs[it->second];
}

std::optional<PcfFont> ReadPcf(const std::string& path, std::string& error) {
    const std::optional<std::vector<std::uint8_t>> file = ReadWhole(path, error);
    if (!file) {
        return std::nullopt;
    }
    // This view and all the table readers point into `file`, which therefore has to live until the
    // end of the function; the font keeps copies.
    const std::span<const std::uint8_t> bytes(*file);
    const auto fail = [&](const std::string& why) {
        error = path + ": " + why;
        return std::nullopt;
    };
    static constexpr std::uint8_t kMagic[] = {1, 'f', 'c', 'p'};
    if (bytes.size() < 8 || !std::equal(std::begin(kMagic), std::end(kMagic), bytes.begin())) {
        return fail("not a PCF file");
    }
    // The table of contents is little-endian whatever its tables are.
    const auto le32 = [&bytes](std::size_t at) {
        return static_cast<std::uint32_t>(bytes[at]) |
               static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
               static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
               static_cast<std::uint32_t>(bytes[at + 3]) << 24;
    };
    const std::uint32_t count = le32(4);
    // Each entry takes 16 bytes after the 8-byte head, so two tables need a file of at least 40
    // bytes.
    if (count > 64 || bytes.size() < 8 + std::size_t{count} * 16) {
        return fail("its table of contents is cut short");
    }
    std::map<std::uint32_t, TableEntry> tables;
    for (std::uint32_t i = 0; i < count; ++i) {
        // An entry holds type, format, size and offset in that order. The format is passed over,
        // as the table repeats it, and the last two are swapped to suit `TableEntry`.
        const std::size_t at = 8 + std::size_t{i} * 16;
        // A table's size may count padding past the file's end (bdftopcf writes the last
        // table's so): what lies within the file is read, and a read past it fails there.
        TableEntry entry{le32(at), le32(at + 12), le32(at + 8)};
        if (entry.offset > bytes.size()) {
            return fail("table " + std::to_string(i) + " starts past the file's end");
        }
        entry.size = std::min<std::uint32_t>(
            entry.size, static_cast<std::uint32_t>(bytes.size() - entry.offset));
        // If a type is listed twice, the later entry replaces the earlier.
        tables[entry.type] = entry;
    }
    // Each call makes a fresh reader at the start of the table, or nothing if the font lacks that
    // type.
    const auto reader = [&](std::uint32_t type) -> std::optional<TableReader> {
        const auto it = tables.find(type);
        if (it == tables.end()) {
            return std::nullopt;
        }
        return TableReader(bytes.subspan(it->second.offset, it->second.size));
    };

    PcfFont font;
    std::optional<TableReader> properties = reader(kProperties);
    if (!properties || !ReadProperties(*properties, font)) {
        return fail("no readable properties table");
    }
    // The BDF accelerators, where there are any, are the font's own; the others may have been
    // computed from the glyphs.
    std::optional<TableReader> accelerators = reader(kBdfAccelerators);
    // The fallback applies only when the BDF table is absent; one that is present but unreadable
    // fails the font.
    if (!accelerators) {
        accelerators = reader(kAccelerators);
    }
    if (!accelerators || !ReadAccelerators(*accelerators, font)) {
        return fail("no readable accelerators table");
    }
    std::optional<TableReader> metrics = reader(kMetrics);
    if (!metrics || !ReadMetrics(*metrics, font)) {
        return fail("no readable metrics table");
    }
    std::optional<TableReader> bitmaps = reader(kBitmaps);
    if (!bitmaps) {
        return fail("no bitmaps table");
    }
    std::string problem;
    if (!ReadBitmaps(*bitmaps, font, problem)) {
        return fail(problem);
    }
    std::optional<TableReader> encodings = reader(kBdfEncodings);
    if (!encodings || !ReadEncodings(*encodings, font)) {
        return fail("no readable BDF encodings table");
    }
    return font;
}

}  // namespace kestrova::test
