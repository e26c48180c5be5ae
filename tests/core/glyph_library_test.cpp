#include "glyph/glyph_library.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "support/library_fixture.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;

// A folder of its own for every test, removed afterwards.
class LibraryFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device rd;
        folder_ = fs::temp_directory_path() / ("kestrova-lib-" + std::to_string(rd()));
        fs::create_directories(folder_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    std::string Folder() const { return folder_.string(); }

    // Writes a library of `size` bytes where byte i is `fill(i)`.
    template <typename Fill>
    void WriteLibrary(std::size_t size, Fill fill, const fs::path& where = {}) {
        std::vector<std::uint8_t> bytes(size);
        for (std::size_t i = 0; i < size; ++i) {
            bytes[i] = static_cast<std::uint8_t>(fill(i));
        }
        ASSERT_TRUE(
            test::WriteFile((where.empty() ? folder_ / kLibraryFileName : where).string(), bytes));
    }

    fs::path folder_;
};

// A text of one GB2312 character from its two bytes.
std::string Gb(int lead, int trail) {
    return {static_cast<char>(lead), static_cast<char>(trail)};
}

constexpr std::size_t kFullSize = test::kFullLibrarySize;

TEST(GlyphLibrary, RecordAddress) {
    EXPECT_EQ(RecordOffset({0xA1, 0xA1}), 0);
    EXPECT_EQ(RecordOffset({0xA1, 0xA2}), 32);
    EXPECT_EQ(RecordOffset({0xA2, 0xA1}), 94 * 32);
    EXPECT_EQ(RecordOffset({0xB0, 0xA1}), 45120);
    EXPECT_EQ(RecordOffset({0xFE, 0xFE}), static_cast<std::int64_t>(kFullSize) - 32);
}

TEST(GlyphLibrary, LibraryPathJoinsWithOneSeparator) {
    const std::string sep(1, static_cast<char>(fs::path::preferred_separator));
    struct Case {
        std::string folder, path;
    };
    for (const Case& c : std::vector<Case>{
             {"C:\\", "C:\\HZK16.dat"},
             {"/", "/HZK16.dat"},
             {"/opt/kestrova", "/opt/kestrova" + sep + "HZK16.dat"},
             {"/opt/kestrova/", "/opt/kestrova/HZK16.dat"},
             {"C:\\Tools", "C:\\Tools" + sep + "HZK16.dat"},
             {"/home/用户/中文", "/home/用户/中文" + sep + "HZK16.dat"},
         }) {
        EXPECT_EQ(LibraryPath(c.folder), c.path);
    }
}

TEST(GlyphLibrary, UnpackBitOrder) {
    GlyphRecord record{};
    record[0] = 0x80;   // dot (0, 0)
    record[1] = 0x01;   // dot (0, 15)
    record[30] = 0x01;  // dot (15, 7)
    record[31] = 0x80;  // dot (15, 8)
    DotMatrix dots;
    dots.InvertDots();  // nothing of the previous glyph may survive
    UnpackRecord(record, dots);
    EXPECT_EQ(dots.LitCount(), 4);
    EXPECT_TRUE(dots.Get(0, 0));
    EXPECT_TRUE(dots.Get(0, 15));
    EXPECT_TRUE(dots.Get(15, 7));
    EXPECT_TRUE(dots.Get(15, 8));
    EXPECT_EQ(PackRecord(dots), record);
}

TEST_F(LibraryFolder, ReadsTheRecordAtItsAddress) {
    // Every byte holds a pattern of its offset, so a record read from the wrong place shows.
    auto fill = [](std::size_t i) { return static_cast<std::uint8_t>((i * 7 + i / 32) & 0xFF); };
    WriteLibrary(kFullSize, fill);
    struct Case {
        int lead, trail;
    };
    for (const Case& c :
         std::vector<Case>{{0xA1, 0xA1}, {0xB0, 0xA1}, {0xD6, 0xD0}, {0xFE, 0xFE}}) {
        DotMatrix dots;
        const LibraryOutcome outcome = LoadLibraryGlyph(Gb(c.lead, c.trail), {Folder()}, dots);
        ASSERT_EQ(outcome.status, LibraryStatus::Loaded);
        const auto offset = static_cast<std::size_t>(
            RecordOffset({static_cast<std::uint8_t>(c.lead), static_cast<std::uint8_t>(c.trail)}));
        GlyphRecord expected{};
        for (std::size_t i = 0; i < 32; ++i) {
            expected[i] = fill(offset + i);
        }
        EXPECT_EQ(PackRecord(dots), expected) << std::hex << c.lead << c.trail;
    }
}

TEST_F(LibraryFolder, FirstCharacterOfB0A1Zone) {
    // Only bit 7 of byte 45120 and bit 0 of byte 45121 are set in the whole file.
    WriteLibrary(kFullSize, [](std::size_t i) -> std::uint8_t {
        return i == 45120 ? 0x80 : i == 45121 ? 0x01 : 0;
    });
    DotMatrix dots;
    ASSERT_EQ(LoadLibraryGlyph(Gb(0xB0, 0xA1), {Folder()}, dots).status, LibraryStatus::Loaded);
    EXPECT_EQ(dots.LitCount(), 2);
    EXPECT_TRUE(dots.Get(0, 0));
    EXPECT_TRUE(dots.Get(0, 15));
}

TEST_F(LibraryFolder, ShortFileLoadsMissingRowsUnlit) {
    struct Case {
        const char* name;
        std::size_t size;
        int litBytes;  // bytes of the record that lie inside the file
    };
    // Record A1A2 is bytes 32..63 of a file whose every byte is FF. Byte i of a record holds
    // row i / 2, its left half when i is even.
    for (const Case& c : std::vector<Case>{{"cut after 3 rows", 32 + 6, 6},
                                           {"cut in the middle of a row", 32 + 17, 17},
                                           {"ends at the record's start", 32, 0},
                                           {"wholly before the record", 5, 0},
                                           {"empty file", 0, 0}}) {
        SCOPED_TRACE(c.name);
        WriteLibrary(c.size, [](std::size_t) { return 0xFF; });
        DotMatrix expected;
        for (int i = 0; i < c.litBytes; ++i) {
            for (int bit = 0; bit < 8; ++bit) {
                expected.Set(i / 2, (i % 2) * 8 + bit, true);
            }
        }
        DotMatrix dots = DotMatrix::FromArt("#");
        const LibraryOutcome outcome = LoadLibraryGlyph(Gb(0xA1, 0xA2), {Folder()}, dots);
        ASSERT_EQ(outcome.status, LibraryStatus::Loaded);
        EXPECT_EQ(dots, expected) << dots.ToArt();
    }
}

TEST_F(LibraryFolder, NothingToDoForEmptyOrSingleByte) {
    DotMatrix dots = DotMatrix::FromArt("##");
    for (const std::string& text : {std::string(), std::string("A"), std::string(" ")}) {
        const LibraryOutcome outcome = LoadLibraryGlyph(text, {Folder()}, dots);
        EXPECT_EQ(outcome.status, LibraryStatus::Skipped);
        EXPECT_TRUE(outcome.searched.empty());  // no file access at all
    }
    EXPECT_EQ(dots, DotMatrix::FromArt("##"));
}

TEST_F(LibraryFolder, NonGb2312DoubleByteIsNotLookedUp) {
    WriteLibrary(kFullSize, [](std::size_t) { return 0xFF; });
    DotMatrix dots;
    for (const std::string& text :
         {Gb(0x81, 0x40), Gb(0xA0, 0xA1), Gb(0xB0, 0x40), Gb(0xB0, 0xFF)}) {
        const LibraryOutcome outcome = LoadLibraryGlyph(text, {Folder()}, dots);
        EXPECT_EQ(outcome.status, LibraryStatus::NotGb2312);
        EXPECT_TRUE(outcome.searched.empty());
    }
    EXPECT_EQ(dots.LitCount(), 0);
}

TEST_F(LibraryFolder, MissingLibraryOrDirectoryIsNotFound) {
    DotMatrix dots = DotMatrix::FromArt("#");
    LibraryOutcome outcome = LoadLibraryGlyph(Gb(0xB0, 0xA1), {Folder()}, dots);
    EXPECT_EQ(outcome.status, LibraryStatus::NotFound);
    EXPECT_EQ(outcome.searched, std::vector<std::string>{LibraryPath(Folder())});

    fs::create_directory(folder_ / kLibraryFileName);
    outcome = LoadLibraryGlyph(Gb(0xB0, 0xA1), {Folder()}, dots);
    EXPECT_EQ(outcome.status, LibraryStatus::NotFound);

    fs::remove(folder_ / kLibraryFileName);
    fs::create_symlink(folder_ / "nowhere.dat", folder_ / kLibraryFileName);
    outcome = LoadLibraryGlyph(Gb(0xB0, 0xA1), {Folder()}, dots);
    EXPECT_EQ(outcome.status, LibraryStatus::NotFound);
    EXPECT_EQ(dots, DotMatrix::FromArt("#"));
}

TEST_F(LibraryFolder, FirstFolderHoldingTheLibraryWins) {
    const fs::path first = folder_ / "first";
    const fs::path second = folder_ / "second";
    fs::create_directories(first);
    fs::create_directories(second);
    WriteLibrary(
        64, [](std::size_t) { return 0xFF; }, second / kLibraryFileName);
    DotMatrix dots;
    const LibraryOutcome outcome =
        LoadLibraryGlyph(Gb(0xA1, 0xA1), {first.string(), second.string()}, dots);
    EXPECT_EQ(outcome.status, LibraryStatus::Loaded);
    EXPECT_EQ(outcome.path, LibraryPath(second.string()));
    EXPECT_EQ(outcome.searched.size(), 2u);
    EXPECT_EQ(dots.LitCount(), 256);
}

// A file that ends before zone 88 (an empty or cut-off copy) is passed over when a later
// folder holds a complete library; with none, the first short file is the library and reads
// as a short file does (the window's rule). The search stops at the first complete file.
TEST_F(LibraryFolder, ShortLibraryIsPassedOverForACompleteOneInALaterFolder) {
    constexpr long kNone = -1;
    constexpr auto kComplete = static_cast<long>(kCompleteLibraryBytes);
    const struct {
        const char* name;
        std::array<long, 3> sizes;  // of HZK16.dat in folders 0, 1, 2; kNone: no file
        int chosen;                 // -1: not found
        std::size_t searched;
    } cases[] = {
        {"empty before complete", {0, static_cast<long>(kFullSize), kNone}, 1, 2},
        {"cut off before exactly zone 87", {1000, kComplete, kNone}, 1, 2},
        {"one byte short, then shorter", {kComplete - 1, 1000, kNone}, 0, 3},
        {"complete first stops the search", {kComplete, 0, static_cast<long>(kFullSize)}, 0, 1},
        {"absent, short, complete", {kNone, 1000, kComplete + 32}, 2, 3},
        {"only empty", {kNone, kNone, 0}, 2, 3},
        {"none", {kNone, kNone, kNone}, -1, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> folders;
        for (std::size_t i = 0; i < c.sizes.size(); ++i) {
            const fs::path folder = folder_ / c.name / std::to_string(i);
            fs::create_directories(folder);
            folders.push_back(folder.string());
            if (c.sizes[i] != kNone) {
                WriteLibrary(
                    static_cast<std::size_t>(c.sizes[i]), [](std::size_t) { return 0xFF; },
                    folder / kLibraryFileName);
            }
        }
        const LibraryLocation location = FindLibrary(folders);
        EXPECT_EQ(location.searched.size(), c.searched);
        DotMatrix dots = DotMatrix::FromArt("#.#");
        const LibraryOutcome outcome = LoadLibraryGlyph(Gb(0xA1, 0xA1), folders, dots);
        EXPECT_EQ(outcome.searched, location.searched);
        if (c.chosen < 0) {
            EXPECT_FALSE(location.Found());
            EXPECT_EQ(outcome.status, LibraryStatus::NotFound);
            continue;
        }
        const long size = c.sizes[static_cast<std::size_t>(c.chosen)];
        EXPECT_EQ(location.path, LibraryPath(folders[static_cast<std::size_t>(c.chosen)]));
        EXPECT_EQ(location.size, size);
        EXPECT_EQ(location.Complete(), size >= kComplete);
        ASSERT_EQ(outcome.status, LibraryStatus::Loaded);
        EXPECT_EQ(outcome.path, location.path);
        EXPECT_EQ(outcome.size, size);
        // A record beyond the end of an empty file loads unlit, with no message.
        EXPECT_EQ(dots.LitCount(), size >= 32 ? 256 : 0);
    }
}

TEST_F(LibraryFolder, NonAsciiFolder) {
    const fs::path chinese = folder_ / fs::path(u8"中文 字库");
    fs::create_directories(chinese);
    WriteLibrary(
        32, [](std::size_t i) { return i == 0 ? 0x80 : 0; }, chinese / kLibraryFileName);
    DotMatrix dots;
    const std::u8string u8 = chinese.u8string();
    const LibraryOutcome outcome =
        LoadLibraryGlyph(Gb(0xA1, 0xA1), {std::string(u8.begin(), u8.end())}, dots);
    ASSERT_EQ(outcome.status, LibraryStatus::Loaded);
    EXPECT_TRUE(dots.Get(0, 0));
    EXPECT_EQ(dots.LitCount(), 1);
}

TEST_F(LibraryFolder, FailedReadKeepsTheDotsAndTellsTheError) {
    DotMatrix dots = DotMatrix::FromArt("#.#");
    const LibraryOutcome outcome =
        LoadLibraryGlyph(Gb(0xB0, 0xA1), {Folder()}, dots, test::FailingLibraryFiles());
    EXPECT_EQ(outcome.status, LibraryStatus::ReadFailed);
    EXPECT_EQ(outcome.errorNumber, EACCES);
    EXPECT_EQ(outcome.errorDescription, "Permission denied");
    EXPECT_EQ(dots, DotMatrix::FromArt("#.#"));
}

TEST_F(LibraryFolder, RealReadOfADirectoryFails) {
    // A directory put where the file was between the test and the read: the real read fails
    // with the platform's error, even as root.
    class SwappedForDirectory : public LibraryFiles {
      public:
        std::optional<std::int64_t> RegularFileSize(const std::string&) const override {
            return kLibraryBytes;
        }
    };
    fs::create_directory(folder_ / kLibraryFileName);
    DotMatrix dots = DotMatrix::FromArt("#");
    const LibraryOutcome outcome =
        LoadLibraryGlyph(Gb(0xB0, 0xA1), {Folder()}, dots, SwappedForDirectory());
    EXPECT_EQ(outcome.status, LibraryStatus::ReadFailed);
    EXPECT_NE(outcome.errorNumber, 0);
    EXPECT_FALSE(outcome.errorDescription.empty());
    EXPECT_EQ(dots, DotMatrix::FromArt("#"));
}

TEST_F(LibraryFolder, PipeSwappedInIsAFailedReadNotAHang) {
    // A named pipe with no writer put where the file was after the existence test: opening it
    // for reading must neither block nor pass for a library.
    class SwappedForPipe : public LibraryFiles {
      public:
        std::optional<std::int64_t> RegularFileSize(const std::string&) const override {
            return kLibraryBytes;
        }
    };
    const fs::path pipe = folder_ / kLibraryFileName;
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    DotMatrix dots = DotMatrix::FromArt("#");
    const LibraryOutcome outcome =
        LoadLibraryGlyph(Gb(0xB0, 0xA1), {Folder()}, dots, SwappedForPipe());
    EXPECT_EQ(outcome.status, LibraryStatus::ReadFailed);
    EXPECT_NE(outcome.errorNumber, 0);
    EXPECT_EQ(dots, DotMatrix::FromArt("#"));
    // And as it stands, it is not an ordinary file: not found.
    EXPECT_EQ(LoadLibraryGlyph(Gb(0xB0, 0xA1), {Folder()}, dots).status, LibraryStatus::NotFound);
}

}  // namespace
}  // namespace kestrova
