#include <QSignalSpy>
#include <QTemporaryDir>
#include <fstream>
#include <functional>
#include <vector>

#include "glyph/glyph_library.h"
#include "support/qt_support.h"
#include "window_fixture.h"

namespace kestrova {
namespace {

// 啊 in the test library: a cross with one dot on the left edge, so that a shift to the left
// is refused and one to the right is taken.
const DotMatrix kCross = DotMatrix::FromArt(R"(
    ................
    ................
    ................
    ................
    .......#........
    #......#........
    .......#........
    ....#######.....
    .......#........
    .......#........
    .......#........
    ................
    ................
    ................
    ................
    ................
)");

const QString kAh = QString::fromUtf8("啊");

// A started, active window that reads a library of its own and is driven by key and mouse
// events, so that the undo keys go through Qt's shortcut handling as a person's would.
class UndoTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(RecordOffset({0xB0, 0xA1})) + 32);
        const GlyphRecord record = PackRecord(kCross);
        std::copy(record.begin(), record.end(), bytes.end() - 32);
        std::ofstream out(folder.filePath(QStringLiteral("HZK16.dat")).toStdString(),
                          std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        out.close();
        form->libraryFolders = {folder.path()};
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    void Type(const QString& ch) {
        form->txtInput->setFocus();
        test::TypeOver(form->txtInput, ch);
    }

    // Presses a key with the focus on a control.
    static void Press(QWidget* focus, QKeyCombination key) {
        focus->setFocus();
        QTest::keyClick(focus, key.key(), key.keyboardModifiers());
    }

    QTemporaryDir folder;
};

constexpr QKeyCombination kCtrlZ(Qt::ControlModifier, Qt::Key_Z);
constexpr QKeyCombination kCtrlY(Qt::ControlModifier, Qt::Key_Y);
constexpr QKeyCombination kCtrlShiftZ(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z);

// A run of user actions, undos and redos. The model is the list of dots after each action
// that changed them and the place in it: an action that changes the dots cuts off what could
// be redone and adds one entry, however often it loaded the glyph; one that leaves them adds
// none; undo and redo move the place. After every step the window shows the model's dots and
// offers undo and redo exactly when the model has something to go back or forward to.
TEST_F(UndoTest, UndoAndRedoFollowTheModel) {
    enum Kind { kAction, kUndo, kRedo };
    struct Step {
        const char* name;
        Kind kind;
        std::function<void()> run;
        // For an edit, what it does to the dots; empty for a load, whose dots are the font's.
        std::function<void(DotMatrix&)> edit;
        bool changes;  // for an action: whether it changes the dots
    };
    const auto undoFrom = [this](auto focus, QKeyCombination key) {
        return [this, focus, key] { Press(form.get()->*focus, key); };
    };
    const Step steps[] = {
        {"undo with nothing to undo", kUndo, undoFrom(&Form1::cmdOK, kCtrlZ), {}, false},
        {"type A (two loads)", kAction, [this] { Type(QStringLiteral("A")); }, {}, true},
        {"toggle (0, 0) with a click", kAction,
         [this] { Click(form->picFrame, Qt::LeftButton, CellCentre(0, 0)); },
         [](DotMatrix& m) { m.ToggleDot(0, 0); }, true},
        {"Ctrl+Z on a button", kUndo, undoFrom(&Form1::cmdOK, kCtrlZ), {}, false},
        {"Ctrl+Y on a button", kRedo, undoFrom(&Form1::cmdOK, kCtrlY), {}, false},
        {"invert", kAction, [this] { Click(form->lblReverse); },
         [](DotMatrix& m) { m.InvertDots(); }, true},
        {"rotate left", kAction, [this] { Click(form->cmdRotateLeft); },
         [](DotMatrix& m) { m.RotateLeft(); }, true},
        {"Ctrl+Z in the input box", kUndo, undoFrom(&Form1::txtInput, kCtrlZ), {}, false},
        {"Ctrl+Z on an option", kUndo, undoFrom(&Form1::optCircle, kCtrlZ), {}, false},
        {"Ctrl+Shift+Z in the input box",
         kRedo,
         undoFrom(&Form1::txtInput, kCtrlShiftZ),
         {},
         false},
        {"type 啊 (four loads, from the library)", kAction, [this] { Type(kAh); },
         [](DotMatrix& m) { m = kCross; }, true},
        {"redo after a new action: nothing", kRedo, undoFrom(&Form1::cmdCopy, kCtrlY), {}, false},
        {"extract", kAction, [this] { Click(form->cmdOK); }, {}, false},
        {"refused shift left", kAction, [this] { Click(form->ImageLeft); }, {}, false},
        {"shift right", kAction, [this] { Click(form->ImageRight); },
         [](DotMatrix& m) { m.ShiftRight(); }, true},
        {"rotate right", kAction, [this] { Click(form->cmdRotateRight); },
         [](DotMatrix& m) { m.RotateRight(); }, true},
        {"typing 啊 over itself reloads its glyph", kAction, [this] { Type(kAh); },
         [](DotMatrix& m) { m = kCross; }, true},
        {"undo", kUndo, undoFrom(&Form1::cmdOK, kCtrlZ), {}, false},
        {"undo", kUndo, undoFrom(&Form1::cmdOK, kCtrlZ), {}, false},
        {"undo", kUndo, undoFrom(&Form1::cmdOK, kCtrlZ), {}, false},
        {"undo", kUndo, undoFrom(&Form1::cmdOK, kCtrlZ), {}, false},
        {"undo", kUndo, undoFrom(&Form1::cmdOK, kCtrlZ), {}, false},
        {"undo", kUndo, undoFrom(&Form1::cmdOK, kCtrlZ), {}, false},
        {"undo past the first step", kUndo, undoFrom(&Form1::cmdOK, kCtrlZ), {}, false},
        {"redo", kRedo, undoFrom(&Form1::cmdOK, kCtrlY), {}, false},
        {"redo", kRedo, undoFrom(&Form1::optSquare, kCtrlY), {}, false},
        {"toggle after undos: the rest is cut off", kAction,
         [this] { Click(form->picFrame, Qt::LeftButton, CellCentre(15, 15)); },
         [](DotMatrix& m) { m.ToggleDot(15, 15); }, true},
        {"redo: nothing", kRedo, undoFrom(&Form1::cmdOK, kCtrlShiftZ), {}, false},
    };

    std::vector<DotMatrix> states{form->dots};
    std::size_t at = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const DotMatrix before = form->dots;
        step.run();
        switch (step.kind) {
            case kAction:
                if (step.edit) {
                    DotMatrix expected = before;
                    step.edit(expected);
                    EXPECT_EQ(form->dots, expected);
                }
                EXPECT_EQ(form->dots != before, step.changes);
                if (form->dots != before) {
                    states.resize(at + 1);
                    states.push_back(form->dots);
                    ++at;
                }
                break;
            case kUndo:
                at = at > 0 ? at - 1 : 0;
                break;
            case kRedo:
                at = at + 1 < states.size() ? at + 1 : at;
                break;
        }
        EXPECT_EQ(form->dots, states[at]);
        EXPECT_TRUE(GridShowsDots());
        EXPECT_EQ(form->History()->Stack()->count(), static_cast<int>(states.size() - 1));
        EXPECT_EQ(form->History()->Stack()->index(), static_cast<int>(at));
        EXPECT_EQ(form->Menu()->mnuUndo->isEnabled(), at > 0);
        EXPECT_EQ(form->Menu()->mnuRedo->isEnabled(), at + 1 < states.size());
    }
}

TEST_F(UndoTest, UndoRepaintsWhatThePersonSees) {
    Click(form->picFrame, Qt::LeftButton, CellCentre(3, 4));
    ASSERT_EQ(form->picFrame->PaintedColor(CellIndex(3, 4)), LitColor(form->palette, 4));
    Press(form->cmdOK, kCtrlZ);
    EXPECT_EQ(form->picFrame->PaintedColor(CellIndex(3, 4)), UnlitColor(form->palette, 4));
    Press(form->cmdOK, kCtrlY);
    EXPECT_EQ(form->picFrame->PaintedColor(CellIndex(3, 4)), LitColor(form->palette, 4));
}

TEST_F(UndoTest, TheInputBoxNeverUndoesItsOwnText) {
    // Typed, then retyped: the box's own history would hold both texts.
    Type(QStringLiteral("A"));
    Type(QStringLiteral("B"));
    const DotMatrix dotsOfB = form->dots;
    for (const QKeyCombination key : {kCtrlZ, kCtrlZ, kCtrlY, kCtrlShiftZ, kCtrlZ, kCtrlZ}) {
        Press(form->txtInput, key);
        EXPECT_EQ(form->txtInput->text(), QStringLiteral("B"));
    }
    // With nothing left to undo, the keys still do not reach the box.
    ASSERT_FALSE(form->History()->Stack()->canUndo());
    Press(form->txtInput, kCtrlZ);
    EXPECT_EQ(form->txtInput->text(), QStringLiteral("B"));
    EXPECT_EQ(form->dots, DotMatrix());
    Press(form->txtInput, kCtrlY);
    Press(form->txtInput, kCtrlY);
    EXPECT_EQ(form->dots, dotsOfB);
}

TEST_F(UndoTest, TheOutputBoxKeepsItsOwnTextUndo) {
    Click(form->picFrame, Qt::LeftButton, CellCentre(0, 0));
    Click(form->cmdOK);
    const QString extracted = form->txtOutput->Text();
    const DotMatrix edited = form->dots;
    form->txtOutput->setFocus();
    form->txtOutput->moveCursor(QTextCursor::End);
    QTest::keyClicks(form->txtOutput, QStringLiteral(" ; A"));
    ASSERT_EQ(form->txtOutput->Text(), extracted + QStringLiteral(" ; A"));

    Press(form->txtOutput, kCtrlZ);
    EXPECT_EQ(form->txtOutput->Text(), extracted);  // the box's typing went
    EXPECT_EQ(form->dots, edited);                  // the dots stayed
    Press(form->txtOutput, kCtrlShiftZ);
    EXPECT_EQ(form->txtOutput->Text(), extracted + QStringLiteral(" ; A"));
    EXPECT_EQ(form->dots, edited);
    Press(form->txtOutput, kCtrlZ);
    Press(form->txtOutput, kCtrlY);  // the other redo key, the same redo
    EXPECT_EQ(form->txtOutput->Text(), extracted + QStringLiteral(" ; A"));
    EXPECT_EQ(form->dots, edited);
    // Elsewhere the same key takes the toggle back.
    Press(form->cmdCopy, kCtrlZ);
    EXPECT_EQ(form->dots, DotMatrix());
    EXPECT_EQ(form->txtOutput->Text(), extracted + QStringLiteral(" ; A"));
}

TEST_F(UndoTest, StyleBoxesAndWideAreOneStepEach) {
    // Each box reloads the glyph (some of them twice); the history takes one step for it.
    struct Case {
        const char* name;
        QCheckBox* Form1::*box;
    };
    const Case cases[] = {
        {"italic", &Form1::chkItalic},
        {"underline", &Form1::chkUnderline},
        {"strike-through", &Form1::chkStrikeThrough},
        {"bold", &Form1::chkBold},
        {"wide", &Form1::chkWH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form->txtInput->clear();
        Type(QStringLiteral("A"));  // bold and wide on, the other boxes as they were
        QCheckBox* box = (*form).*(c.box);
        const bool checked = box->isChecked();
        const DotMatrix before = form->dots;
        const int steps = form->History()->Stack()->index();
        Click(box);
        ASSERT_NE(box->isChecked(), checked);
        ASSERT_NE(form->dots, before);
        EXPECT_EQ(form->History()->Stack()->index(), steps + 1);
        Press(form->cmdOK, kCtrlZ);
        EXPECT_EQ(form->dots, before);
        EXPECT_EQ(form->History()->Stack()->index(), steps);
        // The box stays as clicked: the history holds the dots, not the options.
        EXPECT_NE(box->isChecked(), checked);
    }
}

}  // namespace
}  // namespace kestrova
