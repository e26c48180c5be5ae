#include "ranking_glyphs.h"

#include "bench_support.h"
#include "glyph/glyph_library.h"
#include "render/candidate_glyphs.h"
#include "render/glyph_renderer.h"

namespace kestrova::bench {

std::vector<CandidateGlyph> LibraryGlyphs(const std::string& path) {
    std::vector<CandidateGlyph> glyphs;
    if (!ReadLibraryGlyphs(path, RealLibraryFiles(), glyphs).ok) {
        glyphs.clear();
    }
    return glyphs;
}

std::vector<CandidateGlyph> AsciiGlyphs() {
    GlyphRenderer renderer;
    return DrawAsciiGlyphs(renderer);
}

std::string BuiltLibraryPath() {
    return KESTROVA_BUILT_LIBRARY;
}

}  // namespace kestrova::bench
