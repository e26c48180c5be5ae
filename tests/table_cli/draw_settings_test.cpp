// kestrova-table's face, em, offset and --draw-all: the glyphs of a run are the rendering
// core's for the same settings at every size, the settings move and scale the drawing as they
// say, and a face or a value that cannot be had is refused with one line.

#include <QDir>
#include <QFile>
#include <optional>
#include <string>
#include <vector>

#include "glyph/character_rules.h"
#include "glyph/glyph_geometry.h"
#include "render/draw_settings.h"
#include "render/glyph_renderer.h"
#include "table/table_layout.h"
#include "tool_fixture.h"

namespace kestrova {
namespace {

const char* const kUming = "/usr/share/fonts/truetype/arphic/uming.ttc";
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A character drawn by the core as the run draws it: in the input box's style with the run's
// style options on top, a half-width glyph never wide.
DotMatrix CoreGlyph(GlyphRenderer& renderer, const QString& character, GlyphGeometry geometry,
                    const DrawSettings& settings, std::optional<bool> bold) {
    RenderStyle style = RenderStyleFor(CharacterInputStyle(character));
    style.wide = style.wide && geometry.width == geometry.height;
    style.bold = bold.value_or(style.bold);
    const std::optional<DotMatrix> dots = renderer.Draw(character, style, geometry, settings);
    EXPECT_TRUE(dots.has_value()) << character.toStdString();
    return dots.value_or(DotMatrix(geometry));
}

struct SettingsCase {
    const char* name;
    QStringList args;
    DrawSettings settings;
    std::optional<bool> bold;
    bool halfWidth = false;
    // A Latin family has no Chinese characters; the bitmap face that stands in for them
    // has no outlines to draw (see the refusals below).
    bool latinOnly = false;
};

DrawSettings Face(const char* family, const char* file = "") {
    DrawSettings settings;
    settings.face = {family, file};
    return settings;
}

DrawSettings With(DrawSettings settings, int pixelSize, int x, int y, bool drawAll) {
    settings.pixelSize = pixelSize;
    settings.offsetX = x;
    settings.offsetY = y;
    settings.drawAll = drawAll;
    return settings;
}

class DrawSettingsTest : public ToolTest {};

// Each row of settings at every size: the run's tables are the core's glyphs for the same
// settings, byte for byte; a GB2312 character comes from the library at 16 unless --draw-all
// says otherwise (the fixture's library holds 中), and is drawn at the sizes without one.
TEST_F(DrawSettingsTest, RunsGiveTheCoresGlyphsForTheSameSettings) {
    const SettingsCase cases[] = {
        {"defaults", {}, {}, std::nullopt},
        {"an em of 12 dots", {"--font-size", "12"}, With({}, 12, 0, 0, false), std::nullopt},
        {"an em of 12 centred",
         {"--font-size=12", "--offset", "2,2"},
         With({}, 12, 2, 2, false),
         std::nullopt},
        {"an em larger than the glyph, moved up and left",
         {"--font-size", "20", "--offset=-2,-3"},
         With({}, 20, -2, -3, false),
         std::nullopt},
        {"a family", {"--font", "DejaVu Sans"}, Face("DejaVu Sans"), std::nullopt, false, true},
        {"a family by another case, not bold",
         {"--font", "dejavu sans", "--no-bold"},
         Face("dejavu sans"),
         false,
         false,
         true},
        {"a font file", {"--font-file", kDejaVu}, Face("", kDejaVu), std::nullopt, false, true},
        {"the stand-in's own file, everything drawn",
         {"--font-file", kUming, "--draw-all"},
         With(Face("", kUming), 0, 0, 0, true),
         std::nullopt},
        {"everything drawn in a file's face, em and offset",
         {"--draw-all", "--font-file", kUming, "--font-size", "10", "--offset", "1,-1"},
         With(Face("", kUming), 10, 1, -1, true),
         std::nullopt},
        {"a family with an em and an offset",
         {"--font", "DejaVu Sans", "--font-size", "10", "--offset", "1,-1"},
         With(Face("DejaVu Sans"), 10, 1, -1, false),
         std::nullopt,
         false,
         true},
        {"half-width glyphs, an em of 12",
         {"--half-width", "--font-size", "12", "--offset", "0,1"},
         With({}, 12, 0, 1, false),
         std::nullopt,
         true},
    };
    for (const char* file : {kUming, kDejaVu}) {
        ASSERT_TRUE(QFile::exists(QString::fromUtf8(file))) << file << " (scripts/deps)";
    }
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = QString::fromUtf8(c.latinOnly ? "Ag7" : "Ag中7");
        for (const int size : {12, 16, 24, 32}) {
            SCOPED_TRACE(size);
            const RunResult run =
                RunTool(QStringList{"--format", "bin", "--size", QString::number(size), "--library",
                                    LibraryFolder()} +
                        c.args + QStringList{text});
            ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
            EXPECT_EQ(run.err, "");
            GlyphRenderer renderer(size);
            std::vector<std::uint8_t> expected;
            for (const QChar ch : text) {
                const QString character(ch);
                const bool chinese = ch.unicode() > 0x7F;
                const GlyphGeometry geometry =
                    c.halfWidth && !chinese ? HalfWidthGlyph(size) : FullWidthGlyph(size);
                const DotMatrix dots =
                    chinese && size == 16 && !c.settings.drawAll
                        ? kZhongGlyph
                        : CoreGlyph(renderer, character, geometry, c.settings, c.bold);
                if (!chinese || c.settings.drawAll) {
                    // The comparison is between real drawings, not two blank glyphs.
                    EXPECT_GT(dots.LitCount(), 0) << character.toStdString();
                }
                const GlyphTable table = EncodeLayout(dots, TableLayout{});
                expected.insert(expected.end(), table.begin(), table.end());
            }
            EXPECT_EQ(std::vector<std::uint8_t>(run.out.begin(), run.out.end()), expected);
        }
    }
}

// What each setting does to a drawing: an offset moves it by whole dots, a smaller em draws the
// character smaller in the top-left corner, another face draws other dots, and --draw-all takes
// a GB2312 character from the canvas, not from the library.
TEST_F(DrawSettingsTest, EachSettingChangesTheDrawingAsItSays) {
    const auto glyph = [this](const QStringList& args, const char* character) {
        const RunResult run =
            RunTool(QStringList{"--format", "bin", "--no-wide", "--library", LibraryFolder()} +
                    args + QStringList{QString::fromUtf8(character)});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        return UnpackRows(std::span(reinterpret_cast<const std::uint8_t*>(run.out.constData()),
                                    static_cast<std::size_t>(run.out.size())),
                          kGlyph);
    };
    const DotMatrix small = glyph({"--font-size", "12"}, "A");
    const DotMatrix moved = glyph({"--font-size", "12", "--offset", "3,2"}, "A");
    ASSERT_GT(small.LitCount(), 10) << small.ToArt();
    DotMatrix shifted(kGlyph);
    int lowest = 0;
    int rightmost = 0;
    for (int r = 0; r < 16; ++r) {
        for (int col = 0; col < 16; ++col) {
            if (small.Get(r, col)) {
                lowest = std::max(lowest, r);
                rightmost = std::max(rightmost, col);
                if (r + 2 < 16 && col + 3 < 16) {
                    shifted.Set(r + 2, col + 3, true);
                }
            }
        }
    }
    EXPECT_EQ(moved.ToArt(), shifted.ToArt());
    // The em of 12 dots: the A stands on the baseline of a 12-dot em, within the top-left 12 x 12.
    EXPECT_LT(lowest, 12) << small.ToArt();
    EXPECT_LT(rightmost, 12) << small.ToArt();
    EXPECT_GT(lowest, glyph({}, "A").LitCount() > 0 ? 6 : 0);

    EXPECT_NE(glyph({"--font", "DejaVu Sans"}, "A").ToArt(), glyph({}, "A").ToArt());
    EXPECT_EQ(glyph({}, "中").ToArt(), kZhongGlyph.ToArt());
    EXPECT_NE(glyph({"--draw-all"}, "中").ToArt(), kZhongGlyph.ToArt());
    EXPECT_GT(glyph({"--draw-all"}, "中").LitCount(), 20);
}

// --draw-all reads no library: a GB2312 character needs none, where without it a missing
// HZK16.dat is an error.
TEST_F(DrawSettingsTest, DrawAllNeedsNoLibrary) {
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("empty")));
    const QStringList args = {"--library", Path(QStringLiteral("empty")), QString::fromUtf8("中A")};
    EXPECT_EQ(RunTool(args).exitCode, 1);
    const RunResult run = RunTool(QStringList{"--draw-all"} + args);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(TableBlocks(run.out).size(), 2u);
}

// A face that cannot be had and a value out of range: one line that says what is wrong, exit
// status 2 for the command line and a family, 1 for a font file, and nothing written.
TEST_F(DrawSettingsTest, FacesAndValuesThatCannotBeHadAreRefused) {
    Write(QStringLiteral("notes.ttf"), "not a font\n");
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("folder.ttf")));
    const struct {
        const char* name;
        QStringList args;
        int exitCode;
        QString message;
        const char* text = "A";
    } cases[] = {
        {"a Latin family's Chinese character, left to a bitmap face",
         {"--font", "DejaVu Sans", "--draw-all"},
         1,
         QString::fromUtf8(
             "kestrova-table: character 2 (U+4E2D) has no glyph source: DejaVu Sans has no "
             "glyph for it, and WenQuanYi Bitmap Song, which stands in for it, has "
             "no outline to draw\n"),
         "A中"},
        {"a family that is not installed",
         {"--font", "DejaVu Sanz"},
         2,
         "kestrova-table: no font family 'DejaVu Sanz' is installed; the closest is 'DejaVu "
         "Sans'\n"},
        {"a missing font file",
         {"--font-file", Path("missing.ttf")},
         1,
         "kestrova-table: cannot read the font file " + Path("missing.ttf") +
             ": No such file or directory\n"},
        {"a folder as the font file",
         {"--font-file", Path("folder.ttf")},
         1,
         "kestrova-table: cannot read the font file " + Path("folder.ttf") + ": it is a folder\n"},
        {"a file that holds no face",
         {"--font-file", Path("notes.ttf")},
         1,
         "kestrova-table: the font file " + Path("notes.ttf") +
             " holds no face that Qt reads; give a TrueType or OpenType file\n"},
        {"a family and a file",
         {"--font", "DejaVu Sans", "--font-file", kDejaVu},
         2,
         "kestrova-table: give --font or --font-file, not both (see kestrova-table --help)\n"},
        {"an em of 0",
         {"--font-size", "0"},
         2,
         "kestrova-table: unknown font size '0': give a number of dots from 1 to 96 (see "
         "kestrova-table --help)\n"},
        {"an em of 97",
         {"--font-size=97"},
         2,
         "kestrova-table: unknown font size '97': give a number of dots from 1 to 96 (see "
         "kestrova-table --help)\n"},
        {"an offset of one number",
         {"--offset", "2"},
         2,
         "kestrova-table: unknown offset '2': give X,Y in dots, each from -96 to 96 (2,-1) (see "
         "kestrova-table --help)\n"},
        {"an offset of three numbers",
         {"--offset", "1,2,3"},
         2,
         "kestrova-table: unknown offset '1,2,3': give X,Y in dots, each from -96 to 96 (2,-1) "
         "(see kestrova-table --help)\n"},
        {"an offset out of range",
         {"--offset=0,-97"},
         2,
         "kestrova-table: unknown offset '0,-97': give X,Y in dots, each from -96 to 96 (2,-1) "
         "(see kestrova-table --help)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult run =
            RunTool(QStringList{"--library", LibraryFolder(), "--output", Path("out.txt")} +
                    c.args + QStringList{QString::fromUtf8(c.text)});
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.err.toStdString(), c.message.toStdString());
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(QFile::exists(Path("out.txt")));
    }
}

}  // namespace
}  // namespace kestrova
