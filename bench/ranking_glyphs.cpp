#include "ranking_glyphs.h"

#include "bench_support.h"
#include "glyph/glyph_library.h"
#include "render/candidate_glyphs.h"
#include "render/glyph_renderer.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace kestrova::bench {

std::vector<CandidateGlyph> LibraryGlyphs(const std::string& path) {
    std::vector<CandidateGlyph> glyphs;
    if (!ReadLibraryGlyphs(path, RealLibraryFiles(), glyphs).ok) {
        glyphs.clear();
    }
    return glyphs;
}

std::vector<CandidateGlyph> LibraryGlyphsAt(const std::string& path, GlyphGeometry geometry) {
    std::vector<CandidateGlyph> glyphs;
    const auto record = static_cast<std::size_t>(geometry.RecordSize());
    std::vector<std::uint8_t> bytes(record * kLibraryPositions);
    std::ifstream in(path, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()))) {
        return glyphs;
    }
    for (const DoubleByte& character : Gb2312Characters()) {
        const auto index = static_cast<std::size_t>((character.lead - 0xA1) * kPositions +
                                                    (character.trail - 0xA1));
        CandidateGlyph glyph;
        glyph.code = static_cast<std::uint16_t>(character.lead * 256 + character.trail);
        glyph.dots = UnpackRows(std::span(bytes).subspan(index * record, record), geometry);
        glyphs.push_back(glyph);
    }
    return glyphs;
}

DotMatrix Scaled(const DotMatrix& dots, GlyphGeometry geometry) {
    DotMatrix out(geometry);
    for (int r = 0; r < geometry.height; ++r) {
        const int top = r * dots.Height() / geometry.height;
        const int bottom = std::max(top + 1, (r + 1) * dots.Height() / geometry.height);
        for (int c = 0; c < geometry.width; ++c) {
            const int left = c * dots.Width() / geometry.width;
            const int right = std::max(left + 1, (c + 1) * dots.Width() / geometry.width);
            bool lit = false;
            for (int y = top; y < bottom; ++y) {
                for (int x = left; x < right; ++x) {
                    lit = lit || dots.Get(y, x);
                }
            }
            out.Set(r, c, lit);
        }
    }
    return out;
}

std::vector<CandidateGlyph> AsciiGlyphs() {
    GlyphRenderer renderer;
    return DrawAsciiGlyphs(renderer);
}

std::string BuiltLibraryPath() {
    return KESTROVA_BUILT_LIBRARY;
}

std::string BuiltLibraryPath(int size) {
    const std::string library = BuiltLibraryPath();
    if (library.empty()) {
        return library;
    }
    return (std::filesystem::path(library).parent_path() / ("HZK" + std::to_string(size) + ".dat"))
        .string();
}

}  // namespace kestrova::bench
