#include "platform/units.h"
#include "window_fixture.h"

namespace kestrova {
namespace {

constexpr std::uint32_t kYellowUnlit = 0x004040;
constexpr std::uint32_t kYellowLit = 0x00FFFF;

TEST_F(WindowTest, PressBoundariesInTwips) {
    // x and y offsets from the grid's origin (240, 120); the other coordinate lies in cell 3.
    struct Case {
        const char* name;
        double offset;
        int cell;  // the column (for x) or row (for y) toggled; -1: ignored
    };
    const Case cases[] = {{"254", 254, 0},     {"255", 255, 1},    {"254.5", 254.5, 0},
                          {"255.5", 255.5, 1}, {"4079", 4079, 15}, {"4079.5", 4079.5, -1},
                          {"4080", 4080, -1},  {"-1", -1, -1},     {"5000", 5000, -1}};
    for (bool alongX : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(alongX ? "x " : "y ") + c.name);
            form->dots = DotMatrix();
            form->RefreshDotGrid();
            const double other = 3 * 255 + 100;
            const double x = 240 + (alongX ? c.offset : other);
            const double y = 120 + (alongX ? other : c.offset);
            form->picFrame->TakeUpdateCount();
            form->picFrame_MouseDown(1, 0, x, y);
            if (c.cell < 0) {
                EXPECT_EQ(form->dots.LitCount(), 0);
                EXPECT_EQ(form->picFrame->TakeUpdateCount(), 0);
            } else {
                EXPECT_EQ(form->dots.LitCount(), 1);
                EXPECT_TRUE(alongX ? form->dots.Get(3, c.cell) : form->dots.Get(c.cell, 3));
                EXPECT_EQ(form->picFrame->TakeUpdateCount(), 1);  // that one cell only
            }
        }
    }
}

TEST_F(WindowTest, RealClicksToggleOneCell) {
    struct Case {
        const char* name;
        Qt::MouseButton button;
        bool toggles;
    };
    for (const Case& c :
         {Case{"left", Qt::LeftButton, true}, Case{"middle", Qt::MiddleButton, true},
          Case{"right", Qt::RightButton, false}}) {
        SCOPED_TRACE(c.name);
        form->dots = DotMatrix();
        form->RefreshDotGrid();
        form->picFrame->TakeUpdateCount();
        QTest::mousePress(form->picFrame, c.button, Qt::NoModifier, CellCentre(4, 9));
        QTest::mouseMove(form->picFrame, CellCentre(4, 11));  // dragging toggles nothing more
        QTest::mouseRelease(form->picFrame, c.button, Qt::NoModifier, CellCentre(4, 11));
        EXPECT_EQ(form->dots.LitCount(), c.toggles ? 1 : 0);
        EXPECT_EQ(form->dots.Get(4, 9), c.toggles);
        EXPECT_EQ(Fill(4, 9), c.toggles ? kYellowLit : kYellowUnlit);
        EXPECT_EQ(form->picFrame->TakeUpdateCount(), c.toggles ? 1 : 0);
    }
    // The top-left corner of cell 0, and a corner outside a round cell, still toggle.
    form->dots = DotMatrix();
    QTest::mousePress(form->picFrame, Qt::LeftButton, Qt::NoModifier, QPoint(16, 8));
    EXPECT_TRUE(form->dots.Get(0, 0));
    QTest::mousePress(form->picFrame, Qt::LeftButton, Qt::NoModifier, QPoint(16, 8));
    EXPECT_FALSE(form->dots.Get(0, 0));  // pressed twice: back as it was
    EXPECT_EQ(Fill(0, 0), kYellowUnlit);
    // What a person sees after a click.
    Click(form->picFrame, Qt::LeftButton, CellCentre(7, 7));
    EXPECT_EQ(form->picFrame->PaintedColor(CellIndex(7, 7)), kYellowLit);
    EXPECT_EQ(form->picFrame->PaintedColor(CellIndex(7, 8)), kYellowUnlit);
}

TEST_F(WindowTest, EditCommandsThroughTheirControls) {
    const DotMatrix start = DotMatrix::FromArt(R"(
        ................
        ....##..........
        ....#.#.........
        ....##..........
        ....#...........
    )");
    struct Case {
        const char* name;
        QWidget* control;
        void (DotMatrix::*edit)();
        bool (DotMatrix::*shift)();
    };
    const Case cases[] = {
        {"invert", form->lblReverse, &DotMatrix::InvertDots, nullptr},
        {"rotate left", form->cmdRotateLeft, &DotMatrix::RotateLeft, nullptr},
        {"rotate right", form->cmdRotateRight, &DotMatrix::RotateRight, nullptr},
        {"shift left", form->ImageLeft, nullptr, &DotMatrix::ShiftLeft},
        {"shift right", form->ImageRight, nullptr, &DotMatrix::ShiftRight},
        {"shift up", form->ImageUp, nullptr, &DotMatrix::ShiftUp},
        {"shift down", form->ImageDown, nullptr, &DotMatrix::ShiftDown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form->dots = start;
        form->RefreshDotGrid();
        DotMatrix expected = start;
        if (c.edit != nullptr) {
            (expected.*c.edit)();
        } else {
            ASSERT_TRUE((expected.*c.shift)());
        }
        Click(c.control);
        EXPECT_EQ(form->dots, expected);
        EXPECT_TRUE(GridShowsDots());
    }
}

TEST_F(WindowTest, RefusedShiftRepaintsNothing) {
    form->dots = DotMatrix::FromArt("#");  // touches the left and top edges
    form->RefreshDotGrid();
    // Colour a cell by hand: a repaint would put it back.
    form->picFrame->SetFillColor(CellIndex(9, 9), 0x123456);
    form->picFrame->TakeUpdateCount();
    Click(form->ImageLeft);
    Click(form->ImageUp);
    EXPECT_EQ(form->dots, DotMatrix::FromArt("#"));
    EXPECT_EQ(Fill(9, 9), 0x123456u);
    EXPECT_EQ(form->picFrame->TakeUpdateCount(), 0);
    Click(form->ImageRight);  // accepted: repaints
    EXPECT_TRUE(GridShowsDots());
}

TEST_F(WindowTest, ColourPairRepaintsAllCells) {
    Click(form->optColor[1]);
    EXPECT_EQ(form->colorIndex, 1);
    for (int i = 0; i < kCellCount; ++i) {
        EXPECT_EQ(form->picFrame->Cell(i).fillColor, 0x000040u);
    }
    Click(form->lblReverse);  // all lit
    for (int i = 0; i < kCellCount; ++i) {
        EXPECT_EQ(form->picFrame->Cell(i).fillColor, 0x0000FFu);
    }
    struct Case {
        int pair;
        std::uint32_t lit;
    };
    for (const Case& c : {Case{2, 0x00FF00}, Case{3, 0xFF0000}, Case{5, 0xFFFF00},
                          Case{6, 0xFF00FF}, Case{4, 0x00FFFF}}) {
        Click(form->optColor[static_cast<std::size_t>(c.pair)]);
        EXPECT_EQ(form->colorIndex, c.pair);
        EXPECT_EQ(Fill(0, 0), c.lit);
        EXPECT_EQ(form->picFrame->PaintedColor(CellIndex(8, 8)), c.lit);
    }
}

TEST_F(WindowTest, ShapeChangeKeepsColours) {
    form->dots = DotMatrix::FromArt("#.#");
    form->RefreshDotGrid();
    form->picFrame->SetFillColor(CellIndex(5, 5), 0x00AA00);  // as an animation would leave it
    Click(form->optSquare);
    for (int i = 0; i < kCellCount; ++i) {
        EXPECT_EQ(form->picFrame->Cell(i).shape, CellShape::kSquare);
    }
    EXPECT_EQ(Fill(0, 0), kYellowLit);
    EXPECT_EQ(Fill(0, 1), kYellowUnlit);
    EXPECT_EQ(Fill(5, 5), 0x00AA00u);
    // A square cell is filled to its corner; a round one is not.
    const QRect r = form->picFrame->CellRect(0);
    auto corner = [&] {
        return platform::BgrFromColor(form->picFrame->grab(r).toImage().pixelColor(0, 0));
    };
    EXPECT_EQ(corner(), kYellowLit);
    Click(form->optCircle);
    EXPECT_EQ(form->picFrame->Cell(0).shape, CellShape::kCircle);
    EXPECT_NE(corner(), kYellowLit);
    EXPECT_EQ(Fill(5, 5), 0x00AA00u);
}

}  // namespace
}  // namespace kestrova
