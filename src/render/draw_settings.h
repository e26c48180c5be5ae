#pragma once

#include <QString>
#include <string>

namespace kestrova {

// The face characters are drawn in: "宋体" and its stand-ins (the default), an installed family
// as fontconfig finds it ("DejaVu Sans", "AR PL UMing TW"), or the first face of a TrueType or
// OpenType file loaded for the run. Only the face comes from it: the weight, italic, the lines
// and the width stay with the style (RenderStyle), so that a bold style draws the family's
// bold face, or emboldens its regular one.
struct DrawFace {
    std::string family;  // UTF-8; empty: "宋体"
    std::string file;    // a font file's path; wins over `family`

    bool IsDefault() const { return family.empty() && file.empty(); }
    bool operator==(const DrawFace&) const = default;
};

// How a character is drawn on the canvas before it is sampled, beside its style. The defaults
// draw as the window always has: "宋体" with its em over the whole glyph, at the canvas's
// origin, and a GB2312 character's glyph from the library.
//
//   pixelSize 12 at 16 dots   an em of 12 dots (120 canvas pixels), the glyph's top-left 12 x 12
//   offset 2, 2               the same drawing 2 dots right and 2 down: centred in the 16 x 16
//
// The offset moves the drawing by whole dots (ten canvas pixels each), so that ink drawn past
// the glyph's edge, as by a pixel size larger than the glyph, can be brought in.
struct DrawSettings {
    DrawFace face;
    int pixelSize = 0;  // the em in dots of the glyph; 0: the glyph's height
    int offsetX = 0;    // dots to the right (negative: left)
    int offsetY = 0;    // dots down (negative: up)
    // GB2312 characters are drawn too: no glyph comes from a library.
    bool drawAll = false;

    int PixelSizeAt(int size) const { return pixelSize > 0 ? pixelSize : size; }
    bool operator==(const DrawSettings&) const = default;
};

// The largest pixel size and offset the settings take, in dots.
inline constexpr int kMaxDrawPixelSize = 96;
inline constexpr int kMaxDrawOffset = 96;

// The family a face is drawn in by name: "宋体" for the default (resolved as every font of the
// program is), the family itself, or the family of the file's first face, the file loaded for
// the run. Empty, with a one-line message in `error`, for a family that is not installed (the
// message names the closest installed one) or a file that cannot be read or holds no face.
// Needs a QGuiApplication.
QString DrawFamily(const DrawFace& face, std::string& error);

}  // namespace kestrova
