#include "table/layout_ranking.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

namespace kestrova {

namespace {

constexpr std::uint16_t kNoDot = 0xFFFF;
static_assert(kMaxGlyphSide * kMaxGlyphSide < kNoDot, "every dot has a number of 16 bits");

int WordsOf(const GlyphGeometry& geometry) {
    return (geometry.Dots() + 63) / 64;
}

// The bits of the last word that hold dots.
std::uint64_t LastWordMask(const GlyphGeometry& geometry) {
    const int rest = geometry.Dots() % 64;
    return rest == 0 ? ~std::uint64_t{0} : (std::uint64_t{1} << rest) - 1;
}

// The sizes the pattern walk is written for: 16 x 16 known when compiling, so that its
// divisions and the row fetch fold away, and any other at run time.
struct DefaultSize {
    static constexpr int kMaxHeight = kGlyphHeight;
    static constexpr int kMaxStep = 1;
    static constexpr int Width() { return kGlyphWidth; }
    static constexpr int Height() { return kGlyphHeight; }
    static constexpr int Step() { return 1; }
};
struct AnySize {
    static constexpr int kMaxHeight = kMaxGlyphSide;
    static constexpr int kMaxStep = kMaxGlyphSide / kGlyphHeight;
    int width;
    int height;
    int Width() const { return width; }
    int Height() const { return height; }
    // The dots between two taps of a pattern (see kShapes).
    int Step() const { return std::max(1, height / kGlyphHeight); }
};

// Row `row` of packed dots `width` wide, column 0 in bit 0.
template <typename Size>
std::uint64_t RowOf(const std::uint64_t* words, int row, const Size& size) {
    const int width = size.Width();
    const std::uint64_t mask = width == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << width) - 1;
    if constexpr (std::is_same_v<Size, DefaultSize>) {
        static_assert(64 % kGlyphWidth == 0, "rows do not cross words");
        constexpr int kRowsPerWord = 64 / kGlyphWidth;
        return (words[row / kRowsPerWord] >> ((row % kRowsPerWord) * kGlyphWidth)) & mask;
    } else {
        const int first = row * width;
        const int word = first >> 6;
        const int shift = first & 63;
        std::uint64_t bits = words[word] >> shift;
        if (shift + width > 64) {
            bits |= words[word + 1] << (64 - shift);
        }
        return bits & mask;
    }
}

// Puts row `row`, `width` dots in bits 0.. of `bits`, into packed words.
void PutRow(std::uint64_t* words, int row, int width, std::uint64_t bits) {
    const int first = row * width;
    const int word = first >> 6;
    const int shift = first & 63;
    words[word] |= bits << shift;
    if (shift + width > 64) {
        words[word + 1] |= bits >> (64 - shift);
    }
}

// Where each bit of a table lands in the picture, for each scan mode with the first dot in
// bit 7 (see GlyphSet::dotOf_). Found by encoding, so that it can never disagree with
// EncodeLayout: the table of a glyph whose dot d is lit where bit k of d is 1 gives, at each
// table bit, bit k of the dot's number; the table of a glyph with every dot lit tells dots
// from padding.
std::array<std::vector<std::uint16_t>, kScanModeCount> MakeDotMap(const GlyphGeometry& geometry) {
    const int dots = geometry.Dots();
    const int numberBits =
        static_cast<int>(std::bit_width(static_cast<unsigned>(std::max(dots - 1, 1))));
    std::vector<DotMatrix> digits;
    for (int k = 0; k < numberBits; ++k) {
        DotMatrix digit(geometry);
        for (int dot = 0; dot < dots; ++dot) {
            digit.Set(dot / geometry.width, dot % geometry.width, ((dot >> k) & 1) != 0);
        }
        digits.push_back(digit);
    }
    DotMatrix full(geometry);
    full.InvertDots();
    std::array<std::vector<std::uint16_t>, kScanModeCount> map;
    for (int mode = 0; mode < kScanModeCount; ++mode) {
        const TableLayout layout{static_cast<ScanMode>(mode), BitOrder::kMsbFirst,
                                 Polarity::kLitIsOne};
        const GlyphTable lit = EncodeLayout(full, layout);
        std::vector<GlyphTable> numbers;
        for (const DotMatrix& digit : digits) {
            numbers.push_back(EncodeLayout(digit, layout));
        }
        auto& dotOf = map[static_cast<std::size_t>(mode)];
        dotOf.assign(lit.size() * kDotsPerByte, kNoDot);
        for (std::size_t p = 0; p < lit.size(); ++p) {
            for (int bit = 0; bit < kDotsPerByte; ++bit) {
                if (((lit[p] >> bit) & 1u) == 0) {
                    continue;
                }
                unsigned dot = 0;
                for (int k = 0; k < numberBits; ++k) {
                    dot |= ((numbers[static_cast<std::size_t>(k)][p] >> bit) & 1u) << k;
                }
                dotOf[p * kDotsPerByte + static_cast<std::size_t>(bit)] =
                    static_cast<std::uint16_t>(dot);
            }
        }
    }
    return map;
}

// Every dot turned; the bits past the last dot stay clear, so that a picture and the
// inversion of its inversion stay equal, and a lit = 0 reading equals a lit = 1 reading of the
// same dots.
PackedDots Inverted(const PackedDots& dots) {
    PackedDots out(dots.Geometry());
    const auto in = dots.Words();
    const auto words = out.Words();
    for (std::size_t w = 0; w < in.size(); ++w) {
        words[w] = ~in[w];
    }
    words.back() &= LastWordMask(dots.Geometry());
    return out;
}

// A pattern shape of the prior: a window of w x h dots around each dot (the dot at column
// (w - 1) / 2, row (h - 1) / 2 of the window; dots outside the matrix count as unlit), counted
// separately in each of regionRows x regionColumns parts of the matrix, and weighed by weight.
// The parts are fractions of the cell: dot (r, c) of a glyph of w x h dots is in part row
// r * regionRows / h, part column c * regionColumns / w, so that at every size a part covers
// the same share of the glyph (at 16 x 16, 4 x 4 parts of 4 x 4 dots).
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
// Measured on a second face of the same characters at 16 x 16, together they find the layout
// first in about nine tables of ten, where either shape alone or 3 x 3 patterns do less well.
// At other sizes a window keeps its taps (a larger one would need a table of 2^25 costs or
// more) and spreads them with the strokes: at 32 and 40 dots high its taps are 2 dots apart,
// at 48 dots 3, so that a window covers the same share of the glyph as at 16 x 16.
constexpr std::array<PatternShape, 2> kShapes = {{{4, 4, 4, 4, 1.0}, {3, 5, 2, 2, 0.5}}};

// Calls visit(region, pattern) for the window of a shape around every dot. Bit k * w + j of a
// pattern is the dot in row k, column j of the window, its taps Step() dots apart.
template <typename Size, typename Visit>
void ForEachPattern(const PatternShape& shape, const std::uint64_t* dots, const Size& size,
                    Visit visit) {
    // Taps of padding on each side, more than a window reaches past its dot.
    constexpr int kPad = 3;
    constexpr int kPadRows = kPad * Size::kMaxStep;
    static_assert(kMaxGlyphSide <= 64 - 2 * kPad, "a row and its padding fit in one word");
    const int width = size.Width();
    const int height = size.Height();
    const int step = size.Step();
    // lanes[phase][kPadRows + r]: the dots of row r in columns phase, phase + step, ..., the
    // i-th of them in bit kPad + i; with taps a dot apart, the row shifted by kPad.
    std::array<std::array<std::uint64_t, Size::kMaxHeight + 2 * kPadRows>, Size::kMaxStep> lanes{};
    for (int r = 0; r < height; ++r) {
        const std::uint64_t row = RowOf(dots, r, size);
        if (step == 1) {
            lanes[0][static_cast<std::size_t>(r + kPadRows)] = row << kPad;
            continue;
        }
        for (int c = 0; c < width; ++c) {
            lanes[static_cast<std::size_t>(c % step)][static_cast<std::size_t>(r + kPadRows)] |=
                ((row >> c) & 1u) << (kPad + c / step);
        }
    }
    const int top = (shape.h - 1) / 2;
    const int left = (shape.w - 1) / 2;
    const unsigned mask = (1u << shape.w) - 1;
    for (int r = 0; r < height; ++r) {
        const int regionRow = (r * shape.regionRows / height) * shape.regionColumns;
        for (int c = 0; c < width; ++c) {
            const auto& lane = lanes[static_cast<std::size_t>(c % step)];
            const int shift = c / step - left + kPad;
            unsigned pattern = 0;
            for (int k = 0; k < shape.h; ++k) {
                const std::uint64_t row =
                    lane[static_cast<std::size_t>(r + (k - top) * step + kPadRows)];
                pattern |= static_cast<unsigned>((row >> shift) & mask) << (k * shape.w);
            }
            visit(regionRow + c * shape.regionColumns / width, pattern);
        }
    }
}

// ForEachPattern at a geometry, through the 16 x 16 walk where it is that size.
template <typename Visit>
void ForEachPatternAt(const PatternShape& shape, const std::uint64_t* dots,
                      const GlyphGeometry& geometry, Visit visit) {
    if (geometry == kGlyph) {
        ForEachPattern(shape, dots, DefaultSize{}, visit);
    } else {
        ForEachPattern(shape, dots, AnySize{geometry.width, geometry.height}, visit);
    }
}

// The nearest glyph of each of 12 pictures and, through Dots() - d, of their inversions.
struct Nearest {
    std::array<int, 12> minDistance{};
    std::array<int, 12> minIndex{};
    std::array<int, 12> maxDistance{};
    std::array<int, 12> maxIndex{};
};

// The dots in which two glyphs differ, as one sum over the words (the search's inner loop):
// kWords words known when compiling, or `words` at run time where kWords is 0.
template <typename Count, std::size_t... W>
int DistanceOver(const std::uint64_t* a, const std::uint64_t* b, Count count,
                 std::index_sequence<W...>) {
    return (count(a[W] ^ b[W]) + ...);
}

template <int kWords, typename Count>
int Distance(const std::uint64_t* a, const std::uint64_t* b, int words, Count count) {
    if constexpr (kWords != 0) {
        return DistanceOver(a, b, count, std::make_index_sequence<kWords>{});
    } else {
        int d = 0;
        for (int w = 0; w < words; ++w) {
            d += count(a[w] ^ b[w]);
        }
        return d;
    }
}

// The words of 16 x 16 dots: the size the search is compiled for.
constexpr int kDefaultWords = (kGlyphDots + 63) / 64;

// Compares 12 pictures, `words` words each one after another, with every glyph.
template <int kWords, typename Count>
void SearchWith(std::span<const std::uint64_t> glyphs, const std::uint64_t* pictures, int words,
                Nearest& nearest, Count count) {
    nearest.minDistance.fill(std::numeric_limits<int>::max());
    nearest.maxDistance.fill(-1);
    nearest.minIndex.fill(-1);
    nearest.maxIndex.fill(-1);
    const std::size_t stride = static_cast<std::size_t>(kWords != 0 ? kWords : words);
    const int n = static_cast<int>(glyphs.size() / stride);
    for (int g = 0; g < n; ++g) {
        const std::uint64_t* glyph = glyphs.data() + static_cast<std::size_t>(g) * stride;
        for (std::size_t i = 0; i < 12; ++i) {
            const std::uint64_t* p = pictures + i * stride;
            const int d = Distance<kWords>(glyph, p, words, count);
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
__attribute__((target("popcnt"))) void SearchPopcnt(std::span<const std::uint64_t> glyphs,
                                                    const std::uint64_t* pictures,
                                                    Nearest& nearest) {
    SearchWith<kDefaultWords>(glyphs, pictures, kDefaultWords, nearest, [](std::uint64_t x) {
        return static_cast<int>(__builtin_popcountll(x));
    });
}
__attribute__((target("popcnt"))) void SearchPopcntAnySize(std::span<const std::uint64_t> glyphs,
                                                           const std::uint64_t* pictures, int words,
                                                           Nearest& nearest) {
    SearchWith<0>(glyphs, pictures, words, nearest,
                  [](std::uint64_t x) { return static_cast<int>(__builtin_popcountll(x)); });
}
#endif

void Search(std::span<const std::uint64_t> glyphs, const std::uint64_t* pictures, int words,
            Nearest& nearest) {
    const auto count = [](std::uint64_t x) { return std::popcount(x); };
#ifdef KESTROVA_POPCNT_DISPATCH
    static const bool hasPopcnt = __builtin_cpu_supports("popcnt");
    if (hasPopcnt) {
        if (words == kDefaultWords) {
            SearchPopcnt(glyphs, pictures, nearest);
        } else {
            SearchPopcntAnySize(glyphs, pictures, words, nearest);
        }
        return;
    }
#endif
    if (words == kDefaultWords) {
        SearchWith<kDefaultWords>(glyphs, pictures, words, nearest, count);
    } else {
        SearchWith<0>(glyphs, pictures, words, nearest, count);
    }
}

// A table from the library's own face, even with a few dots edited, comes this close to its
// glyph; then differing dots alone rank the layouts, and the prior only settles ties. From
// kForeignFrom dots on, the table is from another face and the prior counts in full. Both are
// for 16 x 16 and grow with the side of the glyph at other sizes: two faces differ along the
// edges of their strokes.
constexpr int kSameFaceReach = 12;
constexpr int kForeignFrom = 24;

double PriorWeight(int closest, const GlyphGeometry& geometry) {
    const double side = std::sqrt(static_cast<double>(geometry.Dots()) / kGlyphDots);
    const double sameFace = kSameFaceReach * side;
    const double foreign = kForeignFrom * side;
    return std::clamp((static_cast<double>(closest) - sameFace) / (foreign - sameFace), 0.0, 1.0);
}

// The pictures of a table in the layouts (AllTableLayouts order) whose scan mode has as many
// bytes as the table at the set's geometry.
//
// Where a row or column is not a whole number of bytes, a reading also counts the table's bits
// that fall on its padding and do not hold an unlit dot: EncodeLayout never writes them, so
// each is a dot in which the table differs from every glyph. A table read in the wrong one of
// two such modes puts real dots on padding (at 12 x 12, a row table read as byte columns
// loses the dots of six half bytes), and without the count that picture would have fewer
// dots, and so come nearer to the glyphs and look more like writing, than the right one.
struct Pictures {
    std::array<PackedDots, kLayoutCount> dots;
    std::array<bool, kLayoutCount> read{};
    std::array<int, kLayoutCount> padding{};  // padding bits that do not hold an unlit dot
    bool any = false;
};

Pictures ReadPictures(std::span<const std::uint8_t> table, const GlyphSet& set) {
    Pictures pictures;
    for (int i = 0; i < kLayoutCount; i += 2) {
        const TableLayout& layout = AllTableLayouts()[static_cast<std::size_t>(i)];
        PackedDots& lit = pictures.dots[static_cast<std::size_t>(i)];
        int litPadding = 0;
        if (!set.Decode(table, layout.scanMode, layout.bitOrder, lit, &litPadding)) {
            continue;
        }
        const int paddingBits =
            static_cast<int>(table.size()) * kDotsPerByte - set.Geometry().Dots();
        pictures.padding[static_cast<std::size_t>(i)] = litPadding;                    // lit = 1
        pictures.padding[static_cast<std::size_t>(i + 1)] = paddingBits - litPadding;  // lit = 0
        pictures.dots[static_cast<std::size_t>(i + 1)] = Inverted(lit);                // lit = 0
        pictures.read[static_cast<std::size_t>(i)] = true;
        pictures.read[static_cast<std::size_t>(i + 1)] = true;
        pictures.any = true;
    }
    return pictures;
}

struct Candidate {
    int layout = 0;       // its place in AllTableLayouts, which is its picture's too
    bool padded = false;  // some padding bit of the table does not hold an unlit dot
    bool named = false;
    std::uint16_t code = 0;
    int distance = 0;
    double score = 0;
    bool hasOddness = false;  // oddness is computed where the score counts it or ties need it
    double oddness = 0;
};

// The readings of the layouts read, in AllTableLayouts order.
struct Readings {
    std::array<Candidate, kLayoutCount> candidates;
    std::size_t count = 0;
};

// The order of readings: those whose padding holds unlit dots first, as EncodeLayout writes
// it (every reading at 16 x 16), then by score. A table read in a mode that is not its own
// puts dots on padding, and its picture, having lost them, looks more like writing than the
// right one to the prior; no count of dots weighs that against the prior at every size.
bool Before(const Candidate& a, const Candidate& b) {
    return a.padded != b.padded ? !a.padded : a.score < b.score;
}

// Turns the readings into distinct interpretations, best first. Equal scores among the first
// three places go to the picture more like upright writing; otherwise equal scores keep the
// list order.
std::vector<Interpretation> Group(const Readings& readings, const Pictures& pictures,
                                  const GlyphSet& set) {
    const auto& layouts = AllTableLayouts();
    const auto pictureOf = [&](const Candidate& c) -> const PackedDots& {
        return pictures.dots[static_cast<std::size_t>(c.layout)];
    };
    struct Entry {
        Candidate reading;
        std::vector<TableLayout> layouts;
    };
    std::vector<Entry> entries;
    entries.reserve(readings.count);
    for (std::size_t i = 0; i < readings.count; ++i) {
        const Candidate& reading = readings.candidates[i];
        const TableLayout& layout = layouts[static_cast<std::size_t>(reading.layout)];
        const auto same = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) {
            return pictureOf(e.reading) == pictureOf(reading);
        });
        if (same != entries.end()) {
            // One picture, read with less padding out of place in this layout: the better
            // reading stands for it.
            if (Before(reading, same->reading)) {
                same->reading = reading;
            }
            same->layouts.push_back(layout);
        } else {
            entries.push_back({reading, {layout}});
        }
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return Before(a.reading, b.reading); });
    // Ties further down keep the list order: only the first places are worth the prior's cost.
    constexpr std::ptrdiff_t kSettledPlaces = 3;
    for (auto run = entries.begin();
         run - entries.begin() < kSettledPlaces && run != entries.end();) {
        const auto end = std::find_if(run, entries.end(), [&](const Entry& e) {
            return e.reading.padded != run->reading.padded || e.reading.score != run->reading.score;
        });
        if (end - run > 1) {
            for (auto e = run; e != end; ++e) {
                if (!e->reading.hasOddness) {
                    e->reading.oddness = set.Oddness(pictureOf(e->reading));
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
        interpretation.picture = UnpackDots(pictureOf(entry.reading));
        interpretation.layouts = std::move(entry.layouts);
        interpretation.named = entry.reading.named;
        interpretation.code = entry.reading.code;
        interpretation.distance = entry.reading.distance;
        interpretation.score = entry.reading.score;
        out.push_back(std::move(interpretation));
    }
    return out;
}

LayoutRanking RankAgainstSet(const Pictures& pictures, const GlyphSet& set) {
    const GlyphGeometry geometry = set.Geometry();
    const int dots = geometry.Dots();
    const int words = WordsOf(geometry);
    // The 12 lit = 1 pictures one after another; those of modes not read stay clear.
    std::array<std::uint64_t, 12 * kMaxPackedWords> lit{};
    for (std::size_t i = 0; i < 12; ++i) {
        if (pictures.read[2 * i]) {
            const auto source = pictures.dots[2 * i].Words();
            std::copy(source.begin(), source.end(),
                      lit.begin() + static_cast<std::ptrdiff_t>(i) * words);
        }
    }
    Nearest nearest;
    Search(set.PackedWords(), lit.data(), words, nearest);
    Readings readings;
    int best = dots;
    for (std::size_t i = 0; i < 12; ++i) {
        if (!pictures.read[2 * i]) {
            continue;
        }
        for (std::size_t inverted = 0; inverted < 2; ++inverted) {
            Candidate& reading = readings.candidates[readings.count++];
            reading.layout = static_cast<int>(2 * i + inverted);
            const int index = inverted == 0 ? nearest.minIndex[i] : nearest.maxIndex[i];
            if (index >= 0) {
                reading.named = true;
                reading.code = set.Glyph(static_cast<std::size_t>(index)).code;
                reading.distance =
                    inverted == 0 ? nearest.minDistance[i] : dots - nearest.maxDistance[i];
            }
            reading.distance += pictures.padding[static_cast<std::size_t>(reading.layout)];
            reading.padded = pictures.padding[static_cast<std::size_t>(reading.layout)] != 0;
            best = std::min(best, reading.distance);
        }
    }
    const double weight = PriorWeight(best, geometry);
    for (std::size_t i = 0; i < readings.count; ++i) {
        Candidate& reading = readings.candidates[i];
        reading.score = reading.distance;
        if (weight > 0) {
            reading.oddness = set.Oddness(pictures.dots[static_cast<std::size_t>(reading.layout)]);
            reading.hasOddness = true;
            reading.score += weight * reading.oddness;
        }
    }
    LayoutRanking ranking;
    ranking.interpretations = Group(readings, pictures, set);
    return ranking;
}

}  // namespace

PackedDots::PackedDots(GlyphGeometry geometry)
    : width_(std::clamp(geometry.width, 1, kMaxGlyphSide)),
      height_(std::clamp(geometry.height, 1, kMaxGlyphSide)),
      wordCount_(WordsOf({width_, height_})) {}

bool operator==(const PackedDots& a, const PackedDots& b) {
    if (a.width_ != b.width_ || a.height_ != b.height_) {
        return false;
    }
    const auto x = a.Words();
    const auto y = b.Words();
    return std::equal(x.begin(), x.end(), y.begin());
}

bool operator<(const PackedDots& a, const PackedDots& b) {
    if (a.width_ != b.width_ || a.height_ != b.height_) {
        return std::pair(a.width_, a.height_) < std::pair(b.width_, b.height_);
    }
    const auto x = a.Words();
    const auto y = b.Words();
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
}

PackedDots PackDots(const DotMatrix& dots) {
    PackedDots out(dots.Geometry());
    std::uint64_t* words = out.Words().data();
    for (int r = 0; r < dots.Height(); ++r) {
        PutRow(words, r, dots.Width(), dots.Row(r));
    }
    return out;
}

DotMatrix UnpackDots(const PackedDots& packed) {
    DotMatrix dots(packed.Geometry());
    const std::uint64_t* words = packed.Words().data();
    const AnySize size{packed.Geometry().width, packed.Geometry().height};
    for (int r = 0; r < dots.Height(); ++r) {
        dots.SetRow(r, RowOf(words, r, size));
    }
    return dots;
}

int DifferingDots(const PackedDots& a, const PackedDots& b) {
    const auto count = [](std::uint64_t x) { return std::popcount(x); };
    return a.WordCount() == kDefaultWords
               ? Distance<kDefaultWords>(a.Words().data(), b.Words().data(), kDefaultWords, count)
               : Distance<0>(a.Words().data(), b.Words().data(), a.WordCount(), count);
}

GlyphSet::GlyphSet(std::vector<CandidateGlyph> glyphs, double priorWeight) {
    if (!glyphs.empty()) {
        geometry_ = glyphs.front().dots.Geometry();
    }
    glyphs_ = std::move(glyphs);
    std::erase_if(glyphs_, [&](const CandidateGlyph& g) { return g.dots.Geometry() != geometry_; });
    dotOf_ = MakeDotMap(geometry_);
    const std::size_t words = static_cast<std::size_t>(WordsOf(geometry_));
    packed_.reserve(glyphs_.size() * words);
    for (const CandidateGlyph& glyph : glyphs_) {
        const PackedDots packed = PackDots(glyph.dots);
        packed_.insert(packed_.end(), packed.Words().begin(), packed.Words().end());
    }
    std::size_t entries = 0;
    for (const PatternShape& shape : kShapes) {
        entries += shape.Entries();
    }
    cost_.resize(entries);
    std::vector<std::uint32_t> counts;
    std::vector<int> regionDots;
    std::size_t base = 0;
    for (const PatternShape& shape : kShapes) {
        counts.assign(shape.Entries(), 0);
        const std::size_t patterns = static_cast<std::size_t>(shape.Patterns());
        regionDots.assign(static_cast<std::size_t>(shape.Regions()), 0);
        for (std::size_t g = 0; g < glyphs_.size(); ++g) {
            ForEachPatternAt(shape, packed_.data() + g * words, geometry_,
                             [&](int region, unsigned pattern) {
                                 ++counts[static_cast<std::size_t>(region) * patterns + pattern];
                             });
        }
        {
            const std::uint64_t clear[kMaxPackedWords] = {};
            ForEachPatternAt(shape, clear, geometry_, [&](int region, unsigned) {
                ++regionDots[static_cast<std::size_t>(region)];
            });
        }
        // Add-half smoothing: a pattern never seen in a region costs as if seen half a time.
        constexpr double kSmoothing = 0.5;
        const double scale = priorWeight * shape.weight;
        for (std::size_t region = 0; region < regionDots.size(); ++region) {
            // Every dot of the region in every glyph is one pattern counted there.
            const double total = static_cast<double>(glyphs_.size()) * regionDots[region] +
                                 kSmoothing * static_cast<double>(patterns);
            const float unseen = static_cast<float>(-std::log(kSmoothing / total) * scale);
            for (std::size_t at = region * patterns; at < (region + 1) * patterns; ++at) {
                cost_[base + at] =
                    counts[at] == 0
                        ? unseen
                        : static_cast<float>(-std::log((counts[at] + kSmoothing) / total) * scale);
            }
        }
        base += shape.Entries();
    }
}

bool GlyphSet::Decode(std::span<const std::uint8_t> table, ScanMode scanMode, BitOrder bitOrder,
                      PackedDots& picture, int* litPadding) const {
    const int mode = static_cast<int>(scanMode);
    if (mode < 0 || mode >= kScanModeCount ||
        table.size() != static_cast<std::size_t>(TableBytes(geometry_, scanMode))) {
        return false;
    }
    const auto& dotOf = dotOf_[static_cast<std::size_t>(mode)];
    PackedDots out(geometry_);
    std::uint64_t* words = out.Words().data();
    int padding = 0;
    for (std::size_t p = 0; p < table.size(); ++p) {
        unsigned value = table[p];
        while (value != 0) {
            const int bit = std::countr_zero(value);
            value &= value - 1;
            const int msbBit = bitOrder == BitOrder::kMsbFirst ? bit : 7 - bit;
            const int dot = dotOf[p * kDotsPerByte + static_cast<std::size_t>(msbBit)];
            if (dot != kNoDot) {
                words[dot >> 6] |= std::uint64_t{1} << (dot & 63);
            } else {
                ++padding;
            }
        }
    }
    picture = out;
    if (litPadding != nullptr) {
        *litPadding = padding;
    }
    return true;
}

double GlyphSet::Oddness(const PackedDots& picture) const {
    double cost = 0;
    std::size_t base = 0;
    for (const PatternShape& shape : kShapes) {
        const float* table = cost_.data() + base;
        const std::size_t patterns = static_cast<std::size_t>(shape.Patterns());
        ForEachPatternAt(shape, picture.Words().data(), picture.Geometry(),
                         [&](int region, unsigned pattern) {
                             cost += table[static_cast<std::size_t>(region) * patterns + pattern];
                         });
        base += shape.Entries();
    }
    return cost;
}

LayoutRanking RankLayouts(std::span<const std::uint8_t> table, const GlyphSet& set) {
    const Pictures pictures = ReadPictures(table, set);
    if (!pictures.any) {
        return {};
    }
    return RankAgainstSet(pictures, set);
}

LayoutRanking RankLayouts(std::span<const std::uint8_t> table, const GlyphSet& set,
                          const CandidateGlyph& known) {
    const Pictures pictures = ReadPictures(table, set);
    if (!pictures.any) {
        return {};
    }
    Readings readings;
    int closest = std::numeric_limits<int>::max();
    if (known.dots.Geometry() == set.Geometry()) {
        const PackedDots glyph = PackDots(known.dots);
        for (int i = 0; i < kLayoutCount; ++i) {
            if (!pictures.read[static_cast<std::size_t>(i)]) {
                continue;
            }
            Candidate& reading = readings.candidates[readings.count++];
            reading.layout = i;
            reading.named = true;
            reading.code = known.code;
            reading.distance = DifferingDots(pictures.dots[static_cast<std::size_t>(i)], glyph) +
                               pictures.padding[static_cast<std::size_t>(i)];
            reading.padded = pictures.padding[static_cast<std::size_t>(i)] != 0;
            reading.score = reading.distance;  // within reach, the prior only settles ties
            closest = std::min(closest, reading.distance);
        }
    }
    if (closest > kKnownGlyphReach) {
        LayoutRanking ranking = RankAgainstSet(pictures, set);
        ranking.searchedWholeSet = true;
        return ranking;
    }
    LayoutRanking ranking;
    ranking.interpretations = Group(readings, pictures, set);
    return ranking;
}

}  // namespace kestrova
