#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "glyph/dot_matrix.h"
#include "table/table_generator.h"

namespace kestrova {

// A table layout says how the 256 dots of a glyph become its 32 bytes: the scan mode chooses
// which eight dots make each byte and in which order they are read (the same order as
// ScanBytes and the scan animation), the bit order where the first of those eight dots goes,
// and the polarity whether a lit dot is a 1 or a 0.
//
// The bit order, on a run of eight dots read left to right (or top to bottom):
//
//   dots, first to last:       #  #  #  .  .  .  .  #
//
//   kMsbFirst (first in bit 7):  bit 7 6 5 4 3 2 1 0
//                                    1 1 1 0 0 0 0 1   = E1
//
//   kLsbFirst (first in bit 0):  bit 7 6 5 4 3 2 1 0
//                                    1 0 0 0 0 1 1 1   = 87
//
// With kLitIsZero every bit is inverted after that: E1 becomes 1E, 87 becomes 78.
enum class BitOrder { kMsbFirst, kLsbFirst };
enum class Polarity { kLitIsOne, kLitIsZero };

inline constexpr int kBitOrderCount = 2;
inline constexpr int kPolarityCount = 2;
inline constexpr int kLayoutCount = kScanModeCount * kBitOrderCount * kPolarityCount;  // 24

struct TableLayout {
    ScanMode scanMode = ScanMode::kModeABCD;
    BitOrder bitOrder = BitOrder::kMsbFirst;
    Polarity polarity = Polarity::kLitIsOne;

    friend bool operator==(const TableLayout&, const TableLayout&) = default;
};

// Every layout once: scan modes in button order, within each mode msb before lsb, within each
// bit order lit = 1 before lit = 0. LayoutIndex gives a layout's place in this list.
const std::array<TableLayout, kLayoutCount>& AllTableLayouts();
int LayoutIndex(const TableLayout& layout);

// The 32 bytes of a glyph in a layout (output position 0 first). With the default layout they
// are the bytes of ScanBytes(dots, kModeABCD), and with only the scan mode changed those of
// ScanBytes in that mode.
std::array<std::uint8_t, 32> EncodeLayout(const DotMatrix& dots, const TableLayout& layout);

// The glyph whose table in the layout is these bytes: EncodeLayout's exact inverse, so that
// DecodeLayout(EncodeLayout(g, l), l) == g for every glyph and layout, and every 32 bytes
// decode to the one glyph that encodes to them.
DotMatrix DecodeLayout(std::span<const std::uint8_t, 32> bytes, const TableLayout& layout);

// The captions the window shows for a bit order and a polarity, and the short names the
// command line takes ("msb"/"lsb", "lit1"/"lit0").
const char* BitOrderCaption(BitOrder bitOrder);
const char* PolarityCaption(Polarity polarity);
const char* BitOrderShortName(BitOrder bitOrder);
const char* PolarityShortName(Polarity polarity);
// False, leaving the output as it is, for any other name.
bool ParseBitOrder(std::string_view shortName, BitOrder& bitOrder);
bool ParsePolarity(std::string_view shortName, Polarity& polarity);

// A display preset names the layout that a family of displays or fonts takes.
struct DisplayPreset {
    const char* shortName;  // for the command line: "hzk16", "ssd1306"
    const char* caption;    // for the menu
    TableLayout layout;
};

// Every preset, in menu order; the first is the start-up layout.
std::span<const DisplayPreset> DisplayPresets();
// The preset of a short name (exact, case-sensitive), or nullptr.
const DisplayPreset* FindPreset(std::string_view shortName);
// The first preset whose layout is this one, or nullptr when none is.
const DisplayPreset* PresetForLayout(const TableLayout& layout);

}  // namespace kestrova
