#include "window/undo_history.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>
#include <utility>

namespace kestrova {

namespace {

// Steps kept in the undo history; the oldest go first. A long session of typing keeps the
// history small.
constexpr int kUndoLimit = 1000;

}  // namespace

DotsChange::DotsChange(const EditState& before, const EditState& after,
                       std::function<void(const EditState&)> show)
    : before_(before), after_(after), show_(std::move(show)) {}

void DotsChange::undo() {
    show_(before_);
}

void DotsChange::redo() {
    if (!pushed_) {
        pushed_ = true;  // QUndoStack::push: the action has done it already
        return;
    }
    show_(after_);
}

UndoKeysToWindow::UndoKeysToWindow(QObject* parent, QList<QKeySequence> keys)
    : QObject(parent), keys_(std::move(keys)) {}

bool UndoKeysToWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) {
        return QObject::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    const QKeySequence pressed(key->keyCombination());
    for (const QKeySequence& sequence : keys_) {
        if (pressed == sequence) {
            // Not overridden, so that the shortcut goes to the window's action; a key press
            // that no enabled action took ends here.
            event->setAccepted(event->type() == QEvent::KeyPress);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

UndoHistory::UndoHistory(QObject* parent, std::function<void(const EditState&)> show)
    : stack_(new QUndoStack(parent)), show_(std::move(show)) {
    stack_->setUndoLimit(kUndoLimit);
}

void UndoHistory::BeginStep(const EditState& state) {
    before_ = state;
}

void UndoHistory::EndStep(const EditState& state) {
    if (state == before_) {
        return;  // a refused shift, an extract, a reload of the same glyph: no step
    }
    stack_->push(new DotsChange(before_, state, show_));
}

void UndoHistory::Attach(QAction* undo, QAction* redo, QWidget* inputBox) {
    QObject::connect(undo, &QAction::triggered, stack_, &QUndoStack::undo);
    QObject::connect(redo, &QAction::triggered, stack_, &QUndoStack::redo);
    undo->setEnabled(stack_->canUndo());
    redo->setEnabled(stack_->canRedo());
    QObject::connect(stack_, &QUndoStack::canUndoChanged, undo, &QAction::setEnabled);
    QObject::connect(stack_, &QUndoStack::canRedoChanged, redo, &QAction::setEnabled);
    // The output box keeps its own text undo while it has the focus.
    QList<QKeySequence> undoKeys = undo->shortcuts();
    undoKeys += redo->shortcuts();
    inputBox->installEventFilter(new UndoKeysToWindow(inputBox, undoKeys));
}

}  // namespace kestrova
