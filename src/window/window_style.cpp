/*
 * Answers requests for the two tool bar extension icons with a chevron drawn in code, and passes
 * other icons to the base style. The QIcon holds an engine rather than an image, so drawing waits
 * until a size is known. A request for a pixmap goes through the same paint() as one with a
 * painter.
 */
#include "window/window_style.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <algorithm>

namespace kestrova {
namespace {

// A double chevron pointing right (or down), drawn at whatever size and pixel ratio the button
// asks for, in the palette's button text colour.
class ExtensionIconEngine : public QIconEngine {
  public:
    explicit ExtensionIconEngine(bool vertical) : vertical_(vertical) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        const double side = std::min(rect.width(), rect.height());
        // Centres the largest square that fits: a 20 x 12 rectangle gives side 12 and an origin 4
        // to the right of its left edge.
        const QPointF origin(rect.x() + (rect.width() - side) / 2,
                             rect.y() + (rect.height() - side) / 2);
        QPainterPath path;
        for (const double at : {0.25, 0.5}) {
            path.moveTo(at, 0.25);
            path.lineTo(at + 0.25, 0.5);
            path.lineTo(at, 0.75);
        }
        // The call made last acts on the points first: the unit square is turned about its centre,
        // then scaled, then moved. Turned, the tip (0.75, 0.5) lands on (0.5, 0.75), so the
        // chevron points down.
        QTransform transform;
        transform.translate(origin.x(), origin.y());
        transform.scale(side, side);
        if (vertical_) {
            transform.translate(0.5, 0.5);
            transform.rotate(90);
            transform.translate(-0.5, -0.5);
        }
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QColor colour = QGuiApplication::palette().color(
            mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active, QPalette::ButtonText);
        painter->setPen(QPen(colour, side / 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        // Mapping the path, not the painter, keeps the pen's width at side / 10 instead of scaling
        // it too.
        painter->drawPath(transform.map(path));
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pixmap(size);
        // A new pixmap's contents are undefined until filled.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    QIconEngine* clone() const override { return new ExtensionIconEngine(vertical_); }

  private:
    const bool vertical_;
};

}  // namespace

QIcon WindowStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                const QWidget* widget) const {
    if (icon == SP_ToolBarHorizontalExtensionButton || icon == SP_ToolBarVerticalExtensionButton) {
        // The QIcon takes ownership of the engine.
        return QIcon(new ExtensionIconEngine(icon == SP_ToolBarVerticalExtensionButton));
    }
    return QProxyStyle::standardIcon(icon, option, widget);
}

}  // namespace kestrova
