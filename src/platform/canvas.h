#pragma once

#include <QFont>
#include <QImage>
#include <QSize>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/gdi.h"

namespace kestrova::platform {

// The surface characters are printed on and sampled from: an image with a device context,
// no widget, so that it draws under a QGuiApplication as well as in the window. It draws pure
// black ink on white without antialiasing, whatever the desktop's colours, so that what is
// read back depends only on the font. Text is drawn in the font selected into the canvas's
// device context (GetDC of WindowHandle()); a fresh context holds the canvas's own font, a
// stock font.
class Canvas {
  public:
    // A white image of the given size in pixels (none for an empty size).
    explicit Canvas(QSize size = {});
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // The handle that GetDC takes for this canvas.
    HWND WindowHandle() const;

    // The canvas's own font (the font a fresh device context holds).
    void SetOwnFont(const QFont& font);

    // Gives the image another size, keeping what fits and filling the rest white.
    void Resize(QSize size);

    // User scale: ScaleMode 0 with ScaleWidth x ScaleHeight user units over the image.
    int ScaleMode() const { return scaleMode_; }
    void SetScaleMode(int mode) { scaleMode_ = mode; }
    double ScaleWidth() const { return scaleWidth_; }
    double ScaleHeight() const { return scaleHeight_; }
    void SetScaleWidth(double units) { scaleWidth_ = units; }
    void SetScaleHeight(double units) { scaleHeight_ = units; }

    // Clears the image to the back colour (white) and puts the drawing position at 0, 0.
    void Cls();
    double CurrentX() const { return currentX_; }
    double CurrentY() const { return currentY_; }
    void SetCurrentX(double x) { currentX_ = x; }
    void SetCurrentY(double y) { currentY_ = y; }
    // Draws text with the top-left corner of its character cell at the drawing position, in
    // the font selected in the device context, in black.
    void Print(const QString& text);
    // The colour at a point of the user scale, 0x00BBGGRR: 0 is pure black; white outside.
    std::uint32_t Point(double x, double y) const;

    // Whether Print would draw a missing glyph for some character of the text: the .notdef
    // glyph (glyph 0) of the face, which neither the font selected in the device context nor
    // any face Qt falls back on for the character has, or Qt's stand-in box, drawn where no
    // installed face serves the character's script at all. A glyph without ink, as a space's,
    // is a glyph. False when no font can be had, as Print then draws nothing.
    bool DrawsMissingGlyph(const QString& text) const;
    // The family of a face that Print would take some character of the text from but that has
    // no outline of it to draw, a bitmap-only face that Qt falls back on (WenQuanYi Bitmap Song
    // for a Latin family's Chinese characters): Print draws nothing there. Empty when every
    // glyph with ink has its outline.
    QString FaceWithoutOutline(const QString& text) const;
    // The family of the font that Print draws in; empty when there is none.
    QString FontFamily() const;

    // Point at every whole user coordinate x < columns, y < rows, row by row ([y * columns +
    // x]): the same colours, with each column's and row's pixel worked out once.
    std::vector<std::uint32_t> Points(int columns, int rows) const;

    // The image's size, which maps the user scale to pixels.
    QSize InnerSize() const { return image_.size(); }
    const QImage& Image() const { return image_; }

    // Runs after every change of the image, for a view that shows it.
    std::function<void()> onChanged;

  private:
    // A user coordinate in pixels of the image: x * image width / ScaleWidth (pixels as they
    // are while the scale is unset).
    double PixelX(double x) const;
    double PixelY(double y) const;
    void Changed();

    HWND window_ = 0;
    QImage image_;
    int scaleMode_ = 0;
    double scaleWidth_ = 0;  // 0 until set: the image width in pixels
    double scaleHeight_ = 0;
    double currentX_ = 0;
    double currentY_ = 0;
};

}  // namespace kestrova::platform
