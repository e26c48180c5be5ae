#include "platform/gdi.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetricsF>
#include <memory>
#include <vector>

#include "platform/canvas.h"
#include "platform/fonts.h"

namespace kestrova::platform {
namespace {

// "宋体" in code page 936, as the window passes the face name.
constexpr const char* kSongFace = "\xCB\xCE\xCC\xE5";

HFONT MakeFont(int height, int width, int weight = kFwBold, bool italic = false,
               bool underline = false, bool strikeOut = false) {
    return CreateFontA(height, width, 0, 0, weight, italic ? 1 : 0, underline ? 1 : 0,
                       strikeOut ? 1 : 0, kDefaultCharset, 0, 0, 0, 0, kSongFace);
}

class GdiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        FailNextFontCreations(0);
        fontsBefore_ = LiveFontCount();
        contextsBefore_ = LiveDeviceContextCount();
    }
    void TearDown() override {
        canvas_.reset();
        EXPECT_EQ(LiveFontCount(), fontsBefore_) << "a test leaked a font";
        EXPECT_EQ(LiveDeviceContextCount(), contextsBefore_) << "a test leaked a context";
    }

    std::unique_ptr<Canvas> canvas_ = std::make_unique<Canvas>();
    int fontsBefore_ = 0;
    int contextsBefore_ = 0;
};

TEST_F(GdiTest, FontsAreCountedUntilDeleted) {
    const HFONT font = MakeFont(-160, 80);
    ASSERT_NE(font, 0u);
    EXPECT_EQ(LiveFontCount(), fontsBefore_ + 1);
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_EQ(LiveFontCount(), fontsBefore_);
    EXPECT_FALSE(DeleteObject(font)) << "a deleted font is not deleted twice";
    FontDescription description;
    EXPECT_FALSE(DescribeFont(font, description));
    EXPECT_FALSE(DeleteObject(0));
}

// The way the window rebuilds its rendering font on every style change: put the saved font
// back, delete the old font, make and select the new one.
TEST_F(GdiTest, TenFontChangesLeaveOneFontWithTheNewestSelected) {
    const HDC dc = GetDC(canvas_->WindowHandle());
    ASSERT_NE(dc, 0u);
    HFONT renderFont = 0;
    HGDIOBJ savedFont = 0;
    for (int round = 0; round < 10; ++round) {
        if (savedFont != 0) {
            SelectObject(dc, savedFont);
            DeleteObject(renderFont);
        }
        renderFont = MakeFont(-160, round % 2 == 0 ? 80 : 160);
        ASSERT_NE(renderFont, 0u);
        const HGDIOBJ replaced = SelectObject(dc, renderFont);
        if (savedFont == 0) {
            savedFont = replaced;
        }
        EXPECT_EQ(LiveFontCount(), fontsBefore_ + 1) << "round " << round;
        EXPECT_EQ(SelectedObject(dc), renderFont) << "round " << round;
    }
    SelectObject(dc, savedFont);
    EXPECT_TRUE(DeleteObject(renderFont));
    EXPECT_EQ(ReleaseDC(canvas_->WindowHandle(), dc), 1);
}

TEST_F(GdiTest, SelectObjectReturnsTheReplacedFontAndStockFontsStay) {
    const HDC dc = GetDC(canvas_->WindowHandle());
    const HGDIOBJ stock = SelectedObject(dc);
    ASSERT_NE(stock, 0u) << "a fresh context holds the canvas's own font";
    EXPECT_EQ(LiveFontCount(), fontsBefore_) << "stock fonts are not counted";

    const HFONT first = MakeFont(-160, 80);
    const HFONT second = MakeFont(-160, 160);
    EXPECT_EQ(SelectObject(dc, first), stock);
    EXPECT_EQ(SelectObject(dc, second), first);
    EXPECT_EQ(SelectObject(dc, stock), second);

    EXPECT_FALSE(DeleteObject(stock));
    FontDescription description;
    EXPECT_TRUE(DescribeFont(stock, description)) << "the stock font survives DeleteObject";
    EXPECT_EQ(SelectedObject(dc), stock);

    // Nothing is selected from a dead context or a handle that is not a font.
    EXPECT_EQ(SelectObject(0, first), 0u);
    EXPECT_EQ(SelectObject(dc, dc), 0u);
    EXPECT_EQ(SelectObject(dc, 0), 0u);
    EXPECT_EQ(SelectedObject(dc), stock);

    EXPECT_TRUE(DeleteObject(first));
    EXPECT_TRUE(DeleteObject(second));
    ReleaseDC(canvas_->WindowHandle(), dc);
}

TEST_F(GdiTest, OneContextPerWindowUntilReleased) {
    const HWND window = canvas_->WindowHandle();
    const HDC dc = GetDC(window);
    ASSERT_NE(dc, 0u);
    EXPECT_EQ(GetDC(window), dc);
    EXPECT_EQ(LiveDeviceContextCount(), contextsBefore_ + 1);

    Canvas other;
    EXPECT_EQ(ReleaseDC(other.WindowHandle(), dc), 0) << "not that window's context";
    EXPECT_EQ(ReleaseDC(window, dc), 1);
    EXPECT_EQ(LiveDeviceContextCount(), contextsBefore_);
    EXPECT_EQ(ReleaseDC(window, dc), 0) << "released once only";
    EXPECT_EQ(SelectedObject(dc), 0u);

    // A selection does not outlive the context: the next one starts with the stock font.
    const HDC again = GetDC(window);
    const HGDIOBJ stock = SelectedObject(again);
    const HFONT font = MakeFont(-160, 80);
    SelectObject(again, font);
    ReleaseDC(window, again);
    const HDC third = GetDC(window);
    EXPECT_EQ(SelectedObject(third), stock);
    ReleaseDC(window, third);
    DeleteObject(font);

    EXPECT_EQ(GetDC(0), 0u);
    EXPECT_EQ(GetDC(font), 0u) << "a font is not a window";
}

// The failure seam the window's tests use: exactly the next creations fail, leaving no font.
TEST_F(GdiTest, InjectedFailuresFailExactlyTheNextCreationsAndLeaveNoFont) {
    FailNextFontCreations(2);
    EXPECT_EQ(MakeFont(-160, 80), 0u);
    EXPECT_EQ(MakeFont(-160, 80), 0u);
    EXPECT_EQ(LiveFontCount(), fontsBefore_);
    const HFONT font = MakeFont(-160, 80);
    EXPECT_NE(font, 0u) << "only the next two creations fail";
    DeleteObject(font);
}

TEST_F(GdiTest, DeletingASelectedFontFallsBackToTheStockFont) {
    const HDC dc = GetDC(canvas_->WindowHandle());
    const HGDIOBJ stock = SelectedObject(dc);
    const HFONT font = MakeFont(-160, 80);
    SelectObject(dc, font);
    EXPECT_EQ(WindowFont(canvas_->WindowHandle()), font);
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_EQ(SelectedObject(dc), stock);
    EXPECT_EQ(WindowFont(canvas_->WindowHandle()), stock);
    ReleaseDC(canvas_->WindowHandle(), dc);
}

TEST_F(GdiTest, DestroyingACanvasEndsItsContext) {
    const HWND window = canvas_->WindowHandle();
    const HDC dc = GetDC(window);
    const HGDIOBJ stock = SelectedObject(dc);
    const HFONT font = MakeFont(-160, 80);
    SelectObject(dc, font);

    // Another canvas's context that borrowed this canvas's stock font keeps a font of its own.
    Canvas other;
    const HDC otherDc = GetDC(other.WindowHandle());
    const HGDIOBJ otherStock = SelectedObject(otherDc);
    SelectObject(otherDc, stock);

    canvas_.reset();
    EXPECT_EQ(LiveDeviceContextCount(), contextsBefore_ + 1);
    EXPECT_EQ(SelectedObject(dc), 0u);
    EXPECT_EQ(SelectObject(dc, font), 0u);
    EXPECT_EQ(ReleaseDC(window, dc), 0);
    EXPECT_EQ(GetDC(window), 0u);
    FontDescription description;
    EXPECT_FALSE(DescribeFont(stock, description));
    EXPECT_EQ(SelectedObject(otherDc), otherStock);

    EXPECT_TRUE(DeleteObject(font)) << "the canvas's context never owned the font";
    ReleaseDC(other.WindowHandle(), otherDc);
}

TEST(GdiFontDescription, ArgumentsShapeTheFont) {
    struct Case {
        const char* name;
        int weight;
        bool italic, underline, strikeOut;
    };
    const std::vector<Case> cases = {
        {"normal", kFwNormal, false, false, false},    {"bold", kFwBold, false, false, false},
        {"italic", kFwNormal, true, false, false},     {"underline", kFwNormal, false, true, false},
        {"strike-out", kFwNormal, false, false, true}, {"all", kFwBold, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HFONT handle = MakeFont(-160, 80, c.weight, c.italic, c.underline, c.strikeOut);
        FontDescription description;
        ASSERT_TRUE(DescribeFont(handle, description));
        const QFont& font = description.font;
        EXPECT_EQ(font.family(), ResolveFace(QString::fromUtf8("宋体")));
        EXPECT_EQ(font.pixelSize(), 160);
        EXPECT_EQ(font.bold(), c.weight == kFwBold);
        EXPECT_EQ(font.italic(), c.italic);
        EXPECT_EQ(font.underline(), c.underline);
        EXPECT_EQ(font.strikeOut(), c.strikeOut);
        EXPECT_TRUE(font.styleStrategy() & QFont::NoAntialias);
        DeleteObject(handle);
    }
}

TEST(GdiFontDescription, HeightAndWidth) {
    FontDescription natural;
    FontDescription half;
    FontDescription full;
    FontDescription cell;
    const HFONT handles[] = {MakeFont(-160, 0), MakeFont(-160, 80), MakeFont(-160, 160),
                             MakeFont(169, 0)};
    ASSERT_TRUE(DescribeFont(handles[0], natural));
    ASSERT_TRUE(DescribeFont(handles[1], half));
    ASSERT_TRUE(DescribeFont(handles[2], full));
    ASSERT_TRUE(DescribeFont(handles[3], cell));

    EXPECT_DOUBLE_EQ(natural.horizontalScale, 1.0);
    EXPECT_DOUBLE_EQ(full.horizontalScale, 2 * half.horizontalScale);
    // A half-width character of the face is half an em wide: width 80 at em 160 keeps it.
    const double advance = QFontMetricsF(half.font).horizontalAdvance(QLatin1Char('A'));
    EXPECT_NEAR(advance * half.horizontalScale, 80.0, 1.0);

    // A positive height is the cell height, ascent plus descent.
    const QFontMetricsF metrics(cell.font);
    EXPECT_NEAR(metrics.ascent() + metrics.descent(), 169.0, 2.0);
    for (const HFONT handle : handles) {
        DeleteObject(handle);
    }
}

}  // namespace
}  // namespace kestrova::platform
