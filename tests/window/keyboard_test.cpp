#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QRadioButton>
#include <QSignalSpy>
#include <vector>

#include "window_fixture.h"

namespace kestrova {
namespace {

class KeyboardTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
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

}  // namespace
}  // namespace kestrova
