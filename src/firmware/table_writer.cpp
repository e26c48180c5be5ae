/*
 * Turns a sequence of glyphs into a C, assembler, plain text or binary table. WriteGlyphTables
 * runs Prepare, which checks sizes, index and format and makes the records sorted by key, then
 * calls the function in the format's row of OutputFormats(). A glyph is named by its number in
 * `distinct`: the text's `order` lists these numbers, and so do the records of an indexed table,
 * so each picture is encoded once however often it is used. The writers check nothing themselves
 * and rely on Prepare having succeeded. MeasureTable and MeasureGlyphTable repeat the writers'
 * layouts as arithmetic, so a change to a record's form has to be made in both places.
 */
#include "firmware/table_writer.h"

#include <QList>
#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "glyph/char_code.h"
#include "glyph/character_rules.h"
#include "glyph/hex_text.h"
#include "table/table_generator.h"
#include "table/table_layout.h"

namespace kestrova {

namespace {

using GlyphBytes = GlyphTable;

// The bytes of each glyph's table: the glyphs' size in the layout's scan mode, 32 at 16 x 16.
std::size_t BytesPerGlyph(const GlyphGeometry& geometry, const TableLayout& layout) {
    // The headings, the declared size of `bits` in an indexed C table and the measured sizes all
    // come from this number, while the data comes from EncodeLayout. The two have to agree, or the
    // declared array no longer matches its initializer.
    return static_cast<std::size_t>(TableBytes(geometry, layout.scanMode));
}

// "16 x 16 dots, 32 bytes each"; "12 x 24 dots, 36 bytes each" by columns.
std::string GlyphSizeNote(const GlyphGeometry& geometry, const TableLayout& layout) {
    return GeometryText(geometry) + " dots, " + std::to_string(BytesPerGlyph(geometry, layout)) +
           " bytes each";
}

// A glyph's bytes stand on two lines, as FormatTable splits them: the first half, then the
// rest (16 and 16 of 32).
std::size_t FirstLineBytes(const GlyphBytes& bytes) {
    // An odd count puts the smaller part first: 9 bytes split into 4 and 5. Callers take the
    // second line as size minus this value, so no byte is lost or written twice.
    return bytes.size() / 2;
}

// The entry's first code point. A surrogate pair is joined, so D83D DE00 gives 1F600; any other
// text gives its first UTF-16 unit, and an empty character gives 0. What follows the first code
// point is ignored.
char32_t CodePointOf(const GlyphEntry& entry) {
    const QString& c = entry.character;
    if (c.size() >= 2 && c[0].isHighSurrogate() && c[1].isLowSurrogate()) {
        return QChar::surrogateToUcs4(c[0], c[1]);
    }
    return c.isEmpty() ? 0 : c[0].unicode();
}

// "U+554A "啊"": the code point, and the character itself for the reader.
std::string CharacterNote(const GlyphEntry& entry) {
    if (entry.character.isEmpty()) {
        return "a table read back";  // --decode of a table that no key names
    }
    return CodePointNotation(CodePointOf(entry)) + " \"" + entry.character.toStdString() + "\"";
}

// Appends `count` bytes as a list separated by commas, with none at the end.
void AppendBytes(std::string& text, const std::uint8_t* bytes, std::size_t count, bool asmSyntax) {
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) {
            text += ',';
        }
        // The flag chooses only how a byte is spelled. The DB or .db directive and the braces are
        // the caller's, and the sdas writers pass false, so their .db lines carry bytes in the C
        // spelling.
        AppendByteToken(text, bytes[i], asmSyntax ? OutputSyntax::kAsm : OutputSyntax::kC51);
    }
}

std::string ByteList(const std::uint8_t* bytes, std::size_t count, bool asmSyntax) {
    std::string text;
    // Five characters a byte is only an estimate to avoid regrowing the string; longer tokens
    // would still be appended correctly.
    text.reserve(count * 5);
    AppendBytes(text, bytes, count, asmSyntax);
    return text;
}

// The key's bytes, high byte first: two for a GB2312 key, four for a code point.
std::vector<std::uint8_t> KeyBytes(std::uint32_t key, IndexKind index) {
    // D6D0 gives D6, D0 and the single byte 41 gives 00, 41, so a record's key has one width
    // whatever the character. Every other index kind takes the four-byte branch below, where
    // U+554A gives 00, 00, 55, 4A; a caller therefore has to have an index before it asks for key
    // bytes.
    if (index == IndexKind::Gb2312) {
        return {static_cast<std::uint8_t>(key >> 8), static_cast<std::uint8_t>(key)};
    }
    return {static_cast<std::uint8_t>(key >> 24), static_cast<std::uint8_t>(key >> 16),
            static_cast<std::uint8_t>(key >> 8), static_cast<std::uint8_t>(key)};
}

// The number of bytes KeyBytes returns for the same index, and 0 without one, since no key is
// written then. The measuring functions use it without building any keys, so the two have to
// change together.
std::size_t KeyWidth(IndexKind index) {
    switch (index) {
        case IndexKind::None:
            return 0;
        case IndexKind::Gb2312:
            return 2;
        case IndexKind::Unicode:
            return 4;
    }
    return 0;
}

// Decides whether LayoutNote may leave the bits out. Only bit order and polarity count here; the
// scan mode is named in the note in either case.
bool IsDefaultBits(const TableLayout& layout) {
    return layout.bitOrder == BitOrder::kMsbFirst && layout.polarity == Polarity::kLitIsOne;
}

// The layout in words: "scan mode 0 "AB CD"" (the caption at the glyphs' size: "scan mode 0
// "rows"" at 24 x 24), and when the bits differ from the start-up layout's, its bit order and
// polarity too, so that a default file reads as it always has.
std::string LayoutNote(const TableLayout& layout, const GlyphGeometry& geometry, bool always) {
    std::string note = "scan mode " + std::to_string(ScanModeIndex(layout.scanMode)) + " \"" +
                       ScanModeCaption(layout.scanMode, geometry) + "\"";
    // Keyed headings pass `always` and spell the bits out even for the default layout; the
    // headings without an index leave them out unless one of the two differs. When one differs
    // both are named, so the reader need not know which default was kept.
    if (always || !IsDefaultBits(layout)) {
        note += std::string(", bit order ") + BitOrderShortName(layout.bitOrder) +
                (layout.bitOrder == BitOrder::kMsbFirst ? " (first dot in bit 7)"
                                                        : " (first dot in bit 0)") +
                ", polarity " + PolarityShortName(layout.polarity) +
                (layout.polarity == Polarity::kLitIsOne ? " (lit dot = 1)" : " (lit dot = 0)");
    }
    return note;
}

std::string Heading(std::size_t count, const TableLayout& layout, const GlyphGeometry& geometry) {
    // The count is of the glyphs written, not of the distinct ones: the callers pass the length of
    // the text's order, so a character used three times counts three times. The comment marks are
    // added by the caller, as C and assembler need different ones.
    return std::to_string(count) + (count == 1 ? " glyph" : " glyphs") + " of " +
           GlyphSizeNote(geometry, layout) + ", " + LayoutNote(layout, geometry, false) +
           "; made by kestrova-table.";
}

// The heading of a keyed table, as lines without a comment's marks: what it holds and how
// it is laid out, never the text or a path, so that the same glyphs give the same file
// wherever they are made.
std::vector<std::string> IndexedHeading(std::size_t count, const WriterOptions& options,
                                        const GlyphGeometry& geometry) {
    // Anything other than Gb2312 is described as a code point, so this is meant for tables that do
    // have an index.
    const std::string key =
        options.index == IndexKind::Gb2312
            ? "the key is the code page 936 code, lead byte high (00 and the byte for a "
              "single-byte character)"
            : "the key is the Unicode code point";
    // The line with the count and the glyph size has to stay last: MixedIndexedHeading replaces
    // the back of this list with a line that names both widths.
    return {
        "Glyph table made by kestrova-table.",
        std::string("format ") + FormatShortName(options.format) + ", index " +
            IndexShortName(options.index) + ": " + key,
        "layout: " + LayoutNote(options.layout, geometry, true),
        std::to_string(count) + (count == 1 ? " glyph" : " glyphs") + " of " +
            GlyphSizeNote(geometry, options.layout) +
            ", one per character, in ascending order of the key",
    };
}

// Appends the glyph's picture, a line of '#' (lit) and '.' for each row, each after `prefix`.
void AppendArt(std::string& text, const DotMatrix& dots, std::string_view prefix) {
    static constexpr char kDot[2] = {'.', '#'};
    const std::size_t width = static_cast<std::size_t>(dots.Width());
    const std::size_t start = text.size();
    // The whole picture is reserved in one step and then filled through a raw pointer. The size
    // has to match what the loop writes exactly: prefix, dots and a line end for each row, so 16 x
    // (2 + 16 + 1) = 304 characters at 16 x 16 after "; ". The pointer is taken after the resize
    // because growing may move the text.
    text.resize(start + static_cast<std::size_t>(dots.Height()) * (prefix.size() + width + 1));
    char* out = text.data() + start;
    for (int row = 0; row < dots.Height(); ++row) {
        out = std::copy(prefix.begin(), prefix.end(), out);
        // Bit `col` of the row is the dot in column `col`, so the lowest bit is printed first, at
        // the left. This is the matrix's own order and does not depend on the layout's bit order
        // or polarity; a picture looks the same in every layout.
        const std::uint64_t bits = dots.Row(row);
        for (std::size_t col = 0; col < width; ++col) {
            *out++ = kDot[(bits >> col) & 1u];
        }
        *out++ = '\n';
    }
}

// The sizes of glyphs that Prepare has accepted.
TableGeometry CheckedGeometry(const GlyphSequence& glyphs) {
    // The result and the message are dropped because Prepare has already run the same function on
    // the same glyphs and stopped on failure. Called before that check, it could return a geometry
    // that does not cover every glyph.
    TableGeometry geometry;
    std::string error;
    GlyphsTableGeometry(glyphs, geometry, error);
    return geometry;
}

// Each distinct glyph's bytes in the layout, made once.
std::vector<GlyphBytes> EncodeAll(const GlyphSequence& glyphs, const TableLayout& layout) {
    std::vector<GlyphBytes> bytes;
    // The result runs parallel to `distinct`, so the numbers in `order` and in TableRecord::glyph
    // index it directly. Glyphs that the text does not use are encoded too, to keep the positions
    // equal.
    bytes.reserve(glyphs.distinct.size());
    for (const GlyphEntry& entry : glyphs.distinct) {
        bytes.push_back(EncodeLayout(entry.dots, layout));
    }
    return bytes;
}

void WriteTableText(const GlyphSequence& glyphs, const WriterOptions& options, TextSink& sink) {
    // What the extract command puts in the output box, made once for each distinct glyph.
    std::vector<std::string> blocks(glyphs.distinct.size());
    // An empty block marks a glyph that has not been formatted yet. For a text whose order is 0,
    // 1, 0 the third step finds block 0 filled and only puts it again.
    for (std::size_t i = 0; i < glyphs.order.size(); ++i) {
        std::string& block = blocks[glyphs.order[i]];
        if (block.empty()) {
            block = options.syntax == OutputSyntax::kAsm ? "DB " : "";
            block +=
                FormatTable(EncodeLayout(glyphs.distinct[glyphs.order[i]].dots, options.layout),
                            options.syntax);
        }
        // Blocks are parted by a blank line, written before every block but the first, so the text
        // ends with a single line break and not with an empty line.
        if (i > 0) {
            sink.Put("\r\n\r\n");
        }
        sink.Put(block);
    }
    sink.Put("\r\n");
}

// The qualifier of the table: code space under SDCC and Keil C51, and `fallback` on any
// other compiler.
std::string CodeMacro(std::string_view fallback) {
    // With an empty fallback the macro stands after "const unsigned char" and may expand to
    // nothing; with "const" it stands in front of a type and has to supply the qualifier itself on
    // an ordinary compiler. The outer #ifndef lets a project define the macro beforehand and lets
    // several generated files meet in one translation unit without defining it twice.
    return std::string(
               "#ifndef KESTROVA_CODE\n"
               "#if defined(__SDCC) || defined(SDCC)\n"
               "#define KESTROVA_CODE __code\n"
               "#elif defined(__C51__) || defined(__CX51__)\n"
               "#define KESTROVA_CODE code\n"
               "#else\n"
               "#define KESTROVA_CODE") +
           (fallback.empty() ? "" : " ") + std::string(fallback) +
           "\n"
           "#endif\n"
           "#endif\n";
}

// Appends the comment above a glyph: its name and code, and its picture when asked for.
void AppendCComment(std::string& text, const GlyphEntry& entry, bool art, std::string_view indent) {
    text += indent;
    text += "/* ";
    text += CharacterNote(entry);
    text += ", ";
    text += CodeNote(entry);
    // Without a picture the comment closes on its own line. With one it stays open across all the
    // rows and is closed after them; the rows hold only spaces, '#' and '.', so none of them can
    // end it early.
    if (!art) {
        text += " */\n";
        return;
    }
    text += '\n';
    // Three spaces after the indent put the dots under the text that follows the opening mark.
    std::string prefix(indent);
    prefix += "   ";
    AppendArt(text, entry.dots, prefix);
    text += indent;
    text += "*/\n";
}

// An assembler comment ends with its line, so each row of the picture carries its own semicolon,
// unlike the C form, where one pair of marks encloses them all.
void AppendAsmComment(std::string& text, const GlyphEntry& entry, bool art) {
    text += "; ";
    text += CharacterNote(entry);
    text += ", ";
    text += CodeNote(entry);
    text += '\n';
    if (art) {
        AppendArt(text, entry.dots, "; ");
    }
}

void WriteCPlain(const GlyphSequence& glyphs, const WriterOptions& options,
                 const std::vector<GlyphBytes>& bytes, TextSink& sink) {
    // The glyphs are written as numbers only, never as characters in string literals, so
    // the source file's own encoding cannot change them.
    sink.Put("/* " + Heading(glyphs.order.size(), options.layout, GlyphsGeometry(glyphs)) +
             " */\n\n");
    // The arrays below already say const, so the macro is left empty where the compiler is neither
    // SDCC nor Keil C51.
    sink.Put(CodeMacro(""));
    // The comment line, then what follows the array's name, for each distinct glyph.
    std::vector<std::pair<std::string, std::string>> parts(glyphs.distinct.size());
    // One array is written for each position of the text, repeats included. For the order 0, 1, 0
    // the arrays are glyph_0, glyph_1 and glyph_2, and the last has the same comment and bytes as
    // the first. Only the number in the name belongs to the position, which is why the cached text
    // is kept in two parts around it.
    for (std::size_t i = 0; i < glyphs.order.size(); ++i) {
        auto& [note, body] = parts[glyphs.order[i]];
        // The note starts with a line break once it is made, so an empty one can only mean that
        // this glyph has not been met yet.
        if (note.empty()) {
            const std::uint32_t g = glyphs.order[i];
            note = "\n";
            AppendCComment(note, glyphs.distinct[g], options.art, "");
            const std::size_t first = FirstLineBytes(bytes[g]);
            body = "[" + std::to_string(bytes[g].size()) + "] = {\n    " +
                   ByteList(bytes[g].data(), first, false) + ",\n    " +
                   ByteList(bytes[g].data() + first, bytes[g].size() - first, false) + "\n};\n";
        }
        sink.Put(note);
        // Note, name and body join into one definition: the note ends its own line, and the body
        // continues the name with the size in brackets, such as "[32] = {".
        sink.Put("const unsigned char KESTROVA_CODE glyph_" + std::to_string(i));
        sink.Put(body);
    }
}

void WriteCIndexed(const GlyphSequence& glyphs, const WriterOptions& options,
                   const std::vector<TableRecord>& records, const std::vector<GlyphBytes>& bytes,
                   TextSink& sink) {
    // A GB2312 key is at most FFFF and fits an unsigned short. Code points go up to 10FFFF, past
    // the 16 bits that C promises for a short or an int, so they need unsigned long and the "ul"
    // suffix on the constant.
    const bool gb = options.index == IndexKind::Gb2312;
    const GlyphGeometry geometry = GlyphsGeometry(glyphs);
    const std::string tableBytes = std::to_string(BytesPerGlyph(geometry, options.layout));
    const std::vector<std::string> heading = IndexedHeading(records.size(), options, geometry);
    // All heading lines share one block comment: the first opens it, the last closes it, and those
    // between are indented to line up.
    for (std::size_t i = 0; i < heading.size(); ++i) {
        sink.Put((i == 0 ? "/* " : "   ") + heading[i] +
                 (i + 1 < heading.size() ? "\n" : " */\n\n"));
    }
    // Here the macro stands in front of the type with no const beside it, so on other compilers it
    // has to expand to const.
    sink.Put(CodeMacro("const"));
    sink.Put("\n/* One glyph: its key and its " + tableBytes +
             " bytes. */\n"
             "typedef struct {\n    " +
             (gb ? "unsigned short" : "unsigned long") +
             " key;\n"
             "    unsigned char bits[" +
             tableBytes +
             "];\n"
             "} kestrova_glyph;\n\n"
             "#define KESTROVA_GLYPH_COUNT " +
             std::to_string(records.size()) +
             "u\n\n"
             "KESTROVA_CODE unsigned int kestrova_glyph_count = KESTROVA_GLYPH_COUNT;\n\n"
             "KESTROVA_CODE kestrova_glyph kestrova_glyphs[KESTROVA_GLYPH_COUNT] = {\n");
    std::string text;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const TableRecord& r = records[i];
        // The record's glyph number leads to the bytes and to the entry for the comment alike. The
        // records arrive sorted by key, and writing them in that order is what makes the heading's
        // promise of ascending keys true.
        const GlyphBytes& b = bytes[r.glyph];
        const std::size_t first = FirstLineBytes(b);
        text.clear();
        AppendCComment(text, glyphs.distinct[r.glyph], options.art, "    ");
        text += "    {0x";
        // Four digits hold a two-byte code, as in 0xD6D0; six hold every code point up to 10FFFF,
        // as in 0x00554Aul.
        text += Hex(r.key, gb ? 4 : 6);
        text += gb ? ", {\n        " : "ul, {\n        ";
        AppendBytes(text, b.data(), first, false);
        text += ",\n        ";
        AppendBytes(text, b.data() + first, b.size() - first, false);
        // Of the two braces the inner one closes `bits` and the outer one the record. The last
        // record goes without a comma.
        text += i + 1 < records.size() ? "}},\n" : "}}\n";
        sink.Put(text);
    }
    sink.Put("};\n");
}

// The last line of an Intel-syntax file: A51 and MCU 8051 IDE end the source there (MCU 8051
// IDE warns of a file without it). sdas8051 needs none.
constexpr std::string_view kAsmEnd = "\n        END\n";

// The label of the i-th glyph of an assembler table without an index: in sdas the one a C
// file's glyph_<n> has under SDCC, so that C code can name it.
void PutGlyphLabel(std::size_t i, bool sdas, TextSink& sink) {
    // Neither form ends the label: the colon and line break are the first characters of the body
    // that the caller puts next. SDCC puts an underscore before C names, so "_glyph_0" is what C
    // code reaches as glyph_0, and .globl makes it visible to other modules.
    if (sdas) {
        const std::string label = "_glyph_" + std::to_string(i);
        sink.Put("        .globl  " + label + "\n" + label);
    } else {
        sink.Put("GLYPH_" + std::to_string(i));
    }
}

void WriteAsmPlain(const GlyphSequence& glyphs, const WriterOptions& options,
                   const std::vector<GlyphBytes>& bytes, bool sdas, TextSink& sink) {
    sink.Put("; " + Heading(glyphs.order.size(), options.layout, GlyphsGeometry(glyphs)) + "\n");
    // The directive also tells the two dialects' byte spellings apart further down: every byte
    // list here is made with !sdas, so DB lines get assembler tokens and .db lines get C tokens.
    const std::string db = sdas ? "        .db     " : "        DB      ";
    if (sdas) {
        sink.Put("\n        .module kestrova_glyphs\n        .area   CSEG    (CODE)\n");
    }
    std::vector<std::pair<std::string, std::string>> parts(glyphs.distinct.size());
    for (std::size_t i = 0; i < glyphs.order.size(); ++i) {
        // As in the C writer, the text is built at a glyph's first use and put again at each
        // repeat, with the label between the two parts carrying the position. The body begins with
        // ":\n", which completes the label.
        auto& [note, body] = parts[glyphs.order[i]];
        if (note.empty()) {
            const std::uint32_t g = glyphs.order[i];
            note = "\n";
            AppendAsmComment(note, glyphs.distinct[g], options.art);
            const std::size_t first = FirstLineBytes(bytes[g]);
            body = ":\n" + db + ByteList(bytes[g].data(), first, !sdas) + "\n" + db +
                   ByteList(bytes[g].data() + first, bytes[g].size() - first, !sdas) + "\n";
        }
        sink.Put(note);
        PutGlyphLabel(i, sdas, sink);
        sink.Put(body);
    }
    if (!sdas) {
        sink.Put(kAsmEnd);
    }
}

// The start of an indexed assembler table: the sdas module and its global labels (the bits'
// too for a table of two widths), the table's label and its count in two bytes, high first.
void PutAsmIndexStart(std::size_t records, bool sdas, bool withBits, const std::string& db,
                      TextSink& sink) {
    // The narrowing loses nothing, because Prepare refuses more than 65,535 records for the
    // assembler formats. A count of 300 is 012C and is written as 01, 2C.
    const auto count = static_cast<std::uint16_t>(records);
    const std::uint8_t countBytes[2] = {static_cast<std::uint8_t>(count >> 8),
                                        static_cast<std::uint8_t>(count)};
    if (sdas) {
        sink.Put(std::string("        .module kestrova_glyphs\n"
                             "        .area   CSEG    (CODE)\n"
                             "        .globl  _kestrova_glyphs\n") +
                 (withBits ? "        .globl  _kestrova_bits\n" : "") + "_kestrova_glyphs:\n");
    } else {
        sink.Put("KESTROVA_GLYPHS:\n");
    }
    // The count stands directly at the table's label, so a program reads two bytes there and finds
    // the first record right behind them.
    sink.Put(db + ByteList(countBytes, 2, !sdas) + "\n");
}

void WriteAsmIndexed(const GlyphSequence& glyphs, const WriterOptions& options,
                     const std::vector<TableRecord>& records, const std::vector<GlyphBytes>& bytes,
                     bool sdas, TextSink& sink) {
    const std::string db = sdas ? "        .db     " : "        DB      ";
    const GlyphGeometry geometry = GlyphsGeometry(glyphs);
    for (const std::string& line : IndexedHeading(records.size(), options, geometry)) {
        sink.Put("; " + line + "\n");
    }
    sink.Put(
        "; The count in two bytes, high byte first; then for each glyph its key, high byte "
        "first, and its " +
        std::to_string(BytesPerGlyph(geometry, options.layout)) + " bytes.\n\n");
    // The records that follow are all of one length, so record i can be reached by arithmetic:
    // with two-byte keys at 16 x 16 each takes 2 + 32 = 34 bytes and begins 2 + 34 * i bytes after
    // the label. Any byte added to a record changes that stride, the explanation put above and
    // MeasureTable.
    PutAsmIndexStart(records.size(), sdas, false, db, sink);
    std::string text;
    for (const TableRecord& r : records) {
        const GlyphBytes& b = bytes[r.glyph];
        const std::vector<std::uint8_t> key = KeyBytes(r.key, options.index);
        // Starts the record afresh in the reused string and sets it apart from the one before by a
        // blank line.
        text.assign("\n");
        AppendAsmComment(text, glyphs.distinct[r.glyph], options.art);
        text += db;
        AppendBytes(text, key.data(), key.size(), !sdas);
        text += '\n';
        const std::size_t first = FirstLineBytes(b);
        text += db;
        AppendBytes(text, b.data(), first, !sdas);
        text += '\n';
        text += db;
        AppendBytes(text, b.data() + first, b.size() - first, !sdas);
        text += '\n';
        sink.Put(text);
    }
    if (!sdas) {
        sink.Put(kAsmEnd);
    }
}

// Collects bytes into pieces of a fixed size for a sink, so that a file of any length is
// written without being held whole.
class ChunkedPut {
  public:
    explicit ChunkedPut(TextSink& sink) : sink_(sink) { buffer_.reserve(kChunk); }
    // What is left below a full piece is written here, so an object has to go out of scope before
    // anything else may follow its bytes in the same sink, and the sink has to outlive it.
    ~ChunkedPut() { Flush(); }
    // A copy would hold the same pending bytes and flush them a second time when destroyed.
    ChunkedPut(const ChunkedPut&) = delete;
    ChunkedPut& operator=(const ChunkedPut&) = delete;

    void Append(const std::uint8_t* bytes, std::size_t count) {
        // The string is used as a plain byte buffer: the length is given, so zero bytes are kept
        // and do not end the data.
        buffer_.append(reinterpret_cast<const char*>(bytes), count);
        // The test comes after appending, so a piece may be longer than 64 KiB by less than the
        // last run of bytes. Runs are not split across two pieces.
        if (buffer_.size() >= kChunk) {
            Flush();
        }
    }
    void Flush() {
        // An empty buffer puts nothing, which makes it harmless for the destructor to run right
        // after a full piece has gone out.
        if (!buffer_.empty()) {
            sink_.Put(buffer_);
            buffer_.clear();
        }
    }

  private:
    static constexpr std::size_t kChunk = std::size_t{64} << 10;
    TextSink& sink_;
    std::string buffer_;
};

// A mixed table: full-width glyphs beside half-width ones, each record with its width.

// "6 glyphs: 4 of 24 x 24 dots, 72 bytes each, and 2 of 12 x 24 dots, 36 bytes each".
std::string MixedSizeNote(std::size_t full, std::size_t half, const TableGeometry& geometry,
                          const TableLayout& layout) {
    // Reads geometry.half without a test, so the geometry has to be a mixed one.
    const std::size_t count = full + half;
    return std::to_string(count) + (count == 1 ? " glyph: " : " glyphs: ") + std::to_string(full) +
           " of " + GlyphSizeNote(geometry.full, layout) + ", and " + std::to_string(half) +
           " of " + GlyphSizeNote(*geometry.half, layout);
}

bool IsHalfWidth(const GlyphEntry& entry, const TableGeometry& geometry) {
    // An optional without a value equals no geometry, so in a table of one size this is false for
    // every glyph.
    return entry.dots.Geometry() == geometry.half;
}

// The full-width and half-width glyphs among the records (the characters of the text
// without an index).
std::pair<std::size_t, std::size_t> CountWidths(const GlyphSequence& glyphs,
                                                const std::vector<std::uint32_t>& glyphOrder,
                                                const TableGeometry& geometry) {
    // Only the half-width glyphs are counted and the rest are taken as full-width. That holds
    // because GlyphsTableGeometry accepts no third size.
    std::size_t half = 0;
    for (const std::uint32_t g : glyphOrder) {
        half += IsHalfWidth(glyphs.distinct[g], geometry) ? 1 : 0;
    }
    return {glyphOrder.size() - half, half};
}

// Brings the records into the form of a text's order, a list of glyph numbers, so that CountWidths
// serves both keyed tables and plain ones.
std::vector<std::uint32_t> RecordGlyphs(const std::vector<TableRecord>& records) {
    std::vector<std::uint32_t> order;
    order.reserve(records.size());
    for (const TableRecord& r : records) {
        order.push_back(r.glyph);
    }
    return order;
}

// Where each record's bytes begin, counted from the first record's, and after the last.
std::vector<std::size_t> Offsets(const std::vector<TableRecord>& records,
                                 const std::vector<GlyphBytes>& bytes) {
    // Records of 72, 36 and 72 bytes give 0, 72, 108 and 180. The extra entry at the end is the
    // total, and it is there even without records, as a single 0, so back() can be read in every
    // case.
    std::vector<std::size_t> offsets;
    offsets.reserve(records.size() + 1);
    std::size_t at = 0;
    for (const TableRecord& r : records) {
        offsets.push_back(at);
        at += bytes[r.glyph].size();
    }
    offsets.push_back(at);
    return offsets;
}

// The offset of a record of an assembler table is two bytes, of a C table an unsigned short
// unless a record's bytes begin past it.
constexpr std::size_t kShortOffset = 0xFFFF;

// The index lines of a mixed table's heading: how a record is found and how wide it is.
std::vector<std::string> MixedIndexedHeading(std::size_t full, std::size_t half,
                                             const WriterOptions& options,
                                             const TableGeometry& geometry) {
    std::vector<std::string> heading = IndexedHeading(full + half, options, geometry.full);
    // Replaces the line that names one glyph size; the other lines hold for both widths.
    heading.back() = MixedSizeNote(full, half, geometry, options.layout) +
                     ", one per character, in ascending order of the key";
    return heading;
}

// A table's bytes on two lines after `indent`, as FormatTable splits them; in a C initializer
// (`cArray`) each line ends with a comma but the table's last.
void AppendTwoLines(std::string& text, const GlyphBytes& b, std::string_view indent, bool asmTokens,
                    bool cArray, bool last) {
    // In the assembler writers `indent` is the DB or .db directive itself, so each of the two
    // lines is a complete statement. `last` has an effect only in a C initializer, where it drops
    // the comma after the final byte.
    const std::size_t first = FirstLineBytes(b);
    text += indent;
    AppendBytes(text, b.data(), first, asmTokens);
    text += cArray ? ",\n" : "\n";
    text += indent;
    AppendBytes(text, b.data() + first, b.size() - first, asmTokens);
    text += cArray && !last ? ",\n" : "\n";
}

void WriteCPlainMixed(const GlyphSequence& glyphs, const WriterOptions& options,
                      const TableGeometry& geometry, const std::vector<GlyphBytes>& bytes,
                      TextSink& sink) {
    const auto [full, half] = CountWidths(glyphs, glyphs.order, geometry);
    sink.Put("/* " + MixedSizeNote(full, half, geometry, options.layout) + ", " +
             LayoutNote(options.layout, geometry.full, false) +
             "; made by kestrova-table.\n"
             "   Each array is one glyph of the text, GLYPH_<n>_WIDTH its width in dots. */\n\n");
    sink.Put(CodeMacro(""));
    sink.Put("\n#define KESTROVA_GLYPH_HEIGHT " + std::to_string(geometry.full.height) + "u\n");
    std::vector<std::pair<std::string, std::string>> parts(glyphs.distinct.size());
    for (std::size_t i = 0; i < glyphs.order.size(); ++i) {
        // The glyph's text is shared by its repeats, but the width macro and the array name are
        // made for each position: in the order 0, 1, 0 both GLYPH_0_WIDTH and GLYPH_2_WIDTH are
        // defined, with equal values. The height is common to both sizes and is defined once
        // above.
        const std::uint32_t g = glyphs.order[i];
        auto& [note, body] = parts[g];
        if (note.empty()) {
            note = "\n";
            AppendCComment(note, glyphs.distinct[g], options.art, "");
            body = "[" + std::to_string(bytes[g].size()) + "] = {\n";
            AppendTwoLines(body, bytes[g], "    ", false, true, true);
            body += "};\n";
        }
        const std::string n = std::to_string(i);
        sink.Put(note);
        sink.Put("#define GLYPH_" + n + "_WIDTH " +
                 std::to_string(glyphs.distinct[g].dots.Width()) +
                 "u\nconst unsigned char KESTROVA_CODE glyph_" + n);
        sink.Put(body);
    }
}

void WriteCIndexedMixed(const GlyphSequence& glyphs, const WriterOptions& options,
                        const TableGeometry& geometry, const std::vector<TableRecord>& records,
                        const std::vector<GlyphBytes>& bytes, TextSink& sink) {
    // Glyphs of two sizes do not fit one struct with a fixed `bits` member, so this table is
    // split: kestrova_glyphs holds key, width and offset in records of equal size, and
    // kestrova_bits holds all the bytes. Both are written in the order of the records, the order
    // in which Offsets counts.
    const bool gb = options.index == IndexKind::Gb2312;
    const auto [full, half] = CountWidths(glyphs, RecordGlyphs(records), geometry);
    const std::vector<std::string> heading = MixedIndexedHeading(full, half, options, geometry);
    for (std::size_t i = 0; i < heading.size(); ++i) {
        sink.Put((i == 0 ? "/* " : "   ") + heading[i] +
                 (i + 1 < heading.size() ? "\n" : " */\n\n"));
    }
    const std::vector<std::size_t> offsets = Offsets(records, bytes);
    // What has to fit is where the last record begins, not where it ends, so a table somewhat
    // longer than 65,535 bytes can still use short offsets. The test for no records comes first
    // because size() - 1 would wrap around.
    const bool shortOffsets = records.empty() || offsets[records.size() - 1] <= kShortOffset;
    const std::string fullWidth = std::to_string(geometry.full.width);
    const std::string halfWidth = std::to_string(geometry.half->width);
    sink.Put(CodeMacro("const"));
    sink.Put("\n/* One glyph: its key, its width in dots (" + fullWidth + ", or " + halfWidth +
             " for a half-width glyph) and where its bytes\n"
             "   begin in kestrova_bits (" +
             std::to_string(BytesPerGlyph(geometry.full, options.layout)) +
             " bytes at a width of " + fullWidth + ", " +
             std::to_string(BytesPerGlyph(*geometry.half, options.layout)) + " at " + halfWidth +
             "). */\n"
             "typedef struct {\n    " +
             (gb ? "unsigned short" : "unsigned long") +
             " key;\n"
             "    unsigned char width;\n    " +
             (shortOffsets ? "unsigned short" : "unsigned long") +
             " offset;\n"
             "} kestrova_glyph;\n\n"
             "#define KESTROVA_GLYPH_COUNT " +
             std::to_string(records.size()) +
             "u\n"
             "#define KESTROVA_GLYPH_HEIGHT " +
             std::to_string(geometry.full.height) +
             "u\n"
             "#define KESTROVA_FULL_WIDTH " +
             fullWidth +
             "u\n"
             "#define KESTROVA_HALF_WIDTH " +
             halfWidth +
             "u\n\n"
             "KESTROVA_CODE unsigned int kestrova_glyph_count = KESTROVA_GLYPH_COUNT;\n\n"
             "KESTROVA_CODE kestrova_glyph kestrova_glyphs[KESTROVA_GLYPH_COUNT] = {\n");
    std::string text;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const TableRecord& r = records[i];
        text.clear();
        // The picture is left out here whatever the options say; it goes with the bytes in
        // kestrova_bits, so that it appears once.
        AppendCComment(text, glyphs.distinct[r.glyph], false, "    ");
        text += "    {0x";
        text += Hex(r.key, gb ? 4 : 6);
        text += gb ? ", " : "ul, ";
        text += std::to_string(glyphs.distinct[r.glyph].dots.Width());
        text += ", ";
        text += std::to_string(offsets[i]);
        text += i + 1 < records.size() ? "},\n" : "}\n";
        sink.Put(text);
    }
    // C has no arrays of length zero, so without records the array is declared with one element
    // and the closing line supplies a single 0 for it.
    sink.Put(
        "};\n\n/* The glyphs' bytes, in the order of their records. */\n"
        "KESTROVA_CODE unsigned char kestrova_bits[" +
        std::to_string(std::max<std::size_t>(offsets.back(), 1)) + "] = {\n");
    for (std::size_t i = 0; i < records.size(); ++i) {
        const TableRecord& r = records[i];
        text.clear();
        AppendCComment(text, glyphs.distinct[r.glyph], options.art, "    ");
        // The comma is left off only after the last record's second line; every other line of the
        // array is followed by more numbers.
        AppendTwoLines(text, bytes[r.glyph], "    ", false, true, i + 1 == records.size());
        sink.Put(text);
    }
    sink.Put(records.empty() ? "    0\n};\n" : "};\n");
}

void WriteAsmPlainMixed(const GlyphSequence& glyphs, const WriterOptions& options,
                        const TableGeometry& geometry, const std::vector<GlyphBytes>& bytes,
                        bool sdas, TextSink& sink) {
    const auto [full, half] = CountWidths(glyphs, glyphs.order, geometry);
    sink.Put("; " + MixedSizeNote(full, half, geometry, options.layout) + ", " +
             LayoutNote(options.layout, geometry.full, false) +
             "; made by kestrova-table.\n"
             "; Each glyph: at its label its width in dots in one byte, then its bytes.\n");
    const std::string db = sdas ? "        .db     " : "        DB      ";
    if (sdas) {
        sink.Put("\n        .module kestrova_glyphs\n        .area   CSEG    (CODE)\n");
    }
    std::vector<std::pair<std::string, std::string>> parts(glyphs.distinct.size());
    for (std::size_t i = 0; i < glyphs.order.size(); ++i) {
        const std::uint32_t g = glyphs.order[i];
        auto& [note, body] = parts[g];
        if (note.empty()) {
            note = "\n";
            AppendAsmComment(note, glyphs.distinct[g], options.art);
            // The width goes in one byte at the label, in front of the glyph's bytes: a 24-dot
            // glyph starts with 24, a 12-dot one with 12. A reader has to step over this byte to
            // reach the dots, and MeasureGlyphTable counts it for each glyph.
            const auto width = static_cast<std::uint8_t>(glyphs.distinct[g].dots.Width());
            body = ":\n" + db + ByteList(&width, 1, !sdas) + "\n";
            AppendTwoLines(body, bytes[g], db, !sdas, false, true);
        }
        sink.Put(note);
        PutGlyphLabel(i, sdas, sink);
        sink.Put(body);
    }
    if (!sdas) {
        sink.Put(kAsmEnd);
    }
}

void WriteAsmIndexedMixed(const GlyphSequence& glyphs, const WriterOptions& options,
                          const TableGeometry& geometry, const std::vector<TableRecord>& records,
                          const std::vector<GlyphBytes>& bytes, bool sdas, TextSink& sink) {
    const std::string db = sdas ? "        .db     " : "        DB      ";
    const std::string bitsLabel = sdas ? "_kestrova_bits" : "KESTROVA_BITS";
    const auto [full, half] = CountWidths(glyphs, RecordGlyphs(records), geometry);
    for (const std::string& line : MixedIndexedHeading(full, half, options, geometry)) {
        sink.Put("; " + line + "\n");
    }
    sink.Put(
        "; The count in two bytes, high byte first; then for each glyph its key, high byte "
        "first,\n; its width in dots in one byte (" +
        std::to_string(geometry.full.width) + ", or " + std::to_string(geometry.half->width) +
        " for a half-width glyph) and where its bytes begin, counted\n; from " + bitsLabel +
        ", in two bytes, high byte first (" +
        std::to_string(BytesPerGlyph(geometry.full, options.layout)) + " bytes at a width of " +
        std::to_string(geometry.full.width) + ", " +
        std::to_string(BytesPerGlyph(*geometry.half, options.layout)) + " at " +
        std::to_string(geometry.half->width) + ").\n\n");
    // Passes true for the bits, so that in sdas the second label is exported along with the first.
    PutAsmIndexStart(records.size(), sdas, true, db, sink);
    const std::vector<std::size_t> offsets = Offsets(records, bytes);
    std::string text;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const TableRecord& r = records[i];
        const std::vector<std::uint8_t> key = KeyBytes(r.key, options.index);
        // Width, then the offset with its high byte first: a 12-dot glyph at offset 300 gives 0C,
        // 01, 2C. Two bytes are enough because Prepare has refused any table whose last record
        // begins past 65,535. With a two-byte key each record is 5 bytes, so record i begins 2 + 5
        // * i bytes after the table's label.
        const std::uint8_t place[3] = {
            static_cast<std::uint8_t>(glyphs.distinct[r.glyph].dots.Width()),
            static_cast<std::uint8_t>(offsets[i] >> 8), static_cast<std::uint8_t>(offsets[i])};
        text.assign("\n");
        AppendAsmComment(text, glyphs.distinct[r.glyph], false);
        text += db;
        AppendBytes(text, key.data(), key.size(), !sdas);
        text += '\n';
        text += db;
        AppendBytes(text, place, 3, !sdas);
        text += '\n';
        sink.Put(text);
    }
    // Offset 0 is this label, not the start of the table, so the count and the records in front of
    // it are not part of any offset.
    sink.Put("\n" + bitsLabel + ":\n");
    for (const TableRecord& r : records) {
        text.assign("\n");
        AppendAsmComment(text, glyphs.distinct[r.glyph], options.art);
        AppendTwoLines(text, bytes[r.glyph], db, !sdas, false, true);
        sink.Put(text);
    }
    if (!sdas) {
        sink.Put(kAsmEnd);
    }
}

// A mixed binary table's index: per record its key, its width and the offset of its bytes
// in the glyph file, four bytes high first.
void WriteBinMixedIndex(const GlyphSequence& glyphs, const std::vector<TableRecord>& records,
                        const std::vector<GlyphBytes>& bytes, IndexKind index, TextSink& keys) {
    // The offsets count from the start of the glyph file, which WriteBin fills in this same record
    // order; changing one order without the other would point keys at the wrong glyphs.
    const std::vector<std::size_t> offsets = Offsets(records, bytes);
    ChunkedPut keyData(keys);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const TableRecord& r = records[i];
        const std::vector<std::uint8_t> key = KeyBytes(r.key, index);
        keyData.Append(key.data(), key.size());
        const std::uint64_t at = offsets[i];
        // An offset of 70,000 is 00011170 and is written as 00, 01, 11, 70 after the width. A
        // record is thus 7 bytes with a GB2312 key and 9 with a code point.
        const std::uint8_t place[5] = {
            static_cast<std::uint8_t>(glyphs.distinct[r.glyph].dots.Width()),
            static_cast<std::uint8_t>(at >> 24), static_cast<std::uint8_t>(at >> 16),
            static_cast<std::uint8_t>(at >> 8), static_cast<std::uint8_t>(at)};
        keyData.Append(place, 5);
    }
}

// The glyphs' bytes in text order, or with an index in the records' order and their keys to
// `keys`.
void WriteBin(const GlyphSequence& glyphs, const std::vector<TableRecord>& records,
              const std::vector<GlyphBytes>& bytes, IndexKind index, bool mixed, TextSink& main,
              TextSink* keys) {
    {
        // The enclosing block ends this object, and with it flushes the last glyph bytes, before
        // the first key is written.
        ChunkedPut glyphData(main);
        if (index == IndexKind::None) {
            for (const std::uint32_t g : glyphs.order) {
                glyphData.Append(bytes[g].data(), bytes[g].size());
            }
        } else {
            for (const TableRecord& r : records) {
                glyphData.Append(bytes[r.glyph].data(), bytes[r.glyph].size());
            }
        }
    }
    if (keys != nullptr && index != IndexKind::None && mixed) {
        WriteBinMixedIndex(glyphs, records, bytes, index, *keys);
    } else if (keys != nullptr && index != IndexKind::None) {
        // With glyphs of one size the keys stand alone: the n-th key belongs to the n-th glyph,
        // whose place is n times the glyph size. That works only because both loops walk the
        // records in the same order.
        ChunkedPut keyData(*keys);
        for (const TableRecord& r : records) {
            const std::vector<std::uint8_t> key = KeyBytes(r.key, index);
            keyData.Append(key.data(), key.size());
        }
    }
}

// The writers of OutputFormats(), each with the records and options checked.
void WriteTable(const GlyphSequence& glyphs, const WriterOptions& options,
                const std::vector<TableRecord>&, TextSink& main, TextSink*) {
    // Works from the text's order alone; the records and the second sink are in the signature so
    // that every format's function has the same type.
    WriteTableText(glyphs, options, main);
}

void WriteC(const GlyphSequence& glyphs, const WriterOptions& options,
            const std::vector<TableRecord>& records, TextSink& main, TextSink*) {
    const std::vector<GlyphBytes> bytes = EncodeAll(glyphs, options.layout);
    const TableGeometry geometry = CheckedGeometry(glyphs);
    // Two questions choose the form: whether two widths occur and whether there is a key. The
    // widths are judged over all distinct glyphs, and the mixed writers may read geometry.half
    // only because they are reached through this test.
    if (geometry.Mixed() && options.index != IndexKind::None) {
        WriteCIndexedMixed(glyphs, options, geometry, records, bytes, main);
    } else if (geometry.Mixed()) {
        WriteCPlainMixed(glyphs, options, geometry, bytes, main);
    } else if (options.index != IndexKind::None) {
        WriteCIndexed(glyphs, options, records, bytes, main);
    } else {
        WriteCPlain(glyphs, options, bytes, main);
    }
}

// The dialect is a template argument and not a parameter, so that each of the two instances has
// the plain signature that the `write` field of OutputFormats() takes.
template <bool sdas>
void WriteAssembler(const GlyphSequence& glyphs, const WriterOptions& options,
                    const std::vector<TableRecord>& records, TextSink& main, TextSink*) {
    const std::vector<GlyphBytes> bytes = EncodeAll(glyphs, options.layout);
    const TableGeometry geometry = CheckedGeometry(glyphs);
    if (geometry.Mixed() && options.index != IndexKind::None) {
        WriteAsmIndexedMixed(glyphs, options, geometry, records, bytes, sdas, main);
    } else if (geometry.Mixed()) {
        WriteAsmPlainMixed(glyphs, options, geometry, bytes, sdas, main);
    } else if (options.index != IndexKind::None) {
        WriteAsmIndexed(glyphs, options, records, bytes, sdas, main);
    } else {
        WriteAsmPlain(glyphs, options, bytes, sdas, main);
    }
}

void WriteBinary(const GlyphSequence& glyphs, const WriterOptions& options,
                 const std::vector<TableRecord>& records, TextSink& main, TextSink* index) {
    // Two widths change only the index file here; the glyph file is the bare bytes one after
    // another either way.
    WriteBin(glyphs, records, EncodeAll(glyphs, options.layout), options.index,
             CheckedGeometry(glyphs).Mixed(), main, index);
}

// An assembler table's count of records is two bytes.
constexpr std::size_t kAssemblerRecords = 0xFFFF;

}  // namespace

const std::vector<OutputFormatInfo>& OutputFormats() {
    // Built at the first call and kept for the whole run, so references into it stay valid. The
    // first row is also what FormatInfo falls back on. A maxIndexed of 0 means no limit, and a
    // value other than 0 is taken elsewhere as the mark of an assembler format: MeasureGlyphTable
    // then adds width bytes and Prepare applies the two-byte offset limit. Giving another format a
    // limit would bring those rules with it.
    static const std::vector<OutputFormatInfo> formats = {
        {.format = OutputFormat::Table,
         .shortName = "table",
         .takesIndex = false,
         .takesArt = false,
         .indexInOwnFile = false,
         .inCodeSpace = false,
         .maxIndexed = 0,
         .caption = "",
         .filter = "",
         .suffix = "",
         .write = WriteTable},
        {.format = OutputFormat::C,
         .shortName = "c",
         .takesIndex = true,
         .takesArt = true,
         .indexInOwnFile = false,
         .inCodeSpace = true,
         .maxIndexed = 0,
         .caption = "C 源文件 (c)",
         .filter = "C 源文件 (*.c *.h)",
         .suffix = "c",
         .write = WriteC},
        {.format = OutputFormat::Asm,
         .shortName = "asm",
         .takesIndex = true,
         .takesArt = true,
         .indexInOwnFile = false,
         .inCodeSpace = true,
         .maxIndexed = kAssemblerRecords,
         .caption = "A51 汇编 (asm)",
         .filter = "汇编源文件 (*.asm *.a51 *.inc)",
         .suffix = "asm",
         .write = WriteAssembler<false>},
        {.format = OutputFormat::Sdas,
         .shortName = "sdas",
         .takesIndex = true,
         .takesArt = true,
         .indexInOwnFile = false,
         .inCodeSpace = true,
         .maxIndexed = kAssemblerRecords,
         .caption = "SDCC 汇编 (sdas)",
         .filter = "SDCC 汇编源文件 (*.asm *.s)",
         .suffix = "asm",
         .write = WriteAssembler<true>},
        {.format = OutputFormat::Bin,
         .shortName = "bin",
         .takesIndex = true,
         .takesArt = false,
         .indexInOwnFile = true,
         .inCodeSpace = false,
         .maxIndexed = 0,
         .caption = "二进制 (bin)",
         .filter = "二进制文件 (*.bin)",
         .suffix = "bin",
         .write = WriteBinary},
    };
    return formats;
}

const OutputFormatInfo& FormatInfo(OutputFormat format) {
    const std::vector<OutputFormatInfo>& formats = OutputFormats();
    const auto it =
        std::find_if(formats.begin(), formats.end(),
                     [format](const OutputFormatInfo& f) { return f.format == format; });
    // A value without a row gets the first one, the plain table, so the caller always has a row to
    // read.
    return it != formats.end() ? *it : formats.front();
}

std::string CodeNote(const GlyphEntry& entry) {
    const std::string& b = entry.cp936;
    if (entry.character.isEmpty()) {
        return "character not known";
    }
    // Asked before the length of the bytes is looked at, so a character judged to be outside the
    // code page is reported as such even when it has bytes.
    if (OutsideCodePage936(b, CodePointOf(entry))) {
        return "not in GB2312";
    }
    if (b.size() == 1) {
        // Made unsigned first, since a plain char may be negative from 80 up and would then pass
        // the test for a value below 80. The byte 41 reads "GB2312 41"; one from 80 up is named as
        // GBK only.
        const auto byte = static_cast<unsigned char>(b[0]);
        return byte < 0x80 ? "GB2312 " + Hex(byte, 2) : "GBK " + Hex(byte, 2) + ", not in GB2312";
    }
    if (b.size() == 2) {
        const DoubleByte pair{static_cast<std::uint8_t>(b[0]), static_cast<std::uint8_t>(b[1])};
        const std::string code = Hex(pair.lead, 2) + Hex(pair.trail, 2);
        // D6D0 reads "GB2312 D6D0"; a pair outside that set keeps its code but is marked as GBK,
        // so the reader can tell why a GB2312 font would lack it.
        return IsGb2312(pair) ? "GB2312 " + code : "GBK " + code + ", not in GB2312";
    }
    return "not in GB2312";
}

bool FormatTakesIndex(OutputFormat format) {
    return FormatInfo(format).takesIndex;
}

bool FormatTakesArt(OutputFormat format) {
    return FormatInfo(format).takesArt;
}

namespace {
// Serves both directions, IndexShortName and ParseIndexKind, so a name that is printed can be
// parsed again.
constexpr std::array<std::pair<IndexKind, const char*>, 3> kIndexNames = {{
    {IndexKind::None, "none"},
    {IndexKind::Gb2312, "gb2312"},
    {IndexKind::Unicode, "unicode"},
}};
}  // namespace

const char* FormatShortName(OutputFormat format) {
    return FormatInfo(format).shortName;
}

const char* IndexShortName(IndexKind index) {
    for (const auto& [k, name] : kIndexNames) {
        if (k == index) {
            return name;
        }
    }
    return "";
}

bool ParseOutputFormat(std::string_view shortName, OutputFormat& format) {
    // The comparison is exact, with no folding of case, and `format` keeps its old value when
    // nothing matches.
    for (const OutputFormatInfo& f : OutputFormats()) {
        if (shortName == f.shortName) {
            format = f.format;
            return true;
        }
    }
    return false;
}

bool ParseIndexKind(std::string_view shortName, IndexKind& index) {
    for (const auto& [k, name] : kIndexNames) {
        if (shortName == name) {
            index = k;
            return true;
        }
    }
    return false;
}

GlyphGeometry GlyphsGeometry(const GlyphSequence& glyphs) {
    // Without glyphs there is no size to read, so the standard one stands in and headings and
    // measurements still work. In a mixed text this is the size of whichever glyph comes first,
    // full or half.
    return glyphs.distinct.empty() ? kGlyph : glyphs.distinct.front().dots.Geometry();
}

bool GlyphsTableGeometry(const GlyphSequence& glyphs, TableGeometry& geometry, std::string& error) {
    const GlyphGeometry first = GlyphsGeometry(glyphs);
    // The first glyph's size is taken as the full one until a second size shows which of the two
    // it is.
    geometry = {first, std::nullopt};
    for (const GlyphEntry& entry : glyphs.distinct) {
        const GlyphGeometry g = entry.dots.Geometry();
        if (g == geometry.full || g == geometry.half) {
            continue;
        }
        // A second size pairs with the first as N x N and N/2 x N, whichever came first.
        const auto halfOf = [](const GlyphGeometry& full, const GlyphGeometry& half) {
            // 12 x 24 is the half of 24 x 24: the full glyph is square, the heights are equal and
            // 2 * 12 = 24. Doubling the half avoids a division that would round an odd width.
            return full.width == full.height && half.height == full.height &&
                   2 * half.width == full.width;
        };
        if (!geometry.half && halfOf(first, g)) {
            geometry.half = g;
        } else if (!geometry.half && halfOf(g, first)) {
            // The text began with the narrow size, so the two change places: 12 x 24 followed by
            // 24 x 24 still ends with 24 x 24 as `full`.
            geometry = {g, first};
        } else {
            error = "the glyphs are of two sizes, " + GeometryText(first) + " and " +
                    GeometryText(g) + "; a table holds glyphs of one size";
            return false;
        }
    }
    return true;
}

bool MakeRecords(const GlyphSequence& glyphs, IndexKind index, std::vector<TableRecord>& records,
                 std::string& error) {
    // Runs the other overload and passes on its message alone, for callers that need neither the
    // failure code nor the character.
    Failure failure;
    const bool made = MakeRecords(glyphs, index, records, failure);
    error = failure.message;
    return made;
}

bool MakeRecords(const GlyphSequence& glyphs, IndexKind index, std::vector<TableRecord>& records,
                 Failure& failure) {
    std::string error;
    // Takes `error` by reference, so the message has to be set before the call; the caller gets it
    // together with the code and the character concerned.
    const auto fail = [&](FailureCode code, char32_t character) {
        failure = {kExitNoGlyph, error, code, FailureValues{.character = character}};
        return false;
    };
    records.clear();
    // Without an index every position of the text becomes a record, repeats included, in text
    // order and with a key of 0. The check for equal keys below is not reached.
    if (index == IndexKind::None) {
        records.reserve(glyphs.order.size());
        for (const std::uint32_t g : glyphs.order) {
            records.push_back({0, g});
        }
        return true;
    }
    // Only the glyphs the text uses, each with its key.
    std::vector<bool> used(glyphs.distinct.size(), false);
    // `distinct` may hold glyphs that no position uses, and these must not turn into records.
    // Marking first and then walking `distinct` also gives each used glyph exactly one record,
    // however often the text repeats it.
    for (const std::uint32_t g : glyphs.order) {
        used[g] = true;
    }
    records.reserve(glyphs.distinct.size());
    for (std::size_t g = 0; g < glyphs.distinct.size(); ++g) {
        if (!used[g]) {
            continue;
        }
        const GlyphEntry& entry = glyphs.distinct[g];
        std::uint32_t key = 0;
        if (index == IndexKind::Unicode) {
            key = static_cast<std::uint32_t>(CodePointOf(entry));
        } else {
            const std::string& b = entry.cp936;
            // A key is one or two bytes long, so an entry with none or with more cannot have one.
            // One such character fails the whole table, and the records made so far are cleared so
            // that no partial list is left behind.
            const bool lacking =
                b.empty() || b.size() > 2 || OutsideCodePage936(b, CodePointOf(entry));
            if (lacking) {
                error = CharacterNote(entry) +
                        " is not in code page 936 and has no GB2312 key; use --index unicode";
                records.clear();
                return fail(FailureCode::kNoGb2312Key, CodePointOf(entry));
            }
            // D6 and D0 become D600 | D0 = D6D0; a single byte is its own key, as 41. The casts to
            // unsigned char matter: where char is signed, D0 would widen to a negative number and
            // set all the higher bits.
            key = b.size() == 1
                      ? static_cast<unsigned char>(b[0])
                      : (static_cast<std::uint32_t>(static_cast<unsigned char>(b[0])) << 8) |
                            static_cast<unsigned char>(b[1]);
        }
        records.push_back({key, static_cast<std::uint32_t>(g)});
    }
    // Ascending keys are what the tables' headings promise, and the check below depends on the
    // sort too: equal keys end up side by side, so comparing neighbours finds every pair.
    std::stable_sort(records.begin(), records.end(),
                     [](const TableRecord& a, const TableRecord& b) { return a.key < b.key; });
    // Two characters with one key could not both be found; the code page gives no such pair
    // to the characters it holds, but a key must never lead to two glyphs.
    for (std::size_t i = 1; i < records.size(); ++i) {
        if (records[i].key == records[i - 1].key) {
            error = CharacterNote(glyphs.distinct[records[i - 1].glyph]) + " and " +
                    CharacterNote(glyphs.distinct[records[i].glyph]) + " have the same key " +
                    Hex(records[i].key, 4) + "; use --index unicode";
            records.clear();
            failure = {kExitNoGlyph, error};
            return false;
        }
    }
    return true;
}

TableSize MeasureTable(std::size_t recordCount, const WriterOptions& options,
                       const GlyphGeometry& geometry) {
    TableSize size;
    size.glyphs = recordCount;
    // Without an index this is 0, so the index file of a binary table then measures 0 bytes with
    // no separate case.
    const std::size_t keyWidth = KeyWidth(options.index);
    const std::size_t bytesPerGlyph = BytesPerGlyph(geometry, options.layout);
    const OutputFormatInfo& format = FormatInfo(options.format);
    if (format.indexInOwnFile) {
        size.bytes = recordCount * bytesPerGlyph;
        size.indexBytes = recordCount * keyWidth;
    } else if (options.index == IndexKind::None || !format.takesIndex) {
        size.bytes = recordCount * bytesPerGlyph;
    } else {
        // The leading 2 is the count of records. Ten glyphs at 16 x 16 with two-byte keys take 2 +
        // 10 * (2 + 32) = 342 bytes.
        size.bytes = 2 + recordCount * (keyWidth + bytesPerGlyph);
    }
    return size;
}

TableSize MeasureGlyphTable(const GlyphSequence& glyphs, const WriterOptions& options) {
    TableGeometry geometry;
    std::string error;
    GlyphsTableGeometry(glyphs, geometry, error);
    const OutputFormatInfo& format = FormatInfo(options.format);
    // A format that takes no index is measured as if none had been asked for.
    const bool indexed = options.index != IndexKind::None && format.takesIndex;
    std::vector<TableRecord> records;
    if (indexed) {
        MakeRecords(glyphs, options.index, records, error);
    }
    if (!geometry.Mixed()) {
        // A keyed table holds each used character once and a plain one every position of the text,
        // so the two counts differ as soon as a character repeats.
        return MeasureTable(indexed ? records.size() : glyphs.order.size(), options, geometry.full);
    }
    const auto [full, half] = indexed ? CountWidths(glyphs, RecordGlyphs(records), geometry)
                                      : CountWidths(glyphs, glyphs.order, geometry);
    const std::size_t fullBytes = BytesPerGlyph(geometry.full, options.layout);
    const std::size_t halfBytes = BytesPerGlyph(*geometry.half, options.layout);
    const std::size_t bits = full * fullBytes + half * halfBytes;
    const std::size_t count = full + half;
    const std::size_t keyWidth = KeyWidth(options.index);
    TableSize size;
    size.glyphs = count;
    if (format.indexInOwnFile) {
        size.bytes = bits;
        // One width byte and four offset bytes are added to each key, as WriteBinMixedIndex writes
        // them.
        size.indexBytes = indexed ? count * (keyWidth + 5) : 0;
    } else if (!indexed) {
        // A width byte at each label of an assembler table.
        size.bytes = bits + (format.maxIndexed != 0 ? count : 0);
    } else {
        // The total less the last record's own bytes is where that record begins, the same value
        // as the next to last entry of Offsets.
        std::size_t lastOffset = 0;
        if (!records.empty()) {
            lastOffset =
                bits - (IsHalfWidth(glyphs.distinct[records.back().glyph], geometry) ? halfBytes
                                                                                     : fullBytes);
        }
        // Uses the same limit as WriteCIndexedMixed when it picks the type of `offset`; a change
        // there has to be repeated here.
        const std::size_t offsetBytes = lastOffset > kShortOffset ? 4 : 2;
        // Four glyphs of 72 bytes and two of 36 make 360 bytes of dots; with two-byte keys and
        // short offsets the table takes 2 + 6 * (2 + 1 + 2) + 360 = 392.
        size.bytes = 2 + count * (keyWidth + 1 + offsetBytes) + bits;
    }
    return size;
}

std::string SizeWarning(const TableSize& size, const WriterOptions& options) {
    // Only formats whose table is linked into a program's code space can bring the warning, and a
    // table of exactly the limit does not. The result is empty when there is nothing to say.
    if (!FormatInfo(options.format).inCodeSpace || size.bytes <= kCodeSpaceBytes) {
        return {};
    }
    return "warning: the table takes " + std::to_string(size.bytes) +
           " bytes, more than the 65536 bytes of an 8051's code space";
}

namespace {

// "c, asm, sdas or bin": the formats that take an index.
std::string IndexedFormatNames() {
    std::vector<std::string> names;
    for (const OutputFormatInfo& f : OutputFormats()) {
        if (f.takesIndex) {
            names.emplace_back(f.shortName);
        }
    }
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The word "or" stands before the last name and a comma before the others but the first,
        // so a new row with an index joins the sentence by itself.
        text += (i == 0 ? "" : (i + 1 == names.size() ? " or " : ", ")) + names[i];
    }
    return text;
}

// The checks of CheckGlyphTables, with the records of an indexed table.
bool Prepare(const GlyphSequence& glyphs, const WriterOptions& options, bool withIndexSink,
             std::vector<TableRecord>& records, std::string& error) {
    const bool indexed = options.index != IndexKind::None;
    const OutputFormatInfo& format = FormatInfo(options.format);
    TableGeometry geometry;
    // Comes first because everything after it, the writers included, takes for granted that the
    // glyphs have one size or a full and half pair.
    if (!GlyphsTableGeometry(glyphs, geometry, error)) {
        return false;
    }
    if (indexed && !format.takesIndex) {
        error = std::string("format ") + format.shortName + " takes no index: give --format " +
                IndexedFormatNames();
        return false;
    }
    // Asked before the records are made, so a missing key file is reported without the work of
    // building and sorting them.
    if (indexed && format.indexInOwnFile && !withIndexSink) {
        error = std::string("a ") + format.shortName +
                " file with an index needs a file for the keys: give --index-output FILE";
        return false;
    }
    // Without an index every writer follows the text's order itself: no records are made,
    // which for a long text would be as many as its characters.
    if (!indexed) {
        return true;
    }
    if (!MakeRecords(glyphs, options.index, records, error)) {
        return false;
    }
    // One record more than the limit would make the two-byte count in PutAsmIndexStart wrap around
    // to 0. Only keyed tables are limited, as a table without an index stores no count.
    if (format.maxIndexed != 0 && records.size() > format.maxIndexed) {
        error = std::to_string(records.size()) +
                " distinct characters are more than the two-byte count of an assembler table "
                "holds (" +
                std::to_string(format.maxIndexed) + ")";
        return false;
    }
    // A mixed assembler table finds a record's bytes by a two-byte offset.
    if (geometry.Mixed() && format.maxIndexed != 0) {
        std::size_t last = 0;
        // The last record is left out of the sum, because what has to fit is where it begins. With
        // 72 bytes for each glyph the 911th record begins at 65,520 and is accepted, while a 912th
        // would begin at 65,592 and is refused. Sizes are computed, not taken from encoded bytes,
        // as nothing has been encoded at this point.
        for (std::size_t i = 0; i + 1 < records.size(); ++i) {
            last += static_cast<std::size_t>(TableBytes(
                glyphs.distinct[records[i].glyph].dots.Geometry(), options.layout.scanMode));
        }
        if (last > kShortOffset) {
            error =
                "the glyphs' bytes are more than the two-byte offsets of an assembler table "
                "reach (65,535); give fewer characters or --format bin";
            records.clear();
            return false;
        }
    }
    return true;
}

}  // namespace

bool CheckGlyphTables(const GlyphSequence& glyphs, const WriterOptions& options, bool withIndexSink,
                      std::string& error) {
    // The records are made only for the checks and dropped. `withIndexSink` states whether a
    // second sink will be given to WriteGlyphTables, so the answer can be had before any output is
    // opened.
    std::vector<TableRecord> records;
    return Prepare(glyphs, options, withIndexSink, records, error);
}

bool WriteGlyphTables(const GlyphSequence& glyphs, const WriterOptions& options, TextSink& main,
                      TextSink* index, std::string& error) {
    std::vector<TableRecord> records;
    // Nothing reaches either sink until all checks have passed, so a failure leaves both without a
    // byte from this call.
    if (!Prepare(glyphs, options, index != nullptr, records, error)) {
        return false;
    }
    // The options are copied so that a request for pictures can be dropped for a format that has
    // no place for them; it is ignored and not reported as an error.
    WriterOptions effective = options;
    effective.art = options.art && FormatTakesArt(options.format);
    FormatInfo(options.format).write(glyphs, effective, records, main, index);
    return true;
}

}  // namespace kestrova
