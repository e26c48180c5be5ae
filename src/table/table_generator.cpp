/*
 * Turns a glyph's dots into table text and maps scan modes to and from their captions, names and
 * option buttons. The Encode functions choose a TableLayout, let EncodeLayout produce the bytes in
 * scan order, and hand them to FormatTable, which adds only separators and the line break. Byte
 * order is thus settled before any text is written. The functions share no mutable state and need
 * no order of calls.
 */
#include "table/table_generator.h"

#include "table/table_layout.h"

#include <algorithm>

namespace kestrova {

const char* ScanModeCaption(ScanMode scanMode) {
    static constexpr const char* kCaptions[kScanModeCount] = {"AB CD", "BA DC", "AC BD",
                                                              "CA DB", "竖排",  "竖排分离"};
    const int index = ScanModeIndex(scanMode);
    // The arrays follow the enum's numbering, so a reordering must touch both. A value cast from
    // outside 0..5 gives an empty string, not a read past the end.
    return (index >= 0 && index < kScanModeCount) ? kCaptions[index] : "";
}

const char* ScanModeName(ScanMode scanMode) {
    static constexpr const char* kNames[kScanModeCount] = {
        "rows", "rows-reversed", "byte-columns", "byte-columns-reversed", "columns", "pages"};
    const int index = ScanModeIndex(scanMode);
    return (index >= 0 && index < kScanModeCount) ? kNames[index] : "";
}

const char* ScanModeCaption(ScanMode scanMode, const GlyphGeometry& geometry) {
    // A 12-dot row takes 2 bytes and keeps "AB CD"; a 24-dot row takes 3, which four quarter
    // letters can't describe, so mode 0 becomes "rows".
    const bool lettersFit = geometry.RowBytes() == 2 || scanMode == ScanMode::kModeColumns ||
                            scanMode == ScanMode::kModeColumnsSplit;
    return lettersFit ? ScanModeCaption(scanMode) : ScanModeName(scanMode);
}

bool ParseScanMode(std::string_view text, ScanMode& scanMode) {
    const auto sameIgnoringCase = [](std::string_view a, std::string_view b) {
        return std::ranges::equal(a, b, [](char x, char y) {
            const auto lower = [](char c) {
                // Only ASCII letters are folded, so the bytes of the Chinese captions are compared
                // exactly.
                return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
            };
            return lower(x) == lower(y);
        });
    };
    for (const ScanMode mode : kScanModes) {
        if (text == std::to_string(ScanModeIndex(mode)) ||
            sameIgnoringCase(text, ScanModeCaption(mode)) ||
            sameIgnoringCase(text, ScanModeName(mode))) {
            scanMode = mode;
            return true;
        }
    }
    return false;
}

std::vector<std::uint8_t> ScanBytes(const DotMatrix& dots, ScanMode scanMode) {
    return EncodeLayout(dots, TableLayout{scanMode, BitOrder::kMsbFirst, Polarity::kLitIsOne});
}

std::string FormatTable(std::span<const std::uint8_t> bytes, OutputSyntax outputSyntax) {
    // The break goes by byte count, not by scan structure: 36 bytes of three 12-column pages split
    // 18 and 18, in the middle of the second page. A single byte gives 0 here, which p + 1 never
    // equals, so no break is written.
    const std::size_t firstLine = bytes.size() / 2;
    std::string text;
    text.reserve(5 * bytes.size() + 10);
    for (std::size_t p = 0; p < bytes.size(); ++p) {
        AppendByteToken(text, bytes[p], outputSyntax);
        if (p + 1 == firstLine) {
            text += ",\r\n";
            if (outputSyntax == OutputSyntax::kAsm) {
                text += "   ";
            }
        } else if (p + 1 != bytes.size()) {
            text += ',';
        }
    }
    return text;
}

std::string EncodeRows(const DotMatrix& dots, OutputSyntax outputSyntax, bool leftFirst) {
    // Bit order and polarity are left to TableLayout's defaults, so changing those changes this
    // text, while ScanBytes names both explicitly.
    return FormatTable(
        EncodeLayout(dots, TableLayout{leftFirst ? ScanMode::kModeABCD : ScanMode::kModeBADC}),
        outputSyntax);
}

std::string EncodeHalves(const DotMatrix& dots, OutputSyntax outputSyntax, bool leftFirst) {
    return FormatTable(
        EncodeLayout(dots, TableLayout{leftFirst ? ScanMode::kModeACBD : ScanMode::kModeCADB}),
        outputSyntax);
}

std::string EncodeColumns(const DotMatrix& dots, OutputSyntax outputSyntax, bool interleaved) {
    return FormatTable(EncodeLayout(dots, TableLayout{interleaved ? ScanMode::kModeColumns
                                                                  : ScanMode::kModeColumnsSplit}),
                       outputSyntax);
}

std::string EncodeScanMode(const DotMatrix& dots, OutputSyntax outputSyntax, ScanMode scanMode) {
    switch (scanMode) {
        case ScanMode::kModeABCD:
            return EncodeRows(dots, outputSyntax, true);
        case ScanMode::kModeBADC:
            return EncodeRows(dots, outputSyntax, false);
        case ScanMode::kModeACBD:
            return EncodeHalves(dots, outputSyntax, true);
        case ScanMode::kModeCADB:
            return EncodeHalves(dots, outputSyntax, false);
        case ScanMode::kModeColumns:
            return EncodeColumns(dots, outputSyntax, true);
        // Takes mode 5 and also any value outside the enum, as EncodeLayout does through
        // KnownMode.
        default:
            return EncodeColumns(dots, outputSyntax, false);
    }
}

ScanMode SelectedScanMode(std::span<const bool, kScanModeCount> selected) {
    // The lowest index wins: with 1 and 3 both set, the result is mode 1.
    for (int index = 0; index < ScanModeIndex(ScanMode::kModeColumnsSplit); ++index) {
        if (selected[static_cast<std::size_t>(index)]) {
            return ScanModeAt(index);
        }
    }
    return ScanMode::kModeColumnsSplit;
}

}  // namespace kestrova
