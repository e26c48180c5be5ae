#include <QBackingStore>
#include <QClipboard>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "platform/units.h"
#include "support/glyphs.h"
#include "support/process.h"
#include "support/qt_support.h"
#include "table/table_generator.h"
#include "window/read_table_dialog.h"
#include "window_fixture.h"

namespace kestrova {
namespace {

// The window's pictures at the scale of the screen: each case runs at QT_SCALE_FACTOR 1 here,
// and at 1.5 and 2 in a child process (EveryCaseAtOneAndAHalfAndTwice).
class ScaleTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                    ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                    : 1.0;
        ASSERT_DOUBLE_EQ(form->devicePixelRatioF(), scale);
    }

    // A widget as the screen shows it, one pixel of the image a pixel of the screen.
    static QImage Shown(QWidget* widget) {
        return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // The lines a box of `width` pixels wraps a text into, at its spaces, as a label with
    // word wrap does; each paragraph of the text (CR LF) starts a line.
    static QStringList WrappedLines(const QString& text, const QFont& font, int width) {
        QStringList lines;
        for (const QString& paragraph : text.split(QStringLiteral("\r\n"))) {
            QTextLayout layout(paragraph, font);
            layout.setTextOption(QTextOption(Qt::AlignLeft));
            QTextOption option;
            option.setWrapMode(QTextOption::WordWrap);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                lines << paragraph.mid(line.textStart(), line.textLength());
            }
            layout.endLayout();
        }
        return lines;
    }

    double scale = 1.0;
};

// The About box keeps a size ("16 × 16") and the name of a face on one line: the box wraps its
// text at the width it has at the scale, and never inside them.
TEST_F(ScaleTest, TheAboutBoxSplitsNoSizeNorName) {
    form->Menu()->mnuAbout->trigger();
    ASSERT_EQ(messages.size(), 1u);
    QMessageBox box(form.get());  // as the desktop's message box shows it
    box.setIcon(QMessageBox::Information);
    box.setWindowTitle(messages[0].caption);
    box.setText(messages[0].text);
    box.setStandardButtons(QMessageBox::Ok);
    box.show();
    QCoreApplication::processEvents();
    const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(label->wordWrap());
    QStringList lines =
        WrappedLines(messages[0].text, label->font(), label->contentsRect().width());
    ASSERT_GT(lines.size(), 10);
    for (QString& line : lines) {
        line.remove(QChar(0x2060)).replace(QChar(0x00A0), QLatin1Char(' '));
    }
    const QString joined = lines.join(QLatin1Char('|'));
    for (const char* phrase : {"16 × 16", "WenQuanYi Bitmap Song 12 像素", "misc-fixed 6x12",
                               "Sony fixed 8x16", "宋体 gb16st", "Debian 的 xfonts-base"}) {
        SCOPED_TRACE(phrase);
        EXPECT_TRUE(joined.contains(QString::fromUtf8(phrase))) << joined.toStdString();
    }
}

// The dialog of 读入字模 fits a screen of 1920 x 1080 at every scale, and at first the screen
// it is shown on; the list of tables and the pictures' captions show every text whole, broken
// between its phrases where it is broken at all.
TEST_F(ScaleTest, TheReadDialogFitsAndCutsNoPhrase) {
    form->libraryFolders = {QString::fromUtf8(KESTROVA_BUILT_LIBRARY_DIR)};
    std::string text;
    for (int i = 0; i < 3; ++i) {
        text += "glyph_for_the_status_line_of_the_display_number_" + std::to_string(i) + ":\nDB " +
                FormatTable(EncodeLayout(test::kNineDotGlyph, TableLayout{}), OutputSyntax::kAsm) +
                "\n";
    }
    QApplication::clipboard()->setText(QString::fromStdString(text));
    const bool opened = test::WithReadDialog(
        form.get(), [this] { form->Menu()->mnuReadTable->trigger(); },
        [this](ReadTableDialog& shownDialog) {
            ReadTableDialog* dialog = &shownDialog;
            // 1920 x 1080 pixels less a taskbar, in the dialog's own units.
            const QSizeF screen = QSizeF(1920, 1040) / scale;
            const QSize least = dialog->minimumSizeHint();
            EXPECT_LE(least.width(), screen.width());
            EXPECT_LE(least.height(), screen.height());
            const QSize available = dialog->screen()->availableGeometry().size();
            EXPECT_LE(dialog->width(), std::max(available.width(), least.width()));
            EXPECT_LE(dialog->height(), std::max(available.height(), least.height()));

            QListWidget* tables = dialog->TableList();
            ASSERT_NE(tables, nullptr);
            ASSERT_EQ(tables->count(), 3);
            for (int row = 0; row < tables->count(); ++row) {
                const QRect shown = tables->visualItemRect(tables->item(row));
                const QStringList lines = tables->item(row)->text().split(QLatin1Char('\n'));
                for (int i = 0; i < lines.size(); ++i) {
                    SCOPED_TRACE(lines[i].toStdString());
                    EXPECT_LE(tables->fontMetrics().horizontalAdvance(lines[i]), shown.width() - 6);
                    EXPECT_TRUE(i + 1 == lines.size() || lines[i].endsWith(QChar(u'，')));
                }
                EXPECT_TRUE(tables->item(row)
                                ->text()
                                .remove(QLatin1Char('\n'))
                                .contains(QStringLiteral(
                                    "glyph_for_the_status_line_of_the_display_number_")));
            }
            QListWidget* pictures = dialog->PictureList();
            ASSERT_GT(pictures->count(), 3);
            for (int row = 0; row < pictures->count(); ++row) {
                QFont font = pictures->font();
                font.setBold(row < 3);  // the first three are drawn large, in bold
                const QFontMetrics metrics(font);
                const QRect tile = pictures->visualItemRect(pictures->item(row));
                for (const QString& line : pictures->item(row)->text().split(QLatin1Char('\n'))) {
                    SCOPED_TRACE(line.toStdString());
                    // The caption's room: the tile less its border and padding.
                    EXPECT_LE(metrics.horizontalAdvance(line), tile.width() - 2 - 2 * 6);
                }
            }
        });
    EXPECT_TRUE(opened);
}

// The square of a check box has its four edges, the top one included, at every scale: the
// frame's pixels make a square whose edges are whole lines.
TEST_F(ScaleTest, CheckBoxSquaresKeepTheirEdges) {
    test::TypeOver(form->txtInput, QStringLiteral("A"));  // the style boxes are enabled
    for (QCheckBox* box : {form->chkBold, form->chkItalic, form->chkUnderline,
                           form->chkStrikeThrough, form->chkWH}) {
        SCOPED_TRACE(box->objectName().toStdString());
        ASSERT_TRUE(box->isEnabled());
        box->setChecked(false);
        const QImage image = Shown(box);
        const QRgb frame = box->palette().color(QPalette::Active, QPalette::Shadow).rgb();
        QRect square;
        for (int y = 0; y < image.height(); ++y) {
            // The square is the left 11 pixels at 100 %; the caption follows it.
            for (int x = 0; x < std::min(image.width(), static_cast<int>(12 * scale)); ++x) {
                if (image.pixel(x, y) == frame) {
                    square |= QRect(x, y, 1, 1);
                }
            }
        }
        ASSERT_FALSE(square.isEmpty());
        // 11 pixels a side at 100 %, as many times the scale within a pixel of the screen.
        EXPECT_NEAR(square.width(), 11 * scale, 1.0);
        EXPECT_NEAR(square.height(), 11 * scale, 1.0);
        const auto lineAt = [&image, frame](QPoint from, QPoint step, int count) {
            for (int i = 0; i < count; ++i) {
                if (image.pixel(from + i * step) != frame) {
                    return false;
                }
            }
            return true;
        };
        EXPECT_TRUE(lineAt(square.topLeft(), QPoint(1, 0), square.width())) << "top";
        EXPECT_TRUE(lineAt(square.bottomLeft(), QPoint(1, 0), square.width())) << "bottom";
        EXPECT_TRUE(lineAt(square.topLeft(), QPoint(0, 1), square.height())) << "left";
        EXPECT_TRUE(lineAt(square.topRight(), QPoint(0, 1), square.height())) << "right";
    }
}

// The four arrows are drawn at the screen's scale, not a 100 % picture enlarged: what the
// window shows is the arrow drawn on an image of the screen's pixels.
TEST_F(ScaleTest, ArrowsAreDrawnAtTheScale) {
    struct Case {
        ClickLabel* Form1::*image;
        ArrowDirection direction;
        QSize size;  // at 100 %
    };
    const Case cases[] = {{&Form1::ImageUp, ArrowDirection::Up, QSize(28, 27)},
                          {&Form1::ImageLeft, ArrowDirection::Left, QSize(27, 28)},
                          {&Form1::ImageDown, ArrowDirection::Down, QSize(28, 27)},
                          {&Form1::ImageRight, ArrowDirection::Right, QSize(27, 28)}};
    for (const Case& c : cases) {
        ClickLabel* label = form.get()->*c.image;
        SCOPED_TRACE(label->objectName().toStdString());
        const QImage shown = Shown(label);
        // The arrow drawn on a clear image of the screen's pixels, over the background.
        QImage arrow((QSizeF(c.size) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        arrow.setDevicePixelRatio(scale);
        arrow.fill(Qt::transparent);
        {
            QPainter painter(&arrow);
            DrawArrow(painter, c.direction, c.size);
        }
        QImage expected(shown.size(), QImage::Format_RGB32);
        expected.setDevicePixelRatio(scale);
        expected.fill(label->palette().color(QPalette::Window));
        {
            QPainter painter(&expected);
            painter.drawImage(QPoint(0, 0), arrow);
        }
        ASSERT_EQ(shown.size(), (QSizeF(label->size()) * scale).toSize());
        int differ = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                differ += shown.pixel(x, y) != expected.pixel(x, y) ? 1 : 0;
            }
        }
        EXPECT_EQ(differ, 0);
    }
}

// Square cells meet at every scale and every size: across the grid's cells, lit all over,
// every pixel on the screen is the lit colour, with no seam of the background between cells,
// after the whole grid was painted and after cells were repainted one at a time.
TEST_F(ScaleTest, SquareCellsMeetWithoutSeams) {
    form->optSquare->click();
    for (const int size : kWindowGlyphSizes) {
        SCOPED_TRACE(size);
        for (std::size_t i = 0; i < kWindowGlyphSizes.size(); ++i) {
            if (kWindowGlyphSizes[i] == size) {
                form->Menu()->mnuSize[i]->trigger();
            }
        }
        form->dots = DotMatrix(FullWidthGlyph(size));
        form->dots.InvertDots();
        form->RefreshDotGrid();
        QCoreApplication::processEvents();
        // The cells of the second row and the second column, each off and on again, each
        // repainted alone, as a click on it repaints only its rectangle.
        for (int i = 0; i < size; ++i) {
            for (const QPoint cell : {QPoint(i, 1), QPoint(1, i)}) {
                for (int press = 0; press < 2; ++press) {
                    const QRect r = form->picFrame->CellRect(CellIndex(cell.y(), cell.x(), size));
                    Click(form->picFrame, Qt::LeftButton, r.center());
                    QCoreApplication::processEvents();
                }
            }
        }
        ASSERT_TRUE(form->dots.Get(1, 1));
        // What the screen shows: the window's backing store, in the screen's pixels; the grid
        // lies at its place in the window, whose offset in those pixels may be a fraction.
        const auto* store = dynamic_cast<QImage*>(form->backingStore()->paintDevice());
        ASSERT_NE(store, nullptr);
        const QImage image = store->convertToFormat(QImage::Format_RGB32);
        const QPoint origin = form->picFrame->mapTo(form.get(), QPoint(0, 0));
        const QRgb lit = platform::ColorFromBgr(LitColor(form->palette, form->colorIndex)).rgb();
        const QRect first = form->picFrame->CellRect(0).translated(origin);
        const QRect last =
            form->picFrame->CellRect(form->picFrame->CellCount() - 1).translated(origin);
        const QPoint from(static_cast<int>(std::ceil(first.left() * scale)),
                          static_cast<int>(std::ceil(first.top() * scale)));
        const QPoint to(static_cast<int>(std::floor((last.right() + 1) * scale)) - 1,
                        static_cast<int>(std::floor((last.bottom() + 1) * scale)) - 1);
        int seams = 0;
        for (int y = from.y(); y <= to.y(); ++y) {
            for (int x = from.x(); x <= to.x(); ++x) {
                seams += image.pixel(x, y) != lit ? 1 : 0;
            }
        }
        EXPECT_EQ(seams, 0);
    }
}

TEST(Scales, EveryCaseAtOneAndAHalfAndTwice) {
    for (const char* factor : {"1.5", "2"}) {
        SCOPED_TRACE(factor);
        test::ProcessOptions options;
        options.args = {QStringLiteral("--gtest_filter=ScaleTest.*")};
        options.set = {{QStringLiteral("QT_SCALE_FACTOR"), QString::fromUtf8(factor)}};
        const test::ProcessResult run =
            test::RunProcess(QCoreApplication::applicationFilePath(), options);
        EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
        EXPECT_TRUE(run.out.contains("[  PASSED  ]")) << run.out.toStdString();
    }
}

}  // namespace
}  // namespace kestrova
