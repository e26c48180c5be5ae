// 选项 → 字体, 字体大小和位置, 汉字也用字体绘制 and 恢复默认字体: the face, the em and the place
// the canvas draws with, through the real menu and dialogs.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>
#include <functional>

#include "render/glyph_renderer.h"
#include "support/qt_support.h"
#include "window/font_dialog.h"
#include "window_fixture.h"

namespace kestrova {
namespace {

const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

DrawSettings FamilySettings(const char* family, int pixelSize = 0, int x = 0, int y = 0) {
    DrawSettings settings;
    settings.face.family = family;
    settings.pixelSize = pixelSize;
    settings.offsetX = x;
    settings.offsetY = y;
    return settings;
}

class FontTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        platform::SetOpenFileDialogHook([this](const platform::OpenFileRequest& r) {
            openDialogs.push_back(r);
            return openPath;
        });
    }
    void TearDown() override {
        platform::SetOpenFileDialogHook({});
        WindowTest::TearDown();
    }

    void Type(const QString& ch) { test::TypeOver(form->txtInput, ch); }

    // The 16 x 16 glyph the renderer draws for the character in the window's style boxes.
    DotMatrix Drawn(const QString& ch, const DrawSettings& settings) {
        GlyphRenderer renderer;
        std::optional<DotMatrix> dots =
            renderer.Draw(ch, form->SelectedRenderStyle(), kGlyph, settings);
        EXPECT_TRUE(dots.has_value());
        return dots.value_or(DotMatrix(kGlyph));
    }

    // Opens a modal dialog from a menu item and works it with `drive` while it is open.
    template <typename Dialog>
    void WorkDialog(QAction* item, const std::function<void(Dialog&)>& drive) {
        bool driven = false;
        QTimer::singleShot(0, form.get(), [&] {
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) {
                ADD_FAILURE() << "no dialog open";
                return;
            }
            drive(*dialog);
            driven = true;
            if (dialog->isVisible()) {
                dialog->reject();
            }
        });
        item->trigger();
        EXPECT_TRUE(driven);
    }

    int Steps() const { return form->History()->Stack()->count(); }

    std::vector<platform::OpenFileRequest> openDialogs;
    QString openPath;
};

// The dialog offers faces alone, filters them by name and previews the selection; the face
// chosen draws the character, and the change is one undo step.
TEST_F(FontTest, TheFontDialogChoosesTheFaceTheCanvasDrawsIn) {
    Type(QStringLiteral("A"));
    const DotMatrix song = form->dots;
    const int steps = Steps();
    WorkDialog<FontFaceDialog>(form->Menu()->mnuFont, [](FontFaceDialog& dialog) {
        // Style, effects and size stay with the window: the dialog shows no choice of them.
        EXPECT_TRUE(dialog.findChildren<QSpinBox*>().isEmpty());
        EXPECT_TRUE(dialog.findChildren<QCheckBox*>().isEmpty());
        EXPECT_TRUE(dialog.findChildren<QComboBox*>().isEmpty());
        // The window's own face is selected to begin with.
        ASSERT_NE(dialog.lstFamilies->currentItem(), nullptr);
        EXPECT_EQ(dialog.lstFamilies->currentItem()->text(), QString::fromUtf8("宋体（默认）"));
        QTest::keyClicks(dialog.txtFilter, QStringLiteral("dejavu sans"));
        QListWidgetItem* sans = nullptr;
        for (int i = 0; i < dialog.lstFamilies->count(); ++i) {
            QListWidgetItem* item = dialog.lstFamilies->item(i);
            EXPECT_EQ(item->isHidden(),
                      !item->text().contains(QStringLiteral("DejaVu Sans"), Qt::CaseInsensitive))
                << item->text().toStdString();
            if (item->text() == QStringLiteral("DejaVu Sans")) {
                sans = item;
            }
        }
        ASSERT_NE(sans, nullptr);
        dialog.lstFamilies->setCurrentItem(sans);
        EXPECT_EQ(dialog.lblPreview->font().family(), QStringLiteral("DejaVu Sans"));
        QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
    });
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(form->drawSettings, FamilySettings("DejaVu Sans"));
    EXPECT_EQ(form->dots, Drawn(QStringLiteral("A"), FamilySettings("DejaVu Sans")));
    EXPECT_NE(form->dots, song);
    EXPECT_EQ(Steps(), steps + 1);
    form->Menu()->mnuUndo->trigger();
    EXPECT_EQ(form->drawSettings, DrawSettings{});
    EXPECT_EQ(form->dots, song);
    EXPECT_EQ(SampleCanvasDots(*form->picOutput->Surface(), kGlyph), song);
    // The canvas shows the default face again: a new character is drawn in it.
    Type(QStringLiteral("g"));
    EXPECT_EQ(form->dots, Drawn(QStringLiteral("g"), {}));
}

// 从文件 draws in a font file's first face: the file of DejaVu Sans draws as the family.
TEST_F(FontTest, AFontFileFromTheDialogDrawsInItsFace) {
    Type(QStringLiteral("W"));
    openPath = QString::fromUtf8(kDejaVu);
    WorkDialog<FontFaceDialog>(form->Menu()->mnuFont, [](FontFaceDialog& dialog) {
        QTest::mouseClick(dialog.cmdFile, Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
    });
    ASSERT_EQ(openDialogs.size(), 1u);
    EXPECT_TRUE(openDialogs[0].filters.value(0).contains(QStringLiteral("*.ttc")));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(form->drawSettings.face.file, kDejaVu);
    EXPECT_EQ(form->dots, Drawn(QStringLiteral("W"), FamilySettings("DejaVu Sans")));
}

// A face that is not to be had is one message in Chinese, and nothing changes: not the
// settings, not the dots, not the undo history.
TEST_F(FontTest, FacesThatAreRefusedChangeNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString notes = dir.filePath(QStringLiteral("notes.ttf"));
    {
        QFile file(notes);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a font\n");
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.ttf")));
    struct Case {
        const char* name;
        DrawFace face;
        QString shown;  // a part of the message
    };
    const Case cases[] = {
        {"a family not installed", {"DejaVu Sanz", ""}, QStringLiteral("“DejaVu Sans”")},
        {"a missing file",
         {"", dir.filePath(QStringLiteral("missing.ttf")).toStdString()},
         QStringLiteral("missing.ttf")},
        {"a text file", {"", notes.toStdString()}, QStringLiteral("notes.ttf")},
        {"a folder",
         {"", dir.filePath(QStringLiteral("folder.ttf")).toStdString()},
         QStringLiteral("folder.ttf")},
    };
    Type(QStringLiteral("A"));
    ASSERT_TRUE(form->SelectDrawSettings(FamilySettings("", 12)));
    const DrawSettings before = form->drawSettings;
    const DotMatrix dots = form->dots;
    const int steps = Steps();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        DrawSettings settings = before;
        settings.face = c.face;
        EXPECT_FALSE(form->SelectDrawSettings(settings));
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].style, platform::kMbIconStop);
        EXPECT_TRUE(messages[0].text.contains(c.shown)) << messages[0].text.toStdString();
        // In Chinese, but for the names it gives: the face's, the file's and the formats'.
        const QString names = QString::fromStdString(c.face.family) +
                              QStringLiteral("\nDejaVu Sans\nTTF\nOTF\nTTC\n") +
                              QFileInfo(QString::fromStdString(c.face.file)).fileName();
        EXPECT_TRUE(test::EnglishWords(messages[0].text, names).isEmpty())
            << messages[0].text.toStdString();
        EXPECT_FALSE(messages[0].text.contains(QLatin1Char('\n')));
        EXPECT_EQ(form->drawSettings, before);
        EXPECT_EQ(form->dots, dots);
        EXPECT_EQ(Steps(), steps);
    }
    // The file chosen in the dialog is refused the same way.
    messages.clear();
    openPath = notes;
    WorkDialog<FontFaceDialog>(form->Menu()->mnuFont, [](FontFaceDialog& dialog) {
        QTest::mouseClick(dialog.cmdFile, Qt::LeftButton);
    });
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(form->drawSettings, before);
    EXPECT_EQ(Steps(), steps);
}

// The size-and-place dialog applies each change of a box at once, to the grid and the canvas,
// and what it changed while it was open is one undo step; the em and the offset take the
// glyph's dots.
TEST_F(FontTest, TheSizeAndPlaceApplyAsTheyChange) {
    Type(QStringLiteral("A"));
    const DotMatrix whole = form->dots;
    const int steps = Steps();
    WorkDialog<DrawPlaceDialog>(form->Menu()->mnuFontPlace, [&](DrawPlaceDialog& dialog) {
        EXPECT_EQ(dialog.spnSize->value(), 0);
        EXPECT_EQ(dialog.spnSize->text(), QString::fromUtf8("与点阵同高"));
        dialog.spnSize->setValue(12);
        EXPECT_EQ(form->dots, Drawn(QStringLiteral("A"), FamilySettings("", 12)));
        EXPECT_EQ(SampleCanvasDots(*form->picOutput->Surface(), kGlyph), form->dots);
        dialog.spnOffsetX->setValue(2);
        dialog.spnOffsetY->setValue(-1);
        EXPECT_EQ(form->dots, Drawn(QStringLiteral("A"), FamilySettings("", 12, 2, -1)));
        EXPECT_EQ(SampleCanvasDots(*form->picOutput->Surface(), kGlyph), form->dots);
    });
    const DotMatrix placed = form->dots;
    EXPECT_NE(placed, whole);
    // The em of 12 dots moved 2 right: the same ink as the glyph at the corner, 2 dots on.
    DotMatrix corner = Drawn(QStringLiteral("A"), FamilySettings("", 12, 0, -1));
    corner.ShiftRight();
    corner.ShiftRight();
    EXPECT_EQ(placed, corner);
    EXPECT_EQ(Steps(), steps + 1);
    form->Menu()->mnuUndo->trigger();
    EXPECT_EQ(form->dots, whole);
    EXPECT_EQ(form->drawSettings, DrawSettings{});
    form->Menu()->mnuRedo->trigger();
    EXPECT_EQ(form->dots, placed);
    EXPECT_EQ(form->drawSettings, FamilySettings("", 12, 2, -1));
}

// 汉字也用字体绘制 draws a GB2312 character instead of taking it from the library; the input box
// still turns 粗体 and 加宽 off and closes the style boxes for it.
TEST_F(FontTest, ChineseDrawnTooKeepsTheInputBoxPolicy) {
    Type(QString::fromUtf8("中"));
    const DotMatrix library = form->dots;
    form->Menu()->mnuDrawAll->trigger();
    EXPECT_TRUE(form->Menu()->mnuDrawAll->isChecked());
    EXPECT_TRUE(form->drawSettings.drawAll);
    EXPECT_FALSE(form->chkBold->isChecked());
    EXPECT_FALSE(form->chkWH->isChecked());
    EXPECT_FALSE(form->frmFont->isEnabled());
    EXPECT_EQ(form->dots, Drawn(QString::fromUtf8("中"), form->drawSettings));
    EXPECT_NE(form->dots, library);
    // Another character is drawn too, in the face chosen.
    ASSERT_TRUE(form->SelectDrawSettings([] {
        DrawSettings settings = FamilySettings("AR PL UMing TW");
        settings.drawAll = true;
        return settings;
    }()));
    Type(QString::fromUtf8("啊"));
    EXPECT_EQ(form->dots, Drawn(QString::fromUtf8("啊"), form->drawSettings));
    form->Menu()->mnuUndo->trigger();  // the typed character
    form->Menu()->mnuUndo->trigger();  // the face
    form->Menu()->mnuUndo->trigger();  // drawing Chinese
    EXPECT_FALSE(form->Menu()->mnuDrawAll->isChecked());
    EXPECT_EQ(form->dots, library);
}

// 恢复默认字体 brings back the window's own drawing in one step.
TEST_F(FontTest, TheDefaultFontRestoresTodaysDrawing) {
    Type(QStringLiteral("A"));
    const DotMatrix song = form->dots;
    DrawSettings settings = FamilySettings("DejaVu Sans", 10, 3, 3);
    settings.drawAll = true;
    ASSERT_TRUE(form->SelectDrawSettings(settings));
    EXPECT_TRUE(form->Menu()->mnuDrawAll->isChecked());
    const int steps = Steps();
    form->Menu()->mnuDefaultFont->trigger();
    EXPECT_EQ(form->drawSettings, DrawSettings{});
    EXPECT_FALSE(form->Menu()->mnuDrawAll->isChecked());
    EXPECT_EQ(form->dots, song);
    EXPECT_EQ(Steps(), steps + 1);
    form->Menu()->mnuUndo->trigger();
    EXPECT_EQ(form->drawSettings, settings);
    EXPECT_TRUE(form->Menu()->mnuDrawAll->isChecked());
}

}  // namespace
}  // namespace kestrova
