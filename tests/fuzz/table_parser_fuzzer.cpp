// The table parser on arbitrary text. The whole input is parsed as a table text; its first
// 35 bytes (missing bytes count as 0) also make one table, a key and a choice of spelling
// for a round trip.
//
// What must hold for every input:
// - the result is either tables or a message, never both and never neither; a message is
//   short, one line and valid UTF-8, whatever bytes the text held;
// - every table's first line lies within the text;
// - LF and CR LF line ends give the same result;
// - 32 bytes written as Kestrova writes them (the window's ASM and C51 text, a C array, a
//   labelled DB pair, an indexed record after a count, a C record) read back as those bytes,
//   with the key where there is one.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "table/table_generator.h"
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

void CheckResult(const TableParseResult& result, std::string_view text) {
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
    }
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

std::string Joined(const std::array<std::uint8_t, 32>& bytes, bool assembler, std::size_t from,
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

void CheckRoundTrip(const std::array<std::uint8_t, 32>& bytes, std::uint16_t key, int spelling) {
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
            text = "/* 16 x 16 */\nconst unsigned char KESTROVA_CODE glyph_0[32] = {\n    " +
                   Joined(bytes, false, 0, 16) + ",\n    " + Joined(bytes, false, 16, 16) +
                   "\n};\n";
            break;
        case 3:
            text = "; 1 glyph\n\nGLYPH_0:\n        DB      " + Joined(bytes, true, 0, 16) +
                   "\n        DB      " + Joined(bytes, true, 16, 16) + "\n";
            break;
        case 4:
            text = "GLYPHS:\n        DB      00H,01H\n        DB      " + keyAsm +
                   "\n        DB      " + Joined(bytes, true, 0, 16) + "\n        DB      " +
                   Joined(bytes, true, 16, 16) + "\n";
            keyed = true;
            break;
        default:
            text = "const kestrova_glyph KESTROVA_CODE kestrova_glyphs[1] = {\n    { " + keyC +
                   ", { " + Joined(bytes, false, 0, 32) + " } },\n};\n";
            keyed = true;
            break;
    }
    const TableParseResult result = ParseTables(text);
    FUZZ_CHECK(result.Ok());
    FUZZ_CHECK(result.tables.size() == 1);
    FUZZ_CHECK(std::ranges::equal(result.tables[0].bytes, bytes));
    FUZZ_CHECK(result.tables[0].key == (keyed ? std::optional<std::uint16_t>(key) : std::nullopt));
}

}  // namespace
}  // namespace kestrova

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const kestrova::TableParseResult result = kestrova::ParseTables(text);
    kestrova::CheckResult(result, text);

    if (text.find('\r') == std::string::npos && 2 * size <= kestrova::kTableTextMaxBytes) {
        std::string crlf;
        for (const char c : text) {
            crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        }
        const kestrova::TableParseResult again = kestrova::ParseTables(crlf);
        FUZZ_CHECK(again.error == result.error);
        FUZZ_CHECK(again.tables == result.tables);
    }

    std::array<std::uint8_t, 35> head{};
    for (std::size_t i = 0; i < head.size() && i < size; ++i) {
        head[i] = data[i];
    }
    std::array<std::uint8_t, 32> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = head[i];
    }
    const auto key = static_cast<std::uint16_t>(head[33] << 8 | head[34]);
    kestrova::CheckRoundTrip(bytes, key, head[32]);
    return 0;
}
