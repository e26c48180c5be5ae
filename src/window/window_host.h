#pragma once

#include <functional>

#include <QString>
#include <QStringList>
#include <array>

#include "glyph/dot_matrix.h"
#include "glyph/glyph_library.h"
#include "glyph/render_font.h"
#include "render/draw_settings.h"
#include "table/table_layout.h"

class QWidget;

namespace kestrova {

struct LibraryFile;

// The sizes of full-width glyphs the window edits, in dots a side, in menu order; 16 is the
// designed window's and the start-up size. Half-width glyphs are half as wide: 6 x 12, 8 x 16,
// 12 x 24, 16 x 32.
inline constexpr std::array<int, 4> kWindowGlyphSizes = {12, 16, 24, 32};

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
    // style box loads a glyph over them. Dots of another size select their size (N / 2 x N:
    // N with half-width characters).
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

    // The size the window edits: full-width glyphs `GlyphSize()` dots a side, and with
    // HalfWidth() single-byte characters half as wide.
    virtual int GlyphSize() const = 0;
    virtual bool HalfWidth() const = 0;
    // Changes the size as one step of the undo history, reloading the input box's character
    // at the new size; a size the window does not edit is refused.
    virtual void SelectGlyphSize(int size, bool halfWidth) = 0;
    // Opens a library file of the user's and selects its size; a file that does not open, or
    // of a size the window does not edit, is refused with a message, changing nothing.
    virtual bool OpenLibrary(const QString& path) = 0;
    // The library file the user opened; nullptr while none is.
    virtual const LibraryFile* OpenedLibrary() const = 0;
    // How the canvas draws: the face, the em and the offset, and whether GB2312 characters
    // are drawn too (the defaults: as the designed window draws).
    virtual DrawSettings SelectedDrawSettings() const = 0;
    // Draws with the settings from now on, as one step of the undo history, reloading the
    // input box's character. A face that is not to be had (a family not installed, a font
    // file that cannot be read or holds no face) is refused with a message, changing nothing.
    virtual bool SelectDrawSettings(const DrawSettings& settings) = 0;
    // Runs what a dialog changes while it is open (the em and the place, each box applied as
    // it changes) as one step of the undo history.
    virtual void AsOneStep(const std::function<void()>& action) = 0;

    // What the copy button does: the output box's text to the clipboard.
    virtual void CopyOutput() = 0;
    // Closes the window, as its close box does.
    virtual void CloseWindow() = 0;

  protected:
    ~WindowHost() = default;
};

}  // namespace kestrova
