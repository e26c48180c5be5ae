/*
 * Checks two code point properties, unassigned and default-ignorable, in three steps that build on
 * one another. Hand-picked code points first pin the expected answers, both for the platform's
 * functions and for a direct search of the tables. The shape of the tables is tested next, because
 * a search by halving gives meaningless answers on ranges that are out of order. Last, a sweep
 * over the whole code space compares table and ICU and gathers the differences into one failure
 * message.
 */
#include "platform/unicode_properties.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/uversion.h>

#include <cstdio>
#include <string>

#include "platform/unicode_properties_table.h"

namespace kestrova::platform {
namespace {

// Pads to at least four digits and grows for longer values: 0x378 gives U+0378, 0x1F6DC gives
// U+1F6DC. Even eight digits fit the buffer with the prefix and the terminating null.
std::string Hex(char32_t codePoint) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(codePoint));
    return text;
}

// The properties on this platform (ICU) and through the tables that the Windows build reads.
TEST(UnicodeProperties, UnassignedAndDefaultIgnorable) {
    struct Case {
        const char* name;
        char32_t codePoint;
        bool unassigned;
        bool ignorable;
    };
    // The two properties are independent: U+FFF0 has both, U+0378 only the first, U+200B only the
    // second. The value past the last code point must give false for both.
    const Case cases[] = {
        {"Latin A", U'A', false, false},
        {"space", U' ', false, false},
        {"啊", U'\u554A', false, false},
        {"U+0378, unassigned in Greek", U'\u0378', true, false},
        {"U+FDD0, a non-character", U'\uFDD0', true, false},
        {"U+1F6DC, assigned in Unicode 15", U'\U0001F6DC', false, false},
        {"private use", U'\uE000', false, false},
        {"Hangul choseong filler", U'\u115F', false, true},
        {"Hangul jungseong filler", U'\u1160', false, true},
        {"Hangul filler", U'\u3164', false, true},
        {"halfwidth Hangul filler", U'\uFFA0', false, true},
        {"combining grapheme joiner", U'\u034F', false, true},
        {"U+FFF0, reserved and ignorable", U'\uFFF0', true, true},
        {"zero-width space", U'\u200B', false, true},
        {"Arabic number sign (format, shown)", U'\u0600', false, false},
        {"last code point", U'\U0010FFFF', true, false},
        {"beyond U+10FFFF", static_cast<char32_t>(0x110000), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsUnassigned(c.codePoint), c.unassigned) << c.name;
        EXPECT_EQ(InRanges(kUnassignedRanges, c.codePoint), c.unassigned) << c.name << " (table)";
        EXPECT_EQ(IsDefaultIgnorable(c.codePoint), c.ignorable) << c.name;
        EXPECT_EQ(InRanges(kDefaultIgnorableRanges, c.codePoint), c.ignorable)
            << c.name << " (table)";
    }
}

// The tables are searched by halving: their ranges must be in order, apart and not empty.
template <std::size_t N>
void ExpectAscendingAndApart(const std::array<CodePointRange, N>& ranges, const char* name) {
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        const CodePointRange& r = ranges[i];
        EXPECT_LE(r.first, r.last) << name << " range " << i;
        EXPECT_LE(r.last, char32_t{0x10FFFF}) << name << " range " << i;
        if (i > 0) {
            // Touching ranges fail as well as overlapping ones: after a range ending at U+0379 the
            // next may start at U+037B at the earliest, so neighbours have to be merged into one
            // range.
            EXPECT_GT(r.first, ranges[i - 1].last + 1) << name << " range " << i;
        }
    }
}

TEST(UnicodeProperties, TableRangesAscendAndAreApart) {
    ExpectAscendingAndApart(kUnassignedRanges, "unassigned");
    ExpectAscendingAndApart(kDefaultIgnorableRanges, "default-ignorable");
}

// Windows reads the tables, Linux reads ICU: both must say the same of every code point. A
// difference names the ranges where they part and both Unicode versions, so that a newer ICU
// shows what scripts/unicode_properties must be run again for.
template <std::size_t N, typename Icu>
void ExpectTableAgreesWithIcu(const std::array<CodePointRange, N>& ranges, Icu icu,
                              const char* name) {
    std::string differences;
    int differing = 0;
    for (char32_t code = 0; code <= 0x10FFFF; ++code) {
        const bool table = InRanges(ranges, code);
        if (table == icu(code)) {
            continue;
        }
        char32_t last = code;
        // A run ends where the two sides agree again or where the disagreement changes direction,
        // so one label holds for the whole run.
        while (last < 0x10FFFF && InRanges(ranges, last + 1) == table && icu(last + 1) != table) {
            ++last;
        }
        // Every run is counted, but only the first 20 are spelled out, which keeps the message
        // readable when the versions are far apart.
        if (++differing <= 20) {
            differences += "\n  " + Hex(code) + (last > code ? ".." + Hex(last) : "") +
                           (table ? ": in the table only" : ": in ICU only");
        }
        // The loop's increment then moves past the run: a run U+0378..U+0379 is reported once and
        // the sweep goes on at U+037A.
        code = last;
    }
    EXPECT_EQ(differing, 0) << "the " << name << " table (Unicode " << kUnicodePropertiesMajor
                            << "." << kUnicodePropertiesMinor << ") and ICU (Unicode "
                            << U_UNICODE_VERSION << ") differ in " << differing
                            << " ranges:" << differences;
}

TEST(UnicodeProperties, TablesAgreeWithIcuForEveryCodePoint) {
    // ICU's unassigned category takes in non-characters such as U+FDD0 along with reserved code
    // points, so the table must list both.
    ExpectTableAgreesWithIcu(
        kUnassignedRanges,
        [](char32_t c) { return u_charType(static_cast<UChar32>(c)) == U_UNASSIGNED; },
        "unassigned");
    ExpectTableAgreesWithIcu(
        kDefaultIgnorableRanges,
        [](char32_t c) {
            return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
        },
        "default-ignorable");
}

}  // namespace
}  // namespace kestrova::platform
