#include <QTest>
#include <bit>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "glyph/char_code.h"
#include "platform/desktop.h"
#include "render/glyph_renderer.h"
#include "support/qt_support.h"
#include "table/table_layout.h"
#include "tool_fixture.h"
#include "window/form1.h"
#include "window/window_menu.h"

namespace kestrova {
namespace {

// Chinese from the library, Latin, a digit, punctuation of both widths, a GBK character
// outside GB2312 (drawn and sampled like a Latin one) and a space.
const QString kMixed = QString::fromUtf8("中A啊7g,。丂 W");

struct StyleArgs {
    std::optional<bool> bold, italic, underline, strikeOut, wide;
};

struct ParityCase {
    const char* name;
    StyleArgs style;
    int mode;
    int syntax;
    QStringList args;
};

// The window with one character typed, the five boxes set as the tool is asked to set them
// (or left as the input box's policy sets them), the scan mode and syntax chosen, extracted.
QByteArray WindowExtract(Form1& form, const QString& ch, const ParityCase& c) {
    test::TypeOver(form.txtInput, ch);
    EXPECT_EQ(form.txtInput->text(), ch);
    if (c.style.wide) {
        form.chkWH->setChecked(*c.style.wide);
    }
    if (c.style.bold) {
        form.chkBold->setChecked(*c.style.bold);
    }
    form.chkItalic->setChecked(c.style.italic.value_or(false));
    form.chkUnderline->setChecked(c.style.underline.value_or(false));
    form.chkStrikeThrough->setChecked(c.style.strikeOut.value_or(false));
    QTest::mouseClick(form.optMode[static_cast<std::size_t>(c.mode)], Qt::LeftButton);
    QTest::mouseClick(form.optASM_C51[static_cast<std::size_t>(c.syntax - 1)], Qt::LeftButton);
    QTest::mouseClick(form.cmdOK, Qt::LeftButton);
    return form.txtOutput->Text().toUtf8();
}

class WindowParityTest : public ToolTest {};

TEST_F(WindowParityTest, TableIsTheWindowsExtractOfEachCharacter) {
    const ParityCase cases[] = {
        {"defaults", {}, 0, 1, {}},
        {"thin italic, CA DB, C51",
         {false, true, std::nullopt, std::nullopt, std::nullopt},
         3,
         2,
         {"--no-bold", "--italic", "--mode", "CA DB", "--syntax", "c51"}},
        {"everything on, 竖排分离",
         {true, true, true, true, true},
         5,
         1,
         {"--bold", "--italic", "--underline", "--strike", "--wide", "--mode=竖排分离"}},
        {"narrow, BA DC, explicit no-forms",
         {std::nullopt, false, false, false, false},
         1,
         2,
         {"--no-wide", "--no-italic", "--no-underline", "--no-strike", "--mode", "1",
          "--syntax=C51"}},
        {"bold double-byte too, 竖排",
         {true, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
         4,
         1,
         {"--bold", "--mode", "竖排"}},
    };
    platform::SetMessageHook([](const platform::MessageRequest& r) {
        ADD_FAILURE() << "message box: " << r.text.toStdString();
    });
    std::vector<QString> characters;
    for (qsizetype i = 0; i < kMixed.size(); i += FirstCharacter(kMixed.mid(i)).size()) {
        characters.push_back(FirstCharacter(kMixed.mid(i)));
    }
    for (const ParityCase& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult run =
            RunTool(QStringList{"--library", LibraryFolder(), "--format", "table"} + c.args +
                    QStringList{kMixed});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        const std::vector<QByteArray> blocks = TableBlocks(run.out);
        ASSERT_EQ(blocks.size(), characters.size());

        Form1 form;
        form.libraryFolders = {LibraryFolder()};
        form.Load();
        for (std::size_t i = 0; i < characters.size(); ++i) {
            SCOPED_TRACE(characters[i].toStdString());
            EXPECT_EQ(blocks[i], WindowExtract(form, characters[i], c));
        }
        form.close();
    }
    platform::SetMessageHook({});
}

// Every display preset, and a preset overridden by an explicit option, chosen in the window's
// menu and on the command line: the same bytes for every character, in both syntaxes.
TEST_F(WindowParityTest, EveryPresetGivesTheWindowsBytes) {
    struct PresetCase {
        std::string name;
        QStringList args;
        // The window's steps: the preset's menu entry, then any change by hand.
        std::size_t preset;
        std::optional<std::size_t> bitOrder;
        std::optional<std::size_t> polarity;
    };
    std::vector<PresetCase> cases;
    const std::span<const DisplayPreset> presets = DisplayPresets();
    for (std::size_t i = 0; i < presets.size(); ++i) {
        cases.push_back({presets[i].shortName, {"--preset", presets[i].shortName}, i, {}, {}});
    }
    ASSERT_GE(presets.size(), 2u);
    // The explicit option wins, whichever side of the preset it is given on.
    cases.push_back({"ssd1306 with lit0 before it",
                     {"--polarity", "lit0", "--preset", presets[1].shortName},
                     1,
                     {},
                     1});
    cases.push_back({"hzk16 with lsb after it",
                     {"--preset", presets[0].shortName, "--bit-order=lsb"},
                     0,
                     1,
                     {}});
    platform::SetMessageHook([](const platform::MessageRequest& r) {
        ADD_FAILURE() << "message box: " << r.text.toStdString();
    });
    std::vector<QString> characters;
    for (qsizetype i = 0; i < kMixed.size(); i += FirstCharacter(kMixed.mid(i)).size()) {
        characters.push_back(FirstCharacter(kMixed.mid(i)));
    }
    Form1 form;
    form.libraryFolders = {LibraryFolder()};
    form.Load();
    for (const PresetCase& c : cases) {
        for (const int syntax : {1, 2}) {
            SCOPED_TRACE(c.name + (syntax == 1 ? ", asm" : ", c51"));
            const RunResult run = RunTool(
                QStringList{"--library", LibraryFolder(), "--syntax", syntax == 1 ? "asm" : "c51"} +
                c.args + QStringList{kMixed});
            ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
            const std::vector<QByteArray> blocks = TableBlocks(run.out);
            ASSERT_EQ(blocks.size(), characters.size());

            form.Menu()->mnuPreset[c.preset]->trigger();
            if (c.bitOrder) {
                form.Menu()->mnuBitOrder[*c.bitOrder]->trigger();
            }
            if (c.polarity) {
                form.Menu()->mnuPolarity[*c.polarity]->trigger();
            }
            const ScanMode mode = form.SelectedScanMode();
            for (std::size_t i = 0; i < characters.size(); ++i) {
                SCOPED_TRACE(characters[i].toStdString());
                ParityCase window{"", {}, ScanModeIndex(mode), syntax, {}};
                EXPECT_EQ(blocks[i], WindowExtract(form, characters[i], window));
            }
        }
    }
    form.close();
    platform::SetMessageHook({});
}

// Each of the fixture's glyphs reaches the table unchanged, and a drawn glyph has ink: the
// comparison above is between real glyphs, not between two empty ones.
TEST_F(WindowParityTest, LibraryGlyphsAndDrawnGlyphsAreReal) {
    const RunResult run = RunTool({"--library", LibraryFolder(), QString::fromUtf8("中啊。A丂 ")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const std::vector<QByteArray> blocks = TableBlocks(run.out);
    ASSERT_EQ(blocks.size(), 6u);
    const DotMatrix* library[] = {&kZhongGlyph, &kAhGlyph, &kFullStopGlyph};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::vector<std::uint8_t> expected = ScanBytes(*library[i], ScanMode::kModeABCD);
        EXPECT_EQ(TableBytes(blocks[i]),
                  std::vector<std::uint8_t>(expected.begin(), expected.end()));
    }
    auto lit = [](const QByteArray& block) {
        int bits = 0;
        for (const std::uint8_t b : TableBytes(block)) {
            bits += std::popcount(b);
        }
        return bits;
    };
    EXPECT_GT(lit(blocks[3]), 30);  // A
    EXPECT_GT(lit(blocks[4]), 10);  // 丂
    EXPECT_EQ(lit(blocks[5]), 0);   // a space draws no ink
}

}  // namespace
}  // namespace kestrova
