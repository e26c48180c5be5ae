// The table generators on arbitrary glyphs. An input is 32 bytes of dots (dot (r, c) is bit
// 7 - c % 8 of byte 2r + c / 8, as in a library record), a syntax byte (taken as a signed
// number: 1 is assembler, every other value C51) and a scan mode byte (taken modulo the six
// modes). Missing bytes count as 0.
//
// What must hold for every glyph:
// - the text has the table layout: two lines joined by CR LF, the first ending with a comma,
//   an assembler second line indented by exactly three spaces, nothing after the last token,
//   and the length that the tokens give;
// - its tokens read back as the scan mode's bytes, and every generator entry point agrees;
// - in every scan mode the 256 bits of the bytes are the 256 dots, each dot in exactly one
//   bit, and the first mode is the library record layout.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "glyph/dot_matrix.h"
#include "glyph/glyph_library.h"
#include "table/table_generator.h"

namespace kestrova {
namespace {

int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9') {
        return ch - '0';
    }
    if (ch >= 'A' && ch <= 'F') {
        return ch - 'A' + 10;
    }
    return -1;  // lowercase digits are not part of a table
}

// "7FH", "0E0H" (a leading 0 exactly when the first digit is a letter) or "0x7F".
std::optional<std::uint8_t> ParseToken(std::string_view token, bool asm51) {
    if (asm51) {
        const bool padded = token.size() == 4 && token[0] == '0';
        if (padded) {
            token.remove_prefix(1);
        }
        if (token.size() != 3 || token[2] != 'H' || (HexDigit(token[0]) >= 10) != padded) {
            return std::nullopt;
        }
    } else {
        if (token.size() != 4 || token.substr(0, 2) != "0x") {
            return std::nullopt;
        }
        token.remove_prefix(2);
    }
    const int high = HexDigit(token[0]);
    const int low = HexDigit(token[1]);
    if (high < 0 || low < 0) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(high * 16 + low);
}

// Splits a line of tokens joined by single commas, with no comma at either end.
std::vector<std::string_view> SplitTokens(std::string_view line) {
    std::vector<std::string_view> tokens;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = line.find(',', start);
        tokens.push_back(line.substr(start, comma - start));
        if (comma == std::string_view::npos) {
            return tokens;
        }
        start = comma + 1;
    }
}

void CheckTable(const std::string& text, OutputSyntax syntax,
                const std::vector<std::uint8_t>& bytes) {
    const bool asm51 = syntax == OutputSyntax::kAsm;
    const std::string_view view(text);

    int letterBytes = 0;
    for (const std::uint8_t byte : bytes) {
        letterBytes += byte >= 0xA0 ? 1 : 0;
    }
    FUZZ_CHECK(text.size() == (asm51 ? 132u + static_cast<unsigned>(letterBytes) : 161u));
    for (const char ch : text) {
        FUZZ_CHECK(HexDigit(ch) >= 0 || ch == 'H' || ch == 'x' || ch == ',' || ch == ' ' ||
                   ch == '\r' || ch == '\n');
    }

    const std::size_t lineBreak = view.find("\r\n");
    FUZZ_CHECK(lineBreak != std::string_view::npos);
    const std::string_view first = view.substr(0, lineBreak);
    std::string_view second = view.substr(lineBreak + 2);
    FUZZ_CHECK(first.find_first_of("\r\n") == std::string_view::npos);
    FUZZ_CHECK(second.find_first_of("\r\n") == std::string_view::npos);
    FUZZ_CHECK(first.find(' ') == std::string_view::npos);

    FUZZ_CHECK(!first.empty() && first.back() == ',');
    if (asm51) {
        FUZZ_CHECK(second.substr(0, 3) == "   " && second.size() > 3 && second[3] != ' ');
        second.remove_prefix(3);
    } else {
        FUZZ_CHECK(second.substr(0, 2) == "0x");
    }
    FUZZ_CHECK(second.find(' ') == std::string_view::npos);
    FUZZ_CHECK(!second.empty() && second.back() != ',');

    std::vector<std::string_view> tokens = SplitTokens(first.substr(0, first.size() - 1));
    const std::vector<std::string_view> more = SplitTokens(second);
    FUZZ_CHECK(tokens.size() == 16 && more.size() == 16);
    tokens.insert(tokens.end(), more.begin(), more.end());
    for (std::size_t p = 0; p < 32; ++p) {
        const std::optional<std::uint8_t> value = ParseToken(tokens[p], asm51);
        FUZZ_CHECK(value.has_value());
        FUZZ_CHECK(*value == bytes[p]);
    }
}

// Where each dot lands in each scan mode (output position * 8 + bit number from bit 7),
// worked out once from one-dot glyphs; a dot that lands in no bit or in several breaks it.
using DotPlaces = std::array<std::array<int, 256>, kScanModeCount>;

DotPlaces FindDotPlaces() {
    DotPlaces places{};
    for (int mode = 0; mode < kScanModeCount; ++mode) {
        std::array<bool, 256> taken{};
        for (int dot = 0; dot < 256; ++dot) {
            DotMatrix one;
            one.Set(dot / 16, dot % 16, true);
            const std::vector<std::uint8_t> bytes = ScanBytes(one, ScanModeAt(mode));
            int found = -1;
            for (int bit = 0; bit < 256; ++bit) {
                if (((bytes[static_cast<std::size_t>(bit / 8)] >> (7 - bit % 8)) & 1) != 0) {
                    FUZZ_CHECK(found < 0);
                    found = bit;
                }
            }
            FUZZ_CHECK(found >= 0);
            FUZZ_CHECK(!taken[static_cast<std::size_t>(found)]);
            taken[static_cast<std::size_t>(found)] = true;
            places[static_cast<std::size_t>(mode)][static_cast<std::size_t>(dot)] = found;
        }
    }
    return places;
}

void CheckScanBytes(const DotMatrix& dots) {
    static const DotPlaces places = FindDotPlaces();
    for (int mode = 0; mode < kScanModeCount; ++mode) {
        const std::vector<std::uint8_t> bytes = ScanBytes(dots, ScanModeAt(mode));
        // Each bit holds its own dot and nothing else, on this glyph as on a one-dot glyph.
        std::vector<std::uint8_t> rebuilt(32);
        for (int dot = 0; dot < 256; ++dot) {
            if (dots.Get(dot / 16, dot % 16)) {
                const int bit =
                    places[static_cast<std::size_t>(mode)][static_cast<std::size_t>(dot)];
                rebuilt[static_cast<std::size_t>(bit / 8)] |=
                    static_cast<std::uint8_t>(0x80 >> (bit % 8));
            }
        }
        FUZZ_CHECK(bytes == rebuilt);
    }
    const std::vector<std::uint8_t> bytes = ScanBytes(dots, ScanMode::kModeABCD);
    GlyphRecord record{};
    FUZZ_CHECK(bytes.size() == record.size());
    std::copy(bytes.begin(), bytes.end(), record.begin());
    FUZZ_CHECK(record == PackRecord(dots));
    DotMatrix unpacked;
    UnpackRecord(record, unpacked);
    FUZZ_CHECK(unpacked == dots);
}

std::string NamedGenerator(const DotMatrix& dots, OutputSyntax syntax, ScanMode mode) {
    switch (mode) {
        case ScanMode::kModeABCD:
        case ScanMode::kModeBADC:
            return EncodeRows(dots, syntax, mode == ScanMode::kModeABCD);
        case ScanMode::kModeACBD:
        case ScanMode::kModeCADB:
            return EncodeHalves(dots, syntax, mode == ScanMode::kModeACBD);
        default:
            return EncodeColumns(dots, syntax, mode == ScanMode::kModeColumns);
    }
}

}  // namespace
}  // namespace kestrova

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::array<std::uint8_t, 34> input{};
    for (std::size_t i = 0; i < input.size() && i < size; ++i) {
        input[i] = data[i];
    }
    kestrova::DotMatrix dots;
    for (int r = 0; r < 16; ++r) {
        for (int c = 0; c < 16; ++c) {
            const std::uint8_t byte = input[static_cast<std::size_t>(2 * r + c / 8)];
            dots.Set(r, c, ((byte >> (7 - c % 8)) & 1) != 0);
        }
    }
    // Byte 32 gives the syntax, 1 for assembler and any other value C51.
    const auto syntax =
        input[32] == 1 ? kestrova::OutputSyntax::kAsm : kestrova::OutputSyntax::kC51;
    const kestrova::ScanMode mode = kestrova::ScanModeAt(input[33] % kestrova::kScanModeCount);

    kestrova::CheckScanBytes(dots);

    const kestrova::DotMatrix before = dots;
    const std::string text = kestrova::EncodeScanMode(dots, syntax, mode);
    FUZZ_CHECK(dots == before);
    kestrova::CheckTable(text, syntax, kestrova::ScanBytes(dots, mode));
    FUZZ_CHECK(kestrova::NamedGenerator(dots, syntax, mode) == text);
    FUZZ_CHECK(kestrova::FormatTable(kestrova::ScanBytes(dots, mode), syntax) == text);
    return 0;
}
