#pragma once

#include <QString>
#include <QStringList>

#include "glyph/dot_matrix.h"
#include "glyph/glyph_library.h"
#include "glyph/render_font.h"
#include "table/table_layout.h"

class QWidget;

namespace kestrova {

// What the parts beside the window (the menu bar, reading a table back, saving and exporting)
// ask of it. They reach the window only through these calls, never through its controls, so
// that each part's file shows all that it depends on.
class WindowHost {
  public:
    // The window, as the parent of dialogs and message boxes.
    virtual QWidget* DialogParent() = 0;

    // The layout of the extract: the scan mode option, the bit order and the polarity.
    virtual TableLayout SelectedLayout() const = 0;
    // Selects the layout's scan mode option, bit order and polarity, as a click on each does.
    virtual void SelectLayout(const TableLayout& layout) = 0;
    // Puts dots that come from no character into the grid as one step of the undo history:
    // the animation stops and the input box is emptied first, so that no later click on a
    // style box loads a glyph over them.
    virtual void SetDotsAsOneStep(const DotMatrix& dots) = 0;

    // The output box's text.
    virtual QString OutputText() const = 0;
    // The input box's character, empty when it holds none.
    virtual QString InputCharacter() const = 0;
    // The style the style boxes give the rendering font.
    virtual RenderStyle SelectedRenderStyle() const = 0;
    // Where the glyph library is looked for, and how it is read.
    virtual const QStringList& LibraryFolderList() const = 0;
    virtual const LibraryFiles& LibraryFileReader() const = 0;

    // What the copy button does: the output box's text to the clipboard.
    virtual void CopyOutput() = 0;
    // Closes the window, as its close box does.
    virtual void CloseWindow() = 0;

  protected:
    ~WindowHost() = default;
};

}  // namespace kestrova
