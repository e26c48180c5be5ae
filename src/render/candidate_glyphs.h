#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "glyph/char_code.h"
#include "glyph/glyph_library.h"
#include "glyph/library_format.h"
#include "glyph/render_font.h"
#include "render/glyph_renderer.h"
#include "table/layout_ranking.h"

namespace kestrova {

// The glyphs that a table read back is compared with, gathered the same way for the window and
// the command-line tool: every character of the glyph library and the printable ASCII
// characters as the window draws them.

// The 7,445 positions of GB2312 that hold a character, in code order: the 682 symbols of zones
// 1 to 9 (A1 A1, the ideographic space, among them) and the 6,763 hanzi of zones 16 to 87.
const std::vector<DoubleByte>& Gb2312Characters();
inline constexpr std::size_t kGb2312CharacterCount = 7445;

// The code a candidate glyph names its character by: lead * 256 + trail for a double-byte
// character, the byte of a single-byte one; 0 for an empty text.
//
//   "A" (41) -> 0x0041        "啊" (B0 A1) -> 0xB0A1
std::uint16_t CandidateCode(std::string_view cp936Text);
// The character of a code, through code page 936; empty for 0 and for a code that names no
// character there.
QString CandidateCharacter(std::uint16_t code);

// The style the input box gives a text's first character when it takes it, with the other
// style boxes at their start-up values: a single-byte character wide and bold, a double-byte
// one neither.
RenderStyle InputBoxStyle(const QString& text);

// The printable ASCII characters, 20 to 7E, drawn on the renderer's canvas in the input box's
// style and sampled as the window samples them, in code order. Empty when the rendering font
// cannot be made. Needs a QGuiApplication.
std::vector<CandidateGlyph> DrawAsciiGlyphs(GlyphRenderer& renderer);

// The glyphs of every GB2312 character of a library file, in code order, from one read of the
// file. A short file gives the missing records unlit, as a record's read does. On a failed
// read, glyphs are left empty.
LibraryFiles::ReadResult ReadLibraryGlyphs(const std::string& path, const LibraryFiles& files,
                                           std::vector<CandidateGlyph>& glyphs);

// The glyphs of an opened library file of any form (library_format.h), at its geometry and in
// code order, from one read of the file: each GB2312 character that a full-width file holds, the
// printable ASCII characters (20 to 7E) that a half-width one holds. On a failed read, glyphs are
// left empty.
LibraryFiles::ReadResult ReadFormGlyphs(const LibraryFile& file, const LibraryFiles& files,
                                        std::vector<CandidateGlyph>& glyphs);

// The whole set: the library's glyphs, from the file FindLibrary chooses among the folders,
// then the 95 ASCII glyphs. Without a readable library the set holds the ASCII glyphs alone,
// and the outcome says why (NotFound with every path tested, ReadFailed with the error);
// otherwise its status is Loaded and its path the file read. Needs a QGuiApplication.
struct CandidateGlyphs {
    std::vector<CandidateGlyph> glyphs;
    LibraryOutcome library;
};
CandidateGlyphs BuildCandidateGlyphs(const std::vector<std::string>& folders,
                                     const LibraryFiles& files = RealLibraryFiles());
// The same from a library already chosen (an empty path: not found, with its `searched`).
CandidateGlyphs BuildCandidateGlyphsFrom(const LibraryLocation& library,
                                         const LibraryFiles& files = RealLibraryFiles());

// The glyph of one known character, the first of a text, from its source as the window loads
// it: the library record of a GB2312 character, else the character drawn on a canvas of its own
// in the style given and sampled. The code is CandidateCode's, 0 for a character that code page
// 936 cannot hold. No glyph when the text is empty, when the library is needed and cannot be
// read (the outcome then says why) or when the rendering font cannot be made. The outcome is
// the library's for a GB2312 character, else Skipped or NotGb2312 as LoadGlyph gives them.
// Needs a QGuiApplication.
struct KnownGlyph {
    std::optional<CandidateGlyph> glyph;
    LibraryOutcome library;
};
KnownGlyph LoadKnownGlyph(const QString& text, const RenderStyle& style,
                          const std::vector<std::string>& folders,
                          const LibraryFiles& files = RealLibraryFiles());

}  // namespace kestrova
