#include <QElapsedTimer>
#include <QPaintEvent>
#include <QSignalSpy>

#include "support/packing_order.h"
#include "table/table_generator.h"
#include "window_fixture.h"

namespace kestrova {
namespace {

constexpr std::uint32_t kUnlit = 0x004040;
constexpr std::uint32_t kLit = 0x00FFFF;

class AnimationTest : public WindowTest {
  protected:
    // Starts the animation in a scan mode through the window's controls.
    void Start(ScanMode mode) {
        Click(form->optMode[static_cast<std::size_t>(ScanModeIndex(mode))]);
        Click(form->CmdLook);
    }

    // Runs one tick and returns the cells that changed to the lit colour.
    std::vector<int> Tick() {
        std::array<std::uint32_t, kCellCount> before{};
        for (int i = 0; i < kCellCount; ++i) {
            before[static_cast<std::size_t>(i)] = form->picFrame->Cell(i).fillColor;
        }
        form->Timer1_Timer();
        std::vector<int> changed;
        for (int i = 0; i < kCellCount; ++i) {
            if (form->picFrame->Cell(i).fillColor != before[static_cast<std::size_t>(i)]) {
                changed.push_back(i);
            }
        }
        return changed;
    }
};

TEST_F(AnimationTest, FirstPassLightsCellsInTheGeneratorsOrder) {
    for (const ScanMode mode : kScanModes) {
        SCOPED_TRACE(ScanModeCaption(mode));
        form->dots.InvertDots();  // whatever dots holds, the start shows all unlit
        form->RefreshDotGrid();
        Start(mode);
        ASSERT_TRUE(form->Timer1->isActive());
        EXPECT_EQ(form->Timer1->interval(), 100);
        for (int i = 0; i < kCellCount; ++i) {
            ASSERT_EQ(form->picFrame->Cell(i).fillColor, kUnlit);
        }
        std::vector<int> lit;
        for (int t = 0; t < 256; ++t) {
            const std::vector<int> changed = Tick();
            ASSERT_EQ(changed.size(), 1u) << "tick " << t;
            lit.push_back(changed[0]);
            ASSERT_EQ(form->picFrame->Cell(changed[0]).fillColor, kLit);
        }
        EXPECT_EQ(lit, test::PackingOrder(mode));
        if (mode == ScanMode::kModeColumnsSplit) {
            EXPECT_TRUE(Tick().empty());  // the 257th tick lights nothing
        }
        // All lit now; the timer keeps running and later passes change nothing.
        EXPECT_TRUE(Tick().empty());
        EXPECT_TRUE(form->Timer1->isActive());
        form->StopAnimation();
    }
}

// Collects the region of every paint event a widget receives.
class PaintRegions : public QObject {
  public:
    explicit PaintRegions(QWidget* widget) : widget_(widget) { widget->installEventFilter(this); }
    ~PaintRegions() override { widget_->removeEventFilter(this); }
    QRegion Take() {
        const QRegion r = region_;
        region_ = QRegion();
        return r;
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget_ && event->type() == QEvent::Paint) {
            region_ += static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }

  private:
    QWidget* widget_;
    QRegion region_;
};

TEST_F(AnimationTest, ATickRepaintsItsOneCellOnly) {
    Start(ScanMode::kModeColumns);
    form->Timer1->stop();  // the ticks below are the only ones
    QApplication::processEvents();
    PaintRegions painted(form->picFrame);
    form->picFrame->TakeUpdateCount();
    for (int t = 0; t < 3; ++t) {
        SCOPED_TRACE(t);
        const std::vector<int> changed = Tick();
        ASSERT_EQ(changed.size(), 1u);
        EXPECT_EQ(form->picFrame->TakeUpdateCount(), 1);
        QApplication::processEvents();
        EXPECT_EQ(painted.Take(), QRegion(form->picFrame->CellRect(changed[0])));
    }
}

TEST_F(AnimationTest, TheAnimationNeverReadsOrWritesDots) {
    form->dots = DotMatrix::FromArt("#..#");
    Start(ScanMode::kModeABCD);
    for (int t = 0; t < 300; ++t) {
        form->Timer1_Timer();
    }
    EXPECT_EQ(form->dots, DotMatrix::FromArt("#..#"));
}

TEST_F(AnimationTest, RestartDuringAPassStartsOver) {
    Start(ScanMode::kModeACBD);
    for (int t = 0; t < 20; ++t) {
        Tick();
    }
    Click(form->optMode[static_cast<std::size_t>(
        ScanModeIndex(ScanMode::kModeCADB))]);  // no effect until the next start
    EXPECT_EQ(Tick(), std::vector<int>{CellIndex(2, 4)});
    Click(form->CmdLook);
    for (int i = 0; i < kCellCount; ++i) {
        EXPECT_EQ(form->picFrame->Cell(i).fillColor, kUnlit);
    }
    EXPECT_EQ(Tick(), std::vector<int>{8});  // "CA DB" starts with cell 8
}

TEST_F(AnimationTest, ColourChangeMidPassRepaintsAndContinuesInTheNewPair) {
    form->dots = DotMatrix::FromArt("...#");
    Start(ScanMode::kModeABCD);
    for (int t = 0; t < 10; ++t) {
        Tick();
    }
    Click(form->optColor[1]);
    EXPECT_TRUE(GridShowsDots());  // the glyph shows again in red
    EXPECT_EQ(Fill(0, 3), 0x0000FFu);
    EXPECT_EQ(Tick(), std::vector<int>{10});  // the scan goes on from the same cell
    EXPECT_EQ(Fill(0, 10), 0x0000FFu);        // in the new lit colour
}

TEST_F(AnimationTest, EditsDoNotStopTheTimer) {
    Start(ScanMode::kModeColumns);
    for (int t = 0; t < 5; ++t) {
        Tick();
    }
    Click(form->lblReverse);
    EXPECT_TRUE(GridShowsDots());
    Click(form->cmdRotateLeft);
    QTest::mousePress(form->picFrame, Qt::LeftButton, Qt::NoModifier, CellCentre(3, 3));
    Click(form->optSquare);
    Click(form->optASM_C51[1]);
    EXPECT_TRUE(form->Timer1->isActive());
    EXPECT_EQ(form->anim.animCountA, 5);  // "竖排": the sixth cell is row 5 of column 0
    form->dots = DotMatrix();
    form->RefreshDotGrid();
    EXPECT_EQ(Tick(), std::vector<int>{CellIndex(5, 0)});
}

TEST_F(AnimationTest, StopClearsCountersAndKeepsColours) {
    Start(ScanMode::kModeABCD);
    for (int t = 0; t < 7; ++t) {
        Tick();
    }
    form->StopAnimation();
    EXPECT_FALSE(form->Timer1->isActive());
    EXPECT_EQ(form->Timer1->interval(), 0);
    EXPECT_EQ(form->anim.animCountA, 0);
    EXPECT_EQ(form->anim.animCountB, 0);
    EXPECT_EQ(form->anim.animMode, AnimationMode::kABCD);
    EXPECT_EQ(Fill(0, 6), kLit);
    EXPECT_EQ(Fill(0, 7), kUnlit);
}

TEST_F(AnimationTest, RealTimerTicksEveryHundredMilliseconds) {
    Start(ScanMode::kModeABCD);
    QSignalSpy spy(form->Timer1, &QTimer::timeout);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(spy.wait(1000));
    EXPECT_GE(clock.elapsed(), 90);
    EXPECT_EQ(Fill(0, 0), kLit);
    EXPECT_EQ(form->Timer1->interval(), 100);
}

}  // namespace
}  // namespace kestrova
