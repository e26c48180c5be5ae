#include "table/layout_ranking.h"

#include "glyph/glyph_library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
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

}  // namespace
}  // namespace kestrova
