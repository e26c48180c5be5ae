#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "glyph/glyph_geometry.h"

namespace kestrova {

// The longest table text that is read; a longer one is refused with a message. Kestrova's
// largest output (every GB2312 glyph, indexed, with pictures) is about half of it.
inline constexpr std::size_t kTableTextMaxBytes = std::size_t{8} << 20;

// What the key of a record is: a code page 936 code in two bytes (lead byte high, 00 and the
// byte for a single-byte character), or a Unicode code point in four, as Kestrova's gb2312
// and unicode indexes write them.
enum class KeyKind { kCode936, kCodePoint };

// One table read from text: its values in the order they stand, the key that stood before
// them in an indexed record (high byte first: "DB 0CEH,0C2H" gives 0xCEC2) and what it is, the
// line of its first value (of the key, in a record; lines count from 1) and the name it was
// found under: the assembler label before it, or the array's name in C.
struct ParsedTable {
    std::vector<std::uint8_t> bytes;
    std::optional<std::uint32_t> key;
    KeyKind keyKind = KeyKind::kCode936;  // of a key that is there
    int firstLine = 0;
    std::string label;

    // A two-byte key's bytes as they stood, high byte first; {0, 0} without a key.
    std::array<std::uint8_t, 2> KeyBytes() const {
        const unsigned value = key.value_or(0);
        return {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value & 0xFF)};
    }
    bool operator==(const ParsedTable&) const = default;
};

// Why a text is no tables, with the values a message names; TableErrorText words it.
enum class TableErrorCode : std::uint8_t {
    kNone,
    kValueCount,         // line(s) `line`(–`lastLine`): `count` values; a table has `expected`
    kRecordValueCount,   // the same, but a keyed record has a `keySize`-byte key and `expected`
    kCountDisagrees,     // line `line`: the count is `count`, but `expected` keyed records follow
    kNoValues,           // the text holds no values; a table has `expected`
    kCommentNotClosed,   // line `line`: '/*' is not closed
    kBraceWithoutOpen,   // line `line`: '}' without '{'
    kNotANumber,         // line `line`: '`word`' is not a number
    kBareHex,            // the same, of a word that is hex without a prefix or a suffix
    kMoreThanAByte,      // line `line`: `word` is more than a byte holds
    kMoreThanAWord,      // line `line`: `word` is more than a word holds
    kBraceNotClosed,     // line `line`: '{' is not closed
    kSemicolonInBraces,  // line `line`: ';' inside braces; a '}' is missing
    kTextTooLarge,       // the text is `count` bytes; a table text may have at most `expected`
};

struct TableError {
    TableErrorCode code = TableErrorCode::kNone;
    int line = 0;      // 0: the message is about the whole text
    int lastLine = 0;  // the last line of values a count names, when they span lines
    std::string word;  // as a message shows it: printable, at most 24 characters
    std::size_t count = 0;
    std::size_t expected = 0;
    std::size_t keySize = 0;

    bool Failed() const { return code != TableErrorCode::kNone; }
    bool operator==(const TableError&) const = default;
};

// The error in English, as the tools give it ("line 1: 33 values; a table has 32").
std::string TableErrorText(const TableError& error);

// Either the tables of the text, in text order, or a message that says what was wrong (and
// the error it words), with no tables.
struct TableParseResult {
    std::vector<ParsedTable> tables;
    std::string error;
    TableError failure;

    bool Ok() const { return error.empty(); }
};

// Reads the byte values of tables from text: assembler, C, or the values alone.
//
// Values. "0E0H", "E0H", "0e0h" (hex with an H suffix), "0xE0", "0XE0", "$E0", "224"
// (decimal), "11100000B" and "0b11100000" (binary), "340O" and "340Q" (octal), with
// C's integer suffixes ("0xE0u") allowed. In C text a decimal with a leading 0 ("0340") is
// octal, as the compiler reads it; in assembler it is decimal. Hex without a prefix or a
// suffix is not a number ("E0", "0F" give "line 1: 'E0' is not a number; ..."), although
// "10" is read as ten: hex dumps are refused, not misread. Values are separated by commas
// (also the full-width "，") and white space; commas in a row count as one.
//
// Assembler. A line is, after an optional label ("name:", "name::", or a name followed by a
// data directive):
//   DB 0E0H,0FH / db / .db / .byte / DEFB / FCB    values of one byte
//   DW 0005H / .dw / DEFW                          values of two bytes, high byte first (as
//                                                  the 8051 assemblers store them)
//   80H,0FH,...                                    a line of values, as the second line of
//                                                  the window's "DB" table
//   ORG 1000H / END / .area CODE / .globl / .module / $NOMOD51 / HZ EQU 30H / X = 5
//                                                  directives and definitions: skipped
// Any other line is read as values, so "MOV A,#1" gives "line N: 'MOV' is not a number".
// ";" starts a comment, and so do "//" and "/* */", in both languages; numbers inside a
// comment are not values. Lines whose first character is "#" (#define, #include) are
// skipped.
//
// C. Text with a "{" outside comments is read as C, where ";" ends a statement. A declaration
// before a brace is not read for values ("const unsigned char code hz[32] = {": neither
// "[32]" nor "_at_ 0x8000" nor "uint8_t" is a value); its name ("hz") labels the tables.
// A brace after "struct", "union", "enum" or ")" is a type or a function body and is skipped
// whole; "n = 5;" and other scalar initializers are skipped. Inside an initializer only
// values, commas and nested braces may stand. Lines of values outside any brace are read as
// well (a C51 table pasted below an array).
//
// Assembler in C text. Where a statement begins, a line that begins with ";" is a comment,
// "name:" labels the data below it, a data directive followed by a value ("DB 0E0H,...",
// ".db 0xE0,...") gives values to the end of its line (";" starts a comment there) and
// directives that begin with "." (".area", ".globl") are skipped, so that an assembler table
// pasted above or below a C array is read as well.
//
// Splitting into tables. A table is `tableBytes` values: 32 for the 16 x 16 glyph, and
// TableBytes of a glyph's geometry and scan mode at other sizes (24 for 12 x 12, 72 for
// 24 x 24); the examples here are of 32. Labels, declarations, skipped directives and the
// outermost braces end one group of values and begin the next; within a group, blank lines
// and nested braces are breaks. A group is read as the first of these that fits it:
//   - a count and keyed records: two values whose number (high byte first) is the number of
//     records that follow, then per record a 2-byte key and a table; Kestrova's indexed
//     assembler output ("DB 00H,05H" or "DW 0005H", then "DB 0CEH,0C2H" and 32 bytes, ...);
//   - tables of 32 values;
//   - keyed records without a count: "{ 0xCE, 0xC2, { ...32 } }" or "{ { 0xCE, 0xC2 },
//     { ...32 } }" in C, or 34 values between breaks in assembler; in C also the key as
//     one value of four hex digits before the braces of the bytes, as Kestrova writes it:
//     "{0xCEC2, { ...32 } }" (a value that a byte would not hold is a key only there);
//   - Kestrova's unicode index, keys of four bytes that are code points: in C a key of more
//     than four hex digits or with an L suffix, "{0x005EA6ul, { ...32 } }"; in assembler,
//     only after a count and with keys that rise, "DB 00H,00H,5EH,0A6H" and 32 values.
// Where a count and records, or records, fit as well as tables (a group of 512 values whose
// first two are 00H,0FH), the keyed reading is taken only when its keys rise strictly, as
// Kestrova writes them; otherwise the values are tables. Breaks must fall between tables,
// keys and counts, except that equal pieces that together make one table are one table:
// "{ {0x00,0x00}, {0x01,0x80}, ... }" (16 rows of 2; 24 rows of 3 at 72) or the two halves of
// a table with a blank line between them. A group of two values alone is a count when the
// groups after it hold that many keyed records and nothing else ("COUNT: DW 2" above
// "GLYPHS:", or one label per record). A group mixes no keyed records and plain tables.
//
// Errors. Anything that is not a whole number of tables gives a message and no tables:
//   "line 1: 33 values; a table has 32"        ("lines 3–4: ..." when they span lines)
//   "line 4: 35 values; a keyed record has a 2-byte key and 32 values"
//   "line 2: 'G0H' is not a number"
//   "line 5: 300 is more than a byte holds"
//   "line 9: the count is 5, but 4 keyed records follow"
//   "line 7: '{' is not closed", "line 3: '}' without '{'", "line 2: '/*' is not closed"
//   "the text holds no values; a table has 32"
// The messages name the size that was asked for: "line 1: 33 values; a table has 72" when
// tableBytes is 72. The first error in text order is reported. Text longer than
// kTableTextMaxBytes is refused unread. CR LF, LF and CR all end a line. tableBytes is at
// least 1.
TableParseResult ParseTables(std::string_view text, int tableBytes = kGlyphBytes);

// The tables of a glyph geometry in a layout that is not known: tables of
// TableBytes(geometry, rows modes) values, or, where those do not read and the column modes
// give another count (12 x 24: 48 by rows, 36 by columns), of that count. The tables of a
// result all have one size, which says which scan modes can have made them. When neither
// reads, the message is the one of the reading that came further into the text, the rows
// reading's on a tie.
TableParseResult ParseTables(std::string_view text, const GlyphGeometry& geometry);

}  // namespace kestrova
