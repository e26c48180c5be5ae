// kestrova-table's writer, then the table parser: every text the writer makes reads back as
// the glyphs and keys it holds.
//
// Input: byte 0 picks the options: bits 0-1 the format (table, c, asm, sdas), bits 2-3 the
// index (none, gb2312, unicode; 3 is none too), bit 4 the pictures (--art), bit 5 the syntax
// of the table format (asm, c51). Byte 1 picks the layout: modulo the 24 layouts and the
// presets, the layouts first. Byte 2 picks the glyphs' size: modulo 14, the sizes of
// kGlyphSizes from 16 on and then from 12, each at full width and then at half width (0 is
// 16 x 16, 1 is 8 x 16, 2 is 24 x 24, ..., 10 is 12 x 12, 13 is 7 x 14). Then each glyph in
// 3 + RecordSize bytes (missing bytes count as 0): three that pick its character, then its
// dots as a rows record of the size (32 bytes at 16 x 16, as the glyph library stores them;
// 72 at 24 x 24). A character that stands again is the same glyph again, as the tool loads a
// text; at most 64 glyphs are read.
// The character: byte 0 modulo 4 chooses printable ASCII (byte 1), a GB2312 double-byte code
// (bytes 1 and 2), any code point (all three bytes) or none (the entry --decode makes for a
// table without a key). A character the tool would refuse (a control, an invisible one, a
// surrogate) becomes printable ASCII.
//
// What must hold: the writer writes, or refuses with one line; what it writes parses, with the
// table size of the glyphs' size in the layout's scan mode, into exactly the records it wrote
// (one per character without an index, each distinct character once in ascending key order
// with one), each with the bytes of its glyph in the layout, which decode at that size to the
// glyph's dots, and with its key and the key's kind (a code page 936 code for gb2312, a code
// point for unicode), or no key without an index. A reader that knows the size but not the
// layout (ParseTables of the geometry) reads the same tables.

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "firmware/table_writer.h"
#include "firmware/text_input.h"
#include "fuzz_check.h"
#include "glyph/glyph_library.h"
#include "platform/code_page.h"
#include "render/glyph_renderer.h"
#include "table/table_layout.h"
#include "table/table_parser.h"

namespace kestrova {
namespace {

constexpr std::size_t kCharacterBytes = 3;
constexpr std::size_t kMaxGlyphs = 64;
constexpr std::size_t kGeometryCount = 2 * kGlyphSizes.size();

std::uint8_t At(const std::uint8_t* data, std::size_t size, std::size_t i) {
    return i < size ? data[i] : 0;
}

TableLayout LayoutOf(std::uint8_t pick) {
    const auto presets = DisplayPresets();
    const std::size_t at = pick % (kLayoutCount + presets.size());
    return at < kLayoutCount ? AllTableLayouts()[at] : presets[at - kLayoutCount].layout;
}

// The character of a glyph's three bytes, as one code point; an empty text for none.
QString CharacterOf(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2) {
    char32_t code = 0;
    switch (b0 % 4) {
        case 0:
            code = U' ' + b1 % 95u;
            break;
        case 1: {
            const char bytes[] = {static_cast<char>(0xA1 + b1 % 87),
                                  static_cast<char>(0xA1 + b2 % 94), '\0'};
            const QString text = platform::FromCp936(QByteArray(bytes));
            code = text.isEmpty() ? 0 : text.toUcs4().value(0);
            break;
        }
        case 2:
            code =
                ((static_cast<char32_t>(b0 >> 2) << 16) | (static_cast<char32_t>(b1) << 8) | b2) %
                0x110000;
            break;
        default:
            return {};
    }
    if (code == 0 || (code >= 0xD800 && code <= 0xDFFF) || UndrawableReason(code)) {
        code = U' ' + b1 % 95u;
    }
    return QString::fromUcs4(&code, 1);
}

// The size byte's glyph: 0 16 x 16, 1 8 x 16, 2 24 x 24, ... (see the top of the file).
GlyphGeometry GeometryOf(std::uint8_t pick) {
    const std::size_t at = pick % kGeometryCount;
    const int side = kGlyphSizes[(at / 2 + 2) % kGlyphSizes.size()];
    return at % 2 == 0 ? FullWidthGlyph(side) : HalfWidthGlyph(side);
}

GlyphSequence GlyphsOf(const std::uint8_t* data, std::size_t size, const GlyphGeometry& geometry) {
    GlyphSequence glyphs;
    const auto recordSize = static_cast<std::size_t>(geometry.RecordSize());
    const std::size_t glyphBytes = kCharacterBytes + recordSize;
    for (std::size_t at = 3; at < size && glyphs.order.size() < kMaxGlyphs; at += glyphBytes) {
        const QString character =
            CharacterOf(At(data, size, at), At(data, size, at + 1), At(data, size, at + 2));
        std::uint32_t index = 0;
        while (index < glyphs.distinct.size() && glyphs.distinct[index].character != character) {
            ++index;
        }
        if (index == glyphs.distinct.size()) {
            std::vector<std::uint8_t> record(recordSize);
            for (std::size_t i = 0; i < record.size(); ++i) {
                record[i] = At(data, size, at + kCharacterBytes + i);
            }
            glyphs.distinct.push_back({character,
                                       character.isEmpty() ? "" : FirstCharacterBytes(character),
                                       UnpackRows(record, geometry)});
        }
        glyphs.order.push_back(index);
    }
    return glyphs;
}

void CheckReadBack(const GlyphSequence& glyphs, const WriterOptions& options) {
    StringSink sink;
    std::string error;
    if (!WriteGlyphTables(glyphs, options, sink, nullptr, error)) {
        FUZZ_CHECK(!error.empty() && error.find('\n') == std::string::npos);
        FUZZ_CHECK(sink.Text().empty());
        return;
    }
    std::vector<TableRecord> records;
    FUZZ_CHECK(MakeRecords(glyphs,
                           options.format == OutputFormat::Table ? IndexKind::None : options.index,
                           records, error));
    const GlyphGeometry geometry = GlyphsGeometry(glyphs);
    const TableParseResult parsed =
        ParseTables(sink.Text(), TableBytes(geometry, options.layout.scanMode));
    if (!parsed.Ok()) {
        std::fprintf(stderr, "the writer's text does not read back: %s\n", parsed.error.c_str());
    }
    FUZZ_CHECK(parsed.Ok());
    FUZZ_CHECK(parsed.tables.size() == records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const ParsedTable& table = parsed.tables[i];
        const DotMatrix& dots = glyphs.distinct[records[i].glyph].dots;
        FUZZ_CHECK(std::ranges::equal(table.bytes, EncodeLayout(dots, options.layout)));
        FUZZ_CHECK(DecodeLayout(table.bytes, options.layout, geometry) == dots);
        switch (options.index) {
            case IndexKind::None:
                FUZZ_CHECK(!table.key);
                break;
            case IndexKind::Gb2312:
                FUZZ_CHECK(table.key == records[i].key);
                FUZZ_CHECK(table.keyKind == KeyKind::kCode936);
                break;
            case IndexKind::Unicode:
                FUZZ_CHECK(table.key == records[i].key);
                FUZZ_CHECK(table.keyKind == KeyKind::kCodePoint);
                break;
        }
    }
    FUZZ_CHECK(ParseTables(sink.Text(), geometry).tables == parsed.tables);
}

}  // namespace
}  // namespace kestrova

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrova;
    if (size < 2) {
        return 0;
    }
    static constexpr OutputFormat kFormats[] = {OutputFormat::Table, OutputFormat::C,
                                                OutputFormat::Asm, OutputFormat::Sdas};
    static constexpr IndexKind kIndexes[] = {IndexKind::None, IndexKind::Gb2312, IndexKind::Unicode,
                                             IndexKind::None};
    WriterOptions options;
    options.format = kFormats[data[0] & 3];
    options.index = kIndexes[(data[0] >> 2) & 3];
    options.art = (data[0] & 0x10) != 0;
    options.syntax = (data[0] & 0x20) != 0 ? OutputSyntax::kC51 : OutputSyntax::kAsm;
    options.layout = LayoutOf(data[1]);
    const GlyphSequence glyphs = GlyphsOf(data, size, GeometryOf(At(data, size, 2)));
    if (!glyphs.order.empty()) {
        CheckReadBack(glyphs, options);
    }
    return 0;
}
