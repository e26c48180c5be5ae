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

// Calls visit(run) for output positions 0, 1, ... in turn, in the order of a scan mode.
template <typename Visit>
void ForEachRun(ScanMode scanMode, const GlyphGeometry& g, Visit visit) {
    const int rowBytes = g.RowBytes();
    const int columnBytes = g.ColumnBytes();
    switch (scanMode) {
        case ScanMode::kModeABCD:  // row by row, each row's bytes from the left
            for (int row = 0; row < g.height; ++row) {
                for (int byte = 0; byte < rowBytes; ++byte) {
                    visit(Run{false, row, byte});
                }
            }
            return;
        case ScanMode::kModeBADC:  // row by row, each row's bytes from the right
            for (int row = 0; row < g.height; ++row) {
                for (int byte = rowBytes - 1; byte >= 0; --byte) {
                    visit(Run{false, row, byte});
                }
            }
            return;
        case ScanMode::kModeACBD:  // the first byte of every row, then the next
            for (int byte = 0; byte < rowBytes; ++byte) {
                for (int row = 0; row < g.height; ++row) {
                    visit(Run{false, row, byte});
                }
            }
            return;
        case ScanMode::kModeCADB:  // the last byte of every row, then the one before
            for (int byte = rowBytes - 1; byte >= 0; --byte) {
                for (int row = 0; row < g.height; ++row) {
                    visit(Run{false, row, byte});
                }
            }
            return;
        case ScanMode::kModeColumns:  // column by column, each column's bytes from the top
            for (int column = 0; column < g.width; ++column) {
                for (int byte = 0; byte < columnBytes; ++byte) {
                    visit(Run{true, column, byte});
                }
            }
            return;
        default:  // pages: the top byte of every column, then the next
            for (int byte = 0; byte < columnBytes; ++byte) {
                for (int column = 0; column < g.width; ++column) {
                    visit(Run{true, column, byte});
                }
            }
            return;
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

// Turns an 8 x 8 block of dots, row i in byte i with column j in bit j, into its columns:
// column j in byte j with row i in bit i.
constexpr std::uint64_t Transposed(std::uint64_t x) {
    std::uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAull;
    x ^= t ^ (t << 7);
    t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCull;
    x ^= t ^ (t << 14);
    t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ull;
    x ^= t ^ (t << 28);
    return x;
}

// The table of a column mode, eight rows by eight columns at a time, so that a column byte
// costs no more than a row byte: each block of dots is transposed into the bytes of its eight
// columns, top dot in bit 0, and each byte stored where ForEachRun places it (column c's byte
// b at c * columnBytes + b by columns, at b * width + c by pages).
void EncodeColumns(const DotMatrix& dots, bool pages, const std::uint8_t* finish,
                   std::uint8_t* out) {
    const GlyphGeometry g = dots.Geometry();
    const int columnBytes = g.ColumnBytes();
    for (int band = 0; band < columnBytes; ++band) {
        for (int k = 0; k < g.RowBytes(); ++k) {
            std::uint64_t block = 0;
            for (int i = 0; i < kDotsPerByte && band * kDotsPerByte + i < g.height; ++i) {
                block |= ((dots.Row(band * kDotsPerByte + i) >> (k * kDotsPerByte)) & 0xFFu)
                         << (i * kDotsPerByte);
            }
            block = Transposed(block);
            for (int j = 0; j < kDotsPerByte && k * kDotsPerByte + j < g.width; ++j) {
                const int column = k * kDotsPerByte + j;
                const int at = pages ? band * g.width + column : column * columnBytes + band;
                out[at] = finish[(block >> (j * kDotsPerByte)) & 0xFFu];
            }
        }
    }
}

// What a run's byte (first dot in bit 0) becomes in a bit order and polarity.
std::array<std::uint8_t, 256> FinishTable(const TableLayout& layout) {
    const bool msbFirst = layout.bitOrder == BitOrder::kMsbFirst;
    const unsigned flip = layout.polarity == Polarity::kLitIsZero ? 0xFFu : 0u;
    std::array<std::uint8_t, 256> finish{};
    for (unsigned v = 0; v < 256; ++v) {
        finish[v] = static_cast<std::uint8_t>((msbFirst ? kReversed[v] : v) ^ flip);
    }
    return finish;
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
    // The four ways to finish a byte, made once.
    static const std::array<std::array<std::uint8_t, 256>, 4> kFinish = [] {
        std::array<std::array<std::uint8_t, 256>, 4> tables{};
        for (int i = 0; i < 4; ++i) {
            tables[static_cast<std::size_t>(i)] =
                FinishTable({ScanMode::kModeABCD, i < 2 ? BitOrder::kMsbFirst : BitOrder::kLsbFirst,
                             i % 2 == 0 ? Polarity::kLitIsOne : Polarity::kLitIsZero});
        }
        return tables;
    }();
    const ScanMode mode = KnownMode(layout.scanMode);
    const std::uint8_t* finish =
        kFinish[static_cast<std::size_t>((layout.bitOrder == BitOrder::kMsbFirst ? 0 : 2) +
                                         (layout.polarity == Polarity::kLitIsOne ? 0 : 1))]
            .data();
    const GlyphGeometry geometry = dots.Geometry();
    GlyphTable bytes(static_cast<std::size_t>(TableBytes(geometry, mode)));
    if (InColumns(mode)) {
        EncodeColumns(dots, mode == ScanMode::kModeColumnsSplit, finish, bytes.data());
        return bytes;
    }
    std::uint8_t* out = bytes.data();
    ForEachRun(mode, geometry, [&](const Run& run) {
        *out++ = finish[(dots.Row(run.line) >> (run.byte * kDotsPerByte)) & 0xFFu];
    });
    return bytes;
}

std::vector<int> ScanOrder(const GlyphGeometry& geometry, ScanMode scanMode) {
    std::vector<int> order;
    order.reserve(static_cast<std::size_t>(geometry.Dots()));
    ForEachRun(KnownMode(scanMode), geometry, [&](const Run& run) {
        for (int i = 0; i < kDotsPerByte; ++i) {
            const int along = run.byte * kDotsPerByte + i;
            if (run.inColumn && along < geometry.height) {
                order.push_back(along * geometry.width + run.line);
            } else if (!run.inColumn && along < geometry.width) {
                order.push_back(run.line * geometry.width + along);
            }
        }
    });
    return order;
}

DotMatrix DecodeLayout(std::span<const std::uint8_t> bytes, const TableLayout& layout,
                       const GlyphGeometry& geometry) {
    const ScanMode mode = KnownMode(layout.scanMode);
    const bool msbFirst = layout.bitOrder == BitOrder::kMsbFirst;
    const unsigned flip = layout.polarity == Polarity::kLitIsZero ? 0xFFu : 0u;
    DotMatrix dots(geometry);
    std::size_t p = 0;
    ForEachRun(mode, dots.Geometry(), [&](const Run& run) {
        const unsigned value = (p < bytes.size() ? bytes[p] : 0u) ^ flip;
        ++p;
        SetRunBits(dots, run, msbFirst ? kReversed[value] : value);
    });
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
