#include <QTemporaryDir>
#include <algorithm>

#include "platform/code_page.h"
#include "render/candidate_glyphs.h"
#include "support/glyphs.h"
#include "support/library_fixture.h"
#include "support/qt_support.h"
#include "window/read_table_dialog.h"
#include "window_fixture.h"

namespace kestrova {
namespace {

using test::kCheckerGlyph;
using test::kFrameGlyph;
using test::kNineDotGlyph;

std::string Gb(std::uint8_t lead, std::uint8_t trail) {
    return {static_cast<char>(lead), static_cast<char>(trail)};
}

TEST(Gb2312Characters, HoldEveryAssignedPositionInCodeOrder) {
    const std::vector<DoubleByte>& all = Gb2312Characters();
    ASSERT_EQ(all.size(), kGb2312CharacterCount);
    std::vector<std::uint16_t> codes;
    for (const DoubleByte& c : all) {
        ASSERT_TRUE(IsGb2312(c));
        codes.push_back(static_cast<std::uint16_t>(c.lead * 256 + c.trail));
        // Each is a real character of the code page, none of its private-use stand-ins.
        const QString character = CandidateCharacter(codes.back());
        ASSERT_FALSE(character.isEmpty()) << std::hex << codes.back();
        const char32_t u = character.toUcs4().value(0);
        EXPECT_FALSE(u >= 0xE000 && u <= 0xF8FF) << std::hex << codes.back();
    }
    EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
    EXPECT_EQ(std::adjacent_find(codes.begin(), codes.end()), codes.end());
    // The ends of the runs, inside and just outside.
    struct Case {
        std::uint16_t code;
        bool held;
    };
    const Case cases[] = {
        {0xA1A1, true},  {0xA2B0, false}, {0xA2B1, true},  {0xA2E2, true},  {0xA2E3, false},
        {0xA2EE, true},  {0xA2EF, false}, {0xA2FC, true},  {0xA2FD, false}, {0xA4F3, true},
        {0xA4F4, false}, {0xA5F6, true},  {0xA5F7, false}, {0xA6B9, false}, {0xA6D8, true},
        {0xA7C2, false}, {0xA7F1, true},  {0xA8BB, false}, {0xA8E9, true},  {0xA9A3, false},
        {0xA9A4, true},  {0xA9EF, true},  {0xA9F0, false}, {0xAAA1, false}, {0xAFFE, false},
        {0xB0A1, true},  {0xD7F9, true},  {0xD7FA, false}, {0xF7FE, true},  {0xF8A1, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::binary_search(codes.begin(), codes.end(), c.code), c.held)
            << std::hex << c.code;
    }
}

TEST(CandidateCode, NamesSingleAndDoubleByteCharacters) {
    struct Case {
        const char* name;
        std::string cp936;
        std::uint16_t code;
        const char* character;  // CandidateCharacter(code), UTF-8
    };
    const Case cases[] = {
        {"empty", "", 0, ""},
        {"space", " ", 0x20, " "},
        {"letter", "A", 0x41, "A"},
        {"tilde", "~", 0x7E, "~"},
        {"hanzi", Gb(0xB0, 0xA1), 0xB0A1, "啊"},
        {"ideographic space", Gb(0xA1, 0xA1), 0xA1A1, "\u3000"},
        {"GBK outside GB2312", Gb(0x81, 0x40), 0x8140, "丂"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CandidateCode(c.cp936), c.code) << c.name;
        EXPECT_EQ(CandidateCharacter(c.code), QString::fromUtf8(c.character)) << c.name;
    }
    // A trail byte that the code page has no character for names none.
    EXPECT_TRUE(CandidateCharacter(0xB07F).isEmpty());
}

// Counts the reads of a real library, of records and of many bytes at once.
class CountingLibraryFiles : public LibraryFiles {
  public:
    ReadResult ReadBytes(const std::string& path, std::int64_t offset,
                         std::span<std::uint8_t> buffer) const override {
        ++reads;
        return LibraryFiles::ReadBytes(path, offset, buffer);
    }
    mutable int reads = 0;
};

// A glyph library of its own: 啊 (B0 A1) a checkerboard, the last hanzi F7 FE a frame, the
// first symbol A1 A1 and the last character of zone 55, D7 F9, the nine-dot glyph.
class CandidateGlyphsTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(test::WriteLibrary(LibraryFile(), {{{0xB0, 0xA1}, kCheckerGlyph},
                                                       {{0xF7, 0xFE}, kFrameGlyph},
                                                       {{0xA1, 0xA1}, kNineDotGlyph},
                                                       {{0xD7, 0xF9}, kNineDotGlyph}}));
    }

    std::string LibraryFile() const { return LibraryPath(folder.path().toStdString()); }

    static const CandidateGlyph* Find(const std::vector<CandidateGlyph>& glyphs,
                                      std::uint16_t code) {
        const auto at = std::find_if(glyphs.begin(), glyphs.end(),
                                     [code](const CandidateGlyph& g) { return g.code == code; });
        return at == glyphs.end() ? nullptr : &*at;
    }

    // What the window's grid shows after the character is typed into the input box.
    DotMatrix Typed(const QString& character) {
        test::TypeOver(form->txtInput, character);
        return form->dots;
    }

    QTemporaryDir folder;
};

TEST_F(CandidateGlyphsTest, LibraryGlyphsComeFromOneReadInCodeOrder) {
    std::vector<CandidateGlyph> glyphs;
    const CountingLibraryFiles counting;
    ASSERT_TRUE(ReadLibraryGlyphs(LibraryFile(), counting, glyphs).ok);
    EXPECT_EQ(counting.reads, 1);
    ASSERT_EQ(glyphs.size(), kGb2312CharacterCount);
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const DoubleByte c = Gb2312Characters()[i];
        ASSERT_EQ(glyphs[i].code, c.lead * 256 + c.trail);
    }
    struct Case {
        std::uint16_t code;
        DotMatrix dots;
    };
    const Case cases[] = {{0xB0A1, kCheckerGlyph},
                          {0xF7FE, kFrameGlyph},
                          {0xA1A1, kNineDotGlyph},
                          {0xD7F9, kNineDotGlyph},
                          {0xB0A2, DotMatrix()}};
    for (const Case& c : cases) {
        const CandidateGlyph* glyph = Find(glyphs, c.code);
        ASSERT_NE(glyph, nullptr) << std::hex << c.code;
        EXPECT_EQ(glyph->dots, c.dots) << std::hex << c.code;
    }
}

TEST_F(CandidateGlyphsTest, ShortOrUnreadableLibrary) {
    // A file cut inside 啊's record: its first rows are read, the rest and every later record
    // unlit, as the window reads a short file.
    std::vector<std::uint8_t> bytes =
        test::LibraryBytes({{{0xB0, 0xA1}, kCheckerGlyph}, {{0xA1, 0xA1}, kNineDotGlyph}});
    bytes.resize(static_cast<std::size_t>(RecordOffset({0xB0, 0xA1})) + 8);
    ASSERT_TRUE(test::WriteFile(LibraryFile(), bytes));
    std::vector<CandidateGlyph> glyphs;
    ASSERT_TRUE(ReadLibraryGlyphs(LibraryFile(), RealLibraryFiles(), glyphs).ok);
    ASSERT_EQ(glyphs.size(), kGb2312CharacterCount);
    DotMatrix firstRows;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 16; ++c) {
            firstRows.Set(r, c, kCheckerGlyph.Get(r, c));
        }
    }
    EXPECT_EQ(Find(glyphs, 0xB0A1)->dots, firstRows);
    EXPECT_EQ(Find(glyphs, 0xA1A1)->dots, kNineDotGlyph);
    EXPECT_EQ(Find(glyphs, 0xF7FE)->dots, DotMatrix());

    const test::FailingLibraryFiles failing(EIO, "Input/output error");
    const LibraryFiles::ReadResult read = ReadLibraryGlyphs(LibraryFile(), failing, glyphs);
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.errorNumber, EIO);
    EXPECT_TRUE(glyphs.empty());
}

// An empty or cut-off HZK16.dat in an earlier folder hides no complete library behind it:
// the keystroke's read, the candidate set and the read dialog's cached set all take the
// complete one. With the short file alone, the window reads it as a short file: the records
// it holds, the rest unlit, and no message.
TEST_F(CandidateGlyphsTest, ShortLibraryInAnEarlierFolderIsPassedOver) {
    QTemporaryDir first;
    ASSERT_TRUE(first.isValid());
    // Ends just after 啊's record, which it holds as a frame: far short of zone 87.
    std::vector<std::uint8_t> bytes = test::LibraryBytes({{{0xB0, 0xA1}, kFrameGlyph}});
    bytes.resize(static_cast<std::size_t>(RecordOffset({0xB0, 0xA1})) + kRecordSize);
    ASSERT_TRUE(test::WriteFile(LibraryPath(first.path().toStdString()), bytes));
    const std::vector<std::string> folders = {first.path().toStdString(),
                                              folder.path().toStdString()};

    form->libraryFolders = {first.path(), folder.path()};
    EXPECT_EQ(Typed(QString::fromUtf8("啊")), kCheckerGlyph);
    const CandidateGlyphs set = BuildCandidateGlyphs(folders);
    EXPECT_EQ(set.library.path, LibraryFile());
    EXPECT_EQ(Find(set.glyphs, 0xB0A1)->dots, kCheckerGlyph);
    CandidateSetCache cache;
    const GlyphSet& cached = cache.Get(folders, RealLibraryFiles());
    EXPECT_EQ(cache.Library().path, LibraryFile());
    const CandidateGlyph* cachedAh = nullptr;
    for (std::size_t i = 0; i < cached.Size(); ++i) {
        if (cached.Glyph(i).code == 0xB0A1) {
            cachedAh = &cached.Glyph(i);
        }
    }
    ASSERT_NE(cachedAh, nullptr);
    EXPECT_EQ(cachedAh->dots, kCheckerGlyph);

    form->libraryFolders = {first.path()};
    EXPECT_EQ(Typed(QString::fromUtf8("啊")), kFrameGlyph);
    EXPECT_EQ(Typed(QString::fromUtf8("中")), DotMatrix());  // beyond the end of the file
    EXPECT_TRUE(messages.empty());
}

TEST_F(CandidateGlyphsTest, WholeSetIsTheLibraryThenAsciiAsTheWindowDrawsIt) {
    const std::string missing = folder.filePath(QStringLiteral("nowhere")).toStdString();
    const CandidateGlyphs set = BuildCandidateGlyphs({missing, folder.path().toStdString()});
    EXPECT_EQ(set.library.status, LibraryStatus::Loaded);
    EXPECT_EQ(set.library.path, LibraryFile());
    EXPECT_EQ(set.library.searched,
              (std::vector<std::string>{LibraryPath(missing), LibraryFile()}));
    ASSERT_EQ(set.glyphs.size(), kGb2312CharacterCount + 95);
    EXPECT_EQ(Find(set.glyphs, 0xB0A1)->dots, kCheckerGlyph);
    for (std::size_t i = 0; i < 95; ++i) {
        ASSERT_EQ(set.glyphs[kGb2312CharacterCount + i].code, 0x20 + i);
    }
    // Each drawn glyph is the one the grid shows for the character typed into the window.
    for (const char* ascii : {"A", "g", "0", "~", "@", "?", " "}) {
        const QString character = QString::fromLatin1(ascii);
        const CandidateGlyph* glyph = Find(set.glyphs, static_cast<std::uint16_t>(ascii[0]));
        ASSERT_NE(glyph, nullptr) << ascii;
        EXPECT_EQ(glyph->dots, Typed(character)) << ascii;
        EXPECT_EQ(glyph->dots.LitCount() == 0, character == QStringLiteral(" ")) << ascii;
    }
}

TEST_F(CandidateGlyphsTest, WithoutALibraryTheSetIsAsciiAndSaysWhy) {
    struct Case {
        const char* name;
        std::vector<std::string> folders;
        const LibraryFiles* files;
        LibraryStatus status;
    };
    const test::FailingLibraryFiles failing(EACCES, "Permission denied");
    const std::string empty = folder.filePath(QStringLiteral("empty")).toStdString();
    const Case cases[] = {
        {"no folders", {}, &RealLibraryFiles(), LibraryStatus::NotFound},
        {"no library in the folder", {empty}, &RealLibraryFiles(), LibraryStatus::NotFound},
        {"unreadable", {folder.path().toStdString()}, &failing, LibraryStatus::ReadFailed},
    };
    for (const Case& c : cases) {
        const CandidateGlyphs set = BuildCandidateGlyphs(c.folders, *c.files);
        EXPECT_EQ(set.library.status, c.status) << c.name;
        ASSERT_EQ(set.glyphs.size(), 95u) << c.name;
        EXPECT_EQ(set.glyphs.front().code, 0x20) << c.name;
        EXPECT_EQ(set.library.searched.size(), c.folders.size()) << c.name;
    }
    EXPECT_EQ(BuildCandidateGlyphs({folder.path().toStdString()}, failing).library.errorNumber,
              EACCES);
}

TEST_F(CandidateGlyphsTest, KnownGlyphFromItsSource) {
    const std::vector<std::string> folders = {folder.path().toStdString()};
    const QString ah = QString::fromUtf8("啊");
    const KnownGlyph fromLibrary = LoadKnownGlyph(ah, InputBoxStyle(ah), folders);
    ASSERT_TRUE(fromLibrary.glyph);
    EXPECT_EQ(fromLibrary.glyph->code, 0xB0A1);
    EXPECT_EQ(fromLibrary.glyph->dots, kCheckerGlyph);
    EXPECT_EQ(fromLibrary.library.status, LibraryStatus::Loaded);

    // Drawn characters, each compared with what the window shows when it is typed in.
    struct Case {
        const char* name;
        const char* text;  // UTF-8; only its first character counts
        std::uint16_t code;
        LibraryStatus status;
    };
    const Case cases[] = {
        {"ASCII", "Ab", 0x41, LibraryStatus::Skipped},
        {"GBK outside GB2312", "丂", 0x8140, LibraryStatus::NotGb2312},
        {"outside the code page", "😀", 0, LibraryStatus::Skipped},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const KnownGlyph known = LoadKnownGlyph(text, InputBoxStyle(text), folders);
        ASSERT_TRUE(known.glyph) << c.name;
        EXPECT_EQ(known.glyph->code, c.code) << c.name;
        EXPECT_EQ(known.library.status, c.status) << c.name;
        EXPECT_GT(known.glyph->dots.LitCount(), 10) << c.name;
        EXPECT_EQ(known.glyph->dots, Typed(FirstCharacter(text))) << c.name;
    }
    // The style given is the style drawn.
    RenderStyle italic = InputBoxStyle(QStringLiteral("A"));
    italic.italic = true;
    const KnownGlyph slanted = LoadKnownGlyph(QStringLiteral("A"), italic, folders);
    ASSERT_TRUE(slanted.glyph);
    EXPECT_NE(slanted.glyph->dots, Typed(QStringLiteral("A")));

    EXPECT_FALSE(LoadKnownGlyph(QString(), RenderStyle(), folders).glyph);
    const KnownGlyph noLibrary = LoadKnownGlyph(ah, RenderStyle(), {});
    EXPECT_FALSE(noLibrary.glyph);
    EXPECT_EQ(noLibrary.library.status, LibraryStatus::NotFound);
}

}  // namespace
}  // namespace kestrova
