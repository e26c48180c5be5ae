#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "glyph/dot_matrix.h"
#include "glyph/glyph_geometry.h"
#include "table/byte_tokens.h"

namespace kestrova {

// The six scan modes, by the index of their option button.
enum class ScanMode : int {
    kModeABCD = 0,         // "AB CD"
    kModeBADC = 1,         // "BA DC"
    kModeACBD = 2,         // "AC BD"
    kModeCADB = 3,         // "CA DB"
    kModeColumns = 4,      // "竖排"
    kModeColumnsSplit = 5  // "竖排分离"
};
inline constexpr int kScanModeCount = 6;

// Every scan mode, in the order of its option buttons.
inline constexpr std::array<ScanMode, kScanModeCount> kScanModes = {
    ScanMode::kModeABCD, ScanMode::kModeBADC,    ScanMode::kModeACBD,
    ScanMode::kModeCADB, ScanMode::kModeColumns, ScanMode::kModeColumnsSplit};

// The index of a scan mode's option button, and the mode of an index (0..5).
constexpr int ScanModeIndex(ScanMode mode) {
    return static_cast<int>(mode);
}
constexpr ScanMode ScanModeAt(int index) {
    return kScanModes.at(static_cast<std::size_t>(index));
}

// The caption of a scan mode's option button.
const char* ScanModeCaption(ScanMode scanMode);
// A name of a scan mode that holds at every size, for the command line: "rows",
// "rows-reversed", "byte-columns", "byte-columns-reversed", "columns", "pages".
const char* ScanModeName(ScanMode scanMode);
// The caption of a scan mode at a size: the button's where a row is two bytes, as the quarter
// letters of "AB CD" stand for them (glyphs 9 to 16 dots wide), and for the column modes at
// every size; ScanModeName's for modes 0 to 3 otherwise.
const char* ScanModeCaption(ScanMode scanMode, const GlyphGeometry& geometry);
// The scan mode a command line names: its index ("0" to "5"), its caption in any case of its
// letters ("AB CD", "ab cd", "竖排分离") or its name ("rows", "pages"). False, leaving the
// output as it is, for anything else.
bool ParseScanMode(std::string_view text, ScanMode& scanMode);

// The table of a matrix in a scan mode with the first dot of each run in bit 7 and a lit dot
// a 1: EncodeLayout's bytes for that mode (table_layout.h). In mode 0 these are the bytes of
// the glyph's library record in file order.
std::vector<std::uint8_t> ScanBytes(const DotMatrix& dots, ScanMode scanMode);

// Writes a glyph's table as text on two lines of equal length (16 bytes each for 16 x 16):
// the first half of the positions, each followed by a comma, then CR LF, then (in assembler)
// three spaces, then the second half separated by commas with none at the end. The tokens
// are AppendByteToken's ("0E0H", "0xE0"). The assembler "DB " prefix is the caller's.
std::string FormatTable(std::span<const std::uint8_t> bytes, OutputSyntax outputSyntax);

// Scan modes 0 ("AB CD", leftFirst) and 1 ("BA DC"): row by row, each row's two halves.
//
//   row 0:  ###......... ####     left half  ###.....  = E0
//                                 right half ....####  = 0F
//   leftFirst:  "0E0H,0FH,..."    otherwise:  "0FH,0E0H,..."
std::string EncodeRows(const DotMatrix& dots, OutputSyntax outputSyntax, bool leftFirst);

// Scan modes 2 ("AC BD", leftFirst) and 3 ("CA DB"): the left halves of rows 0..15 on one
// line and the right halves on the other, the left line first when leftFirst.
//
//   row 0:  ###.........####  row 8: #...............
//   leftFirst, line 1: "0E0H,00H,00H,00H,00H,00H,00H,00H,80H,..."   line 2: "   0FH,..."
std::string EncodeHalves(const DotMatrix& dots, OutputSyntax outputSyntax, bool leftFirst);

// Scan modes 4 ("竖排", interleaved) and 5 ("竖排分离"): columns, top dot in bit 7. Interleaved
// gives each column's upper byte (rows 0..7) then its lower byte (rows 8..15); otherwise the
// first line holds the upper bytes of columns 0..15 and the second their lower bytes.
//
//   col 0: rows 0 and 8 lit   ->  upper byte 80, lower byte 80
//   interleaved: "80H,80H,..."     split: "80H,..." and on line 2 "   80H,..."
std::string EncodeColumns(const DotMatrix& dots, OutputSyntax outputSyntax, bool interleaved);

// The generator of a scan mode with its flag, as the extract command calls it.
std::string EncodeScanMode(const DotMatrix& dots, OutputSyntax outputSyntax, ScanMode scanMode);

// The scan mode that a row of option buttons selects: the first selected among modes 0..4,
// else mode 5, which is never itself tested.
ScanMode SelectedScanMode(std::span<const bool, kScanModeCount> selected);

}  // namespace kestrova
