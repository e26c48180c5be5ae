#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QUndoCommand>
#include <QUndoStack>
#include <functional>

#include "glyph/dot_matrix.h"
#include "glyph/glyph_geometry.h"
#include "render/draw_settings.h"

class QAction;
class QWidget;

namespace kestrova {

// What one step of the undo history puts back: the dots and the size the window edits (the
// dots of a half-width glyph, or of a full-width one while half-width characters are chosen,
// say the same of their size as the choice does only with it).
struct EditState {
    DotMatrix dots;
    int size = kGlyphHeight;
    bool halfWidth = false;
    // How the canvas draws (选项 → 字体...): a change of it is a step of its own.
    DrawSettings draw;

    friend bool operator==(const EditState&, const EditState&) = default;
};

// One step of the undo history: the dots (and the size) before and after one user action. Undo and
// redo hand the dots of their side to show, which puts them into the window and repaints the grid.
// The action has already made the change when the step is pushed, so the push's own redo
// does nothing.
class DotsChange : public QUndoCommand {
  public:
    DotsChange(const EditState& before, const EditState& after,
               std::function<void(const EditState&)> show);

    void undo() override;
    void redo() override;

  private:
    EditState before_;
    EditState after_;
    std::function<void(const EditState&)> show_;
    bool pushed_ = false;
};

// Keeps the undo and redo keys from a line edit: it refuses the shortcut override the line
// edit would take for them, so that the window's undo and redo actions get them, and drops
// the key itself when no action takes it (nothing to undo), so that the line edit never
// undoes its own text either.
class UndoKeysToWindow : public QObject {
  public:
    UndoKeysToWindow(QObject* parent, QList<QKeySequence> keys);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QList<QKeySequence> keys_;
};

// The window's undo history: one step per user action that changed the dots or the size. The
// window marks the span of each action (its outermost level: nested handlers are part of it);
// when the action ends with other dots or another size than it began with, they are one step.
// Undo and redo put the state of their side back through `show`.
class UndoHistory {
  public:
    UndoHistory(QObject* parent, std::function<void(const EditState&)> show);

    void BeginStep(const EditState& state);
    void EndStep(const EditState& state);

    // Undo and redo through the two actions, enabled while there is a step to undo or redo.
    // Their keys act on the dots wherever the focus is, the input box included: it holds one
    // character and needs no text undo of its own.
    void Attach(QAction* undo, QAction* redo, QWidget* inputBox);

    QUndoStack* Stack() const { return stack_; }

  private:
    QUndoStack* stack_;
    std::function<void(const EditState&)> show_;
    EditState before_;
};

}  // namespace kestrova
