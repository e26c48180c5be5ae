#pragma once

#include <QSize>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "glyph/character_rules.h"
#include "glyph/dot_matrix.h"
#include "glyph/glyph_library.h"
#include "glyph/render_font.h"
#include "platform/canvas.h"
#include "platform/gdi.h"
#include "render/draw_settings.h"

namespace kestrova {

// The canvas a glyph is drawn on has ten pixels a dot of the glyph's height each way, as a
// picture box of 10 * size + 1 pixels with a one-pixel border: its image is the 10 * size - 1
// pixels square inside the border. The window's canvas, for 16 dots, is 2415 twips square,
// 161 pixels, an image of 159 x 159.
inline constexpr int kCanvasTwips = 2415;
inline constexpr int kCanvasBorderPixels = 1;
inline constexpr int kCanvasPixelsPerDot = 10;
QSize CanvasImageSize();  // the window's, 159 x 159
// 119 x 119 for 12 dots, 239 x 239 for 24, 319 x 319 for 32.
QSize CanvasImageSize(int size);
// The user scale a canvas for glyphs `size` dots high is sampled on: two points a dot each way
// (32 x 32 for 16 dots).
constexpr int CanvasScale(int size) {
    return 2 * size;
}

// Gives a canvas its size, its own font and the user scale the dots are sampled on: the
// window's (16 dots), or for glyphs `size` dots high. A half-width glyph of a size is drawn on
// the same square canvas and read from its left half.
void SetUpCanvas(platform::Canvas& canvas);
void SetUpCanvas(platform::Canvas& canvas, int size);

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
// The same for one code point whose code page 936 bytes (FirstCharacterBytes) are known, so
// that a character worked out once is converted once.
InputStyle CharacterInputStyle(char32_t codePoint, std::string_view cp936);
// The code page 936 bytes of one code point, as FirstCharacterBytes gives them.
std::string CodePointBytes(char32_t codePoint);

// The arguments of the rendering font of a style for glyphs `size` dots high: RenderFontFor's,
// with the em and the average width in proportion to the size. At 16 they are RenderFontFor's
// own: an em of 160 pixels, a width of 80 (natural) or 160 (wide); at 32 an em of 320 and a
// width of 160 or 320: ten pixels of em a dot, so the em square covers the canvas.
RenderFontArguments RenderFontAt(const RenderStyle& style, int size);

// The rendering font of a style: CreateFontA with the arguments of RenderFontAt (RenderFontFor
// for the window's 16 dots), the face name passed in code page 936. 0 when the font cannot be
// made.
platform::HFONT CreateRenderFont(const RenderStyle& style);
platform::HFONT CreateRenderFont(const RenderStyle& style, int size);
// The same in the settings' face, its em `settings.PixelSizeAt(size)` dots high: RenderFontAt of
// that pixel size. The default face is "宋体" in code page 936 as above, any other the family
// DrawFamily gives (CreateFontW); 0 when that face is not to be had.
platform::HFONT CreateRenderFont(const RenderStyle& style, int size, const DrawSettings& settings);

// A canvas's rendering font, in the life the desktop gives it: the canvas's device context is
// obtained once; each new font is created and selected after the canvas's own font is put
// back and the previous rendering font deleted; the font that the first selection replaced is
// kept to put back at the end, when the rendering font is deleted and the context released.
struct RenderFontSelection {
    platform::HFONT hRenderFont = 0;
    platform::HGDIOBJ hSavedFont = 0;
    platform::HDC hCanvasDC = 0;

    // Replaces the rendering font by the style's, for glyphs `size` dots high. False when the
    // font or the context cannot be had; the canvas then draws in its own font.
    bool Select(platform::Canvas& canvas, const RenderStyle& style, int size = kGlyphHeight,
                const DrawSettings& settings = {});
    // Puts the canvas's own font back, deletes the rendering font and releases the context.
    void Release(platform::Canvas& canvas);
};

// Clears the canvas, puts the drawing position at its origin and draws the first character of
// the text there, in the font selected in the canvas's device context. With an offset the
// drawing position lies that many dots (ten pixels each) right and down of the origin.
void DrawCharacter(platform::Canvas& canvas, const QString& text,
                   const DrawSettings& settings = {});

// Writes every dot of the glyph from what the canvas shows, by the 2 x 2 vote on its user scale
// (SampleDots with the scale's height): all 256 of a 16 x 16 glyph on the window's canvas. A
// canvas set up for the glyph's height gives the glyph at that size.
void SampleCanvasDots(const platform::Canvas& canvas, DotMatrix& dots);
DotMatrix SampleCanvasDots(const platform::Canvas& canvas, GlyphGeometry geometry);

// Reads the library glyph of a code page 936 text into the caller's dots and says how it went.
// The window's reader also tells the user about a missing or unreadable library.
using LibraryReader = std::function<LibraryStatus(const std::string& cp936Text)>;

// One load of a character's glyph: the character is drawn on the canvas, then the dots come
// from the library for a GB2312 character and from the canvas for every other one (a
// single-byte character, a GBK character outside GB2312, a character outside code page 936).
// Returns what the library said: Skipped for a single-byte character, NotGb2312 for a
// double-byte one that the canvas gave, else the reader's status; dots are unchanged on
// NotFound and ReadFailed. The canvas samples the glyph in the dots' geometry, so a canvas and
// font set up for its height give a glyph of another size: a GlyphRenderer of that size. The
// settings' offset places the drawing; with drawAll every character's dots come from the canvas
// (Skipped), the library is not asked. Their face and pixel size are the selected font's.
LibraryStatus LoadGlyph(platform::Canvas& canvas, const QString& text, const LibraryReader& library,
                        DotMatrix& dots, const DrawSettings& settings = {});

// A canvas of its own, set up as the window's for glyphs of a size (16 dots unless told), with a
// rendering font of that size selected into its device context: draws and samples characters
// outside any window, under a QGuiApplication.
class GlyphRenderer {
  public:
    explicit GlyphRenderer(int size = kGlyphHeight);
    ~GlyphRenderer();
    GlyphRenderer(const GlyphRenderer&) = delete;
    GlyphRenderer& operator=(const GlyphRenderer&) = delete;

    // The height in dots of the glyphs the canvas and the font are set up for.
    int Size() const { return size_; }

    // Makes and selects the rendering font of a style at the renderer's size, unless that
    // style's font is already selected. False when the font cannot be made.
    bool SetStyle(const RenderStyle& style);
    // The same for glyphs `size` dots high, setting the canvas up for that size first when it
    // is another. False, with no font selected, for a size outside 1..kMaxGlyphSide.
    bool SetStyle(const RenderStyle& style, int size);
    // The same in the face and pixel size of the settings. False also when the face is not to
    // be had (see DrawFamily).
    bool SetStyle(const RenderStyle& style, int size, const DrawSettings& settings);

    // A character drawn and sampled in a glyph of the geometry, whatever the library holds: the
    // first character of the text drawn in the style at the geometry's height and read by the
    // 2 x 2 vote. A full-width glyph reads the whole canvas; a half-width one (N / 2 x N) its
    // left half, where a half-width character drawn at its natural width (not wide) stands
    // whole. At 16 x 16 it is the glyph LoadGlyph samples in the window. Nothing when the
    // rendering font cannot be made or the geometry is not one of 1..kMaxGlyphSide dots each
    // way, at most as wide as high. The canvas keeps the drawing, for DrawsMissingGlyph. The
    // settings give the face, the em and the offset (drawAll means nothing here: every glyph
    // of Draw is drawn).
    //
    //   Draw("H", wide, {32, 32})     the H over the whole 320-pixel em, 32 x 32 dots
    //   Draw("H", natural, {16, 32})  the same H at half the width, 16 x 32 dots
    std::optional<DotMatrix> Draw(const QString& text, const RenderStyle& style,
                                  GlyphGeometry geometry, const DrawSettings& settings = {});

    platform::Canvas& Canvas() { return canvas_; }

  private:
    platform::Canvas canvas_;
    RenderFontSelection font_;
    std::optional<RenderStyle> style_;
    DrawSettings settings_;  // of the selected font, with style_
    int size_ = kGlyphHeight;
};

}  // namespace kestrova
