#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "glyph/dot_matrix.h"

namespace kestrova {

// Output syntax, numbered as the window's syntax codes are: 1 assembler, 2 C51.
enum class OutputSyntax : int { kAsm = 1, kC51 = 2 };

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

// The 32 bytes of a matrix in the order of a scan mode (output position 0 first). The first
// dot of each run of eight goes into bit 7. In mode 0 these are the bytes of the glyph's
// library record in file order.
std::array<std::uint8_t, 32> ScanBytes(const DotMatrix& dots, ScanMode scanMode);

// Writes 32 bytes as a table text: positions 0..15 on the first line, each followed by a
// comma, then CR LF, then (in assembler) three spaces, then positions 16..31 separated by
// commas with none at the end. Assembler tokens are two hex digits and H, with a leading 0
// when the first digit is a letter so that the assembler reads a number ("0E0H"); C51 tokens
// are 0x and two hex digits. The assembler "DB " prefix is the caller's.
std::string FormatTable(std::span<const std::uint8_t, 32> bytes, OutputSyntax outputSyntax);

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
