#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include "tool_fixture.h"

namespace kestrova {
namespace {

const QString kText = QString::fromUtf8("中A啊7g,。丂");

class ToolchainTest : public ToolTest {
  protected:
    // The glyphs of kText in a scan mode, as --format table gives them.
    std::vector<std::vector<std::uint8_t>> Glyphs(const QString& mode) {
        const RunResult run =
            RunTool({"--library", LibraryFolder(), "--syntax", "c51", "--mode", mode, kText});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        std::vector<std::vector<std::uint8_t>> glyphs;
        for (const QByteArray& block : TableBlocks(run.out)) {
            glyphs.push_back(TableBytes(block));
            EXPECT_EQ(glyphs.back().size(), 32u);
        }
        EXPECT_EQ(glyphs.size(), 8u);
        return glyphs;
    }

    static QByteArray Read(const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return file.readAll();
    }

    static std::vector<std::uint8_t> Slice(const std::map<int, std::uint8_t>& image, int at) {
        std::vector<std::uint8_t> bytes;
        for (int i = at; i < at + 32; ++i) {
            const auto it = image.find(i);
            bytes.push_back(it == image.end() ? 0xEE : it->second);
            EXPECT_NE(it, image.end()) << "no byte at " << i;
        }
        return bytes;
    }
};

TEST_F(ToolchainTest, CSourceBuiltBySdccHoldsTheGlyphs) {
    const QString sdcc = QStandardPaths::findExecutable(QStringLiteral("sdcc"));
    if (sdcc.isEmpty()) {
        GTEST_SKIP() << "sdcc is not installed (scripts/deps installs it)";
    }
    const auto glyphs = Glyphs(QStringLiteral("AC BD"));
    const QString build = Path(QStringLiteral("sdcc"));
    ASSERT_TRUE(QDir().mkpath(build));
    RunResult run = RunTool({"--library", LibraryFolder(), "--format", "c", "--mode", "2",
                             "--output", build + "/glyphs.c", kText});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    const QByteArray source = Read(build + "/glyphs.c");
    // The characters themselves appear in comments only: no string or character literal.
    EXPECT_FALSE(source.contains("'")) << source.toStdString();
    EXPECT_EQ(source.count("\""), 2 * 8 + 2);  // the quoted caption and the quoted names

    QFile main(build + "/main.c");
    ASSERT_TRUE(main.open(QIODevice::WriteOnly));
    main.write("void main(void) {}\n");
    main.close();
    run = RunProgram(sdcc, {"-mmcs51", "-c", "glyphs.c"}, {}, build);
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    run = RunProgram(sdcc, {"-mmcs51", "main.c", "glyphs.rel"}, {}, build);
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();

    // The linker's map gives each array's address in code memory ("C:   00000067  _glyph_0").
    const QString map = QString::fromLatin1(Read(build + "/main.map"));
    const std::map<int, std::uint8_t> image = ReadIntelHex(Read(build + "/main.ihx"));
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        SCOPED_TRACE(i);
        const QRegularExpression symbol(
            QStringLiteral("C:\\s+([0-9A-Fa-f]+)\\s+_glyph_%1\\b").arg(i));
        const QRegularExpressionMatch m = symbol.match(map);
        ASSERT_TRUE(m.hasMatch()) << map.toStdString();
        EXPECT_EQ(Slice(image, m.captured(1).toInt(nullptr, 16)), glyphs[i]);
    }
}

TEST_F(ToolchainTest, CSourceBuildsWithTheHostCompilerToo) {
    const QString cc = QStandardPaths::findExecutable(QStringLiteral("cc"));
    if (cc.isEmpty()) {
        GTEST_SKIP() << "no host C compiler";
    }
    // Characters that could end a comment, continue a line or start a literal, were they
    // written as they are.
    const RunResult run = RunTool({"--library", LibraryFolder(), "--format", "c", "--output",
                                   Path(QStringLiteral("glyphs.c")), kText + "*/\\\"'?/*"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const RunResult built = RunProgram(cc, {"-std=c99", "-Wall", "-Wextra", "-pedantic", "-Werror",
                                            "-c", "glyphs.c", "-o", "glyphs.o"});
    EXPECT_EQ(built.exitCode, 0) << built.err.toStdString();
}

TEST_F(ToolchainTest, AsmSourceAssembledByMcu8051ideHoldsTheGlyphs) {
    const QString ide = QStandardPaths::findExecutable(QStringLiteral("mcu8051ide"));
    if (ide.isEmpty()) {
        GTEST_SKIP() << "mcu8051ide is not installed (scripts/deps installs it)";
    }
    const auto glyphs = Glyphs(QStringLiteral("4"));
    const QString build = Path(QStringLiteral("asm"));
    ASSERT_TRUE(QDir().mkpath(build));
    RunResult run = RunTool({"--library", LibraryFolder(), "--format", "asm", "--mode", "竖排",
                             "--output", build + "/glyphs.asm", kText});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    run = RunProgram(ide,
                     {"--nocolor", "--quiet", "--no-plugins", "--comp-quiet", "--no-sim",
                      "--no-bin", "--no-lst", "--compile", "glyphs.asm"},
                     {}, build);
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_FALSE(run.out.toLower().contains("error")) << run.out.toStdString();

    // Without ORG the glyphs lie one after another from address 0, nothing else between.
    const std::map<int, std::uint8_t> image = ReadIntelHex(Read(build + "/glyphs.hex"));
    EXPECT_EQ(image.size(), 32 * glyphs.size());
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Slice(image, static_cast<int>(32 * i)), glyphs[i]);
    }
}

}  // namespace
}  // namespace kestrova
