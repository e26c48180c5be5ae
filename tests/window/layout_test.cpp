/*
 * Checks the main window against its design: placement, captions, window flags, initial state,
 * colours and arrow pictures, and how it reacts to a click on the contact links and to closing
 * while the dots animate. The expected placement sits in one table in twips. Px turns those
 * numbers into pixels and CaptionOf reads the text to compare, so a layout change is made in the
 * table and not in the test. The tests reach the window through the fixture's form, and none needs
 * another to have run first. The last one renders the client area, compares pixels and writes the
 * picture to the test output directory.
 */
#include <QAbstractButton>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <cmath>

#include "platform/units.h"
#include "window_fixture.h"

namespace kestrova {
namespace {

struct ControlCase {
    // The Qt object name, index included, as in "optColor(1)". The lookup is by this string, so
    // renaming a control's object breaks its row.
    const char* name;
    // Object name of the direct parent. It is empty for picMask(0) alone, whose parent is the
    // client area.
    const char* container;
    const char* caption;           // nullptr: no caption to check
    // Relative to the container, not to the window, because a child widget's geometry is in its
    // parent's coordinates.
    int left, top, width, height;  // twips
};

// Every control at its designed place, in its container, with its caption.
const ControlCase kControls[] = {
    {"picMask(0)", "", nullptr, 0, 0, 10005, 6150},  // after InitLayout: the client area
    {"CmdLook", "picMask(0)", "查看点运动", 8640, 3120, 1215, 375},
    {"frmFont", "picMask(0)", "字体选择", 4860, 3330, 1155, 1455},
    {"picMask(5)", "frmFont", nullptr, 30, 180, 1095, 1245},
    {"chkBold", "picMask(5)", " 粗体", 90, 90, 1100, 285},
    {"chkItalic", "picMask(5)", " 斜体", 90, 420, 1100, 180},
    {"chkUnderline", "picMask(5)", " 下划线", 90, 690, 1100, 180},
    {"chkStrikeThrough", "picMask(5)", " 删除线", 90, 960, 1100, 180},
    {"picFrame", "picMask(0)", nullptr, 60, 90, 4635, 4635},
    {"lblMail", "picFrame", "MAIL", 60, 4320, 405, 255},
    {"lblWeb", "picFrame", "WEB", 600, 4320, 375, 255},
    {"lblReverse", "picFrame", "反色操作", 3780, 4320, 795, 255},
    {"frmColor", "picMask(0)", "颜色选择", 4860, 90, 1215, 3195},
    {"picMask(1)", "frmColor", nullptr, 60, 180, 1100, 2985},
    {"optColor(1)", "picMask(1)", "  红色", 120, 1080, 975, 375},
    {"optColor(2)", "picMask(1)", "  绿色", 120, 600, 975, 375},
    {"optColor(3)", "picMask(1)", "  蓝色", 120, 2520, 975, 375},
    {"optColor(4)", "picMask(1)", "  黄色", 120, 120, 975, 375},
    {"optColor(5)", "picMask(1)", "  X 色", 120, 2040, 975, 375},
    {"optColor(6)", "picMask(1)", "  粉色", 120, 1560, 975, 375},
    {"cmdOK", "picMask(0)", "提取字模(&O)", 8640, 3480, 1215, 375},
    {"txtOutput", "picMask(0)", nullptr, 0, 5040, 9825, 795},
    {"picOutput", "picMask(0)", nullptr, 6240, 90, 2415, 2415},
    {"cmdCopy", "picMask(0)", "到剪贴板(&C)", 8640, 3840, 1215, 375},
    {"txtInput", "picMask(0)", nullptr, 7440, 3930, 915, 810},
    {"chkWH", "picMask(0)", "加宽", 7440, 3480, 855, 315},
    {"frmShape", "picMask(0)", "Shape", 6300, 2550, 975, 855},
    {"picMask(2)", "frmShape", nullptr, 60, 210, 885, 615},
    {"optSquare", "picMask(2)", "方形", 120, -30, 675, 375},
    {"optCircle", "picMask(2)", "圆形", 120, 300, 675, 315},
    {"frmSeq", "picMask(0)", "取模顺序", 8760, 120, 1035, 2955},
    {"picMask(4)", "frmSeq", nullptr, 240, 240, 735, 2595},
    {"optMode(0)", "picMask(4)", "AB CD", 0, 0, 615, 375},
    {"optMode(1)", "picMask(4)", "BA DC", 0, 480, 615, 375},
    {"optMode(2)", "picMask(4)", "AC BD", 0, 960, 615, 375},
    {"optMode(3)", "picMask(4)", "CA DB", 0, 1320, 615, 495},
    {"optMode(4)", "picMask(4)", "竖排", 0, 1800, 495, 375},
    {"optMode(5)", "picMask(4)", "竖排分离", 0, 2160, 735, 495},
    {"lblNotify", "frmSeq", "A  |  B  |  C  |  D ", 0, 480, 195, 1335},
    {"cmdRotateLeft", "picMask(0)", "左旋90度(&L)", 8640, 4200, 1215, 375},
    {"cmdRotateRight", "picMask(0)", "右旋90度(&R)", 8640, 4560, 1215, 375},
    {"frmMode", "picMask(0)", "Mode", 7380, 2550, 975, 855},
    {"picMask(3)", "frmMode", nullptr, 60, 150, 885, 675},
    {"optASM_C51(0)", "picMask(3)", " ASM", 90, 90, 735, 255},
    {"optASM_C51(1)", "picMask(3)", " C51", 90, 390, 735, 255},
    {"ImageUp", "picMask(0)", nullptr, 6480, 3600, 420, 405},
    {"ImageLeft", "picMask(0)", nullptr, 6120, 3960, 405, 420},
    {"ImageDown", "picMask(0)", nullptr, 6480, 4320, 420, 405},
    {"ImageRight", "picMask(0)", nullptr, 6840, 3960, 405, 420},
};

// At 15 twips to the pixel, 10005 gives 667. Values that do not divide evenly go to the nearest
// pixel: 1100 / 15 is 73.33, so 73. The division is in floating point because an integer one would
// cut the fraction off before lround could round it.
int Px(int twips) {
    return static_cast<int>(std::lround(twips / 15.0));
}

// Text and title live in unrelated Qt classes, so each is tried in turn. Push buttons, check boxes
// and option buttons all match the first cast. A widget of another kind gives an empty string,
// which fails against a row that expects a caption.
QString CaptionOf(QWidget* w) {
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        return b->text();
    }
    if (auto* g = qobject_cast<QGroupBox*>(w)) {
        return g->title();
    }
    if (auto* l = qobject_cast<QLabel*>(w)) {
        return l->text();
    }
    return {};
}

// Walks the table row by row. CmdLook, for example, is expected at (576, 208) with a size of 81 x
// 25 pixels inside picMask(0).
TEST_F(WindowTest, EveryControlAtItsDesignedPlace) {
    for (const ControlCase& c : kControls) {
        SCOPED_TRACE(c.name);
        auto* w = form->findChild<QWidget*>(QString::fromUtf8(c.name));
        // Fatal, because the lines below dereference the widget; a missing control therefore ends
        // the test and leaves the remaining rows unchecked.
        ASSERT_NE(w, nullptr);
        // The designed window is the client area below the menu bar.
        const QString container =
            w->parentWidget() == form->clientArea ? QString() : w->parentWidget()->objectName();
        EXPECT_EQ(container, QString::fromUtf8(c.container));
        EXPECT_EQ(w->geometry(), QRect(Px(c.left), Px(c.top), Px(c.width), Px(c.height)));
        if (c.caption != nullptr) {
            EXPECT_EQ(CaptionOf(w), QString::fromUtf8(c.caption));
        }
        // Qt reports a widget visible only when its ancestors are visible too, so this also covers
        // the containers. A disabled control still counts as visible.
        EXPECT_TRUE(w->isVisible());
    }
}

TEST_F(WindowTest, TheWindowItself) {
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Kestrova"));
    // The designed client area lies right below the menu bar, which spans the window; the
    // window is taller by the menu bar's height only.
    ASSERT_EQ(form->clientArea->parentWidget(), form.get());
    EXPECT_EQ(form->clientArea->size(), QSize(Px(10005), Px(6150)));
    ASSERT_NE(form->Menu(), nullptr);
    ASSERT_NE(form->Menu()->mnuBar, nullptr);
    // The position and size checks below add this height on both sides and would also hold for a
    // bar of height zero, so it is checked by itself.
    EXPECT_GT(form->Menu()->mnuBar->height(), 0);
    EXPECT_EQ(form->Menu()->mnuBar->geometry(),
              QRect(0, 0, form->width(), form->Menu()->mnuBar->height()));
    EXPECT_EQ(form->clientArea->pos(), QPoint(0, form->Menu()->mnuBar->height()));
    EXPECT_EQ(form->size(), QSize(Px(10005), Px(6150) + form->Menu()->mnuBar->height()));
    EXPECT_TRUE(form->Menu()->mnuBar->isVisible());
    // A native menu bar would be drawn by the desktop outside the window and take no room above
    // the client area.
    EXPECT_FALSE(form->Menu()->mnuBar->isNativeMenuBar());
    EXPECT_EQ(form->minimumSize(), form->maximumSize());  // cannot be resized
    const Qt::WindowFlags flags = form->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_EQ(form->picMask[0]->geometry(), form->clientArea->rect());
}

// The state before any input. Cells are numbered row by row, 16 to a row, so cell 17 is row 1,
// column 1, with left 240 + 255 = 495 and top 120 + 255 = 375.
TEST_F(WindowTest, StartUpState) {
    for (int i = 0; i < kCellCount; ++i) {
        const CellRecord& cell = form->picFrame->Cell(i);
        EXPECT_EQ(cell.shape, CellShape::kCircle) << i;
        EXPECT_EQ(cell.fillColor, 0x004040u) << i;
        EXPECT_TRUE(cell.visible);
        EXPECT_EQ(cell.left, 240 + (i % 16) * 255) << i;  // gapless from (240, 120)
        EXPECT_EQ(cell.top, 120 + (i / 16) * 255) << i;
        EXPECT_EQ(cell.width, 255);
        EXPECT_EQ(cell.height, 255);
    }
    EXPECT_EQ(form->cellWidth, 255);
    EXPECT_EQ(form->cellHeight, 255);
    EXPECT_EQ(form->colorIndex, 4);
    EXPECT_EQ(form->outputSyntax, OutputSyntax::kAsm);
    EXPECT_TRUE(form->optMode[0]->isChecked());
    EXPECT_TRUE(form->optASM_C51[0]->isChecked());
    EXPECT_TRUE(form->optColor[4]->isChecked());
    EXPECT_TRUE(form->optCircle->isChecked());
    EXPECT_FALSE(form->optSquare->isChecked());
    EXPECT_TRUE(form->chkBold->isChecked());
    EXPECT_FALSE(form->chkWH->isChecked());
    EXPECT_FALSE(form->frmFont->isEnabled());
    // chkBold is disabled through its parent chain: Qt disables the children of a disabled widget.
    // chkWH lies outside frmFont, so it is checked separately.
    EXPECT_FALSE(form->chkBold->isEnabled());  // out of reach inside its frame
    EXPECT_FALSE(form->chkWH->isEnabled());
    EXPECT_TRUE(form->txtInput->text().isEmpty());
    EXPECT_TRUE(form->txtOutput->Text().isEmpty());
    EXPECT_FALSE(form->Timer1->isActive());
    EXPECT_EQ(form->Timer1->interval(), 0);
    EXPECT_EQ(form->dots, DotMatrix());
    // What a person sees: the cells are painted in the start-up pair's unlit colour.
    EXPECT_EQ(form->picFrame->PaintedColor(0), 0x004040u);
    // Cells 0 and 255 are opposite corners of the 16 x 16 grid.
    EXPECT_EQ(form->picFrame->PaintedColor(255), 0x004040u);
}

// The options are numbered from 1, so backs[0] is an unused filler that lets the option number
// serve as the index.
TEST_F(WindowTest, ColoursOfTheOptions) {
    const QColor backs[7] = {{},
                             QColor(255, 0, 0),
                             QColor(0, 255, 0),
                             QColor(0, 0, 255),
                             QColor(255, 255, 0),
                             QColor(0, 255, 255),
                             QColor(255, 0, 255)};
    for (int i = 1; i <= 6; ++i) {
        EXPECT_EQ(form->optColor[static_cast<std::size_t>(i)]->palette().color(QPalette::Window),
                  backs[i]);
        // The option's back colour is its pair's lit colour.
        EXPECT_EQ(platform::ColorFromBgr(LitColor(form->palette, i)), backs[i]);
    }
    for (int i = 0; i < 6; ++i) {
        // The first four modes share one text colour, and the two vertical ones, 4 and 5, share
        // another.
        EXPECT_EQ(form->optMode[static_cast<std::size_t>(i)]->palette().color(QPalette::WindowText),
                  i < 4 ? QColor(192, 64, 0) : QColor(255, 0, 255));
    }
    EXPECT_EQ(form->lblMail->palette().color(QPalette::WindowText), QColor(255, 128, 0));
    EXPECT_TRUE(form->lblMail->font().underline());
    EXPECT_TRUE(form->chkBold->font().bold());
    EXPECT_TRUE(form->chkItalic->font().italic());
    EXPECT_TRUE(form->chkUnderline->font().underline());
    EXPECT_TRUE(form->chkStrikeThrough->font().strikeOut());
    EXPECT_TRUE(form->txtInput->font().bold());
    // pointSize() returns -1 for a font sized in pixels, so this also requires the size to be set
    // in points.
    EXPECT_EQ(form->txtInput->font().pointSize(), 36);
}

// The sizes equal those of the labels in the table: 420 x 405 twips is 28 x 27 pixels, so each
// picture fits its label exactly.
TEST_F(WindowTest, ArrowPicturesHaveTheirSizes) {
    EXPECT_EQ(form->ImageUp->pixmap().size(), QSize(28, 27));
    EXPECT_EQ(form->ImageDown->pixmap().size(), QSize(28, 27));
    EXPECT_EQ(form->ImageLeft->pixmap().size(), QSize(27, 28));
    EXPECT_EQ(form->ImageRight->pixmap().size(), QSize(27, 28));
    // Each points its own way: just before the middle, towards the tip, the head is wide and
    // the shaft narrow.
    const QImage up = form->ImageUp->pixmap().toImage();
    const QImage down = form->ImageDown->pixmap().toImage();
    // Row 11 lies above the middle row, 13, of 27. There the upward arrow's head reaches out to
    // column 6, while the downward arrow has only its shaft. Row 15 is the mirror image, 26 - 11,
    // where the downward arrow's head is. The left and right pair repeats this with columns in
    // place of rows.
    EXPECT_GT(qAlpha(up.pixel(6, 11)), 0);
    EXPECT_EQ(qAlpha(down.pixel(6, 11)), 0);
    EXPECT_GT(qAlpha(down.pixel(6, 15)), 0);
    const QImage left = form->ImageLeft->pixmap().toImage();
    const QImage right = form->ImageRight->pixmap().toImage();
    EXPECT_GT(qAlpha(left.pixel(11, 6)), 0);
    EXPECT_EQ(qAlpha(right.pixel(11, 6)), 0);
    EXPECT_GT(qAlpha(right.pixel(15, 6)), 0);
}

TEST_F(WindowTest, ContactLinksOpenWithTheDesktop) {
    Click(form->lblMail);
    Click(form->lblWeb);
    // Fatal, since the checks below index both entries. They also rely on the click order, mail
    // first and web second.
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].scheme(), QStringLiteral("mailto"));
    EXPECT_TRUE(links[1].scheme().startsWith(QStringLiteral("http")));
    EXPECT_TRUE(messages.empty());
}

TEST_F(WindowTest, ClosingWhileAnimatingStopsTheTimer) {
    Click(form->CmdLook);
    // Without a running timer the last check would pass even if closing did nothing.
    ASSERT_TRUE(form->Timer1->isActive());
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->Timer1->isActive());
}

// The picture of the client area at start-up, saved for a person to look at, shows what the
// window holds: the designed size, every grid cell in the unlit colour, a white canvas.
TEST_F(WindowTest, ScreenshotForAPersonToLookAt) {
    const QImage shot = form->clientArea->grab().toImage();
    // grab() renders in device pixels, so this size and the coordinates sampled below hold at a
    // device pixel ratio of 1.
    EXPECT_EQ(shot.size(), QSize(Px(10005), Px(6150)));
    for (int r = 0; r < 16; ++r) {
        for (int c = 0; c < 16; ++c) {
            const QPoint centre = form->picFrame->mapTo(form->clientArea, CellCentre(r, c));
            // The rendered pixel is converted to the BGR form that the cell records use, so it is
            // compared with the same constant as in StartUpState.
            ASSERT_EQ(platform::BgrFromColor(shot.pixelColor(centre)), 0x004040u)
                << "cell " << r << ", " << c;
        }
    }
    // contentsRect leaves out the widget's border, which is not part of the drawing surface.
    const QRect canvas(
        form->picOutput->mapTo(form->clientArea, form->picOutput->contentsRect().topLeft()),
        form->picOutput->contentsRect().size());
    // QImage treats images of different formats as unequal, so the cut-out is converted before the
    // comparison.
    EXPECT_EQ(shot.copy(canvas).convertToFormat(QImage::Format_RGB32),
              form->picOutput->Surface()->Image());
    const QString path = QDir(QStringLiteral(KESTROVA_TEST_OUTPUT_DIR))
                             .filePath(QStringLiteral("form1-startup.png"));
    // save() returns false when the file cannot be written, for example when the output directory
    // does not exist, as it does not create one.
    EXPECT_TRUE(shot.save(path));
}

}  // namespace
}  // namespace kestrova
