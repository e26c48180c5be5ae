#include "table/table_layout.h"

namespace kestrova {

namespace {

// Where the run of eight dots of an output position lies: in a row or a column, which one,
// and which byte of it (0 holds its leftmost or topmost eight dots). This is the one statement
// of the scan orders; the encoder, the decoder, the ranking and the scan animation's tests
// all read it through EncodeLayout.
struct Run {
    bool inColumn = false;
    int line = 0;
    int byte = 0;
};

constexpr Run RunAt(ScanMode scanMode, int p) {
    switch (scanMode) {
        case ScanMode::kModeABCD:  // row by row, each row's bytes from the left
            return {false, p / kRowBytes, p % kRowBytes};
        case ScanMode::kModeBADC:  // row by row, each row's bytes from the right
            return {false, p / kRowBytes, kRowBytes - 1 - p % kRowBytes};
        case ScanMode::kModeACBD:  // the first byte of every row, then the next
            return {false, p % kGlyphHeight, p / kGlyphHeight};
        case ScanMode::kModeCADB:  // the last byte of every row, then the one before
            return {false, p % kGlyphHeight, kRowBytes - 1 - p / kGlyphHeight};
        case ScanMode::kModeColumns:  // column by column, each column's bytes from the top
            return {true, p / kColumnBytes, p % kColumnBytes};
        default:  // the top byte of every column, then the next
            return {true, p % kGlyphWidth, p / kGlyphWidth};
    }
}

// A place of a run beyond the glyph's edge, when a row or column is not a whole number of
// bytes: it reads as an unlit dot. When no run reaches past the edge, the encoder never tests
// for it.
constexpr bool kPadded = kGlyphWidth % kDotsPerByte != 0 || kGlyphHeight % kDotsPerByte != 0;
using DotNumber = std::uint16_t;
constexpr DotNumber kPadding = 0xFFFF;
static_assert(kGlyphDots < kPadding);

// The dot (row * width + column) that is the i-th of the eight dots read for output position
// p in a scan mode, i = 0 being the first read; kPadding past the edge.
constexpr DotNumber ScanDot(ScanMode scanMode, int p, int i) {
    const Run run = RunAt(scanMode, p);
    const int along = run.byte * kDotsPerByte + i;
    const int row = run.inColumn ? along : run.line;
    const int col = run.inColumn ? run.line : along;
    if (row >= kGlyphHeight || col >= kGlyphWidth) {
        return kPadding;
    }
    return static_cast<DotNumber>(row * kGlyphWidth + col);
}

using RunOrder = std::array<DotNumber, kGlyphBytes * kDotsPerByte>;

struct ScanTable {
    // dot[mode][p * 8 + i]
    std::array<RunOrder, kScanModeCount> dot{};
};

constexpr ScanTable MakeScanTable() {
    ScanTable table;
    for (int mode = 0; mode < kScanModeCount; ++mode) {
        for (int p = 0; p < kGlyphBytes; ++p) {
            for (int i = 0; i < kDotsPerByte; ++i) {
                table.dot[static_cast<std::size_t>(mode)]
                         [static_cast<std::size_t>(p * kDotsPerByte + i)] =
                    ScanDot(static_cast<ScanMode>(mode), p, i);
            }
        }
    }
    return table;
}

constexpr ScanTable kScanTable = MakeScanTable();

const RunOrder& ScanOrder(ScanMode scanMode) {
    int mode = static_cast<int>(scanMode);
    if (mode < 0 || mode >= kScanModeCount) {
        mode = kScanModeCount - 1;  // anything else reads as the last mode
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

GlyphTable EncodeLayout(const DotMatrix& dots, const TableLayout& layout) {
    const RunOrder& order = ScanOrder(layout.scanMode);
    const bool inverted = layout.polarity == Polarity::kLitIsZero;
    GlyphTable bytes{};
    for (int p = 0; p < kGlyphBytes; ++p) {
        unsigned value = 0;
        for (int i = 0; i < kDotsPerByte; ++i) {
            const DotNumber dot = order[static_cast<std::size_t>(p * kDotsPerByte + i)];
            if (kPadded && dot == kPadding) {
                continue;
            }
            // Without a branch on the dot, which no predictor guesses.
            value |= static_cast<unsigned>(dots.Get(dot / kGlyphWidth, dot % kGlyphWidth))
                     << BitOf(layout.bitOrder, i);
        }
        if (inverted) {
            value ^= 0xFFu;
        }
        bytes[static_cast<std::size_t>(p)] = static_cast<std::uint8_t>(value);
    }
    return bytes;
}

DotMatrix DecodeLayout(std::span<const std::uint8_t, kGlyphBytes> bytes,
                       const TableLayout& layout) {
    const RunOrder& order = ScanOrder(layout.scanMode);
    const unsigned flip = layout.polarity == Polarity::kLitIsZero ? 0xFFu : 0u;
    DotMatrix dots;
    for (int p = 0; p < kGlyphBytes; ++p) {
        const unsigned value = bytes[static_cast<std::size_t>(p)] ^ flip;
        for (int i = 0; i < kDotsPerByte; ++i) {
            const DotNumber dot = order[static_cast<std::size_t>(p * kDotsPerByte + i)];
            if (kPadded && dot == kPadding) {
                continue;
            }
            dots.Set(dot / kGlyphWidth, dot % kGlyphWidth,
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
