// kestrova-table's text reading, character splitting and glyph loading, called as a library.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>

#include "glyph_set.h"
#include "text_input.h"
#include "tool_fixture.h"

namespace kestrova {
namespace {

TEST(TextInput, UndrawableCodePointsAreNamedWithTheirPosition) {
    struct Case {
        const char* name;
        std::u32string text;
        std::string message;  // empty: the text is good
    };
    const std::string invisible = "has no glyph source: an invisible character is not drawn";
    const std::string nonCharacter = "has no glyph source: a non-character is not drawn";
    const Case cases[] = {
        {"zero-width space", U"A\u200BB", "character 2 (U+200B) " + invisible},
        {"left-to-right mark", U"AB\u200E", "character 3 (U+200E) " + invisible},
        {"right-to-left override", U"\u202E", "character 1 (U+202E) " + invisible},
        {"byte order mark after the start", U"A\uFEFF", "character 2 (U+FEFF) " + invisible},
        {"line separator", U"\u2028", "character 1 (U+2028) " + invisible},
        {"paragraph separator", U"A\u2029", "character 2 (U+2029) " + invisible},
        {"variation selector 16", U"\u4E2D\uFE0F", "character 2 (U+FE0F) " + invisible},
        {"variation selector 17", U"\u4E2D\U000E0100", "character 2 (U+E0100) " + invisible},
        {"language tag", U"A\U000E0041", "character 2 (U+E0041) " + invisible},
        {"U+FDD0", U"\uFDD0", "character 1 (U+FDD0) " + nonCharacter},
        {"U+FDEF", U"\uFDEF", "character 1 (U+FDEF) " + nonCharacter},
        {"U+FFFE", U"\uFFFE", "character 1 (U+FFFE) " + nonCharacter},
        {"U+1FFFF", U"A\U0001FFFF", "character 2 (U+1FFFF) " + nonCharacter},
        {"U+10FFFE", U"\U0010FFFE", "character 1 (U+10FFFE) " + nonCharacter},
        {"a line break counts", U"\r\n\t",
         "character 3 (U+0009) has no glyph source: a "
         "control character is not drawn"},
        {"visible neighbours", U"\uFDCF\uFDF0\uFFFD\U0001F600\u00A0\u3000", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<char32_t> characters;
        const Failure f = SplitCharacters(
            QString::fromUcs4(c.text.data(), static_cast<qsizetype>(c.text.size())), characters);
        EXPECT_EQ(f.message, c.message);
        EXPECT_EQ(f.exitCode, c.message.empty() ? kExitOk : kExitNoGlyph);
        if (c.message.empty()) {
            EXPECT_EQ(characters, std::vector<char32_t>(c.text.begin(), c.text.end()));
        }
    }
}

TEST(TextInput, DecodingGivesTheTextOrWhereItIsMalformed) {
    // Enough good text before a fault that iconv's output buffer fills more than once.
    const QByteArray longUtf8 = QByteArray("\xE6\xB8\xA9").repeated(3000);
    const QByteArray longGb = QByteArray("\xCE\xC2").repeated(3000);
    struct Case {
        const char* name;
        QByteArray bytes;
        InputEncoding encoding;
        QString text;         // when it decodes
        std::string message;  // when it does not
    };
    const Case cases[] = {
        {"UTF-8", "A\xE6\xB8\xA9", InputEncoding::Utf8, QString::fromUtf8("A温"), ""},
        {"UTF-8 with a byte order mark", "\xEF\xBB\xBF\xE6\xB8\xA9", InputEncoding::Utf8,
         QString::fromUtf8("温"), ""},
        {"GB18030, two and four bytes", "A\xCE\xC2\x81\x30\x81\x30\x81\x40", InputEncoding::Gb18030,
         QString::fromUtf8("A温\u0080丂"), ""},
        {"GB18030 with a byte order mark", "\x84\x31\x95\x33\xCE\xC2", InputEncoding::Gb18030,
         QString::fromUtf8("温"), ""},
        {"a stray continuation byte",
         "AB\x80",
         InputEncoding::Utf8,
         {},
         "the text of f.txt is not UTF-8 (at byte 2)"},
        {"an overlong form",
         "\xC0\x80",
         InputEncoding::Utf8,
         {},
         "the text of f.txt is not UTF-8 (at byte 0)"},
        {"a surrogate",
         "A\xED\xA0\x80",
         InputEncoding::Utf8,
         {},
         "the text of f.txt is not UTF-8 (at byte 1)"},
        {"UTF-8 cut short",
         "A\xE6\xB8",
         InputEncoding::Utf8,
         {},
         "the text of f.txt is not UTF-8 (at byte 1)"},
        {"UTF-8 far in",
         longUtf8 + "\xFF",
         InputEncoding::Utf8,
         {},
         "the text of f.txt is not UTF-8 (at byte 9000)"},
        {"GB18030, a bad trail byte",
         "\xCE\xC2\xCE\x20",
         InputEncoding::Gb18030,
         {},
         "the text of f.txt is not GB18030 (at byte 2)"},
        {"GB18030 cut short in four bytes",
         "A\x81\x30\x81",
         InputEncoding::Gb18030,
         {},
         "the text of f.txt is not GB18030 (at byte 1)"},
        {"GB18030 far in",
         longGb + "\xFF",
         InputEncoding::Gb18030,
         {},
         "the text of f.txt is not GB18030 (at byte 6000)"},
        {"UTF-8 read as GB18030",
         "\xE6\xB8\xA9",
         InputEncoding::Gb18030,
         {},
         "the text of f.txt is not GB18030 (at byte 2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString text = QStringLiteral("left over");
        const Failure f = DecodeText(c.bytes, c.encoding, true, "f.txt", text);
        EXPECT_EQ(f.message, c.message);
        EXPECT_EQ(f.Failed(), !c.message.empty());
        EXPECT_EQ(text, c.message.empty() ? c.text : QString());
    }
}

TEST(TextInput, TextOverTheLimitIsRefusedAtItsSource) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("text.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(200000, 'a'));
    file.close();
    TableOptions options;
    options.inputFile = path.toStdString();
    for (const std::size_t limit : {std::size_t{199999}, std::size_t{65536}}) {
        QString text;
        std::optional<os::FileIdentity> source;
        const Failure f = ReadText(options, text, source, limit);
        EXPECT_EQ(f.exitCode, kExitFile);
        EXPECT_NE(f.message.find("is larger than"), std::string::npos) << f.message;
        EXPECT_TRUE(text.isEmpty());
    }
    QString text;
    std::optional<os::FileIdentity> source;
    EXPECT_FALSE(ReadText(options, text, source, 200000).Failed());
    EXPECT_EQ(text.size(), 200000);
    EXPECT_TRUE(source && source->regular);
    // The documented limit, for arguments as well.
    options = {};
    options.texts = {std::string(kTextLimit / 2, 'a'), std::string(kTextLimit / 2 + 1, 'b')};
    EXPECT_NE(ReadText(options, text, source).message.find("larger than 64 MiB (67,108,864 bytes)"),
              std::string::npos);
}

class GlyphSetTest : public ToolTest {};

TEST_F(GlyphSetTest, EachDistinctCharacterIsLoadedOnce) {
    TableOptions options;
    options.libraryFolders = {LibraryFolder().toStdString()};
    const std::vector<char32_t> characters = {U'A', U'中', U'A', U'啊', U'中', U'A', U'B'};
    GlyphSequence glyphs;
    ASSERT_FALSE(LoadGlyphs(options, characters, glyphs).Failed());
    ASSERT_EQ(glyphs.distinct.size(), 4u);
    EXPECT_EQ(glyphs.order, (std::vector<std::uint32_t>{0, 1, 0, 2, 1, 0, 3}));
    EXPECT_EQ(glyphs.distinct[1].dots, kZhongGlyph);
    EXPECT_EQ(glyphs.distinct[2].dots, kAhGlyph);
    EXPECT_NE(glyphs.distinct[0].dots, glyphs.distinct[3].dots);
}

// The peak resident memory of a run of the tool, in bytes.
long PeakMemory(const std::vector<std::string>& words) {
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> args;
        for (const std::string& w : words) {
            args.push_back(const_cast<char*>(w.c_str()));
        }
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return -1;
    }
    return usage.ru_maxrss * 1024;
}

TEST_F(GlyphSetTest, AHugeLibraryCostsNoMoreMemoryThanANormalOne) {
    // A 1 GiB HZK16.dat that takes no disk: its first records are the fixture's, the rest a
    // hole.
    ASSERT_TRUE(QDir().mkpath(Path("huge")));
    const QString huge = Path("huge/HZK16.dat");
    WriteLibrary(huge);
    ASSERT_EQ(::truncate(huge.toLocal8Bit().constData(), off_t{1} << 30), 0);
    const auto run = [&](const QString& folder) {
        return PeakMemory({tool.toStdString(), "--library", folder.toStdString(), "--output",
                           Path("out.txt").toStdString(), "中啊"});
    };
    const long normal = run(LibraryFolder());
    const long big = run(Path("huge"));
    ASSERT_GT(normal, 0);
    ASSERT_GT(big, 0);
    EXPECT_LT(big, normal + (32L << 20)) << "normal " << normal << ", huge " << big;
}

}  // namespace
}  // namespace kestrova
