#include "window/dot_undo.h"

#include <QEvent>
#include <QKeyEvent>
#include <utility>

namespace kestrova {

DotsChange::DotsChange(const DotMatrix& before, const DotMatrix& after,
                       std::function<void(const DotMatrix&)> show)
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

}  // namespace kestrova
