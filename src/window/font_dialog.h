#pragma once

#include <QDialog>
#include <functional>

#include "render/draw_settings.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace kestrova {

// 选项 → 字体: the face the canvas draws in, and nothing else. The style and the effects stay
// with the window's style boxes, the em and the place with the size-and-place dialog, so the
// dialog shows no choice of them. The list holds "宋体" (the window's own face, first) and
// every installed family, narrowed by the filter box; the preview shows the selected one.
// 从文件 picks a TrueType or OpenType file (TTF, OTF, TTC), whose first face is drawn.
class FontFaceDialog : public QDialog {
    Q_OBJECT
  public:
    FontFaceDialog(QWidget* parent, const DrawFace& current);

    // The face chosen: the selected family ("宋体" is the default face), or the file.
    DrawFace Face() const;

    QLineEdit* txtFilter = nullptr;
    QListWidget* lstFamilies = nullptr;
    QLabel* lblPreview = nullptr;
    QPushButton* cmdFile = nullptr;
    QPushButton* cmdOK = nullptr;

  private:
    void txtFilter_Change();
    void lstFamilies_Change();
    void cmdFile_Click();

    QString file_;  // the font file chosen through 从文件; wins over the list
};

// 选项 → 字体大小和位置: the em of the drawing in dots of the glyph (0: the glyph's height) and
// its offset in whole dots. Every change of a box is handed on at once, so that the canvas and
// the grid show it while the dialog is open.
class DrawPlaceDialog : public QDialog {
    Q_OBJECT
  public:
    using Apply = std::function<void(int pixelSize, int offsetX, int offsetY)>;
    DrawPlaceDialog(QWidget* parent, const DrawSettings& current, Apply apply);

    QSpinBox* spnSize = nullptr;
    QSpinBox* spnOffsetX = nullptr;
    QSpinBox* spnOffsetY = nullptr;

  private:
    void spn_Change();

    Apply apply_;
};

}  // namespace kestrova
