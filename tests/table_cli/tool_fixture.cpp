#include "tool_fixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "glyph/glyph_library.h"
#include "support/library_fixture.h"

namespace kestrova {

void ToolTest::Write(const QString& name, const QByteArray& bytes) const {
    QFile file(Path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray ToolTest::Read(const QString& name) const {
    QFile file(Path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void ToolTest::SetUp() {
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("lib")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("home")));
    WriteLibrary(LibraryFolder() + QStringLiteral("/HZK16.dat"));
    env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), Path(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), Path(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_DATA_DIRS"), Path(QStringLiteral("shared")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), Path(QStringLiteral("config")));
    // Without these the tool is to pick the offscreen platform itself and keep Qt quiet.
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
}

void ToolTest::WriteLibrary(const QString& file) {
    ASSERT_TRUE(test::WriteLibrary(
        QFile::encodeName(file).toStdString(),
        {{{0xD6, 0xD0}, kZhongGlyph}, {{0xB0, 0xA1}, kAhGlyph}, {{0xA1, 0xA3}, kFullStopGlyph}}));
}

RunResult ToolTest::RunTool(const QStringList& args, const QByteArray& input) const {
    return RunProgram(tool, args, input);
}

RunResult ToolTest::RunProgram(const QString& program, const QStringList& args,
                               const QByteArray& input, const QString& workDir) const {
    test::ProcessOptions options;
    options.args = args;
    options.input = input;
    options.env = env;
    options.workDir = workDir.isEmpty() ? dir.path() : workDir;
    return test::RunProcess(program, options);
}

std::vector<QByteArray> TableBlocks(const QByteArray& out) {
    std::vector<QByteArray> blocks;
    if (!out.endsWith("\r\n")) {
        ADD_FAILURE() << "the output does not end with a line break";
        return blocks;
    }
    QByteArray rest = out.chopped(2);
    for (qsizetype at = rest.indexOf("\r\n\r\n"); at >= 0; at = rest.indexOf("\r\n\r\n")) {
        blocks.push_back(rest.left(at));
        rest = rest.mid(at + 4);
    }
    blocks.push_back(rest);
    return blocks;
}

std::vector<std::uint8_t> TableBytes(const QByteArray& block) {
    static const QRegularExpression token(
        QStringLiteral("(?:\\b0x([0-9A-F]{2}))|(?:\\b0?([0-9A-F]{2})H)"));
    std::vector<std::uint8_t> bytes;
    auto it = token.globalMatch(QString::fromLatin1(block));
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString digits = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
        bytes.push_back(static_cast<std::uint8_t>(digits.toUInt(nullptr, 16)));
    }
    return bytes;
}

std::map<int, std::uint8_t> ReadIntelHex(const QByteArray& hex) {
    std::map<int, std::uint8_t> image;
    int base = 0;
    for (QByteArray line : hex.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty()) {
            continue;
        }
        EXPECT_TRUE(line.startsWith(':')) << line.toStdString();
        const QByteArray record = QByteArray::fromHex(line.mid(1));
        if (record.size() < 5) {
            ADD_FAILURE() << "short record " << line.toStdString();
            continue;
        }
        std::uint8_t sum = 0;
        for (const char b : record) {
            sum = static_cast<std::uint8_t>(sum + static_cast<std::uint8_t>(b));
        }
        EXPECT_EQ(sum, 0) << "checksum of " << line.toStdString();
        const int count = static_cast<std::uint8_t>(record[0]);
        const int address =
            static_cast<std::uint8_t>(record[1]) << 8 | static_cast<std::uint8_t>(record[2]);
        const int type = static_cast<std::uint8_t>(record[3]);
        if (type == 0) {
            for (int i = 0; i < count; ++i) {
                image[base + address + i] = static_cast<std::uint8_t>(record[4 + i]);
            }
        } else if (type == 4) {
            base =
                (static_cast<std::uint8_t>(record[4]) << 8 | static_cast<std::uint8_t>(record[5]))
                << 16;
        }
    }
    return image;
}

}  // namespace kestrova
