#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "glyph/dot_matrix.h"
#include "support/glyphs.h"
#include "support/process.h"
#include "table/table_generator.h"

namespace kestrova {

// What a run of a program gave.
using RunResult = test::ProcessResult;

using test::kAhGlyph;
using test::kFullStopGlyph;
using test::kZhongGlyph;

// A folder of its own for each test, with a small HZK16.dat in "lib", and runs of
// kestrova-table whose home and data folders lie inside it, away from any real library.
class ToolTest : public ::testing::Test {
  protected:
    void SetUp() override;

    QString Path(const QString& name) const { return dir.filePath(name); }
    QString LibraryFolder() const { return Path(QStringLiteral("lib")); }
    // A file of the test's folder, written whole, and read back ("<missing>" when it is not
    // there).
    void Write(const QString& name, const QByteArray& bytes) const;
    QByteArray Read(const QString& name) const;
    // Writes the three glyphs above into a GB2312 library file.
    static void WriteLibrary(const QString& file);

    // kestrova-table with arguments and standard input, in the test's environment.
    RunResult RunTool(const QStringList& args, const QByteArray& input = {}) const;
    RunResult RunProgram(const QString& program, const QStringList& args,
                         const QByteArray& input = {}, const QString& workDir = {}) const;

    QTemporaryDir dir;
    QProcessEnvironment env;
    QString tool = QStringLiteral(KESTROVA_TABLE_EXE);
};

// The blocks of a --format table output: split at the blank lines, the final line break off.
std::vector<QByteArray> TableBlocks(const QByteArray& out);
// The 32 bytes of one extract text, ASM ("0E0H") or C51 ("0xE0") tokens.
std::vector<std::uint8_t> TableBytes(const QByteArray& block);

// The bytes an Intel HEX file puts at each address.
std::map<int, std::uint8_t> ReadIntelHex(const QByteArray& hex);

}  // namespace kestrova
