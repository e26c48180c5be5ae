#pragma once

#include <QFrame>

#include "platform/canvas.h"

class QPaintEvent;

namespace kestrova::platform {

// A picture box that shows a canvas: a frame with a single-line border, the canvas's image in
// its inner area. The canvas is its own; the box only draws it.
class PictureBox : public QFrame {
    Q_OBJECT
  public:
    explicit PictureBox(QWidget* parent = nullptr);
    ~PictureBox() override;

    Canvas* Surface() { return &canvas_; }
    const Canvas* Surface() const { return &canvas_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Canvas canvas_;
};

}  // namespace kestrova::platform
