#include "platform/canvas.h"
#include "platform/picture_box.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPalette>
#include <QRect>
#include <functional>
#include <vector>

#include "platform/fonts.h"
#include "platform/gdi.h"
#include "support/qt_support.h"

namespace kestrova::platform {
namespace {

constexpr const char* kSongFace = "\xCB\xCE\xCC\xE5";  // "宋体" in code page 936
constexpr std::uint32_t kWhite = 0xFFFFFF;

struct Style {
    int width = 80;
    int weight = kFwBold;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
};

// Where the ink lies in the image, in pixels; empty when there is none.
struct Ink {
    QRect bounds;
    int pixels = 0;
    int otherColours = 0;  // pixels neither pure black nor pure white
};

Ink InkOf(const QImage& image) {
    Ink ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y) & 0xFFFFFF;
            if (pixel == 0) {
                ++ink.pixels;
                ink.bounds |= QRect(x, y, 1, 1);
            } else if (pixel != 0xFFFFFF) {
                ++ink.otherColours;
            }
        }
    }
    return ink;
}

// How many pixels of row y are ink.
int InkInRow(const QImage& image, int y) {
    int ink = 0;
    for (int x = 0; x < image.width(); ++x) {
        ink += (image.pixel(x, y) & 0xFFFFFF) == 0 ? 1 : 0;
    }
    return ink;
}

// The canvas of the window, with no widget: the 159 x 159 pixels inside the border of a
// picture box 2415 twips square, a 32 x 32 user scale.
class CanvasTest : public ::testing::Test {
  protected:
    void SetUp() override {
        canvas_.SetScaleMode(0);
        canvas_.SetScaleHeight(32);
        canvas_.SetScaleWidth(32);
        dc_ = GetDC(canvas_.WindowHandle());
    }
    void TearDown() override {
        if (font_ != 0) {
            SelectObject(dc_, stock_);
            DeleteObject(font_);
        }
        ReleaseDC(canvas_.WindowHandle(), dc_);
    }

    // Selects a rendering font of the given style in place of the previous one.
    void Use(const Style& style) {
        if (font_ != 0) {
            SelectObject(dc_, stock_);
            DeleteObject(font_);
        }
        font_ = CreateFontA(-160, style.width, 0, 0, style.weight, style.italic, style.underline,
                            style.strikeOut, kDefaultCharset, 0, 0, 0, 0, kSongFace);
        ASSERT_NE(font_, 0u);
        const HGDIOBJ replaced = SelectObject(dc_, font_);
        if (stock_ == 0) {
            stock_ = replaced;
        }
    }

    // Clears the canvas and prints the text at its origin, as a glyph is shown.
    Ink Show(const QString& text) {
        canvas_.Cls();
        canvas_.SetCurrentY(0);
        canvas_.SetCurrentX(0);
        canvas_.Print(text);
        return InkOf(canvas_.Image());
    }

    // The points of the 32 x 32 lattice that read back as pure black.
    int BlackLatticePoints() const {
        int black = 0;
        for (int x = 0; x < 32; ++x) {
            for (int y = 0; y < 32; ++y) {
                const std::uint32_t colour = canvas_.Point(x, y);
                EXPECT_TRUE(colour == 0 || colour == kWhite) << x << ", " << y << ": " << colour;
                black += colour == 0 ? 1 : 0;
            }
        }
        return black;
    }

    Canvas canvas_{QSize(159, 159)};
    HDC dc_ = 0;
    HFONT font_ = 0;
    HGDIOBJ stock_ = 0;
};

TEST_F(CanvasTest, ResizingKeepsWhatFitsAndFillsTheRestWhite) {
    Use(Style{});
    const QImage before = (Show(QStringLiteral("A")), canvas_.Image());
    canvas_.Resize(QSize(100, 200));
    ASSERT_EQ(canvas_.Image().size(), QSize(100, 200));
    EXPECT_EQ(canvas_.Image().copy(0, 0, 100, 159), before.copy(0, 0, 100, 159));
    EXPECT_EQ(InkOf(canvas_.Image().copy(0, 159, 100, 41)).pixels, 0);
    EXPECT_EQ(InkOf(canvas_.Image().copy(0, 159, 100, 41)).otherColours, 0);
    canvas_.Resize(QSize());
    EXPECT_TRUE(canvas_.Image().isNull());
    canvas_.Print(QStringLiteral("A"));  // nothing to draw on, and no crash
    EXPECT_EQ(canvas_.Point(0, 0), kWhite);
}

TEST_F(CanvasTest, BoldAIsPureBlackOnWhiteInItsHalfWidthCell) {
    Use(Style{});
    const Ink ink = Show(QStringLiteral("A"));
    EXPECT_EQ(ink.otherColours, 0) << "no smoothed edges";
    ASSERT_GT(ink.pixels, 0);
    EXPECT_GT(BlackLatticePoints(), 40);
    // The cell starts at the origin and is half an em wide: the "A" stands in the left half,
    // taller than wide, its apex well below the top of the cell (the ascent is above it).
    EXPECT_LE(ink.bounds.left(), 4);
    EXPECT_LE(ink.bounds.right(), 80 + 8);
    EXPECT_GT(ink.bounds.height(), ink.bounds.width());
    EXPECT_GT(ink.bounds.top(), 10);
    // The background reads back white: the top-left point and the whole right half.
    EXPECT_EQ(canvas_.Point(0, 0), kWhite);
    EXPECT_EQ(canvas_.Point(24, 16), kWhite);
}

TEST_F(CanvasTest, ASpaceDrawsNoInkAndClsWipesThePreviousGlyph) {
    Use(Style{});
    Show(QStringLiteral("A"));
    canvas_.SetCurrentX(3);
    canvas_.SetCurrentY(5);
    const Ink ink = Show(QStringLiteral(" "));
    EXPECT_EQ(ink.pixels, 0);
    EXPECT_EQ(ink.otherColours, 0);
    EXPECT_EQ(BlackLatticePoints(), 0);

    canvas_.SetCurrentX(3);
    canvas_.SetCurrentY(5);
    canvas_.Cls();
    EXPECT_EQ(canvas_.CurrentX(), 0);
    EXPECT_EQ(canvas_.CurrentY(), 0);
}

TEST_F(CanvasTest, DoubleWidthDrawsTwiceAsWideAtTheSameHeight) {
    // Normal weight, so that even the doubled "A" fits on the canvas and can be measured.
    Use(Style{80, kFwNormal});
    const Ink single = Show(QStringLiteral("A"));
    Use(Style{160, kFwNormal});
    const Ink wide = Show(QStringLiteral("A"));
    EXPECT_EQ(wide.otherColours, 0) << "the stretch must not smooth the edges";
    EXPECT_NEAR(wide.bounds.width(), 2 * single.bounds.width(), 2);
    EXPECT_NEAR(wide.bounds.left(), 2 * single.bounds.left(), 2);
    EXPECT_NEAR(wide.bounds.top(), single.bounds.top(), 1);
    EXPECT_NEAR(wide.bounds.bottom(), single.bounds.bottom(), 1);

    // The bold doubled "A" the window shows spans the whole canvas width.
    Use(Style{80, kFwBold});
    const Ink boldSingle = Show(QStringLiteral("A"));
    Use(Style{160, kFwBold});
    const Ink boldWide = Show(QStringLiteral("A"));
    EXPECT_EQ(boldWide.otherColours, 0);
    EXPECT_NEAR(boldWide.bounds.left(), 2 * boldSingle.bounds.left(), 2);
    EXPECT_GE(boldWide.bounds.right(), canvas_.Image().width() - 2);
    EXPECT_NEAR(boldWide.bounds.top(), boldSingle.bounds.top(), 1);
    EXPECT_NEAR(boldWide.bounds.bottom(), boldSingle.bounds.bottom(), 1);
}

TEST_F(CanvasTest, BoldThickensTheStrokes) {
    Use(Style{80, kFwNormal});
    const Ink normal = Show(QStringLiteral("A"));
    Use(Style{80, kFwBold});
    const Ink bold = Show(QStringLiteral("A"));
    EXPECT_GT(bold.pixels, normal.pixels * 3 / 2);
    EXPECT_NEAR(bold.bounds.left(), normal.bounds.left(), 2) << "bold grows to the right";
}

TEST_F(CanvasTest, StylesChangeTheInk) {
    Use(Style{});
    const QImage plainImage = (Show(QStringLiteral("A")), canvas_.Image());
    const Ink plain = InkOf(plainImage);

    struct Case {
        const char* name;
        Style style;
        // What the style adds to the plain "A".
        std::function<void(const QImage& image, const Ink& ink)> check;
    };
    const std::vector<Case> cases = {
        {"italic", Style{80, kFwBold, true},
         [&](const QImage&, const Ink& ink) {
             // Slanted: the apex leans right while the feet stay near the baseline.
             EXPECT_GT(ink.bounds.right(), plain.bounds.right() + 2);
             EXPECT_NEAR(ink.bounds.bottom(), plain.bounds.bottom(), 1);
         }},
        {"underline", Style{80, kFwBold, false, true},
         [&](const QImage& image, const Ink& ink) {
             ASSERT_GT(ink.bounds.bottom(), plain.bounds.bottom());
             // A line under the glyph across the cell.
             EXPECT_GE(InkInRow(image, ink.bounds.bottom()), 70);
         }},
        {"strike-out", Style{80, kFwBold, false, false, true},
         [&](const QImage& image, const Ink& ink) {
             EXPECT_EQ(ink.bounds.bottom(), plain.bounds.bottom());
             // A line across the cell about half way up the "A", wider than the "A" itself
             // there.
             int struck = 0;
             for (int y = plain.bounds.top(); y <= plain.bounds.bottom(); ++y) {
                 struck += InkInRow(image, y) >= 70 && InkInRow(plainImage, y) < 60 ? 1 : 0;
             }
             EXPECT_GE(struck, 3);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Use(c.style);
        const Ink ink = Show(QStringLiteral("A"));
        EXPECT_NE(canvas_.Image(), plainImage);
        EXPECT_EQ(ink.otherColours, 0);
        c.check(canvas_.Image(), ink);
    }
}

TEST_F(CanvasTest, InkIsPureBlackWhateverThePalette) {
    QPalette greyish = QGuiApplication::palette();
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text}) {
        greyish.setColor(role, QColor(96, 96, 96));
    }
    greyish.setColor(QPalette::Window, QColor(40, 40, 40));
    greyish.setColor(QPalette::Base, QColor(40, 40, 40));
    const test::ApplicationPalette palette(greyish);
    Use(Style{});
    const Ink ink = Show(QStringLiteral("A"));
    EXPECT_GT(ink.pixels, 0);
    EXPECT_EQ(ink.otherColours, 0);
    EXPECT_GT(BlackLatticePoints(), 40);
    EXPECT_EQ(canvas_.Point(0, 0), kWhite);
}

TEST_F(CanvasTest, PointsOutsideTheCanvasAreWhite) {
    // Ink along every edge, so that a point clamped onto the image would read black.
    Use(Style{160});
    const Ink ink = Show(QString::fromUtf8("█"));
    ASSERT_EQ(ink.bounds, QRect(QPoint(0, 0), canvas_.Image().size()));
    const double outside[][2] = {{-1, 0},  {0, -1},   {-0.01, 5}, {32, 0},    {0, 32},
                                 {32, 32}, {40, 1e9}, {-1e9, 3},  {1e300, 0}, {5, -1e300}};
    for (const auto& point : outside) {
        EXPECT_EQ(canvas_.Point(point[0], point[1]), kWhite) << point[0] << ", " << point[1];
    }
}

TEST_F(CanvasTest, PrintStartsAtTheDrawingPositionInUserUnits) {
    Use(Style{80, kFwNormal});
    const Ink atOrigin = Show(QStringLiteral("A"));
    canvas_.Cls();
    canvas_.SetCurrentX(8);
    canvas_.SetCurrentY(4);
    canvas_.Print(QStringLiteral("A"));
    const Ink moved = InkOf(canvas_.Image());
    // 8 of 32 units of 159 pixels: 39.75, drawn from pixel 39; 4 units: 19.875, from 19.
    EXPECT_EQ(moved.bounds.left(), atOrigin.bounds.left() + 39);
    EXPECT_EQ(moved.bounds.top(), atOrigin.bounds.top() + 19);
    EXPECT_EQ(moved.pixels, atOrigin.pixels);
    // A point reads the pixel under it: x * 159 / 32, rounded down.
    const QPoint inkPixel = moved.bounds.bottomLeft();
    const double userX = (inkPixel.x() + 0.5) * 32 / 159;
    const double userY = (inkPixel.y() + 0.5) * 32 / 159;
    EXPECT_EQ(canvas_.Image().pixel(inkPixel) & 0xFFFFFF, 0u);
    EXPECT_EQ(canvas_.Point(userX, userY), 0u);
}

// A picture box shows its canvas inside its one-pixel border, and again after every change.
TEST(PictureBox, ShowsItsCanvasInsideItsBorder) {
    PictureBox box;
    box.resize(161, 161);
    Canvas& canvas = *box.Surface();
    canvas.Resize(box.contentsRect().size());
    ASSERT_EQ(canvas.Image().size(), QSize(159, 159)) << "161 pixels less a one-pixel border";
    QFont font(ResolveFace(QString::fromUtf8("宋体")));
    font.setPixelSize(120);
    font.setStyleStrategy(QFont::NoAntialias);
    canvas.SetOwnFont(font);
    const auto shownInside = [&box] {
        return box.grab().toImage().copy(box.contentsRect()).convertToFormat(QImage::Format_RGB32);
    };
    for (const QString& text : {QStringLiteral("A"), QStringLiteral("W")}) {
        SCOPED_TRACE(text.toStdString());
        canvas.Cls();
        canvas.Print(text);
        ASSERT_GT(InkOf(canvas.Image()).pixels, 0);
        EXPECT_EQ(shownInside(), canvas.Image());
    }
    // The border is drawn around the image, not over it.
    const QImage whole = box.grab().toImage();
    EXPECT_NE(whole.pixel(0, 80) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(CanvasTest, WithoutARenderingFontTheCanvasDrawsInItsOwnFont) {
    QFont own(ResolveFace(QString::fromUtf8("宋体")));
    own.setPixelSize(40);
    own.setStyleStrategy(QFont::NoAntialias);
    canvas_.SetOwnFont(own);

    // A fresh context holds the own font; so does a context whose font was deleted, and a
    // canvas with no context at all.
    const Ink fresh = Show(QStringLiteral("A"));
    EXPECT_GT(fresh.pixels, 0);
    EXPECT_LT(fresh.bounds.height(), 40);
    EXPECT_EQ(fresh.otherColours, 0);

    Use(Style{});
    EXPECT_GT(Show(QStringLiteral("A")).bounds.height(), 80);
    DeleteObject(font_);
    font_ = 0;
    EXPECT_EQ(Show(QStringLiteral("A")).bounds, fresh.bounds);

    ReleaseDC(canvas_.WindowHandle(), dc_);
    dc_ = 0;
    EXPECT_EQ(Show(QStringLiteral("A")).bounds, fresh.bounds);
}

}  // namespace
}  // namespace kestrova::platform
