// kestrova-table --format bin: the glyph file and the keys file, as a serial flash gets them.

#include <sys/stat.h>

#include <QFile>
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "target_fixture.h"
#include "tool_fixture.h"

namespace kestrova {
namespace {

class BinaryFilesTest : public ToolTest {};

TEST_F(BinaryFilesTest, GlyphsAndKeysInTheirOrderEachRecordTheLibrarys) {
    // Library characters with duplicates, Latin and 丂 (GBK 81 40), drawn.
    const QString text = QString::fromUtf8("啊中A啊。丂A");
    struct Glyph {
        const char* character;
        std::uint32_t gb2312;
        std::uint32_t unicode;
    };
    const Glyph glyphs[] = {
        {"啊", 0xB0A1, 0x554A}, {"中", 0xD6D0, 0x4E2D}, {"A", 0x0041, 0x0041},
        {"啊", 0xB0A1, 0x554A}, {"。", 0xA1A3, 0x3002}, {"丂", 0x8140, 0x4E02},
        {"A", 0x0041, 0x0041},
    };
    struct Case {
        const char* index;
        QStringList layout;
    };
    const Case cases[] = {
        {"none", {}},
        {"gb2312", {}},
        {"unicode", {}},
        {"gb2312", {"--preset", "ssd1306", "--polarity", "lit0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.index) + " " + c.layout.join(' ').toStdString());
        // The glyph of every character as the window's table gives it in the layout; the
        // library's records themselves in the default layout.
        const RunResult table =
            RunTool(QStringList{"--library", LibraryFolder()} + c.layout + QStringList{text});
        ASSERT_EQ(table.exitCode, 0) << table.err.toStdString();
        const std::vector<QByteArray> blocks = TableBlocks(table.out);
        ASSERT_EQ(blocks.size(), std::size(glyphs));
        if (c.layout.isEmpty()) {
            const auto ah = ScanBytes(kAhGlyph, ScanMode::kModeABCD);
            const auto zhong = ScanBytes(kZhongGlyph, ScanMode::kModeABCD);
            EXPECT_EQ(TableBytes(blocks[0]), std::vector<std::uint8_t>(ah.begin(), ah.end()));
            EXPECT_EQ(TableBytes(blocks[1]), std::vector<std::uint8_t>(zhong.begin(), zhong.end()));
        }

        const bool indexed = QByteArray(c.index) != "none";
        QStringList args = QStringList{"--library", LibraryFolder(), "--format", "bin",
                                       "--index",   c.index,         "--output", "glyphs.bin"} +
                           c.layout;
        if (indexed) {
            args << "--index-output"
                 << "keys.bin";
        }
        const RunResult run = RunTool(args + QStringList{text});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();

        // The records in the order of the file: text order, or each character once by key.
        std::vector<std::size_t> order;
        for (std::size_t i = 0; i < std::size(glyphs); ++i) {
            order.push_back(i);
        }
        const bool gb = QByteArray(c.index) == "gb2312";
        auto key = [&](std::size_t i) { return gb ? glyphs[i].gb2312 : glyphs[i].unicode; };
        if (indexed) {
            std::stable_sort(order.begin(), order.end(),
                             [&](std::size_t a, std::size_t b) { return key(a) < key(b); });
            order.erase(std::unique(order.begin(), order.end(),
                                    [&](std::size_t a, std::size_t b) { return key(a) == key(b); }),
                        order.end());
            EXPECT_EQ(order.size(), 5u);
        }
        QByteArray expectedGlyphs;
        QByteArray expectedKeys;
        for (const std::size_t i : order) {
            for (const std::uint8_t b : TableBytes(blocks[i])) {
                expectedGlyphs += static_cast<char>(b);
            }
            for (int shift = gb ? 8 : 24; shift >= 0; shift -= 8) {
                expectedKeys += static_cast<char>(key(i) >> shift);
            }
        }
        const QByteArray glyphFile = Read(QStringLiteral("glyphs.bin"));
        EXPECT_EQ(glyphFile.size(), 32 * static_cast<qsizetype>(order.size()));
        EXPECT_EQ(glyphFile, expectedGlyphs);
        if (indexed) {
            const QByteArray keyFile = Read(QStringLiteral("keys.bin"));
            EXPECT_EQ(keyFile.size(), (gb ? 2 : 4) * static_cast<qsizetype>(order.size()));
            EXPECT_EQ(keyFile, expectedKeys);
        }
        QFile::remove(Path(QStringLiteral("keys.bin")));
    }
}

// A text whose glyphs take more than the writer's 64 KiB pieces: every record whole and in
// text order, the keys of an index right, into a file and into a FIFO; and a FIFO reader gets
// nothing when the text's last character has no glyph.
TEST_F(BinaryFilesTest, LongTextIsWrittenWholeAndAFifoGetsAllOrNothing) {
    const QString cycle = QString::fromUtf8("啊中。");
    const std::vector<std::uint8_t> records[] = {ScanBytes(kAhGlyph, ScanMode::kModeABCD),
                                                 ScanBytes(kZhongGlyph, ScanMode::kModeABCD),
                                                 ScanBytes(kFullStopGlyph, ScanMode::kModeABCD)};
    constexpr int kCharacters = 2501;  // 80,032 bytes of glyphs
    QString text;
    QByteArray expected;
    for (int i = 0; i < kCharacters; ++i) {
        text += cycle[i % 3];
        const auto& r = records[i % 3];
        expected.append(reinterpret_cast<const char*>(r.data()), static_cast<qsizetype>(r.size()));
    }
    Write(QStringLiteral("long.txt"), text.toUtf8());
    Write(QStringLiteral("bad.txt"), (text + QString::fromUtf8("\u200B")).toUtf8());
    const QStringList common = {"--library", LibraryFolder(), "--format", "bin"};

    RunResult run = RunTool(common + QStringList{"--input", "long.txt", "--output", "glyphs.bin"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(Read(QStringLiteral("glyphs.bin")), expected);

    // Indexed: each character once in key order (A1A3, B0A1, D6D0), the keys beside them.
    run = RunTool(common + QStringList{"--index", "gb2312", "--input", "long.txt", "--output",
                                       "glyphs.bin", "--index-output", "keys.bin"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QByteArray keyed;
    for (const int i : {2, 0, 1}) {
        keyed.append(reinterpret_cast<const char*>(records[i].data()), 32);
    }
    EXPECT_EQ(Read(QStringLiteral("glyphs.bin")), keyed);
    EXPECT_EQ(Read(QStringLiteral("keys.bin")), QByteArray("\xA1\xA3\xB0\xA1\xD6\xD0", 6));

    const std::string fifo = Path(QStringLiteral("pipe")).toStdString();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    {
        testing_targets::FifoReader reader(fifo);
        ASSERT_TRUE(reader.IsOpen());
        run = RunTool(common + QStringList{"--input", "long.txt", "--output", "pipe"});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(QByteArray::fromStdString(reader.Finish()), expected);
    }
    {
        testing_targets::FifoReader reader(fifo);
        ASSERT_TRUE(reader.IsOpen());
        run = RunTool(common + QStringList{"--input", "bad.txt", "--output", "pipe"});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(reader.Finish(), "");
    }
}

}  // namespace
}  // namespace kestrova
