#include "window/controls.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "render/glyph_renderer.h"

namespace kestrova {

void ClickLabel::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (click && onClick) {
        onClick();
    }
}

void WrappingRadioButton::paintEvent(QPaintEvent* /*event*/) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect indicator = style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, this);
    QStyleOptionButton indicatorOption = option;
    indicatorOption.rect = QRect(indicator.left(), (height() - indicator.height()) / 2,
                                 indicator.width(), indicator.height());
    painter.drawPrimitive(QStyle::PE_IndicatorRadioButton, indicatorOption);
    const int textLeft = indicator.right() + 3;
    const QRect textRect(textLeft, 0, width() - textLeft, height());
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text());
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = painter.boundingRect(
            textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text());
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

bool WrappingRadioButton::hitButton(const QPoint& pos) const {
    return rect().contains(pos);
}

QPixmap ArrowPicture(ArrowDirection direction, QSize size) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Drawn pointing up in a unit square, then turned.
    const double w = size.width();
    const double h = size.height();
    painter.translate(w / 2, h / 2);
    int angle = 0;
    switch (direction) {
        case ArrowDirection::Up:
            angle = 0;
            break;
        case ArrowDirection::Right:
            angle = 90;
            break;
        case ArrowDirection::Down:
            angle = 180;
            break;
        case ArrowDirection::Left:
            angle = 270;
            break;
    }
    painter.rotate(angle);
    const bool sideways = angle % 180 != 0;
    const double along = (sideways ? w : h) / 2 - 1;   // half the length of the arrow
    const double across = (sideways ? h : w) / 2 - 1;  // half its width
    QPainterPath path;
    path.moveTo(0, -along);
    path.lineTo(across, 0);
    path.lineTo(across * 0.4, 0);
    path.lineTo(across * 0.4, along);
    path.lineTo(-across * 0.4, along);
    path.lineTo(-across * 0.4, 0);
    path.lineTo(-across, 0);
    path.closeSubpath();
    painter.setPen(QPen(QColor(0, 0, 128), 1));
    painter.setBrush(QColor(0, 96, 192));
    painter.drawPath(path);
    return pixmap;
}

InputBox::InputBox(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this, &InputBox::TextChanged);
}

int InputBox::FirstCharacterLength() const {
    return static_cast<int>(FirstCharacter(text()).size());
}

void InputBox::TextChanged(const QString& text) {
    QString kept = FirstCharacter(text);
    if (kept != text) {
        const QSignalBlocker blocker(this);
        setText(kept);
        setCursorPosition(static_cast<int>(kept.size()));
    }
    if (kept == shown_) {
        return;  // what the box shows did not change: a refused second character
    }
    shown_ = kept;
    if (onChange) {
        onChange();
    }
}

void InputBox::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (onGotFocus) {
        onGotFocus();
    }
}

void InputBox::mousePressEvent(QMouseEvent* event) {
    QLineEdit::mousePressEvent(event);
    if (onMouseDown) {
        onMouseDown();
    }
}

OutputBox::OutputBox(QWidget* parent) : QPlainTextEdit(parent) {}

QString OutputBox::Text() const {
    QString text = toPlainText();
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

void OutputBox::SetText(const QString& text) {
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    setPlainText(shown);
}

}  // namespace kestrova
