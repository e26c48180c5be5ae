#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "firmware/failure.h"
#include "firmware/table_writer.h"

namespace kestrova {

// What the glyphs of a text are made with: the style of a drawn character (an option left
// unset follows the window's input box, as CharacterInputStyle gives it) and the folders of
// the library (none: the window's folders).
struct GlyphRequest {
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<bool> strikeOut;
    std::optional<bool> wide;
    std::vector<std::string> libraryFolders;
};

// The folders a run looks for the library in: the request's, or the window's when it names none.
std::vector<std::string> LibrarySearchFolders(const GlyphRequest& request);

// The library file that a run would read: FindLibrary's choice among the folders (or the
// window's folders when none is given); empty when none holds an ordinary HZK16.dat.
std::string LibraryToRead(const GlyphRequest& request);

// Why a library file shorter than kCompleteLibraryBytes gives no glyphs to a run: it would
// give unlit records for the characters it lacks, which a table must not hold unnoticed.
//   "/x/HZK16.dat holds 1,000 bytes, too few for the 261,696 of zones 1 to 87 of GB2312"
std::string ShortLibraryText(const std::string& path, std::int64_t size);

// Whether a character is drawn on the canvas, which only a widget application can give.
bool NeedsCanvas(const std::vector<char32_t>& characters);

// The glyph of every character, each distinct character (with its style) loaded once: from
// the library or drawn on the canvas, as the window loads it. A character that has no glyph
// source is an error naming it; so is a drawn character for which the canvas would draw a
// missing glyph (no face has it), named with its position in the text when `positionOf` gives
// the position of a character by its index in `characters`. Needs a widget application when
// NeedsCanvas is true.
using PositionOf = std::function<std::size_t(std::size_t index)>;
Failure LoadGlyphs(const GlyphRequest& request, const std::vector<char32_t>& characters,
                   GlyphSequence& glyphs, const PositionOf& positionOf = {});

}  // namespace kestrova
