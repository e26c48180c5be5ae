#pragma once

#include <QSize>
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "glyph/character_rules.h"
#include "glyph/dot_matrix.h"
#include "glyph/glyph_library.h"
#include "glyph/render_font.h"
#include "platform/canvas.h"
#include "platform/gdi.h"

namespace kestrova {

// The canvas is 2415 twips square, 161 pixels with its one-pixel border: its image is the
// 159 x 159 pixels inside the border.
inline constexpr int kCanvasTwips = 2415;
inline constexpr int kCanvasBorderPixels = 1;
QSize CanvasImageSize();

// Gives a canvas its size, its own font and the 32 x 32 user scale the dots are sampled on.
void SetUpCanvas(platform::Canvas& canvas);

// The first character of a text: one whole code point (a surrogate pair stays together; a
// lone surrogate is skipped).
QString FirstCharacter(const QString& text);
// The code page 936 bytes of a text's first character; empty for a text without one. A
// character that the code page cannot represent gives "?".
std::string FirstCharacterBytes(const QString& text);
// Whether the first character of a text is one code page 936 cannot hold (OutsideCodePage936).
bool OutsideCodePage(const QString& text);
// How the input box styles the first character of a text (see InputStyleFor).
InputStyle CharacterInputStyle(const QString& text);

// The rendering font of a style: CreateFontA with the arguments of RenderFontFor, the face
// name passed in code page 936. 0 when the font cannot be made.
platform::HFONT CreateRenderFont(const RenderStyle& style);

// A canvas's rendering font, in the life the desktop gives it: the canvas's device context is
// obtained once; each new font is created and selected after the canvas's own font is put
// back and the previous rendering font deleted; the font that the first selection replaced is
// kept to put back at the end, when the rendering font is deleted and the context released.
struct RenderFontSelection {
    platform::HFONT hRenderFont = 0;
    platform::HGDIOBJ hSavedFont = 0;
    platform::HDC hCanvasDC = 0;

    // Replaces the rendering font by the style's. False when the font or the context cannot
    // be had; the canvas then draws in its own font.
    bool Select(platform::Canvas& canvas, const RenderStyle& style);
    // Puts the canvas's own font back, deletes the rendering font and releases the context.
    void Release(platform::Canvas& canvas);
};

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

// A canvas of its own, set up as the window's, with a rendering font selected into its device
// context: draws and samples characters outside any window, under a QGuiApplication.
class GlyphRenderer {
  public:
    GlyphRenderer();
    ~GlyphRenderer();
    GlyphRenderer(const GlyphRenderer&) = delete;
    GlyphRenderer& operator=(const GlyphRenderer&) = delete;

    // Makes and selects the rendering font of a style, unless that style's font is already
    // selected. False when the font cannot be made.
    bool SetStyle(const RenderStyle& style);

    platform::Canvas& Canvas() { return canvas_; }

  private:
    platform::Canvas canvas_;
    RenderFontSelection font_;
    std::optional<RenderStyle> style_;
};

}  // namespace kestrova
