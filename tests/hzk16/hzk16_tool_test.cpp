// The kestrova-hzk16 executable, run as a user runs it: exit status, its one-line messages and
// the files it leaves.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <functional>
#include <string>
#include <utility>

#include "bdf_fixture.h"
#include "build_info.h"

namespace kestrova {
namespace {

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

ToolRun RunTool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(KESTROVA_HZK16_TOOL), arguments);
    ToolRun run;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        return run;
    }
    run.status = process.exitCode();
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

bool IsOneLine(const std::string& text) {
    return !text.empty() && text.back() == '\n' && text.find('\n') == text.size() - 1;
}

BdfFont SmallFont(std::string registry = "GB2312.1980", std::string encoding = "0") {
    BdfFont font;
    font.registry = std::move(registry);
    font.encoding = std::move(encoding);
    font.glyphs = {{0x3021, {"#.#", ".#."}, 1, -1}};
    return font;
}

class Hzk16Tool : public ::testing::Test {
  protected:
    QString Path(const QString& name) const { return dir_.filePath(name); }
    // The names in the test's folder, hidden ones too, sorted and joined by spaces.
    std::string Entries() const {
        QStringList names =
            QDir(dir_.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        names.sort();
        return names.join(' ').toStdString();
    }

    QTemporaryDir dir_;
};

TEST_F(Hzk16Tool, WritesTheWholeLibraryQuietly) {
    ASSERT_TRUE(WriteBdf(Path("gb.bdf").toStdString(), SmallFont()));
    const ToolRun run = RunTool({Path("gb.bdf"), Path("HZK16.dat")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(QFileInfo(Path("HZK16.dat")).size(), 282752);
    EXPECT_EQ(Entries(), "HZK16.dat gb.bdf");
}

// Every refusal: status 1, one line that names the cause, and no output file.
TEST_F(Hzk16Tool, RefusesWithOneLineAndNoOutput) {
    struct Case {
        const char* name;
        std::function<bool(const std::string& path)> makeFont;  // nothing written when empty
        const char* message;
    };
    const Case cases[] = {
        {"missing font", {}, "font not found: "},
        {"not a font",
         [](const std::string& path) {
             QFile file(QString::fromStdString(path));
             return file.open(QIODevice::WriteOnly) && file.write("hello\n") == 6;
         },
         "not a font FreeType reads"},
        {"12 pixels high",
         [](const std::string& path) {
             BdfFont font = SmallFont();
             font.pixelSize = 12;
             font.ascent = 10;
             return WriteBdf(path, font);
         },
         "the font is 12 pixels high; a 16-pixel font is needed"},
        {"no usable encoding",
         [](const std::string& path) { return WriteBdf(path, SmallFont("KOI8", "R")); },
         "no usable encoding (charset KOI8-R; GB2312.1980-0 or ISO10646 is needed)"},
        {"glyph does not fit",
         [](const std::string& path) {
             BdfFont font = SmallFont();
             font.glyphs.push_back({0x7E7E, {"#"}, 0, 14});
             return WriteBdf(path, font);
         },
         "glyph 0x7E7E does not fit the 16 x 16 cell"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString font = Path(QString("font-%1.bdf").arg(c.name).replace(' ', '-'));
        if (c.makeFont) {
            ASSERT_TRUE(c.makeFont(font.toStdString()));
        }
        const QString output = Path("HZK16.dat");
        const ToolRun run = RunTool({font, output});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(IsOneLine(run.err)) << run.err;
        EXPECT_EQ(run.err.rfind("kestrova-hzk16: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(QFileInfo::exists(output));
    }
}

TEST_F(Hzk16Tool, FailedRunKeepsTheOldFile) {
    BdfFont font = SmallFont();
    font.glyphs.push_back({0x7E7E, {"#"}, -1, 0});
    ASSERT_TRUE(WriteBdf(Path("big.bdf").toStdString(), font));
    QFile old(Path("HZK16.dat"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old library");
    old.close();

    const ToolRun run = RunTool({Path("big.bdf"), Path("HZK16.dat")});
    EXPECT_EQ(run.status, 1);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old library");
}

TEST_F(Hzk16Tool, UnwritableOutputLeavesNoFileBehind) {
    ASSERT_TRUE(WriteBdf(Path("gb.bdf").toStdString(), SmallFont()));
    ASSERT_TRUE(QDir(dir_.path()).mkdir("out"));
    ASSERT_EQ(::mkfifo(Path("pipe").toLocal8Bit().constData(), 0600), 0);
    struct Case {
        const char* name;
        QString output;
    };
    const Case cases[] = {
        {"a folder", Path("out")},
        // A rename would swap the pipe for a plain file.
        {"a named pipe", Path("pipe")},
        {"in a missing folder", Path("missing/HZK16.dat")},
        {"in a plain file", Path("gb.bdf/HZK16.dat")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = RunTool({Path("gb.bdf"), c.output});
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(IsOneLine(run.err)) << run.err;
        EXPECT_EQ(run.err.rfind("kestrova-hzk16: cannot write " + c.output.toStdString(), 0), 0u)
            << run.err;
        EXPECT_EQ(Entries(), "gb.bdf out pipe");
        EXPECT_TRUE(QDir(Path("out")).isEmpty());
        struct stat pipe {};
        EXPECT_EQ(::stat(Path("pipe").toLocal8Bit().constData(), &pipe), 0);
        EXPECT_TRUE(S_ISFIFO(pipe.st_mode));
    }
}

TEST_F(Hzk16Tool, HelpVersionAndUsage) {
    struct Case {
        QStringList arguments;
        int status;
        const char* out;  // start of standard output
        const char* err;  // start of standard error
    };
    const Case cases[] = {
        {{"--help"}, 0, "Usage: kestrova-hzk16 FONT OUTPUT\n", ""},
        {{"-h"}, 0, "Usage: kestrova-hzk16 FONT OUTPUT\n", ""},
        {{"--version"}, 0, "kestrova-hzk16 ", ""},
        {{}, 2, "", "kestrova-hzk16: expects a FONT and an OUTPUT (try --help)\n"},
        {{"only-one"}, 2, "", "kestrova-hzk16: expects a FONT and an OUTPUT (try --help)\n"},
        {{"--frobnicate"}, 2, "", "kestrova-hzk16: unknown option --frobnicate (try --help)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const ToolRun run = RunTool(c.arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out.rfind(c.out, 0), 0u) << run.out;
        EXPECT_EQ(run.err, c.err);
    }
    EXPECT_EQ(RunTool({"--version"}).out, std::string("kestrova-hzk16 ") + kVersion + "\n");
}

}  // namespace
}  // namespace kestrova
