/*
 * Exercises the reader of dot-matrix glyph libraries by building files from glyphs whose dots are
 * known, opening them and comparing what comes back. A drawing helper turns a code into dots, the
 * dots become a record in row or column order, and FullWidthFile strings records together; the
 * fixture writes the bytes to a folder of its own. OpenLibraryFile then has to settle form, record
 * count and first code, and ExpectGlyphs goes through the codes with LoadFormGlyph. Since the same
 * drawing helper serves for writing and for comparing, drawing must depend on the code alone.
 * Further tests cover refused files, forms given by name, failing reads and the message texts.
 */
#include "glyph/library_format.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "support/library_fixture.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;

// A glyph of any size, dot by dot, and the two record orders written here from the dots, apart
// from the reader's own conversion.
struct Glyph {
    // Must agree with the length of dots, which holds width * height entries; Get and Set index by
    // width and check no bounds.
    GlyphGeometry geometry;
    std::vector<std::uint8_t> dots;  // row by row, 1 lit

    bool Get(int r, int c) const {
        return dots[static_cast<std::size_t>(r * geometry.width + c)] != 0;
    }
    void Set(int r, int c) { dots[static_cast<std::size_t>(r * geometry.width + c)] = 1; }

    // Packs the dots row by row with the leftmost dot of each byte in bit 7, every row starting on
    // a new byte. In 24 x 24 the dot at row 11, column 9 falls in byte 11 * 3 + 1 = 34 as 0x80 >>
    // 1 = 0x40. Where the width is no multiple of 8, the spare low bits of a row's last byte stay
    // 0, and comparisons with the reader's rows rely on that.
    std::vector<std::uint8_t> Rows() const {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(geometry.RecordSize()), 0);
        for (int r = 0; r < geometry.height; ++r) {
            for (int c = 0; c < geometry.width; ++c) {
                if (Get(r, c)) {
                    bytes[static_cast<std::size_t>(r * geometry.RowBytes() + c / 8)] |=
                        static_cast<std::uint8_t>(0x80 >> (c % 8));
                }
            }
        }
        return bytes;
    }

    // Column by column, each top to bottom, the top dot of each byte in bit 7.
    std::vector<std::uint8_t> Columns() const {
        std::vector<std::uint8_t> bytes(
            static_cast<std::size_t>(geometry.ColumnBytes() * geometry.width), 0);
        for (int c = 0; c < geometry.width; ++c) {
            for (int r = 0; r < geometry.height; ++r) {
                if (Get(r, c)) {
                    // In 24 x 24 a dot in row 11 goes to the second byte of its column's three, as
                    // 0x80 >> 3 = 0x10.
                    bytes[static_cast<std::size_t>(c * geometry.ColumnBytes() + r / 8)] |=
                        static_cast<std::uint8_t>(0x80 >> (r % 8));
                }
            }
        }
        return bytes;
    }
};

// A glyph with no dot lit, already at full size, so Set can be called on it at once.
Glyph Clear(GlyphGeometry geometry) {
    return {geometry, std::vector<std::uint8_t>(static_cast<std::size_t>(geometry.Dots()), 0)};
}

// One horizontal line, with both `from` and `to` included: columns 1 to 22 light 22 dots.
Glyph Bar(GlyphGeometry geometry, int row, int from, int to) {
    Glyph glyph = Clear(geometry);
    for (int c = from; c <= to; ++c) {
        glyph.Set(row, c);
    }
    return glyph;
}

// Dots that no two codes share by chance, the same on every run.
Glyph Scatter(GlyphGeometry geometry, int code) {
    Glyph glyph = Clear(geometry);
    // The seed comes from the code alone and the standard fixes the sequence of minstd_rand, so a
    // glyph drawn again for comparison equals the one written. The multiplication spreads
    // neighbouring codes far apart and wraps in unsigned arithmetic, which also makes the negative
    // numbers passed for records past zone 94 valid seeds.
    std::minstd_rand random(static_cast<std::uint32_t>(code) * 2654435761u + 1);
    for (std::size_t i = 0; i < glyph.dots.size(); ++i) {
        // Lights about one dot in four.
        glyph.dots[i] = (random() >> 7) % 4 == 0 ? 1 : 0;
    }
    return glyph;
}

// The glyphs of a 24 x 24 library: 一 and ─ as bars, 丨 (D8AD) as a vertical one, every other
// position scattered dots.
Glyph DrawGlyph24(int code) {
    constexpr GlyphGeometry k24{24, 24};
    // The three characters drawn as lines look different once rows and columns are swapped: the
    // bar of D2BB in row 11 turns into a line down column 11, much like D8AD. Scattered dots would
    // give no such recognisable shape to tell the two record orders apart.
    switch (code) {
        case 0xD2BB:
            return Bar(k24, 11, 1, 22);
        case 0xA9A4:
            return Bar(k24, 12, 0, 23);
        case 0xD8AD: {
            Glyph glyph = Clear(k24);
            for (int r = 1; r < 23; ++r) {
                glyph.Set(r, 11);
            }
            return glyph;
        }
        default:
            return Scatter(k24, code);
    }
}

// The half-width glyphs: '-' a bar, every other code scattered dots.
Glyph HalfGlyph(GlyphGeometry geometry, int code) {
    // The offset puts these seeds above the two-byte codes, which end at 0xFEFE, so a half-width
    // glyph does not repeat the seed of a full-width one. The bar leaves one column clear on
    // either side: in 8 x 16 it is row 8, columns 1 to 6.
    return code == '-' ? Bar(geometry, geometry.height / 2, 1, geometry.width - 2)
                       : Scatter(geometry, code + 0x10000);
}

// The same, each drawn once: every test writes and reads many files of them.
const Glyph& Glyph24(int code) {
    // Lives until the program ends. The references handed out stay valid while further glyphs are
    // added, because inserting into a std::map does not move its elements.
    static std::map<int, Glyph> drawn;
    auto at = drawn.find(code);
    if (at == drawn.end()) {
        at = drawn.emplace(code, DrawGlyph24(code)).first;
    }
    return at->second;
}

// Zone and position both count from 1 to 94 and each is offset by 0xA0 into its own byte: zone 16,
// position 1 gives 0xB0A1.
int CodeOf(int zone, int position) {
    return (0xA0 + zone) * 256 + 0xA0 + position;
}

// The bytes of a full-width file: `records` records from the first position of `firstZone`,
// each `record(code)`, then `trailer` bytes.
std::vector<std::uint8_t> FullWidthFile(int firstZone, int records,
                                        const std::function<std::vector<std::uint8_t>(int)>& record,
                                        std::size_t trailer = 0) {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < records; ++i) {
        // Each zone takes 94 records, so record 94 of a file that starts at zone 16 is zone 17,
        // position 1. With 6,924 records from zone 16 the last one is number 6,923, which is zone
        // 16 + 73 = 89, position 62.
        const int zone = firstZone + i / 94;
        const int position = i % 94 + 1;
        // Past zone 94 a code has no lead byte; such records hold scattered dots.
        const std::vector<std::uint8_t> r = record(zone <= 94 ? CodeOf(zone, position) : -i);
        bytes.insert(bytes.end(), r.begin(), r.end());
    }
    // The trailer follows the last record directly. The tests use 6 bytes, less than one record,
    // and expect the record count to stay as it was.
    bytes.insert(bytes.end(), trailer, std::uint8_t{0x1A});
    return bytes;
}

std::vector<std::uint8_t> Rows24(int code) {
    return Glyph24(code).Rows();
}
std::vector<std::uint8_t> Columns24(int code) {
    return Glyph24(code).Columns();
}

// Gives each test an empty folder of its own and removes it afterwards, so that file names such as
// HZK24S, which take part in detection, can be used again by another test.
class LibraryFormTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device rd;
        // The random number keeps test processes that run at the same time out of each other's
        // folders.
        folder_ = fs::temp_directory_path() / ("kestrova-forms-" + std::to_string(rd()));
        fs::create_directories(folder_);
    }
    void TearDown() override {
        // With an error_code, remove_all reports a failure instead of throwing, so a file that
        // cannot be deleted does not fail the test.
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const std::string path = (folder_ / name).string();
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so
        // cannot stand in a function that returns a string. After a failed write the caller goes
        // on and fails when it opens the path.
        EXPECT_TRUE(test::WriteFile(path, bytes));
        return path;
    }

    fs::path folder_;
};

// Every code of GB2312's zones 1 to 94, in order.
std::vector<int> Gb2312Codes() {
    // Holds 94 * 94 = 8,836 codes, including positions to which GB2312 assigns no character; a
    // library keeps a record for those too.
    std::vector<int> codes;
    for (int zone = 1; zone <= 94; ++zone) {
        for (int position = 1; position <= 94; ++position) {
            codes.push_back(CodeOf(zone, position));
        }
    }
    return codes;
}

// Reads every code of a file back: the glyph expected, dot for dot and as rows, where
// `held(code)`, and a clear kNotHeld of the form's geometry elsewhere.
void ExpectGlyphs(const LibraryFile& library, const std::vector<int>& codes,
                  const std::function<bool(int)>& held, const std::function<Glyph(int)>& expected) {
    // Counts the glyphs compared. Without the check at the end, a `held` that refuses every code
    // would let the test pass with no glyph looked at.
    int loaded = 0;
    // A failed ASSERT leaves only this function, at the first wrong code, so one bad file does not
    // print thousands of failures. The caller's loop carries on with its next case, which
    // SCOPED_TRACE names in the output.
    for (const int code : codes) {
        const FormGlyph glyph = LoadFormGlyph(library, code);
        // Checked before the status, because a glyph that is not held must have the form's
        // geometry as well.
        ASSERT_EQ(glyph.dots.Geometry(), library.form->geometry);
        if (!held(code)) {
            ASSERT_EQ(glyph.status, FormGlyphStatus::kNotHeld) << std::hex << code;
            ASSERT_EQ(glyph.dots.LitCount(), 0);
            continue;
        }
        ASSERT_EQ(glyph.status, FormGlyphStatus::kLoaded) << std::hex << code;
        const Glyph want = expected(code);
        // The rows are expected in row order even where the file stores columns, so for column
        // forms this also tests the conversion.
        ASSERT_EQ(glyph.rows, want.Rows()) << std::hex << code;
        // The matrix is filled dot by dot from the test's own glyph and not from glyph.rows, so an
        // error in unpacking the rows cannot cancel itself out.
        DotMatrix dots(want.geometry);
        for (int r = 0; r < want.geometry.height; ++r) {
            for (int c = 0; c < want.geometry.width; ++c) {
                dots.Set(r, c, want.Get(r, c));
            }
        }
        ASSERT_TRUE(glyph.dots == dots) << std::hex << code << "\n" << glyph.dots.ToArt();
        ++loaded;
    }
    EXPECT_GT(loaded, 0);
}

TEST_F(LibraryFormTest, TwentyFourDotFormsReadGlyphForGlyph) {
    auto zoneOf = [](int code) { return (code >> 8) - 0xA0; };
    struct Case {
        const char* name;
        std::string fileName;
        std::vector<std::uint8_t> bytes;
        const char* form;
        std::int64_t records;
        std::function<bool(int)> held;
    };
    // The size decides here, not the name: HZK24K with 8,334 records of 72 bytes opens as HZK24,
    // though LibraryFormNamed takes hzk24k for HZK24S. The 8,334 records are the 1,410 of zones 1
    // to 15 plus 6,924 from zone 16 on. They end at zone 89, position 62, so F9DE is the last code
    // held. The `held` conditions for that count compare (lead byte) * 94 + (second byte), which
    // grows by one from record to record, also across the end of a zone.
    const std::vector<Case> cases = {
        {"converted copy of 94 zones", "HZK24", FullWidthFile(1, 8836, Rows24), "HZK24", 8836,
         [](int) { return true; }},
        {"converted copy of 8,334 records", "hzk24.dat", FullWidthFile(1, 8334, Rows24), "HZK24",
         8334, [](int code) { return (code >> 8) * 94 + (code & 0xFF) < 0xA1 * 94 + 0xA1 + 8334; }},
        {"converted copy ending in 6 bytes", "HZK24K", FullWidthFile(1, 8334, Rows24, 6), "HZK24",
         8334, [](int code) { return (code >> 8) * 94 + (code & 0xFF) < 0xA1 * 94 + 0xA1 + 8334; }},
        {"converted copy of zones 1 to 87", "lib", FullWidthFile(1, 8178, Rows24), "HZK24", 8178,
         [&](int code) { return zoneOf(code) <= 87; }},
        // The original, with 156 records after F7FE that hold no GB2312 character.
        {"HZK24S", "HZK24S", FullWidthFile(16, 6924, Columns24), "HZK24S", 6924,
         [&](int code) { return zoneOf(code) >= 16 && zoneOf(code) <= 87; }},
        {"HZK24F ending in 6 bytes", "HZK24F", FullWidthFile(16, 6924, Columns24, 6), "HZK24S",
         6924, [&](int code) { return zoneOf(code) >= 16 && zoneOf(code) <= 87; }},
        {"HZK24T", "HZK24T", FullWidthFile(1, 1410, Columns24), "HZK24T", 1410,
         [&](int code) { return zoneOf(code) <= 15; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LibraryFile library = OpenLibraryFile(Write(c.fileName, c.bytes));
        ASSERT_EQ(library.status, LibraryFileStatus::kOpened) << LibraryFileMessage(library);
        EXPECT_EQ(library.form->name, c.form);
        EXPECT_EQ(library.records, c.records);
        EXPECT_EQ(library.form->geometry, (GlyphGeometry{24, 24}));
        // Asks for all 94 zones whatever the file holds, so codes before its first record and
        // after its last are tested as not held.
        ExpectGlyphs(library, Gb2312Codes(), c.held, Glyph24);
    }
}

TEST_F(LibraryFormTest, HzkSixteenOfTheBuiltLibraryAndItsEnlargements) {
    // The library the build makes, as HZK16 and drawn two and three times as large as HZK32
    // and HZK48: each of its dots a 2 x 2 or 3 x 3 block.
    const std::string built = KESTROVA_BUILT_LIBRARY;
    ASSERT_FALSE(built.empty()) << "this build makes no glyph library";
    std::ifstream in(built, std::ios::binary);
    const std::vector<std::uint8_t> hzk16((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    // glyph16 indexes these bytes without a bounds check, so the size has to be right before any
    // glyph is taken from them.
    ASSERT_EQ(hzk16.size(), static_cast<std::size_t>(kLibraryBytes)) << built;
    auto glyph16 = [&hzk16](int code) {
        Glyph glyph = Clear(kGlyph);
        // The record number times the record size: B0A1 is record 15 * 94 + 0 = 1,410.
        const std::size_t at = static_cast<std::size_t>(
            (((code >> 8) - 0xA1) * 94 + (code & 0xFF) - 0xA1) * kRecordSize);
        for (int r = 0; r < 16; ++r) {
            for (int c = 0; c < 16; ++c) {
                // Two bytes make a row, and column 0 is bit 7 of the first. The bits are picked
                // out here by hand, so that the expected glyph does not pass through the reader
                // under test.
                if (((hzk16[at + static_cast<std::size_t>(r * 2 + c / 8)] >> (7 - c % 8)) & 1) !=
                    0) {
                    glyph.Set(r, c);
                }
            }
        }
        return glyph;
    };
    auto enlarged = [&glyph16](int scale) {
        // `scale` is copied because the parameter is gone by the time the returned lambda runs;
        // glyph16 can be held by reference, as it lives until the test ends.
        return [&glyph16, scale](int code) {
            const Glyph small = glyph16(code);
            Glyph glyph = Clear({16 * scale, 16 * scale});
            for (int r = 0; r < 16 * scale; ++r) {
                for (int c = 0; c < 16 * scale; ++c) {
                    // Integer division maps a block of dots to one source dot: at scale 3, rows 12
                    // to 14 and columns 21 to 23 all read dot (4, 7).
                    if (small.Get(r / scale, c / scale)) {
                        glyph.Set(r, c);
                    }
                }
            }
            return glyph;
        };
    };
    struct Case {
        const char* form;
        std::function<Glyph(int)> glyph;
    };
    const std::vector<Case> cases = {
        {"HZK16", glyph16},
        {"HZK32", enlarged(2)},
        {"HZK48", enlarged(3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        const std::string path =
            Write("library." + std::string(c.form),
                  FullWidthFile(1, 94 * 94, [&c](int code) { return c.glyph(code).Rows(); }));
        const LibraryFile library = OpenLibraryFile(path);
        ASSERT_EQ(library.status, LibraryFileStatus::kOpened) << LibraryFileMessage(library);
        EXPECT_EQ(library.form->name, c.form);
        ExpectGlyphs(
            library, Gb2312Codes(), [](int) { return true; }, c.glyph);
    }
}

// A file of the HZK16 form, named by its path, reads through the 16 x 16 path of HZK16.dat in
// a folder: the two readers agree on every glyph, and an empty location is not found.
TEST_F(LibraryFormTest, AnHzk16FileReadsThroughTheSixteenDotPath) {
    const std::string built = KESTROVA_BUILT_LIBRARY;
    ASSERT_FALSE(built.empty()) << "this build makes no glyph library";
    // The name says nothing about a form, so HZK16 has to be found from the file's contents and
    // size.
    const std::string path = (folder_ / "song.lib").string();
    fs::copy_file(built, path);
    const LibraryFile file = OpenLibraryFile(path);
    ASSERT_TRUE(file.Opened()) << LibraryFileMessage(file);
    // Compares pointers: detection and lookup by name must lead to the same form object, not
    // merely to equal ones.
    ASSERT_EQ(file.form, LibraryFormNamed("hzk16"));
    // Filled in by hand with the path and size, in place of a search through folders.
    LibraryLocation location;
    location.path = path;
    location.size = file.size;
    for (const int code : Gb2312Codes()) {
        // The lead byte comes first. The braces make a string of exactly these two chars.
        const std::string text = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
        DotMatrix dots;
        const LibraryOutcome outcome = LoadLibraryGlyphAt(text, location, dots);
        ASSERT_EQ(outcome.status, LibraryStatus::Loaded);
        ASSERT_EQ(outcome.path, path);
        ASSERT_TRUE(dots == LoadFormGlyph(file, code).dots) << std::hex << code;
    }
    DotMatrix dots;
    // Clears the path left from the loop, which makes this a search that found nothing. The list
    // of places searched must come back in the outcome unchanged.
    location = {};
    location.searched = {"/a/HZK16.dat", "/b/HZK16.dat"};
    const LibraryOutcome missing = LoadLibraryGlyphAt("\xB0\xA1", location, dots);
    EXPECT_EQ(missing.status, LibraryStatus::NotFound);
    EXPECT_EQ(missing.searched, location.searched);
    // A single ASCII letter is skipped even though the location is empty, so the text has to be
    // judged before the missing library is reported.
    EXPECT_EQ(LoadLibraryGlyphAt("A", location, dots).status, LibraryStatus::Skipped);
}

// The libraries of the other sizes that the build makes beside HZK16.dat, as they are and
// rewritten in the forms that circulate: the original column files split into HZK24S and
// HZK24T, the converted copies with and without a trailer, the short ASCII files.
TEST_F(LibraryFormTest, TheBuiltLibrariesInEveryForm) {
    ASSERT_STRNE(KESTROVA_BUILT_LIBRARY_DIR, "") << "this build makes no glyph libraries";
    const fs::path built = KESTROVA_BUILT_LIBRARY_DIR;
    // Reads a whole file into memory. If the file is missing, the failure is recorded and an empty
    // vector returned; the ASSERT after the five reads then stops the test.
    auto read = [&built](const char* name) {
        std::ifstream in(built / name, std::ios::binary);
        EXPECT_TRUE(in.good()) << "the build makes no " << (built / name).string();
        return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
    };
    // A glyph of a rows library, by its record.
    auto rowsGlyph = [](const std::vector<std::uint8_t>& bytes, GlyphGeometry geometry,
                        std::int64_t record) {
        Glyph glyph = Clear(geometry);
        const auto at = static_cast<std::size_t>(record * geometry.RecordSize());
        for (int r = 0; r < geometry.height; ++r) {
            for (int c = 0; c < geometry.width; ++c) {
                const std::size_t byte =
                    at + static_cast<std::size_t>(r * geometry.RowBytes() + c / 8);
                if (byte < bytes.size() && ((bytes[byte] >> (7 - c % 8)) & 1) != 0) {
                    glyph.Set(r, c);
                }
            }
        }
        return glyph;
    };
    // Counts from A1A1 as record 0: B0A1 is record 1,410, the number of records in HZK24T, which
    // ends just before it.
    auto gbRecord = [](int code) {
        return std::int64_t{((code >> 8) - 0xA1) * 94 + (code & 0xFF) - 0xA1};
    };
    auto zoneOf = [](int code) { return (code >> 8) - 0xA0; };
    const std::vector<std::uint8_t> hzk12 = read("HZK12.dat");
    const std::vector<std::uint8_t> hzk24 = read("HZK24.dat");
    const std::vector<std::uint8_t> asc12 = read("ASC12.dat");
    const std::vector<std::uint8_t> asc16 = read("ASC16.dat");
    const std::vector<std::uint8_t> asc24 = read("ASC24.dat");
    ASSERT_FALSE(hzk12.empty() || hzk24.empty() || asc12.empty() || asc16.empty() || asc24.empty());
    constexpr GlyphGeometry k12{12, 12};
    constexpr GlyphGeometry k24{24, 24};
    auto glyph24 = [&](int code) { return rowsGlyph(hzk24, k24, code < 0 ? 0 : gbRecord(code)); };
    // Does no bounds check: from + count must not go past the end of the vector.
    auto slice = [](const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t count) {
        return std::vector<std::uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                                         bytes.begin() + static_cast<std::ptrdiff_t>(from + count));
    };
    // 8,334 records of 72 bytes, 600,048 bytes, cut from the front of the built library so that
    // the record numbers keep their meaning.
    std::vector<std::uint8_t> converted = slice(hzk24, 0, 8334 * 72);
    std::vector<std::uint8_t> convertedTrailer = converted;
    convertedTrailer.insert(convertedTrailer.end(), 6, std::uint8_t{0});

    struct Case {
        const char* name;
        std::string fileName;
        std::vector<std::uint8_t> bytes;
        const char* form;
        std::vector<int> codes;
        // Says for a code whether the file has a record for it; ExpectGlyphs wants kNotHeld
        // wherever this is false.
        std::function<bool(int)> held;
        std::function<Glyph(int)> glyph;
    };
    std::vector<int> ascii(256);
    for (int code = 0; code < 256; ++code) {
        ascii[static_cast<std::size_t>(code)] = code;
    }
    auto all = [](int) { return true; };
    // Makes the drawing function for a half-width library of the given height, half as wide as
    // high. It keeps a reference to the vector, so it needs one that outlives the cases, such as
    // asc16; the result of a slice call would be gone.
    auto half = [&rowsGlyph](const std::vector<std::uint8_t>& bytes, int size) {
        return [&bytes, &rowsGlyph, size](int code) {
            return rowsGlyph(bytes, {size / 2, size}, code);
        };
    };
    // The shortened ASCII files are compared with the full 256-record libraries, looked up by
    // code. ASC16 of 96 is cut from byte 0x20 * 16 = 512, so its record 0 must come back as code
    // 0x20. That file and ASC12 of 128 both have 1,536 bytes, so their names have to settle the
    // form; the 4,560 bytes of ASC24 of 95 fit one form only, and the name "font" is enough.
    const std::vector<Case> cases = {
        {"HZK12 as built", "HZK12.dat", hzk12, "HZK12", Gb2312Codes(), all,
         [&](int code) { return rowsGlyph(hzk12, k12, gbRecord(code)); }},
        {"HZK24 as built", "HZK24.dat", hzk24, "HZK24", Gb2312Codes(), all, glyph24},
        {"HZK24 converted, 8,334 records", "hzk24", converted, "HZK24", Gb2312Codes(),
         [&](int code) { return gbRecord(code) < 8334; }, glyph24},
        {"HZK24 converted, 6-byte trailer", "HZK24F.bin", convertedTrailer, "HZK24", Gb2312Codes(),
         [&](int code) { return gbRecord(code) < 8334; }, glyph24},
        {"HZK24S from it", "HZK24S",
         FullWidthFile(16, 6924, [&](int code) { return glyph24(code).Columns(); }), "HZK24S",
         Gb2312Codes(), [&](int code) { return zoneOf(code) >= 16 && zoneOf(code) <= 87; },
         glyph24},
        {"HZK24T from it", "HZK24T",
         FullWidthFile(1, 1410, [&](int code) { return glyph24(code).Columns(); }), "HZK24T",
         Gb2312Codes(), [&](int code) { return zoneOf(code) <= 15; }, glyph24},
        {"ASC12 as built", "ASC12.dat", asc12, "ASC12", ascii, all, half(asc12, 12)},
        {"ASC16 as built", "ASC16.dat", asc16, "ASC16", ascii, all, half(asc16, 16)},
        {"ASC24 as built", "ASC24.dat", asc24, "ASC24", ascii, all, half(asc24, 24)},
        {"ASC12 of 128 (1,536 bytes)", "asc12.fon", slice(asc12, 0, 128 * 12), "ASC12", ascii,
         [](int code) { return code < 128; }, half(asc12, 12)},
        {"ASC16 of 96 (1,536 bytes)", "ASC16", slice(asc16, 0x20 * 16, 96 * 16), "ASC16", ascii,
         [](int code) { return code >= 0x20 && code < 0x80; }, half(asc16, 16)},
        {"ASC24 of 95", "font", slice(asc24, 0x20 * 48, 95 * 48), "ASC24", ascii,
         [](int code) { return code >= 0x20 && code < 0x7F; }, half(asc24, 24)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LibraryFile library = OpenLibraryFile(Write(c.fileName, c.bytes));
        ASSERT_EQ(library.status, LibraryFileStatus::kOpened) << LibraryFileMessage(library);
        EXPECT_EQ(library.form->name, c.form);
        ExpectGlyphs(library, c.codes, c.held, c.glyph);
    }
}

TEST_F(LibraryFormTest, HalfWidthFilesStartAtTheCodeTheirCountGives) {
    struct Case {
        const char* name;
        std::string fileName;
        int size;
        int records;
        const char* form;
        int firstCode;
    };
    // Files of 95 or 96 records begin at 0x20, files of 128 or 256 at 0. Two sizes fit two forms
    // each: 1,536 bytes are 128 * 12 or 96 * 16, and 6,144 bytes are 128 * 48 or 96 * 64. Those
    // cases carry a telling name, in mixed case and with various extensions, while several of the
    // others have names that say nothing.
    for (const Case& c : std::vector<Case>{
             {"ASC16 of 256", "ASC16", 16, 256, "ASC16", 0x00},
             {"ASC24 of 96", "font.bin", 24, 96, "ASC24", 0x20},
             {"ASC16 of 95", "font.bin", 16, 95, "ASC16", 0x20},
             {"ASC12 of 128 (1,536 bytes), named", "ASC12.FNT", 12, 128, "ASC12", 0x00},
             {"ASC16 of 96 (1,536 bytes), named", "asc16", 16, 96, "ASC16", 0x20},
             {"ASC24 of 256", "x", 24, 256, "ASC24", 0x00},
             {"ASC24 of 128 (6,144 bytes), named", "Asc24.dat", 24, 128, "ASC24", 0x00},
             {"ASC32 of 96 (6,144 bytes), named", "ASC32", 32, 96, "ASC32", 0x20},
             {"ASC48 of 95", "x", 48, 95, "ASC48", 0x20},
         }) {
        SCOPED_TRACE(c.name);
        const GlyphGeometry geometry{c.size / 2, c.size};
        std::vector<std::uint8_t> bytes;
        // Record i belongs to code firstCode + i, so a reader that takes the wrong first code gets
        // another code's glyph.
        for (int i = 0; i < c.records; ++i) {
            const std::vector<std::uint8_t> rows = HalfGlyph(geometry, c.firstCode + i).Rows();
            bytes.insert(bytes.end(), rows.begin(), rows.end());
        }
        const LibraryFile library = OpenLibraryFile(Write(c.fileName, bytes));
        ASSERT_EQ(library.status, LibraryFileStatus::kOpened) << LibraryFileMessage(library);
        EXPECT_EQ(library.form->name, c.form);
        EXPECT_EQ(library.form->geometry, geometry);
        EXPECT_EQ(library.firstCode, c.firstCode);
        // All 256 codes are asked for, so that with 95 records from 0x20 both 0x1F and 0x7F are
        // tested as not held.
        std::vector<int> codes(256);
        for (int code = 0; code < 256; ++code) {
            codes[static_cast<std::size_t>(code)] = code;
        }
        ExpectGlyphs(
            library, codes,
            [&c](int code) { return code >= c.firstCode && code < c.firstCode + c.records; },
            [geometry](int code) { return HalfGlyph(geometry, code); });
    }
}

TEST_F(LibraryFormTest, FilesThatDoNotOpenSayWhy) {
    // A 24 x 24 library in the wrong order: rows where the size says columns, columns where
    // it says rows. Its 一 is then a vertical bar.
    struct Case {
        const char* name;
        std::string fileName;
        std::vector<std::uint8_t> bytes;
        LibraryFileStatus status;
        // Pieces that must all occur in the message, in any order; the wording between them is
        // left open.
        std::vector<std::string> said;
    };
    // A right size is not enough to open a file: the swapped record orders and the all-clear HZK16
    // of 8,836 * 32 bytes fit a form and are still refused by the probe. One more record, 8,837 *
    // 32 = 282,784 bytes, fits no form at all. For 1,536 bytes, a name that belongs to neither
    // candidate leaves the file ambiguous, whether it names no form or a different one.
    const std::vector<Case> cases = {
        {"rows where HZK24S has columns",
         "HZK24S",
         FullWidthFile(16, 6924, Rows24),
         LibraryFileStatus::kProbeFailed,
         {"has the size of HZK24S", "一 (D2BB)"}},
        {"columns where HZK24 has rows",
         "HZK24",
         FullWidthFile(1, 8334, Columns24),
         LibraryFileStatus::kProbeFailed,
         {"has the size of HZK24 (rows from A1A1)"}},
        {"rows where HZK24T has columns",
         "HZK24T",
         FullWidthFile(1, 1410, Rows24),
         LibraryFileStatus::kProbeFailed,
         {"─ (A9A4)"}},
        {"a size of ASC12 and ASC16 and a name of neither",
         "font.bin",
         std::vector<std::uint8_t>(1536),
         LibraryFileStatus::kAmbiguous,
         {"1,536 bytes", "ASC12 (128 records) and ASC16 (96 records)"}},
        {"the same size named after another form",
         "HZK16.dat",
         std::vector<std::uint8_t>(1536),
         LibraryFileStatus::kAmbiguous,
         {"its name says neither"}},
        {"a size of no form",
         "HZK16.dat",
         std::vector<std::uint8_t>(1000),
         LibraryFileStatus::kUnknownSize,
         {"1,000 bytes, the size of no library form known here",
          "HZK12, HZK14, HZK16, HZK24, HZK32, HZK40, HZK48 (8,178 to 8,836 records of 24, 28, "
          "32, 72, 128, 200, 288 bytes)",
          "HZK24S (487,296 to 498,528 bytes)", "HZK24T (101,520 bytes)",
          "ASC12, ASC16, ASC24, ASC32, ASC48 (95, 96, 128 or 256 records of 12, 16, 48, 64, 144 "
          "bytes)"}},
        {"one record more than 94 zones",
         "HZK16",
         std::vector<std::uint8_t>(8837 * 32),
         LibraryFileStatus::kUnknownSize,
         {"282,784 bytes"}},
        {"an empty file", "HZK16", {}, LibraryFileStatus::kUnknownSize, {"0 bytes"}},
        {"a clear HZK16",
         "HZK16",
         std::vector<std::uint8_t>(8836 * 32),
         LibraryFileStatus::kProbeFailed,
         {"has the size of HZK16"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write(c.fileName, c.bytes);
        const LibraryFile library = OpenLibraryFile(path);
        EXPECT_EQ(library.status, c.status);
        const std::string message = LibraryFileMessage(library);
        // rfind with position 0 can match only at the start, so this tests that the message begins
        // with the path.
        EXPECT_EQ(message.rfind(path, 0), 0u) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        for (const std::string& part : c.said) {
            EXPECT_NE(message.find(part), std::string::npos) << message;
        }
    }
}

TEST_F(LibraryFormTest, ANamedFormIsReadWithoutDetection) {
    // Records that the probe refuses, and sizes of no form, read as the named form says.
    const std::vector<std::uint8_t> rowsAsS = FullWidthFile(16, 6924, Rows24);
    const LibraryFile asRows =
        OpenLibraryFile(Write("HZK24S", rowsAsS), RealLibraryFiles(), LibraryFormNamed("hzk24"));
    ASSERT_EQ(asRows.status, LibraryFileStatus::kOpened);
    EXPECT_EQ(asRows.records, 6924);
    // Record 0 is B0A1's, read from where a converted copy keeps A1A1.
    EXPECT_EQ(LoadFormGlyph(asRows, 0xA1A1).rows, Rows24(0xB0A1));

    // 32,005 bytes hold 1,000 whole records, and the 5 bytes left over must not count as another.
    std::vector<std::uint8_t> short16(1000 * 32 + 5, 0);
    const LibraryFile named16 =
        OpenLibraryFile(Write("odd", short16), RealLibraryFiles(), LibraryFormNamed("HZK16"));
    ASSERT_EQ(named16.status, LibraryFileStatus::kOpened);
    EXPECT_EQ(named16.records, 1000);
    // Position 60 of zone 11 is record 10 * 94 + 59 = 999, the last one; position 61 would be
    // record 1,000.
    EXPECT_EQ(LoadFormGlyph(named16, CodeOf(11, 60)).status, FormGlyphStatus::kLoaded);
    EXPECT_EQ(LoadFormGlyph(named16, CodeOf(11, 61)).status, FormGlyphStatus::kNotHeld);

    // The file that is ambiguous by size and name opens once the form is given. The first code
    // still follows from the count: 1,536 / 16 = 96 records, so 0x20.
    const LibraryFile ambiguous =
        OpenLibraryFile(Write("font.bin", std::vector<std::uint8_t>(1536)), RealLibraryFiles(),
                        LibraryFormNamed("asc16"));
    ASSERT_EQ(ambiguous.status, LibraryFileStatus::kOpened);
    EXPECT_EQ(ambiguous.form->name, "ASC16");
    EXPECT_EQ(ambiguous.firstCode, 0x20);
}

TEST(LibraryFormNames, NamesAndFileNames) {
    struct Case {
        std::string name;
        const char* form;  // nullptr: none
    };
    // Upper and lower case are alike, but the whole name has to match: "hzk16.dat" names no form,
    // so an extension must be removed before the lookup. HZK24F, HZK24H and HZK24K are other names
    // for HZK24S.
    for (const Case& c : std::vector<Case>{{"hzk16", "HZK16"},
                                           {"HZK24", "HZK24"},
                                           {"hzk24s", "HZK24S"},
                                           {"Hzk24F", "HZK24S"},
                                           {"hzk24h", "HZK24S"},
                                           {"hzk24k", "HZK24S"},
                                           {"hzk24t", "HZK24T"},
                                           {"asc48", "ASC48"},
                                           {"hzk20", nullptr},
                                           {"hzk16.dat", nullptr},
                                           {"", nullptr}}) {
        const LibraryForm* form = LibraryFormNamed(c.name);
        if (c.form == nullptr) {
            EXPECT_EQ(form, nullptr) << c.name;
        } else {
            ASSERT_NE(form, nullptr) << c.name;
            EXPECT_EQ(form->name, c.form) << c.name;
        }
    }
    EXPECT_EQ(LibraryFormNames(),
              "hzk12, hzk14, hzk16, hzk24, hzk24s (or hzk24f, hzk24h, hzk24k), hzk24t, hzk32, "
              "hzk40, hzk48, asc12, asc16, asc24, asc32, asc48");

    // Unlike LibraryFormNamed, SizeOfName takes a path. It goes by the last component after a
    // slash or a backslash and ignores the extension, so the folder in "/HZK16/font.bin" does not
    // count, nor does a form name with letters before it.
    struct NameCase {
        std::string path;
        LibraryCodes codes;
        int size;
    };
    for (const NameCase& c : std::vector<NameCase>{
             {"/x/HZK16.dat", LibraryCodes::kGb2312, 16},
             {"C:\\fonts\\hzk24s", LibraryCodes::kGb2312, 24},
             {"asc12.FON", LibraryCodes::kAscii, 12},
             {"ASC48", LibraryCodes::kAscii, 48},
             {"/HZK16/font.bin", LibraryCodes::kGb2312, 0},
             {"myHZK16", LibraryCodes::kGb2312, 0},
         }) {
        const NamedSize named = SizeOfName(c.path);
        EXPECT_EQ(named.size, c.size) << c.path;
        // Size 0 means that the name gives no form, and `codes` is then not compared.
        if (c.size != 0) {
            EXPECT_EQ(named.codes, c.codes) << c.path;
        }
    }
}

TEST_F(LibraryFormTest, AFolderOrAFailedReadIsNoLibrary) {
    const LibraryFile folder = OpenLibraryFile(folder_.string());
    EXPECT_EQ(folder.status, LibraryFileStatus::kNotRegular);
    EXPECT_EQ(LibraryFileMessage(folder), folder_.string() + " is not an ordinary file");

    // A file whose size is HZK16's and whose probe cannot be read.
    const LibraryFile failed =
        OpenLibraryFile("/memory/HZK16.dat", test::FailingLibraryFiles(EIO, "Input/output error"));
    EXPECT_EQ(failed.status, LibraryFileStatus::kReadFailed);
    EXPECT_EQ(
        LibraryFileMessage(failed),
        "cannot read /memory/HZK16.dat: Input/output error (error " + std::to_string(EIO) + ")");

    // A record read that fails after the file opened: nothing of the failed read comes back.
    const LibraryFile opened = OpenLibraryFile(Write("HZK24T", FullWidthFile(1, 1410, Columns24)));
    ASSERT_TRUE(opened.Opened());
    // Opened with the real files, then read through failing ones: LoadFormGlyph takes its file
    // access on each call. Called without arguments, FailingLibraryFiles is expected to report
    // EACCES.
    const FormGlyph glyph = LoadFormGlyph(opened, 0xA1A1, test::FailingLibraryFiles());
    EXPECT_EQ(glyph.status, FormGlyphStatus::kReadFailed);
    EXPECT_EQ(glyph.errorNumber, EACCES);
    EXPECT_TRUE(glyph.rows.empty());
}

// The header's example: 一 as one bar in row 11 of 24 x 24, in columns and in rows.
TEST(LibraryFormRecords, TheHeadersBarInBothOrders) {
    std::vector<std::uint8_t> columns;
    for (int c = 0; c < 24; ++c) {
        // Each column holds three bytes for rows 0 to 7, 8 to 15 and 16 to 23; 0x10 is the fourth
        // dot of the middle byte, which is row 8 + 3 = 11.
        columns.insert(columns.end(), {0x00, 0x10, 0x00});
    }
    std::vector<std::uint8_t> rows(72, 0);
    // Row 11 starts at byte 11 * 3 = 33 and is three bytes long.
    rows[33] = rows[34] = rows[35] = 0xFF;
    EXPECT_EQ(RecordAsRows(columns, *LibraryFormNamed("hzk24s")), rows);
    // For a form stored in rows the record has to come back unchanged.
    EXPECT_EQ(RecordAsRows(rows, *LibraryFormNamed("hzk24")), rows);
    // Read as rows, the column record is a vertical bar in column 11.
    std::vector<std::uint8_t> vertical(72, 0);
    for (int r = 0; r < 24; ++r) {
        // The same 00 10 00 now stands for one row, and its lit dot is column 8 + 3 = 11.
        vertical[static_cast<std::size_t>(r * 3 + 1)] = 0x10;
    }
    EXPECT_EQ(RecordAsRows(columns, *LibraryFormNamed("hzk24")), vertical);
}

TEST(LibraryFormText, SaysSizeFormAndLayout) {
    // No file is opened; the text is made from the fields set here. For the full-width forms the
    // form alone is set.
    LibraryFile library;
    library.form = LibraryFormNamed("hzk24s");
    EXPECT_EQ(LibraryFileText(library), "24 x 24 glyphs (HZK24S, columns from B0A1)");
    library.form = LibraryFormNamed("hzk12");
    EXPECT_EQ(LibraryFileText(library), "12 x 12 glyphs (HZK12, rows from A1A1)");
    library.form = LibraryFormNamed("asc16");
    // For half-width forms the text also gives the record count and the first code, the latter in
    // hexadecimal without a prefix, so 0x20 appears as "20".
    library.records = 96;
    library.firstCode = 0x20;
    EXPECT_EQ(LibraryFileText(library), "8 x 16 glyphs (ASC16, 96 records from 20)");
}

}  // namespace
}  // namespace kestrova
