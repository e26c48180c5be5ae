#include "ranking_glyphs.h"

#include <QString>
#include <fstream>

#include "bench_support.h"
#include "glyph/glyph_library.h"
#include "render/glyph_renderer.h"

namespace kestrova::bench {

std::vector<CandidateGlyph> LibraryGlyphs(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<CandidateGlyph> glyphs;
    if (data.size() < static_cast<std::size_t>(kZones * kPositions * kRecordSize)) {
        return glyphs;
    }
    for (const DoubleByte& character : Gb2312Characters()) {
        const auto offset = static_cast<std::size_t>(RecordOffset(character));
        GlyphRecord record{};
        for (std::size_t i = 0; i < record.size(); ++i) {
            record[i] = static_cast<std::uint8_t>(data[offset + i]);
        }
        CandidateGlyph glyph;
        glyph.code = static_cast<std::uint16_t>(character.lead * 256 + character.trail);
        UnpackRecord(record, glyph.dots);
        glyphs.push_back(glyph);
    }
    return glyphs;
}

std::vector<CandidateGlyph> AsciiGlyphs() {
    std::vector<CandidateGlyph> glyphs;
    GlyphRenderer renderer;
    RenderStyle style;
    style.wide = true;
    style.bold = true;
    if (!renderer.SetStyle(style)) {
        return glyphs;
    }
    for (int code = 0x20; code <= 0x7E; ++code) {
        CandidateGlyph glyph;
        glyph.code = static_cast<std::uint16_t>(code);
        LoadGlyph(
            renderer.Canvas(), QString(QChar(code)),
            [](const std::string&) { return LibraryStatus::NotFound; }, glyph.dots);
        glyphs.push_back(glyph);
    }
    return glyphs;
}

std::string BuiltLibraryPath() {
    return KESTROVA_BUILT_LIBRARY;
}

}  // namespace kestrova::bench
