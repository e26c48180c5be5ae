#pragma once

#include "glyph/glyph_geometry.h"

namespace kestrova {

// The style of the font a single-byte character is drawn in, from the five font options.
struct RenderStyle {
    bool wide = false;  // "加宽": twice the natural width
    bool bold = true;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;

    bool operator==(const RenderStyle&) const = default;
};

// The arguments of the rendering font, in the order the font is created with them. The
// character is drawn with an em of 160 pixels on a canvas a little under 161 pixels square,
// so its em square covers the whole 32 x 32 sampling lattice.
struct RenderFontArguments {
    int height = -160;  // negative: the em height in pixels
    int width = 80;     // average character width: 80 natural, 160 twice as wide
    int escapement = 0;
    int orientation = 0;
    int weight = 400;  // 700 bold
    unsigned italic = 0;
    unsigned underline = 0;
    unsigned strikeOut = 0;
    unsigned charSet = 1;  // the default character set
    unsigned outPrecision = 0;
    unsigned clipPrecision = 0;
    unsigned quality = 0;
    unsigned pitchAndFamily = 0;
    const char* faceName = "宋体";  // UTF-8; the platform takes it in code page 936
};

RenderFontArguments RenderFontFor(const RenderStyle& style);

}  // namespace kestrova
