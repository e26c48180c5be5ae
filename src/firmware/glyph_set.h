#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "firmware/failure.h"
#include "firmware/table_writer.h"
#include "glyph/glyph_library.h"
#include "glyph/library_format.h"

namespace kestrova {

// What the glyphs of a text are made with: the style of a drawn character (an option left
// unset follows the window's input box, as CharacterInputStyle gives it) and where the library
// is: folders that may hold HZK16.dat and library files (none: the window's folders), with the
// form of the files when it is given rather than found (library_format.h).
struct GlyphRequest {
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<bool> strikeOut;
    std::optional<bool> wide;
    std::vector<std::string> libraryFolders;  // each a folder or a library file
    const LibraryForm* libraryForm = nullptr;
};

// The library a run reads. An entry of the request that is an ordinary file is a library file:
// OpenLibraryFile tests its form (or takes the request's), and a file that holds other glyphs
// than the HZK16 form's is an error, as is one that does not open:
//   "/x/HZK24S holds 24 x 24 glyphs (HZK24S, columns from B0A1); the tables here are 16 x 16"
// (kExitUsage, as is a size that two forms share and a form given without a file; a file
// of no form, or one that fails its probe or its read, is kExitNoGlyph). Any other entry is a
// folder that may hold HZK16.dat. The entries are then searched in order as FindLibrary
// searches folders: the first complete library, else the first ordinary file however short.
// With folders alone, the location is FindLibrary's.
Failure FindRunLibrary(const GlyphRequest& request, const LibraryFiles& files,
                       LibraryLocation& location);

// The library file that a run would read: FindRunLibrary's choice (the first library file
// named when that fails); empty when none is found.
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
