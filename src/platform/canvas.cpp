#include "platform/canvas.h"

#include <QPainter>

namespace kestrova::platform {
Canvas::Canvas(QWidget* parent) : QFrame(parent) { setFrameStyle(QFrame::Box | QFrame::Plain); }
Canvas::~Canvas() = default;
HWND Canvas::WindowHandle() const { return reinterpret_cast<HWND>(this); }
void Canvas::SetOwnFont(const QFont& f) { setFont(f); }
void Canvas::Cls() { image_.fill(Qt::white); }
void Canvas::Print(const QString&) {}
std::uint32_t Canvas::Point(double, double) const { return 0xFFFFFF; }
void Canvas::paintEvent(QPaintEvent* e) { QFrame::paintEvent(e); }
void Canvas::resizeEvent(QResizeEvent* e) { QFrame::resizeEvent(e); }
}  // namespace kestrova::platform
