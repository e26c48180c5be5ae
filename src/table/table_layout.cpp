#include "table/table_layout.h"

namespace kestrova {

namespace {

constexpr int kPositions = 32;
constexpr int kRun = 8;

// The dot (row * 16 + column) that is the i-th of the eight dots read for output position p
// in a scan mode, i = 0 being the first read.
constexpr int ScanDot(int scanMode, int p, int i) {
    int row = 0;
    int col = 0;
    switch (scanMode) {
        case static_cast<int>(ScanMode::kModeABCD):  // row by row, left half first
            row = p / 2;
            col = (p % 2 == 0 ? 0 : 8) + i;
            break;
        case static_cast<int>(ScanMode::kModeBADC):  // row by row, right half first
            row = p / 2;
            col = (p % 2 == 0 ? 8 : 0) + i;
            break;
        case static_cast<int>(ScanMode::kModeACBD):  // left halves of all rows, then right
            row = p % 16;
            col = (p < 16 ? 0 : 8) + i;
            break;
        case static_cast<int>(ScanMode::kModeCADB):  // right halves of all rows, then left
            row = p % 16;
            col = (p < 16 ? 8 : 0) + i;
            break;
        case static_cast<int>(ScanMode::kModeColumns):  // column by column, upper byte first
            col = p / 2;
            row = (p % 2 == 0 ? 0 : 8) + i;
            break;
        default:  // upper bytes of all columns, then the lower bytes
            col = p % 16;
            row = (p < 16 ? 0 : 8) + i;
            break;
    }
    return row * DotMatrix::kSize + col;
}

struct ScanTable {
    // dot[mode][p * 8 + i]
    std::array<std::array<std::uint8_t, kPositions * kRun>, kScanModeCount> dot{};
};

constexpr ScanTable MakeScanTable() {
    ScanTable table;
    for (int mode = 0; mode < kScanModeCount; ++mode) {
        for (int p = 0; p < kPositions; ++p) {
            for (int i = 0; i < kRun; ++i) {
                table.dot[static_cast<std::size_t>(mode)][static_cast<std::size_t>(p * kRun + i)] =
                    static_cast<std::uint8_t>(ScanDot(mode, p, i));
            }
        }
    }
    return table;
}

constexpr ScanTable kScanTable = MakeScanTable();

const std::array<std::uint8_t, kPositions * kRun>& ScanOrder(ScanMode scanMode) {
    int mode = static_cast<int>(scanMode);
    if (mode < 0 || mode >= kScanModeCount) {
        mode = kScanModeCount - 1;  // as ScanBytes, anything else reads as the last mode
    }
    return kScanTable.dot[static_cast<std::size_t>(mode)];
}

// The bit of the i-th dot of a run.
constexpr int BitOf(BitOrder bitOrder, int i) {
    return bitOrder == BitOrder::kMsbFirst ? 7 - i : i;
}

constexpr std::array<TableLayout, kLayoutCount> MakeAllLayouts() {
    std::array<TableLayout, kLayoutCount> layouts{};
    std::size_t n = 0;
    for (int mode = 0; mode < kScanModeCount; ++mode) {
        for (BitOrder bitOrder : {BitOrder::kMsbFirst, BitOrder::kLsbFirst}) {
            for (Polarity polarity : {Polarity::kLitIsOne, Polarity::kLitIsZero}) {
                layouts[n++] = TableLayout{static_cast<ScanMode>(mode), bitOrder, polarity};
            }
        }
    }
    return layouts;
}

constexpr std::array<TableLayout, kLayoutCount> kAllLayouts = MakeAllLayouts();

// A caption names only controllers whose display memory was checked against its datasheet:
// the SSD1306 writes a data byte down a column of one page with D0 on the page's top row, and
// the ST7565 puts D0 of a byte on the first common line of its page.
constexpr DisplayPreset kPresets[] = {
    {"hzk16", "HZK16 / LED 点阵（逐行，高位在前）",
     TableLayout{ScanMode::kModeABCD, BitOrder::kMsbFirst, Polarity::kLitIsOne}},
    {"ssd1306", "SSD1306 / ST7565（页模式）",
     TableLayout{ScanMode::kModeColumnsSplit, BitOrder::kLsbFirst, Polarity::kLitIsOne}},
};

}  // namespace

const std::array<TableLayout, kLayoutCount>& AllTableLayouts() {
    return kAllLayouts;
}

int LayoutIndex(const TableLayout& layout) {
    return static_cast<int>(layout.scanMode) * (kBitOrderCount * kPolarityCount) +
           (layout.bitOrder == BitOrder::kMsbFirst ? 0 : kPolarityCount) +
           (layout.polarity == Polarity::kLitIsOne ? 0 : 1);
}

std::array<std::uint8_t, 32> EncodeLayout(const DotMatrix& dots, const TableLayout& layout) {
    const auto& order = ScanOrder(layout.scanMode);
    const bool inverted = layout.polarity == Polarity::kLitIsZero;
    std::array<std::uint8_t, 32> bytes{};
    for (int p = 0; p < kPositions; ++p) {
        unsigned value = 0;
        for (int i = 0; i < kRun; ++i) {
            const int dot = order[static_cast<std::size_t>(p * kRun + i)];
            // Without a branch on the dot, which no predictor guesses.
            value |= static_cast<unsigned>(dots.Get(dot / DotMatrix::kSize, dot % DotMatrix::kSize))
                     << BitOf(layout.bitOrder, i);
        }
        if (inverted) {
            value ^= 0xFFu;
        }
        bytes[static_cast<std::size_t>(p)] = static_cast<std::uint8_t>(value);
    }
    return bytes;
}

DotMatrix DecodeLayout(std::span<const std::uint8_t, 32> bytes, const TableLayout& layout) {
    const auto& order = ScanOrder(layout.scanMode);
    const unsigned flip = layout.polarity == Polarity::kLitIsZero ? 0xFFu : 0u;
    DotMatrix dots;
    for (int p = 0; p < kPositions; ++p) {
        const unsigned value = bytes[static_cast<std::size_t>(p)] ^ flip;
        for (int i = 0; i < kRun; ++i) {
            const int dot = order[static_cast<std::size_t>(p * kRun + i)];
            dots.Set(dot / DotMatrix::kSize, dot % DotMatrix::kSize,
                     ((value >> BitOf(layout.bitOrder, i)) & 1u) != 0);
        }
    }
    return dots;
}

const char* BitOrderCaption(BitOrder bitOrder) {
    return bitOrder == BitOrder::kMsbFirst ? "高位在前" : "低位在前";
}

const char* PolarityCaption(Polarity polarity) {
    return polarity == Polarity::kLitIsOne ? "亮点为 1" : "亮点为 0";
}

const char* BitOrderShortName(BitOrder bitOrder) {
    return bitOrder == BitOrder::kMsbFirst ? "msb" : "lsb";
}

const char* PolarityShortName(Polarity polarity) {
    return polarity == Polarity::kLitIsOne ? "lit1" : "lit0";
}

bool ParseBitOrder(std::string_view shortName, BitOrder& bitOrder) {
    for (BitOrder candidate : {BitOrder::kMsbFirst, BitOrder::kLsbFirst}) {
        if (shortName == BitOrderShortName(candidate)) {
            bitOrder = candidate;
            return true;
        }
    }
    return false;
}

bool ParsePolarity(std::string_view shortName, Polarity& polarity) {
    for (Polarity candidate : {Polarity::kLitIsOne, Polarity::kLitIsZero}) {
        if (shortName == PolarityShortName(candidate)) {
            polarity = candidate;
            return true;
        }
    }
    return false;
}

std::span<const DisplayPreset> DisplayPresets() {
    return kPresets;
}

const DisplayPreset* FindPreset(std::string_view shortName) {
    for (const DisplayPreset& preset : kPresets) {
        if (shortName == preset.shortName) {
            return &preset;
        }
    }
    return nullptr;
}

const DisplayPreset* PresetForLayout(const TableLayout& layout) {
    for (const DisplayPreset& preset : kPresets) {
        if (preset.layout == layout) {
            return &preset;
        }
    }
    return nullptr;
}

}  // namespace kestrova
