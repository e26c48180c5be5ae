/*
 * Checks the edits of a dot matrix: shifts, quarter turns, toggling and inversion, first at 16 x
 * 16 and then at other sizes. A shift that would push a lit dot over the edge is refused and
 * leaves the matrix as it was, while a rotation goes through. Small helpers build matrices from
 * lists of dots and turn an edit into a value, so that tables can hold edits as data. The constant
 * sample glyph is the shared reference: tests edit copies of it and compare them with it.
 */
#include "glyph/dot_matrix.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace kestrova {
namespace {

using Dots = std::vector<std::pair<int, int>>;

// Builds a 16 x 16 matrix from pairs of row and column. An empty list gives a clear matrix, and a
// repeated pair changes nothing.
DotMatrix Lit(const Dots& dots) {
    DotMatrix m;
    for (auto [r, c] : dots) {
        m.Set(r, c, true);
    }
    return m;
}

// Relies on a new matrix being clear, which the first test below checks.
DotMatrix AllLit() {
    DotMatrix m;
    m.InvertDots();
    return m;
}

// An asymmetric glyph, so that every rotation and shift shows where each dot went.
const DotMatrix kSample = DotMatrix::FromArt(R"(
    ................
    ..###...........
    ..#..#..........
    ..###.....#.....
    ..#.......#.....
    ..#.....#####...
    ..........#.....
    ..........#.....
    ................
    .....#######....
    ........#.......
    ........#.......
    ......#.#.#.....
    .....#..#..#....
    ................
    ................
)");

TEST(DotMatrix, NewMatrixIsClearAndArtRoundTrips) {
    DotMatrix m;
    EXPECT_EQ(m.LitCount(), 0);
    // Equality here covers both directions at once: a dot misplaced by the writing or the reading
    // of the text would make the matrices differ, unless both erred alike. The two single dots
    // below guard against that.
    EXPECT_EQ(DotMatrix::FromArt(kSample.ToArt()), kSample);
    EXPECT_TRUE(kSample.Get(1, 2));
    EXPECT_FALSE(kSample.Get(0, 0));
}

enum class Op { Left, Right, Up, Down, RotL, RotR };

// For a refused shift the dots after are the same as before, so the table also states that a
// refusal changes nothing.
struct EditCase {
    const char* name;
    Dots before;
    Op op;
    bool moved;  // for shifts: the result; rotations always move
    Dots after;
};

// Runs one edit and tells whether it moved the matrix. Shifts pass on their own result; rotations
// have no refusal, so they report true.
bool Apply(DotMatrix& m, Op op) {
    switch (op) {
        case Op::Left:
            return m.ShiftLeft();
        case Op::Right:
            return m.ShiftRight();
        case Op::Up:
            return m.ShiftUp();
        case Op::Down:
            return m.ShiftDown();
        case Op::RotL:
            m.RotateLeft();
            return true;
        case Op::RotR:
            m.RotateRight();
            return true;
    }
    // Reached only if op holds a value outside the enumeration.
    return false;
}

TEST(DotMatrix, EditsMoveDotsOrRefuse) {
    // A refusal is for the whole matrix: with dots at (7, 0) and (15, 9), a left shift moves
    // neither, although the second has room. A clear matrix has nothing to lose, so its shifts
    // succeed. A left turn takes (r, c) to (15 - c, r), so (5, 15) goes to (0, 5); a right turn
    // takes it to (c, 15 - r), which is (15, 10).
    const std::vector<EditCase> cases = {
        {"clear shifts left", {}, Op::Left, true, {}},
        {"clear shifts right", {}, Op::Right, true, {}},
        {"clear shifts up", {}, Op::Up, true, {}},
        {"clear shifts down", {}, Op::Down, true, {}},
        {"clear rotates left", {}, Op::RotL, true, {}},
        {"clear rotates right", {}, Op::RotR, true, {}},
        {"(0,0) left refused", {{0, 0}}, Op::Left, false, {{0, 0}}},
        {"(0,0) up refused", {{0, 0}}, Op::Up, false, {{0, 0}}},
        {"(0,0) right", {{0, 0}}, Op::Right, true, {{0, 1}}},
        {"(0,0) down", {{0, 0}}, Op::Down, true, {{1, 0}}},
        {"(0,0) rotate left", {{0, 0}}, Op::RotL, true, {{15, 0}}},
        {"(0,0) rotate right", {{0, 0}}, Op::RotR, true, {{0, 15}}},
        {"(5,15) right refused", {{5, 15}}, Op::Right, false, {{5, 15}}},
        {"(5,15) left", {{5, 15}}, Op::Left, true, {{5, 14}}},
        {"(5,15) rotate left", {{5, 15}}, Op::RotL, true, {{0, 5}}},
        {"(5,15) rotate right", {{5, 15}}, Op::RotR, true, {{15, 10}}},
        {"two dots left refused", {{7, 0}, {15, 9}}, Op::Left, false, {{7, 0}, {15, 9}}},
        {"two dots down refused", {{7, 0}, {15, 9}}, Op::Down, false, {{7, 0}, {15, 9}}},
        {"two dots right", {{7, 0}, {15, 9}}, Op::Right, true, {{7, 1}, {15, 10}}},
        {"two dots up", {{7, 0}, {15, 9}}, Op::Up, true, {{6, 0}, {14, 9}}},
        {"bottom-right down refused", {{15, 15}}, Op::Down, false, {{15, 15}}},
        {"top row up refused", {{0, 7}}, Op::Up, false, {{0, 7}}},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        DotMatrix m = Lit(c.before);
        EXPECT_EQ(Apply(m, c.op), c.moved);
        EXPECT_EQ(m, Lit(c.after)) << m.ToArt();
    }
}

TEST(DotMatrix, AllLitRefusesEveryShiftAndSurvivesRotation) {
    for (Op op : {Op::Left, Op::Right, Op::Up, Op::Down, Op::RotL, Op::RotR}) {
        DotMatrix m = AllLit();
        const bool moved = Apply(m, op);
        EXPECT_EQ(moved, op == Op::RotL || op == Op::RotR);
        // Comparing the dots as well as the result catches a shift that reports a refusal but has
        // already cleared an edge.
        EXPECT_EQ(m, AllLit());
    }
}

TEST(DotMatrix, RotationsOfAGlyph) {
    DotMatrix left = kSample;
    left.RotateLeft();
    DotMatrix right = kSample;
    right.RotateRight();
    // All 256 positions are compared, unlit ones too, so stray dots are found as well as missing
    // ones.
    for (int r = 0; r < 16; ++r) {
        for (int c = 0; c < 16; ++c) {
            // Where the old dot (r, c) goes.
            EXPECT_EQ(left.Get(15 - c, r), kSample.Get(r, c));
            EXPECT_EQ(right.Get(c, 15 - r), kSample.Get(r, c));
        }
    }
}

TEST(DotMatrix, InversesGiveBackTheStart) {
    struct Sequence {
        const char* name;
        std::vector<Op> ops;
    };
    // The shift pairs work because the sample has a free margin on all four sides. If it touched
    // an edge, the first shift would be refused and the second could still move the glyph, so the
    // start would not come back.
    const std::vector<Sequence> sequences = {
        {"four lefts", {Op::RotL, Op::RotL, Op::RotL, Op::RotL}},
        {"four rights", {Op::RotR, Op::RotR, Op::RotR, Op::RotR}},
        {"left then right", {Op::RotL, Op::RotR}},
        {"shift left then right", {Op::Left, Op::Right}},
        {"shift up then down", {Op::Up, Op::Down}},
        {"shift right then left", {Op::Right, Op::Left}},
        {"shift down then up", {Op::Down, Op::Up}},
    };
    for (const Sequence& s : sequences) {
        SCOPED_TRACE(s.name);
        DotMatrix m = kSample;
        for (Op op : s.ops) {
            EXPECT_TRUE(Apply(m, op));
        }
        EXPECT_EQ(m, kSample);
    }
}

TEST(DotMatrix, ShiftMovesEveryDotAndClearsTheFarEdge) {
    DotMatrix m = kSample;
    // A refused shift would make the comparisons below meaningless, so the test stops here if it
    // fails.
    ASSERT_TRUE(m.ShiftRight());
    for (int r = 0; r < 16; ++r) {
        // The column that opens up must be unlit; a shift that wrapped round would bring the last
        // column in here.
        EXPECT_FALSE(m.Get(r, 0));
        for (int c = 1; c < 16; ++c) {
            EXPECT_EQ(m.Get(r, c), kSample.Get(r, c - 1));
        }
    }
    // Start again from the sample, or the downward shift would be added to the one to the right.
    m = kSample;
    ASSERT_TRUE(m.ShiftDown());
    for (int c = 0; c < 16; ++c) {
        EXPECT_FALSE(m.Get(0, c));
        for (int r = 1; r < 16; ++r) {
            EXPECT_EQ(m.Get(r, c), kSample.Get(r - 1, c));
        }
    }
}

TEST(DotMatrix, ToggleAndInvertCounts) {
    DotMatrix m = kSample;
    const int n = m.LitCount();
    m.ToggleDot(0, 0);
    // The count rises by one because (0, 0) is unlit in the sample.
    EXPECT_EQ(m.LitCount(), n + 1);
    EXPECT_TRUE(m.Get(0, 0));
    m.ToggleDot(0, 0);
    EXPECT_EQ(m, kSample);

    m.InvertDots();
    EXPECT_EQ(m.LitCount(), 256 - n);
    m.InvertDots();
    EXPECT_EQ(m, kSample);

    DotMatrix clear;
    clear.InvertDots();
    EXPECT_EQ(clear.LitCount(), 256);

    // Edits that go through move dots without adding or losing one.
    for (Op op : {Op::Left, Op::Right, Op::Up, Op::Down, Op::RotL, Op::RotR}) {
        DotMatrix k = kSample;
        if (Apply(k, op)) {
            EXPECT_EQ(k.LitCount(), n);
        }
    }
}

// A glyph that is not 16 x 16 keeps its size through every edit, and its edges are its own:
// a shift stops at its last column and row, not at the 16th, and a rotation turns a
// half-width glyph on its side.
TEST(DotMatrix, OtherSizesKeepTheirEdges) {
    const GlyphGeometry halfWidth = HalfWidthGlyph(24);  // 12 x 24
    DotMatrix m(halfWidth);
    EXPECT_EQ(m.Geometry(), halfWidth);
    EXPECT_EQ(m.LitCount(), 0);
    // These two corners block a shift to the right and one downwards, and they show below where a
    // turn takes the corners.
    m.Set(0, 11, true);  // top-right corner
    m.Set(23, 0, true);  // bottom-left corner
    EXPECT_EQ(DotMatrix::FromArt(m.ToArt(), halfWidth), m);
    // The text has 24 rows of 12 characters, each ended by one more character: 24 * 13 = 312.
    EXPECT_EQ(m.ToArt().size(), static_cast<std::size_t>(24 * 13));

    EXPECT_FALSE(m.ShiftRight());
    EXPECT_FALSE(m.ShiftDown());
    // Both dots start one step from an edge. The first shift takes (5, 10) to column 11, the last
    // one, so a second is refused; the shift down takes the other dot, by then at (22, 4), to row
    // 23 in the same way.
    DotMatrix inner(halfWidth);
    inner.Set(5, 10, true);
    inner.Set(22, 3, true);
    ASSERT_TRUE(inner.ShiftRight());
    EXPECT_TRUE(inner.Get(5, 11));
    EXPECT_FALSE(inner.ShiftRight());
    ASSERT_TRUE(inner.ShiftDown());
    EXPECT_TRUE(inner.Get(23, 4));
    EXPECT_FALSE(inner.ShiftDown());
    EXPECT_EQ(inner.LitCount(), 2);

    DotMatrix turned = m;
    turned.RotateLeft();
    // Width and height change places, so the turn uses the old width: (r, c) goes to (11 - c, r),
    // which takes (0, 11) to (0, 0) and (23, 0) to (11, 23).
    EXPECT_EQ(turned.Geometry(), (GlyphGeometry{24, 12}));
    EXPECT_TRUE(turned.Get(0, 0));    // the top-right corner goes to the top-left
    EXPECT_TRUE(turned.Get(11, 23));  // the bottom-left to the bottom-right
    turned.RotateRight();
    EXPECT_EQ(turned, m);

    m.InvertDots();
    EXPECT_EQ(m.LitCount(), 12 * 24 - 2);
    // Both matrices are clear and 12 dots wide, so the height alone makes them differ: equality
    // must compare the size as well as the dots.
    EXPECT_NE(DotMatrix(FullWidthGlyph(12)), DotMatrix(HalfWidthGlyph(24)));

    DotMatrix largest(FullWidthGlyph(kMaxGlyphSide));
    largest.InvertDots();
    EXPECT_EQ(largest.LitCount(), kMaxGlyphSide * kMaxGlyphSide);
    EXPECT_FALSE(largest.ShiftLeft());
    // Bits past the last column never enter a row.
    DotMatrix narrow(HalfWidthGlyph(12));
    // The row is given 64 set bits but is 6 dots wide. Were the rest kept, they could upset counts
    // and comparisons.
    narrow.SetRow(0, ~std::uint64_t{0});
    EXPECT_EQ(narrow.LitCount(), 6);
    // A size out of range is brought to the nearest allowed side, from 1 up to kMaxGlyphSide.
    EXPECT_EQ(DotMatrix(GlyphGeometry{0, 99}).Geometry(), (GlyphGeometry{1, kMaxGlyphSide}));
}

}  // namespace
}  // namespace kestrova
