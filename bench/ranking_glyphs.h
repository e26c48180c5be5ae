#pragma once

#include <string>
#include <vector>

#include "table/layout_ranking.h"

namespace kestrova::bench {

// The GB2312 glyphs of a built HZK16.dat, in code order (the 7,445 characters' records; the
// blank A1 A1 among them), as the window and the tool gather them. Empty when the file cannot
// be read.
std::vector<CandidateGlyph> LibraryGlyphs(const std::string& path);

// The same from a library of glyphs of any geometry (94 x 94 records of RecordSize() bytes in
// the rows form, as kestrova-hzk16 --size makes them). Empty when the file cannot be read or is
// shorter than its records.
std::vector<CandidateGlyph> LibraryGlyphsAt(const std::string& path, GlyphGeometry geometry);

// A glyph at another geometry: a dot is lit where any dot of the glyph that it covers is lit
// (larger, each dot repeated; smaller, no stroke lost).
DotMatrix Scaled(const DotMatrix& dots, GlyphGeometry geometry);

// The 95 printable ASCII characters drawn as the window draws them (the start-up style of a
// single-byte character: wide and bold). Needs a QApplication.
std::vector<CandidateGlyph> AsciiGlyphs();

// The path of the HZK16.dat the build made from the Song face, or empty.
std::string BuiltLibraryPath();
// The library of another size beside it: HZK12.dat, HZK24.dat; empty without HZK16.dat.
std::string BuiltLibraryPath(int size);

}  // namespace kestrova::bench
