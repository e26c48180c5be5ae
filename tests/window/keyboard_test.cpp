#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <vector>

#include "support/glyphs.h"
#include "window/read_table_dialog.h"

#include "window_fixture.h"

namespace kestrova {
namespace {

class KeyboardTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == form.get(); }));
        // A Latin character enables the font options, so that every control can take focus.
        form->txtInput->setFocus();
        QTest::keyClicks(form->txtInput, QStringLiteral("A"));
        ASSERT_EQ(form->txtInput->text(), QStringLiteral("A"));
    }

    // The control's top-level section of the window: itself, or the frame that holds it.
    QRect SectionRect(QWidget* w) const {
        while (w->parentWidget() != form->picMask[0]) {
            w = w->parentWidget();
        }
        return RectInForm(w);
    }

    QRect RectInForm(QWidget* w) const {
        return QRect(w->mapTo(form.get(), QPoint(0, 0)), w->size());
    }

    // True when the layout puts a before b: a lies wholly above b and they share columns, or
    // wholly left of b and they share rows. Controls of different sections are compared by
    // their sections, so that a frame's controls are one block.
    bool LayoutPutsBefore(QWidget* a, QWidget* b) const {
        QRect ra = SectionRect(a);
        QRect rb = SectionRect(b);
        if (ra == rb) {
            ra = RectInForm(a);
            rb = RectInForm(b);
        }
        const bool shareColumns = ra.left() <= rb.right() && rb.left() <= ra.right();
        const bool shareRows = ra.top() <= rb.bottom() && rb.top() <= ra.bottom();
        return (ra.bottom() < rb.top() && shareColumns) || (ra.right() < rb.left() && shareRows);
    }

    // The stops that Tab visits, from txtInput round to the stop before it again.
    std::vector<QWidget*> TabCycle() {
        form->txtInput->setFocus(Qt::TabFocusReason);
        std::vector<QWidget*> stops{form->txtInput};
        for (int i = 0; i < 100; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* next = QApplication::focusWidget();
            if (next == form->txtInput) {
                return stops;
            }
            stops.push_back(next);
        }
        ADD_FAILURE() << "Tab does not come back to txtInput";
        return stops;
    }
};

TEST_F(KeyboardTest, AccessKeysPressTheirButtons) {
    struct Case {
        Qt::Key key;
        QPushButton* Form1::*button;
    };
    const Case cases[] = {{Qt::Key_O, &Form1::cmdOK},
                          {Qt::Key_C, &Form1::cmdCopy},
                          {Qt::Key_L, &Form1::cmdRotateLeft},
                          {Qt::Key_R, &Form1::cmdRotateRight}};
    for (const Case& c : cases) {
        QPushButton* button = form.get()->*c.button;
        SCOPED_TRACE(button->objectName().toStdString());
        QSignalSpy clicked(button, &QPushButton::clicked);

        // Pressed while the input box has the focus, as after typing a character.
        form->txtInput->setFocus();
        QTest::keyClick(form->txtInput, c.key, Qt::AltModifier);
        // An access key animates the press, and the click comes when the button comes up.
        EXPECT_TRUE(clicked.wait(2000));
        EXPECT_EQ(clicked.count(), 1);
        EXPECT_EQ(form->txtInput->text(), QStringLiteral("A"));  // not typed into the box
    }
    // The last two did what their buttons do: the table was extracted and copied.
    EXPECT_TRUE(form->txtOutput->Text().startsWith(QStringLiteral("DB ")));
    EXPECT_EQ(QApplication::clipboard()->text(), form->txtOutput->Text());
}

TEST_F(KeyboardTest, AltLAndAltRRotateTheDots) {
    form->dots = DotMatrix();
    form->dots.Set(0, 0, true);  // top left
    QSignalSpy left(form->cmdRotateLeft, &QPushButton::clicked);
    QTest::keyClick(form->txtInput, Qt::Key_L, Qt::AltModifier);
    ASSERT_TRUE(left.wait(2000));
    EXPECT_TRUE(form->dots.Get(15, 0));  // turned left: to the bottom left
    QSignalSpy right(form->cmdRotateRight, &QPushButton::clicked);
    QTest::keyClick(form->txtInput, Qt::Key_R, Qt::AltModifier);
    ASSERT_TRUE(right.wait(2000));
    EXPECT_TRUE(form->dots.Get(0, 0));
}

TEST_F(KeyboardTest, TabFollowsTheLayoutFromTopLeftToBottomRight) {
    std::vector<QWidget*> stops = TabCycle();
    // Start the cycle where it wraps: after the output box across the bottom.
    auto last = std::find(stops.begin(), stops.end(), form->txtOutput);
    ASSERT_NE(last, stops.end());
    std::rotate(stops.begin(), last + 1, stops.end());
    ASSERT_EQ(stops.back(), form->txtOutput);

    for (std::size_t i = 0; i < stops.size(); ++i) {
        for (std::size_t j = i + 1; j < stops.size(); ++j) {
            EXPECT_FALSE(LayoutPutsBefore(stops[j], stops[i]))
                << stops[j]->objectName().toStdString() << " is reached after "
                << stops[i]->objectName().toStdString();
        }
    }

    // Every control that takes the focus is a stop; of a group of option buttons, the
    // selected one only.
    for (QWidget* w : form->findChildren<QWidget*>()) {
        const bool takesFocus = (w->focusPolicy() & Qt::TabFocus) || qobject_cast<QRadioButton*>(w);
        if (!takesFocus || !w->isVisible() || !w->isEnabled() || w->focusProxy() != nullptr) {
            continue;
        }
        const bool visited = std::find(stops.begin(), stops.end(), w) != stops.end();
        auto* option = qobject_cast<QRadioButton*>(w);
        EXPECT_EQ(visited, option == nullptr || option->isChecked())
            << w->objectName().toStdString();
    }
}

TEST_F(KeyboardTest, TheStopOfAnOptionGroupFollowsTheSelection) {
    Click(form->optMode[5]);  // a click selects the option and gives it the focus
    std::vector<QWidget*> stops = TabCycle();
    EXPECT_NE(std::find(stops.begin(), stops.end(), form->optMode[5]), stops.end());
    EXPECT_EQ(std::find(stops.begin(), stops.end(), form->optMode[0]), stops.end());
}

// The grid is a stop of the Tab cycle. Its cursor frame is painted only while it has the focus:
// not at start-up, and gone again when the focus leaves.
TEST_F(KeyboardTest, TheGridShowsItsCursorOnlyWhileItHasTheFocus) {
    const QImage startUp = form->picFrame->grab().toImage();
    EXPECT_FALSE(form->picFrame->ShowsCursor());
    EXPECT_TRUE(form->txtInput->hasFocus());

    form->optColor[4]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form->optColor[4], Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), form->picFrame);
    EXPECT_TRUE(form->picFrame->ShowsCursor());
    const QImage focused = form->picFrame->grab().toImage();
    // The frame is in the cursor's cell, and only there.
    const QRect cursor = form->picFrame->CellRect(form->picFrame->CursorCell());
    int changed = 0;
    for (int y = 0; y < startUp.height(); ++y) {
        for (int x = 0; x < startUp.width(); ++x) {
            if (startUp.pixel(x, y) != focused.pixel(x, y)) {
                ++changed;
                ASSERT_TRUE(cursor.contains(x, y)) << x << ", " << y;
            }
        }
    }
    EXPECT_GT(changed, cursor.width());

    QTest::keyClick(form->picFrame, Qt::Key_Tab);
    EXPECT_FALSE(form->picFrame->hasFocus());
    EXPECT_EQ(form->picFrame->grab().toImage(), startUp);
}

// The arrow keys move the cursor within the grid and stop at its edges; Space toggles the
// cursor's dot as a click does, one step of the undo history; a click while the grid has the
// focus moves the cursor to the dot it toggles.
TEST_F(KeyboardTest, ArrowsMoveTheCursorAndSpaceTogglesItsDot) {
    form->dots = DotMatrix();
    form->RefreshDotGrid();
    form->picFrame->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(form->picFrame->hasFocus());
    ASSERT_EQ(form->picFrame->CursorCell(), 0);
    struct Move {
        Qt::Key key;
        int times;
        int row, col;  // where the cursor is after them
    };
    const Move moves[] = {{Qt::Key_Up, 1, 0, 0},      {Qt::Key_Left, 1, 0, 0},
                          {Qt::Key_Right, 3, 0, 3},   {Qt::Key_Down, 2, 2, 3},
                          {Qt::Key_Right, 20, 2, 15}, {Qt::Key_Down, 20, 15, 15},
                          {Qt::Key_Left, 4, 15, 11},  {Qt::Key_Up, 5, 10, 11}};
    for (const Move& m : moves) {
        for (int i = 0; i < m.times; ++i) {
            QTest::keyClick(form->picFrame, m.key);
        }
        ASSERT_EQ(form->picFrame->CursorCell(), CellIndex(m.row, m.col)) << m.key;
        ASSERT_TRUE(form->picFrame->hasFocus());
    }
    QTest::keyClick(form->picFrame, Qt::Key_Space);
    DotMatrix expected;
    expected.Set(10, 11, true);
    EXPECT_EQ(form->dots, expected);
    EXPECT_TRUE(GridShowsDots());
    QTest::keyClick(form->picFrame, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form->dots, DotMatrix());

    Click(form->picFrame, Qt::LeftButton, CellCentre(4, 7));
    EXPECT_EQ(form->picFrame->CursorCell(), CellIndex(4, 7));
    QTest::keyClick(form->picFrame, Qt::Key_Space);
    EXPECT_EQ(form->dots, DotMatrix());  // the click set it, Space cleared it
}

// 反色操作 and the four shifts have their shortcuts wherever the focus is: in the grid, where
// the arrows alone move the cursor, and in the boxes, where they move the text cursor.
TEST_F(KeyboardTest, InvertAndShiftShortcutsFromEveryFocus) {
    Click(form->cmdOK);
    struct Case {
        QKeyCombination key;
        bool (DotMatrix::*shift)();  // nullptr: invert
    };
    const Case cases[] = {{Qt::CTRL | Qt::Key_I, nullptr},
                          {Qt::ALT | Qt::Key_Left, &DotMatrix::ShiftLeft},
                          {Qt::ALT | Qt::Key_Right, &DotMatrix::ShiftRight},
                          {Qt::ALT | Qt::Key_Up, &DotMatrix::ShiftUp},
                          {Qt::ALT | Qt::Key_Down, &DotMatrix::ShiftDown}};
    for (QWidget* focus :
         {static_cast<QWidget*>(form->picFrame), static_cast<QWidget*>(form->txtInput),
          static_cast<QWidget*>(form->txtOutput)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(focus->objectName().toStdString() + " " +
                         QKeySequence(c.key).toString().toStdString());
            form->dots = test::kNineDotGlyph;
            form->RefreshDotGrid();
            DotMatrix expected = form->dots;
            if (c.shift == nullptr) {
                expected.InvertDots();
            } else {
                (expected.*c.shift)();
            }
            focus->setFocus(Qt::TabFocusReason);
            const int cursor = form->picFrame->CursorCell();
            QTest::keyClick(focus, c.key.key(), c.key.keyboardModifiers());
            EXPECT_EQ(form->dots, expected);
            EXPECT_TRUE(GridShowsDots());
            EXPECT_EQ(form->picFrame->CursorCell(), cursor);
            EXPECT_EQ(form->txtInput->text(), QStringLiteral("A"));
        }
    }
}

// A whole job with the keys alone, at 16 x 16 and at 24 x 24: the size chosen in 选项, a
// character typed, the grid reached with Tab, a dot toggled, the dots shifted, a display
// preset chosen, the table extracted, copied and saved, and the copy read back.
class KeysOnlyTest : public KeyboardTest {
  protected:
    // Presses a key on the widget that has the keyboard focus or the open menu.
    static void Key(QKeyCombination key) {
        QWidget* target = QApplication::activePopupWidget() != nullptr
                              ? QApplication::activePopupWidget()
                              : QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, key.key(), key.keyboardModifiers());
    }

    // Opens a menu of the bar with Alt and its key, and goes down its items by their keys.
    void MenuKeys(Qt::Key menu, std::initializer_list<Qt::Key> items) {
        Key(Qt::ALT | menu);
        for (const Qt::Key item : items) {
            ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget(); }, 2000));
            QWidget* popup = QApplication::activePopupWidget();
            // The menu takes the activation before its key is pressed, as a shown menu does,
            // so that no activation is still on its way when it closes.
            ASSERT_TRUE(QTest::qWaitForWindowActive(popup));
            Key(QKeyCombination(item));
            // An item that opens a submenu leaves its menu up; a command closes them all.
            ASSERT_TRUE(QTest::qWaitFor(
                [popup] { return QApplication::activePopupWidget() != popup; }, 2000));
        }
        ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }, 2000));
        TakeBackActivation();
    }

    // A desktop gives the window back its activation when a menu or a dialog closes; the
    // offscreen platform leaves it with the last one shown, hidden, once its events are
    // handled.
    void TakeBackActivation() {
        QCoreApplication::processEvents();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == form.get(); }));
    }
};

TEST_F(KeysOnlyTest, AWholeJobAtSixteenAndTwentyFour) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    form->libraryFolders = {QString::fromUtf8(KESTROVA_BUILT_LIBRARY_DIR)};
    const DisplayPreset& preset = DisplayPresets()[1];
    struct Case {
        Qt::Key sizeKey;  // of 选项 → 点阵大小
        int size;
    };
    for (const Case& c : {Case{Qt::Key_2, 16}, Case{Qt::Key_3, 24}}) {
        SCOPED_TRACE(c.size);
        MenuKeys(Qt::Key_T, {Qt::Key_Z, c.sizeKey});
        ASSERT_EQ(form->glyphSize, c.size);

        // The character, typed over the one the box holds.
        form->txtInput->setFocus(Qt::TabFocusReason);
        Key(QKeyCombination(Qt::Key_Backspace));
        // A key of Qt's own for a character beyond ASCII, as an input method sends it.
        QTest::sendKeyEvent(QTest::Click, form->txtInput, Qt::Key_unknown, QString::fromUtf8("字"),
                            Qt::NoModifier);
        ASSERT_EQ(form->txtInput->text(), QString::fromUtf8("字"));
        ASSERT_EQ(form->dots.Width(), c.size);
        DotMatrix expected = form->dots;
        ASSERT_NE(expected, DotMatrix(expected.Geometry()));

        // Tab round to the grid, the cursor a row down and two columns right (it stays where it
        // was at the last size), and Space.
        for (int i = 0; i < 40 && QApplication::focusWidget() != form->picFrame; ++i) {
            Key(QKeyCombination(Qt::Key_Tab));
        }
        ASSERT_EQ(QApplication::focusWidget(), form->picFrame);
        const int cursor = form->picFrame->CursorCell();
        for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Right, Qt::Key_Right}) {
            Key(QKeyCombination(key));
        }
        Key(QKeyCombination(Qt::Key_Space));
        expected.ToggleDot(cursor / c.size + 1, cursor % c.size + 2);
        Key(Qt::ALT | Qt::Key_Down);
        expected.ShiftDown();
        ASSERT_EQ(form->dots, expected);

        MenuKeys(Qt::Key_T, {Qt::Key_Y, Qt::Key_2});
        ASSERT_EQ(form->SelectedLayout(), preset.layout);

        const QString before = form->txtOutput->Text();  // the last size's table, or none
        Key(Qt::ALT | Qt::Key_O);
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->txtOutput->Text() != before; }, 2000));
        const QString table = form->txtOutput->Text();
        QApplication::clipboard()->clear();
        Key(Qt::ALT | Qt::Key_C);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return QApplication::clipboard()->text() == table; }, 2000));

        savePath = dir.filePath(QStringLiteral("glyph%1.asm").arg(c.size));
        Key(Qt::CTRL | Qt::Key_S);
        QFile saved(savePath);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(saved.readAll()).trimmed(), table);

        // The copy read back, the best reading taken with Enter: the edited dots again.
        form->dots = DotMatrix(expected.Geometry());
        form->RefreshDotGrid();
        bool read = false;
        QTimer::singleShot(0, form.get(), [&read] {
            auto* dialog = qobject_cast<ReadTableDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) {
                return;
            }
            dialog->activateWindow();
            EXPECT_TRUE(QTest::qWaitFor([dialog] { return dialog->isActiveWindow(); }));
            Key(QKeyCombination(Qt::Key_Return));
            read = !dialog->isVisible();
            if (!read) {
                dialog->reject();
            }
        });
        Key(Qt::CTRL | Qt::SHIFT | Qt::Key_V);
        QCoreApplication::processEvents();
        ASSERT_TRUE(read);
        EXPECT_EQ(form->dots, expected);
        EXPECT_EQ(form->SelectedLayout(), preset.layout);
        EXPECT_TRUE(messages.empty());
        messages.clear();
        TakeBackActivation();
    }
}

}  // namespace
}  // namespace kestrova
