#include "window/controls.h"

#include <QFocusEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <algorithm>
#include <utility>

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

namespace {

// Indicator sizes in pixels: a check box's square fits the 12-pixel boxes with a row to
// spare, an option button's circle the smallest option button (17 pixels).
constexpr int kCheckBoxIndicator = 11;
constexpr int kOptionIndicator = 12;
// The space between the indicator and the caption.
constexpr int kCaptionGap = 4;

void PaintIndicator(QPainter& painter, const QAbstractButton& button, const ButtonFace& face,
                    const QRect& box) {
    const QPalette& palette = button.palette();
    const QPalette::ColorGroup group = button.isEnabled() ? QPalette::Active : QPalette::Disabled;
    const QColor frame =
        palette.color(group, button.isEnabled() ? QPalette::Shadow : QPalette::Mid);
    const QColor fill = palette.color(
        group, button.isDown() || !button.isEnabled() ? QPalette::Button : QPalette::Base);
    const QColor mark = palette.color(group, QPalette::Text);
    if (face.indicator == ButtonFace::Indicator::OptionButton) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(frame, 1));
        painter.setBrush(fill);
        painter.drawEllipse(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5));
        if (button.isChecked()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(mark);
            const double radius = box.width() / 5.0;
            painter.drawEllipse(QRectF(box).center(), radius, radius);
        }
        return;
    }
    // The square filled and its edges filled a pixel wide inside it: a pen's line runs along
    // the middle of the edge's pixel, and at a scale of 150 % its top half falls outside the
    // box and the box's top row went unpainted.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(box, fill);
    painter.fillRect(QRect(box.left(), box.top(), box.width(), 1), frame);
    painter.fillRect(QRect(box.left(), box.bottom(), box.width(), 1), frame);
    painter.fillRect(QRect(box.left(), box.top(), 1, box.height()), frame);
    painter.fillRect(QRect(box.right(), box.top(), 1, box.height()), frame);
    if (button.isChecked()) {
        // A tick two pixels thick, scaled from an 11-pixel box.
        painter.setPen(mark);
        const auto at = [&box](int x, int y) {
            return QPoint(box.left() + x * box.width() / 11, box.top() + y * box.height() / 11);
        };
        for (int thick = 0; thick < 2; ++thick) {
            painter.drawLine(at(2, 5 + thick), at(4, 7 + thick));
            painter.drawLine(at(4, 7 + thick), at(8, 3 + thick));
        }
    }
}

// The pixels a line of text covers, relative to its baseline at its left end. The font's
// own bounding boxes can be a row too large or too small for the drawn strokes.
QRect InkOf(const QFont& font, const QString& text) {
    const QFontMetrics metrics(font);
    const int margin = metrics.height();
    QImage image(metrics.horizontalAdvance(text) + 2 * margin, 3 * margin,
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPoint(margin, 2 * margin), text);
    }
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 0) {
                ink |= QRect(x - margin, y - 2 * margin, 1, 1);
            }
        }
    }
    return ink;
}

}  // namespace

QRect FaceArea(const QWidget& button) {
    QRect area = button.rect();
    if (const QWidget* container = button.parentWidget()) {
        area &= QRect(button.mapFromParent(QPoint(0, 0)), container->size());
    }
    return area;
}

void PaintButtonFace(QPainter& painter, const QAbstractButton& button, const ButtonFace& face) {
    const QRect area = FaceArea(button);
    if (area.isEmpty()) {
        return;
    }
    painter.save();
    const int size =
        std::min(face.indicator == ButtonFace::Indicator::OptionButton ? kOptionIndicator
                                                                       : kCheckBoxIndicator,
                 area.height());
    const QRect box(area.left(), area.top() + (area.height() - size) / 2, size, size);
    PaintIndicator(painter, button, face, box);

    // The caption in the button's font; its lines are drawn here, where they fit.
    QFont font = CaptionFont(button.font());
    font.setUnderline(false);
    font.setStrikeOut(false);
    painter.setFont(font);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    const QFontMetrics metrics(font, painter.device());
    const QColor ink = button.palette().color(
        button.isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
    painter.setPen(ink);
    const QString text = button.text();
    const int textLeft = box.right() + 1 + kCaptionGap;
    const QRect textArea(textLeft, area.top(), area.right() + 1 - textLeft, area.height());
    const int advance = metrics.horizontalAdvance(text);
    QRect caption;  // the caption and its lines, for the focus frame
    if (face.wrap && advance > textArea.width()) {
        const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
        painter.drawText(textArea, flags, text, &caption);
    } else {
        // One line, its ink and underline centred in the area: the font's ascent and descent
        // leave rows empty that a 12-pixel box needs for the line below the characters.
        const int lineWidth = std::max(1, metrics.lineWidth());
        const bool underline = button.font().underline();
        QRect block = InkOf(font, text);  // relative to the baseline at the text's left
        if (underline) {
            block |= QRect(0, metrics.underlinePos(), advance, lineWidth);
        }
        const int baseline = area.top() + (area.height() - block.height()) / 2 - block.top();
        painter.drawText(QPoint(textLeft, baseline), text);
        caption = block.translated(textLeft, baseline);
        if (underline) {
            const int row =
                std::min(baseline + metrics.underlinePos(), area.bottom() + 1 - lineWidth);
            painter.fillRect(QRect(textLeft, row, advance, lineWidth), ink);
        }
        if (button.font().strikeOut()) {
            painter.fillRect(QRect(textLeft, baseline - metrics.strikeOutPos(), advance, lineWidth),
                             ink);
        }
    }
    if (button.hasFocus()) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(ink, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect((caption.adjusted(-1, -1, 1, 1) & area).adjusted(0, 0, -1, -1));
    }
    painter.restore();
}

QFont CaptionFont(const QFont& font) {
    QFont caption = font;
    caption.setStyleStrategy(QFont::NoAntialias);
    return caption;
}

void OpenCaptionFaces(const QWidget& root) {
    const auto open = [](const QWidget* control) {
        QFontMetrics(CaptionFont(control->font())).ascent();
    };
    for (const QWidget* control : root.findChildren<QAbstractButton*>()) {
        if (qobject_cast<const CheckBox*>(control) != nullptr ||
            qobject_cast<const OptionButton*>(control) != nullptr) {
            open(control);
        }
    }
    for (const GroupBox* frame : root.findChildren<GroupBox*>()) {
        open(frame);
    }
}

void CheckBox::PaintFace(QPainter& painter) const {
    PaintButtonFace(painter, *this, ButtonFace{});
}

void CheckBox::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    PaintFace(painter);
}

bool CheckBox::hitButton(const QPoint& pos) const {
    return rect().contains(pos);
}

void OptionButton::PaintFace(QPainter& painter) const {
    PaintButtonFace(painter, *this, face_);
}

void OptionButton::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    PaintFace(painter);
}

bool OptionButton::hitButton(const QPoint& pos) const {
    return rect().contains(pos);
}

WrappingRadioButton::WrappingRadioButton(const QString& text, QWidget* parent)
    : OptionButton(text, parent) {
    face_.wrap = true;
}

void GroupBox::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QFont font = CaptionFont(this->font());
    const QFontMetrics metrics(font);
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    const QString caption = title();
    constexpr int kCaptionLeft = 8;
    QRegion lines(rect());
    if (!caption.isEmpty()) {
        // The line stops a pixel short of the caption on either side.
        lines -=
            QRect(kCaptionLeft - 2, 0, metrics.horizontalAdvance(caption) + 4, metrics.height());
        painter.setFont(font);
        painter.setPen(palette().color(group, QPalette::WindowText));
        painter.drawText(QPoint(kCaptionLeft, metrics.ascent()), caption);
    }
    painter.setClipRegion(lines);
    const int top = metrics.height() / 2;
    const QRect frame(0, top, width() - 2, height() - top - 2);
    painter.setPen(palette().color(group, QPalette::Light));
    painter.drawRect(frame.translated(1, 1));
    painter.setPen(palette().color(group, QPalette::Dark));
    painter.drawRect(frame);
}

void DrawArrow(QPainter& painter, ArrowDirection direction, QSize size) {
    painter.save();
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
    painter.restore();
}

QPixmap ArrowPicture(ArrowDirection direction, QSize size, qreal devicePixelRatio) {
    QPixmap pixmap((QSizeF(size) * devicePixelRatio).toSize());
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    DrawArrow(painter, direction, size);
    return pixmap;
}

ArrowImage::ArrowImage(ArrowDirection direction, QSize size, QWidget* parent)
    : ClickLabel(parent), direction_(direction), size_(size) {
    setPixmap(ArrowPicture(direction, size));
}

void ArrowImage::paintEvent(QPaintEvent* /*event*/) {
    // Drawn on a clear picture of the screen's pixels and then copied, as the picture at
    // 100 % is: the antialiased edges blend with the background alike at every scale.
    const qreal devicePixelRatio = devicePixelRatioF();
    if (shown_.isNull() || shown_.devicePixelRatio() != devicePixelRatio) {
        shown_ = ArrowPicture(direction_, size_, devicePixelRatio);
    }
    QPainter painter(this);
    painter.drawPixmap(QPoint(0, 0), shown_);
}

InputBox::InputBox(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textEdited, this, [this] { userEdit_ = true; });
    connect(this, &QLineEdit::textChanged, this, &InputBox::TextChanged);
    connect(this, &QLineEdit::cursorPositionChanged, this, &InputBox::RememberCursor);
    connect(this, &QLineEdit::selectionChanged, this, &InputBox::RememberCursor);
}

int InputBox::FirstCharacterLength() const {
    return static_cast<int>(FirstCharacter(text()).size());
}

void InputBox::RememberCursor() {
    cursorBefore_ = cursorPosition();
    selectedBefore_ = hasSelectedText();
}

void InputBox::TextChanged(const QString& text) {
    const bool userEdit = std::exchange(userEdit_, false);
    const QString kept = FirstCharacter(text);
    // With nothing selected an edit that makes the text longer inserted text at the cursor.
    // Behind the character, or in front of it without a whole character, it is refused: the
    // box's character stays first.
    const qsizetype inserted = text.size() - shown_.size();
    const bool refused =
        userEdit && !shown_.isEmpty() && !selectedBefore_ && inserted > 0 && kept == shown_ &&
        (cursorBefore_ >= shown_.size() || FirstCharacter(text.left(inserted)).isEmpty());
    if (kept != text) {
        const QSignalBlocker blocker(this);
        setText(kept);
        setCursorPosition(static_cast<int>(kept.size()));
    }
    RememberCursor();  // the blocked signals did not tell of the cursor set here
    // A user's edit that takes the character away is a change, even when the same character
    // takes its place; an edit that finds the box empty and leaves it empty is none. An edit
    // made in code is a change when it changes what the box shows.
    const bool changed =
        userEdit ? !refused && !(shown_.isEmpty() && kept.isEmpty()) : kept != shown_;
    if (!changed) {
        return;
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
