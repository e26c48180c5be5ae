#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "glyph/dot_matrix.h"
#include "glyph/glyph_library.h"
#include "glyph/render_font.h"
#include "platform/canvas.h"
#include "platform/gdi.h"

namespace kestrova {

// The canvas of the window is 2415 twips square, 161 pixels with its one-pixel border.
inline constexpr int kCanvasPixels = 161;

// The first character of a text: one whole code point (a surrogate pair stays together).
QString FirstCharacter(const QString& text);
// The code page 936 bytes of a text's first character; empty for an empty text. A character
// that the code page cannot represent gives "?".
std::string FirstCharacterBytes(const QString& text);

// The rendering font of a style: CreateFontA with the arguments of RenderFontFor, the face
// name passed in code page 936. 0 when the font cannot be made.
platform::HFONT CreateRenderFont(const RenderStyle& style);

// Clears the canvas, puts the drawing position at its origin and draws the first character of
// the text there, in the font selected in the canvas's device context.
void DrawCharacter(platform::Canvas& canvas, const QString& text);

// Writes all 256 dots from what the canvas shows, by the 2 x 2 vote on its user scale.
void SampleCanvasDots(const platform::Canvas& canvas, DotMatrix& dots);

// Reads the library glyph of a code page 936 text into the caller's dots and says how it went.
// The window's reader also tells the user about a missing or unreadable library.
using LibraryReader = std::function<LibraryStatus(const std::string& cp936Text)>;

// One load of a character's glyph: the character is drawn on the canvas, then the dots come
// from the library for a GB2312 character and from the canvas for every other one (a
// single-byte character, a GBK character outside GB2312, a character outside code page 936).
// Returns what the library said: Skipped for a single-byte character, NotGb2312 for a
// double-byte one that the canvas gave, else the reader's status; dots are unchanged on
// NotFound and ReadFailed.
LibraryStatus LoadGlyph(platform::Canvas& canvas, const QString& text, const LibraryReader& library,
                        DotMatrix& dots);

// A canvas of its own, of the window's canvas's size and scale, with a rendering font
// selected into its device context: draws and samples characters outside any window.
class GlyphRenderer {
  public:
    GlyphRenderer();
    ~GlyphRenderer();
    GlyphRenderer(const GlyphRenderer&) = delete;
    GlyphRenderer& operator=(const GlyphRenderer&) = delete;

    // Makes and selects the rendering font of a style, unless that style's font is already
    // selected. False when the font cannot be made.
    bool SetStyle(const RenderStyle& style);

    platform::Canvas& Canvas() { return *canvas_; }

  private:
    std::unique_ptr<platform::Canvas> canvas_;
    platform::HDC dc_ = 0;
    platform::HFONT font_ = 0;
    platform::HGDIOBJ savedFont_ = 0;
    std::optional<RenderStyle> style_;
};

}  // namespace kestrova
