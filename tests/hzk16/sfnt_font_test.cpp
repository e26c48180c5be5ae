// kestrova-hzk16 on real TrueType fonts with bitmap strikes: Debian's AR PL UMing, and the
// bitmap-only OpenType font fonttosfnt makes of gb16st.

#include <gtest/gtest.h>

#include <QStandardPaths>
#include <QTemporaryDir>

#include <filesystem>
#include <string>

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
// through the Unicode map, its baseline at the em box, 14 rows down: every GB2312 character up to
// zone 6 fits the cell, and there the strike's mu has ink a column left of its origin (as its
// Cyrillic Io, in zone 7, has two rows above the em box). Nothing is cropped, so that is an error.
TEST(SfntFont, UmingIsReadThroughItsUnicodeMapAt16Pixels) {
    const std::string font = "/usr/share/fonts/truetype/arphic/uming.ttc";
    if (!Installed(font)) {
        GTEST_SKIP() << font << " is not installed (package fonts-arphic-uming)";
    }
    const LibraryBuild build = BuildGlyphLibrary(font);
    EXPECT_EQ(build.error, font +
                               ": glyph 0x03BC does not fit the 16 x 16 cell (10 x 10 at left -1, "
                               "top 8, ascent 14)");
    EXPECT_TRUE(build.bytes.empty());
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
