#include "render/glyph_renderer.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "glyph/character_rules.h"
#include "platform/gdi.h"

namespace kestrova {
namespace {

constexpr const char* kSongFace = "\xCB\xCE\xCC\xE5";  // "宋体" in code page 936

// Every combination of the five font options.
std::vector<RenderStyle> AllStyles() {
    std::vector<RenderStyle> styles;
    for (int bits = 0; bits < 32; ++bits) {
        styles.push_back(
            {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0, (bits & 16) != 0});
    }
    return styles;
}

std::string StyleName(const RenderStyle& s) {
    return std::string(s.wide ? "wide" : "natural") + (s.bold ? " bold" : "") +
           (s.italic ? " italic" : "") + (s.underline ? " underline" : "") +
           (s.strikeOut ? " strike-out" : "");
}

// The window's glyph with its numbers written out, without the renderer: a canvas image of
// 159 x 159 pixels on a 32 x 32 user scale, a font of an em of 160 pixels and a width of 80 or
// 160, the character printed at the origin, each dot voted from its 2 x 2 points, ties lit.
DotMatrix WindowCanvasGlyph(const QString& character, const RenderStyle& style) {
    platform::Canvas canvas(QSize(159, 159));
    canvas.SetScaleMode(0);
    canvas.SetScaleHeight(32);
    canvas.SetScaleWidth(32);
    const platform::HDC dc = platform::GetDC(canvas.WindowHandle());
    const platform::HFONT font = platform::CreateFontA(
        -160, style.wide ? 160 : 80, 0, 0, style.bold ? platform::kFwBold : platform::kFwNormal,
        style.italic, style.underline, style.strikeOut, platform::kDefaultCharset, 0, 0, 0, 0,
        kSongFace);
    const platform::HGDIOBJ own = platform::SelectObject(dc, font);
    canvas.Cls();
    canvas.Print(character);
    DotMatrix dots;
    for (int row = 0; row < 16; ++row) {
        for (int col = 0; col < 16; ++col) {
            int ink = 0;
            for (int j = 0; j < 2; ++j) {
                for (int k = 0; k < 2; ++k) {
                    ink += canvas.Point(2 * col + j, 2 * row + k) == 0 ? 1 : 0;
                }
            }
            dots.Set(row, col, ink >= 2);
        }
    }
    platform::SelectObject(dc, own);
    platform::DeleteObject(font);
    platform::ReleaseDC(canvas.WindowHandle(), dc);
    return dots;
}

// At 16 x 16 the drawn glyph is the window's, in every style: drawn at a size, through the
// window's own calls, and from the canvas as its numbers stand. A renderer that drew a glyph of
// another size first gives the same.
TEST(GlyphRendererAtSixteen, IsTheWindowsGlyphInEveryStyle) {
    const QString characters = QString::fromUtf8("AgW|@ßÄØñ€©♥¼");
    GlyphRenderer sized;
    GlyphRenderer window;
    int lit = 0;
    for (const RenderStyle& style : AllStyles()) {
        ASSERT_TRUE(window.SetStyle(style));
        for (const QChar c : characters) {
            const QString character(c);
            SCOPED_TRACE(StyleName(style) + " " + character.toStdString());
            // Drawn, not read from the library, in the window too.
            ASSERT_FALSE(GlyphFromLibrary(FirstCharacterBytes(character)));

            DotMatrix loaded;
            LoadGlyph(
                window.Canvas(), character,
                [](const std::string&) { return LibraryStatus::NotFound; }, loaded);
            ASSERT_TRUE(sized.Draw(character, style, {32, 32}));
            const std::optional<DotMatrix> drawn = sized.Draw(character, style, kGlyph);
            ASSERT_TRUE(drawn);
            EXPECT_EQ(drawn->Geometry(), kGlyph);
            EXPECT_EQ(*drawn, loaded) << drawn->ToArt() << "\n" << loaded.ToArt();
            EXPECT_EQ(loaded, WindowCanvasGlyph(character, style)) << loaded.ToArt();
            lit += loaded.LitCount();
        }
    }
    EXPECT_GT(lit, 32 * 13 * 20) << "the characters drew ink";
}

TEST(GlyphRenderer, SetsUpTheCanvasAndTheFontForTheSize) {
    struct Case {
        int size;
        int imagePixels;
    };
    const Case cases[] = {{12, 119}, {16, 159}, {24, 239}, {32, 319}, {48, 479}};
    EXPECT_EQ(CanvasImageSize(), CanvasImageSize(kGlyphHeight)) << "the window's canvas";
    const int fontsBefore = platform::LiveFontCount();
    GlyphRenderer renderer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        RenderStyle style;
        style.bold = false;
        ASSERT_TRUE(renderer.SetStyle(style, c.size));
        EXPECT_EQ(renderer.Size(), c.size);
        const platform::Canvas& canvas = renderer.Canvas();
        EXPECT_EQ(canvas.Image().size(), QSize(c.imagePixels, c.imagePixels));
        EXPECT_EQ(canvas.ScaleWidth(), 2 * c.size);
        EXPECT_EQ(canvas.ScaleHeight(), 2 * c.size);
        platform::FontDescription natural;
        ASSERT_TRUE(platform::DescribeFont(platform::WindowFont(canvas.WindowHandle()), natural));
        EXPECT_EQ(natural.font.pixelSize(), 10 * c.size) << "ten pixels of em a dot";

        style.wide = true;
        ASSERT_TRUE(renderer.SetStyle(style, c.size));
        platform::FontDescription wide;
        ASSERT_TRUE(platform::DescribeFont(platform::WindowFont(canvas.WindowHandle()), wide));
        EXPECT_EQ(wide.font.pixelSize(), 10 * c.size);
        EXPECT_NEAR(wide.horizontalScale / natural.horizontalScale, 2.0, 1e-9);
        EXPECT_EQ(platform::LiveFontCount(), fontsBefore + 1) << "one font at a time";
    }
    EXPECT_FALSE(renderer.SetStyle(RenderStyle{}, 0));
    EXPECT_FALSE(renderer.SetStyle(RenderStyle{}, kMaxGlyphSide + 1));
    EXPECT_EQ(renderer.Size(), 48) << "a refused size changes nothing";
}

TEST(GlyphRenderer, DrawsOnlyGeometriesAtMostAsWideAsHigh) {
    GlyphRenderer renderer;
    const GlyphGeometry refused[] = {{0, 16}, {17, 16}, {16, 0}, {50, 50}};
    for (const GlyphGeometry& geometry : refused) {
        SCOPED_TRACE(GeometryText(geometry));
        EXPECT_FALSE(renderer.Draw(QStringLiteral("A"), RenderStyle{}, geometry));
    }
    const std::optional<DotMatrix> drawn = renderer.Draw(QStringLiteral("A"), {}, {48, 48});
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->Geometry(), (GlyphGeometry{48, 48}));
    EXPECT_GT(drawn->LitCount(), 48 * 48 / 20);
}

// The dots of columns first..last (inclusive) of a glyph, as a glyph of that width.
DotMatrix Columns(const DotMatrix& dots, int first, int last) {
    DotMatrix part({last - first + 1, dots.Height()});
    for (int r = 0; r < dots.Height(); ++r) {
        for (int c = first; c <= last; ++c) {
            part.Set(r, c - first, dots.Get(r, c));
        }
    }
    return part;
}

// A half-width glyph is the left half of the square canvas: a half-width character drawn at
// its natural width stands there whole (at normal weight; bold grows a stroke's width to the
// right), and the glyph is the left half of the full-width glyph of the same drawing.
TEST(GlyphRenderer, HalfWidthIsTheLeftHalfOfTheCanvas) {
    GlyphRenderer renderer;
    for (const int size : {12, 16, 24, 32}) {
        for (const bool bold : {false, true}) {
            for (const char* text : {"A", "H", "g", "W", "|"}) {
                SCOPED_TRACE(std::to_string(size) + (bold ? " bold " : " ") + text);
                RenderStyle style;
                style.bold = bold;
                const QString character = QString::fromLatin1(text);
                const std::optional<DotMatrix> full =
                    renderer.Draw(character, style, FullWidthGlyph(size));
                const std::optional<DotMatrix> half =
                    renderer.Draw(character, style, HalfWidthGlyph(size));
                ASSERT_TRUE(full && half);
                EXPECT_EQ(half->Geometry(), HalfWidthGlyph(size));
                EXPECT_EQ(*half, Columns(*full, 0, size / 2 - 1)) << half->ToArt();
                EXPECT_GT(half->LitCount(), size / 2) << "the character drew ink";
                if (!bold) {
                    EXPECT_EQ(Columns(*full, size / 2, size - 1).LitCount(), 0) << full->ToArt();
                }
            }
        }
    }
}

// Where the ink of a glyph lies.
struct Ink {
    int left = 0;
    int top = 0;
    int right = -1;  // inclusive
    int bottom = -1;
    int Height() const { return bottom - top + 1; }
};

Ink InkOf(const DotMatrix& dots) {
    Ink ink{dots.Width(), dots.Height(), -1, -1};
    for (int r = 0; r < dots.Height(); ++r) {
        for (int c = 0; c < dots.Width(); ++c) {
            if (dots.Get(r, c)) {
                ink.left = std::min(ink.left, c);
                ink.right = std::max(ink.right, c);
                ink.top = std::min(ink.top, r);
                ink.bottom = std::max(ink.bottom, r);
            }
        }
    }
    return ink;
}

int LitInColumn(const DotMatrix& dots, int col) {
    int lit = 0;
    for (int r = 0; r < dots.Height(); ++r) {
        lit += dots.Get(r, col) ? 1 : 0;
    }
    return lit;
}

int LitInRow(const DotMatrix& dots, int row) {
    int lit = 0;
    for (int c = 0; c < dots.Width(); ++c) {
        lit += dots.Get(row, c) ? 1 : 0;
    }
    return lit;
}

// The runs of consecutive indices 0..count-1 that satisfy a test, as first and last.
template <typename Test>
std::vector<std::pair<int, int>> Runs(int count, Test test) {
    std::vector<std::pair<int, int>> runs;
    for (int i = 0; i < count; ++i) {
        if (!test(i)) {
            continue;
        }
        if (!runs.empty() && runs.back().second == i - 1) {
            runs.back().second = i;
        } else {
            runs.push_back({i, i});
        }
    }
    return runs;
}

// "H": two stems, upright (their columns lit over most of the ink's height), symmetric about
// the ink's centre, joined by one crossbar near the middle and apart above and below it.
void ExpectH(const DotMatrix& h) {
    const Ink ink = InkOf(h);
    ASSERT_GE(ink.Height(), h.Height() * 6 / 10) << h.ToArt();
    const auto stems =
        Runs(h.Width(), [&](int c) { return LitInColumn(h, c) * 10 >= ink.Height() * 6; });
    ASSERT_EQ(stems.size(), 2u) << h.ToArt();
    const double stemsCentre = (stems[0].first + stems[1].second) / 2.0;
    EXPECT_LE(std::abs(stemsCentre - (ink.left + ink.right) / 2.0), 1.0) << h.ToArt();
    const int gapLeft = stems[0].second + 1;
    const int gapRight = stems[1].first - 1;
    ASSERT_LE(gapLeft, gapRight) << h.ToArt();
    const auto gapLit = [&](int r) {
        return Columns(h, gapLeft, gapRight).Row(r) ==
               (std::uint64_t{1} << (gapRight - gapLeft + 1)) - 1;
    };
    // Serifs may close the gap at the ink's top and bottom rows; the crossbar lies between.
    std::vector<std::pair<int, int>> crossbars;
    for (const auto& run : Runs(h.Height(), gapLit)) {
        if (run.first > ink.top && run.second < ink.bottom) {
            crossbars.push_back(run);
        }
    }
    ASSERT_EQ(crossbars.size(), 1u) << h.ToArt();
    const double barCentre = (crossbars[0].first + crossbars[0].second) / 2.0;
    EXPECT_GT(barCentre, ink.top + ink.Height() * 0.3) << h.ToArt();
    EXPECT_LT(barCentre, ink.top + ink.Height() * 0.7) << h.ToArt();
    const auto gapOpen = [&](int r) { return Columns(h, gapLeft, gapRight).Row(r) == 0; };
    bool openAbove = false;
    bool openBelow = false;
    for (int r = ink.top; r <= ink.bottom; ++r) {
        openAbove = openAbove || (r < crossbars[0].first && gapOpen(r));
        openBelow = openBelow || (r > crossbars[0].second && gapOpen(r));
    }
    EXPECT_TRUE(openAbove && openBelow) << h.ToArt();
}

// "|": one upright run of columns, narrow, near the middle of the glyph's width, lit in every
// row from its top down to the glyph's last row, over nearly the whole height.
void ExpectBar(const DotMatrix& bar) {
    const Ink ink = InkOf(bar);
    const auto columns = Runs(bar.Width(), [&](int c) { return LitInColumn(bar, c) > 0; });
    ASSERT_EQ(columns.size(), 1u) << bar.ToArt();
    EXPECT_LE(columns[0].second - columns[0].first + 1, bar.Width() / 5 + 1) << bar.ToArt();
    const double centre = (columns[0].first + columns[0].second) / 2.0;
    EXPECT_LE(std::abs(centre - (bar.Width() - 1) / 2.0), bar.Width() / 8.0 + 0.5) << bar.ToArt();
    EXPECT_GE(ink.Height() * 100, bar.Height() * 85) << bar.ToArt();
    for (int r = ink.top; r <= ink.bottom; ++r) {
        EXPECT_GT(LitInRow(bar, r), 0) << "row " << r << "\n" << bar.ToArt();
    }
    // The bar descends below the em, past the canvas's bottom: the last row is read too.
    EXPECT_EQ(ink.bottom, bar.Height() - 1) << bar.ToArt();
}

// "中": the upright stroke through the middle over nearly the whole height, and the box's top
// and bottom as two separate bands of rows lit across most of the width.
void ExpectZhong(const DotMatrix& zhong) {
    const int n = zhong.Width();
    int stroke = 0;
    for (int c = 1; c < n; ++c) {
        stroke = LitInColumn(zhong, c) > LitInColumn(zhong, stroke) ? c : stroke;
    }
    EXPECT_GE(LitInColumn(zhong, stroke) * 100, n * 85) << zhong.ToArt();
    EXPECT_LE(std::abs(stroke - n / 2.0), n / 8.0 + 0.5) << zhong.ToArt();
    const auto bars = Runs(zhong.Height(), [&](int r) { return LitInRow(zhong, r) * 10 >= n * 6; });
    EXPECT_EQ(bars.size(), 2u) << zhong.ToArt();
}

// Drawn at 12, 24 and 32 dots and half as wide at 12, 24 and 32 dots high, a character keeps
// its shape, and the shape in proportion of the 16-dot glyph: its ink stands where the 16-dot
// glyph's does, scaled, within a dot of that glyph; its lit dots grow with the area.
TEST(GlyphRenderer, KeepsTheShapeAtEverySize) {
    struct Case {
        const char* name;
        GlyphGeometry geometry;
    };
    const Case cases[] = {
        {"12 x 12", {12, 12}}, {"24 x 24", {24, 24}}, {"32 x 32", {32, 32}},
        {"6 x 12", {6, 12}},   {"12 x 24", {12, 24}}, {"16 x 32", {16, 32}},
    };
    struct Character {
        const char* text;
        void (*expect)(const DotMatrix&);
        bool fullWidthOnly;
    };
    const Character characters[] = {
        {"H", ExpectH, false}, {"|", ExpectBar, false}, {"中", ExpectZhong, true},
        {"A", nullptr, false}, {"g", nullptr, false},   {"W", nullptr, false},
    };
    GlyphRenderer renderer;
    for (const Case& c : cases) {
        const bool half = c.geometry.width < c.geometry.height;
        const int n = c.geometry.height;
        for (const Character& character : characters) {
            if (half && character.fullWidthOnly) {
                continue;
            }
            SCOPED_TRACE(std::string(c.name) + " " + character.text);
            const QString text = QString::fromUtf8(character.text);
            // As the input box draws it: a single-byte character bold, wide where its glyph
            // is full-width; a Chinese character at its own width.
            RenderStyle style = RenderStyleFor(CharacterInputStyle(text));
            style.wide = style.wide && !half;
            const std::optional<DotMatrix> drawn = renderer.Draw(text, style, c.geometry);
            const std::optional<DotMatrix> sixteen =
                renderer.Draw(text, style, half ? HalfWidthGlyph(16) : FullWidthGlyph(16));
            ASSERT_TRUE(drawn && sixteen);
            ASSERT_EQ(drawn->Geometry(), c.geometry);
            if (character.expect != nullptr) {
                character.expect(*drawn);
                character.expect(*sixteen);
            }

            const Ink at = InkOf(*drawn);
            const Ink ref = InkOf(*sixteen);
            const double tolerance = 1.0 + n / 16.0;  // dots of this size
            const double scale = n / 16.0;
            EXPECT_NEAR(at.left, ref.left * scale, tolerance) << drawn->ToArt();
            EXPECT_NEAR(at.top, ref.top * scale, tolerance) << drawn->ToArt();
            EXPECT_NEAR(at.right + 1, (ref.right + 1) * scale, tolerance) << drawn->ToArt();
            EXPECT_NEAR(at.bottom + 1, (ref.bottom + 1) * scale, tolerance) << drawn->ToArt();
            const double grown = drawn->LitCount() / (scale * scale * sixteen->LitCount());
            EXPECT_GT(grown, 0.6);
            EXPECT_LT(grown, 1.6);
        }
    }
}

}  // namespace
}  // namespace kestrova

namespace kestrova {
namespace {

// The window's way of loading a glyph (its canvas set up, the rendering font selected, then
// LoadGlyph) and the tools' way (GlyphRenderer::Draw) give the same dots for the same drawing
// settings, so that the window can take them over: a face by family and by file, an em, an
// offset, and drawAll, which samples a GB2312 character without asking the library.
TEST(DrawSettings, TheWindowsLoadAndTheRenderersDrawGiveTheSameDots) {
    DrawSettings family;
    family.face.family = "DejaVu Sans";
    DrawSettings file;
    file.face.file = "/usr/share/fonts/truetype/arphic/uming.ttc";
    file.pixelSize = 12;
    file.offsetX = 2;
    file.offsetY = 3;
    file.drawAll = true;
    DrawSettings larger;
    larger.pixelSize = 20;
    larger.offsetX = -3;
    larger.offsetY = -2;
    const struct {
        const char* name;
        DrawSettings settings;
        const char* characters;
    } cases[] = {
        {"defaults", {}, "Ag"},
        {"a family", family, "Ag"},
        {"a file, an em, an offset, everything drawn", file, "Ag中"},
        {"an em larger than the glyph", larger, "Ag"},
    };
    const RenderStyle style{true, true, false, false, false};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Canvas canvas;
        SetUpCanvas(canvas);
        RenderFontSelection font;
        ASSERT_TRUE(font.Select(canvas, style, kGlyphHeight, c.settings));
        GlyphRenderer renderer;
        for (const QChar ch : QString::fromUtf8(c.characters)) {
            SCOPED_TRACE(QString(ch).toStdString());
            DotMatrix loaded;
            bool askedLibrary = false;
            LoadGlyph(
                canvas, QString(ch),
                [&](const std::string&) {
                    askedLibrary = true;
                    return LibraryStatus::NotFound;
                },
                loaded, c.settings);
            EXPECT_FALSE(askedLibrary);
            const std::optional<DotMatrix> drawn =
                renderer.Draw(QString(ch), style, kGlyph, c.settings);
            ASSERT_TRUE(drawn.has_value());
            EXPECT_GT(drawn->LitCount(), 0);
            EXPECT_EQ(loaded.ToArt(), drawn->ToArt());
        }
        font.Release(canvas);
    }
}

}  // namespace
}  // namespace kestrova
