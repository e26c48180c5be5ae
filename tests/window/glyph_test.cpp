#include <QClipboard>
#include <QDir>
#include <QTemporaryDir>

#include "glyph/glyph_library.h"
#include "platform/code_page.h"
#include "platform/gdi.h"
#include "platform/units.h"
#include "render/glyph_renderer.h"
#include "support/glyphs.h"
#include "support/library_fixture.h"
#include "support/qt_support.h"
#include "window_fixture.h"

namespace kestrova {
namespace {

using test::kCheckerGlyph;
using test::kFrameGlyph;

// A window with a glyph library of its own: 啊 (B0 A1) is a checkerboard, 中 (D6 D0) a frame.
class GlyphTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        WriteLibrary();
        form->libraryFolders = {folder.path()};
    }

    void WriteLibrary() {
        ASSERT_TRUE(
            test::WriteLibrary(folder.filePath(QStringLiteral("HZK16.dat")).toStdString(),
                               {{{0xB0, 0xA1}, kCheckerGlyph}, {{0xD6, 0xD0}, kFrameGlyph}}));
    }

    // Types one character into the input box as a person would, replacing what it holds.
    void Type(const QString& ch) { test::TypeOver(form->txtInput, ch); }

    // The ink extent of the canvas image: width and height of the black pixels' bounding box.
    QRect InkBox() const {
        const QImage image = form->picOutput->Surface()->Image();
        QRect box;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if ((image.pixel(x, y) & 0xFFFFFF) == 0) {
                    box = box.united(QRect(x, y, 1, 1));
                }
            }
        }
        return box;
    }

    QTemporaryDir folder;
};

const QString kAh = QString::fromUtf8("啊");
const QString kZhong = QString::fromUtf8("中");

TEST_F(GlyphTest, LoadsPerKeystroke) {
    struct Case {
        bool wideBefore, boldBefore;
        QString typed;
        int loads;
    };
    const Case cases[] = {
        {false, false, "A", 4}, {false, false, kAh, 1}, {false, true, "A", 2},
        {false, true, kAh, 3},  {true, false, "A", 3},  {true, false, kAh, 2},
        {true, true, "A", 1},   {true, true, kAh, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("wide %1 bold %2 typed %3")
                         .arg(c.wideBefore)
                         .arg(c.boldBefore)
                         .arg(c.typed)
                         .toStdString());
        form->chkWH->setChecked(c.wideBefore);
        form->chkBold->setChecked(c.boldBefore);
        form->glyphLoads = 0;
        Type(c.typed);
        EXPECT_EQ(form->glyphLoads, c.loads);
        Type(QString());  // an empty box does not count
        form->txtInput->clear();
    }
}

TEST_F(GlyphTest, OptionsFollowTheKindOfCharacter) {
    Type(QStringLiteral("A"));
    EXPECT_TRUE(form->chkWH->isEnabled());
    EXPECT_TRUE(form->frmFont->isEnabled());
    EXPECT_TRUE(form->chkWH->isChecked());
    EXPECT_TRUE(form->chkBold->isChecked());
    EXPECT_TRUE(form->txtInput->font().bold());

    Type(kAh);
    EXPECT_FALSE(form->chkWH->isChecked());
    EXPECT_FALSE(form->chkBold->isChecked());
    EXPECT_FALSE(form->chkWH->isEnabled());
    EXPECT_FALSE(form->frmFont->isEnabled());
    EXPECT_FALSE(form->txtInput->font().bold());
    EXPECT_EQ(form->dots, kCheckerGlyph);

    Type(QStringLiteral("B"));
    EXPECT_TRUE(form->chkWH->isChecked());
    EXPECT_TRUE(form->chkBold->isChecked());
    EXPECT_TRUE(form->chkWH->isEnabled());
    EXPECT_TRUE(form->frmFont->isEnabled());
    EXPECT_TRUE(form->txtInput->font().bold());
    EXPECT_FALSE(form->txtInput->font().italic());
    EXPECT_GT(form->dots.LitCount(), 20);
}

TEST_F(GlyphTest, StyleBoxesRestyleAtOnceAndStayForChinese) {
    Type(QStringLiteral("A"));
    Click(form->chkBold);  // unchecking " 粗体"
    EXPECT_FALSE(form->txtInput->font().bold());
    const DotMatrix thin = form->dots;
    Click(form->chkItalic);
    EXPECT_TRUE(form->txtInput->font().italic());
    EXPECT_NE(form->dots, thin);  // the sampled glyph changed at once
    Click(form->chkUnderline);
    Click(form->chkStrikeThrough);
    EXPECT_TRUE(form->txtInput->font().underline());
    EXPECT_TRUE(form->txtInput->font().strikeOut());

    Type(QStringLiteral("B"));  // " 粗体" checked again, "B" drawn bold
    EXPECT_TRUE(form->chkBold->isChecked());
    Type(kZhong);
    // The styles stay in force, out of reach, and shape the drawing of the Chinese character.
    EXPECT_TRUE(form->chkItalic->isChecked());
    EXPECT_FALSE(form->chkItalic->isEnabled());
    platform::FontDescription font;
    ASSERT_TRUE(platform::DescribeFont(form->renderFont.hRenderFont, font));
    EXPECT_TRUE(font.font.italic());
    EXPECT_TRUE(font.font.underline());
    EXPECT_EQ(form->dots, kFrameGlyph);  // the dots still come from the library
}

TEST_F(GlyphTest, ASpaceSamplesNoDots) {
    Type(QStringLiteral("W"));
    ASSERT_GT(form->dots.LitCount(), 0);
    Type(QStringLiteral(" "));
    EXPECT_EQ(form->dots.LitCount(), 0);
    EXPECT_TRUE(GridShowsDots());
}

TEST_F(GlyphTest, WideDrawsTwiceAsWideAtTheSameHeight) {
    Type(QStringLiteral("A"));  // checks 加宽
    // At normal weight, since emboldening widens the strokes of both drawings alike.
    Click(form->chkBold);
    const QRect wide = InkBox();
    Click(form->chkWH);
    ASSERT_FALSE(form->chkWH->isChecked());
    const QRect narrow = InkBox();
    ASSERT_GT(narrow.width(), 10);
    EXPECT_NEAR(wide.width(), 2.0 * narrow.width(), 4.0);
    EXPECT_NEAR(wide.height(), narrow.height(), 1.0);
    EXPECT_NEAR(wide.top(), narrow.top(), 1.0);
}

TEST_F(GlyphTest, ChineseComesFromTheLibraryNotTheCanvas) {
    Type(kAh);
    EXPECT_EQ(form->dots, kCheckerGlyph);
    EXPECT_TRUE(GridShowsDots());
    EXPECT_GT(InkBox().width(), 40);  // drawn on the canvas too, for the user to see
    EXPECT_TRUE(messages.empty());
}

TEST_F(GlyphTest, GbkOutsideGb2312IsSampledFromTheCanvas) {
    Type(kAh);
    Type(QString::fromUtf8("丂"));           // GBK 81 40
    EXPECT_FALSE(form->chkWH->isChecked());  // the double-byte policy
    EXPECT_NE(form->dots, kCheckerGlyph);
    EXPECT_GT(form->dots.LitCount(), 5);
    EXPECT_TRUE(messages.empty());
}

// A character that code page 936 cannot hold is drawn and sampled. A wide one (an emoji) takes
// the double-byte policy, so that it is drawn one em wide and all of it reaches the grid; a
// narrow one (a Thai letter) the single-byte policy.
TEST_F(GlyphTest, CharactersCodePage936CannotHoldAreDrawnAndSampled) {
    struct Case {
        const char* name;
        QString character;
        bool singleByte;
    };
    const Case cases[] = {
        {"emoji", QString::fromUtf8("😀"), false},
        {"Thai letter", QString::fromUtf8("ก"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Type(QStringLiteral("A"));  // the single-byte policy before
        Type(c.character);
        EXPECT_EQ(form->txtInput->text(), c.character);  // a whole surrogate pair
        EXPECT_EQ(form->chkWH->isChecked(), c.singleByte);
        EXPECT_EQ(form->chkBold->isChecked(), c.singleByte);
        EXPECT_EQ(form->frmFont->isEnabled(), c.singleByte);
        EXPECT_TRUE(messages.empty());

        // The dots are the canvas's glyph in the policy's style.
        GlyphRenderer renderer;
        RenderStyle style;
        style.wide = c.singleByte;
        style.bold = c.singleByte;
        ASSERT_TRUE(renderer.SetStyle(style));
        DotMatrix expected;
        LoadGlyph(
            renderer.Canvas(), c.character,
            [](const std::string&) { return LibraryStatus::NotFound; }, expected);
        EXPECT_EQ(form->dots, expected) << form->dots.ToArt();
        EXPECT_GT(form->dots.LitCount(), 5);
    }
    // The emoji's ink stands inside the canvas: none of it is cut off at the right edge, and
    // its right half reaches the grid.
    Type(QString::fromUtf8("😀"));
    const QRect ink = InkBox();
    EXPECT_LT(ink.right(), form->picOutput->Surface()->Image().width() - 1);
    int rightHalf = 0;
    for (int r = 0; r < kGlyphHeight; ++r) {
        for (int col = 8; col < kGlyphWidth; ++col) {
            rightHalf += form->dots.Get(r, col) ? 1 : 0;
        }
    }
    EXPECT_GT(rightHalf, 5);
}

TEST_F(GlyphTest, MissingLibraryIsToldOncePerKeystroke) {
    form->libraryFolders = {folder.filePath(QStringLiteral("nowhere"))};
    Type(QStringLiteral("A"));
    const DotMatrix before = form->dots;
    Type(kAh);  // four loads
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QString::fromUtf8("未能找到汉字库，请检查后重试！"));
    EXPECT_EQ(messages[0].style, platform::kMbIconStop);
    EXPECT_TRUE(messages[0].caption.isEmpty());  // the application's title
    EXPECT_TRUE(messages[0].detail.contains(QStringLiteral("nowhere")));
    EXPECT_EQ(form->dots, before);  // the previous glyph stays
    Type(kZhong);                   // every later keystroke tests again and tells again
    EXPECT_EQ(messages.size(), 2u);
}

TEST_F(GlyphTest, ReadFailureKeepsThePreviousGlyph) {
    Type(kAh);
    const test::FailingLibraryFiles failing;
    form->libraryFiles = &failing;
    Type(kZhong);
    EXPECT_EQ(form->dots, kCheckerGlyph);
    EXPECT_TRUE(GridShowsDots());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QString::fromUtf8("错误代号:13\r\n\r\n错误描述:Permission denied"));
    EXPECT_EQ(messages[0].style, platform::kMbIconInformation);
    EXPECT_EQ(messages[0].caption, QString::fromUtf8("错误 - 提取字模"));
    form->libraryFiles = &RealLibraryFiles();
}

TEST_F(GlyphTest, DeletingTheCharacterChangesNothingButTheAnimation) {
    Type(kAh);
    Click(form->CmdLook);
    form->Timer1_Timer();
    form->txtInput->clear();
    EXPECT_FALSE(form->Timer1->isActive());
    EXPECT_EQ(form->dots, kCheckerGlyph);
    EXPECT_EQ(Fill(0, 0), LitColor(form->palette, 4));  // the animation's colours stay
    EXPECT_EQ(Fill(0, 1), UnlitColor(form->palette, 4));
    EXPECT_FALSE(form->chkWH->isEnabled());
}

TEST_F(GlyphTest, TypingStopsTheAnimationAndShowsTheGlyph) {
    Click(form->CmdLook);
    form->Timer1_Timer();
    Type(kZhong);
    EXPECT_FALSE(form->Timer1->isActive());
    EXPECT_TRUE(GridShowsDots());
}

TEST_F(GlyphTest, InputBoxHoldsOneCharacter) {
    struct Case {
        const char* name;
        QString pasted;
        QString kept;
    };
    const Case cases[] = {
        {"several", QStringLiteral("ABC"), QStringLiteral("A")},
        {"Chinese first", QString::fromUtf8("中文"), kZhong},
        {"emoji first", QString::fromUtf8("😀x"), QString::fromUtf8("😀")},
        {"combining sequence", QString::fromUtf8("e\u0301"), QStringLiteral("e")},
        {"ten thousand", QString(10000, QLatin1Char('Z')), QStringLiteral("Z")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form->txtInput->clear();
        QApplication::clipboard()->setText(c.pasted);
        form->txtInput->setFocus();
        form->txtInput->selectAll();
        form->txtInput->paste();
        EXPECT_EQ(form->txtInput->text(), c.kept);
    }
    // A second character typed after the first, with nothing selected, is refused.
    form->txtInput->setText(QStringLiteral("A"));
    form->txtInput->deselect();
    form->txtInput->end(false);
    form->glyphLoads = 0;
    QTest::keyClick(form->txtInput, Qt::Key_B);
    EXPECT_EQ(form->txtInput->text(), QStringLiteral("A"));
    EXPECT_EQ(form->glyphLoads, 0);
}

TEST_F(GlyphTest, FocusAndClickSelectTheCharacterSoTypingReplacesIt) {
    Type(QStringLiteral("A"));
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->cmdOK->setFocus();
    form->txtInput->deselect();
    form->txtInput->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(form->txtInput->selectedText(), QStringLiteral("A"));
    form->txtInput->deselect();
    QTest::mouseClick(form->txtInput, Qt::LeftButton);
    EXPECT_EQ(form->txtInput->selectedText(), QStringLiteral("A"));
    QTest::keyClicks(form->txtInput, QStringLiteral("C"));
    EXPECT_EQ(form->txtInput->text(), QStringLiteral("C"));
}

TEST_F(GlyphTest, OneRenderingFontAliveAndReleasedAtUnload) {
    EXPECT_EQ(platform::LiveFontCount(), 1);
    EXPECT_NE(form->renderFont.hRenderFont, 0u);
    EXPECT_NE(form->renderFont.hSavedFont, 0u);
    EXPECT_NE(form->renderFont.hCanvasDC, 0u);
    const platform::HGDIOBJ saved = form->renderFont.hSavedFont;
    const platform::HDC dc = form->renderFont.hCanvasDC;
    Type(QStringLiteral("A"));
    for (int i = 0; i < 10; ++i) {
        Click(form->chkItalic);
    }
    EXPECT_EQ(platform::LiveFontCount(), 1);
    EXPECT_EQ(platform::SelectedObject(form->renderFont.hCanvasDC), form->renderFont.hRenderFont);
    EXPECT_EQ(form->renderFont.hSavedFont, saved);  // set once, kept
    EXPECT_EQ(form->renderFont.hCanvasDC, dc);      // obtained once
    form.reset();
    EXPECT_EQ(platform::LiveFontCount(), 0);
    EXPECT_EQ(platform::LiveDeviceContextCount(), 0);
}

TEST_F(GlyphTest, FailedFirstFontReleasesOnlyTheContext) {
    form.reset();
    platform::FailNextFontCreations(1);
    form = std::make_unique<Form1>();
    form->Load();
    EXPECT_EQ(form->renderFont.hRenderFont, 0u);
    EXPECT_EQ(form->renderFont.hSavedFont, 0u);
    EXPECT_NE(form->renderFont.hCanvasDC, 0u);
    EXPECT_EQ(platform::LiveFontCount(), 0);
    form.reset();
    EXPECT_EQ(platform::LiveDeviceContextCount(), 0);
    EXPECT_EQ(platform::LiveFontCount(), 0);
}

}  // namespace
}  // namespace kestrova

namespace kestrova {
namespace {

// The picture after typing and extracting, saved for a person to look at, shows the glyph on
// the canvas and on the grid, each cell in the colour of its dot.
TEST_F(GlyphTest, ScreenshotAfterTyping) {
    Type(QStringLiteral("K"));
    Click(form->cmdOK);
    const QImage shot = form->grab().toImage();
    ASSERT_GT(form->dots.LitCount(), 20);
    for (int r = 0; r < 16; ++r) {
        for (int c = 0; c < 16; ++c) {
            const QPoint centre = form->picFrame->mapTo(form.get(), CellCentre(r, c));
            ASSERT_EQ(platform::BgrFromColor(shot.pixelColor(centre)),
                      CellColor(form->palette, form->colorIndex, form->dots.Get(r, c)))
                << "cell " << r << ", " << c;
        }
    }
    const QRect canvas(
        form->picOutput->mapTo(form.get(), form->picOutput->contentsRect().topLeft()),
        form->picOutput->contentsRect().size());
    const QImage shown = shot.copy(canvas).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown, form->picOutput->Surface()->Image());
    EXPECT_GT(InkBox().width(), 40);  // the "K" itself, drawn twice as wide
    const QString path =
        QDir(QStringLiteral(KESTROVA_TEST_OUTPUT_DIR)).filePath(QStringLiteral("form1-typed.png"));
    EXPECT_TRUE(shot.save(path));
}

}  // namespace
}  // namespace kestrova

namespace kestrova {
namespace {

// The renderer of the tools shares the window's font sequence: one rendering font at a time,
// selected into its canvas, the same font kept while the style stays, and the canvas's own
// font, the font and the context given back at the end.
TEST(GlyphRenderer, OneFontAtATimeAndAllGivenBack) {
    const int fontsBefore = platform::LiveFontCount();
    const int contextsBefore = platform::LiveDeviceContextCount();
    {
        GlyphRenderer renderer;
        EXPECT_EQ(renderer.Canvas().Image().size(), QSize(159, 159));
        const platform::HWND window = renderer.Canvas().WindowHandle();
        const platform::HGDIOBJ ownFont = platform::WindowFont(window);
        RenderStyle style;
        ASSERT_TRUE(renderer.SetStyle(style));
        const platform::HGDIOBJ first = platform::WindowFont(window);
        EXPECT_NE(first, ownFont);
        ASSERT_TRUE(renderer.SetStyle(style));
        EXPECT_EQ(platform::WindowFont(window), first) << "the same style keeps its font";
        for (const bool wide : {true, false, true}) {
            style.wide = wide;
            ASSERT_TRUE(renderer.SetStyle(style));
            EXPECT_EQ(platform::LiveFontCount(), fontsBefore + 1);
        }
        EXPECT_NE(platform::WindowFont(window), ownFont);
        EXPECT_EQ(platform::LiveDeviceContextCount(), contextsBefore + 1);

        // A failed creation leaves the canvas with its own font, and the next style works.
        platform::FailNextFontCreations(1);
        style.italic = true;
        EXPECT_FALSE(renderer.SetStyle(style));
        EXPECT_EQ(platform::WindowFont(window), ownFont);
        EXPECT_EQ(platform::LiveFontCount(), fontsBefore);
        EXPECT_TRUE(renderer.SetStyle(style));
        EXPECT_EQ(platform::LiveFontCount(), fontsBefore + 1);
    }
    EXPECT_EQ(platform::LiveFontCount(), fontsBefore);
    EXPECT_EQ(platform::LiveDeviceContextCount(), contextsBefore);
}

}  // namespace
}  // namespace kestrova
