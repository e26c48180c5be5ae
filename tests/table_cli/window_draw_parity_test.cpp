// The window drawing with a face, an em and an offset of the options menu gives the glyphs
// kestrova-table gives with the same --font, --font-file, --font-size, --offset and --draw-all,
// at every size the window edits.

#include <QTest>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "render/glyph_renderer.h"
#include "support/qt_support.h"
#include "tool_fixture.h"
#include "window/form1.h"

namespace kestrova {
namespace {

const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Chinese (from a library unless drawn too), Latin, a digit, punctuation of both widths, a GBK
// character outside GB2312 and a space: for the faces that cover Chinese.
const QString kMixed = QString::fromUtf8("中A啊7g,。丂 W");
// For a Latin face, which has no glyph to draw a character outside GB2312 with: Chinese
// from the library, Latin, a digit, punctuation and a space.
const QString kLatinFace = QString::fromUtf8("中A7g,。 W");

QString BuiltLibraryDir() {
    return QString::fromUtf8(KESTROVA_BUILT_LIBRARY_DIR);
}

struct DrawParityCase {
    const char* name;
    int size;
    bool halfWidth;
    DrawSettings settings;
    QStringList args;
    QString text;
};

DrawSettings Settings(std::string family, std::string file, int pixelSize, int x, int y,
                      bool drawAll) {
    DrawSettings settings;
    settings.face = {std::move(family), std::move(file)};
    settings.pixelSize = pixelSize;
    settings.offsetX = x;
    settings.offsetY = y;
    settings.drawAll = drawAll;
    return settings;
}

class WindowDrawParityTest : public ToolTest {};

TEST_F(WindowDrawParityTest, TheWindowDrawsAsTheToolWithTheSameSettings) {
    const DrawParityCase cases[] = {
        {"DejaVu Sans, an em of 12, 2 right and 2 down",
         16,
         false,
         Settings("DejaVu Sans", "", 12, 2, 2, false),
         {"--font", "DejaVu Sans", "--font-size", "12", "--offset", "2,2"},
         kLatinFace},
        {"AR PL UMing TW, Chinese drawn too",
         16,
         false,
         Settings("AR PL UMing TW", "", 0, 0, 0, true),
         {"--font", "AR PL UMing TW", "--draw-all"},
         kMixed},
        {"the default face, an em of 20, 2 left and 3 up, at 24",
         24,
         false,
         Settings("", "", 20, -2, -3, false),
         {"--size", "24", "--font-size", "20", "--offset=-2,-3"},
         kMixed},
        {"a font file, half-width at 12",
         12,
         true,
         Settings("", kDejaVu, 0, 0, 1, false),
         {"--size", "12", "--half-width", "--font-file", kDejaVu, "--offset", "0,1"},
         kLatinFace},
        {"AR PL UMing CN, everything drawn, an em of 24, 1 right, at 32",
         32,
         false,
         Settings("AR PL UMing CN", "", 24, 1, 0, true),
         {"--size", "32", "--font", "AR PL UMing CN", "--font-size", "24", "--offset", "1,0",
          "--draw-all"},
         kMixed},
        {"DejaVu Sans half-width at 16, an em of 14",
         16,
         true,
         Settings("DejaVu Sans", "", 14, 0, 0, false),
         {"--half-width", "--font", "DejaVu Sans", "--font-size", "14"},
         kLatinFace},
    };
    platform::SetMessageHook([](const platform::MessageRequest& r) {
        ADD_FAILURE() << "message box: " << r.text.toStdString();
    });
    Form1 form;
    form.libraryFolders = {BuiltLibraryDir()};
    form.Load();
    for (const DrawParityCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<QString> characters;
        for (qsizetype i = 0; i < c.text.size(); i += FirstCharacter(c.text.mid(i)).size()) {
            characters.push_back(FirstCharacter(c.text.mid(i)));
        }
        const RunResult run =
            RunTool(QStringList{"--library", BuiltLibraryDir(), "--format", "table"} + c.args +
                    QStringList{c.text});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        const std::vector<QByteArray> blocks = TableBlocks(run.out);
        ASSERT_EQ(blocks.size(), characters.size());

        form.SelectGlyphSize(c.size, c.halfWidth);
        ASSERT_TRUE(form.SelectDrawSettings(c.settings));
        for (std::size_t i = 0; i < characters.size(); ++i) {
            SCOPED_TRACE(characters[i].toStdString());
            test::TypeOver(form.txtInput, characters[i]);
            QTest::mouseClick(form.cmdOK, Qt::LeftButton);
            EXPECT_EQ(blocks[i], form.txtOutput->Text().toUtf8());
        }
        // Back to the window's own drawing, so that every case starts from it.
        ASSERT_TRUE(form.SelectDrawSettings({}));
    }
    form.close();
    platform::SetMessageHook({});
}

// Each setting changes the tool's glyphs, so that the comparison above is between glyphs the
// settings made: an em, an offset and a Latin face move the Latin letter; drawing Chinese too,
// in the Ming face that also stands in for "宋体", changes the Chinese one alone.
TEST_F(WindowDrawParityTest, EachSettingChangesTheToolsGlyphs) {
    const QStringList common = {"--library", BuiltLibraryDir(), "--format", "table"};
    const RunResult plain = RunTool(common + QStringList{QString::fromUtf8("中A")});
    ASSERT_EQ(plain.exitCode, 0) << plain.err.toStdString();
    const std::vector<QByteArray> reference = TableBlocks(plain.out);
    ASSERT_EQ(reference.size(), 2u);
    const struct {
        const char* name;
        QStringList args;
        bool chineseChanges;
        bool latinChanges;
    } cases[] = {
        {"an em", {"--font-size", "12"}, false, true},
        {"an offset", {"--offset", "1,1"}, false, true},
        {"a face", {"--font", "DejaVu Sans"}, false, true},
        {"Chinese drawn", {"--draw-all", "--font", "AR PL UMing TW"}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult run = RunTool(common + c.args + QStringList{QString::fromUtf8("中A")});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const std::vector<QByteArray> blocks = TableBlocks(run.out);
        ASSERT_EQ(blocks.size(), 2u);
        EXPECT_EQ(blocks[0] != reference[0], c.chineseChanges);
        EXPECT_EQ(blocks[1] != reference[1], c.latinChanges);
    }
}

}  // namespace
}  // namespace kestrova
