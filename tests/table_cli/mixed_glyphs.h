#pragma once

// Glyph sequences for the tests of tables of every size and of mixed tables: a text's glyphs
// with dots made up from a seed, or read from the libraries the build makes.

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "firmware/table_writer.h"

namespace kestrova::test {

// The glyphs of a text at a size N: a single-byte character (in code page 936) is N/2 x N when
// `halfWidth`, every other character N x N. Each distinct character's dots come from `seed`
// and its place, the same on every run, and reach its last row and column, so that a byte
// lost at the end of a table shows.
GlyphSequence MadeUpGlyphs(const QString& text, int size, bool halfWidth, std::uint32_t seed);

// The glyphs of a text at a size from the built libraries of that size in `folder`: a
// single-byte character from ASC<N>.dat (N/2 x N), any other GB2312 character from
// HZK<N>.dat, each record read where the classic files have it (code x record size in ASC,
// ((lead - A1) x 94 + trail - A1) x record size in HZK). False with a message when a file or
// a record is missing.
bool LibraryGlyphs(const QString& text, int size, const QString& folder, GlyphSequence& glyphs,
                   std::string& error);

// The key a table gives a character: its code page 936 code as a number ("A" 0x41, 温
// 0xCEC2) for `gb2312`, its code point otherwise.
std::uint32_t KeyOf(const GlyphEntry& entry, IndexKind index);

// The text WriteGlyphTables writes for the glyphs, and in `keys` its index file's when given;
// a refusal fails the test with its message.
std::string WrittenTables(const GlyphSequence& glyphs, const WriterOptions& options,
                          std::string* keys = nullptr);

// The glyphs' dots side by side in the order of the text, as '#' and '.' lines.
std::string TextPicture(const GlyphSequence& glyphs);

}  // namespace kestrova::test
