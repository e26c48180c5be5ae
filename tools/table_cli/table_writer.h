#pragma once

#include <QString>
#include <string>
#include <vector>

#include "glyph/dot_matrix.h"
#include "table/table_generator.h"

namespace kestrova {

// One character of the text with its glyph.
struct GlyphEntry {
    QString character;  // one code point
    std::string cp936;  // its code page 936 bytes ("?" when the code page lacks it)
    DotMatrix dots;
};

// How a comment names a character's code: "GB2312 B0A1", "GB2312 41", "GBK 8140, not in
// GB2312", or "not in GB2312" for a character outside code page 936.
std::string CodeNote(const GlyphEntry& entry);

// For each glyph the window's extract text ("DB " and the table in assembler, the table alone
// in C51), blocks separated by a blank line, CR LF throughout, one line break at the end.
std::string WriteTables(const std::vector<GlyphEntry>& glyphs, ScanMode scanMode,
                        OutputSyntax outputSyntax);

// A C source file: a code-space qualifier that suits SDCC, Keil C51 and any other compiler,
// then for each glyph a comment naming it and an array glyph_<n> of 32 bytes.
std::string WriteCSource(const std::vector<GlyphEntry>& glyphs, ScanMode scanMode);

// An Intel-syntax 8051 assembler file: for each glyph a comment, a label GLYPH_<n> and two DB
// lines of 16 bytes. No ORG and no END, so that it can be included anywhere.
std::string WriteAsmSource(const std::vector<GlyphEntry>& glyphs, ScanMode scanMode);

}  // namespace kestrova
