#include "platform/canvas.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "platform/units.h"

namespace kestrova::platform {

namespace {

// The image's own colours, fixed whatever the palette says: the glyph read back from the
// canvas must depend on the font alone.
constexpr QRgb kBackColour = qRgb(255, 255, 255);
constexpr QRgb kInkColour = qRgb(0, 0, 0);

}  // namespace

Canvas::Canvas(QSize size) {
    window_ = RegisterWindow(QFont());
    Resize(size);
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

void Canvas::Resize(QSize size) {
    const QSize wanted = size.expandedTo(QSize(0, 0));
    if (image_.size() == wanted && !image_.isNull()) {
        return;
    }
    if (wanted.isEmpty()) {
        image_ = QImage();
        Changed();
        return;
    }
    QImage resized(wanted, QImage::Format_RGB32);
    resized.fill(kBackColour);
    if (!image_.isNull()) {
        QPainter painter(&resized);
        painter.drawImage(0, 0, image_);
    }
    image_ = resized;
    Changed();
}

void Canvas::Cls() {
    image_.fill(kBackColour);
    currentX_ = 0;
    currentY_ = 0;
    Changed();
}

void Canvas::Print(const QString& text) {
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
    Changed();
}

bool Canvas::DrawsMissingGlyph(const QString& text) const {
    FontDescription description;
    if (text.isEmpty() || !DescribeFont(WindowFont(window_), description)) {
        return false;
    }
    // The glyphs that QPainterPath::addText in Print takes: a layout of the text in the same
    // font, each run in the face that Qt chose for it, fallbacks included.
    QTextLayout layout(text, description.font);
    QTextOption option = layout.textOption();
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    return std::any_of(runs.begin(), runs.end(), [](const QGlyphRun& run) {
        // Qt's stand-in for a script without a face has no face behind it, and so no size.
        const QRawFont face = run.rawFont();
        if (!face.isValid() || face.pixelSize() <= 0) {
            return true;
        }
        const QList<quint32> glyphs = run.glyphIndexes();
        return std::find(glyphs.begin(), glyphs.end(), quint32{0}) != glyphs.end();
    });
}

QString Canvas::FaceWithoutOutline(const QString& text) const {
    FontDescription description;
    if (text.isEmpty() || !DescribeFont(WindowFont(window_), description)) {
        return {};
    }
    QTextLayout layout(text, description.font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QRawFont face = run.rawFont();
        for (const quint32 glyph : run.glyphIndexes()) {
            if (face.isValid() && face.pathForGlyph(glyph).isEmpty() &&
                !face.boundingRect(glyph).isEmpty()) {
                return face.familyName();
            }
        }
    }
    return {};
}

QString Canvas::FontFamily() const {
    FontDescription description;
    return DescribeFont(WindowFont(window_), description) ? description.font.family() : QString();
}

std::uint32_t Canvas::Point(double x, double y) const {
    const double px = std::floor(PixelX(x));
    const double py = std::floor(PixelY(y));
    if (!(px >= 0 && py >= 0 && px < image_.width() && py < image_.height())) {
        return 0xFFFFFF;
    }
    // The image is always RGB32 (SetSize makes it so): read the scan line directly, as the
    // sampling of a glyph reads thousands of points.
    const QRgb pixel = reinterpret_cast<const QRgb*>(
        image_.constScanLine(static_cast<int>(py)))[static_cast<int>(px)];
    return PackBgr(qRed(pixel), qGreen(pixel), qBlue(pixel));
}

std::vector<std::uint32_t> Canvas::Points(int columns, int rows) const {
    std::vector<std::uint32_t> points(static_cast<std::size_t>(std::max(columns, 0)) *
                                          static_cast<std::size_t>(std::max(rows, 0)),
                                      0xFFFFFF);
    // -1 for a coordinate outside the image, which reads white as in Point.
    std::vector<int> pixelX(static_cast<std::size_t>(std::max(columns, 0)));
    for (int x = 0; x < columns; ++x) {
        const double px = std::floor(PixelX(x));
        pixelX[static_cast<std::size_t>(x)] =
            px >= 0 && px < image_.width() ? static_cast<int>(px) : -1;
    }
    for (int y = 0; y < rows; ++y) {
        const double py = std::floor(PixelY(y));
        if (!(py >= 0 && py < image_.height())) {
            continue;
        }
        const auto* line =
            reinterpret_cast<const QRgb*>(image_.constScanLine(static_cast<int>(py)));
        for (int x = 0; x < columns; ++x) {
            const int px = pixelX[static_cast<std::size_t>(x)];
            if (px >= 0) {
                const QRgb pixel = line[px];
                points[static_cast<std::size_t>(y) * static_cast<std::size_t>(columns) +
                       static_cast<std::size_t>(x)] =
                    PackBgr(qRed(pixel), qGreen(pixel), qBlue(pixel));
            }
        }
    }
    return points;
}

double Canvas::PixelX(double x) const {
    return scaleWidth_ > 0 ? x * image_.width() / scaleWidth_ : x;
}

double Canvas::PixelY(double y) const {
    return scaleHeight_ > 0 ? y * image_.height() / scaleHeight_ : y;
}

void Canvas::Changed() {
    if (onChanged) {
        onChanged();
    }
}

}  // namespace kestrova::platform
