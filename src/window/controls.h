#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <functional>

namespace kestrova {

// A label or image that reports a click: press and release of the left button on it.
class ClickLabel : public QLabel {
    Q_OBJECT
  public:
    using QLabel::QLabel;

    std::function<void()> onClick;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    bool pressed_ = false;
};

// An option button whose caption wraps onto more lines when it is wider than the button, as
// the narrow scan-order options need.
class WrappingRadioButton : public QRadioButton {
    Q_OBJECT
  public:
    using QRadioButton::QRadioButton;

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
};

// An arrow picture of a given size in pixels, pointing in a direction.
enum class ArrowDirection { Up, Down, Left, Right };
QPixmap ArrowPicture(ArrowDirection direction, QSize size);

// The one-character input box. It holds at most one character, a whole code point: typing
// or pasting more keeps the first, so a surrogate pair is never split. onChange runs once for
// every change of the text; onGotFocus and onMouseDown after Qt has done its own handling, so
// that a selection made there stands.
class InputBox : public QLineEdit {
    Q_OBJECT
  public:
    explicit InputBox(QWidget* parent = nullptr);

    std::function<void()> onChange;
    std::function<void()> onGotFocus;
    std::function<void()> onMouseDown;

    // The length, in UTF-16 units, of the first character (0, 1 or 2).
    int FirstCharacterLength() const;

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    void TextChanged(const QString& text);

    QString shown_;
};

// A multi-line text box whose text uses CR LF line breaks, as the table text does.
class OutputBox : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit OutputBox(QWidget* parent = nullptr);

    QString Text() const;
    void SetText(const QString& text);
};

}  // namespace kestrova
