#pragma once

#include <QFrame>
#include <QImage>
#include <cstdint>

#include "platform/gdi.h"

namespace kestrova::platform {

// A picture box used as a canvas: a frame with a single-line border around an image of its
// inner size, in device-independent pixels. It draws pure black ink on white without
// antialiasing, whatever the desktop's colours, so that what is read back depends only on the
// font. Text is drawn in the font selected into the canvas's device context (GetDC of
// WindowHandle()); a fresh context holds the canvas's own font, a stock font.
class Canvas : public QFrame {
    Q_OBJECT
  public:
    explicit Canvas(QWidget* parent = nullptr);
    ~Canvas() override;

    // The handle that GetDC takes for this canvas.
    HWND WindowHandle() const;

    // The canvas's own font (the font a fresh device context holds).
    void SetOwnFont(const QFont& font);

    // User scale: ScaleMode 0 with ScaleWidth x ScaleHeight user units over the inner area.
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
    // The colour at a point of the user scale, 0x00BBGGRR: 0 is pure black.
    std::uint32_t Point(double x, double y) const;
    // The inner area's size, which maps the user scale to pixels.
    QSize InnerSize() const { return contentsRect().size(); }
    // Point with the inner size taken once by the caller, for many reads in a row: working
    // out the inner area is dearer than reading the pixel.
    std::uint32_t PointAt(QSize inner, double x, double y) const;

    const QImage& Image() const { return image_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // A user coordinate in pixels of the image: x * inner width / ScaleWidth (pixels as they
    // are while the scale is unset).
    double PixelX(double x) const;
    double PixelY(double y) const;
    // Gives the image the inner size again, keeping what fits and filling the rest white.
    void MatchImageToInnerSize();

    HWND window_ = 0;
    QImage image_;
    int scaleMode_ = 0;
    double scaleWidth_ = 0;  // 0 until set: the inner width in pixels
    double scaleHeight_ = 0;
    double currentX_ = 0;
    double currentY_ = 0;
};

}  // namespace kestrova::platform
