#include "bdf_fixture.h"

#include <zlib.h>

#include <cstdio>
#include <fstream>

namespace kestrova {

namespace {

std::string HexRow(const std::string& row) {
    std::string hex;
    for (std::size_t start = 0; start < row.size(); start += 8) {
        unsigned byte = 0;
        for (std::size_t i = 0; i < 8; ++i) {
            if (start + i < row.size() && row[start + i] == '#') {
                byte |= 0x80u >> i;
            }
        }
        char text[3];
        std::snprintf(text, sizeof text, "%02X", byte);
        hex += text;
    }
    return hex;
}

}  // namespace

std::string BdfText(const BdfFont& font) {
    const std::string size = std::to_string(font.pixelSize);
    std::string out;
    out += "STARTFONT 2.1\n";
    out += "FONT -kestrova-test-medium-r-normal--" + size + "-" + size + "0-75-75-c-" + size +
           "0-" + font.registry + "-" + font.encoding + "\n";
    out += "SIZE " + size + " 75 75\n";
    out += "FONTBOUNDINGBOX " + size + " " + size + " 0 -" + std::to_string(font.descent) + "\n";
    out += "STARTPROPERTIES 5\n";
    out += "PIXEL_SIZE " + size + "\n";
    out += "FONT_ASCENT " + std::to_string(font.ascent) + "\n";
    out += "FONT_DESCENT " + std::to_string(font.descent) + "\n";
    out += "CHARSET_REGISTRY \"" + font.registry + "\"\n";
    out += "CHARSET_ENCODING \"" + font.encoding + "\"\n";
    out += "ENDPROPERTIES\n";
    out += "CHARS " + std::to_string(font.glyphs.size()) + "\n";
    for (const BdfGlyph& glyph : font.glyphs) {
        const std::size_t width = glyph.art.empty() ? 0 : glyph.art.front().size();
        out += "STARTCHAR c" + std::to_string(glyph.encoding) + "\n";
        out += "ENCODING " + std::to_string(glyph.encoding) + "\n";
        out += "SWIDTH 1000 0\n";
        out += "DWIDTH " + size + " 0\n";
        out += "BBX " + std::to_string(width) + " " + std::to_string(glyph.art.size()) + " " +
               std::to_string(glyph.xOffset) + " " + std::to_string(glyph.yOffset) + "\n";
        out += "BITMAP\n";
        for (const std::string& row : glyph.art) {
            out += HexRow(row) + "\n";
        }
        out += "ENDCHAR\n";
    }
    out += "ENDFONT\n";
    return out;
}

bool WriteBdf(const std::string& path, const BdfFont& font, bool gzip) {
    const std::string text = BdfText(font);
    if (gzip) {
        gzFile file = gzopen(path.c_str(), "wb");
        if (file == nullptr) {
            return false;
        }
        const bool written = gzwrite(file, text.data(), static_cast<unsigned>(text.size())) ==
                             static_cast<int>(text.size());
        return gzclose(file) == Z_OK && written;
    }
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

}  // namespace kestrova
