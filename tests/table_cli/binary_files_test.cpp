// kestrova-table --format bin: the glyph file and the keys file, as a serial flash gets them.

#include <QFile>
#include <algorithm>
#include <cstdint>
#include <vector>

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

}  // namespace
}  // namespace kestrova
