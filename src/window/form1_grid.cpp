#include <cmath>

#include "platform/units.h"
#include "window/form1.h"

namespace kestrova {

void Form1::InitPalette() {
    palette = InitialPalette();
    colorIndex = kStartPair;
}

void Form1::BuildDotGrid() {
    CellRecord origin = picFrame->Cell(0);
    origin.shape = CellShape::kCircle;
    picFrame->SetCell(0, origin);
    cellWidth = static_cast<int>(RoundHalfEven(origin.width));
    cellHeight = static_cast<int>(RoundHalfEven(origin.height));
    for (int row = 0; row < kGlyphHeight; ++row) {
        for (int col = 0; col < kGlyphWidth; ++col) {
            if (row == 0 && col == 0) {
                continue;
            }
            CellRecord cell = origin;  // size, shape, border, fill style and colour of cell 0
            cell.left = origin.left + col * cellWidth;
            cell.top = origin.top + row * cellHeight;
            cell.visible = true;
            picFrame->SetCell(CellIndex(row, col), cell);
        }
    }
    // Selecting the circle runs its click handler, which shapes all 256 cells.
    optSquare->setChecked(false);
    optCircle->setChecked(true);
}

void Form1::LayOutDotGrid(GlyphGeometry geometry) {
    // The designed grid's area: 16 cells of 255 twips from (240, 120).
    constexpr int kAreaLeft = 240;
    constexpr int kAreaTop = 120;
    constexpr int kAreaSide = kGlyphWidth * 255;
    const GridPlacement placement = PlaceGrid(geometry, kAreaLeft, kAreaTop, kAreaSide,
                                              static_cast<int>(platform::kTwipsPerPixel));
    const CellShape shape = optSquare->isChecked() ? CellShape::kSquare : CellShape::kCircle;
    const std::uint32_t unlit = UnlitColor(palette, colorIndex);
    picFrame->SetCellCount(geometry.Dots());
    for (int row = 0; row < geometry.height; ++row) {
        for (int col = 0; col < geometry.width; ++col) {
            picFrame->SetCell(CellIndex(row, col, geometry.width),
                              CellRecord{placement.left + col * placement.pitch,
                                         placement.top + row * placement.pitch, placement.pitch,
                                         placement.pitch, shape, unlit, true});
        }
    }
    picFrame->SetColumns(geometry.width);
    cellWidth = placement.pitch;
    cellHeight = placement.pitch;
    gridGeometry_ = geometry;
}

void Form1::RefreshDotGrid() {
    if (dots.Geometry() != gridGeometry_) {
        // The scan order of a running animation is the old grid's.
        StopAnimation();
        LayOutDotGrid(dots.Geometry());
    }
    // The colour rule for every cell, the pair's two colours read once.
    const std::uint32_t colors[2] = {UnlitColor(palette, colorIndex),
                                     LitColor(palette, colorIndex)};
    std::vector<std::uint32_t>& fill = fillColors_;
    fill.resize(static_cast<std::size_t>(dots.Width() * dots.Height()));
    for (int row = 0; row < dots.Height(); ++row) {
        const std::uint64_t bits = dots.Row(row);
        for (int col = 0; col < dots.Width(); ++col) {
            fill[static_cast<std::size_t>(CellIndex(row, col, dots.Width()))] =
                colors[(bits >> col) & 1u];
        }
    }
    picFrame->SetFillColors(fill);
}

void Form1::RepaintCell(int row, int col) {
    picFrame->SetFillColor(CellIndex(row, col, dots.Width()),
                           CellColor(palette, colorIndex, dots.Get(row, col)));
}

void Form1::optColor_Click(int index) {
    colorIndex = index;
    RefreshDotGrid();
}

void Form1::optSquare_Click() {
    for (int i = 0; i < picFrame->CellCount(); ++i) {
        picFrame->SetShape(i, CellShape::kSquare);
    }
}

void Form1::optCircle_Click() {
    for (int i = 0; i < picFrame->CellCount(); ++i) {
        picFrame->SetShape(i, CellShape::kCircle);
    }
}

void Form1::picFrame_MouseDown(int button, int /*shift*/, double x, double y) {
    const UserAction action(*this);
    if (button == 2) {
        return;
    }
    const CellRecord& origin = picFrame->Cell(0);
    const auto dot =
        MapPressToDot(x, y, origin.left, origin.top, cellWidth, cellHeight, gridGeometry_);
    if (!dot) {
        return;
    }
    if (picFrame->hasFocus()) {
        picFrame->SetCursorCell(CellIndex(dot->row, dot->col, gridGeometry_.width));
    }
    dots.ToggleDot(dot->row, dot->col);
    RepaintCell(dot->row, dot->col);
}

void Form1::picFrame_Space(int row, int col) {
    const UserAction action(*this);
    if (row >= dots.Height() || col >= dots.Width()) {
        return;
    }
    dots.ToggleDot(row, col);
    RepaintCell(row, col);
}

void Form1::lblReverse_Click() {
    const UserAction action(*this);
    dots.InvertDots();
    RefreshDotGrid();
}

void Form1::cmdRotateLeft_Click() {
    const UserAction action(*this);
    dots.RotateLeft();
    RefreshDotGrid();
}

void Form1::cmdRotateRight_Click() {
    const UserAction action(*this);
    dots.RotateRight();
    RefreshDotGrid();
}

void Form1::ImageLeft_Click() {
    const UserAction action(*this);
    if (dots.ShiftLeft()) {
        RefreshDotGrid();
    }
}

void Form1::ImageRight_Click() {
    const UserAction action(*this);
    if (dots.ShiftRight()) {
        RefreshDotGrid();
    }
}

void Form1::ImageUp_Click() {
    const UserAction action(*this);
    if (dots.ShiftUp()) {
        RefreshDotGrid();
    }
}

void Form1::ImageDown_Click() {
    const UserAction action(*this);
    if (dots.ShiftDown()) {
        RefreshDotGrid();
    }
}

}  // namespace kestrova
