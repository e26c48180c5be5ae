#include "platform/canvas.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

namespace kestrova::platform {

namespace {

// The image's own colours, fixed whatever the palette says: the glyph read back from the
// canvas must depend on the font alone.
constexpr QRgb kBackColour = qRgb(255, 255, 255);
constexpr QRgb kInkColour = qRgb(0, 0, 0);

}  // namespace

Canvas::Canvas(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    window_ = RegisterWindow(font());
    MatchImageToInnerSize();
}

Canvas::~Canvas() {
    UnregisterWindow(window_);
}

HWND Canvas::WindowHandle() const {
    return window_;
}

void Canvas::SetOwnFont(const QFont& font) {
    SetWindowFont(window_, font);
}

void Canvas::Cls() {
    MatchImageToInnerSize();
    image_.fill(kBackColour);
    currentX_ = 0;
    currentY_ = 0;
    update();
}

void Canvas::Print(const QString& text) {
    MatchImageToInnerSize();
    FontDescription description;
    if (text.isEmpty() || image_.isNull() || !DescribeFont(WindowFont(window_), description)) {
        return;
    }
    // The character cell's top-left corner goes to the drawing position: the baseline lies
    // the ascent below it. Glyphs and lines are filled as outlines with antialiasing off, so
    // that every ink pixel is pure black, also under the stretch.
    const QFont& font = description.font;
    const QFontMetricsF metrics(font, &image_);
    const double ascent = metrics.ascent();
    QFont glyphFont = font;
    glyphFont.setUnderline(false);
    glyphFont.setStrikeOut(false);
    QPainterPath glyphs;
    // Synthetic bold grows the strokes to the right, keeping the left edge in place.
    glyphs.addText(description.emboldenWidth / 2, ascent, glyphFont, text);

    // The lines span the text's advance, in the font's own thickness. The underline stays
    // within an em of the top of the cell, where a face whose cell is one em high puts it;
    // a face with a deep descent would otherwise push it off a canvas one em high.
    QPainterPath lines;
    const double advance = metrics.horizontalAdvance(text);
    const double thickness = std::max(1.0, metrics.lineWidth());
    const double em = font.pixelSize() > 0 ? font.pixelSize() : metrics.height();
    if (font.underline()) {
        const double top = std::min(ascent + metrics.underlinePos(), em - thickness);
        lines.addRect(QRectF(0, top, advance, thickness));
    }
    if (font.strikeOut()) {
        lines.addRect(QRectF(0, ascent - metrics.strikeOutPos(), advance, thickness));
    }

    QPainter painter(&image_);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.translate(std::floor(PixelX(currentX_)), std::floor(PixelY(currentY_)));
    painter.scale(description.horizontalScale, 1.0);
    painter.fillPath(glyphs, QColor(kInkColour));
    if (description.emboldenWidth > 0) {
        QPainterPathStroker stroker;
        stroker.setWidth(description.emboldenWidth);
        stroker.setJoinStyle(Qt::MiterJoin);
        painter.fillPath(stroker.createStroke(glyphs), QColor(kInkColour));
    }
    painter.fillPath(lines, QColor(kInkColour));
    painter.end();
    update();
}

std::uint32_t Canvas::Point(double x, double y) const {
    return PointAt(InnerSize(), x, y);
}

std::uint32_t Canvas::PointAt(QSize inner, double x, double y) const {
    const double px = std::floor(scaleWidth_ > 0 ? x * inner.width() / scaleWidth_ : x);
    const double py = std::floor(scaleHeight_ > 0 ? y * inner.height() / scaleHeight_ : y);
    if (!(px >= 0 && py >= 0 && px < image_.width() && py < image_.height())) {
        return 0xFFFFFF;
    }
    const QRgb pixel = image_.pixel(static_cast<int>(px), static_cast<int>(py));
    return static_cast<std::uint32_t>(qRed(pixel)) |
           static_cast<std::uint32_t>(qGreen(pixel)) << 8 |
           static_cast<std::uint32_t>(qBlue(pixel)) << 16;
}

void Canvas::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.drawImage(contentsRect().topLeft(), image_);
}

void Canvas::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    MatchImageToInnerSize();
}

double Canvas::PixelX(double x) const {
    const int inner = contentsRect().width();
    return scaleWidth_ > 0 ? x * inner / scaleWidth_ : x;
}

double Canvas::PixelY(double y) const {
    const int inner = contentsRect().height();
    return scaleHeight_ > 0 ? y * inner / scaleHeight_ : y;
}

void Canvas::MatchImageToInnerSize() {
    const QSize inner = contentsRect().size().expandedTo(QSize(0, 0));
    if (image_.size() == inner && !image_.isNull()) {
        return;
    }
    if (inner.isEmpty()) {
        image_ = QImage();
        return;
    }
    QImage resized(inner, QImage::Format_RGB32);
    resized.fill(kBackColour);
    if (!image_.isNull()) {
        QPainter painter(&resized);
        painter.drawImage(0, 0, image_);
    }
    image_ = resized;
}

}  // namespace kestrova::platform
