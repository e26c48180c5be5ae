#include "table/table_generator.h"

namespace kestrova {

namespace {

// The eight dots of a run, first dot in bit 7.
template <typename DotAt>
std::uint8_t PackRun(DotAt dotAt) {
    std::uint8_t value = 0;
    for (int i = 0; i < 8; ++i) {
        if (dotAt(i)) {
            value = static_cast<std::uint8_t>(value | (0x80 >> i));
        }
    }
    return value;
}

std::uint8_t RowHalf(const DotMatrix& dots, int row, bool left) {
    const int first = left ? 0 : 8;
    return PackRun([&](int i) { return dots.Get(row, first + i); });
}

std::uint8_t ColumnHalf(const DotMatrix& dots, int col, bool upper) {
    const int first = upper ? 0 : 8;
    return PackRun([&](int i) { return dots.Get(first + i, col); });
}

void AppendToken(std::string& text, std::uint8_t value, OutputSyntax outputSyntax) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const char high = kDigits[value >> 4];
    const char low = kDigits[value & 0xF];
    if (outputSyntax == OutputSyntax::kAsm) {
        if (value >= 0xA0) {
            text += '0';
        }
        text += high;
        text += low;
        text += 'H';
    } else {
        text += "0x";
        text += high;
        text += low;
    }
}

}  // namespace

const char* ScanModeCaption(ScanMode scanMode) {
    static constexpr const char* kCaptions[kScanModeCount] = {"AB CD", "BA DC", "AC BD",
                                                              "CA DB", "竖排",  "竖排分离"};
    const int index = ScanModeIndex(scanMode);
    return (index >= 0 && index < kScanModeCount) ? kCaptions[index] : "";
}

std::array<std::uint8_t, 32> ScanBytes(const DotMatrix& dots, ScanMode scanMode) {
    std::array<std::uint8_t, 32> bytes{};
    for (int p = 0; p < 32; ++p) {
        std::uint8_t& out = bytes[static_cast<std::size_t>(p)];
        switch (scanMode) {
            case ScanMode::kModeABCD:
                out = RowHalf(dots, p / 2, p % 2 == 0);
                break;
            case ScanMode::kModeBADC:
                out = RowHalf(dots, p / 2, p % 2 != 0);
                break;
            case ScanMode::kModeACBD:
                out = RowHalf(dots, p % 16, p < 16);
                break;
            case ScanMode::kModeCADB:
                out = RowHalf(dots, p % 16, p >= 16);
                break;
            case ScanMode::kModeColumns:
                out = ColumnHalf(dots, p / 2, p % 2 == 0);
                break;
            default:
                out = ColumnHalf(dots, p % 16, p < 16);
                break;
        }
    }
    return bytes;
}

std::string FormatTable(std::span<const std::uint8_t, 32> bytes, OutputSyntax outputSyntax) {
    std::string text;
    text.reserve(170);
    for (int p = 0; p < 32; ++p) {
        AppendToken(text, bytes[static_cast<std::size_t>(p)], outputSyntax);
        if (p == 15) {
            text += ",\r\n";
            if (outputSyntax == OutputSyntax::kAsm) {
                text += "   ";
            }
        } else if (p != 31) {
            text += ',';
        }
    }
    return text;
}

std::string EncodeRows(const DotMatrix& dots, OutputSyntax outputSyntax, bool leftFirst) {
    return FormatTable(ScanBytes(dots, leftFirst ? ScanMode::kModeABCD : ScanMode::kModeBADC),
                       outputSyntax);
}

std::string EncodeHalves(const DotMatrix& dots, OutputSyntax outputSyntax, bool leftFirst) {
    return FormatTable(ScanBytes(dots, leftFirst ? ScanMode::kModeACBD : ScanMode::kModeCADB),
                       outputSyntax);
}

std::string EncodeColumns(const DotMatrix& dots, OutputSyntax outputSyntax, bool interleaved) {
    return FormatTable(
        ScanBytes(dots, interleaved ? ScanMode::kModeColumns : ScanMode::kModeColumnsSplit),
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
        default:
            return EncodeColumns(dots, outputSyntax, false);
    }
}

ScanMode SelectedScanMode(std::span<const bool, kScanModeCount> selected) {
    for (int index = 0; index < ScanModeIndex(ScanMode::kModeColumnsSplit); ++index) {
        if (selected[static_cast<std::size_t>(index)]) {
            return ScanModeAt(index);
        }
    }
    return ScanMode::kModeColumnsSplit;
}

}  // namespace kestrova
