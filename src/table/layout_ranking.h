#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "glyph/dot_matrix.h"
#include "table/table_layout.h"

namespace kestrova {

// Reading a table back: which layout made these bytes, and which character do they hold?
//
// The glyphs have one size, and the table is read at it: decoded under each of the 24 layouts
// whose scan mode has as many bytes as the table (all of them for a 16 x 16 table of 32
// bytes; at 12 x 24 the row modes take 48 bytes and the column modes 36), and each picture is
// compared with the glyphs, counted in differing dots. When some picture comes close to a glyph (a
// table from the same face, perhaps with a few dots edited) the differing dots decide. When none
// does (a table from another face), a prior learned from the glyphs decides as well: how often each
// small pattern of dots occurs where it occurs in upright writing. A glyph mirrored, turned,
// transposed, inverted or scrambled byte by byte keeps its number of dots, but its patterns
// become ones that upright writing rarely has, whatever the face. Pictures that several
// layouts give alike are one interpretation that names all of those layouts.

// One glyph that a table may hold: the code of its character (GB2312 lead * 256 + trail, or the
// byte of a single-byte character) and its dots.
struct CandidateGlyph {
    std::uint16_t code = 0;
    DotMatrix dots;
};

// The most 64-bit words a glyph's dots take: 48 x 48 = 2,304 dots in 36 words.
inline constexpr int kMaxPackedWords = (kMaxGlyphSide * kMaxGlyphSide + 63) / 64;

// A glyph's dots as one number in 64-bit words: dot (row, column) is bit row * width + column.
// WordCount() words hold them; bits past the last dot are clear.
//
//   16 x 16: 256 bits in four words, row r in bits 16 * (r % 4) .. + 15 of word r / 4
//   12 x 12: 144 bits in three words, row 5 in bits 60..63 of word 0 and 0..7 of word 1
//
// Two glyphs of one geometry differ in popcount(a ^ b) dots.
class PackedDots {
  public:
    PackedDots() = default;  // 16 x 16, clear
    explicit PackedDots(GlyphGeometry geometry);

    GlyphGeometry Geometry() const { return {width_, height_}; }
    int WordCount() const { return wordCount_; }
    std::uint64_t operator[](std::size_t word) const { return words_[word]; }
    std::span<const std::uint64_t> Words() const {
        return {words_.data(), static_cast<std::size_t>(wordCount_)};
    }
    // Callers keep the bits past the last dot clear.
    std::span<std::uint64_t> Words() {
        return {words_.data(), static_cast<std::size_t>(wordCount_)};
    }

    // Geometry first, then the words from the first.
    friend bool operator==(const PackedDots& a, const PackedDots& b);
    friend bool operator<(const PackedDots& a, const PackedDots& b);

  private:
    int width_ = kGlyphWidth;
    int height_ = kGlyphHeight;
    int wordCount_ = (kGlyphDots + 63) / 64;
    std::array<std::uint64_t, kMaxPackedWords> words_{};
};

PackedDots PackDots(const DotMatrix& dots);
DotMatrix UnpackDots(const PackedDots& packed);
// The dots in which two glyphs of one geometry differ.
int DifferingDots(const PackedDots& a, const PackedDots& b);

// The glyphs tables are compared with, prepared once: packed, and the prior learned from them
// (counts of 4 x 4 and 3-wide x 5-high dot patterns in each part of the glyph; the parts are
// shares of the cell, a 4 x 4 grid of parts and its quarters at every size, and from 32 dots
// high a pattern's taps lie 2 or 3 dots apart). Building it reads every glyph twice and takes
// a few tens of milliseconds for the 16 x 16 library.
//
// The set has one geometry, its first glyph's (16 x 16 when it is empty); a glyph of another
// geometry is left out, so Size() counts only the glyphs kept. Tables are read at that
// geometry.
class GlyphSet {
  public:
    // How much the prior weighs against one differing dot when no picture comes close to a
    // glyph. 0 ranks by differing dots alone.
    static constexpr double kDefaultPriorWeight = 2.0;

    explicit GlyphSet(std::vector<CandidateGlyph> glyphs, double priorWeight = kDefaultPriorWeight);

    GlyphGeometry Geometry() const { return geometry_; }
    std::size_t Size() const { return glyphs_.size(); }
    const CandidateGlyph& Glyph(std::size_t index) const { return glyphs_[index]; }
    // Every glyph's packed dots, one after another, PackedDots(Geometry()).WordCount() words
    // each, in the order of Glyph().
    std::span<const std::uint64_t> PackedWords() const { return packed_; }

    // The picture of a table read in a scan mode and bit order with lit = 1, at the set's
    // geometry: what DecodeLayout gives, packed; and, in litPadding, how many of the table's
    // bits that fall on the padding of a part-filled byte are 1 (EncodeLayout writes them 0
    // with lit = 1, 1 with lit = 0). False, leaving both as they are, when the table's size is
    // not TableBytes(Geometry(), scanMode).
    bool Decode(std::span<const std::uint8_t> table, ScanMode scanMode, BitOrder bitOrder,
                PackedDots& picture, int* litPadding = nullptr) const;

    // How unlike upright writing a picture is: the weighted negative log-likelihood of its dot
    // patterns under the learned counts. Only differences between pictures of one geometry
    // mean something.
    double Oddness(const PackedDots& picture) const;

  private:
    GlyphGeometry geometry_ = kGlyph;
    std::vector<CandidateGlyph> glyphs_;
    std::vector<std::uint64_t> packed_;
    std::vector<float> cost_;  // the patterns' weighted costs, one table per pattern shape
    // Where each bit of a table lands in the picture, per scan mode with the first dot in bit 7:
    // dotOf_[mode][p * 8 + bit] is the dot (row * width + column) of bit `bit` of byte p, or
    // kNoDot for the padding of a part-filled last byte.
    std::array<std::vector<std::uint16_t>, kScanModeCount> dotOf_;
};

// One way to read the table.
struct Interpretation {
    DotMatrix picture;
    std::vector<TableLayout> layouts;  // every layout that gives this picture, in list order
    bool named = false;                // a glyph was found (false only for an empty set)
    std::uint16_t code = 0;            // the character found
    // Dots in which the picture differs from its glyph, and the table's padding bits that do
    // not hold an unlit dot in this layout (none at 16 x 16, which has no padding).
    int distance = 0;
    double score = 0;  // what the order is by, lowest first
};

struct LayoutRanking {
    // Distinct pictures, best first, from the layouts whose scan mode has as many bytes as the
    // table at the set's geometry (all 24 at 16 x 16 for 32 bytes; a 12 x 24 table of 48 bytes
    // is read by rows only, one of 36 by columns only). Empty when no mode has that many.
    std::vector<Interpretation> interpretations;
    // A known glyph was given, but no layout came within kKnownGlyphReach dots of it, so the
    // pictures were compared with the whole set instead.
    bool searchedWholeSet = false;
};

// A known character's glyph names the table only when some layout comes this close to it, in
// dots at every size (the read-back dialog and --identify name the number).
inline constexpr int kKnownGlyphReach = 8;

// Ranks the layouts of a table against the whole set.
LayoutRanking RankLayouts(std::span<const std::uint8_t> table, const GlyphSet& set);

// Ranks them against one known character's glyph; when no layout comes within
// kKnownGlyphReach dots of it, against the whole set instead, and says so. A known glyph of
// another geometry than the set's is never within reach.
LayoutRanking RankLayouts(std::span<const std::uint8_t> table, const GlyphSet& set,
                          const CandidateGlyph& known);

}  // namespace kestrova
