#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "firmware/failure.h"
#include "glyph/dot_matrix.h"
#include "table/table_generator.h"
#include "table/table_layout.h"

namespace kestrova {

// One character of the text with its glyph.
struct GlyphEntry {
    QString character;  // one code point
    std::string cp936;  // its code page 936 bytes ("?" when the code page lacks it)
    DotMatrix dots;
};

// How a comment names a character's code: "GB2312 B0A1", "GB2312 41", "GBK 8140, not in
// GB2312", "not in GB2312" for a character outside code page 936, or "character not known"
// for an entry with no character (a table read back without a key).
std::string CodeNote(const GlyphEntry& entry);

// The glyphs of a text: each distinct one once, and for every character of the text the
// index of its glyph, so that a long text holds no more glyphs than it has distinct characters.
// The glyphs of one table are of one size, or full-width N x N beside half-width N/2 x N of
// the same N (a mixed table); the writers refuse any other mix.
struct GlyphSequence {
    std::vector<GlyphEntry> distinct;
    std::vector<std::uint32_t> order;
};

// The size of the glyphs: the first distinct glyph's, kGlyph (16 x 16) when there is none.
GlyphGeometry GlyphsGeometry(const GlyphSequence& glyphs);

// The sizes of a table's glyphs: one size, or in a mixed table the full-width size and the
// half-width one beside it.
struct TableGeometry {
    GlyphGeometry full = kGlyph;        // every glyph's size, or the full-width glyphs'
    std::optional<GlyphGeometry> half;  // the half-width glyphs' in a mixed table
    bool Mixed() const { return half.has_value(); }
};

// The sizes of the glyphs of a sequence; false with a one-line message for glyphs of two sizes
// that are not N x N and N/2 x N (or of three sizes):
//   "the glyphs are of two sizes, 16 x 16 and 24 x 24; a table holds glyphs of one size"
bool GlyphsTableGeometry(const GlyphSequence& glyphs, TableGeometry& geometry, std::string& error);

// Where a writer puts its text, piece by piece as it is made.
class TextSink {
  public:
    virtual ~TextSink() = default;
    virtual void Put(std::string_view text) = 0;
};

// A sink that keeps the text.
class StringSink : public TextSink {
  public:
    void Put(std::string_view text) override { text_.append(text); }
    const std::string& Text() const { return text_; }

  private:
    std::string text_;
};

// What a writer makes:
//   Table  for each character the window's extract text ("DB " and the table in assembler,
//          the table alone in C51), blocks separated by a blank line, CR LF throughout;
//   C      a C source file for SDCC, Keil C51 and any host compiler;
//   Asm    Intel-syntax 8051 assembler (Keil A51, MCU 8051 IDE);
//   Sdas   SDCC's sdas8051 assembler;
//   Bin    the glyphs' bytes only, a table's bytes per glyph (32 at 16 x 16).
// Every table has the bytes of its glyphs' size in the layout's scan mode (TableBytes: 32 at
// 16 x 16, 72 at 24 x 24, 48 by rows and 36 by columns at 12 x 24); the headings and comments
// name that size and count, and each table stands on two lines of half its bytes each.
//
// A mixed table (full-width N x N glyphs and half-width N/2 x N ones) says each record's width:
//   Table  each table at its own size;
//   C      without an index, "#define GLYPH_<n>_WIDTH 12" above each array (of its own size);
//          with one, records {key, width, offset} in kestrova_glyphs (the same binary search
//          on the key finds them) and the bytes of every record, in record order, in
//          kestrova_bits; a record's bytes begin at kestrova_bits + offset (offset an unsigned
//          short, unsigned long when the bytes pass 65,535);
//   Asm, Sdas  without an index, each label on a byte of the glyph's width, its bytes after
//          it; with one, the count, then per record its key, its width in one byte and the
//          offset of its bytes from the label KESTROVA_BITS (_kestrova_bits) in two bytes,
//          high byte first, then that label and every record's bytes;
//   Bin    the records' bytes one after another, each of its own size; the index file holds
//          per record its key, its width in one byte and the offset of its bytes in the glyph
//          file in four bytes, high byte first (7 bytes a record for Gb2312, 9 for Unicode).
// A table of one size, half-width glyphs alone too, is written as it always has been.
enum class OutputFormat { Table, C, Asm, Sdas, Bin };

// How the glyphs are keyed:
//   None     one glyph per character of the text, duplicates kept, in text order;
//   Gb2312   each distinct character once, keyed by its code page 936 bytes as a 16-bit
//            number (a single-byte character is 00 and its byte), in ascending key order;
//   Unicode  each distinct character once, keyed by its code point, in ascending order.
enum class IndexKind { None, Gb2312, Unicode };

struct WriterOptions {
    OutputFormat format = OutputFormat::Table;
    IndexKind index = IndexKind::None;
    bool art = false;  // a picture of each glyph in a comment (C, Asm and Sdas only)
    TableLayout layout;
    OutputSyntax syntax = OutputSyntax::kAsm;  // of OutputFormat::Table only
};

// One record of a table: its key (0 without an index) and the glyph, an index into
// GlyphSequence::distinct.
struct TableRecord {
    std::uint32_t key = 0;
    std::uint32_t glyph = 0;
};

// An output format, whole: what the command line, the export dialog and WriteGlyphTables know
// of it. Adding a format is adding its OutputFormat value and its entry in OutputFormats().
struct OutputFormatInfo {
    OutputFormat format;
    const char* shortName;   // what --format takes: "c"
    bool takesIndex;         // records keyed by an IndexKind other than None
    bool takesArt;           // a picture of each glyph in a comment
    bool indexInOwnFile;     // the keys go into a second output, not into the table
    bool inCodeSpace;        // the table is put in the 8051's code space (see SizeWarning)
    std::size_t maxIndexed;  // the most records with an index (a count's width), 0 for any
    const char* caption;     // the export dialog's name of it; empty: the dialog offers none
    const char* filter;      // the save dialog's filter: "C 源文件 (*.c *.h)"
    const char* suffix;      // the suffix the save dialog adds: "c"
    // Writes the records (for IndexKind::None, every character of the text, and `records`
    // empty) to `main`, and the keys to `index` when indexInOwnFile; the options are checked.
    void (*write)(const GlyphSequence& glyphs, const WriterOptions& options,
                  const std::vector<TableRecord>& records, TextSink& main, TextSink* index);
};

// Every output format, in the order the export dialog lists them.
const std::vector<OutputFormatInfo>& OutputFormats();
const OutputFormatInfo& FormatInfo(OutputFormat format);

// Whether a format can have an index, and whether it can have pictures.
bool FormatTakesIndex(OutputFormat format);
bool FormatTakesArt(OutputFormat format);

// The short names the command line takes: "table", "c", "asm", "sdas", "bin"; "none",
// "gb2312", "unicode". False, leaving the output as it is, for any other name.
const char* FormatShortName(OutputFormat format);
const char* IndexShortName(IndexKind index);
bool ParseOutputFormat(std::string_view shortName, OutputFormat& format);
bool ParseIndexKind(std::string_view shortName, IndexKind& index);

// The records a writer writes, in their order: for IndexKind::None one per character of the
// text, otherwise each distinct character once in ascending key order. False, with a one-line
// message naming the character, when a Gb2312 key is asked of a character that code page 936
// cannot hold.
bool MakeRecords(const GlyphSequence& glyphs, IndexKind index, std::vector<TableRecord>& records,
                 std::string& error);
// The same, with the failure's code and values (kNoGb2312Key and the character).
bool MakeRecords(const GlyphSequence& glyphs, IndexKind index, std::vector<TableRecord>& records,
                 Failure& failure);

// The size of a table of glyphs of a geometry: its records, and the bytes it takes in the
// target's memory (with an index the two-byte count, then each record's key, 2 or 4 bytes, and
// the glyph's table, 32 bytes at 16 x 16). For Bin, `bytes` is the size of the glyph file alone
// and `indexBytes` that of the index file.
struct TableSize {
    std::size_t glyphs = 0;
    std::size_t bytes = 0;
    std::size_t indexBytes = 0;
};
TableSize MeasureTable(std::size_t recordCount, const WriterOptions& options,
                       const GlyphGeometry& geometry = kGlyph);
// The size of the table WriteGlyphTables writes of these glyphs, of one size or mixed (a
// mixed table holds each record's width and the offset of its bytes as well; see the
// formats' layout in WriteGlyphTables). The glyphs and options are those of a table that
// CheckGlyphTables accepts.
TableSize MeasureGlyphTable(const GlyphSequence& glyphs, const WriterOptions& options);

// The 8051's code space: a C, Asm or Sdas table larger than this does not fit.
inline constexpr std::size_t kCodeSpaceBytes = std::size_t{64} << 10;

// The warning for a table that is larger than the code space, or empty when it fits (or is a
// Bin file, which goes to a flash chip).
std::string SizeWarning(const TableSize& size, const WriterOptions& options);

// Whether WriteGlyphTables would write these glyphs with these options (`withIndexSink`: it
// would be given a sink for the keys): false with its one-line message otherwise, as
// WriteGlyphTables would give it. Lets a caller refuse before it opens any output.
bool CheckGlyphTables(const GlyphSequence& glyphs, const WriterOptions& options, bool withIndexSink,
                      std::string& error);

// Writes the table of the glyphs in a format: the main output to `main`, and with Bin and an
// index the keys to `index` (2 bytes high first for Gb2312, 4 for Unicode; in a mixed table
// each followed by the record's width and offset, as OutputFormat says). False, with a
// one-line message and nothing written to either sink, when the options do not fit together
// (an index with Table, a Bin index with no index sink, more records than a two-byte count
// holds in Asm or Sdas, offsets past a two-byte one there), the glyphs are of two sizes that
// do not make a mixed table, or a key cannot be made. Pictures are left
// out of the formats that take none.
bool WriteGlyphTables(const GlyphSequence& glyphs, const WriterOptions& options, TextSink& main,
                      TextSink* index, std::string& error);

}  // namespace kestrova
