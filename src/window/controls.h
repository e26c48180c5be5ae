#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <functional>

class QPainter;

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

// How the window's check boxes and option buttons look. They draw their own indicator, caption
// and the caption's underline or strike-out line, all inside the part of their designed
// rectangle that their container shows: the style's indicator (14 pixels) and its underline,
// below the text, do not fit the designed 12-pixel boxes of the 9-point captions. The caption
// is drawn in solid strokes, without antialiasing, as the 12-pixel face is designed: blended
// edges make it a row taller than the box and pale a coloured caption. Keyboard and mouse
// behave as Qt's buttons do, except that a click anywhere on the rectangle counts.
struct ButtonFace {
    enum class Indicator { CheckBox, OptionButton };
    Indicator indicator = Indicator::CheckBox;
    // The caption wraps onto more lines when it is wider than the space beside the indicator.
    bool wrap = false;
};

// The part of a button's rectangle that its container shows, in the button's coordinates:
// where its face is drawn.
QRect FaceArea(const QWidget& button);

// Draws a button's face on a painter whose origin is the button's top-left corner.
void PaintButtonFace(QPainter& painter, const QAbstractButton& button, const ButtonFace& face);

// The font a caption of a check box, an option button or a frame is drawn in: the control's
// own, one bit deep, as the designed controls show their captions.
QFont CaptionFont(const QFont& font);

// Opens the faces of the captions of the check boxes, option buttons and frames inside root,
// as their first paint would. The window does it while it is built: Qt reads a large table of
// the face for each face it opens and frees it at once, and opened together with the window's
// other faces, before the heap's free end is given back (ReleaseFreeHeap), that block is not
// taken again at the first paint.
void OpenCaptionFaces(const QWidget& root);

class CheckBox : public QCheckBox {
    Q_OBJECT
  public:
    using QCheckBox::QCheckBox;

    void PaintFace(QPainter& painter) const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
};

class OptionButton : public QRadioButton {
    Q_OBJECT
  public:
    using QRadioButton::QRadioButton;

    void PaintFace(QPainter& painter) const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

    ButtonFace face_{ButtonFace::Indicator::OptionButton};
};

// An option button whose caption wraps onto more lines when it is wider than the button, as
// the narrow scan-order options need.
class WrappingRadioButton : public OptionButton {
    Q_OBJECT
  public:
    explicit WrappingRadioButton(const QString& text, QWidget* parent = nullptr);
};

// A frame around a group of controls, drawn as the designed frames are: an etched line whose
// top runs through the middle of the caption, and the caption near the top left in solid
// strokes. The style's frame runs its top line below the caption, across the first controls
// that the design places there.
class GroupBox : public QGroupBox {
    Q_OBJECT
  public:
    using QGroupBox::QGroupBox;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// An arrow picture of a given size in pixels, pointing in a direction: drawn on a painter whose
// origin is the picture's top-left corner, or as a clear pixmap of that size at a device pixel
// ratio.
enum class ArrowDirection { Up, Down, Left, Right };
void DrawArrow(QPainter& painter, ArrowDirection direction, QSize size);
QPixmap ArrowPicture(ArrowDirection direction, QSize size, qreal devicePixelRatio = 1.0);

// An arrow picture that reports a click. Its pixmap is the picture at 100 %; it paints the
// drawing itself, at the screen's scale, so that the arrow is as sharp at 150 % and 200 %.
class ArrowImage : public ClickLabel {
    Q_OBJECT
  public:
    ArrowImage(ArrowDirection direction, QSize size, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    ArrowDirection direction_;
    QSize size_;
    QPixmap shown_;  // the picture at the device pixel ratio last painted at
};

// The one-character input box. It holds at most one character, a whole code point: typing
// or pasting more keeps the first, so a surrogate pair is never split. onChange runs once for
// every change: every edit of the user's that replaces or deletes the character, also when
// the same character is typed over itself, and every change of the text made in code. A
// keystroke refused because the box already holds a character is no change. onGotFocus and
// onMouseDown run after Qt has done its own handling, so that a selection made there stands.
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
    void RememberCursor();

    QString shown_;
    // Set by Qt's report of a user's edit, which comes just before the report of the new text.
    bool userEdit_ = false;
    // The cursor and whether text was selected, as they were before the edit being reported:
    // Qt tells of the moved cursor and the changed selection after the new text.
    int cursorBefore_ = 0;
    bool selectedBefore_ = false;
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
