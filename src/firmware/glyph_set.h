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
#include "render/draw_settings.h"

namespace kestrova {

// What the glyphs of a text are made with: the style of a drawn character (an option left
// unset follows the window's input box, as CharacterInputStyle gives it), the glyphs' size and
// where the library is: folders that may hold the library files (none: the window's folders)
// and library files, with the form of the files when it is given rather than found
// (library_format.h).
//
// At `size` dots a full-width character is N x N. With `halfWidth`, a character that the input
// box takes as single-byte is N / 2 x N: from the ASCII library of that height for a character
// of one code page 936 byte, drawn at its natural width otherwise (the wide style does not
// apply to it). Without it, such a character is drawn N x N, bold and wide, as at 16.
// `draw` gives the face, the em and the offset of every drawn glyph; with its drawAll no glyph
// comes from a library, every one is drawn as above (a half-width one at its natural width).
struct GlyphRequest {
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<bool> strikeOut;
    std::optional<bool> wide;
    std::vector<std::string> libraryFolders;  // each a folder or a library file
    const LibraryForm* libraryForm = nullptr;
    int size = kGlyphHeight;  // one of kGlyphSizes
    bool halfWidth = false;
    DrawSettings draw;
};

// The libraries of a run. Every entry of the request that is an ordinary file is a library
// file: OpenLibraryFile tests its form (or takes the request's). A file of GB2312 glyphs serves
// the full-width glyphs, an ASCII one the half-width glyphs; a file that holds glyphs of
// another size than the run's, or ASCII glyphs without --half-width, is an error naming what
// it holds and the option that reads it:
//   "/x/HZK24S holds 24 x 24 glyphs (HZK24S, columns from B0A1); give --size 24"
//   "/x/ASC16 holds 8 x 16 glyphs (ASC16, 96 records from 20); give --half-width"
// (kExitUsage, as is a size that two forms share and a form given without a file; a file of no
// form, or one that fails its probe or its read, is kExitNoGlyph), as is one that does not
// open. Any other entry is a folder that may hold HZK<N>.dat (HZK16.dat, HZK24.dat ...) and,
// with --half-width, ASC<N>.dat, each read in the HZK<N> or ASC<N> form as its name says.
//
// At 16 dots the full-width library is `location`, exactly as the window finds HZK16.dat:
// the first complete library of the entries (zones 1 to 87 of GB2312), else the first one
// however short; a missing one is an error when a GB2312 character needs it. At every other
// size, and for the half-width glyphs, the libraries are every complete one of the entries in
// order (any ASCII file is complete), else the first one however short, and a character's
// glyph comes from the first that holds it (an HZK24S before an HZK24T: zones 16 to 87 from
// the one, 1 to 15 from the other). A character that none holds, or every character where
// there is none, is drawn at the size.
struct RunLibraries {
    LibraryLocation location;       // 16 dots: the HZK16.dat of the full-width glyphs
    std::vector<LibraryFile> full;  // other sizes: the libraries of the full-width glyphs
    std::vector<LibraryFile> half;  // with --half-width: the libraries of the half-width ones
};
Failure FindRunLibraries(const GlyphRequest& request, const LibraryFiles& files,
                         RunLibraries& libraries);

// FindRunLibraries' full-width library at 16 dots, for reading back.
Failure FindRunLibrary(const GlyphRequest& request, const LibraryFiles& files,
                       LibraryLocation& location);

// The library file that a run would read: FindRunLibrary's choice (the first library file
// named when that fails); empty when none is found.
std::string LibraryToRead(const GlyphRequest& request);
// Every library file a run of the request's size would read: FindRunLibraries' choices (the
// library files named when that fails).
std::vector<std::string> LibrariesToRead(const GlyphRequest& request);

// The first of the libraries that holds a record of the character of a code page 936 text, and
// the character's code there (as LoadFormGlyph takes it): an ASCII library holds single bytes,
// a GB2312 one double bytes. nullptr when none does.
const LibraryFile* LibraryHolding(const std::vector<LibraryFile>& libraries,
                                  const std::string& cp936, int& code);

// Why a library file shorter than kCompleteLibraryBytes gives no glyphs to a run: it would
// give unlit records for the characters it lacks, which a table must not hold unnoticed.
//   "/x/HZK16.dat holds 1,000 bytes, too few for the 261,696 of zones 1 to 87 of GB2312"
std::string ShortLibraryText(const std::string& path, std::int64_t size);
// The same for a full-width library file of any form, "zones 16 to 87" for HZK24S.
std::string ShortLibraryText(const LibraryFile& file);

// Whether a character is drawn on the canvas, which only a widget application can give. At
// another size than 16 or with half-width glyphs any character may be drawn (where its
// library is missing), and a face or a way of drawing other than the default is looked for on
// the canvas, so the canvas is then always needed.
bool NeedsCanvas(const std::vector<char32_t>& characters, const GlyphRequest& request = {});

// The glyph of every character, each distinct character (with its style) loaded once: from
// the library or drawn on the canvas, as the window loads it at 16 dots, and at another size
// from the libraries of that size (RunLibraries) or drawn at it. A character that has no glyph
// source is an error naming it; so is a drawn character for which the canvas would draw a
// missing glyph (no face has it), named with its position in the text when `positionOf` gives
// the position of a character by its index in `characters`. A face of the settings that is not
// to be had is an error before any glyph (kExitUsage for a family, kExitNoGlyph for a file).
// Needs a widget application when NeedsCanvas is true.
using PositionOf = std::function<std::size_t(std::size_t index)>;
Failure LoadGlyphs(const GlyphRequest& request, const std::vector<char32_t>& characters,
                   GlyphSequence& glyphs, const PositionOf& positionOf = {});

}  // namespace kestrova
