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
// position in twips.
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

    // The rectangle of a cell in pixels.
    QRect CellRect(int index) const;
    // The colour a person sees at the centre of a cell, 0x00BBGGRR, read from the painted
    // widget.
    std::uint32_t PaintedColor(int index);

    // Button codes: 1 left, 2 right, 4 middle. x, y in twips.
    std::function<void(int button, int shift, double x, double y)> onMouseDown;

    // For tests and benchmarks: the rectangles passed to update() since the last call.
    int TakeUpdateCount();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    void UpdateCell(int index);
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
};

}  // namespace kestrova
