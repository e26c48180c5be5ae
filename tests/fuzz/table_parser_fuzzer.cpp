// The table parser on arbitrary text. The whole input is parsed as a table text of 32 values
// a table, and of every other size a glyph's geometry and scan mode give (kGlyphSizes at full
// and half width); its first 35 bytes (missing bytes count as 0) also make one table, a key
// and a choice of spelling for a round trip, and byte 35 picks a size for a second round trip
// of that many bytes (the input's, repeated; modulo 14 the geometry, 16 x 16 first as in the
// table_read_back target, then modulo 6 the scan mode).
//
// What must hold for every input:
// - the result is either tables or a message, never both and never neither; a message is
//   short, one line and valid UTF-8, whatever bytes the text held;
// - every table's first line lies within the text, and has the values of its size;
// - LF and CR LF line ends give the same result;
// - read by geometry, a text gives the tables of the rows count where those read, and
//   otherwise tables of the columns count or a message;
// - a table written as Kestrova writes it (the window's ASM and C51 text, a C array, a
//   labelled DB pair, an indexed record after a count, a C record) reads back as its bytes,
//   with the key where there is one.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include <vector>

#include "fuzz_check.h"
#include "glyph/glyph_geometry.h"
#include "table/table_generator.h"
#include "table/table_layout.h"
#include "table/table_parser.h"

namespace kestrova {
namespace {

bool ValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80   ? 1
                             : lead < 0xC2 ? 0
                             : lead < 0xE0 ? 2
                             : lead < 0xF0 ? 3
                             : lead < 0xF5 ? 4
                                           : 0;
        if (length == 0 || i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

// The size byte's glyph: 0 16 x 16, 1 8 x 16, 2 24 x 24, ..., as table_read_back reads it.
GlyphGeometry GeometryOf(std::uint8_t pick) {
    const std::size_t at = pick % (2 * kGlyphSizes.size());
    const int side = kGlyphSizes[(at / 2 + 2) % kGlyphSizes.size()];
    return at % 2 == 0 ? FullWidthGlyph(side) : HalfWidthGlyph(side);
}

// Every table size of a glyph: each geometry's count by rows and by columns, once.
std::vector<int> EveryTableSize() {
    std::vector<int> sizes;
    for (std::uint8_t pick = 0; pick < 2 * kGlyphSizes.size(); ++pick) {
        for (const ScanMode mode : {ScanMode::kModeABCD, ScanMode::kModeColumns}) {
            const int size = TableBytes(GeometryOf(pick), mode);
            if (std::find(sizes.begin(), sizes.end(), size) == sizes.end()) {
                sizes.push_back(size);
            }
        }
    }
    return sizes;
}

void CheckResult(const TableParseResult& result, std::string_view text, int tableBytes) {
    FUZZ_CHECK(result.Ok() == result.error.empty());
    FUZZ_CHECK(result.Ok() != result.tables.empty());
    FUZZ_CHECK(result.error.size() < 200);
    FUZZ_CHECK(result.error.find_first_of("\r\n") == std::string::npos);
    FUZZ_CHECK(ValidUtf8(result.error));
    int lines = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
            ++lines;
        }
    }
    for (const ParsedTable& table : result.tables) {
        FUZZ_CHECK(table.firstLine >= 1 && table.firstLine <= lines);
        FUZZ_CHECK(table.bytes.size() == static_cast<std::size_t>(tableBytes));
    }
}

// The text read by geometry: the rows reading where it reads, else the columns reading's
// tables or either reading's message.
void CheckGeometryReading(std::string_view text, const GlyphGeometry& geometry) {
    const int byRows = TableBytes(geometry, ScanMode::kModeABCD);
    const int byColumns = TableBytes(geometry, ScanMode::kModeColumns);
    const TableParseResult result = ParseTables(text, geometry);
    const TableParseResult rows = ParseTables(text, byRows);
    if (rows.Ok() || byRows == byColumns) {
        FUZZ_CHECK(result.error == rows.error && result.tables == rows.tables);
        return;
    }
    const TableParseResult columns = ParseTables(text, byColumns);
    if (columns.Ok()) {
        FUZZ_CHECK(result.tables == columns.tables);
        return;
    }
    FUZZ_CHECK(result.tables.empty());
    FUZZ_CHECK(result.error == rows.error || result.error == columns.error);
}

std::string Hex2(unsigned value) {
    std::array<char, 8> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%02X", value & 0xFF);
    return buffer.data();
}

std::string AsmToken(unsigned value) {
    std::string token = value >= 0xA0 ? "0" : "";
    token += Hex2(value);
    return token += 'H';
}

std::string Joined(const std::vector<std::uint8_t>& bytes, bool assembler, std::size_t from,
                   std::size_t count) {
    std::string text;
    for (std::size_t i = from; i < from + count; ++i) {
        if (i > from) {
            text += ',';
        }
        text += assembler ? AsmToken(bytes[i]) : "0x" + Hex2(bytes[i]);
    }
    return text;
}

// A table of any size in one of six spellings, read back at its size.
void CheckRoundTrip(const std::vector<std::uint8_t>& bytes, std::uint16_t key, int spelling) {
    const std::size_t n = bytes.size();
    const std::size_t half = n / 2;
    const std::string keyAsm = AsmToken(key >> 8u) + "," + AsmToken(key & 0xFFu);
    const std::string keyC = "0x" + Hex2(key >> 8u) + ", 0x" + Hex2(key & 0xFFu);
    std::string text;
    bool keyed = false;
    switch (spelling % 6) {
        case 0:
            text = "DB " + FormatTable(bytes, OutputSyntax::kAsm);
            break;
        case 1:
            text = FormatTable(bytes, OutputSyntax::kC51);
            break;
        case 2:
            text = "/* 16 x 16 */\nconst unsigned char KESTROVA_CODE glyph_0[" + std::to_string(n) +
                   "] = {\n    " + Joined(bytes, false, 0, half) + ",\n    " +
                   Joined(bytes, false, half, n - half) + "\n};\n";
            break;
        case 3:
            text = "; 1 glyph\n\nGLYPH_0:\n        DB      " + Joined(bytes, true, 0, half) +
                   "\n        DB      " + Joined(bytes, true, half, n - half) + "\n";
            break;
        case 4:
            text = "GLYPHS:\n        DB      00H,01H\n        DB      " + keyAsm +
                   "\n        DB      " + Joined(bytes, true, 0, half) + "\n        DB      " +
                   Joined(bytes, true, half, n - half) + "\n";
            keyed = true;
            break;
        default:
            text = "const kestrova_glyph KESTROVA_CODE kestrova_glyphs[1] = {\n    { " + keyC +
                   ", { " + Joined(bytes, false, 0, n) + " } },\n};\n";
            keyed = true;
            break;
    }
    const TableParseResult result = ParseTables(text, static_cast<int>(n));
    FUZZ_CHECK(result.Ok());
    FUZZ_CHECK(result.tables.size() == 1);
    FUZZ_CHECK(std::ranges::equal(result.tables[0].bytes, bytes));
    FUZZ_CHECK(result.tables[0].key == (keyed ? std::optional<std::uint16_t>(key) : std::nullopt));
}

}  // namespace
}  // namespace kestrova

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrova;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const TableParseResult result = ParseTables(text);
    CheckResult(result, text, kGlyphBytes);

    if (text.find('\r') == std::string::npos && 2 * size <= kTableTextMaxBytes) {
        std::string crlf;
        for (const char c : text) {
            crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        }
        const TableParseResult again = ParseTables(crlf);
        FUZZ_CHECK(again.error == result.error);
        FUZZ_CHECK(again.tables == result.tables);
    }

    static const std::vector<int> kSizes = EveryTableSize();
    for (const int tableBytes : kSizes) {
        if (tableBytes != kGlyphBytes) {
            CheckResult(ParseTables(text, tableBytes), text, tableBytes);
        }
    }

    std::array<std::uint8_t, 36> head{};
    for (std::size_t i = 0; i < head.size() && i < size; ++i) {
        head[i] = data[i];
    }
    const auto key = static_cast<std::uint16_t>(head[33] << 8 | head[34]);
    CheckRoundTrip(std::vector<std::uint8_t>(head.begin(), head.begin() + 32), key, head[32]);

    const GlyphGeometry geometry = GeometryOf(head[35]);
    CheckGeometryReading(text, geometry);
    const int modeIndex = head[35] / static_cast<int>(2 * kGlyphSizes.size()) % kScanModeCount;
    const ScanMode mode = ScanModeAt(modeIndex);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(TableBytes(geometry, mode)));
    for (std::size_t i = 0; i < bytes.size() && size > 0; ++i) {
        bytes[i] = data[i % size];
    }
    CheckRoundTrip(bytes, key, head[32]);
    return 0;
}
