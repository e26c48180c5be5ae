#include "support/sfnt_bitmap_font.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <string>
#include <utility>

namespace kestrova {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kUnitsPerEm = 1024;

void U8(Bytes& out, int value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
}
void U16(Bytes& out, int value) {
    U8(out, value >> 8);
    U8(out, value);
}
void U32(Bytes& out, std::uint32_t value) {
    U16(out, static_cast<int>(value >> 16));
    U16(out, static_cast<int>(value & 0xFFFF));
}
void Tag(Bytes& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

std::uint32_t Checksum(const Bytes& bytes) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        std::uint32_t word = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            word = word << 8 | (i + j < bytes.size() ? bytes[i + j] : 0u);
        }
        sum += word;
    }
    return sum;
}

int Width(const SfntGlyph& glyph) {
    return glyph.art.empty() ? 0 : static_cast<int>(glyph.art.front().size());
}
int Height(const SfntGlyph& glyph) {
    return static_cast<int>(glyph.art.size());
}

// Font units for a strike's pixels.
int Units(const SfntStrike& strike, int pixels) {
    return pixels * kUnitsPerEm / strike.ppem;
}

Bytes Head() {
    Bytes t;
    U32(t, 0x00010000);  // version
    U32(t, 0x00010000);  // font revision
    U32(t, 0);           // checksum adjustment, set once the whole font is known
    U32(t, 0x5F0F3CF5);  // magic number
    U16(t, 0x000B);      // baseline at y = 0, left side bearing at x = 0, integer scaling
    U16(t, kUnitsPerEm);
    for (int i = 0; i < 4; ++i) {
        U32(t, 0);  // created and modified, 0 seconds after 1904
    }
    for (int i = 0; i < 4; ++i) {
        U16(t, 0);  // bounding box of all outlines: there are none
    }
    U16(t, 0);  // mac style
    U16(t, 8);  // smallest readable size
    U16(t, 2);  // font direction hint
    U16(t, 0);  // short loca offsets
    U16(t, 0);  // glyph data format
    return t;
}

Bytes Hhea(const SfntStrike& strike, int glyphCount) {
    Bytes t;
    U32(t, 0x00010000);
    U16(t, Units(strike, strike.ascent));
    U16(t, -Units(strike, strike.descent));
    U16(t, 0);  // line gap
    U16(t, Units(strike, strike.advance));
    for (int i = 0; i < 3; ++i) {
        U16(t, 0);  // min left and right side bearings, max extent
    }
    U16(t, 1);  // caret slope rise: upright
    U16(t, 0);  // caret slope run
    U16(t, 0);  // caret offset
    for (int i = 0; i < 4; ++i) {
        U16(t, 0);  // reserved
    }
    U16(t, 0);  // metric data format
    U16(t, glyphCount);
    return t;
}

Bytes Hmtx(const SfntStrike& strike, int glyphCount) {
    Bytes t;
    for (int i = 0; i < glyphCount; ++i) {
        U16(t, Units(strike, strike.advance));
        U16(t, 0);
    }
    return t;
}

Bytes Maxp(int glyphCount) {
    Bytes t;
    U32(t, 0x00005000);  // version 0.5: the glyph count only, as for fonts without outlines
    U16(t, glyphCount);
    return t;
}

// Version 1: the typographic ascender and descender span the em; nothing else is set.
Bytes Os2(int emAscender) {
    Bytes t;
    U16(t, 1);                                         // version
    U16(t, 0);                                         // average width
    U16(t, 400);                                       // weight: regular
    U16(t, 5);                                         // width: medium
    t.resize(t.size() + 2 + 20 + 2 + 10 + 16 + 4, 0);  // embedding to vendor: none
    U16(t, 0x0040);                                    // regular
    U16(t, 0);                                         // first and last character
    U16(t, 0xFFFF);
    U16(t, emAscender);
    U16(t, emAscender - kUnitsPerEm);
    U16(t, 0);  // line gap
    U16(t, emAscender);
    U16(t, kUnitsPerEm - emAscender);
    U32(t, 0x00040000);  // code page 936
    U32(t, 0);
    return t;
}

// `glyphs` maps each character to its glyph index.
Bytes Cmap(const std::map<char32_t, int>& glyphs, bool unicode) {
    Bytes t;
    U16(t, 0);  // version
    U16(t, 1);  // one subtable
    if (!unicode) {
        U16(t, 1);  // Macintosh
        U16(t, 0);  // Roman
        U32(t, 12);
        U16(t, 0);    // format 0: a byte for each of 256 codes
        U16(t, 262);  // length
        U16(t, 0);    // language
        t.insert(t.end(), 256, 0);
        return t;
    }
    U16(t, 3);  // Windows
    U16(t, 1);  // Unicode BMP
    U32(t, 12);
    // Format 4, one segment for each character and the closing one at 0xFFFF.
    const int segments = static_cast<int>(glyphs.size()) + 1;
    int searchRange = 2;
    int entrySelector = 0;
    while (searchRange * 2 <= 2 * segments) {
        searchRange *= 2;
        ++entrySelector;
    }
    U16(t, 4);
    U16(t, 16 + 8 * segments);  // length
    U16(t, 0);                  // language
    U16(t, 2 * segments);
    U16(t, searchRange);
    U16(t, entrySelector);
    U16(t, 2 * segments - searchRange);
    for (const auto& [code, glyph] : glyphs) {
        U16(t, static_cast<int>(code));  // end codes
    }
    U16(t, 0xFFFF);
    U16(t, 0);  // reserved
    for (const auto& [code, glyph] : glyphs) {
        U16(t, static_cast<int>(code));  // start codes
    }
    U16(t, 0xFFFF);
    for (const auto& [code, glyph] : glyphs) {
        U16(t, (glyph - static_cast<int>(code)) & 0xFFFF);  // deltas
    }
    U16(t, 1);
    for (int i = 0; i < segments; ++i) {
        U16(t, 0);  // no range offsets
    }
    return t;
}

// One strike's glyph images, format 1: small metrics, then rows of whole bytes.
Bytes StrikeImages(const SfntStrike& strike, const std::vector<std::size_t>& order,
                   std::vector<std::uint32_t>& offsets) {
    Bytes data;
    for (const std::size_t index : order) {
        const SfntGlyph& glyph = strike.glyphs[index];
        offsets.push_back(static_cast<std::uint32_t>(data.size()));
        U8(data, Height(glyph));
        U8(data, Width(glyph));
        U8(data, glyph.left);
        U8(data, glyph.top);
        U8(data, strike.advance);
        for (const std::string& row : glyph.art) {
            for (std::size_t start = 0; start < row.size(); start += 8) {
                int byte = 0;
                for (std::size_t i = 0; i < 8 && start + i < row.size(); ++i) {
                    if (row[start + i] == '#') {
                        byte |= 0x80 >> i;
                    }
                }
                U8(data, byte);
            }
        }
    }
    offsets.push_back(static_cast<std::uint32_t>(data.size()));
    return data;
}

// Horizontal line metrics of a strike, given as its vertical ones too.
void LineMetrics(Bytes& out, const SfntStrike& strike) {
    int widthMax = 0;
    int minOrigin = 127;
    int minAdvance = 127;
    int maxBefore = -128;
    int minAfter = 127;
    for (const SfntGlyph& glyph : strike.glyphs) {
        widthMax = std::max(widthMax, Width(glyph));
        minOrigin = std::min(minOrigin, glyph.left);
        minAdvance = std::min(minAdvance, strike.advance - glyph.left - Width(glyph));
        maxBefore = std::max(maxBefore, glyph.top);
        minAfter = std::min(minAfter, glyph.top - Height(glyph));
    }
    U8(out, strike.ascent);
    U8(out, -strike.descent);
    U8(out, widthMax);
    U8(out, 1);  // caret slope numerator: upright
    U8(out, 0);  // caret slope denominator
    U8(out, 0);  // caret offset
    U8(out, minOrigin);
    U8(out, minAdvance);
    U8(out, maxBefore);
    U8(out, minAfter);
    U8(out, 0);
    U8(out, 0);
}

}  // namespace

std::vector<std::uint8_t> SfntBitmapFont(const SfntFont& font) {
    // Glyph 0 is the missing glyph, in no strike; the characters follow in code order.
    std::map<char32_t, int> glyphs;
    std::vector<std::size_t> order;  // the characters' places in a strike, by glyph index
    if (!font.strikes.empty()) {
        std::vector<std::pair<char32_t, std::size_t>> codes;
        for (std::size_t i = 0; i < font.strikes.front().glyphs.size(); ++i) {
            codes.emplace_back(font.strikes.front().glyphs[i].code, i);
        }
        std::sort(codes.begin(), codes.end());
        for (const auto& [code, index] : codes) {
            glyphs.emplace(code, static_cast<int>(order.size()) + 1);
            order.push_back(index);
        }
    }
    const int glyphCount = static_cast<int>(order.size()) + 1;
    const int lastGlyph = glyphCount - 1;

    Bytes ebdt;
    U32(ebdt, 0x00020000);
    Bytes eblc;
    U32(eblc, 0x00020000);
    U32(eblc, static_cast<std::uint32_t>(font.strikes.size()));
    constexpr std::size_t kSizeRecord = 48;
    std::size_t arrays = eblc.size() + kSizeRecord * font.strikes.size();
    Bytes indexes;  // each strike's index subtable array and its one subtable, after the records
    for (const SfntStrike& strike : font.strikes) {
        std::vector<std::uint32_t> offsets;
        const Bytes images = StrikeImages(strike, order, offsets);
        Bytes index;
        U16(index, 1);  // first glyph
        U16(index, lastGlyph);
        U32(index, 8);  // the subtable follows the array's one entry
        U16(index, 1);  // index format 1: a 32-bit offset for each glyph
        U16(index, 1);  // image format 1
        U32(index, static_cast<std::uint32_t>(ebdt.size()));
        for (const std::uint32_t offset : offsets) {
            U32(index, offset);
        }
        ebdt.insert(ebdt.end(), images.begin(), images.end());

        U32(eblc, static_cast<std::uint32_t>(arrays + indexes.size()));
        U32(eblc, static_cast<std::uint32_t>(index.size()));
        U32(eblc, 1);  // one index subtable
        U32(eblc, 0);  // colour reference
        LineMetrics(eblc, strike);
        LineMetrics(eblc, strike);
        U16(eblc, 1);
        U16(eblc, lastGlyph);
        U8(eblc, strike.ppem);
        U8(eblc, strike.ppem);
        U8(eblc, 1);  // one bit a pixel
        U8(eblc, 1);  // horizontal metrics
        indexes.insert(indexes.end(), index.begin(), index.end());
    }
    eblc.insert(eblc.end(), indexes.begin(), indexes.end());

    const SfntStrike metrics = font.strikes.empty() ? SfntStrike{} : font.strikes.front();
    // In tag order, as the table directory needs them.
    std::vector<std::pair<const char*, Bytes>> tables = {{"EBDT", ebdt}, {"EBLC", eblc}};
    if (font.emAscender > 0) {
        tables.emplace_back("OS/2", Os2(font.emAscender));
    }
    tables.emplace_back("cmap", Cmap(glyphs, font.unicodeMap));
    tables.emplace_back("head", Head());
    tables.emplace_back("hhea", Hhea(metrics, glyphCount));
    tables.emplace_back("hmtx", Hmtx(metrics, glyphCount));
    tables.emplace_back("maxp", Maxp(glyphCount));
    const int count = static_cast<int>(tables.size());
    Bytes out;
    U32(out, 0x00010000);
    U16(out, count);
    int searchRange = 16;
    int entrySelector = 0;
    while (searchRange * 2 <= 16 * count) {
        searchRange *= 2;
        ++entrySelector;
    }
    U16(out, searchRange);
    U16(out, entrySelector);
    U16(out, 16 * count - searchRange);
    std::size_t offset = out.size() + 16 * static_cast<std::size_t>(count);
    std::size_t headOffset = 0;
    for (const auto& [tag, bytes] : tables) {
        Tag(out, tag);
        U32(out, Checksum(bytes));
        U32(out, static_cast<std::uint32_t>(offset));
        U32(out, static_cast<std::uint32_t>(bytes.size()));
        if (std::string(tag) == "head") {
            headOffset = offset;
        }
        offset += (bytes.size() + 3) / 4 * 4;
    }
    for (const auto& [tag, bytes] : tables) {
        out.insert(out.end(), bytes.begin(), bytes.end());
        out.resize((out.size() + 3) / 4 * 4, 0);
    }
    const std::uint32_t adjustment = 0xB1B0AFBAu - Checksum(out);
    for (int i = 0; i < 4; ++i) {
        out[headOffset + 8 + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(adjustment >> (24 - 8 * i));
    }
    return out;
}

}  // namespace kestrova
