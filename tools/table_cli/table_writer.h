#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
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
// GB2312", "not in GB2312" for a character outside code page 936, or "character not known"
// for an entry with no character (a table read back without a key).
std::string CodeNote(const GlyphEntry& entry);

// The glyphs of a text: each distinct one once, and for every character of the text the
// index of its glyph, so that a long text holds no more glyphs than it has distinct characters.
struct GlyphSequence {
    std::vector<GlyphEntry> distinct;
    std::vector<std::uint32_t> order;
};

// Where a writer puts its text, piece by piece as it is made.
class TextSink {
  public:
    virtual ~TextSink() = default;
    virtual void Put(std::string_view text) = 0;
};

// A sink that keeps the text.
class StringSink : public TextSink {
  public:
    void Put(std::string_view text) override { text_.append(text); }
    const std::string& Text() const { return text_; }

  private:
    std::string text_;
};

// For each glyph the window's extract text ("DB " and the table in assembler, the table alone
// in C51), blocks separated by a blank line, CR LF throughout, one line break at the end.
void WriteTables(const GlyphSequence& glyphs, ScanMode scanMode, OutputSyntax outputSyntax,
                 TextSink& sink);

// A C source file: a code-space qualifier that suits SDCC, Keil C51 and any other compiler,
// then for each glyph a comment naming it and an array glyph_<n> of 32 bytes.
void WriteCSource(const GlyphSequence& glyphs, ScanMode scanMode, TextSink& sink);

// An Intel-syntax 8051 assembler file: for each glyph a comment, a label GLYPH_<n> and two DB
// lines of 16 bytes. No ORG and no END, so that it can be included anywhere.
void WriteAsmSource(const GlyphSequence& glyphs, ScanMode scanMode, TextSink& sink);

}  // namespace kestrova
