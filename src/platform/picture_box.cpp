#include "platform/picture_box.h"

#include <QPaintEvent>
#include <QPainter>

namespace kestrova::platform {

PictureBox::PictureBox(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    canvas_.onChanged = [this] { update(); };
}

PictureBox::~PictureBox() {
    canvas_.onChanged = nullptr;
}

void PictureBox::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.drawImage(contentsRect().topLeft(), canvas_.Image());
}

}  // namespace kestrova::platform
