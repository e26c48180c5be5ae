#include "table/layout_ranking.h"

#include "glyph/glyph_library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace kestrova {
namespace {

// Three glyphs that no mirror, turn or transposition maps onto themselves or each other.
const DotMatrix kLetterF = DotMatrix::FromArt(R"(
    ................
    ..##########....
    ..##########....
    ..##............
    ..##............
    ..##............
    ..########......
    ..########......
    ..##............
    ..##............
    ..##............
    ..##............
    ..##............
    ..##............
    ................
    ................
)");
const DotMatrix kLetterJ = DotMatrix::FromArt(R"(
    ................
    .......#######..
    ...........##...
    ...........##...
    ...........##...
    ...........##...
    ...........##...
    ...........##...
    ...........##...
    ...........##...
    ..##.......##...
    ..##.......##...
    ...##.....##....
    ....#######.....
    ................
    ................
)");
const DotMatrix kLetterP = DotMatrix::FromArt(R"(
    ................
    ..########......
    ..##.....##.....
    ..##......##....
    ..##......##....
    ..##.....##.....
    ..########......
    ..##............
    ..##............
    ..##............
    ..##............
    ..##............
    ..##............
    ................
    ................
    ................
)");

constexpr std::uint16_t kCodeF = 'F';
constexpr std::uint16_t kCodeJ = 'J';
constexpr std::uint16_t kCodeP = 'P';
constexpr std::uint16_t kCodeBlank = ' ';

std::vector<CandidateGlyph> Letters() {
    return {{kCodeF, kLetterF}, {kCodeJ, kLetterJ}, {kCodeP, kLetterP}, {kCodeBlank, {}}};
}

std::string Describe(const TableLayout& layout) {
    return "mode " + std::to_string(static_cast<int>(layout.scanMode)) + " " +
           BitOrderShortName(layout.bitOrder) + " " + PolarityShortName(layout.polarity);
}

bool Contains(const Interpretation& interpretation, const TableLayout& layout) {
    return std::find(interpretation.layouts.begin(), interpretation.layouts.end(), layout) !=
           interpretation.layouts.end();
}

DotMatrix Flipped(DotMatrix dots, std::initializer_list<int> which) {
    for (int dot : which) {
        dots.ToggleDot(dot / 16, dot % 16);
    }
    return dots;
}

// Every layout in exactly one interpretation; each interpretation's layouts all decode the
// table to its picture, and no two interpretations show the same picture.
void ExpectPartition(const LayoutRanking& ranking, std::span<const std::uint8_t> table) {
    std::multiset<int> seen;
    std::vector<DotMatrix> pictures;
    for (const Interpretation& interpretation : ranking.interpretations) {
        ASSERT_FALSE(interpretation.layouts.empty());
        for (const TableLayout& layout : interpretation.layouts) {
            seen.insert(LayoutIndex(layout));
            EXPECT_EQ(DecodeLayout(table, layout), interpretation.picture) << Describe(layout);
        }
        EXPECT_EQ(std::count(pictures.begin(), pictures.end(), interpretation.picture), 0);
        pictures.push_back(interpretation.picture);
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kLayoutCount));
    for (int i = 0; i < kLayoutCount; ++i) {
        EXPECT_EQ(seen.count(i), 1u) << i;
    }
}

TEST(PackedDots, BitOfEveryDotAndDifferingDots) {
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        DotMatrix a;
        DotMatrix b;
        int differing = 0;
        for (int r = 0; r < 16; ++r) {
            for (int c = 0; c < 16; ++c) {
                a.Set(r, c, (random() & 1u) != 0);
                b.Set(r, c, (random() & 1u) != 0);
                differing += a.Get(r, c) != b.Get(r, c) ? 1 : 0;
            }
        }
        const PackedDots packed = PackDots(a);
        for (int r = 0; r < 16; ++r) {
            for (int c = 0; c < 16; ++c) {
                const int bit = r * 16 + c;
                EXPECT_EQ(((packed[static_cast<std::size_t>(bit / 64)] >> (bit % 64)) & 1u) != 0,
                          a.Get(r, c));
            }
        }
        EXPECT_EQ(UnpackDots(packed), a);
        EXPECT_EQ(DifferingDots(packed, PackDots(b)), differing);
    }
}

TEST(LayoutRanking, EveryLayoutOfALibraryGlyphRanksFirstAndNamesIt) {
    const GlyphSet set(Letters());
    for (const CandidateGlyph& glyph : Letters()) {
        if (glyph.code == kCodeBlank) {
            continue;
        }
        for (const TableLayout& layout : AllTableLayouts()) {
            const auto table = EncodeLayout(glyph.dots, layout);
            const LayoutRanking ranking = RankLayouts(table, set);
            ExpectPartition(ranking, table);
            const Interpretation& best = ranking.interpretations.front();
            EXPECT_TRUE(Contains(best, layout)) << char(glyph.code) << " " << Describe(layout);
            EXPECT_TRUE(best.named);
            EXPECT_EQ(best.code, glyph.code) << Describe(layout);
            EXPECT_EQ(best.distance, 0);
            EXPECT_EQ(best.picture, glyph.dots);
            EXPECT_FALSE(ranking.searchedWholeSet);
            // No other reading of an unsymmetric glyph is that glyph.
            EXPECT_EQ(best.layouts.size(), 1u) << Describe(layout);
        }
    }
}

TEST(LayoutRanking, EditedDotsStillFindTheLayoutAndTheCharacter) {
    const GlyphSet set(Letters());
    struct Case {
        const char* name;
        DotMatrix dots;
        std::uint16_t code;
        int distance;
    };
    const Case cases[] = {
        {"F, one dot added", Flipped(kLetterF, {0}), kCodeF, 1},
        {"J, three dots", Flipped(kLetterJ, {17, 200, 255}), kCodeJ, 3},
        {"P, a stroke dot removed and two added", Flipped(kLetterP, {34, 120, 121}), kCodeP, 3},
    };
    for (const Case& c : cases) {
        for (const TableLayout& layout : AllTableLayouts()) {
            const auto table = EncodeLayout(c.dots, layout);
            const LayoutRanking ranking = RankLayouts(table, set);
            const Interpretation& best = ranking.interpretations.front();
            EXPECT_TRUE(Contains(best, layout)) << c.name << " " << Describe(layout);
            EXPECT_EQ(best.code, c.code) << c.name << " " << Describe(layout);
            EXPECT_EQ(best.distance, c.distance) << c.name << " " << Describe(layout);
        }
    }
}

TEST(LayoutRanking, LayoutsGivingOnePictureAreOneInterpretation) {
    const GlyphSet set(Letters());
    // A blank table is blank under every lit = 1 layout and full under every lit = 0 one.
    const std::array<std::uint8_t, 32> blank{};
    const LayoutRanking ranking = RankLayouts(blank, set);
    ExpectPartition(ranking, blank);
    ASSERT_EQ(ranking.interpretations.size(), 2u);
    const Interpretation& best = ranking.interpretations[0];
    EXPECT_EQ(best.code, kCodeBlank);
    EXPECT_EQ(best.distance, 0);
    EXPECT_EQ(best.layouts.size(), 12u);
    for (const TableLayout& layout : best.layouts) {
        EXPECT_EQ(layout.polarity, Polarity::kLitIsOne);
    }
    // The list order within an interpretation: the start-up layout first.
    EXPECT_EQ(best.layouts.front(), TableLayout{});

    // A square in the middle is the same picture under every mirror and transposition, but
    // not where bytes are read in another order; and any table at all is partitioned.
    DotMatrix square;
    for (int i = 4; i < 12; ++i) {
        square.Set(4, i, true);
        square.Set(11, i, true);
        square.Set(i, 4, true);
        square.Set(i, 11, true);
    }
    std::vector<GlyphTable> tables = {EncodeLayout(square, TableLayout{})};
    std::mt19937 random(11);
    for (int i = 0; i < 3; ++i) {
        GlyphTable bytes(kGlyphBytes);
        for (auto& b : bytes) {
            b = static_cast<std::uint8_t>(random());
        }
        tables.push_back(bytes);
    }
    for (const auto& table : tables) {
        ExpectPartition(RankLayouts(table, set), table);
    }
    const LayoutRanking squares = RankLayouts(tables[0], set);
    EXPECT_GT(squares.interpretations.front().layouts.size(), 1u);
    EXPECT_LT(squares.interpretations.size(), static_cast<std::size_t>(kLayoutCount));
}

TEST(LayoutRanking, KnownGlyphWithinReachNamesTheTableOtherwiseTheWholeSetIsSearched) {
    const GlyphSet set(Letters());
    const TableLayout page{ScanMode::kModeColumnsSplit, BitOrder::kLsbFirst, Polarity::kLitIsOne};
    const auto table = EncodeLayout(kLetterF, page);
    struct Case {
        const char* name;
        CandidateGlyph known;
        bool searchedWholeSet;
        std::uint16_t code;
        int distance;
    };
    const Case cases[] = {
        {"the glyph itself", {kCodeF, kLetterF}, false, kCodeF, 0},
        // A character outside the set, drawn 8 dots away: still within reach, and it names it.
        {"8 dots away", {'E', Flipped(kLetterF, {0, 1, 2, 3, 4, 5, 6, 7})}, false, 'E', 8},
        {"9 dots away", {'E', Flipped(kLetterF, {0, 1, 2, 3, 4, 5, 6, 7, 8})}, true, kCodeF, 0},
        {"another character", {kCodeJ, kLetterJ}, true, kCodeF, 0},
    };
    for (const Case& c : cases) {
        const LayoutRanking ranking = RankLayouts(table, set, c.known);
        ExpectPartition(ranking, table);
        EXPECT_EQ(ranking.searchedWholeSet, c.searchedWholeSet) << c.name;
        const Interpretation& best = ranking.interpretations.front();
        EXPECT_TRUE(Contains(best, page)) << c.name;
        EXPECT_EQ(best.code, c.code) << c.name;
        EXPECT_EQ(best.distance, c.distance) << c.name;
    }
}

TEST(LayoutRanking, AnEmptySetStillDecodesEveryLayout) {
    const GlyphSet set({});
    const auto table = EncodeLayout(kLetterJ, TableLayout{});
    const LayoutRanking ranking = RankLayouts(table, set);
    ExpectPartition(ranking, table);
    for (const Interpretation& interpretation : ranking.interpretations) {
        EXPECT_FALSE(interpretation.named);
    }
}

// A 16 x 16 glyph at another geometry, nearest dot: dot (r, c) is the glyph's dot
// (r * 16 / height, c * 16 / width).
DotMatrix Scaled(const DotMatrix& dots, GlyphGeometry geometry) {
    DotMatrix out(geometry);
    for (int r = 0; r < geometry.height; ++r) {
        for (int c = 0; c < geometry.width; ++c) {
            out.Set(
                r, c,
                dots.Get(r * dots.Height() / geometry.height, c * dots.Width() / geometry.width));
        }
    }
    return out;
}

std::vector<CandidateGlyph> LettersAt(GlyphGeometry geometry) {
    std::vector<CandidateGlyph> letters;
    for (const CandidateGlyph& letter : Letters()) {
        letters.push_back({letter.code, Scaled(letter.dots, geometry)});
    }
    return letters;
}

// The layouts whose scan mode has as many bytes as the table at the geometry.
std::vector<TableLayout> LayoutsOfSize(std::size_t bytes, GlyphGeometry geometry) {
    std::vector<TableLayout> layouts;
    for (const TableLayout& layout : AllTableLayouts()) {
        if (static_cast<std::size_t>(TableBytes(geometry, layout.scanMode)) == bytes) {
            layouts.push_back(layout);
        }
    }
    return layouts;
}

// ExpectPartition at a geometry: every layout of the table's size in exactly one
// interpretation and no other layout in any; each interpretation's layouts all decode the
// table to its picture, and no two interpretations show the same picture.
void ExpectPartitionAt(const LayoutRanking& ranking, std::span<const std::uint8_t> table,
                       GlyphGeometry geometry) {
    std::multiset<int> seen;
    std::vector<DotMatrix> pictures;
    for (const Interpretation& interpretation : ranking.interpretations) {
        ASSERT_FALSE(interpretation.layouts.empty());
        EXPECT_EQ(interpretation.picture.Geometry(), geometry);
        for (const TableLayout& layout : interpretation.layouts) {
            seen.insert(LayoutIndex(layout));
            EXPECT_EQ(DecodeLayout(table, layout, geometry), interpretation.picture)
                << Describe(layout);
        }
        EXPECT_EQ(std::count(pictures.begin(), pictures.end(), interpretation.picture), 0);
        pictures.push_back(interpretation.picture);
    }
    const std::vector<TableLayout> expected = LayoutsOfSize(table.size(), geometry);
    EXPECT_EQ(seen.size(), expected.size());
    for (const TableLayout& layout : expected) {
        EXPECT_EQ(seen.count(LayoutIndex(layout)), 1u) << Describe(layout);
    }
}

// Sizes beside 16 x 16, full and half width: rows and columns of whole bytes or not, a row of
// one byte (8 x 16, where the four row modes read alike), tables that differ by mode (12 x 24:
// 48 bytes by rows, 36 by columns), and the largest.
const GlyphGeometry kOtherSizes[] = {FullWidthGlyph(12), FullWidthGlyph(14), FullWidthGlyph(24),
                                     FullWidthGlyph(48), HalfWidthGlyph(12), HalfWidthGlyph(16),
                                     HalfWidthGlyph(24)};

TEST(PackedDots, BitOfEveryDotAndDifferingDotsAtEverySize) {
    std::mt19937 random(8);
    for (const GlyphGeometry& geometry : kOtherSizes) {
        const std::string size = GeometryText(geometry);
        DotMatrix a(geometry);
        DotMatrix b(geometry);
        for (int r = 0; r < geometry.height; ++r) {
            for (int c = 0; c < geometry.width; ++c) {
                a.Set(r, c, (random() & 1u) != 0);
                b.Set(r, c, (random() & 1u) != 0);
            }
        }
        a.Set(geometry.height - 1, geometry.width - 1, true);  // the last dot, by the padding
        int differing = 0;
        for (int r = 0; r < geometry.height; ++r) {
            for (int c = 0; c < geometry.width; ++c) {
                differing += a.Get(r, c) != b.Get(r, c) ? 1 : 0;
            }
        }
        const PackedDots packed = PackDots(a);
        EXPECT_EQ(packed.Geometry(), geometry);
        ASSERT_EQ(packed.WordCount(), (geometry.Dots() + 63) / 64) << size;
        for (int bit = 0; bit < 64 * packed.WordCount(); ++bit) {
            const bool lit =
                bit < geometry.Dots() && a.Get(bit / geometry.width, bit % geometry.width);
            EXPECT_EQ(((packed[static_cast<std::size_t>(bit / 64)] >> (bit % 64)) & 1u) != 0, lit)
                << size << " bit " << bit;
        }
        EXPECT_EQ(UnpackDots(packed), a) << size;
        EXPECT_EQ(DifferingDots(packed, PackDots(b)), differing) << size;
        // The same words at another geometry are other dots.
        EXPECT_NE(PackDots(DotMatrix(geometry)), PackDots(DotMatrix{})) << size;
    }
}

TEST(LayoutRanking, EveryLayoutOfAGlyphRanksFirstAndNamesItAtEverySize) {
    for (const GlyphGeometry& geometry : kOtherSizes) {
        const std::string size = GeometryText(geometry);
        const GlyphSet set(LettersAt(geometry));
        ASSERT_EQ(set.Geometry(), geometry);
        ASSERT_EQ(set.Size(), Letters().size());
        for (const CandidateGlyph& glyph : LettersAt(geometry)) {
            if (glyph.code == kCodeBlank) {
                continue;
            }
            // As it is, and with three dots flipped: the first, one in the middle, the last.
            DotMatrix edited = glyph.dots;
            for (int dot : {0, geometry.Dots() / 2 + 1, geometry.Dots() - 1}) {
                edited.ToggleDot(dot / geometry.width, dot % geometry.width);
            }
            for (const TableLayout& layout : AllTableLayouts()) {
                const std::string what = size + " " + char(glyph.code) + " " + Describe(layout);
                const auto table = EncodeLayout(glyph.dots, layout);
                for (const bool withKnown : {false, true}) {
                    const LayoutRanking ranking =
                        withKnown ? RankLayouts(table, set, glyph) : RankLayouts(table, set);
                    ExpectPartitionAt(ranking, table, geometry);
                    ASSERT_FALSE(ranking.interpretations.empty()) << what;
                    const Interpretation& best = ranking.interpretations.front();
                    EXPECT_TRUE(best.named) << what;
                    EXPECT_EQ(best.code, glyph.code) << what;
                    EXPECT_EQ(best.distance, 0) << what;
                    EXPECT_EQ(best.picture, glyph.dots) << what;
                    EXPECT_FALSE(ranking.searchedWholeSet) << what;
                    // Exactly the layouts that read the table as the glyph: one for these
                    // unsymmetric letters, four at 8 dots wide, where a row is one byte and the
                    // row modes read alike.
                    std::vector<TableLayout> same;
                    for (const TableLayout& other : LayoutsOfSize(table.size(), geometry)) {
                        if (DecodeLayout(table, other, geometry) == glyph.dots) {
                            same.push_back(other);
                        }
                    }
                    EXPECT_TRUE(Contains(best, layout)) << what;
                    EXPECT_EQ(best.layouts, same) << what;
                }
                const auto editedTable = EncodeLayout(edited, layout);
                const LayoutRanking ranking = RankLayouts(editedTable, set);
                const Interpretation& best = ranking.interpretations.front();
                EXPECT_TRUE(Contains(best, layout)) << what << ", edited";
                EXPECT_EQ(best.code, glyph.code) << what << ", edited";
                EXPECT_EQ(best.distance, 3) << what << ", edited";
            }
        }
    }
}

// A table is read only in the scan modes that have its size at the set's geometry: at 12 x 24
// a row is 2 bytes (4 dots of padding) and a column 3, so a table by rows is 48 bytes and one
// by columns 36, and neither is read in the other's modes.
TEST(LayoutRanking, ATableIsReadOnlyInTheModesOfItsSize) {
    const GlyphGeometry halfWidth = HalfWidthGlyph(24);
    const DotMatrix letterF = Scaled(kLetterF, halfWidth);
    const TableLayout rows{ScanMode::kModeCADB, BitOrder::kLsbFirst, Polarity::kLitIsZero};
    const TableLayout pages{ScanMode::kModeColumnsSplit, BitOrder::kLsbFirst, Polarity::kLitIsOne};
    std::mt19937 random(12);
    const auto noise = [&](std::size_t size) {
        GlyphTable bytes(size);
        for (auto& b : bytes) {
            b = static_cast<std::uint8_t>(random());
        }
        return bytes;
    };
    struct Case {
        const char* name;
        GlyphGeometry geometry;
        GlyphTable table;
        std::vector<int> modes;  // the scan modes read
        std::optional<TableLayout> first;
    };
    const Case cases[] = {
        {"12 x 24 by rows: 48 bytes", halfWidth, EncodeLayout(letterF, rows), {0, 1, 2, 3}, rows},
        {"12 x 24 by columns: 36 bytes", halfWidth, EncodeLayout(letterF, pages), {4, 5}, pages},
        {"12 x 24, noise of 48 bytes", halfWidth, noise(48), {0, 1, 2, 3}, std::nullopt},
        {"12 x 24, a byte short of rows", halfWidth, noise(47), {}, std::nullopt},
        {"12 x 24, a byte more than columns", halfWidth, noise(37), {}, std::nullopt},
        {"12 x 24, a 16 x 16 table",
         halfWidth,
         EncodeLayout(kLetterF, TableLayout{}),
         {},
         std::nullopt},
        {"16 x 16, 32 bytes", kGlyph, noise(32), {0, 1, 2, 3, 4, 5}, std::nullopt},
        {"16 x 16, 33 bytes", kGlyph, noise(33), {}, std::nullopt},
        {"16 x 16, empty", kGlyph, {}, {}, std::nullopt},
        {"24 x 24, 72 bytes", FullWidthGlyph(24), noise(72), {0, 1, 2, 3, 4, 5}, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::vector<CandidateGlyph> glyphs = LettersAt(c.geometry);
        const GlyphSet set(glyphs);
        for (const bool withKnown : {false, true}) {
            const std::string what = std::string(c.name) + (withKnown ? ", known F" : "");
            const LayoutRanking ranking =
                withKnown ? RankLayouts(c.table, set, glyphs.front()) : RankLayouts(c.table, set);
            ExpectPartitionAt(ranking, c.table, c.geometry);
            std::set<int> modes;
            for (const Interpretation& interpretation : ranking.interpretations) {
                for (const TableLayout& layout : interpretation.layouts) {
                    modes.insert(static_cast<int>(layout.scanMode));
                }
            }
            EXPECT_EQ(modes, std::set<int>(c.modes.begin(), c.modes.end())) << what;
            if (c.modes.empty()) {
                EXPECT_TRUE(ranking.interpretations.empty()) << what;
                EXPECT_FALSE(ranking.searchedWholeSet) << what;
            }
            if (c.first) {
                ASSERT_FALSE(ranking.interpretations.empty()) << what;
                EXPECT_TRUE(Contains(ranking.interpretations.front(), *c.first)) << what;
                EXPECT_EQ(ranking.interpretations.front().code, kCodeF) << what;
                EXPECT_FALSE(ranking.searchedWholeSet) << what;
            }
        }
    }
}

// At 12 x 12 a row is a byte and a half. When each row's second byte is the inverse of its
// first, the rows read from the left with lit = 1 and from the right with lit = 0 give one
// picture: one interpretation, whatever the unread half bytes hold.
TEST(LayoutRanking, ReadingsAlikeButForPaddingAreOneInterpretation) {
    const GlyphGeometry geometry = FullWidthGlyph(12);
    const GlyphSet set(LettersAt(geometry));
    std::mt19937 random(13);
    GlyphTable table(static_cast<std::size_t>(TableBytes(geometry, ScanMode::kModeABCD)));
    for (std::size_t p = 0; p < table.size(); p += 2) {
        table[p] = static_cast<std::uint8_t>(random());
        table[p + 1] = static_cast<std::uint8_t>(~table[p]);
    }
    const TableLayout left{ScanMode::kModeABCD, BitOrder::kMsbFirst, Polarity::kLitIsOne};
    const TableLayout right{ScanMode::kModeBADC, BitOrder::kMsbFirst, Polarity::kLitIsZero};
    ASSERT_EQ(DecodeLayout(table, left, geometry), DecodeLayout(table, right, geometry));
    const LayoutRanking ranking = RankLayouts(table, set);
    ExpectPartitionAt(ranking, table, geometry);
    for (const Interpretation& interpretation : ranking.interpretations) {
        EXPECT_EQ(Contains(interpretation, left), Contains(interpretation, right));
    }
}

// Where a row or column is not a whole number of bytes, a table read in a mode not its own can
// put dots on padding, and its picture loses them. Such a reading counts them as differing
// dots, so that every lit = 1 reading of a table counts its 1 bits (every lit = 0 one its 0
// bits) against a blank glyph; and it comes after every reading whose padding holds unlit
// dots, as the table's own layout's does, whatever the prior says of the lighter picture.
TEST(LayoutRanking, ReadingsThatPutDotsOnPaddingCountThemAndComeLast) {
    for (const GlyphGeometry& geometry :
         {FullWidthGlyph(12), FullWidthGlyph(14), HalfWidthGlyph(12), HalfWidthGlyph(24)}) {
        const std::string size = GeometryText(geometry);
        const DotMatrix letterJ = Scaled(kLetterJ, geometry);
        const GlyphSet blank({{kCodeBlank, DotMatrix(geometry)}}, 0.0);
        // The other letters but not J: no reading comes near a glyph, and the prior counts.
        std::vector<CandidateGlyph> others = LettersAt(geometry);
        std::erase_if(others, [](const CandidateGlyph& g) { return g.code == kCodeJ; });
        const GlyphSet withoutJ(others);
        for (const TableLayout& layout : AllTableLayouts()) {
            const std::string what = size + " " + Describe(layout);
            const GlyphTable table = EncodeLayout(letterJ, layout);
            int ones = 0;
            for (const std::uint8_t b : table) {
                ones += std::popcount(static_cast<unsigned>(b));
            }
            const LayoutRanking counted = RankLayouts(table, blank);
            ExpectPartitionAt(counted, table, geometry);
            for (const Interpretation& interpretation : counted.interpretations) {
                const bool litIsOne =
                    interpretation.layouts.front().polarity == Polarity::kLitIsOne;
                EXPECT_EQ(interpretation.distance,
                          litIsOne ? ones : static_cast<int>(table.size()) * 8 - ones)
                    << what;
            }
            const LayoutRanking ranking = RankLayouts(table, withoutJ);
            ExpectPartitionAt(ranking, table, geometry);
            bool paddedSeen = false;
            for (const Interpretation& interpretation : ranking.interpretations) {
                const bool padded =
                    EncodeLayout(interpretation.picture, interpretation.layouts.front()) != table;
                EXPECT_FALSE(paddedSeen && !padded) << what;
                paddedSeen = paddedSeen || padded;
            }
        }
    }
}

TEST(LayoutRanking, TheSetTakesItsFirstGlyphsGeometry) {
    const GlyphGeometry small = FullWidthGlyph(12);
    const CandidateGlyph f16{kCodeF, kLetterF};
    const CandidateGlyph j16{kCodeJ, kLetterJ};
    const CandidateGlyph f12{kCodeF, Scaled(kLetterF, small)};
    const CandidateGlyph p12{kCodeP, Scaled(kLetterP, small)};
    struct Case {
        const char* name;
        std::vector<CandidateGlyph> glyphs;
        GlyphGeometry geometry;
        std::vector<std::uint16_t> kept;
    };
    const Case cases[] = {
        {"16 x 16 first", {f16, f12, j16, p12}, kGlyph, {kCodeF, kCodeJ}},
        {"12 x 12 first", {f12, f16, j16, p12}, small, {kCodeF, kCodeP}},
        {"empty", {}, kGlyph, {}},
    };
    for (const Case& c : cases) {
        const GlyphSet set(c.glyphs);
        EXPECT_EQ(set.Geometry(), c.geometry) << c.name;
        std::vector<std::uint16_t> kept;
        for (std::size_t i = 0; i < set.Size(); ++i) {
            EXPECT_EQ(set.Glyph(i).dots.Geometry(), c.geometry) << c.name;
            kept.push_back(set.Glyph(i).code);
        }
        EXPECT_EQ(kept, c.kept) << c.name;
        EXPECT_EQ(
            set.PackedWords().size(),
            set.Size() * static_cast<std::size_t>(PackDots(DotMatrix(c.geometry)).WordCount()))
            << c.name;
    }
    // The 12 x 12 set reads a 12 x 12 table, and a known glyph of another size is never within
    // reach: the whole set is searched.
    const GlyphSet set({f12, f16, j16, p12});
    const auto table = EncodeLayout(f12.dots, TableLayout{});
    const LayoutRanking ranking = RankLayouts(table, set, f16);
    EXPECT_TRUE(ranking.searchedWholeSet);
    ASSERT_FALSE(ranking.interpretations.empty());
    EXPECT_EQ(ranking.interpretations.front().code, kCodeF);
    EXPECT_EQ(ranking.interpretations.front().picture, f12.dots);
}

// The glyphs of the library the build makes: every record with ink, and the blank A1 A1.
std::vector<CandidateGlyph> BuiltLibraryGlyphs() {
    std::vector<CandidateGlyph> glyphs;
    const std::string path = KESTROVA_BUILT_LIBRARY;
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
        return glyphs;
    }
    std::ifstream in(path, std::ios::binary);
    for (int index = 0; index < kZones * kPositions; ++index) {
        GlyphRecord record{};
        in.read(reinterpret_cast<char*>(record.data()), kRecordSize);
        if (!in) {
            break;
        }
        const bool ink = std::any_of(record.begin(), record.end(), [](auto b) { return b != 0; });
        if (ink || index == 0) {
            CandidateGlyph glyph;
            glyph.code = static_cast<std::uint16_t>((0xA1 + index / kPositions) * 256 + 0xA1 +
                                                    index % kPositions);
            UnpackRecord(record, glyph.dots);
            glyphs.push_back(glyph);
        }
    }
    return glyphs;
}

class LibraryRanking : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        glyphs_ = new std::vector<CandidateGlyph>(BuiltLibraryGlyphs());
        set_ = new GlyphSet(*glyphs_);
    }
    static void TearDownTestSuite() {
        delete set_;
        delete glyphs_;
    }
    void SetUp() override {
        if (glyphs_->size() < 7000) {
            GTEST_SKIP() << "no glyph library at '" << KESTROVA_BUILT_LIBRARY << "'";
        }
    }

    // Whether another layout reads the table as exactly another library glyph: then the
    // table is ambiguous, and either reading may come first.
    static bool Ambiguous(const CandidateGlyph& glyph, const TableLayout& layout) {
        const auto table = EncodeLayout(glyph.dots, layout);
        for (const TableLayout& other : AllTableLayouts()) {
            const DotMatrix picture = DecodeLayout(table, other);
            if (picture == glyph.dots) {
                continue;
            }
            for (const CandidateGlyph& candidate : *glyphs_) {
                if (candidate.dots == picture) {
                    return true;
                }
            }
        }
        return false;
    }

    // Whether the layout's picture comes first, but for pictures of layouts that map the glyph
    // onto itself (a symmetric glyph mirrored), which edited dots may put level or ahead.
    static bool FirstButForSelfMaps(const LayoutRanking& ranking, const CandidateGlyph& glyph,
                                    const TableLayout& layout) {
        const auto table = EncodeLayout(glyph.dots, layout);
        for (const Interpretation& interpretation : ranking.interpretations) {
            if (Contains(interpretation, layout)) {
                return true;
            }
            for (const TableLayout& other : interpretation.layouts) {
                if (DecodeLayout(table, other) != glyph.dots) {
                    return false;
                }
            }
        }
        return false;
    }

    static bool SameGlyph(std::uint16_t found, const CandidateGlyph& glyph) {
        if (found == glyph.code) {
            return true;
        }
        for (const CandidateGlyph& candidate : *glyphs_) {
            if (candidate.code == found) {
                return candidate.dots == glyph.dots;
            }
        }
        return false;
    }

    static std::vector<CandidateGlyph>* glyphs_;
    static GlyphSet* set_;
};

std::vector<CandidateGlyph>* LibraryRanking::glyphs_ = nullptr;
GlyphSet* LibraryRanking::set_ = nullptr;

// Every 50th library glyph in every layout, as it is and with four dots flipped (the release
// benchmark does all of them).
TEST_F(LibraryRanking, EveryFiftiethGlyphFindsItsLayoutAndCharacter) {
    std::mt19937 random(50);
    int ambiguous = 0;
    for (std::size_t g = 0; g < glyphs_->size(); g += 50) {
        const CandidateGlyph& glyph = (*glyphs_)[g];
        for (int flips : {0, 4}) {
            DotMatrix dots = glyph.dots;
            std::set<int> chosen;
            while (static_cast<int>(chosen.size()) < flips) {
                chosen.insert(static_cast<int>(random() % 256));
            }
            for (int dot : chosen) {
                dots.ToggleDot(dot / 16, dot % 16);
            }
            for (const TableLayout& layout : AllTableLayouts()) {
                const LayoutRanking ranking = RankLayouts(EncodeLayout(dots, layout), *set_);
                const Interpretation& best = ranking.interpretations.front();
                if (FirstButForSelfMaps(ranking, glyph, layout) && SameGlyph(best.code, glyph)) {
                    EXPECT_LE(best.distance, flips);
                    continue;
                }
                if (Ambiguous(glyph, layout)) {
                    ++ambiguous;
                    continue;
                }
                ADD_FAILURE() << std::hex << glyph.code << std::dec << " with " << flips
                              << " flips in " << Describe(layout) << " read as " << std::hex
                              << best.code << " in " << Describe(best.layouts.front());
            }
        }
    }
    // Only a few glyphs, such as the paired brackets, are another glyph mirrored or turned.
    EXPECT_LT(ambiguous, 24 * 2 * 3);
}

// The prior alone: an upright glyph looks more like writing than the same glyph mirrored,
// flipped, transposed or inverted.
TEST_F(LibraryRanking, UprightGlyphsLookMoreLikeWritingThanTheirTransforms) {
    const char* names[] = {"mirrored", "upside down", "transposed", "inverted"};
    std::array<int, 4> better{};
    int glyphs = 0;
    for (std::size_t g = 0; g < glyphs_->size(); g += 50) {
        const DotMatrix& dots = (*glyphs_)[g].dots;
        if (dots.LitCount() < 20) {
            continue;  // symbols of a few dots look alike every way round
        }
        ++glyphs;
        const double upright = set_->Oddness(PackDots(dots));
        for (int kind = 0; kind < 4; ++kind) {
            DotMatrix other;
            for (int r = 0; r < 16; ++r) {
                for (int c = 0; c < 16; ++c) {
                    const bool lit = dots.Get(r, c);
                    switch (kind) {
                        case 0:
                            other.Set(r, 15 - c, lit);
                            break;
                        case 1:
                            other.Set(15 - r, c, lit);
                            break;
                        case 2:
                            other.Set(c, r, lit);
                            break;
                        default:
                            other.Set(r, c, !lit);
                            break;
                    }
                }
            }
            if (upright < set_->Oddness(PackDots(other))) {
                ++better[static_cast<std::size_t>(kind)];
            }
        }
    }
    ASSERT_GT(glyphs, 100);
    for (int kind = 0; kind < 4; ++kind) {
        EXPECT_GT(better[static_cast<std::size_t>(kind)], glyphs * 95 / 100) << names[kind];
    }
}

// The prior at other sizes, learned from the library's glyphs scaled: its parts are shares of
// the cell, so an upright glyph still looks more like writing than the same glyph mirrored,
// flipped, transposed (where the cell is square) or inverted.
TEST_F(LibraryRanking, UprightGlyphsLookMoreLikeWritingAtOtherSizes) {
    const GlyphGeometry sizes[] = {FullWidthGlyph(12), FullWidthGlyph(24), FullWidthGlyph(48),
                                   HalfWidthGlyph(16), HalfWidthGlyph(24)};
    for (const GlyphGeometry& geometry : sizes) {
        const std::string size = GeometryText(geometry);
        std::vector<CandidateGlyph> scaled;
        for (std::size_t g = 0; g < glyphs_->size(); g += 4) {
            scaled.push_back({(*glyphs_)[g].code, Scaled((*glyphs_)[g].dots, geometry)});
        }
        const GlyphSet set(scaled);
        ASSERT_EQ(set.Geometry(), geometry);
        const bool square = geometry.width == geometry.height;
        const char* names[] = {"mirrored", "upside down", "transposed", "inverted"};
        std::array<int, 4> better{};
        int tried = 0;
        for (std::size_t g = 0; g < scaled.size(); g += 12) {
            const DotMatrix& dots = scaled[g].dots;
            if (dots.LitCount() < geometry.Dots() / 12) {
                continue;  // symbols of a few dots look alike every way round
            }
            ++tried;
            const double upright = set.Oddness(PackDots(dots));
            for (int kind = 0; kind < 4; ++kind) {
                if (kind == 2 && !square) {
                    continue;
                }
                DotMatrix other(geometry);
                const int w = geometry.width;
                const int h = geometry.height;
                for (int r = 0; r < h; ++r) {
                    for (int c = 0; c < w; ++c) {
                        const bool lit = dots.Get(r, c);
                        switch (kind) {
                            case 0:
                                other.Set(r, w - 1 - c, lit);
                                break;
                            case 1:
                                other.Set(h - 1 - r, c, lit);
                                break;
                            case 2:
                                other.Set(c, r, lit);
                                break;
                            default:
                                other.Set(r, c, !lit);
                                break;
                        }
                    }
                }
                if (upright < set.Oddness(PackDots(other))) {
                    ++better[static_cast<std::size_t>(kind)];
                }
            }
        }
        ASSERT_GT(tried, 100) << size;
        for (int kind = 0; kind < 4; ++kind) {
            if (kind != 2 || square) {
                EXPECT_GT(better[static_cast<std::size_t>(kind)], tried * 95 / 100)
                    << size << " " << names[kind] << ": " << better[static_cast<std::size_t>(kind)]
                    << " of " << tried;
            }
        }
    }
}

}  // namespace
}  // namespace kestrova
