#pragma once

#include <QString>
#include <optional>
#include <string>

#include "glyph/glyph_geometry.h"
#include "window/read_table_dialog.h"

namespace kestrova {

class WindowHost;

// 编辑 → 读入字模 and 从输出框读入: reads the tables of a text, lets the user take one way to
// read one of them in the dialog, and puts its dots into the window with the layout that
// gives the table back. A text that holds no table is refused with a message, changing
// nothing.
//
// The size of the tables' glyphs follows from the number of values: the text is read at the
// size the window edits first (16 x 16 at start-up, as it always was read), and when it does
// not read as tables of that size, at the size among the others the window edits (12, 16, 24
// and 32 full-width, then 6 x 12, 8 x 16, 12 x 24 and 16 x 32) that reads it in the fewest
// tables: 72 values are one 24 x 24 table, 48 one 12 x 24 table by rows. The pictures are at
// that size, compared with its library's glyphs (the user's file where it is of that size)
// and the printable ASCII characters drawn at it.
class TableReadBack {
  public:
    explicit TableReadBack(WindowHost& window);

    void ReadClipboard();
    void ReadOutputBox();
    void Read(const QString& text);

    // What tables read back are compared with, made on first use.
    const CandidateSetCache& Candidates() const { return candidateSet_; }

  private:
    // The glyphs of a size other than 16 x 16, made when a text of that size is first read and
    // kept until a text of another size, or another library, needs others.
    const GlyphSet& SizeCandidates(const GlyphGeometry& geometry, std::string& library);

    WindowHost& window_;
    CandidateSetCache candidateSet_;
    std::optional<GlyphSet> sizeSet_;
    GlyphGeometry sizeSetGeometry_;
    std::string sizeSetLibrary_;
};

}  // namespace kestrova
