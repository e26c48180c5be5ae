/*
 * Keeps a grid of cell records in twips and paints them into a single widget, with a cursor frame
 * on top and callbacks for mouse presses and Space. The cell setters change a record and schedule
 * a repaint; paintEvent() later reads the records again. An index given to a cell setter is not
 * checked here: it must lie from 0 to CellCount() - 1. When the grid changes size, SetCellCount()
 * goes before SetColumns(), which limits the cursor's row by the current count.
 */
#include "window/dot_grid_view.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "platform/units.h"

namespace kestrova {

DotGridView::DotGridView(QWidget* parent) : QWidget(parent) {
    // Qt no longer clears the background before a paint, so paintEvent() has to fill the whole
    // exposed rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Tab only: a click edits a dot and leaves the focus where it was, as it always has.
    setFocusPolicy(Qt::TabFocus);
}

QRect DotGridView::CellRect(int index) const {
    const CellRecord& c = Cell(index);
    return QRect(platform::TwipsToPixels(c.left), platform::TwipsToPixels(c.top),
                 platform::TwipsToPixels(c.width), platform::TwipsToPixels(c.height));
}

void DotGridView::UpdateCell(int index) {
    ++updateCount_;
    update(CellRect(index));
}

void DotGridView::SetCellCount(int count) {
    if (count != CellCount()) {
        cells_.resize(static_cast<std::size_t>(count));
        // A shrunken grid pulls the cursor to its last cell: 200 becomes 63 when the count falls
        // to 64. For an empty grid the upper bound is held at 0, so std::clamp does not get a
        // range that ends before it starts.
        cursor_ = std::clamp(cursor_, 0, std::max(count - 1, 0));
        ++updateCount_;
        update();
    }
}

void DotGridView::SetColumns(int columns) {
    if (columns != columns_) {
        // The cursor keeps its row and column where the new grid has them.
        const int row = cursor_ / columns_;
        const int col = cursor_ % columns_;
        columns_ = std::max(columns, 1);
        // With 16 columns cursor 37 is row 2, column 5; at 8 columns and 256 cells it becomes 2 *
        // 8 + 5 = 21. With fewer cells than one row the row limit is -1 and the index negative,
        // which SetCursorCell() raises to 0.
        SetCursorCell(std::min(row, CellCount() / columns_ - 1) * columns_ +
                      std::min(col, columns_ - 1));
    }
}

void DotGridView::SetCursorCell(int index) {
    const int cell = std::clamp(index, 0, std::max(CellCount() - 1, 0));
    if (cell == cursor_) {
        return;
    }
    // The old cell loses its frame and the new one gains it, so both need a repaint. update() only
    // schedules it, so the paint finds the new cursor_ set below.
    if (ShowsCursor()) {
        UpdateCell(cursor_);
        UpdateCell(cell);
    }
    cursor_ = cell;
}

void DotGridView::SetCell(int index, const CellRecord& cell) {
    // Taken before the record changes: if the cell moves or shrinks, the place it leaves must be
    // repainted too.
    const QRect before = CellRect(index);
    cells_[static_cast<std::size_t>(index)] = cell;
    ++updateCount_;
    update(before.united(CellRect(index)));
}

void DotGridView::SetFillColor(int index, std::uint32_t color) {
    CellRecord& c = cells_[static_cast<std::size_t>(index)];
    if (c.fillColor != color) {
        c.fillColor = color;
        UpdateCell(index);
    }
}

void DotGridView::SetFillColors(std::span<const std::uint32_t> colors) {
    QRect changed;
    const std::size_t count = std::min(colors.size(), cells_.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (cells_[i].fillColor != colors[i]) {
            cells_[i].fillColor = colors[i];
            ++updateCount_;
            changed = changed.united(CellRect(static_cast<int>(i)));
        }
    }
    if (!changed.isNull()) {
        update(changed);
    }
}

void DotGridView::SetShape(int index, CellShape shape) {
    CellRecord& c = cells_[static_cast<std::size_t>(index)];
    if (c.shape != shape) {
        c.shape = shape;
        UpdateCell(index);
    }
}

int DotGridView::TakeUpdateCount() {
    const int n = updateCount_;
    updateCount_ = 0;
    return n;
}

std::uint32_t DotGridView::PaintedColor(int index) {
    const QRect r = CellRect(index);
    // grab() renders the widget at once, pending changes included. The image is in device pixels,
    // so its own size, not the rectangle's, gives the centre.
    const QImage image = grab(r).toImage();
    return platform::BgrFromColor(image.pixelColor(image.width() / 2, image.height() / 2));
}

// The reference points into circles_ and holds only until the next call, which may clear the
// vector or make it grow.
const QImage& DotGridView::Circle(std::uint32_t color, QSize size, qreal devicePixelRatio) {
    for (const CachedCircle& c : circles_) {
        if (c.color == color && c.size == size && c.devicePixelRatio == devicePixelRatio) {
            return c.image;
        }
    }
    // A grid shows a handful of colours at a time; a long run of colour changes must not
    // grow the cache without bound.
    constexpr std::size_t kMaxCircles = 32;
    if (circles_.size() >= kMaxCircles) {
        circles_.clear();
    }
    // Sized in device pixels but drawn in logical ones: a 20 pixel cell at scale 1.5 gets a 30 x
    // 30 image, and the ratio set next makes the painter scale the ellipse to fill it.
    QImage image(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(platform::ColorFromBgr(color));
    painter.drawEllipse(QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    circles_.push_back({color, size, devicePixelRatio, image});
    return circles_.back().image;
}

QRectF DotGridView::DeviceCellRect(int index, qreal devicePixelRatio) const {
    const QRect r = CellRect(index);
    const auto snap = [devicePixelRatio](int edge) {
        return std::round(edge * devicePixelRatio) / devicePixelRatio;
    };
    // At scale 1.25 an edge at 15 falls on 18.75, goes to device pixel 19 and comes back as 15.2.
    // The right edge is snapped as left plus width, not taken from QRect::right(), which is one
    // less, so a neighbour starting there snaps to the same value.
    const qreal left = snap(r.left());
    const qreal top = snap(r.top());
    return QRectF(left, top, snap(r.left() + r.width()) - left, snap(r.top() + r.height()) - top);
}

void DotGridView::PaintCursor(QPainter& painter) {
    if (!ShowsCursor() || cursor_ >= CellCount() || !Cell(cursor_).visible) {
        return;
    }
    // A frame inside the cell, in black or white, whichever stands out from the cell's colour.
    const QColor fill = platform::ColorFromBgr(Cell(cursor_).fillColor);
    const QColor frame = fill.lightness() > 127 ? Qt::black : Qt::white;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(frame, 0));
    const QRect r = CellRect(cursor_);
    // drawRect() with a one pixel pen covers one pixel more than the rectangle's width, hence the
    // -1. At scale 1, in a cell 15 pixels wide, the solid frame takes columns 0 and 14, the dotted
    // one 2 and 12.
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    painter.setPen(QPen(frame, 0, Qt::DotLine));
    painter.drawRect(r.adjusted(2, 2, -3, -3));
    painter.restore();
}

void DotGridView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(QPalette::Window));
    painter.setPen(Qt::NoPen);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const qreal devicePixelRatio = painter.device()->devicePixelRatio();
    for (int i = 0; i < CellCount(); ++i) {
        const CellRecord& c = Cell(i);
        const QRect r = CellRect(i);
        // The cells beside the region are painted too: at a fractional scale the region's edge
        // lies in a device pixel that a neighbour covers, and the background fills it.
        if (!c.visible || !event->region().intersects(r.adjusted(-1, -1, 1, 1))) {
            continue;
        }
        if (c.shape != CellShape::kCircle) {
            // Edges on whole device pixels, filled without blending: neighbours meet exactly.
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.fillRect(DeviceCellRect(i, devicePixelRatio),
                             platform::ColorFromBgr(c.fillColor));
            painter.setRenderHint(QPainter::Antialiasing, true);
        } else if (r.isValid()) {
            painter.drawImage(r.topLeft(), Circle(c.fillColor, r.size(), devicePixelRatio));
        } else {
            painter.setBrush(platform::ColorFromBgr(c.fillColor));
            painter.drawEllipse(QRectF(r));
        }
    }
    PaintCursor(painter);
}

void DotGridView::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() & ~Qt::KeypadModifier) {
        QWidget::keyPressEvent(event);  // the menu's shortcuts and the buttons' access keys
        return;
    }
    const int row = cursor_ / columns_;
    const int col = cursor_ % columns_;
    const int rows = CellCount() / columns_;
    switch (event->key()) {
        case Qt::Key_Left:
            // Left and Right stop at the ends of the row instead of going on to the next one: from
            // cell 31 of 16 columns, Right stays at 31.
            SetCursorCell(row * columns_ + std::max(col - 1, 0));
            break;
        case Qt::Key_Right:
            SetCursorCell(row * columns_ + std::min(col + 1, columns_ - 1));
            break;
        case Qt::Key_Up:
            SetCursorCell(std::max(row - 1, 0) * columns_ + col);
            break;
        case Qt::Key_Down:
            SetCursorCell(std::min(row + 1, rows - 1) * columns_ + col);
            break;
        case Qt::Key_Space:
            if (onSpace) {
                onSpace(row, col);
            }
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    event->accept();
}

void DotGridView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    UpdateCell(cursor_);
}

void DotGridView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    UpdateCell(cursor_);
}

void DotGridView::mousePressEvent(QMouseEvent* event) {
    int button = 0;
    switch (event->button()) {
        case Qt::LeftButton:
            button = 1;
            break;
        case Qt::RightButton:
            button = 2;
            break;
        case Qt::MiddleButton:
            button = 4;
            break;
        default:
            break;
    }
    int shift = 0;
    // The codes add up as bits: Shift with Alt gives 1 + 4 = 5.
    if (event->modifiers() & Qt::ShiftModifier) {
        shift |= 1;
    }
    if (event->modifiers() & Qt::ControlModifier) {
        shift |= 2;
    }
    if (event->modifiers() & Qt::AltModifier) {
        shift |= 4;
    }
    // Other buttons leave the code at 0 and are not reported, yet the event is still accepted
    // below and does not reach the parent widget.
    if (button != 0 && onMouseDown) {
        const QPointF p = event->position();
        onMouseDown(button, shift, platform::PixelsToTwips(p.x()), platform::PixelsToTwips(p.y()));
    }
    event->accept();
}

}  // namespace kestrova
