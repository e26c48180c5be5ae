#include "table/table_layout.h"

#include <algorithm>

namespace kestrova {

namespace {

// Where the run of eight dots of an output position lies: in a row or a column, which one,
// and which byte of it (0 holds its leftmost or topmost eight dots). This is the one statement
// of the scan orders, at every size; the encoder, the decoder, the ranking and the scan
// animation's tests all read it through EncodeLayout.
struct Run {
    bool inColumn = false;
    int line = 0;
    int byte = 0;
};

constexpr Run RunAt(ScanMode scanMode, const GlyphGeometry& g, int p) {
    const int rowBytes = g.RowBytes();
    switch (scanMode) {
        case ScanMode::kModeABCD:  // row by row, each row's bytes from the left
            return {false, p / rowBytes, p % rowBytes};
        case ScanMode::kModeBADC:  // row by row, each row's bytes from the right
            return {false, p / rowBytes, rowBytes - 1 - p % rowBytes};
        case ScanMode::kModeACBD:  // the first byte of every row, then the next
            return {false, p % g.height, p / g.height};
        case ScanMode::kModeCADB:  // the last byte of every row, then the one before
            return {false, p % g.height, rowBytes - 1 - p / g.height};
        case ScanMode::kModeColumns:  // column by column, each column's bytes from the top
            return {true, p / g.ColumnBytes(), p % g.ColumnBytes()};
        default:  // pages: the top byte of every column, then the next
            return {true, p % g.width, p / g.width};
    }
}

constexpr bool InColumns(ScanMode scanMode) {
    return scanMode != ScanMode::kModeABCD && scanMode != ScanMode::kModeBADC &&
           scanMode != ScanMode::kModeACBD && scanMode != ScanMode::kModeCADB;
}

// The eight bits of a byte in reverse order: a run's first dot between bit 0 and bit 7.
constexpr std::array<std::uint8_t, 256> MakeReversed() {
    std::array<std::uint8_t, 256> reversed{};
    for (unsigned v = 0; v < 256; ++v) {
        unsigned r = 0;
        for (int i = 0; i < kDotsPerByte; ++i) {
            r |= ((v >> i) & 1u) << (7 - i);
        }
        reversed[v] = static_cast<std::uint8_t>(r);
    }
    return reversed;
}
constexpr std::array<std::uint8_t, 256> kReversed = MakeReversed();

// The eight dots of a run as a byte with the first dot in bit 0; dots past the glyph's edge,
// when a row or column is not a whole number of bytes, read as unlit.
unsigned RunBits(const DotMatrix& dots, const Run& run) {
    if (!run.inColumn) {
        return static_cast<unsigned>(dots.Row(run.line) >> (run.byte * kDotsPerByte)) & 0xFFu;
    }
    unsigned value = 0;
    const int top = run.byte * kDotsPerByte;
    const int end = std::min(top + kDotsPerByte, dots.Height());
    for (int row = top; row < end; ++row) {
        value |= static_cast<unsigned>((dots.Row(row) >> run.line) & 1u) << (row - top);
    }
    return value;
}

// Lights the dots of a run from a byte with the first dot in bit 0.
void SetRunBits(DotMatrix& dots, const Run& run, unsigned value) {
    if (!run.inColumn) {
        const int shift = run.byte * kDotsPerByte;
        const std::uint64_t kept = dots.Row(run.line) & ~(std::uint64_t{0xFF} << shift);
        dots.SetRow(run.line, kept | (std::uint64_t{value} << shift));
        return;
    }
    const int top = run.byte * kDotsPerByte;
    const int end = std::min(top + kDotsPerByte, dots.Height());
    for (int row = top; row < end; ++row) {
        dots.Set(row, run.line, ((value >> (row - top)) & 1u) != 0);
    }
}

ScanMode KnownMode(ScanMode scanMode) {
    const int mode = static_cast<int>(scanMode);
    // Anything else reads as the last mode.
    return mode >= 0 && mode < kScanModeCount ? scanMode : ScanMode::kModeColumnsSplit;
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

int TableBytes(const GlyphGeometry& geometry, ScanMode scanMode) {
    return InColumns(KnownMode(scanMode)) ? geometry.ColumnBytes() * geometry.width
                                          : geometry.RowBytes() * geometry.height;
}

GlyphTable EncodeLayout(const DotMatrix& dots, const TableLayout& layout) {
    const ScanMode mode = KnownMode(layout.scanMode);
    const GlyphGeometry geometry = dots.Geometry();
    const bool msbFirst = layout.bitOrder == BitOrder::kMsbFirst;
    const unsigned flip = layout.polarity == Polarity::kLitIsZero ? 0xFFu : 0u;
    GlyphTable bytes(static_cast<std::size_t>(TableBytes(geometry, mode)));
    for (std::size_t p = 0; p < bytes.size(); ++p) {
        unsigned value = RunBits(dots, RunAt(mode, geometry, static_cast<int>(p)));
        if (msbFirst) {
            value = kReversed[value];
        }
        bytes[p] = static_cast<std::uint8_t>(value ^ flip);
    }
    return bytes;
}

DotMatrix DecodeLayout(std::span<const std::uint8_t> bytes, const TableLayout& layout,
                       const GlyphGeometry& geometry) {
    const ScanMode mode = KnownMode(layout.scanMode);
    const bool msbFirst = layout.bitOrder == BitOrder::kMsbFirst;
    const unsigned flip = layout.polarity == Polarity::kLitIsZero ? 0xFFu : 0u;
    DotMatrix dots(geometry);
    const std::size_t count = static_cast<std::size_t>(TableBytes(dots.Geometry(), mode));
    for (std::size_t p = 0; p < count; ++p) {
        unsigned value = (p < bytes.size() ? bytes[p] : 0u) ^ flip;
        if (msbFirst) {
            value = kReversed[value];
        }
        SetRunBits(dots, RunAt(mode, dots.Geometry(), static_cast<int>(p)), value);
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
