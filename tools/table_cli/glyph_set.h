#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "options.h"
#include "table_writer.h"
#include "text_input.h"

namespace kestrova {

// The folders a run looks for the library in: --library's, or the window's when none is given.
std::vector<std::string> LibrarySearchFolders(const TableOptions& options);

// The library file that a run would read: the first of the folders (or of the window's
// folders when none is given) that holds an ordinary HZK16.dat; empty when none does.
std::string LibraryToRead(const TableOptions& options);

// Whether a character is drawn on the canvas, which only a widget application can give.
bool NeedsCanvas(const std::vector<char32_t>& characters);

// The glyph of every character, each distinct character (with its style) loaded once: from
// the library or drawn on the canvas, as the window loads it. A character that has no glyph
// source is an error naming it. Needs a widget application when NeedsCanvas is true.
Failure LoadGlyphs(const TableOptions& options, const std::vector<char32_t>& characters,
                   GlyphSequence& glyphs);

}  // namespace kestrova
