// The worked examples of the README's scan modes at other sizes: each glyph drawn there is the
// glyph of the library the build makes, and each line of bytes is what the encoder gives for
// it in that mode.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "glyph/glyph_library.h"
#include "table/table_generator.h"
#include "table/table_layout.h"

namespace kestrova {
namespace {

struct Example {
    int size = 0;
    std::string art;
    struct Mode {
        int index = 0;
        std::string name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Mode> modes;
};

// Every ```text block that begins "中 N x N": N lines of art, then "mode M name:" lines, each
// followed by indented lines of hex bytes.
std::vector<Example> ReadmeExamples() {
    std::ifstream in(KESTROVA_README);
    std::stringstream whole;
    whole << in.rdbuf();
    std::istringstream lines(whole.str());
    std::vector<Example> examples;
    std::string line;
    bool inBlock = false;
    bool inExample = false;  // in a block that began with a glyph
    while (std::getline(lines, line)) {
        if (line == "```text") {
            inBlock = true;
            continue;
        }
        if (line == "```") {
            inBlock = inExample = false;
            continue;
        }
        if (!inBlock) {
            continue;
        }
        int size = 0;
        if (std::sscanf(line.c_str(), "中 %d x", &size) == 1) {
            examples.push_back({size, {}, {}});
            inExample = true;
            for (int r = 0; r < size && std::getline(lines, line); ++r) {
                examples.back().art += line + "\n";
            }
        } else if (inExample && line.rfind("mode ", 0) == 0) {
            Example::Mode mode;
            std::istringstream words(line.substr(5));
            words >> mode.index >> mode.name;
            if (!mode.name.empty() && mode.name.back() == ':') {
                mode.name.pop_back();
            }
            examples.back().modes.push_back(mode);
        } else if (inExample && !examples.back().modes.empty() && line.rfind("  ", 0) == 0) {
            std::istringstream words(line);
            std::string hex;
            while (words >> hex) {
                examples.back().modes.back().bytes.push_back(
                    static_cast<std::uint8_t>(std::stoul(hex, nullptr, 16)));
            }
        }
    }
    return examples;
}

// 中 (D6D0) from the library of that size beside the built HZK16.dat.
DotMatrix LibraryZhong(int size) {
    const std::filesystem::path path = std::filesystem::path(KESTROVA_BUILT_LIBRARY).parent_path() /
                                       ("HZK" + std::to_string(size) + ".dat");
    const GlyphGeometry geometry = FullWidthGlyph(size);
    std::vector<std::uint8_t> record(static_cast<std::size_t>(geometry.RecordSize()));
    std::ifstream in(path, std::ios::binary);
    in.seekg(((0xD6 - 0xA1) * kPositions + (0xD0 - 0xA1)) * geometry.RecordSize());
    in.read(reinterpret_cast<char*>(record.data()), static_cast<std::streamsize>(record.size()));
    EXPECT_TRUE(in) << "no " << path;
    return UnpackRows(record, geometry);
}

TEST(ReadmeExamples, EveryWorkedExampleIsTheEncodersOutput) {
    if (std::string(KESTROVA_BUILT_LIBRARY).empty()) {
        GTEST_SKIP() << "the build makes no glyph libraries";
    }
    const std::vector<Example> examples = ReadmeExamples();
    ASSERT_EQ(examples.size(), 2u) << "中 at 12 x 12 and at 24 x 24";
    for (const Example& example : examples) {
        SCOPED_TRACE(example.size);
        const DotMatrix glyph = DotMatrix::FromArt(example.art, FullWidthGlyph(example.size));
        EXPECT_EQ(glyph.ToArt(), example.art);
        EXPECT_EQ(glyph, LibraryZhong(example.size));
        ASSERT_EQ(example.modes.size(), 3u);
        for (const Example::Mode& mode : example.modes) {
            const ScanMode scanMode = ScanModeAt(mode.index);
            EXPECT_EQ(mode.name, ScanModeName(scanMode));
            EXPECT_EQ(mode.bytes, EncodeLayout(glyph, TableLayout{scanMode}))
                << "mode " << mode.index;
        }
    }
}

}  // namespace
}  // namespace kestrova
