// The window at every size it edits: 选项 → 点阵大小 and 半角字符, the user's library file
// (文件 → 打开字库 and --library), and a character typed, edited, extracted and read back at
// each size through the real window.

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <optional>

#include "glyph/library_format.h"
#include "render/glyph_renderer.h"
#include "support/process.h"
#include "support/qt_support.h"
#include "table/table_layout.h"
#include "window/export_dialog.h"
#include "window/read_table_dialog.h"
#include "window/window_arguments.h"
#include "window_fixture.h"

namespace kestrova {
namespace {

constexpr int kZi = 0xD7D6;  // 字 in GB2312

QString BuiltLibraryDir() {
    return QString::fromUtf8(KESTROVA_BUILT_LIBRARY_DIR);
}

// The glyph of a code in one of the built libraries ("HZK24.dat", "ASC16.dat").
std::optional<DotMatrix> BuiltGlyph(const char* name, int code) {
    const LibraryFile file =
        OpenLibraryFile(QDir(BuiltLibraryDir()).filePath(QString::fromUtf8(name)).toStdString());
    if (!file.Opened()) {
        return std::nullopt;
    }
    const FormGlyph glyph = LoadFormGlyph(file, code);
    if (glyph.status != FormGlyphStatus::kLoaded) {
        return std::nullopt;
    }
    return glyph.dots;
}

// HZK24S as the original files hold it: the 6,768 records of zones 16 to 87, from B0A1, each
// the 24 columns left to right, top to bottom in 3 bytes, the top dot in bit 7 — written from
// the built HZK24.dat with the core's column encoder.
bool WriteColumnsHzk24(const QString& path) {
    const LibraryFile rows = OpenLibraryFile(
        QDir(BuiltLibraryDir()).filePath(QStringLiteral("HZK24.dat")).toStdString());
    if (!rows.Opened()) {
        return false;
    }
    QByteArray bytes;
    const TableLayout columns{ScanMode::kModeColumns, BitOrder::kMsbFirst, Polarity::kLitIsOne};
    for (int zone = 16; zone <= 87; ++zone) {
        for (int position = 1; position <= 94; ++position) {
            const int code = (0xA0 + zone) << 8 | (0xA0 + position);
            const FormGlyph glyph = LoadFormGlyph(rows, code);
            const GlyphTable table = EncodeLayout(glyph.status == FormGlyphStatus::kLoaded
                                                      ? glyph.dots
                                                      : DotMatrix(FullWidthGlyph(24)),
                                                  columns);
            bytes.append(reinterpret_cast<const char*>(table.data()),
                         static_cast<qsizetype>(table.size()));
        }
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

class SizeTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_FALSE(BuiltLibraryDir().isEmpty()) << "the build made no glyph libraries";
        form->libraryFolders = {BuiltLibraryDir()};
        platform::SetOpenFileDialogHook(
            [this](const platform::OpenFileRequest&) { return openPath; });
    }
    void TearDown() override {
        platform::SetOpenFileDialogHook({});
        WindowTest::TearDown();
    }

    void ChooseSize(int size, bool halfWidth) {
        for (std::size_t i = 0; i < kWindowGlyphSizes.size(); ++i) {
            if (kWindowGlyphSizes[i] == size) {
                form->Menu()->mnuSize[i]->trigger();
            }
        }
        if (form->Menu()->mnuHalfWidth->isChecked() != halfWidth) {
            form->Menu()->mnuHalfWidth->trigger();
        }
    }

    QPoint CellCentreAt(int row, int col) const {
        return form->picFrame->CellRect(CellIndex(row, col, form->dots.Width())).center();
    }

    bool GridShowsDotsAtSize() const {
        const DotMatrix& dots = form->dots;
        if (form->picFrame->CellCount() != dots.Width() * dots.Height()) {
            return false;
        }
        for (int r = 0; r < dots.Height(); ++r) {
            for (int c = 0; c < dots.Width(); ++c) {
                if (form->picFrame->Cell(CellIndex(r, c, dots.Width())).fillColor !=
                    CellColor(form->palette, form->colorIndex, dots.Get(r, c))) {
                    return false;
                }
            }
        }
        return true;
    }

    // Reads the output box back and takes the first picture.
    bool ReadOutputBack() {
        return test::WithReadDialog(
            form.get(), [this] { form->Menu()->mnuReadOutput->trigger(); },
            [](ReadTableDialog& dialog) { dialog.accept(); });
    }

    QString openPath;
};

// Each size: the character's glyph from its source, the grid of its cells in the designed
// area, a dot toggled under the pointer, the extract of the edited dots in two lines, and the
// table read back to the same dots at the same size.
TEST_F(SizeTest, EverySizeTypedEditedExtractedAndReadBack) {
    struct Case {
        const char* name;
        int size;
        bool halfWidth;
        const char* character;
        GlyphGeometry geometry;
        std::function<std::optional<DotMatrix>()> expected;
    };
    RenderStyle chinese;  // neither wide nor bold
    chinese.bold = false;
    RenderStyle latin;
    latin.bold = true;
    latin.wide = true;
    RenderStyle latinHalf;
    latinHalf.bold = true;
    const auto drawn = [](const char* text, RenderStyle style, GlyphGeometry geometry) {
        return [=] {
            GlyphRenderer renderer(geometry.height);
            return renderer.Draw(QString::fromUtf8(text), style, geometry);
        };
    };
    const Case cases[] = {
        {"12 x 12 from HZK12",
         12,
         false,
         "字",
         {12, 12},
         [] { return BuiltGlyph("HZK12.dat", kZi); }},
        {"16 x 16 from HZK16",
         16,
         false,
         "字",
         {16, 16},
         [] { return BuiltGlyph("HZK16.dat", kZi); }},
        {"24 x 24 from HZK24",
         24,
         false,
         "字",
         {24, 24},
         [] { return BuiltGlyph("HZK24.dat", kZi); }},
        {"32 x 32 drawn", 32, false, "字", {32, 32}, drawn("字", chinese, {32, 32})},
        {"A at 24 x 24 drawn bold and wide", 24, false, "A", {24, 24}, drawn("A", latin, {24, 24})},
        {"6 x 12 from ASC12", 12, true, "A", {6, 12}, [] { return BuiltGlyph("ASC12.dat", 'A'); }},
        {"8 x 16 from ASC16", 16, true, "A", {8, 16}, [] { return BuiltGlyph("ASC16.dat", 'A'); }},
        {"12 x 24 from ASC24",
         24,
         true,
         "A",
         {12, 24},
         [] { return BuiltGlyph("ASC24.dat", 'A'); }},
        {"16 x 32 drawn", 32, true, "A", {16, 32}, drawn("A", latinHalf, {16, 32})},
        {"GB2312 at half-width 24 stays full-width",
         24,
         true,
         "字",
         {24, 24},
         [] { return BuiltGlyph("HZK24.dat", kZi); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChooseSize(c.size, c.halfWidth);
        EXPECT_EQ(form->glyphSize, c.size);
        EXPECT_EQ(form->halfWidth, c.halfWidth);
        test::TypeOver(form->txtInput, QString::fromUtf8(c.character));
        const std::optional<DotMatrix> expected = c.expected();
        ASSERT_TRUE(expected.has_value());
        EXPECT_EQ(form->dots.Geometry(), c.geometry);
        EXPECT_EQ(form->dots, *expected);
        EXPECT_TRUE(GridShowsDotsAtSize());

        // One pitch of whole pixels, at least 8, the cells centred in the designed area.
        const GridPlacement placement = PlaceGrid(c.geometry, 240, 120, 4080, 15);
        EXPECT_EQ(form->cellWidth, placement.pitch);
        EXPECT_GE(form->cellWidth, 8 * 15);
        EXPECT_EQ(form->picFrame->Cell(0).left, placement.left);
        EXPECT_EQ(form->picFrame->Cell(0).top, placement.top);
        const CellRecord& last = form->picFrame->Cell(form->picFrame->CellCount() - 1);
        EXPECT_EQ(last.left + last.width - 240, 4080 - (placement.left - 240));
        EXPECT_EQ(last.top + last.height - 120, 4080 - (placement.top - 120));

        // The top-right dot toggled under the pointer, then extracted in C51 "竖排".
        const int col = c.geometry.width - 1;
        const bool before = form->dots.Get(0, col);
        Click(form->picFrame, Qt::LeftButton, CellCentreAt(0, col));
        EXPECT_NE(form->dots.Get(0, col), before);
        const DotMatrix edited = form->dots;
        form->optMode[4]->click();
        form->optASM_C51[1]->click();
        Click(form->cmdOK);
        const TableLayout layout{ScanMode::kModeColumns};
        EXPECT_EQ(form->txtOutput->Text(), QString::fromStdString(FormatTable(
                                               EncodeLayout(edited, layout), OutputSyntax::kC51)));
        EXPECT_EQ(form->txtOutput->Text().count(QStringLiteral("\r\n")), 1);
        EXPECT_EQ(form->dots, edited);  // the extract keeps the edits

        // Read back from another layout: the same dots, size and scan mode again.
        form->optMode[0]->click();
        ASSERT_TRUE(ReadOutputBack());
        EXPECT_EQ(form->dots, edited);
        EXPECT_EQ(form->glyphSize, c.size);
        EXPECT_TRUE(form->optMode[4]->isChecked());
        EXPECT_TRUE(GridShowsDotsAtSize());
        form->optASM_C51[0]->click();
    }
}

// A table the window has just extracted reads back to the glyph it shows, in every scan mode,
// also at a size with no library, whose glyphs are drawn and which no candidate of the set
// names: the input box's own glyph then stands for the character.
TEST_F(SizeTest, AnExtractReadsBackToItsGlyphInEveryScanMode) {
    struct Case {
        int size;
        bool halfWidth;
        const char* character;
    };
    const Case cases[] = {{12, false, "字"}, {24, false, "字"}, {32, false, "字"}, {32, true, "A"}};
    for (const Case& c : cases) {
        ChooseSize(c.size, c.halfWidth);
        for (std::size_t mode = 0; mode < 6; ++mode) {
            SCOPED_TRACE(std::to_string(c.size) + (c.halfWidth ? " half-width" : "") + ", mode " +
                         std::to_string(mode));
            // Typed each time: a table read back leaves the input box empty.
            test::TypeOver(form->txtInput, QString::fromUtf8(c.character));
            const DotMatrix shown = form->dots;
            form->optMode[mode]->click();
            Click(form->cmdOK);
            ASSERT_TRUE(ReadOutputBack());
            EXPECT_EQ(form->dots, shown) << form->dots.ToArt();
            EXPECT_TRUE(form->optMode[mode]->isChecked());
        }
        form->optMode[0]->click();
    }
}

// A table of another size than the window's is read at the size its values give, which the
// window then edits.
TEST_F(SizeTest, ATableOfAnotherSizeSelectsItsSize) {
    ChooseSize(24, false);
    test::TypeOver(form->txtInput, QString::fromUtf8("字"));
    Click(form->cmdOK);
    const DotMatrix zi24 = form->dots;
    ChooseSize(16, false);
    ASSERT_EQ(form->dots.Geometry(), kGlyph);
    ASSERT_TRUE(ReadOutputBack());  // the 72 values of the 24 x 24 table
    EXPECT_EQ(form->glyphSize, 24);
    EXPECT_EQ(form->dots, zi24);
    EXPECT_TRUE(form->Menu()->mnuSize[2]->isChecked());
}

// A change of size is one step: undo puts the size and its dots back, redo the new ones.
TEST_F(SizeTest, AChangeOfSizeIsOneUndoStep) {
    test::TypeOver(form->txtInput, QString::fromUtf8("字"));
    Click(form->lblReverse);
    const DotMatrix inverted16 = form->dots;
    const int steps = form->History()->Stack()->count();
    ChooseSize(24, false);
    EXPECT_EQ(form->History()->Stack()->count(), steps + 1);
    EXPECT_EQ(form->dots, *BuiltGlyph("HZK24.dat", kZi));  // reloaded at the new size
    form->Menu()->mnuUndo->trigger();
    EXPECT_EQ(form->glyphSize, 16);
    EXPECT_EQ(form->dots, inverted16);
    EXPECT_TRUE(form->Menu()->mnuSize[1]->isChecked());
    EXPECT_EQ(form->picFrame->CellCount(), 256);
    EXPECT_EQ(form->picFrame->Cell(0).left, 240);
    EXPECT_EQ(form->cellWidth, 255);
    form->Menu()->mnuRedo->trigger();
    EXPECT_EQ(form->glyphSize, 24);
    EXPECT_TRUE(form->Menu()->mnuSize[2]->isChecked());
    EXPECT_EQ(form->dots.Geometry(), FullWidthGlyph(24));
    EXPECT_TRUE(GridShowsDotsAtSize());
}

// The edits at 32 x 32, and a turn of a half-width glyph, which lays it on its side: 8 x 16
// becomes 16 x 8, and the grid with it.
TEST_F(SizeTest, EditsAtOtherSizes) {
    ChooseSize(32, false);
    test::TypeOver(form->txtInput, QString::fromUtf8("字"));
    DotMatrix expected = form->dots;
    Click(form->cmdRotateRight);
    expected.RotateRight();
    EXPECT_EQ(form->dots, expected);
    Click(form->lblReverse);
    expected.InvertDots();
    EXPECT_EQ(form->dots, expected);
    Click(form->lblReverse);
    expected.InvertDots();
    for (ClickLabel* arrow : {form->ImageLeft, form->ImageUp, form->ImageRight, form->ImageDown}) {
        Click(arrow);
    }
    expected.ShiftLeft();
    expected.ShiftUp();
    expected.ShiftRight();
    expected.ShiftDown();
    EXPECT_EQ(form->dots, expected);
    EXPECT_TRUE(GridShowsDotsAtSize());

    ChooseSize(16, true);
    test::TypeOver(form->txtInput, QStringLiteral("A"));
    ASSERT_EQ(form->dots.Geometry(), (GlyphGeometry{8, 16}));
    Click(form->cmdRotateLeft);
    EXPECT_EQ(form->dots.Geometry(), (GlyphGeometry{16, 8}));
    EXPECT_EQ(form->picFrame->CellCount(), 128);
    EXPECT_EQ(form->cellWidth, 255);
    EXPECT_TRUE(GridShowsDotsAtSize());
}

// The animation lights each cell of a grid of another size in the order its scan mode packs
// the dots there; one pass lights every cell once.
TEST_F(SizeTest, TheAnimationWalksTheScanOrderAtTheSize) {
    for (const int size : {12, 24, 32}) {
        SCOPED_TRACE(size);
        ChooseSize(size, false);
        for (const ScanMode mode : {ScanMode::kModeCADB, ScanMode::kModeColumnsSplit}) {
            form->optMode[static_cast<std::size_t>(ScanModeIndex(mode))]->click();
            Click(form->CmdLook);
            const std::uint32_t lit = LitColor(form->palette, form->colorIndex);
            const std::vector<int> order = ScanOrder(FullWidthGlyph(size), mode);
            ASSERT_EQ(order.size(), static_cast<std::size_t>(size * size));
            for (std::size_t t = 0; t < order.size(); ++t) {
                ASSERT_NE(form->picFrame->Cell(order[t]).fillColor, lit) << t;
                form->Timer1_Timer();
                ASSERT_EQ(form->picFrame->Cell(order[t]).fillColor, lit) << t;
            }
            form->StopAnimation();
        }
    }
}

// A press lands in the cell under the pointer at every size, at the cell's first and last
// pixel: run at QT_SCALE_FACTOR 1 here, and at 1.5 and 2 by PressesLandAtEveryScale.
TEST_F(SizeTest, PressesLandInTheCellUnderThePointer) {
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
        EXPECT_DOUBLE_EQ(form->picFrame->devicePixelRatioF(),
                         qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
    }
    for (const int size : kWindowGlyphSizes) {
        SCOPED_TRACE(size);
        ChooseSize(size, false);
        const int n = size;
        for (int row = 0; row < n; row += n - 1) {
            for (int col = 0; col < n; ++col) {
                const QRect r = form->picFrame->CellRect(CellIndex(row, col, n));
                for (const QPoint at : {r.topLeft(), r.bottomRight(), r.center()}) {
                    const DotMatrix before = form->dots;
                    Click(form->picFrame, Qt::LeftButton, at);
                    DotMatrix expected = before;
                    expected.ToggleDot(row, col);
                    ASSERT_EQ(form->dots, expected) << row << ", " << col;
                }
            }
        }
    }
}

TEST(SizeScales, PressesLandAtEveryScale) {
    for (const char* scale : {"1.5", "2"}) {
        SCOPED_TRACE(scale);
        test::ProcessOptions options;
        options.args = {
            QStringLiteral("--gtest_filter=SizeTest.PressesLandInTheCellUnderThePointer")};
        options.set = {{QStringLiteral("QT_SCALE_FACTOR"), QString::fromUtf8(scale)}};
        const test::ProcessResult run =
            test::RunProcess(QCoreApplication::applicationFilePath(), options);
        EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
        EXPECT_TRUE(run.out.contains("[  PASSED  ] 1 test")) << run.out.toStdString();
    }
}

// An HZK24 file in its original column form, opened from the menu and from the command line:
// its form and size are found, the window edits 24 x 24 glyphs from it (no other HZK24 is in
// the folders), names it in the 文件 menu and the About box, and reads tables back against it.
TEST_F(SizeTest, TheUsersColumnHzk24FromTheMenuAndTheCommandLine) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("HZK24S"));
    ASSERT_TRUE(WriteColumnsHzk24(path));
    const QString empty = dir.filePath(QStringLiteral("nothing"));
    ASSERT_TRUE(QDir().mkpath(empty));

    const std::function<void(Form1&)> opens[] = {
        [&](Form1& window) {
            openPath = path;
            window.Menu()->mnuOpenLibrary->trigger();
        },
        [&](Form1& window) {
            WindowArguments arguments;
            QString error;
            ASSERT_TRUE(
                ParseWindowArguments({QStringLiteral("kestrova"), QStringLiteral("--library"), path,
                                      QStringLiteral("--preset"), QStringLiteral("ssd1306")},
                                     arguments, error))
                << error.toStdString();
            ApplyWindowArguments(window, arguments);
            EXPECT_EQ(window.SelectedLayout(), FindPreset("ssd1306")->layout);
        },
    };
    for (std::size_t i = 0; i < std::size(opens); ++i) {
        SCOPED_TRACE(i == 0 ? "menu" : "command line");
        form = std::make_unique<Form1>();
        form->Load();
        form->libraryFolders = {empty};
        opens[i](*form);
        EXPECT_TRUE(messages.empty());
        ASSERT_TRUE(form->openLibrary.has_value());
        EXPECT_EQ(form->openLibrary->form->name, "HZK24S");
        EXPECT_EQ(form->glyphSize, 24);
        EXPECT_TRUE(form->Menu()->mnuLibrary->isVisible());
        EXPECT_FALSE(form->Menu()->mnuLibrary->isEnabled());
        EXPECT_EQ(form->Menu()->mnuLibrary->text(),
                  QString::fromUtf8("HZK24S：24 × 24 点阵（HZK24S，按列，自 B0A1 起）"));
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Kestrova"));

        test::TypeOver(form->txtInput, QString::fromUtf8("字"));
        EXPECT_EQ(form->dots, *BuiltGlyph("HZK24.dat", kZi));
        Click(form->ImageDown);
        const DotMatrix edited = form->dots;
        Click(form->cmdOK);
        ASSERT_TRUE(ReadOutputBack());
        EXPECT_EQ(form->dots, edited);

        form->Menu()->mnuAbout->trigger();
        ASSERT_FALSE(messages.empty());
        EXPECT_TRUE(messages.back().text.contains(path));
        messages.clear();
    }
}

// Files the window does not edit, or that are no library, are refused with a message that
// says why; the size, the dots and the open library stay as they were.
TEST_F(SizeTest, FilesThatAreRefusedChangeNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A file of a size's HZK form whose 一 (D2BB) is the bar the form's probe looks for, or
    // of any size, all clear.
    const auto write = [&](const char* name, qsizetype bytes, int side = 0) {
        QByteArray data(bytes, '\0');
        if (side > 0) {
            const GlyphGeometry g = FullWidthGlyph(side);
            DotMatrix bar(g);
            for (int c = 0; c < side; ++c) {
                bar.Set(side / 2, c, true);
            }
            const std::vector<std::uint8_t> record = PackRows(bar);
            const qsizetype at = ((0xD2 - 0xA1) * 94 + (0xBB - 0xA1)) * g.RecordSize();
            data.replace(at, static_cast<qsizetype>(record.size()),
                         QByteArray(reinterpret_cast<const char*>(record.data()),
                                    static_cast<qsizetype>(record.size())));
        }
        QFile file(dir.filePath(QString::fromUtf8(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        return file.fileName();
    };
    struct Case {
        const char* name;
        QString path;
        const char* says;
    };
    const Case cases[] = {
        {"HZK14, a size the window does not edit", write("HZK14", 8836 * 28, 14), "14 × 14"},
        {"HZK40", write("HZK40", 8836 * 200, 40), "40 × 40"},
        {"HZK48", write("HZK48", 8836 * 288, 48), "48 × 48"},
        {"a size of no form", write("font.bin", 1000), "1,000"},
        {"a folder", dir.path(), "font"},
        {"nothing there", dir.filePath(QStringLiteral("missing")), "missing"},
    };
    test::TypeOver(form->txtInput, QString::fromUtf8("字"));
    const DotMatrix shown = form->dots;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        openPath = c.path;
        form->Menu()->mnuOpenLibrary->trigger();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_FALSE(messages[0].text.contains(QLatin1Char('\n')));
        EXPECT_EQ(test::EnglishWords(messages[0].text, c.path), QStringList())
            << messages[0].text.toStdString();
        if (QString::fromUtf8(c.says) != QStringLiteral("font")) {
            EXPECT_TRUE(messages[0].text.contains(QString::fromUtf8(c.says)))
                << messages[0].text.toStdString();
        }
        EXPECT_FALSE(form->openLibrary.has_value());
        EXPECT_FALSE(form->Menu()->mnuLibrary->isVisible());
        EXPECT_EQ(form->glyphSize, 16);
        EXPECT_EQ(form->dots, shown);
    }
}

// Each library file a size of the window reads selects that size (an ASC file half-width
// characters too), and the next character comes from it.
TEST_F(SizeTest, AnOpenedLibrarySelectsItsSize) {
    struct Case {
        const char* file;
        int size;
        bool halfWidth;
        const char* character;
        int code;
    };
    const Case cases[] = {
        {"HZK12.dat", 12, false, "字", kZi},
        {"ASC24.dat", 24, true, "A", 'A'},
        {"HZK16.dat", 16, true, "字", kZi},  // half-width characters stay chosen
        {"ASC12.dat", 12, true, "A", 'A'},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    form->libraryFolders = {dir.path()};  // no library but the ones opened
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        openPath = dir.filePath(QStringLiteral("my-") + QString::fromUtf8(c.file));
        ASSERT_TRUE(
            QFile::copy(QDir(BuiltLibraryDir()).filePath(QString::fromUtf8(c.file)), openPath));
        form->Menu()->mnuOpenLibrary->trigger();
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(form->glyphSize, c.size);
        EXPECT_EQ(form->halfWidth, c.halfWidth);
        test::TypeOver(form->txtInput, QString::fromUtf8(c.character));
        EXPECT_EQ(form->dots, *BuiltGlyph(c.file, c.code));
        EXPECT_TRUE(form->Menu()->mnuLibrary->text().startsWith(QStringLiteral("my-")));
    }
}

// 导出字符串 writes the glyphs at the window's size, from its libraries: the file it saves is
// kestrova-table's with the same size, half-width choice and libraries.
TEST_F(SizeTest, TheExportDialogWritesAtTheWindowsSize) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const bool half : {false, true}) {
        SCOPED_TRACE(half);
        ChooseSize(24, half);
        form->Menu()->mnuExport->trigger();
        auto* dialog = form->findChild<ExportDialog*>();
        ASSERT_NE(dialog, nullptr);
        dialog->txtText->setText(QString::fromUtf8("字A"));
        const QString mine =
            dir.filePath(half ? QStringLiteral("half.c") : QStringLiteral("full.c"));
        savePath = mine;
        Click(dialog->cmdSave);
        EXPECT_TRUE(messages.empty());
        dialog->close();
        delete dialog;

        const QString theirs = mine + QStringLiteral(".tool");
        test::ProcessOptions options;
        options.args = {QStringLiteral("--library"),
                        BuiltLibraryDir(),
                        QStringLiteral("--size"),
                        QStringLiteral("24"),
                        QStringLiteral("--format"),
                        QStringLiteral("c"),
                        QStringLiteral("--index"),
                        QStringLiteral("gb2312"),
                        QStringLiteral("--art"),
                        QStringLiteral("--output"),
                        theirs};
        if (half) {
            options.args << QStringLiteral("--half-width");
        }
        options.args << QStringLiteral("--") << QString::fromUtf8("字A");
        const test::ProcessResult run =
            test::RunProcess(QStringLiteral(KESTROVA_TABLE_EXE), options);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        QFile a(mine);
        QFile b(theirs);
        ASSERT_TRUE(a.open(QIODevice::ReadOnly));
        ASSERT_TRUE(b.open(QIODevice::ReadOnly));
        const QByteArray written = a.readAll();
        EXPECT_EQ(written, b.readAll());
        EXPECT_TRUE(written.contains("24")) << written.toStdString();
    }
}

// The program takes the options: --help lists them, a size it does not edit stops it before a
// window opens, and the HZK24 file of columns with a size and a preset starts the window (the
// start-up probe ends the run at its first paint; a message box would hold it).
TEST(WindowProgram, TakesItsOptions) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString library = dir.filePath(QStringLiteral("HZK24S"));
    ASSERT_TRUE(WriteColumnsHzk24(library));
    // A runtime folder of the run's own, as Qt wants it, so that it says nothing of it.
    const QString runtime = dir.filePath(QStringLiteral("runtime"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    ASSERT_TRUE(QFile::setPermissions(
        runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    struct Case {
        const char* name;
        QStringList args;
        int exitCode;
        const char* out;
        const char* err;
    };
    const Case cases[] = {
        {"help", {QStringLiteral("--help")}, 0, "--library FILE", ""},
        {"size 20",
         {QStringLiteral("--size"), QStringLiteral("20")},
         2,
         "",
         "kestrova: --size 20: the window edits glyphs of 12, 16, 24, 32 dots\n"},
        {"library, size and preset",
         {QStringLiteral("--library"), library, QStringLiteral("--size"), QStringLiteral("24"),
          QStringLiteral("--preset"), QStringLiteral("ssd1306")},
         0,
         "kestrova-startup",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ProcessOptions options;
        options.args = c.args;
        options.set = {{QStringLiteral("KESTROVA_STARTUP_PROBE"), QStringLiteral("1")},
                       {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")},
                       {QStringLiteral("XDG_RUNTIME_DIR"), runtime}};
        options.workDir = dir.path();
        options.timeoutMs = 60000;
        const test::ProcessResult run =
            test::RunProcess(QStringLiteral(KESTROVA_WINDOW_EXE), options);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        EXPECT_TRUE(run.out.contains(c.out)) << run.out.toStdString();
        EXPECT_EQ(run.err, QByteArray(c.err));
    }
}

TEST(WindowArgumentsTest, RefusedArguments) {
    struct Case {
        QStringList args;
        const char* says;
    };
    const Case cases[] = {
        {{QStringLiteral("--size"), QStringLiteral("20")}, "12, 16, 24, 32"},
        {{QStringLiteral("--size")}, "needs a value"},
        {{QStringLiteral("--preset"), QStringLiteral("nope")}, "ssd1306"},
        {{QStringLiteral("--colour")}, "unknown option --colour"},
        // A refusal is one line whatever the argument holds.
        {{QStringLiteral(".-size\n\n=16")}, "unknown option .-size\\x0a\\x0a=16;"},
        {{QStringLiteral("--preset=a\tb")}, "--preset a\\x09b: no such preset"},
    };
    for (const Case& c : cases) {
        WindowArguments parsed;
        QString error;
        EXPECT_FALSE(
            ParseWindowArguments(QStringList{QStringLiteral("kestrova")} + c.args, parsed, error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.says))) << error.toStdString();
        EXPECT_FALSE(error.contains(QLatin1Char('\n'))) << error.toStdString();
    }
    WindowArguments parsed;
    QString error;
    ASSERT_TRUE(ParseWindowArguments({QStringLiteral("kestrova"), QStringLiteral("--size=32"),
                                      QStringLiteral("--preset"), QStringLiteral("hzk16")},
                                     parsed, error));
    EXPECT_EQ(parsed.size, 32);
    EXPECT_EQ(parsed.preset, FindPreset("hzk16"));
}

}  // namespace
}  // namespace kestrova
