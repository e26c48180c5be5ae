// kestrova-hzk16's font reading and glyph placement on arbitrary font files: gzip (of one
// member or several), BDF, PCF, TrueType bitmap strikes and TrueType outlines drawn on the
// canvas lattice, through the same entry point the tool uses.
//
// What must hold:
// - nothing crashes, whatever the bytes: no glyph, bitmap or gzip stream is read past its end;
// - a failure is one line, and comes with no library;
// - a success is a whole library of 94 x 94 records, at least one of them filled and no more
//   records holding ink than glyphs placed; the same bytes build the same library again.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz_check.h"
#include "library_builder/hzk16_builder.h"

namespace kestrova {
namespace {

// Smaller than the tool's limit, so that an input that inflates far is cut short quickly.
constexpr std::size_t kFuzzLimit = std::size_t{4} << 20;

}  // namespace
}  // namespace kestrova

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrova;
    const std::span<const std::uint8_t> file(data, size);
    const LibraryBuild build = BuildGlyphLibraryFromBytes(file, "font", kFuzzLimit);
    if (!build.error.empty()) {
        FUZZ_CHECK(build.error.find('\n') == std::string::npos);
        FUZZ_CHECK(build.bytes.empty());
        return 0;
    }
    FUZZ_CHECK(build.bytes.size() == kLibrarySize);
    FUZZ_CHECK(build.glyphCount > 0 && build.glyphCount <= kZones * kPositions);
    int inked = 0;
    for (std::size_t at = 0; at < kLibrarySize; at += kRecordSize) {
        const auto begin = build.bytes.begin() + static_cast<std::ptrdiff_t>(at);
        inked += std::any_of(begin, begin + kRecordSize, [](std::uint8_t b) { return b != 0; });
    }
    FUZZ_CHECK(inked <= build.glyphCount);
    FUZZ_CHECK(BuildGlyphLibraryFromBytes(file, "font", kFuzzLimit).bytes == build.bytes);
    return 0;
}
