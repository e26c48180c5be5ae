/*
 * Checks ParseTables by building source text in assembler and C from known byte patterns and
 * comparing what comes back. Small spelling helpers write one byte in one notation, joining
 * helpers turn a table into lines, and layout helpers wrap those lines in the shapes of generated
 * files. The results are compared on bytes, key, first line and label, or on the exact error.
 * Expected line numbers are written by hand from the number of lines each helper emits, so a line
 * added to or taken from a helper shifts the expectations of the cases that use it.
 */
#include "table/table_parser.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "support/glyphs.h"
#include "table/table_generator.h"
#include "table/table_layout.h"

namespace kestrova {
namespace {

using Bytes = std::array<std::uint8_t, 32>;

// 32 values from `first` in steps of 37, so that every token width shows up: values below
// 0x10, below 0xA0 (no leading 0 in assembler) and above.
Bytes Pattern(unsigned first) {
    Bytes bytes{};
    for (unsigned i = 0; i < 32; ++i) {
        // The sum wraps within a byte, so a start of 0xE0 gives E0, 05, 2A, 4F and so on. Because
        // 37 is odd, the 32 values of one pattern are all different, and a lost, doubled or
        // swapped value shows up in the comparison.
        bytes[i] = static_cast<std::uint8_t>((first + 37 * i) & 0xFF);
    }
    return bytes;
}

const Bytes kA = Pattern(0x00);
const Bytes kB = Pattern(0xE0);
const Bytes kC = Pattern(0x5A);
// A table from the real encoder rather than from Pattern. The copy has no bounds check against the
// target, so ScanBytes must give at most 32 bytes here; fewer would leave zeros at the end.
const Bytes kNine = [] {
    const std::vector<std::uint8_t> bytes = ScanBytes(test::kNineDotGlyph, ScanMode::kModeABCD);
    Bytes table{};
    std::copy(bytes.begin(), bytes.end(), table.begin());
    return table;
}();

// Two upper-case digits with a leading zero kept, so 0x0F becomes "0F". The mask limits the output
// to two digits and a terminator, which the buffer holds.
std::string Hex2(unsigned value) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02X", value & 0xFF);
    return buffer;
}

// The spellings of one value.
std::string AsmHex(std::uint8_t v) {
    return (v >= 0xA0 ? "0" : "") + Hex2(v) + "H";
}
// Leaves out the leading 0 even where the first digit is a letter, so 0xE0 becomes "E0H". The H
// suffix alone has to mark this as a number and not a name.
std::string BareH(std::uint8_t v) {
    return Hex2(v) + "H";
}
// The 0 is put in front of each value, needed or not: 0x5A becomes "05ah", three digits for one
// byte. The loop lowers just A to F, since the h is already small.
std::string LowerH(std::uint8_t v) {
    std::string token = "0" + Hex2(v) + "h";
    for (char& c : token) {
        c = static_cast<char>(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c);
    }
    return token;
}
std::string CHex(std::uint8_t v) {
    return "0x" + Hex2(v);
}
std::string CHexUpper(std::uint8_t v) {
    return "0X" + Hex2(v);
}
std::string Dollar(std::uint8_t v) {
    return "$" + Hex2(v);
}
std::string Decimal(std::uint8_t v) {
    return std::to_string(v);
}
// Writes eight digits from the highest bit down, leading zeros included, so 0xE0 is 11100000 and
// 0x05 is 00000101. The prefix and suffix choose between the assembler and the C form.
std::string Binary(std::uint8_t v, const char* prefix, const char* suffix) {
    std::string bits;
    for (int b = 7; b >= 0; --b) {
        bits += ((v >> b) & 1) != 0 ? '1' : '0';
    }
    return prefix + bits + suffix;
}
std::string AsmBinary(std::uint8_t v) {
    return Binary(v, "", "B");
}
std::string CBinary(std::uint8_t v) {
    return Binary(v, "0b", "");
}
// The leading 0 is what makes the number octal: 0xE0 is written 0340. Zero itself becomes "00",
// which still reads as zero.
std::string COctal(std::uint8_t v) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "0%o", static_cast<unsigned>(v));
    return buffer;
}

using Speller = std::string (*)(std::uint8_t);

// Values [from, from + count) of a table, each spelled by `spell`, joined by `separator`.
std::string Values(const Bytes& bytes, Speller spell = CHex, const std::string& separator = ",",
                   std::size_t from = 0, std::size_t count = 32) {
    // The range must lie inside the 32 bytes, because the array index is not checked. A count of 0
    // gives an empty string, which one of the index tests below relies on.
    std::string text;
    for (std::size_t i = from; i < from + count; ++i) {
        // The separator goes before each value but the first, so the text never ends in one; a
        // caller that breaks a table over two lines adds its own comma where the case wants one.
        text += (i > from ? separator : "") + spell(bytes[i]);
    }
    return text;
}

// Lines joined by LF, so that a case's line numbers are its positions in the list.
std::string Lines(std::initializer_list<std::string> lines) {
    // The last line gets its LF too, so whatever is appended to the result starts on a fresh line,
    // and the number of list entries is the number of lines used up.
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

// The window's extract text, with the "DB " that the output box puts before assembler.
std::string WindowAsm(const Bytes& bytes) {
    return "DB " + FormatTable(bytes, OutputSyntax::kAsm);
}

// The shapes of kestrova-table's "c" and "asm" outputs for two glyphs.
std::string TableToolC(const Bytes& first, const Bytes& second) {
    std::string text = Lines({
        "/* 2 glyphs of 16 x 16 dots, 32 bytes each, scan mode 0 \"AB CD\"; made by "
        "kestrova-table. */",
        "",
        "#ifndef KESTROVA_CODE",
        "#if defined(__SDCC) || defined(SDCC)",
        "#define KESTROVA_CODE __code",
        "#elif defined(__C51__) || defined(__CX51__)",
        "#define KESTROVA_CODE code",
        "#else",
        "#define KESTROVA_CODE",
        "#endif",
        "#endif",
    });
    int index = 0;
    for (const Bytes* bytes : {&first, &second}) {
        const std::string n = std::to_string(index++);
        text += Lines({"", "/* U+5B57 \"字\", GB2312 D7D6 */",
                       "const unsigned char KESTROVA_CODE glyph_" + n + "[32] = {",
                       "    " + Values(*bytes, CHex, ",", 0, 16) + ",",
                       "    " + Values(*bytes, CHex, ",", 16, 16), "};"});
    }
    return text;
}

std::string TableToolAsm(const Bytes& first, const Bytes& second) {
    std::string text =
        Lines({"; 2 glyphs of 16 x 16 dots, 32 bytes each, scan mode 0 \"AB CD\"; made by "
               "kestrova-table."});
    int index = 0;
    for (const Bytes* bytes : {&first, &second}) {
        text += Lines({"", "; U+0041 \"A\", GB2312 41", "GLYPH_" + std::to_string(index++) + ":",
                       "        DB      " + Values(*bytes, AsmHex, ",", 0, 16),
                       "        DB      " + Values(*bytes, AsmHex, ",", 16, 16)});
    }
    return text;
}

// An indexed assembler record: the key line, then two lines of 16 values.
std::string AsmRecord(const std::string& key, const Bytes& bytes, const std::string& db = "DB") {
    // The key arrives already spelled, so a caller that passes ".db" must write it in 0x form to
    // match the bytes. A record is three lines long, and the parser reports the key line as its
    // first line, not the line of the bytes.
    const Speller spell = db == ".db" ? CHex : AsmHex;
    return Lines({"        " + db + "      " + key,
                  "        " + db + "      " + Values(bytes, spell, ",", 0, 16),
                  "        " + db + "      " + Values(bytes, spell, ",", 16, 16)});
}

// What one parsed table should look like. An empty key means a plain table, which is not the same
// as a key of 0, and an empty label means that no name is expected.
struct Table {
    Bytes bytes;
    std::optional<std::uint16_t> key;
    // Counted from 1. It is the line of the first value, or of the key where the table has one,
    // and not the line of the label or declaration above it.
    int line;
    std::string label;
};

struct SpellingCase {
    std::string name;
    std::string text;
    std::vector<Table> tables;
};

// Parses one text with the default table size and compares the tables in order. A failed ASSERT
// here returns from this helper alone, so a test that loops over cases still runs the rest; the
// trace carries the name and the text to tell the cases apart.
void ExpectTables(const SpellingCase& c) {
    SCOPED_TRACE(c.name + "\n" + c.text);
    const TableParseResult result = ParseTables(c.text);
    ASSERT_TRUE(result.Ok()) << result.error;
    // Stops before the loop on a mismatch, since the loop indexes the parsed tables by the
    // expected count.
    ASSERT_EQ(result.tables.size(), c.tables.size());
    for (std::size_t i = 0; i < c.tables.size(); ++i) {
        SCOPED_TRACE("table " + std::to_string(i));
        const ParsedTable& got = result.tables[i];
        EXPECT_EQ(got.bytes,
                  std::vector<std::uint8_t>(c.tables[i].bytes.begin(), c.tables[i].bytes.end()));
        EXPECT_EQ(got.key, c.tables[i].key);
        EXPECT_EQ(got.firstLine, c.tables[i].line);
        EXPECT_EQ(got.label, c.tables[i].label);
    }
}

TEST(TableParser, KestrovasOwnOutputsReadBack) {
    // The glyph count as two bytes, high byte first: 00H,02H is 2. It must be consumed as a count
    // and neither become a table nor shift the keys after it.
    const std::string count2 = "        DB      00H,02H";
    const std::vector<SpellingCase> cases = {
        {"window ASM, CR LF", WindowAsm(kNine), {{kNine, {}, 1, ""}}},
        {"window C51", FormatTable(kA, OutputSyntax::kC51), {{kA, {}, 1, ""}}},
        {"kestrova-table --format table, three glyphs",
         WindowAsm(kA) + "\r\n\r\n" + WindowAsm(kB) + "\r\n\r\n" + WindowAsm(kC) + "\r\n",
         {{kA, {}, 1, ""}, {kB, {}, 4, ""}, {kC, {}, 7, ""}}},
        {"kestrova-table --format table in C51, no blank line between glyphs",
         FormatTable(kA, OutputSyntax::kC51) + ",\r\n" + FormatTable(kB, OutputSyntax::kC51),
         {{kA, {}, 1, ""}, {kB, {}, 3, ""}}},
        {"kestrova-table --format c",
         TableToolC(kA, kB),
         {{kA, {}, 15, "glyph_0"}, {kB, {}, 21, "glyph_1"}}},
        {"kestrova-table --format asm",
         TableToolAsm(kA, kB),
         {{kA, {}, 5, "GLYPH_0"}, {kB, {}, 10, "GLYPH_1"}}},
        {"indexed asm: a count, then key and 32 bytes per glyph",
         Lines({"GLYPHS:", count2}) + AsmRecord("0B0H,0A1H", kA) + AsmRecord("0CEH,0C2H", kB),
         {{kA, 0xB0A1, 3, "GLYPHS"}, {kB, 0xCEC2, 6, "GLYPHS"}}},
        {"indexed asm with pictures and blank lines between the records",
         Lines({"; 2 glyphs, index gb2312", "GLYPHS:", count2, ""}) +
             Lines({"; 0041 \"A\"", "; ....##....", "; ...#..#..."}) + AsmRecord("00H,41H", kA) +
             Lines({""}) + AsmRecord("0B0H,0A1H", kB),
         {{kA, 0x0041, 8, "GLYPHS"}, {kB, 0xB0A1, 12, "GLYPHS"}}},
        {"indexed asm with the count as a word",
         Lines({"GLYPHS: DW 0002H"}) + AsmRecord("0B0H,0A1H", kA) + AsmRecord("0CEH,0C2H", kB),
         {{kA, 0xB0A1, 2, "GLYPHS"}, {kB, 0xCEC2, 5, "GLYPHS"}}},
        {"indexed asm with the count under a label of its own",
         Lines({"GLYPH_COUNT:    DW      2", "GLYPHS:"}) + AsmRecord("0B0H,0A1H", kA) +
             AsmRecord("0CEH,0C2H", kB),
         {{kA, 0xB0A1, 3, "GLYPHS"}, {kB, 0xCEC2, 6, "GLYPHS"}}},
        {"indexed asm with the count, then one label per record",
         Lines({"GLYPHS: DB 00H,02H", "GLYPH_B0A1:"}) + AsmRecord("0B0H,0A1H", kA) +
             Lines({"GLYPH_CEC2:"}) + AsmRecord("0CEH,0C2H", kB),
         {{kA, 0xB0A1, 3, "GLYPH_B0A1"}, {kB, 0xCEC2, 7, "GLYPH_CEC2"}}},
        {"indexed sdas",
         Lines({"        .module glyphs", "        .globl  _glyphs",
                "        .area   CONST   (CODE)", "_glyphs::", "        .db     0x00,0x02"}) +
             AsmRecord("0xB0,0xA1", kA, ".db") + AsmRecord("0xCE,0xC2", kB, ".db"),
         {{kA, 0xB0A1, 6, "_glyphs"}, {kB, 0xCEC2, 9, "_glyphs"}}},
        {"indexed C: a record type, records with the key before the bytes, the count",
         Lines({"typedef struct { unsigned char key[2]; unsigned char bytes[32]; } kestrova_glyph;",
                "const kestrova_glyph KESTROVA_CODE kestrova_glyphs[2] = {",
                "    { 0xB0, 0xA1, { " + Values(kA, CHex, ", ") + " } },", "    { 0xCE, 0xC2, {",
                "        " + Values(kB, CHex, ", ") + " } }", "};",
                "const unsigned int kestrova_glyph_count = 2;"}),
         {{kA, 0xB0A1, 3, "kestrova_glyphs"}, {kB, 0xCEC2, 4, "kestrova_glyphs"}}},
        {"indexed C with the key in braces of its own",
         Lines({"struct glyph { unsigned char key[2]; unsigned char bytes[32]; };",
                "const struct glyph glyphs[] = {",
                "    { { 0x00, 0x41 }, { " + Values(kA, CHex, ", ") + " } },", "};"}),
         {{kA, 0x0041, 3, "glyphs"}}},
    };
    for (const SpellingCase& c : cases) {
        ExpectTables(c);
    }
}

// Uses kB for the main spellings because its first byte is 0xE0, the value each name in the list
// shows. That byte starts with a letter in hex, which is the hard case for telling numbers from
// words.
TEST(TableParser, EveryValueSpelling) {
    const struct {
        const char* name;
        Speller spell;
    } spellings[] = {
        {"0E0H", AsmHex}, {"E0H", BareH},           {"0e0h", LowerH},
        {"0xE0", CHex},   {"0XE0", CHexUpper},      {"$E0", Dollar},
        {"224", Decimal}, {"11100000B", AsmBinary}, {"0b11100000", CBinary},
    };
    std::vector<SpellingCase> cases;
    // Each spelling is tried twice: on a DB line with commas, and with no directive at all and
    // white space as the sole separator, 16 values to a line. The second form has nothing but the
    // values themselves to go by.
    for (const auto& s : spellings) {
        cases.push_back(
            {std::string("DB ") + s.name, "DB " + Values(kB, s.spell), {{kB, {}, 1, ""}}});
        cases.push_back(
            {std::string("values alone, white space only: ") + s.name,
             Values(kB, s.spell, " ", 0, 16) + "\n\t" + Values(kB, s.spell, "\t", 16, 16),
             {{kB, {}, 1, ""}}});
    }
    // In C a leading 0 makes a number octal, as the compiler reads it; in assembler it does not.
    cases.push_back(
        {"C octal", "unsigned char hz[] = {" + Values(kB, COctal) + "};", {{kB, {}, 1, "hz"}}});
    // The second value of kA is 37, written 037. Read as octal it would be 31, and the fifth,
    // 0148, would not be octal at all, so a wrong base cannot go unnoticed.
    cases.push_back({"assembler decimal with leading zeros",
                     "DB " + Values(kA, [](std::uint8_t v) { return "0" + std::to_string(v); }),
                     {{kA, {}, 1, ""}}});
    // Even values take u and odd ones UL, so the table starts 0xE0u, 0x05UL. The suffixes must be
    // dropped without changing the value or making it look wider than a byte.
    cases.push_back(
        {"C integer suffixes",
         "{" + Values(kB, [](std::uint8_t v) { return CHex(v) + (v % 2 == 0 ? "u" : "UL"); }) + "}",
         {{kB, {}, 1, ""}}});
    // The slices of 4, 4, 8, 8 and 8 values add up to 32. The ", ,," between the first two must
    // not count as empty or zero values, and the three directives db, .byte and defb continue one
    // table across the line breaks instead of starting new ones.
    cases.push_back({"every spelling in one table, commas, runs of commas and blanks",
                     "db " + Values(kC, AsmHex, ",", 0, 4) + ", ,," +
                         Values(kC, Dollar, " ", 4, 4) + " " + Values(kC, CBinary, " , ", 8, 8) +
                         "\n  .byte " + Values(kC, Decimal, ",", 16, 8) + "\n defb " +
                         Values(kC, LowerH, ",", 24, 8),
                     {{kC, {}, 1, ""}}});
    // Words are stored high byte first, as the 8051 assemblers store them.
    cases.push_back({"DW words",
                     "DW " +
                         [] {
                             std::string words;
                             // Packs two bytes into each word, so 16 words make the table: E0 and
                             // 05 become 0E005H and must come back as E0, 05. A reading with the
                             // low byte first would swap each pair.
                             for (std::size_t i = 0; i < 32; i += 2) {
                                 words += (i > 0 ? "," : "") +
                                          ("0" + Hex2(kB[i]) + Hex2(kB[i + 1]) + "H");
                             }
                             return words;
                         }(),
                     {{kB, {}, 1, ""}}});
    // The byte sequences are UTF-8: EF BC 8C is the full-width comma and E3 80 80 the ideographic
    // space. They separate values as their ASCII counterparts do.
    cases.push_back({"full-width commas and ideographic spaces",
                     Values(kA, CHex, "\xEF\xBC\x8C", 0, 16) + "\xEF\xBC\x8C\xE3\x80\x80" +
                         Values(kA, CHex, "\xE3\x80\x80", 16, 16),
                     {{kA, {}, 1, ""}}});
    // The byte order mark stands in a literal of its own because a hex escape in C++ runs on as
    // long as hex digits follow: joined, the D and B of "DB" would be taken into the last escape.
    cases.push_back({"a byte order mark and no-break spaces",
                     "\xEF\xBB\xBF"
                     "DB\xC2\xA0" +
                         Values(kA, AsmHex),
                     {{kA, {}, 1, ""}}});
    for (const SpellingCase& c : cases) {
        ExpectTables(c);
    }
}

TEST(TableParser, CommentsLabelsDirectivesAndDeclarations) {
    const std::vector<SpellingCase> cases = {
        {"assembler comments hold numbers that are not values",
         Lines({"; table of 0FFH, 12H",
                "DB " + Values(kA, AsmHex, ",", 0, 16) + " ; row 0 to 7, 0FFH", ";   0E0H,0FH",
                "DB " + Values(kA, AsmHex, ",", 16, 16) + ";;00H"}),
         {{kA, {}, 2, ""}}},
        {"C comments over several lines, with numbers and braces",
         Lines({"/* 16 x 16, { 0x01 }", "   2 tables */ const unsigned char hz[] = { // 0x12, 13",
                Values(kA, CHex, ", ", 0, 16) + ", /* 0xFF, { */", Values(kA, CHex, ", ", 16, 16),
                "};"}),
         {{kA, {}, 3, "hz"}}},
        {"labelled DB pairs, a global label, a label without its colon",
         Lines({"HZ_0:", "    DB " + Values(kA, AsmHex, ",", 0, 16),
                "    DB " + Values(kA, AsmHex, ",", 16, 16), "_hz_1::  db " + Values(kB, AsmHex),
                "HZ_2 DB " + Values(kC, AsmHex, ",", 0, 16),
                "     DB " + Values(kC, AsmHex, ",", 16, 16)}),
         {{kA, {}, 2, "HZ_0"}, {kB, {}, 4, "_hz_1"}, {kC, {}, 5, "HZ_2"}}},
        {"directives and definitions are skipped",
         Lines({"$NOMOD51", "HZBASE  EQU  30H", "COUNT = 2", "        ORG  1000H",
                "        CSEG AT 8000H", "TAB:    DB " + Values(kA, AsmHex), "        .even",
                "        DB " + Values(kB, AsmHex), "        END"}),
         {{kA, {}, 6, "TAB"}, {kB, {}, 8, ""}}},
        {"a C declaration's numbers, types and qualifiers are not values",
         Lines({"#include <stdint.h>", "#define HZ_SIZE 32",
                "static const uint8_t __code hz16[2][HZ_SIZE] = {", "  {" + Values(kA) + "},",
                "  {" + Values(kB) + "}", "};"}),
         {{kA, {}, 4, "hz16"}, {kB, {}, 5, "hz16"}}},
        {"absolute addresses in Keil and SDCC declarations",
         Lines({"unsigned char code hz[] _at_ 0x8000 = {" + Values(kA) + "};",
                "__code __at (0x9000) unsigned char hz2[32] =", "{", Values(kB), "};"}),
         {{kA, {}, 1, "hz"}, {kB, {}, 4, "hz2"}}},
        {"sixteen rows of two in braces of their own are one table",
         [] {
             std::string text = "unsigned char hz[16][2] = {\n";
             for (std::size_t r = 0; r < 16; ++r) {
                 text += "  {" + Values(kC, CHex, ",", 2 * r, 2) + "},\n";
             }
             return text + "};\n";
         }(),
         {{kC, {}, 2, "hz"}}},
        {"bare brace groups, several on one line",
         "{" + Values(kA) + "}, {" + Values(kB) + "}",
         {{kA, {}, 1, ""}, {kB, {}, 1, ""}}},
        {"C51 lines pasted below a C array, a function body and a namespace",
         Lines({"namespace {", "void Show(void) { P1 = 0x55; }",
                "const unsigned char a[] = {" + Values(kA) + "};", "}", "",
                Values(kB, CHex, ",", 0, 16) + ",", Values(kB, CHex, ",", 16, 16)}),
         {{kA, {}, 3, "a"}, {kB, {}, 6, ""}}},
        {"LF only and CR only",
         "DB " + Values(kA, AsmHex, ",", 0, 16) + ",\n   " + Values(kA, AsmHex, ",", 16, 16) +
             "\r\rDB " + Values(kB, AsmHex, ",", 0, 16) + ",\r   " +
             Values(kB, AsmHex, ",", 16, 16),
         {{kA, {}, 1, ""}, {kB, {}, 4, ""}}},
        {"a blank line between the two lines of one table",
         Lines(
             {"DB " + Values(kA, AsmHex, ",", 0, 16), "", "DB " + Values(kA, AsmHex, ",", 16, 16)}),
         {{kA, {}, 1, ""}}},
    };
    for (const SpellingCase& c : cases) {
        ExpectTables(c);
    }
}

// Values of several tables with no break between them: where a keyed reading also fits, the
// keys must rise for it to be taken.
TEST(TableParser, RunsThatFitTablesAndRecordsAlike) {
    // Tables that start 11 apart, so that no two are equal and a table split at the wrong place
    // cannot match its neighbour.
    std::vector<Bytes> tables;
    for (unsigned i = 0; i < 17; ++i) {
        tables.push_back(Pattern(i * 11));
    }
    // 17 tables are 544 values, as many as 16 records; the would-be keys do not rise.
    std::string seventeen = "const unsigned char font[17][32] = {\n";
    // Read as records of 34 values, the text would have the keys 0x0025, 0x557A, 0xAACF, 0xFF24
    // and then 0x5479. The fifth falls, which rules the keyed reading out although the total would
    // divide evenly.
    std::vector<Table> seventeenTables;
    for (std::size_t i = 0; i < 17; ++i) {
        seventeen += Values(tables[i]) + ",\n";
        seventeenTables.push_back({tables[i], {}, static_cast<int>(i) + 2, "font"});
    }
    seventeen += "};\n";

    // 16 tables whose first two values are 00H,0FH: 512 values, as many as a count of 15 and
    // 15 records.
    std::vector<Table> sixteenTables;
    // After a count of 000FH the would-be keys are 0x4A6F, 0x9FC4, 0xF419 and then 0x496E. The
    // fall at the fourth shows that the 15 at the start is table data and not a count, though 2 +
    // 15 * 34 is also 512.
    std::string sixteen = "DIGITS:\n";
    for (std::size_t i = 0; i < 16; ++i) {
        // Works on a copy, because the records below take their bytes from the same list and need
        // its first table unchanged.
        Bytes bytes = tables[i];
        if (i == 0) {
            bytes[0] = 0x00;
            bytes[1] = 0x0F;
        }
        sixteen += "  DB " + Values(bytes, AsmHex) + "\n";
        sixteenTables.push_back({bytes, {}, static_cast<int>(i) + 2, "DIGITS"});
    }

    // A count of 15 and 15 records with rising keys: the same number of values.
    std::vector<Table> records;
    std::string counted = "GLYPHS:\n  DB 00H,0FH\n";
    for (std::size_t i = 0; i < 15; ++i) {
        // The keys run from 0xB0A1 to 0xB0AF, each larger than the one before, which is what lets
        // the keyed reading win here. The two bytes are written high byte first.
        const auto key = static_cast<std::uint16_t>(0xB0A1 + i);
        counted += "  DB " + AsmHex(static_cast<std::uint8_t>(key >> 8)) + "," +
                   AsmHex(static_cast<std::uint8_t>(key & 0xFF)) + "\n  DB " +
                   Values(tables[i], AsmHex) + "\n";
        records.push_back({tables[i], key, static_cast<int>(2 * i) + 3, "GLYPHS"});
    }

    ExpectTables({"17 tables in one array", seventeen, seventeenTables});
    ExpectTables({"16 tables, the first beginning 00H,0FH", sixteen, sixteenTables});
    ExpectTables({"a count of 15 and 15 records with rising keys", counted, records});
}

TEST(TableParser, WindowTextOfEveryModeAndSyntax) {
    // The inverse of a default matrix. Together with the default matrix itself and a real glyph it
    // gives three inputs for each mode and syntax.
    DotMatrix lit;
    lit.InvertDots();
    for (const DotMatrix& dots : {test::kNineDotGlyph, DotMatrix(), lit}) {
        for (const ScanMode mode : kScanModes) {
            for (const OutputSyntax syntax : {OutputSyntax::kAsm, OutputSyntax::kC51}) {
                // Assembler text gets the DB that the output box would add; C51 text is parsed as
                // it comes, with neither a directive nor braces around it.
                const std::string text = std::string(syntax == OutputSyntax::kAsm ? "DB " : "") +
                                         EncodeScanMode(dots, syntax, mode);
                const TableParseResult result = ParseTables(text);
                // This ASSERT stands in the test body, so the first text that fails to parse ends
                // the whole test instead of moving on to the next mode.
                ASSERT_TRUE(result.Ok()) << text << "\n" << result.error;
                ASSERT_EQ(result.tables.size(), 1u);
                // The parser is not told the scan mode. It has to return the bytes in the order
                // they were written, which is compared with the encoder's byte output and not with
                // its text.
                EXPECT_TRUE(std::ranges::equal(result.tables[0].bytes, ScanBytes(dots, mode)))
                    << text;
            }
        }
    }
}

TEST(TableParser, KeyBytesAreTheKeyHighByteFirst) {
    // With no key set the two bytes are zero, so KeyBytes by itself cannot tell a missing key from
    // key 0; the optional has to be asked.
    ParsedTable table;
    EXPECT_EQ(table.KeyBytes(), (std::array<std::uint8_t, 2>{0, 0}));
    table.key = 0xCEC2;
    EXPECT_EQ(table.KeyBytes(), (std::array<std::uint8_t, 2>{0xCE, 0xC2}));
}

TEST(TableParser, EveryErrorSaysWhatItFound) {
    // One byte over the limit. It is all blanks, so without the size check the expected message
    // would be the one about a text with no values.
    const std::string tooLong(kTableTextMaxBytes + 1, ' ');
    const struct {
        std::string name;
        std::string text;
        std::string error;
    } cases[] = {
        {"33 values on one line", "DB " + Values(kA, AsmHex) + ",00H",
         "line 1: 33 values; a table has 32"},
        {"33 values on two lines", WindowAsm(kA) + ",00H", "lines 1–2: 33 values; a table has 32"},
        {"31 values", Values(kA, CHex, ",", 0, 31), "line 1: 31 values; a table has 32"},
        {"the broken one of three tables",
         WindowAsm(kA) + "\r\n\r\n" + WindowAsm(kB) + ",01H\r\n\r\n" + WindowAsm(kC),
         "lines 4–5: 33 values; a table has 32"},
        {"a labelled table one short",
         Lines({"A0: DB " + Values(kA, AsmHex), "A1: DB " + Values(kB, AsmHex, ",", 0, 31)}),
         "line 2: 31 values; a table has 32"},
        {"halves of unequal length",
         Lines(
             {"DB " + Values(kA, AsmHex, ",", 0, 16), "", "DB " + Values(kA, AsmHex, ",", 15, 17)}),
         "line 3: 17 values; a table has 32"},
        {"a lone half", Lines({Values(kA), "", Values(kB, CHex, ",", 0, 16)}),
         "line 3: 16 values; a table has 32"},
        {"a value that is not a number",
         "DB " + Values(kA, AsmHex, ",", 0, 16) + ",\r\n   G0H," + Values(kA, AsmHex, ",", 17, 15),
         "line 2: 'G0H' is not a number"},
        {"hex without a prefix or a suffix", "DB E0,0F,00",
         "line 1: 'E0' is not a number (hex is written 0E0H or 0xE0)"},
        {"a hex dump", "00 0F E0 00", "line 1: '0F' is not a number (hex is written 0E0H or 0xE0)"},
        {"an instruction", Lines({"TAB: DB 1,2", "  MOV A,#1"}), "line 2: 'MOV' is not a number"},
        {"a cast in an initializer", "const char a[] = { (char)0x80 };",
         "line 1: '(' is not a number"},
        {"a negative value", "{ 1, -1 }", "line 1: '-1' is not a number"},
        {"a decimal above a byte", "DB 1,2,\n300,4", "line 2: 300 is more than a byte holds"},
        {"a hex value above a byte", "{ 0x12C }", "line 1: 0x12C is more than a byte holds"},
        {"a word above two bytes", "DW 70000", "line 1: 70000 is more than a word holds"},
        {"an endless number", "DB " + std::string(400, '9'),
         "line 1: 999999999999999999999999... is more than a byte holds"},
        {"not octal in C", "{ 07, 08 }", "line 1: '08' is not a number"},
        {"a key before a table of 33",
         Lines({"glyph_t g[] = {", "  { 0xB0, 0xA1, {", Values(kA) + ", 0x00 } }", "};"}),
         "line 3: 33 values; a table has 32"},
        {"a keyed record one value long",
         Lines({"glyph_t g[] = {", "  { 0xB0, 0xA1, " + Values(kA) + " },",
                "  { 0xB0, 0xA2, " + Values(kB) + ", 0x00 },", "};"}),
         "line 3: 35 values; a keyed record has a 2-byte key and 32 values"},
        {"a count that disagrees",
         Lines({"GLYPHS:", "  DB 00H,03H"}) + AsmRecord("0B0H,0A1H", kA) +
             AsmRecord("0CEH,0C2H", kB),
         "line 2: the count is 3, but 2 keyed records follow"},
        {"two values alone", "DB 00H,01H", "line 1: 2 values; a table has 32"},
        {"a count above labelled records that disagrees",
         Lines({"N: DW 3", "R0:"}) + AsmRecord("0B0H,0A1H", kA) + Lines({"R1:"}) +
             AsmRecord("0CEH,0C2H", kB) + Lines({"T: DB " + Values(kC, AsmHex)}),
         "line 1: the count is 3, but 2 keyed records follow"},
        {"a count below the records it counts",
         Lines({"N: DW 1", "R0:"}) + AsmRecord("0B0H,0A1H", kA) + AsmRecord("0CEH,0C2H", kB),
         "line 1: the count is 1, but 2 keyed records follow"},
        {"two values before plain tables", Lines({"N: DW 1", "T: DB " + Values(kA, AsmHex)}),
         "line 1: 2 values; a table has 32"},
        {"an initializer not closed", Lines({"const unsigned char a[] = {", Values(kA)}),
         "line 1: '{' is not closed"},
        {"a struct not closed", "struct glyph { unsigned char key[2];",
         "line 1: '{' is not closed"},
        {"a ';' before the closing brace", Lines({"unsigned char a[] = {", Values(kA) + ";"}),
         "line 2: ';' inside braces; a '}' is missing"},
        {"a '}' without '{'", Lines({"unsigned char a[] = {" + Values(kA) + "};", "};"}),
         "line 2: '}' without '{'"},
        {"values closed by a '}' never opened", Lines({"{" + Values(kA) + "}", Values(kB) + "}"}),
         "line 2: '}' without '{'"},
        {"a comment not closed", Lines({"DB " + Values(kA, AsmHex), "/* the second table", "DB 1"}),
         "line 2: '/*' is not closed"},
        {"no values", "", "the text holds no values; a table has 32"},
        {"comments and declarations only",
         "/* 0x12 */ struct s { unsigned char a[32]; };\nextern const unsigned char b[32]; // 1, 2",
         "the text holds no values; a table has 32"},
        {"a label alone", "EMPTY:\n", "the text holds no values; a table has 32"},
        {"a long word, control characters and broken UTF-8 shown short and printable",
         "DB 1,\x01\xFF\xE5\xAD\x97" + std::string(40, 'x'),
         "line 1: '??字xxxxxxxxxxxxxxxxxxxxx...' is not a number"},
        {"a text over the limit", tooLong,
         "the text is 8388609 bytes; a table text may have at most 8388608 (8 MiB)"},
    };
    for (const auto& c : cases) {
        const TableParseResult result = ParseTables(c.text);
        EXPECT_EQ(result.error, c.error) << c.name;
        // An error leaves no tables at all, not even the good ones before it: with three tables of
        // which the middle one is broken, the first is dropped as well. Callers therefore never
        // get a partial result.
        EXPECT_TRUE(result.tables.empty()) << c.name;
        EXPECT_FALSE(result.Ok()) << c.name;
    }
}

// The error comes as a code with the values its message names, for a front end to word in
// its own language.
TEST(TableParser, AnErrorCarriesItsCodeAndValues) {
    using C = TableErrorCode;
    // The errors are filled in order: code, first line, last line, the word quoted, the number
    // found, the number wanted and the key length. Value counts carry a line range even for one
    // line (3, 3), while the other codes here leave the last line at 0. A text with no values has
    // no line, so both are 0. For the count case the last two numbers are the 3 that was stated
    // and the 2 that were found.
    const struct {
        std::string name;
        std::string text;
        TableError error;
    } cases[] = {
        {"31 values over two lines",
         WindowAsm(kA).substr(0, WindowAsm(kA).rfind(',')),
         {C::kValueCount, 1, 2, {}, 31, 32}},
        {"a keyed record one value long",
         Lines({"glyph_t g[] = {", "  { 0xB0, 0xA1, " + Values(kA) + " },",
                "  { 0xB0, 0xA2, " + Values(kB) + ", 0x00 },", "};"}),
         {C::kRecordValueCount, 3, 3, {}, 35, 32, 2}},
        {"a count that disagrees",
         Lines({"GLYPHS:", "  DB 00H,03H"}) + AsmRecord("0B0H,0A1H", kA) +
             AsmRecord("0CEH,0C2H", kB),
         {C::kCountDisagrees, 2, 0, {}, 3, 2}},
        {"a word", "hello", {C::kNotANumber, 1, 0, "hello"}},
        {"bare hex", "DB 1,\nE0", {C::kBareHex, 2, 0, "E0"}},
        {"a word above two bytes", "DW 70000", {C::kMoreThanAWord, 1, 0, "70000"}},
        {"no values", "", {C::kNoValues, 0, 0, {}, 0, 32}},
    };
    for (const auto& c : cases) {
        const TableParseResult result = ParseTables(c.text);
        // Compares the whole error, so a field that a code does not use must keep its default
        // value. The next check ties the message to these fields: wording the failure again has to
        // give exactly the text in the result.
        EXPECT_EQ(result.failure, c.error) << c.name << ": " << result.error;
        EXPECT_EQ(TableErrorText(result.failure), result.error) << c.name;
    }
}

// A table with a key of either kind, as the tests of Kestrova's indexes expect it.
struct KeyedTable {
    Bytes bytes;
    // Wider than the 16 bits of the Table type above, since a code point such as 0x1F600 does not
    // fit there.
    std::optional<std::uint32_t> key;
    KeyKind kind;
    int line;
    std::string label;
};

// Does what ExpectTables does, but with wide keys and their kind. As there, a failed ASSERT leaves
// just this call, and the calls after it in the test still run.
void ExpectKeyed(const std::string& name, const std::string& text,
                 const std::vector<KeyedTable>& tables) {
    SCOPED_TRACE(name + "\n" + text);
    const TableParseResult result = ParseTables(text);
    ASSERT_TRUE(result.Ok()) << result.error;
    ASSERT_EQ(result.tables.size(), tables.size());
    for (std::size_t i = 0; i < tables.size(); ++i) {
        SCOPED_TRACE("table " + std::to_string(i));
        const ParsedTable& got = result.tables[i];
        EXPECT_EQ(got.bytes,
                  std::vector<std::uint8_t>(tables[i].bytes.begin(), tables[i].bytes.end()));
        EXPECT_EQ(got.key, tables[i].key);
        // The kind has a meaning just where there is a key, so it is not compared for plain
        // tables.
        if (tables[i].key) {
            EXPECT_EQ(got.keyKind, tables[i].kind);
        }
        EXPECT_EQ(got.firstLine, tables[i].line);
        EXPECT_EQ(got.label, tables[i].label);
    }
}

// A record of Kestrova's indexed C: the key as one value, then the bytes in braces.
std::string CRecord(const std::string& key, const Bytes& bytes, bool last = false) {
    // Three lines with the key on the first, which is therefore the line expected for the record.
    // The last record is closed without the trailing comma; the closing braces are the same
    // otherwise.
    return Lines({"    {" + key + ", {", "        " + Values(bytes, CHex, ",", 0, 16) + ",",
                  "        " + Values(bytes, CHex, ",", 16, 16) + (last ? "}}" : "}},")});
}

// The frame of Kestrova's indexed C around its records; the records begin on line 6.
std::string IndexedC(const std::string& keyType, const std::string& records) {
    // The count appears just as the name KESTROVA_GLYPH_COUNT, so the text holds no number of
    // records to check against. The sizes and types in the typedef must not be read as values.
    return Lines({"typedef struct {", "    " + keyType + " key;", "    unsigned char bits[32];",
                  "} kestrova_glyph;",
                  "KESTROVA_CODE kestrova_glyph kestrova_glyphs[KESTROVA_GLYPH_COUNT] = {"}) +
           records +
           Lines({"};", "KESTROVA_CODE unsigned int kestrova_glyph_count = KESTROVA_GLYPH_COUNT;"});
}

TEST(TableParser, KestrovasGb2312AndUnicodeIndexesReadBackWithTheirKeys) {
    using K = KeyKind;
    const std::string count2 = "        DB      00H,02H";
    ExpectKeyed("C, gb2312: a key of four hex digits before the braces of the bytes",
                IndexedC("unsigned short", CRecord("0x0041", kA) +
                                               "    /* U+554A \"啊\", GB2312 B0A1 */\n" +
                                               CRecord("0xB0A1", kB, true)),
                {{kA, 0x0041, K::kCode936, 6, "kestrova_glyphs"},
                 {kB, 0xB0A1, K::kCode936, 10, "kestrova_glyphs"}});
    ExpectKeyed("C, unicode: keys of six hex digits and an L suffix, astral too",
                IndexedC("unsigned long", CRecord("0x005EA6ul", kA) + CRecord("0x01F600ul", kB) +
                                              CRecord("0x000041UL", kC, true)),
                {{kA, 0x5EA6, K::kCodePoint, 6, "kestrova_glyphs"},
                 {kB, 0x1F600, K::kCodePoint, 9, "kestrova_glyphs"},
                 {kC, 0x41, K::kCodePoint, 12, "kestrova_glyphs"}});
    // Four hex digits again, but the L suffix makes this key a code point. There is one record and
    // no list around it, so the outer braces are those of the record itself.
    ExpectKeyed("C, one record as the whole initializer",
                "const kestrova_glyph g = {0x5EA6L, {" + Values(kA) + "}};",
                {{kA, 0x5EA6, K::kCodePoint, 1, "g"}});
    ExpectKeyed("asm, unicode: a count, then four-byte keys with pictures and blank lines",
                Lines({"; index unicode", "KESTROVA_GLYPHS:", count2, "", "; U+0041 \"A\"",
                       "; ....##...."}) +
                    AsmRecord("00H,00H,00H,41H", kA) + Lines({""}) +
                    AsmRecord("00H,01H,0F6H,00H", kB),
                {{kA, 0x41, K::kCodePoint, 7, "KESTROVA_GLYPHS"},
                 {kB, 0x1F600, K::kCodePoint, 11, "KESTROVA_GLYPHS"}});
    ExpectKeyed("sdas, unicode",
                Lines({"        .module kestrova_glyphs", "        .area   CSEG    (CODE)",
                       "        .globl  _kestrova_glyphs",
                       "_kestrova_glyphs:", "        .db     0x00,0x02"}) +
                    AsmRecord("0x00,0x00,0x5E,0xA6", kA, ".db") +
                    AsmRecord("0x00,0x00,0x6E,0x29", kB, ".db"),
                {{kA, 0x5EA6, K::kCodePoint, 6, "_kestrova_glyphs"},
                 {kB, 0x6E29, K::kCodePoint, 9, "_kestrova_glyphs"}});
    // 74 values on one line: 2 for the count and twice 4 + 32. No line break or label helps, so
    // the count, the total and the rising keys 0x41 and 0x42 have to settle the reading. The
    // Values call with a count of 0 adds nothing.
    ExpectKeyed("asm, unicode, the count and records on lines of their own without a break",
                "DB 00H,02H," + Values(kA, AsmHex, ",", 0, 0) + "00H,00H,00H,41H," +
                    Values(kA, AsmHex) + ",00H,00H,00H,42H," + Values(kB, AsmHex),
                {{kA, 0x41, K::kCodePoint, 1, ""}, {kB, 0x42, K::kCodePoint, 1, ""}});
}

// Where a text is not one of Kestrova's records, values that look like keys are read as they
// always were: a width byte before a glyph, a wide value among the bytes, four bytes that
// are no code point, keys that fall, a key of four bytes without a count.
TEST(TableParser, KeysOnlyWhereKestrovasRecordsHaveThem) {
    // Each text is close to a keyed record but misses one condition. 0x110000 lies just past the
    // last code point, 0x10FFFF, and 0xD800 is a surrogate. Without a count, four bytes and a
    // table are simply 36 values. With a count of 2 and falling keys the 2 + 36 + 36 values are
    // reported as one table of 74. If the count is wrong but the records are sound, the message is
    // about the count.
    const struct {
        std::string name;
        std::string text;
        std::string error;  // empty: any error
    } cases[] = {
        {"a width byte before the bytes", "const glyph g[] = {\n  {8, {" + Values(kA) + "}}\n};",
         ""},
        {"a key of two hex digits", "const glyph g[] = {\n  {0x41, {" + Values(kA) + "}}\n};", ""},
        {"a wide value among the bytes", "{0xB0A1, " + Values(kA) + "}",
         "line 1: 0xB0A1 is more than a byte holds"},
        {"a wide value not before braces", "{0x005EA6ul, 1, {" + Values(kA) + "}}",
         "line 1: 0x005EA6ul is more than a byte holds"},
        {"a key beyond Unicode", "{0x110000ul, {" + Values(kA) + "}}",
         "line 1: 0x110000ul is more than a byte holds"},
        {"a surrogate as a key", "{0x00D800ul, {" + Values(kA) + "}}",
         "line 1: 0x00D800ul is more than a byte holds"},
        {"four bytes and a table without a count",
         Lines({"DB 00H,00H,5EH,0A6H", "DB " + Values(kA, AsmHex)}),
         "lines 1–2: 36 values; a table has 32"},
        {"a count and four-byte keys that fall",
         Lines({"DB 00H,02H"}) + AsmRecord("00H,00H,5EH,0A6H", kA) +
             AsmRecord("00H,00H,00H,41H", kB),
         "lines 1–7: 74 values; a table has 32"},
        {"a count and four bytes that are no code point",
         Lines({"DB 00H,01H"}) + AsmRecord("00H,11H,00H,00H", kA),
         "lines 1–4: 38 values; a table has 32"},
        {"a count that disagrees with four-byte records",
         Lines({"DB 00H,03H"}) + AsmRecord("00H,00H,00H,41H", kA) + Lines({""}) +
             AsmRecord("00H,00H,00H,42H", kB),
         "line 1: the count is 3, but 2 keyed records follow"},
    };
    for (const auto& c : cases) {
        const TableParseResult result = ParseTables(c.text);
        EXPECT_FALSE(result.Ok()) << c.name;
        // Where no message is listed, it is enough that the text is refused and gives no tables.
        if (!c.error.empty()) {
            EXPECT_EQ(result.error, c.error) << c.name;
        }
        EXPECT_TRUE(result.tables.empty()) << c.name;
    }
}

// A text may hold assembler and C together: every table of either is found, or the message
// names the one that cannot be read.
TEST(TableParser, AssemblerBesideCIsReadToo) {
    const std::string cArray = "const unsigned char hz[32] = {" + Values(kB) + "};";
    const std::vector<SpellingCase> cases = {
        {"the window's DB table above a C array",
         WindowAsm(kA) + "\r\n\r\n" + cArray + "\r\n",
         {{kA, {}, 1, ""}, {kB, {}, 4, "hz"}}},
        {"a C array above the window's DB table",
         Lines({cArray, ""}) + WindowAsm(kA),
         {{kB, {}, 1, "hz"}, {kA, {}, 3, ""}}},
        {"kestrova-table's asm, comments and labels, above its C",
         TableToolAsm(kA, kB) + TableToolC(kC, kA),
         {{kA, {}, 5, "GLYPH_0"},
          {kB, {}, 10, "GLYPH_1"},
          {kC, {}, 26, "glyph_0"},
          {kA, {}, 32, "glyph_1"}}},
        {"an sdas table and a C array",
         Lines({"        .module kestrova_glyphs", "        .area   CSEG    (CODE)", "",
                "; U+0041 \"A\"", "        .globl  _glyph_0",
                "_glyph_0:", "        .db     " + Values(kA, CHex, ",", 0, 16),
                "        .db     " + Values(kA, CHex, ",", 16, 16), cArray}),
         {{kA, {}, 7, "_glyph_0"}, {kB, {}, 9, "hz"}}},
        {"DB lines with comments after them, in C text",
         Lines({cArray, "HZ: DB " + Values(kA, AsmHex, ",", 0, 16) + " ; rows 0-7, 0FFH",
                "    DB " + Values(kA, AsmHex, ",", 16, 16) + "; { 1 }"}),
         {{kB, {}, 1, "hz"}, {kA, {}, 2, "HZ"}}},
        {"an indexed asm table beside C",
         Lines({cArray, "GLYPHS:", "  DB 00H,01H"}) + AsmRecord("0B0H,0A1H", kA),
         {{kB, {}, 1, "hz"}, {kA, 0xB0A1, 4, "GLYPHS"}}},
        {"a type named DB is C's",
         Lines({"typedef unsigned char DB;", "DB hz[] = {" + Values(kC) + "};"}),
         {{kC, {}, 2, "hz"}}},
    };
    for (const SpellingCase& c : cases) {
        ExpectTables(c);
    }
    // The assembler table has 16 + 15 values, one too few. The intact C array below must neither
    // lend it a value nor hide the message.
    const std::string broken = "DB " + Values(kA, AsmHex, ",", 0, 16) + ",\r\n   " +
                               Values(kA, AsmHex, ",", 16, 15) + "\r\n\r\n" + cArray;
    EXPECT_EQ(ParseTables(broken).error, "lines 1–2: 31 values; a table has 32");
}

// The first error in text order is the one reported, whether it is a value or a table.
TEST(TableParser, FirstErrorInTextOrder) {
    const std::string text = Lines({"A: DB " + Values(kA, AsmHex, ",", 0, 31), "B: DB G0H"});
    EXPECT_EQ(ParseTables(text).error, "line 1: 31 values; a table has 32");
    const std::string later = Lines({"A: DB G0H", "B: DB " + Values(kA, AsmHex, ",", 0, 31)});
    EXPECT_EQ(ParseTables(later).error, "line 1: 'G0H' is not a number");
}

// A table of any size: `count` values from `first` in steps of 37, as Pattern makes 32.
std::vector<std::uint8_t> PatternOf(std::size_t count, unsigned first) {
    // Beyond 256 values the run repeats, as the values wrap within a byte. For tables no longer
    // than that the values are all different.
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<std::uint8_t>((first + 37 * i) & 0xFF);
    }
    return bytes;
}

// Values [from, from + count) of a table of any size, as Values spells them.
std::string ValuesOf(const std::vector<std::uint8_t>& bytes, Speller spell, std::size_t from,
                     std::size_t count, const std::string& separator = ",") {
    // The same joining rule as Values: no separator at the end, and the caller keeps the range
    // inside the table, since the index is not checked.
    std::string text;
    for (std::size_t i = from; i < from + count; ++i) {
        text += (i > from ? separator : "") + spell(bytes[i]);
    }
    return text;
}

std::string AllOf(const std::vector<std::uint8_t>& bytes, Speller spell = CHex) {
    return ValuesOf(bytes, spell, 0, bytes.size());
}

// A table of each size that a glyph's geometry and scan mode give, with the piece a row of it
// makes in braces: every heuristic that splits values into tables at 32 holds there too.
TEST(TableParser, TablesOfEverySize) {
    // The scan mode is part of the size, because one geometry can give two table lengths: 12 x 24
    // appears by rows and by columns. The 16 x 16 entry runs the common size through the same
    // cases as the others.
    const struct {
        const char* name;
        GlyphGeometry geometry;
        ScanMode mode;
    } sizes[] = {
        {"12 x 12", FullWidthGlyph(12), ScanMode::kModeABCD},
        {"24 x 24", FullWidthGlyph(24), ScanMode::kModeABCD},
        {"8 x 16, half width", HalfWidthGlyph(16), ScanMode::kModeABCD},
        {"12 x 24 by rows", HalfWidthGlyph(24), ScanMode::kModeACBD},
        {"12 x 24 by columns", HalfWidthGlyph(24), ScanMode::kModeColumns},
        {"48 x 48", FullWidthGlyph(48), ScanMode::kModeColumnsSplit},
        {"16 x 16", kGlyph, ScanMode::kModeABCD},
    };
    for (const auto& size : sizes) {
        // The same number in two types: the signed one is what the parser is given, the unsigned
        // one serves the helpers that index the bytes.
        const int n = TableBytes(size.geometry, size.mode);
        const auto count = static_cast<std::size_t>(n);
        const std::size_t half = count / 2;
        // A row of the table in braces of its own: the bytes of one row, or of one column.
        const std::size_t piece = static_cast<std::size_t>(
            size.mode == ScanMode::kModeColumns || size.mode == ScanMode::kModeColumnsSplit
                ? size.geometry.ColumnBytes()
                : size.geometry.RowBytes());
        SCOPED_TRACE(std::string(size.name) + ", " + std::to_string(n) + " values");
        const std::vector<std::uint8_t> a = PatternOf(count, 0x00);
        const std::vector<std::uint8_t> b = PatternOf(count, 0xE0);
        const std::string nine = "DB " + FormatTable(a, OutputSyntax::kAsm);
        std::string rows = "unsigned char hz[] = {\n";
        // Steps through the table one row or column at a time. The piece length must divide the
        // table length exactly, or the last step would read past the end of the bytes.
        for (std::size_t at = 0; at < count; at += piece) {
            rows += "  {" + ValuesOf(b, CHex, at, piece) + "},\n";
        }
        rows += "};\n";
        // The keys list runs parallel to the tables list and needs one entry for each table, with
        // nullopt for a plain one, as both are read with the same index. The records are written
        // with rising keys, as the keyed reading requires.
        const struct {
            std::string name;
            std::string text;
            std::vector<std::vector<std::uint8_t>> tables;
            std::vector<std::optional<std::uint32_t>> keys;
        } cases[] = {
            {"the window's DB text", nine, {a}, {std::nullopt}},
            {"two C51 tables, no blank line between them",
             FormatTable(a, OutputSyntax::kC51) + ",\r\n" + FormatTable(b, OutputSyntax::kC51),
             {a, b},
             {std::nullopt, std::nullopt}},
            {"rows in braces of their own", rows, {b}, {std::nullopt}},
            {"the two halves with a blank line between them",
             Lines({"DB " + ValuesOf(a, AsmHex, 0, half), "",
                    "DB " + ValuesOf(a, AsmHex, half, count - half)}),
             {a},
             {std::nullopt}},
            {"a count and keyed records",
             Lines({"GLYPHS:", "  DB 00H,02H", "", "  DB 0B0H,0A1H",
                    "  DB " + ValuesOf(a, AsmHex, 0, half),
                    "  DB " + ValuesOf(a, AsmHex, half, count - half), "", "  DB 0CEH,0C2H",
                    "  DB " + AllOf(b, AsmHex)}),
             {a, b},
             {0xB0A1, 0xCEC2}},
            {"C records with keys of four hex digits",
             "g[] = {\n  {0x0041, {" + AllOf(a) + "}},\n  {0xB0A1, {" + AllOf(b) + "}}\n};\n",
             {a, b},
             {0x0041, 0xB0A1}},
            {"C records keyed by code points",
             "g[] = {\n  {0x005EA6ul, {" + AllOf(b) + "}},\n  {0x01F600ul, {" + AllOf(a) +
                 "}}\n};\n",
             {b, a},
             {0x5EA6, 0x1F600}},
            {"a unicode index in assembler",
             Lines({"DB 00H,02H", "DB 00H,00H,00H,41H", "DB " + AllOf(a, AsmHex), "",
                    "DB 00H,01H,0F6H,00H", "DB " + AllOf(b, AsmHex)}),
             {a, b},
             {0x41, 0x1F600}},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name + "\n" + c.text);
            // The table length is passed in, so the same layouts have to be split at n values
            // instead of 32.
            const TableParseResult result = ParseTables(c.text, n);
            ASSERT_TRUE(result.Ok()) << result.error;
            ASSERT_EQ(result.tables.size(), c.tables.size());
            for (std::size_t i = 0; i < c.tables.size(); ++i) {
                EXPECT_EQ(result.tables[i].bytes, c.tables[i]);
                EXPECT_EQ(result.tables[i].key, c.keys[i]);
            }
        }
        const std::string has = "a table has " + std::to_string(n);
        // In the case of one value short, x has 1 value and y has n - 1. Together they would fill
        // a table, but the labels keep them apart, so the first of them is reported, with "value"
        // in the singular. The keyed record that is one value too long has 2 + n + 1 values, for
        // example 35 where n is 32.
        const struct {
            std::string name;
            std::string text;
            std::string error;
        } errors[] = {
            {"one value too many", "DB " + AllOf(a, AsmHex) + ",00H",
             "line 1: " + std::to_string(n + 1) + " values; " + has},
            {"one value short", Lines({"x: DB 1", "y: DB " + ValuesOf(a, AsmHex, 1, count - 1)}),
             "line 1: 1 value; " + has},
            {"a keyed record one value long",
             "g[] = {\n  { 0xB0, 0xA1, " + AllOf(a) + " },\n  { 0xB0, 0xA2, " + AllOf(b) +
                 ", 0x00 }\n};",
             "line 3: " + std::to_string(n + 3) + " values; a keyed record has a 2-byte key and " +
                 std::to_string(n) + " values"},
            {"a count that disagrees",
             Lines({"DB 00H,03H", "", "DB 0B0H,0A1H", "DB " + AllOf(a, AsmHex), "", "DB 0B0H,0A2H",
                    "DB " + AllOf(b, AsmHex)}),
             "line 1: the count is 3, but 2 keyed records follow"},
            {"no values", "; nothing\n", "the text holds no values; " + has},
        };
        for (const auto& e : errors) {
            SCOPED_TRACE(e.name);
            const TableParseResult result = ParseTables(e.text, n);
            EXPECT_EQ(result.error, e.error);
            EXPECT_TRUE(result.tables.empty());
        }
    }
}

// A 16 x 16 table is not a table of another size: the size that is asked for is the one read.
TEST(TableParser, ATableOfOneSizeIsRefusedAtAnother) {
    const std::string text = "DB " + FormatTable(kA, OutputSyntax::kAsm);
    // 32 values are neither 72 nor a multiple of 24, so both sizes are refused. The message gives
    // the size that was asked for.
    EXPECT_EQ(ParseTables(text, 72).error, "lines 1–2: 32 values; a table has 72");
    EXPECT_EQ(ParseTables(text, 24).error, "lines 1–2: 32 values; a table has 24");
    // 32 is two tables of 16, as an 8 x 16 glyph's tables stand one after another.
    const TableParseResult halves = ParseTables(text, 16);
    ASSERT_TRUE(halves.Ok()) << halves.error;
    EXPECT_EQ(halves.tables.size(), 2u);
}

// A reader that knows the geometry but not the layout takes the rows count or the columns
// count, whichever reads; 12 x 24 has 48 by rows, 36 by columns.
TEST(TableParser, AGeometryReadsByRowsOrByColumns) {
    const GlyphGeometry tall = HalfWidthGlyph(24);
    const std::vector<std::uint8_t> rows = PatternOf(48, 0x11);
    const std::vector<std::uint8_t> columns = PatternOf(36, 0x22);
    const struct {
        std::string name;
        std::string text;
        std::size_t tables;  // 0: an error
        std::size_t tableSize;
        std::string error;
    } cases[] = {
        {"a table by rows", "DB " + AllOf(rows, AsmHex), 1, 48, ""},
        {"tables by columns",
         Lines({"A: DB " + AllOf(columns, AsmHex), "B: DB " + AllOf(columns, AsmHex)}), 2, 36, ""},
        {"144 values, three tables by rows or four by columns: rows",
         "DB " + AllOf(rows, AsmHex) + "," + AllOf(rows, AsmHex) + "," + AllOf(rows, AsmHex), 3, 48,
         ""},
        {"a broken table after tables by columns: the columns reading's message",
         Lines({"A: DB " + AllOf(columns, AsmHex), "B: DB " + AllOf(columns, AsmHex),
                "C: DB " + ValuesOf(columns, AsmHex, 0, 35)}),
         0, 0, "line 3: 35 values; a table has 36"},
        {"neither: the rows reading's message", "DB " + ValuesOf(rows, AsmHex, 0, 40), 0, 0,
         "line 1: 40 values; a table has 48"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Passes the geometry in place of a table length, so the parser has to work out the
        // possible lengths itself.
        const TableParseResult result = ParseTables(c.text, tall);
        EXPECT_EQ(result.error, c.error);
        ASSERT_EQ(result.tables.size(), c.tables);
        for (const ParsedTable& table : result.tables) {
            EXPECT_EQ(table.bytes.size(), c.tableSize);
        }
    }
    // Where rows and columns have one count, the geometry reads as that count does.
    const std::string square = "DB " + FormatTable(kA, OutputSyntax::kAsm) + ",00H";
    EXPECT_EQ(ParseTables(square, kGlyph).error, ParseTables(square).error);
}

}  // namespace
}  // namespace kestrova
