// kestrova-hzk16 on real TrueType fonts with bitmap strikes: Debian's AR PL UMing, and the
// bitmap-only OpenType font fonttosfnt makes of gb16st.

#include <gtest/gtest.h>

#include <QStandardPaths>
#include <QTemporaryDir>

#include <filesystem>
#include <string>

#include "glyph/glyph_library.h"
#include "library_builder/hzk16_builder.h"
#include "support/process.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;

bool Installed(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

// AR PL UMing CN, the first face of the collection, has strikes of 11 to 16 pixels and outlines,
// a Unicode map and a BDF table whose charset is FontSpecific. Its 16-pixel strike is read
// through the Unicode map, its baseline at the em box, 14 rows down, where every Chinese
// character fits the cell. Two symbols do not: the mu of zone 6 has ink a column left of its
// origin, and the Cyrillic Io of zone 7 two rows above the em box; each moves in by as much.
TEST(SfntFont, UmingIsReadThroughItsUnicodeMapAt16Pixels) {
    const std::string font = "/usr/share/fonts/truetype/arphic/uming.ttc";
    if (!Installed(font)) {
        GTEST_SKIP() << font << " is not installed (package fonts-arphic-uming)";
    }
    const LibraryBuild build = BuildGlyphLibrary(font);
    ASSERT_EQ(build.error, "");
    EXPECT_EQ(build.baseline, 14);
    EXPECT_EQ(build.fontAscent, 14);
    ASSERT_EQ(build.moves.size(), 2u);
    EXPECT_EQ(build.moves[0].code, "A6CC");
    EXPECT_EQ(build.moves[0].down, 0);
    EXPECT_EQ(build.moves[0].right, 1);
    EXPECT_EQ(build.moves[1].code, "A7A7");
    EXPECT_EQ(build.moves[1].down, 2);
    EXPECT_EQ(build.moves[1].right, 0);
    // The mu's leftmost ink now stands in column 0, the Io's top ink in row 0.
    const auto record = [&](int lead, int trail) {
        const std::size_t at = static_cast<std::size_t>((lead - 0xA1) * 94 + trail - 0xA1) * 32;
        return UnpackRows(std::span(build.bytes).subspan(at, 32), kGlyph);
    };
    const DotMatrix mu = record(0xA6, 0xCC);
    const DotMatrix io = record(0xA7, 0xA7);
    bool muInColumn0 = false;
    for (int r = 0; r < 16; ++r) {
        muInColumn0 = muInColumn0 || mu.Get(r, 0);
    }
    EXPECT_TRUE(muInColumn0) << mu.ToArt();
    EXPECT_NE(io.Row(0), 0u) << io.ToArt();
}

// fonttosfnt (xfonts-utils) turns gb16st into a bitmap-only OpenType font, Unicode-mapped; the
// library from it is the library from gb16st itself, byte for byte.
TEST(SfntFont, FonttosfntOfGb16stGivesGb16stsLibrary) {
    const std::string pcf = KESTROVA_GB16ST_FONT[0] != '\0'
                                ? std::string(KESTROVA_GB16ST_FONT)
                                : std::string("/usr/share/fonts/X11/misc/gb16st.pcf.gz");
    const QString converter = QStandardPaths::findExecutable(QStringLiteral("fonttosfnt"));
    if (!Installed(pcf) || converter.isEmpty()) {
        GTEST_SKIP() << "needs gb16st.pcf.gz (xfonts-base) and fonttosfnt (xfonts-utils)";
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString otb = dir.filePath(QStringLiteral("gb16st.otb"));
    test::ProcessOptions options;
    options.args = {QStringLiteral("-o"), otb, QString::fromStdString(pcf)};
    const test::ProcessResult run = test::RunProcess(converter, options);
    ASSERT_TRUE(run.finished);
    ASSERT_FALSE(run.crashed);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    const LibraryBuild fromPcf = BuildGlyphLibrary(pcf);
    ASSERT_EQ(fromPcf.error, "");
    const LibraryBuild fromOtb = BuildGlyphLibrary(otb.toStdString());
    ASSERT_EQ(fromOtb.error, "");
    EXPECT_GT(fromOtb.glyphCount, 7000);
    EXPECT_TRUE(fromOtb.bytes == fromPcf.bytes);
}

}  // namespace
}  // namespace kestrova
