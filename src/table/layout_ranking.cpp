#include "table/layout_ranking.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>

namespace kestrova {

namespace {

constexpr int kDots = kGlyphDots;

// Where each bit of a table lands in the picture, for a scan mode with the first dot in bit 7:
// dotOf[mode][p * 8 + bit] is the dot (row * width + column) of bit `bit` of byte p. Found by
// encoding single dots, so that it can never disagree with EncodeLayout.
struct BitMap {
    std::array<std::array<std::uint16_t, kGlyphBytes * kDotsPerByte>, kScanModeCount> dotOf{};
};

BitMap MakeBitMap() {
    BitMap map;
    for (int mode = 0; mode < kScanModeCount; ++mode) {
        const TableLayout layout{static_cast<ScanMode>(mode), BitOrder::kMsbFirst,
                                 Polarity::kLitIsOne};
        for (int dot = 0; dot < kDots; ++dot) {
            DotMatrix single;
            single.Set(dot / kGlyphWidth, dot % kGlyphWidth, true);
            const auto bytes = EncodeLayout(single, layout);
            for (int p = 0; p < kGlyphBytes; ++p) {
                const unsigned value = bytes[static_cast<std::size_t>(p)];
                if (value != 0) {
                    const int bit = std::countr_zero(value);
                    map.dotOf[static_cast<std::size_t>(mode)]
                             [static_cast<std::size_t>(p * kDotsPerByte + bit)] =
                        static_cast<std::uint16_t>(dot);
                }
            }
        }
    }
    return map;
}

const BitMap& TheBitMap() {
    static const BitMap map = MakeBitMap();
    return map;
}

// The picture of a table in a scan mode and bit order, lit = 1.
PackedDots DecodePacked(std::span<const std::uint8_t, kGlyphBytes> table, int mode,
                        BitOrder bitOrder) {
    const auto& dotOf = TheBitMap().dotOf[static_cast<std::size_t>(mode)];
    PackedDots out{};
    for (int p = 0; p < kGlyphBytes; ++p) {
        unsigned value = table[static_cast<std::size_t>(p)];
        while (value != 0) {
            const int bit = std::countr_zero(value);
            value &= value - 1;
            const int msbBit = bitOrder == BitOrder::kMsbFirst ? bit : 7 - bit;
            const int dot = dotOf[static_cast<std::size_t>(p * kDotsPerByte + msbBit)];
            out[static_cast<std::size_t>(dot >> 6)] |= std::uint64_t{1} << (dot & 63);
        }
    }
    return out;
}

// Every dot turned; bits past the last dot are turned too, so that a picture and the
// inversion of its inversion stay equal.
PackedDots Inverted(const PackedDots& dots) {
    PackedDots out{};
    for (std::size_t w = 0; w < dots.size(); ++w) {
        out[w] = ~dots[w];
    }
    return out;
}

// Row `row` of the dots, column 0 in bit 0.
std::uint64_t RowOf(const PackedDots& dots, int row) {
    static_assert(kGlyphWidth <= 64 - 2 * 3, "a row and its padding fit in one word");
    if constexpr (64 % kGlyphWidth == 0) {
        // Rows do not cross words.
        constexpr int kRowsPerWord = 64 / kGlyphWidth;
        constexpr std::uint64_t kRowMask =
            kGlyphWidth == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << kGlyphWidth) - 1;
        return (dots[static_cast<std::size_t>(row / kRowsPerWord)] >>
                ((row % kRowsPerWord) * kGlyphWidth)) &
               kRowMask;
    } else {
        std::uint64_t out = 0;
        for (int c = 0; c < kGlyphWidth; ++c) {
            const int dot = row * kGlyphWidth + c;
            out |= ((dots[static_cast<std::size_t>(dot >> 6)] >> (dot & 63)) & 1u) << c;
        }
        return out;
    }
}

// A pattern shape of the prior: a window of w x h dots around each dot (the dot at column
// (w - 1) / 2, row (h - 1) / 2 of the window; dots outside the matrix count as unlit), counted
// separately in each of regionRows x regionColumns parts of the matrix, and weighed by weight.
struct PatternShape {
    int w;
    int h;
    int regionRows;
    int regionColumns;
    double weight;

    int Patterns() const { return 1 << (w * h); }
    int Regions() const { return regionRows * regionColumns; }
    std::size_t Entries() const { return static_cast<std::size_t>(Patterns() * Regions()); }
};

// 4 x 4 patterns in 16 parts see stroke ends, corners and the slant of strokes where they
// are; 3-wide x 5-high patterns in the four quarters see the vertical course of strokes.
// Measured on a second face of the same characters, together they find the layout first in
// about nine tables of ten, where either shape alone or 3 x 3 patterns do less well.
constexpr std::array<PatternShape, 2> kShapes = {{{4, 4, 4, 4, 1.0}, {3, 5, 2, 2, 0.5}}};

// Calls visit(region, pattern) for the window of a shape around every dot. Bit k * w + j of a
// pattern is the dot in row k, column j of the window.
template <typename Visit>
void ForEachPattern(const PatternShape& shape, const PackedDots& dots, Visit visit) {
    constexpr int kPad = 3;
    std::array<std::uint64_t, kGlyphHeight + 2 * kPad> padded{};
    for (int r = 0; r < kGlyphHeight; ++r) {
        padded[static_cast<std::size_t>(r + kPad)] = RowOf(dots, r) << kPad;
    }
    const int top = (shape.h - 1) / 2;
    const int left = (shape.w - 1) / 2;
    const unsigned mask = (1u << shape.w) - 1;
    for (int r = 0; r < kGlyphHeight; ++r) {
        const int regionRow = (r * shape.regionRows / kGlyphHeight) * shape.regionColumns;
        for (int c = 0; c < kGlyphWidth; ++c) {
            const int shift = c - left + kPad;
            unsigned pattern = 0;
            for (int k = 0; k < shape.h; ++k) {
                const std::uint64_t row = padded[static_cast<std::size_t>(r - top + k + kPad)];
                pattern |= static_cast<unsigned>((row >> shift) & mask) << (k * shape.w);
            }
            visit(regionRow + c * shape.regionColumns / kGlyphWidth, pattern);
        }
    }
}

// The nearest glyph of each of 12 pictures and, through kGlyphDots - d, of their inversions.
struct Nearest {
    std::array<int, 12> minDistance{};
    std::array<int, 12> minIndex{};
    std::array<int, 12> maxDistance{};
    std::array<int, 12> maxIndex{};
};

// The dots in which two glyphs differ, as one sum over the words (the search's inner loop).
template <typename Count, std::size_t... W>
int DistanceOver(const PackedDots& a, const PackedDots& b, Count count, std::index_sequence<W...>) {
    return (count(a[W] ^ b[W]) + ...);
}

template <typename Count>
int Distance(const PackedDots& a, const PackedDots& b, Count count) {
    return DistanceOver(a, b, count, std::make_index_sequence<kPackedWords>{});
}

template <typename Count>
void SearchWith(const std::vector<PackedDots>& glyphs, const std::array<PackedDots, 12>& pictures,
                Nearest& nearest, Count count) {
    nearest.minDistance.fill(std::numeric_limits<int>::max());
    nearest.maxDistance.fill(-1);
    nearest.minIndex.fill(-1);
    nearest.maxIndex.fill(-1);
    const int n = static_cast<int>(glyphs.size());
    for (int g = 0; g < n; ++g) {
        const PackedDots& glyph = glyphs[static_cast<std::size_t>(g)];
        for (std::size_t i = 0; i < 12; ++i) {
            const PackedDots& p = pictures[i];
            const int d = Distance(glyph, p, count);
            if (d < nearest.minDistance[i]) {
                nearest.minDistance[i] = d;
                nearest.minIndex[i] = g;
            }
            if (d > nearest.maxDistance[i]) {
                nearest.maxDistance[i] = d;
                nearest.maxIndex[i] = g;
            }
        }
    }
}

#if defined(__GNUC__) && defined(__x86_64__)
#define KESTROVA_POPCNT_DISPATCH 1
__attribute__((target("popcnt"))) void SearchPopcnt(const std::vector<PackedDots>& glyphs,
                                                    const std::array<PackedDots, 12>& pictures,
                                                    Nearest& nearest) {
    SearchWith(glyphs, pictures, nearest,
               [](std::uint64_t x) { return static_cast<int>(__builtin_popcountll(x)); });
}
#endif

void Search(const std::vector<PackedDots>& glyphs, const std::array<PackedDots, 12>& pictures,
            Nearest& nearest) {
#ifdef KESTROVA_POPCNT_DISPATCH
    static const bool hasPopcnt = __builtin_cpu_supports("popcnt");
    if (hasPopcnt) {
        SearchPopcnt(glyphs, pictures, nearest);
        return;
    }
#endif
    SearchWith(glyphs, pictures, nearest, [](std::uint64_t x) { return std::popcount(x); });
}

// A table from the library's own face, even with a few dots edited, comes this close to its
// glyph; then differing dots alone rank the layouts, and the prior only settles ties. From
// kForeignFrom dots on, the table is from another face and the prior counts in full.
constexpr int kSameFaceReach = 12;
constexpr int kForeignFrom = 24;

double PriorWeight(int closest) {
    return std::clamp(static_cast<double>(closest - kSameFaceReach) /
                          static_cast<double>(kForeignFrom - kSameFaceReach),
                      0.0, 1.0);
}

struct Candidate {
    PackedDots picture{};
    bool named = false;
    std::uint16_t code = 0;
    int distance = 0;
    double score = 0;
    bool hasOddness = false;  // oddness is computed where the score counts it or ties need it
    double oddness = 0;
};

// Turns the 24 readings (in AllTableLayouts order) into distinct interpretations, best first.
// Equal scores among the first three places go to the picture more like upright writing;
// otherwise equal scores keep the list order.
std::vector<Interpretation> Group(const std::array<Candidate, kLayoutCount>& readings,
                                  const GlyphSet& set) {
    const auto& layouts = AllTableLayouts();
    struct Entry {
        Candidate reading;
        std::vector<TableLayout> layouts;
    };
    std::vector<Entry> entries;
    entries.reserve(readings.size());
    for (std::size_t i = 0; i < readings.size(); ++i) {
        const Candidate& reading = readings[i];
        const auto same = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) {
            return e.reading.picture == reading.picture;
        });
        if (same != entries.end()) {
            same->layouts.push_back(layouts[i]);
        } else {
            entries.push_back({reading, {layouts[i]}});
        }
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.reading.score < b.reading.score;
    });
    // Ties further down keep the list order: only the first places are worth the prior's cost.
    constexpr std::ptrdiff_t kSettledPlaces = 3;
    for (auto run = entries.begin();
         run - entries.begin() < kSettledPlaces && run != entries.end();) {
        const auto end = std::find_if(run, entries.end(), [&](const Entry& e) {
            return e.reading.score != run->reading.score;
        });
        if (end - run > 1) {
            for (auto e = run; e != end; ++e) {
                if (!e->reading.hasOddness) {
                    e->reading.oddness = set.Oddness(e->reading.picture);
                    e->reading.hasOddness = true;
                }
            }
            std::stable_sort(run, end, [](const Entry& a, const Entry& b) {
                return a.reading.oddness < b.reading.oddness;
            });
        }
        run = end;
    }
    std::vector<Interpretation> out;
    out.reserve(entries.size());
    for (Entry& entry : entries) {
        Interpretation interpretation;
        interpretation.picture = UnpackDots(entry.reading.picture);
        interpretation.layouts = std::move(entry.layouts);
        interpretation.named = entry.reading.named;
        interpretation.code = entry.reading.code;
        interpretation.distance = entry.reading.distance;
        interpretation.score = entry.reading.score;
        out.push_back(std::move(interpretation));
    }
    return out;
}

// The 24 pictures, in AllTableLayouts order.
std::array<PackedDots, kLayoutCount> Pictures(std::span<const std::uint8_t, kGlyphBytes> table) {
    std::array<PackedDots, kLayoutCount> pictures{};
    for (int i = 0; i < kLayoutCount; i += 2) {
        const TableLayout& layout = AllTableLayouts()[static_cast<std::size_t>(i)];
        const PackedDots lit =
            DecodePacked(table, static_cast<int>(layout.scanMode), layout.bitOrder);
        pictures[static_cast<std::size_t>(i)] = lit;                // lit = 1
        pictures[static_cast<std::size_t>(i + 1)] = Inverted(lit);  // lit = 0
    }
    return pictures;
}

LayoutRanking RankAgainstSet(const std::array<PackedDots, kLayoutCount>& pictures,
                             const GlyphSet& set) {
    std::array<PackedDots, 12> lit{};
    for (std::size_t i = 0; i < 12; ++i) {
        lit[i] = pictures[2 * i];
    }
    Nearest nearest;
    Search(set.PackedGlyphs(), lit, nearest);
    std::array<Candidate, kLayoutCount> readings{};
    int best = kDots;
    for (std::size_t i = 0; i < 12; ++i) {
        for (std::size_t inverted = 0; inverted < 2; ++inverted) {
            Candidate& reading = readings[2 * i + inverted];
            reading.picture = pictures[2 * i + inverted];
            const int index = inverted == 0 ? nearest.minIndex[i] : nearest.maxIndex[i];
            if (index >= 0) {
                reading.named = true;
                reading.code = set.Glyph(static_cast<std::size_t>(index)).code;
                reading.distance =
                    inverted == 0 ? nearest.minDistance[i] : kDots - nearest.maxDistance[i];
            }
            best = std::min(best, reading.distance);
        }
    }
    const double weight = PriorWeight(best);
    for (Candidate& reading : readings) {
        reading.score = reading.distance;
        if (weight > 0) {
            reading.oddness = set.Oddness(reading.picture);
            reading.hasOddness = true;
            reading.score += weight * reading.oddness;
        }
    }
    LayoutRanking ranking;
    ranking.interpretations = Group(readings, set);
    return ranking;
}

}  // namespace

PackedDots PackDots(const DotMatrix& dots) {
    PackedDots out{};
    for (int dot = 0; dot < kDots; ++dot) {
        if (dots.Get(dot / kGlyphWidth, dot % kGlyphWidth)) {
            out[static_cast<std::size_t>(dot >> 6)] |= std::uint64_t{1} << (dot & 63);
        }
    }
    return out;
}

DotMatrix UnpackDots(const PackedDots& packed) {
    DotMatrix dots;
    for (int dot = 0; dot < kDots; ++dot) {
        if ((packed[static_cast<std::size_t>(dot >> 6)] >> (dot & 63)) & 1u) {
            dots.Set(dot / kGlyphWidth, dot % kGlyphWidth, true);
        }
    }
    return dots;
}

int DifferingDots(const PackedDots& a, const PackedDots& b) {
    return Distance(a, b, [](std::uint64_t x) { return std::popcount(x); });
}

GlyphSet::GlyphSet(std::vector<CandidateGlyph> glyphs, double priorWeight)
    : glyphs_(std::move(glyphs)) {
    packed_.reserve(glyphs_.size());
    for (const CandidateGlyph& glyph : glyphs_) {
        packed_.push_back(PackDots(glyph.dots));
    }
    std::size_t entries = 0;
    for (const PatternShape& shape : kShapes) {
        entries += shape.Entries();
    }
    cost_.resize(entries);
    std::vector<std::uint32_t> counts;
    std::size_t base = 0;
    for (const PatternShape& shape : kShapes) {
        counts.assign(shape.Entries(), 0);
        const std::size_t patterns = static_cast<std::size_t>(shape.Patterns());
        for (const PackedDots& glyph : packed_) {
            ForEachPattern(shape, glyph, [&](int region, unsigned pattern) {
                ++counts[static_cast<std::size_t>(region) * patterns + pattern];
            });
        }
        // Add-half smoothing: a pattern never seen in a region costs as if seen half a time.
        constexpr double kSmoothing = 0.5;
        const double scale = priorWeight * shape.weight;
        const double total =
            static_cast<double>(packed_.size()) * kGlyphWidth * kGlyphHeight / shape.Regions() +
            kSmoothing * static_cast<double>(patterns);
        const float unseen = static_cast<float>(-std::log(kSmoothing / total) * scale);
        for (std::size_t at = 0; at < counts.size(); ++at) {
            cost_[base + at] =
                counts[at] == 0
                    ? unseen
                    : static_cast<float>(-std::log((counts[at] + kSmoothing) / total) * scale);
        }
        base += shape.Entries();
    }
}

double GlyphSet::Oddness(const PackedDots& picture) const {
    double cost = 0;
    std::size_t base = 0;
    for (const PatternShape& shape : kShapes) {
        const float* table = cost_.data() + base;
        const std::size_t patterns = static_cast<std::size_t>(shape.Patterns());
        ForEachPattern(shape, picture, [&](int region, unsigned pattern) {
            cost += table[static_cast<std::size_t>(region) * patterns + pattern];
        });
        base += shape.Entries();
    }
    return cost;
}

namespace {

// The table's first kGlyphBytes bytes; missing ones read as 0.
std::array<std::uint8_t, kGlyphBytes> GlyphBytes(std::span<const std::uint8_t> table) {
    std::array<std::uint8_t, kGlyphBytes> bytes{};
    std::copy_n(table.begin(), std::min(table.size(), bytes.size()), bytes.begin());
    return bytes;
}

}  // namespace

LayoutRanking RankLayouts(std::span<const std::uint8_t> table, const GlyphSet& set) {
    return RankAgainstSet(Pictures(GlyphBytes(table)), set);
}

LayoutRanking RankLayouts(std::span<const std::uint8_t> table, const GlyphSet& set,
                          const CandidateGlyph& known) {
    const auto pictures = Pictures(GlyphBytes(table));
    const PackedDots glyph = PackDots(known.dots);
    std::array<Candidate, kLayoutCount> readings{};
    int closest = kDots;
    for (std::size_t i = 0; i < readings.size(); ++i) {
        Candidate& reading = readings[i];
        reading.picture = pictures[i];
        reading.named = true;
        reading.code = known.code;
        reading.distance = DifferingDots(pictures[i], glyph);
        reading.score = reading.distance;  // within reach, the prior only settles ties
        closest = std::min(closest, reading.distance);
    }
    if (closest > kKnownGlyphReach) {
        LayoutRanking ranking = RankAgainstSet(pictures, set);
        ranking.searchedWholeSet = true;
        return ranking;
    }
    LayoutRanking ranking;
    ranking.interpretations = Group(readings, set);
    return ranking;
}

}  // namespace kestrova
