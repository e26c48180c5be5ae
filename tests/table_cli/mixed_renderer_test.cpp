// A line of text drawn the way firmware draws it: the C table (and the bin table with its
// index) of 温度25°C, full-width 温 度 ° beside half-width 2 5 C, written by kestrova-table
// from the built libraries at 12, 16 and 24 dots, read by the small renderers in renderer/ (built
// with the host C compiler, the C one with the README's kestrova_find and kestrova_draw as they
// stand there), which look each character up by its key and draw it into a frame buffer left to
// right, each advancing by its record's width. The frame must be the libraries' records side by
// side, dot for dot.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <optional>
#include <string>

#include "firmware/table_writer.h"
#include "firmware/write_tables.h"
#include "mixed_glyphs.h"
#include "platform/output_target.h"
#include "tool_fixture.h"

namespace kestrova {
namespace {

const QString kText = QString::fromUtf8("温度25°C");
const QString kRendererDir = QStringLiteral(KESTROVA_RENDERER_DIR);
const QStringList kWarnings = {"-std=c99", "-Wall", "-Wextra", "-pedantic", "-Werror"};

// A C block of the README that begins with `start`, as it stands there.
QByteArray ReadmeCode(const QString& start) {
    QFile file(QStringLiteral(KESTROVA_README));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QString readme = QString::fromUtf8(file.readAll());
    const QRegularExpression block(
        QStringLiteral("```c\n(%1.*?)```").arg(QRegularExpression::escape(start)),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = block.match(readme);
    EXPECT_TRUE(m.hasMatch()) << "README.md shows no " << start.toStdString();
    return m.captured(1).toUtf8();
}

class MixedRendererTest : public ToolTest {
  protected:
    void SetUp() override {
        ToolTest::SetUp();
        cc = QStandardPaths::findExecutable(QStringLiteral("cc"));
        if (cc.isEmpty()) {
            GTEST_SKIP() << "no host C compiler";
        }
        if (QStringLiteral(KESTROVA_BUILT_LIBRARY_DIR).isEmpty()) {
            GTEST_SKIP() << "the build makes no glyph libraries";
        }
    }

    // The glyphs of kText at a size, from the built libraries.
    GlyphSequence TextGlyphs(int size) {
        GlyphSequence glyphs;
        std::string error;
        EXPECT_TRUE(test::LibraryGlyphs(kText, size, QStringLiteral(KESTROVA_BUILT_LIBRARY_DIR),
                                        glyphs, error))
            << error;
        TableGeometry geometry;
        EXPECT_TRUE(GlyphsTableGeometry(glyphs, geometry, error)) << error;
        EXPECT_EQ(geometry.half, HalfWidthGlyph(size));
        return glyphs;
    }

    // The keys of kText's characters in hex, in the text's order.
    static QStringList Keys(const GlyphSequence& glyphs, IndexKind index) {
        QStringList keys;
        for (const std::uint32_t g : glyphs.order) {
            keys << QString::number(test::KeyOf(glyphs.distinct[g], index), 16);
        }
        return keys;
    }

    // Writes the table of kText at a size as kestrova-table writes it from the built
    // libraries (--size N --half-width --library DIR), into `path` and the index into
    // `indexPath` when given; the files must be what WriteTables makes of the glyphs read
    // from the libraries here, byte for byte.
    void WriteTable(const GlyphSequence& glyphs, int size, const WriterOptions& options,
                    const QString& path, const QString& indexPath = {}) {
        std::string error;
        const QString expected = path + ".expected";
        const QString expectedIndex = indexPath.isEmpty() ? QString() : indexPath + ".expected";
        const std::optional<OutputPlan> plan = PlanOutput(expected.toStdString(), error);
        const std::optional<OutputPlan> indexPlan =
            indexPath.isEmpty() ? std::nullopt : PlanOutput(expectedIndex.toStdString(), error);
        ASSERT_TRUE(plan && (indexPath.isEmpty() || indexPlan)) << error;
        const Failure f = WriteTables(glyphs, options, *plan, indexPlan ? &*indexPlan : nullptr);
        ASSERT_FALSE(f.Failed()) << f.message;

        QStringList args = {"--size",
                            QString::number(size),
                            "--half-width",
                            "--library",
                            QStringLiteral(KESTROVA_BUILT_LIBRARY_DIR),
                            "--format",
                            options.format == OutputFormat::C ? "c" : "bin",
                            "--index",
                            QLatin1String(IndexShortName(options.index)),
                            "--output",
                            path};
        if (options.art) {
            args << "--art";
        }
        if (!indexPath.isEmpty()) {
            args << "--index-output" << indexPath;
        }
        const RunResult run = RunTool(args << kText);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(ReadAll(path), ReadAll(expected));
        if (!indexPath.isEmpty()) {
            EXPECT_EQ(ReadAll(indexPath), ReadAll(expectedIndex));
        }
    }

    static QByteArray ReadAll(const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return file.readAll();
    }

    // The frame render_c draws of the keys, built with the table glyphs.c in `build` and the
    // README's kestrova_find and kestrova_draw as lookup.c beside it.
    std::string DrawnFromC(const QString& build, const QStringList& keys) {
        QFile code(build + "/lookup.c");
        EXPECT_TRUE(code.open(QIODevice::WriteOnly));
        code.write(ReadmeCode(QStringLiteral("int kestrova_find(unsigned long key)")) +
                   ReadmeCode(QStringLiteral("unsigned char kestrova_draw(")));
        code.close();
        RunResult run =
            RunProgram(cc,
                       kWarnings + QStringList{"-I", build, kRendererDir + "/render_c.c", "-o",
                                               build + "/render_c"},
                       {}, build);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        run = RunProgram(build + "/render_c", keys, {}, build);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        return run.out.toStdString();
    }

    // The frame render_bin draws of the keys from a bin table and its index.
    std::string DrawnFromBin(int size, IndexKind index, const QString& bin, const QString& idx,
                             const QStringList& keys) {
        const QString renderer = Path(QStringLiteral("render_bin"));
        if (!QFile::exists(renderer)) {
            const RunResult built = RunProgram(
                cc, kWarnings + QStringList{kRendererDir + "/render_bin.c", "-o", renderer});
            EXPECT_EQ(built.exitCode, 0) << built.err.toStdString();
        }
        const RunResult run = RunProgram(
            renderer,
            QStringList{QString::number(size), index == IndexKind::Gb2312 ? "2" : "4", bin, idx} +
                keys);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        return run.out.toStdString();
    }

    QString cc;
};

TEST_F(MixedRendererTest, CTableDrawsTheTextAsTheLibrariesHaveIt) {
    for (const int size : {12, 16, 24}) {
        const GlyphSequence glyphs = TextGlyphs(size);
        for (const IndexKind index : {IndexKind::Gb2312, IndexKind::Unicode}) {
            SCOPED_TRACE("size " + std::to_string(size) + ", index " + IndexShortName(index));
            const QString build =
                Path(QStringLiteral("c-%1-%2").arg(size).arg(QLatin1String(IndexShortName(index))));
            ASSERT_TRUE(QDir().mkpath(build));
            WriterOptions options;
            options.format = OutputFormat::C;
            options.index = index;
            options.art = true;
            WriteTable(glyphs, size, options, build + "/glyphs.c");
            EXPECT_EQ(DrawnFromC(build, Keys(glyphs, index)), test::TextPicture(glyphs));
        }
    }
}

TEST_F(MixedRendererTest, BinTableAndIndexDrawTheTextAsTheLibrariesHaveIt) {
    for (const int size : {12, 16, 24}) {
        const GlyphSequence glyphs = TextGlyphs(size);
        for (const IndexKind index : {IndexKind::Gb2312, IndexKind::Unicode}) {
            SCOPED_TRACE("size " + std::to_string(size) + ", index " + IndexShortName(index));
            const QString bin = Path(QStringLiteral("glyphs-%1-%2.bin")
                                         .arg(size)
                                         .arg(QLatin1String(IndexShortName(index))));
            const QString idx =
                QString(bin).replace(QStringLiteral(".bin"), QStringLiteral(".idx"));
            WriterOptions options;
            options.format = OutputFormat::Bin;
            options.index = index;
            WriteTable(glyphs, size, options, bin, idx);
            EXPECT_EQ(DrawnFromBin(size, index, bin, idx, Keys(glyphs, index)),
                      test::TextPicture(glyphs));
        }
    }
}

}  // namespace
}  // namespace kestrova
