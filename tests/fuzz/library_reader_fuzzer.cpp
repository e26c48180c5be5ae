// The glyph library reader on arbitrary libraries. An input is the text of the character
// (its first two bytes, fewer when the input is shorter) followed by the bytes of the library
// file. Every input is read from memory through the reader's file seam, once as a library that
// serves its bytes, once as a missing library and once as a library whose read fails; inputs
// whose file is a multiple of 8 bytes long (empty included) are also read from a real file.
//
// What must hold:
// - nothing crashes, whatever the code and the file;
// - only a GB2312 character (both bytes 0xA1..0xFE) is looked up, and only it loads;
// - a loaded glyph is the 32 bytes at the character's record address, bytes past the end of
//   the file counting as 0, unpacked row by row with bit 7 the leftmost dot;
// - every other outcome leaves the dots as they were.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "glyph/char_code.h"
#include "glyph/dot_matrix.h"
#include "glyph/glyph_library.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;

constexpr const char* kMissingFolder = "/nonexistent/kestrova-fuzz";
constexpr const char* kMemoryFolder = "/memory";

// A library held in memory behind the reader's file seam. It records every call, so that the
// target can tell whether the reader touched the file system at all.
class MemoryFiles : public LibraryFiles {
  public:
    enum class Behaviour { Serve, Absent, FailRead };

    MemoryFiles(std::span<const std::uint8_t> bytes, Behaviour behaviour)
        : bytes_(bytes), behaviour_(behaviour) {}

    std::optional<std::int64_t> RegularFileSize(const std::string& path) const override {
        ++existenceTests_;
        if (behaviour_ == Behaviour::Absent || path != LibraryPath(kMemoryFolder)) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(bytes_.size());
    }

    ReadResult ReadRecord(const std::string& path, std::int64_t offset,
                          GlyphRecord& buffer) const override {
        ++reads_;
        lastPath_ = path;
        lastOffset_ = offset;
        if (behaviour_ == Behaviour::FailRead) {
            return {false, EACCES, "Permission denied"};
        }
        if (offset < 0) {
            return {false, EINVAL, "Invalid argument"};
        }
        // Like a real short file: only the bytes that exist are copied.
        for (std::size_t i = 0; i < buffer.size(); ++i) {
            const std::uint64_t at = static_cast<std::uint64_t>(offset) + i;
            if (at < bytes_.size()) {
                buffer[i] = bytes_[static_cast<std::size_t>(at)];
            }
        }
        return {true, 0, {}};
    }

    int existenceTests() const { return existenceTests_; }
    int reads() const { return reads_; }
    const std::string& lastPath() const { return lastPath_; }
    std::int64_t lastOffset() const { return lastOffset_; }

  private:
    std::span<const std::uint8_t> bytes_;
    Behaviour behaviour_;
    mutable int existenceTests_ = 0;
    mutable int reads_ = 0;
    mutable std::string lastPath_;
    mutable std::int64_t lastOffset_ = -1;
};

// A folder of its own for the real library file, removed when the process ends normally.
class TempFolder {
  public:
    TempFolder() {
        std::random_device rd;
        path_ = fs::temp_directory_path() / ("kestrova-fuzz-" + std::to_string(rd()));
        fs::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

const TempFolder& RealFolder() {
    static const TempFolder folder;
    return folder;
}

// The glyph the dots start from: one no library record gives by accident very often.
DotMatrix Sentinel() {
    DotMatrix dots;
    for (int r = 0; r < kGlyphHeight; ++r) {
        for (int c = 0; c < kGlyphWidth; ++c) {
            dots.Set(r, c, (r * 7 + c * 3) % 5 == 0);
        }
    }
    return dots;
}

// What a correct reader makes of the input, worked out from the file layout alone.
struct Expected {
    bool gb2312 = false;
    bool lookedUp = false;  // a double-byte character: the text has a lead byte >= 0x81
    std::int64_t offset = 0;
    DotMatrix glyph;
};

Expected Expect(std::span<const std::uint8_t> text, std::span<const std::uint8_t> file) {
    Expected expected;
    if (text.size() < 2 || text[0] < 0x81) {
        return expected;
    }
    expected.lookedUp = true;
    const int lead = text[0];
    const int trail = text[1];
    expected.gb2312 = lead >= 0xA1 && lead <= 0xFE && trail >= 0xA1 && trail <= 0xFE;
    if (!expected.gb2312) {
        return expected;
    }
    expected.offset = (static_cast<std::int64_t>(lead - 0xA1) * 94 + (trail - 0xA1)) * 32;
    for (int r = 0; r < 16; ++r) {
        for (int h = 0; h < 2; ++h) {
            const std::uint64_t at =
                static_cast<std::uint64_t>(expected.offset) + static_cast<std::uint64_t>(2 * r + h);
            const std::uint8_t byte = at < file.size() ? file[static_cast<std::size_t>(at)] : 0;
            for (int b = 7; b >= 0; --b) {
                expected.glyph.Set(r, 8 * h + 7 - b, ((byte >> b) & 1) != 0);
            }
        }
    }
    return expected;
}

// The outcomes that need no library file at all: nothing read, nothing searched, dots kept.
void CheckNotLookedUp(const Expected& expected, const LibraryOutcome& outcome,
                      const DotMatrix& dots, const DotMatrix& before) {
    FUZZ_CHECK(outcome.status ==
               (expected.lookedUp ? LibraryStatus::NotGb2312 : LibraryStatus::Skipped));
    FUZZ_CHECK(outcome.searched.empty());
    FUZZ_CHECK(outcome.path.empty());
    FUZZ_CHECK(dots == before);
}

void CheckMemory(const std::string& text, std::span<const std::uint8_t> file,
                 const Expected& expected, MemoryFiles::Behaviour behaviour) {
    const MemoryFiles files(file, behaviour);
    const DotMatrix before = Sentinel();
    DotMatrix dots = before;
    const LibraryOutcome outcome =
        LoadLibraryGlyph(text, {kMissingFolder, kMemoryFolder}, dots, files);

    if (!expected.gb2312) {
        CheckNotLookedUp(expected, outcome, dots, before);
        FUZZ_CHECK(files.existenceTests() == 0);
        FUZZ_CHECK(files.reads() == 0);
        return;
    }
    // Both folders are tested in order: the first one holds no library.
    FUZZ_CHECK(files.existenceTests() == 2);
    FUZZ_CHECK(outcome.searched.size() == 2);
    FUZZ_CHECK(outcome.searched[0] == LibraryPath(kMissingFolder));
    FUZZ_CHECK(outcome.searched[1] == LibraryPath(kMemoryFolder));
    switch (behaviour) {
        case MemoryFiles::Behaviour::Absent:
            FUZZ_CHECK(outcome.status == LibraryStatus::NotFound);
            FUZZ_CHECK(files.reads() == 0);
            FUZZ_CHECK(dots == before);
            return;
        case MemoryFiles::Behaviour::FailRead:
            FUZZ_CHECK(outcome.status == LibraryStatus::ReadFailed);
            FUZZ_CHECK(outcome.errorNumber == EACCES);
            FUZZ_CHECK(outcome.errorDescription == "Permission denied");
            FUZZ_CHECK(dots == before);
            break;
        case MemoryFiles::Behaviour::Serve:
            FUZZ_CHECK(outcome.status == LibraryStatus::Loaded);
            FUZZ_CHECK(dots == expected.glyph);
            break;
    }
    FUZZ_CHECK(outcome.path == LibraryPath(kMemoryFolder));
    FUZZ_CHECK(files.reads() == 1);
    FUZZ_CHECK(files.lastPath() == outcome.path);
    FUZZ_CHECK(files.lastOffset() == expected.offset);
}

void CheckRealFile(const std::string& text, std::span<const std::uint8_t> file,
                   const Expected& expected) {
    const fs::path& folder = RealFolder().path();
    {
        std::ofstream out(folder / kLibraryFileName, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()),
                  static_cast<std::streamsize>(file.size()));
        FUZZ_CHECK(out.good());
    }
    const DotMatrix before = Sentinel();
    DotMatrix dots = before;
    const LibraryOutcome outcome = LoadLibraryGlyph(text, {folder.string()}, dots);
    if (!expected.gb2312) {
        CheckNotLookedUp(expected, outcome, dots, before);
        return;
    }
    FUZZ_CHECK(outcome.status == LibraryStatus::Loaded);
    FUZZ_CHECK(outcome.path == LibraryPath(folder.string()));
    FUZZ_CHECK(dots == expected.glyph);
}

}  // namespace
}  // namespace kestrova

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using kestrova::MemoryFiles;
    const std::span<const std::uint8_t> input(data, size);
    const std::span<const std::uint8_t> textBytes = input.first(size < 2 ? size : 2);
    const std::span<const std::uint8_t> file = input.subspan(textBytes.size());
    const std::string text(textBytes.begin(), textBytes.end());

    const kestrova::Expected expected = kestrova::Expect(textBytes, file);
    // The reader's own address formula must agree with the file layout.
    if (expected.gb2312) {
        FUZZ_CHECK(kestrova::RecordOffset(kestrova::SplitCode(kestrova::CharCode(text))) ==
                   expected.offset);
    }
    for (const auto behaviour : {MemoryFiles::Behaviour::Serve, MemoryFiles::Behaviour::Absent,
                                 MemoryFiles::Behaviour::FailRead}) {
        kestrova::CheckMemory(text, file, expected, behaviour);
    }
    // Real files for about one input in eight, chosen by the input so that a replay repeats it.
    if (file.size() % 8 == 0) {
        kestrova::CheckRealFile(text, file, expected);
    }
    return 0;
}
