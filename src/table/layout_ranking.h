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
// The table is decoded under all 24 layouts, and each picture is compared with known glyphs,
// counted in differing dots. When some picture comes close to a glyph (a table from the same
// face, perhaps with a few dots edited) the differing dots decide. When none does (a table
// from another face), a prior learned from the glyphs decides as well: how often each small
// pattern of dots occurs where it occurs in upright writing. A glyph mirrored, turned,
// transposed, inverted or scrambled byte by byte keeps its number of dots, but its patterns
// become ones that upright writing rarely has, whatever the face. Pictures that several
// layouts give alike are one interpretation that names all of those layouts.

// One glyph that a table may hold: the code of its character (GB2312 lead * 256 + trail, or the
// byte of a single-byte character) and its dots.
struct CandidateGlyph {
    std::uint16_t code = 0;
    DotMatrix dots;
};

// A glyph's dots as one number in 64-bit words: dot (row, column) is bit row * width + column
// (for 16 x 16, 256 bits in four words, row r in bits 16 * (r % 4) .. + 15 of word r / 4).
// Two glyphs differ in popcount(a ^ b) dots.
inline constexpr int kPackedWords = (kGlyphDots + 63) / 64;
using PackedDots = std::array<std::uint64_t, kPackedWords>;
PackedDots PackDots(const DotMatrix& dots);
DotMatrix UnpackDots(const PackedDots& packed);
int DifferingDots(const PackedDots& a, const PackedDots& b);

// The glyphs tables are compared with, prepared once: packed, and the prior learned from them
// (counts of 4 x 4 and 3-wide x 5-high dot patterns in each part of the glyph). Building it
// reads every glyph twice and takes a few tens of milliseconds for the whole library.
class GlyphSet {
  public:
    // How much the prior weighs against one differing dot when no picture comes close to a
    // glyph. 0 ranks by differing dots alone.
    static constexpr double kDefaultPriorWeight = 2.0;

    explicit GlyphSet(std::vector<CandidateGlyph> glyphs, double priorWeight = kDefaultPriorWeight);

    std::size_t Size() const { return glyphs_.size(); }
    const CandidateGlyph& Glyph(std::size_t index) const { return glyphs_[index]; }
    const std::vector<PackedDots>& PackedGlyphs() const { return packed_; }

    // How unlike upright writing a picture is: the weighted negative log-likelihood of its dot
    // patterns under the learned counts. Only differences between pictures mean something.
    double Oddness(const PackedDots& picture) const;

  private:
    std::vector<CandidateGlyph> glyphs_;
    std::vector<PackedDots> packed_;
    std::vector<float> cost_;  // the patterns' weighted costs, one table per pattern shape
};

// One way to read the table.
struct Interpretation {
    DotMatrix picture;
    std::vector<TableLayout> layouts;  // every layout that gives this picture, in list order
    bool named = false;                // a glyph was found (false only for an empty set)
    std::uint16_t code = 0;            // the character found
    int distance = 0;                  // dots in which the picture differs from its glyph
    double score = 0;                  // what the order is by, lowest first
};

struct LayoutRanking {
    std::vector<Interpretation> interpretations;  // distinct pictures, best first
    // A known glyph was given, but no layout came within kKnownGlyphReach dots of it, so the
    // pictures were compared with the whole set instead.
    bool searchedWholeSet = false;
};

// A known character's glyph names the table only when some layout comes this close to it.
inline constexpr int kKnownGlyphReach = 8;

// Ranks the 24 layouts of a table against the whole set.
LayoutRanking RankLayouts(std::span<const std::uint8_t> table, const GlyphSet& set);

// Ranks them against one known character's glyph; when no layout comes within
// kKnownGlyphReach dots of it, against the whole set instead, and says so.
LayoutRanking RankLayouts(std::span<const std::uint8_t> table, const GlyphSet& set,
                          const CandidateGlyph& known);

}  // namespace kestrova
