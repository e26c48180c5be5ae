#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "support/glyphs.h"
#include "support/library_fixture.h"
#include "support/qt_support.h"
#include "table/table_generator.h"
#include "window/export_dialog.h"
#include "window/read_table_dialog.h"
#include "window_fixture.h"

namespace kestrova {
namespace {

using test::kFrameGlyph;

QString Q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// 啊 (B0 A1) of the fixture library: no turn, mirror or transposition maps it onto itself, so
// each of the 24 layouts reads its table as a picture of its own.
const DotMatrix kAhGlyph = DotMatrix::FromArt(R"(
    ................
    ..#.............
    ..#.............
    ..######........
    ..#.............
    ..#.............
    ################
    .......#........
    .......####.....
    .......#...#....
    .......#....#...
    .......#........
    .......#........
    .......#........
    ..##...#........
    ................
)");

const QString kAh = QString::fromUtf8("啊");
const QString kZhong = QString::fromUtf8("中");

// A window with a library of its own (啊 the glyph above, 中 a frame, which every turn and
// mirror maps onto itself), whose read dialog the tests drive with keys while it is open.
class ReadTableTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(test::WriteLibrary(LibraryPath(folder.path().toStdString()),
                                       {{{0xB0, 0xA1}, kAhGlyph}, {{0xD6, 0xD0}, kFrameGlyph}}));
        form->libraryFolders = {folder.path()};
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    void Type(const QString& ch) { test::TypeOver(form->txtInput, ch); }

    void Select(const TableLayout& layout, OutputSyntax syntax = OutputSyntax::kAsm) {
        form->optMode[static_cast<std::size_t>(layout.scanMode)]->click();
        form->Menu()->mnuBitOrder[layout.bitOrder == BitOrder::kMsbFirst ? 0 : 1]->trigger();
        form->Menu()->mnuPolarity[layout.polarity == Polarity::kLitIsOne ? 0 : 1]->trigger();
        form->optASM_C51[syntax == OutputSyntax::kAsm ? 0 : 1]->click();
    }

    QString Extract() {
        Click(form->cmdOK);
        return form->txtOutput->Text();
    }

    bool WithDialog(const std::function<void()>& open,
                    const std::function<void(ReadTableDialog&)>& drive) {
        return test::WithReadDialog(form.get(), open, drive);
    }

    // Reads the output box and presses the keys in the picture list, the last of them Enter
    // or Escape; the dialog is left to the test's look first.
    bool ReadOutput(std::initializer_list<Qt::Key> keys,
                    const std::function<void(ReadTableDialog&)>& look = {}) {
        return WithDialog([this] { form->Menu()->mnuReadOutput->trigger(); },
                          [&](ReadTableDialog& dialog) {
                              if (look) {
                                  look(dialog);
                              }
                              for (Qt::Key key : keys) {
                                  QTest::keyClick(dialog.PictureList(), key);
                              }
                          });
    }

    static QString ItemText(QListWidget* list, int row) {
        return list->item(row) != nullptr ? list->item(row)->text() : QString();
    }

    QTemporaryDir folder;
};

// What reading a table may not change when it is refused or cancelled.
struct WindowState {
    DotMatrix dots;
    TableLayout layout;
    QString input;
    QString output;
    int undoSteps;
    bool operator==(const WindowState&) const = default;
};

WindowState StateOf(const Form1& form) {
    return {form.dots, form.SelectedLayout(), form.txtInput->text(), form.txtOutput->Text(),
            form.History()->Stack()->count()};
}

TEST_F(ReadTableTest, EveryLayoutComesBackByteForByte) {
    // Each glyph's table in each layout and syntax is read back from the output box, with the
    // options set to another layout first, and with and without the character in the input box.
    const std::array<TableLayout, kLayoutCount>& layouts = AllTableLayouts();
    for (const QString& character : {kAh, kZhong}) {
        for (std::size_t i = 0; i < layouts.size(); ++i) {
            const TableLayout& layout = layouts[i];
            const bool known = i % 2 == 0;
            SCOPED_TRACE(character.toStdString() + " " + ScanModeCaption(layout.scanMode) + " " +
                         BitOrderShortName(layout.bitOrder) + " " +
                         PolarityShortName(layout.polarity) + (known ? " known" : ""));
            const OutputSyntax syntax = i % 3 == 0 ? OutputSyntax::kC51 : OutputSyntax::kAsm;
            Select(layout, syntax);
            Type(character);
            const DotMatrix glyph = form->dots;
            const QString table = Extract();
            Select(layouts[(i + 7) % layouts.size()], syntax);
            if (!known) {
                form->txtInput->clear();
            }
            ASSERT_TRUE(ReadOutput({Qt::Key_Return}, [&](ReadTableDialog& dialog) {
                EXPECT_EQ(dialog.TableList(), nullptr);
                EXPECT_TRUE(
                    ItemText(dialog.PictureList(), 0).startsWith(Q("“") + character + Q("”")))
                    << ItemText(dialog.PictureList(), 0).toStdString();
            }));
            EXPECT_EQ(form->dots, glyph);
            EXPECT_TRUE(GridShowsDots());
            EXPECT_TRUE(form->txtInput->text().isEmpty());
            if (character == kAh) {
                EXPECT_EQ(form->SelectedLayout(), layout);  // the only layout of this picture
            }
            EXPECT_EQ(Extract(), table);
        }
    }
}

TEST_F(ReadTableTest, ArrowKeysChooseAnotherReadingThatStillGivesTheTableBack) {
    Type(kAh);
    const QString table = Extract();
    form->txtInput->clear();
    ASSERT_TRUE(ReadOutput({Qt::Key_Right, Qt::Key_Return}, [&](ReadTableDialog& dialog) {
        QListWidget* pictures = dialog.PictureList();
        ASSERT_EQ(pictures->count(), kLayoutCount);  // 24 different pictures
        EXPECT_EQ(pictures->currentRow(), 0);        // the best one selected
        EXPECT_TRUE(pictures->hasFocus());
        // Down leaves the row of the three large pictures; Up comes back.
        QTest::keyClick(pictures, Qt::Key_Down);
        EXPECT_GE(pictures->currentRow(), 3);
        QTest::keyClick(pictures, Qt::Key_Up);
        EXPECT_EQ(pictures->currentRow(), 0);
        // The dialog as the user sees it, kept beside the test for a look.
        const QString path = QDir(QStringLiteral(KESTROVA_TEST_OUTPUT_DIR))
                                 .filePath(QStringLiteral("read-table-dialog.png"));
        EXPECT_TRUE(dialog.grab().save(path));
    }));
    // The second reading was taken: its picture, in one of its layouts.
    EXPECT_NE(form->dots, kAhGlyph);
    EXPECT_EQ(EncodeLayout(form->dots, form->SelectedLayout()),
              EncodeLayout(kAhGlyph, TableLayout{}));
    EXPECT_EQ(Extract(), table);
}

TEST_F(ReadTableTest, AListChoosesAmongSeveralTablesAndShowsTheirKeys) {
    // Kestrova's indexed records: a count, then a key and 32 bytes per character.
    std::string text = "DB 00H,02H\n";
    for (const auto& [key, glyph] :
         {std::pair{"0B0H,0A1H", kAhGlyph}, {"0D6H,0D0H", kFrameGlyph}}) {
        text += std::string("DB ") + key + "\nDB " +
                FormatTable(EncodeLayout(glyph, TableLayout{}), OutputSyntax::kAsm) + "\n";
    }
    QApplication::clipboard()->setText(QString::fromStdString(text));
    const bool opened = WithDialog(
        [this] {
            form->txtInput->setFocus();
            QTest::keyClick(form->txtInput, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        },
        [&](ReadTableDialog& dialog) {
            QListWidget* tables = dialog.TableList();
            ASSERT_NE(tables, nullptr);
            ASSERT_EQ(tables->count(), 2);
            EXPECT_TRUE(ItemText(tables, 0).contains(Q("键 B0A1（啊）")))
                << ItemText(tables, 0).toStdString();
            EXPECT_TRUE(ItemText(tables, 1).contains(Q("键 D6D0（中）")));
            EXPECT_EQ(tables->currentRow(), 0);
            EXPECT_TRUE(ItemText(dialog.PictureList(), 0).startsWith(Q("“啊”")));
            tables->setFocus();
            QTest::keyClick(tables, Qt::Key_Down);
            EXPECT_TRUE(ItemText(dialog.PictureList(), 0).startsWith(Q("“中”")));
            // The frame is the same picture in many layouts: shown once, with all their names.
            EXPECT_LT(dialog.PictureList()->count(), kLayoutCount);
            EXPECT_GE(ItemText(dialog.PictureList(), 0).count(QLatin1Char('\n')), 2);
            QTest::keyClick(tables, Qt::Key_Return);
        });
    ASSERT_TRUE(opened);
    EXPECT_EQ(form->dots, kFrameGlyph);
    EXPECT_EQ(form->SelectedLayout(), TableLayout{});
}

// What the export dialog saves, as it opens (C with the gb2312 index and pictures) and with
// the unicode index, pasted back: each record with its key, in the layout it was made in.
TEST_F(ReadTableTest, TheExportDialogsFilesReadBack) {
    const TableLayout layout{ScanMode::kModeColumnsSplit, BitOrder::kLsbFirst,
                             Polarity::kLitIsZero};
    const struct {
        const char* index;  // empty: as the dialog opens
        const char* first;  // the records in key order
        const char* second;
        int ahRow;
    } cases[] = {
        {"", "键 B0A1（啊）", "键 D6D0（中）", 0},
        {"unicode", "键 U+4E2D（中）", "键 U+554A（啊）", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        Select(layout);
        form->Menu()->mnuExport->trigger();
        auto* exporter = form->findChild<ExportDialog*>();
        ASSERT_NE(exporter, nullptr);
        if (*c.index != '\0') {
            exporter->cboIndex->setCurrentIndex(
                exporter->cboIndex->findData(QString::fromLatin1(c.index)));
        }
        test::TypeOver(exporter->txtText, Q("中啊中"));
        savePath = folder.filePath(QStringLiteral("glyphs.c"));
        Click(exporter->cmdSave);
        ASSERT_TRUE(messages.empty()) << messages[0].text.toStdString();
        Click(exporter->cmdClose);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QFile file(savePath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QApplication::clipboard()->setText(QString::fromUtf8(file.readAll()));

        Select(TableLayout{});
        form->txtInput->clear();
        ASSERT_TRUE(WithDialog([this] { form->Menu()->mnuReadTable->trigger(); },
                               [&](ReadTableDialog& dialog) {
                                   QListWidget* tables = dialog.TableList();
                                   ASSERT_NE(tables, nullptr);
                                   ASSERT_EQ(tables->count(), 2);
                                   EXPECT_TRUE(ItemText(tables, 0).contains(Q(c.first)))
                                       << ItemText(tables, 0).toStdString();
                                   EXPECT_TRUE(ItemText(tables, 1).contains(Q(c.second)))
                                       << ItemText(tables, 1).toStdString();
                                   tables->setCurrentRow(c.ahRow);
                                   QTest::keyClick(dialog.PictureList(), Qt::Key_Return);
                               }));
        EXPECT_TRUE(messages.empty()) << messages[0].text.toStdString();
        EXPECT_EQ(form->dots, kAhGlyph);
        EXPECT_EQ(form->SelectedLayout(), layout);
    }
}

TEST_F(ReadTableTest, UnreadableTextGivesItsReasonAndChangesNothing) {
    struct Case {
        const char* name;
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        {"too few values", "DB 0E0H,0FH", "第 1 行：2 个数值；一个字模有 32 个"},
        {"31 values over two lines",
         "DB 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16\r\nDB 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15",
         "第 1–2 行：31 个数值；一个字模有 32 个"},
        {"not a number", "DB 0E0H\r\nDB G0H", "第 2 行：“G0H”不是数"},
        {"a word", "hello", "第 1 行：“hello”不是数"},
        {"hex without H", "DB E0", "第 1 行：“E0”不是数（十六进制数写作 0E0H 或 0xE0）"},
        {"more than a byte", "DB 300", "第 1 行：300 超出一个字节的范围"},
        {"a brace not closed", "const unsigned char t[] = {\n0x01,", "第 1 行：“{”没有结束"},
        {"nothing", "", "文字中没有数值；一个字模有 32 个"},
    };
    Type(kAh);
    Click(form->ImageDown);  // a step to undo, so that a change of the history would show
    Select({ScanMode::kModeColumns, BitOrder::kLsbFirst, Polarity::kLitIsZero});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        const WindowState before = StateOf(*form);
        QApplication::clipboard()->setText(QString::fromUtf8(c.text));
        EXPECT_FALSE(
            WithDialog([this] { form->Menu()->mnuReadTable->trigger(); }, [](ReadTableDialog&) {}));
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, Q("未能读入字模：") + Q(c.reason));
        EXPECT_EQ(messages[0].style, platform::kMbIconStop);
        EXPECT_EQ(messages[0].caption, Q("读入字模"));
        EXPECT_TRUE(StateOf(*form) == before);
    }
    // The output box is read as well: text typed there.
    messages.clear();
    form->txtOutput->SetText(QStringLiteral("0x01,0x02"));
    EXPECT_FALSE(
        WithDialog([this] { form->Menu()->mnuReadOutput->trigger(); }, [](ReadTableDialog&) {}));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, Q("未能读入字模：第 1 行：2 个数值；一个字模有 32 个"));
}

TEST_F(ReadTableTest, TakingIsOneUndoStepAndEscapeChangesNothing) {
    Type(kAh);
    Extract();  // 啊's table in the output box
    Type(kZhong);
    const int steps = form->History()->Stack()->count();

    Click(form->CmdLook);  // the scan order's animation runs through a cancelled read
    ASSERT_TRUE(form->Timer1->isActive());
    const WindowState before = StateOf(*form);
    EXPECT_TRUE(ReadOutput({Qt::Key_Escape}));
    EXPECT_TRUE(StateOf(*form) == before);
    EXPECT_TRUE(form->Timer1->isActive());

    ASSERT_TRUE(ReadOutput({Qt::Key_Return}));
    EXPECT_FALSE(form->Timer1->isActive());
    EXPECT_EQ(form->dots, kAhGlyph);
    EXPECT_EQ(form->History()->Stack()->count(), steps + 1);
    // The input box is empty, so that a style box no longer loads a glyph over the dots.
    EXPECT_TRUE(form->txtInput->text().isEmpty());
    const int loads = form->glyphLoads;
    Click(form->chkUnderline);
    Click(form->chkItalic);
    EXPECT_EQ(form->glyphLoads, loads);
    EXPECT_EQ(form->dots, kAhGlyph);

    form->Menu()->mnuUndo->trigger();
    EXPECT_EQ(form->dots, kFrameGlyph);
    EXPECT_TRUE(GridShowsDots());
    form->Menu()->mnuRedo->trigger();
    EXPECT_EQ(form->dots, kAhGlyph);
}

TEST_F(ReadTableTest, TheInputBoxCharacterIsTriedFirst) {
    Type(kAh);
    Extract();
    struct Case {
        const char* name;
        QString input;
        const char* note;
    };
    const Case cases[] = {
        {"the character itself", kAh, "与输入框中的“啊”比较"},
        {"another character, far from every layout", kZhong,
         "没有一种排列与输入框中的“中”相差 8 点以内：已在全部字形中查找"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Type(c.input);
        ASSERT_TRUE(ReadOutput({Qt::Key_Return}, [&](ReadTableDialog& dialog) {
            EXPECT_TRUE(dialog.NoteLabel()->text().contains(QString::fromUtf8(c.note)))
                << dialog.NoteLabel()->text().toStdString();
            EXPECT_TRUE(ItemText(dialog.PictureList(), 0).startsWith(Q("“啊” B0A1，相差 0 点")))
                << ItemText(dialog.PictureList(), 0).toStdString();
        }));
        EXPECT_EQ(form->dots, kAhGlyph);
    }
}

// Each reading is named after the character whose glyph it comes nearest, not after the
// input box's character it was compared with: here the library's 出 is exactly the picture
// that 啊's table gives with the bits of each byte the other way round.
TEST_F(ReadTableTest, EachReadingIsNamedAfterTheCharacterItFound) {
    const TableLayout reversed{ScanMode::kModeABCD, BitOrder::kLsbFirst, Polarity::kLitIsOne};
    const GlyphTable table = EncodeLayout(kAhGlyph, TableLayout{});
    const DotMatrix chu = DecodeLayout(table, reversed, kGlyph);
    QTemporaryDir own;
    ASSERT_TRUE(own.isValid());
    ASSERT_TRUE(test::WriteLibrary(LibraryPath(own.path().toStdString()),
                                   {{{0xB0, 0xA1}, kAhGlyph}, {{0xB3, 0xF6}, chu}}));
    form->libraryFolders = {own.path()};
    Type(kAh);
    form->txtOutput->SetText(QString::fromStdString(FormatTable(table, OutputSyntax::kAsm)));
    ASSERT_TRUE(ReadOutput({Qt::Key_Escape}, [&](ReadTableDialog& dialog) {
        QListWidget* pictures = dialog.PictureList();
        ASSERT_GT(pictures->count(), 1);
        EXPECT_TRUE(ItemText(pictures, 0).startsWith(Q("“啊” B0A1，相差 0 点")))
            << ItemText(pictures, 0).toStdString();
        int chuRow = -1;
        for (int row = 0; row < pictures->count(); ++row) {
            if (ItemText(pictures, row).startsWith(Q("“出”"))) {
                chuRow = row;
            }
        }
        ASSERT_GE(chuRow, 0) << "no reading named 出";
        EXPECT_TRUE(ItemText(pictures, chuRow).startsWith(Q("“出” B3F6，相差 0 点")))
            << ItemText(pictures, chuRow).toStdString();
    }));
}

TEST_F(ReadTableTest, TheGlyphSetIsMadeOnFirstUseOnly) {
    EXPECT_EQ(form->ReadBack()->Candidates().Builds(), 0);  // not at start-up
    Type(kAh);
    Extract();
    ASSERT_TRUE(ReadOutput({Qt::Key_Escape}));
    ASSERT_TRUE(ReadOutput({Qt::Key_Escape}));
    EXPECT_EQ(form->ReadBack()->Candidates().Builds(), 1);
    // Without a library, the ASCII characters alone are compared, and the dialog says so.
    QTemporaryDir empty;
    form->libraryFolders = {empty.path()};
    Click(form->optASM_C51[1]);
    const QString table =
        QString::fromStdString(FormatTable(EncodeLayout(kAhGlyph, {}), OutputSyntax::kC51));
    form->txtOutput->SetText(table);
    ASSERT_TRUE(ReadOutput({Qt::Key_Return}, [](ReadTableDialog& dialog) {
        EXPECT_TRUE(dialog.NoteLabel()->text().contains(Q("未能找到汉字库")));
    }));
    EXPECT_EQ(form->ReadBack()->Candidates().Builds(), 2);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Extract(), table);
}

}  // namespace
}  // namespace kestrova
