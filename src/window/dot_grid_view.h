#pragma once

#include <QImage>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "glyph/dot_grid.h"

namespace kestrova {

// One grid cell: geometry in twips (relative to the grid's picture box), shape, fill colour
// (0x00BBGGRR) and visibility. Cells are records painted by their picture box, not widgets.
struct CellRecord {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    CellShape shape = CellShape::kCircle;
    std::uint32_t fillColor = 0;
    bool visible = false;
};

// The cells of the designed 16 x 16 grid.
inline constexpr int kCellCount = kGlyphDots;

// The picture box that holds the dot grid: 256 cells, or as many as a glyph of another size
// has. Changing a cell repaints only that cell's rectangle; a press reports its button and its
// position in twips. Tab gives it the keyboard focus: then a cursor frame marks one cell, the
// arrow keys move it and Space reports it. The frame is shown only while the grid has the focus.
class DotGridView : public QWidget {
    Q_OBJECT
  public:
    explicit DotGridView(QWidget* parent = nullptr);

    const CellRecord& Cell(int index) const { return cells_[static_cast<std::size_t>(index)]; }
    int CellCount() const { return static_cast<int>(cells_.size()); }
    // Keeps the first `count` cells and adds hidden ones up to it; the whole box repaints.
    void SetCellCount(int count);
    void SetCell(int index, const CellRecord& cell);
    void SetFillColor(int index, std::uint32_t color);
    // Every cell's fill colour, cell 0 first: the cells whose colour changes are updated
    // together, as one rectangle around them, which costs one update however many change.
    void SetFillColors(std::span<const std::uint32_t> colors);
    void SetShape(int index, CellShape shape);

    // The number of cells a row of the grid has, for the cursor's moves; the rows are the
    // cells' count divided by it.
    void SetColumns(int columns);
    // The cell the cursor marks, and moving it there (kept inside the grid).
    int CursorCell() const { return cursor_; }
    void SetCursorCell(int index);
    // Whether the cursor frame is painted: while the grid has the keyboard focus.
    bool ShowsCursor() const { return hasFocus(); }

    // The rectangle of a cell in pixels.
    QRect CellRect(int index) const;
    // The colour a person sees at the centre of a cell, 0x00BBGGRR, read from the painted
    // widget.
    std::uint32_t PaintedColor(int index);

    // Button codes: 1 left, 2 right, 4 middle. x, y in twips.
    std::function<void(int button, int shift, double x, double y)> onMouseDown;
    // Space pressed while the grid has the focus: the cursor's cell.
    std::function<void(int row, int col)> onSpace;

    // For tests and benchmarks: the rectangles passed to update() since the last call.
    int TakeUpdateCount();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    void UpdateCell(int index);
    void PaintCursor(QPainter& painter);
    // A cell's rectangle with its edges on whole device pixels, so that neighbouring square
    // cells meet at any scale.
    QRectF DeviceCellRect(int index, qreal devicePixelRatio) const;
    // A round cell of a colour and size, drawn once and then copied: rasterising 256
    // antialiased circles at every repaint of the grid costs far more than copying them.
    const QImage& Circle(std::uint32_t color, QSize size, qreal devicePixelRatio);

    struct CachedCircle {
        std::uint32_t color;
        QSize size;
        qreal devicePixelRatio;
        QImage image;
    };

    std::vector<CellRecord> cells_ = std::vector<CellRecord>(kCellCount);
    std::vector<CachedCircle> circles_;
    int updateCount_ = 0;
    int columns_ = kGlyphWidth;
    int cursor_ = 0;
};

}  // namespace kestrova
