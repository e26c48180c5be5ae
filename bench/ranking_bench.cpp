// Reading a table back: the 24 layouts of one table ranked against the whole glyph set, and
// against one known character's glyph.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "ranking_glyphs.h"
#include "table/layout_ranking.h"

namespace kestrova::bench {
namespace {

struct RankingFixture {
    std::vector<CandidateGlyph> glyphs;
    std::unique_ptr<GlyphSet> set;
    // Tables of every 97th glyph, each in a layout of its own, and the glyph they hold.
    std::vector<GlyphTable> tables;
    std::vector<CandidateGlyph> known;
    // The same glyphs with 30 dots flipped (45 at 24 x 24): no layout comes near a glyph, as with a
    // table from another face, so the prior is weighed for all 24 pictures.
    std::vector<GlyphTable> foreignTables;
};

// Made once per run and size, outside the timing: the library read, the ASCII glyphs drawn,
// both scaled to the size where it is not 16 x 16, the prior learned.
RankingFixture MakeFixture(GlyphGeometry geometry) {
    RankingFixture f;
    f.glyphs = LibraryGlyphs(BuiltLibraryPath());
    if (f.glyphs.empty()) {
        return f;
    }
    const std::vector<CandidateGlyph> ascii = AsciiGlyphs();
    f.glyphs.insert(f.glyphs.end(), ascii.begin(), ascii.end());
    if (geometry != kGlyph) {
        for (CandidateGlyph& glyph : f.glyphs) {
            glyph.dots = Scaled(glyph.dots, geometry);
        }
    }
    f.set = std::make_unique<GlyphSet>(f.glyphs);
    // As many flips as at 16 x 16 for each of the dots' side: 30 there, 45 at 24 x 24.
    const int flips = 30 * geometry.height / kGlyphHeight;
    std::mt19937 random(97);
    for (std::size_t g = 0; g < f.glyphs.size(); g += 97) {
        const TableLayout& layout = AllTableLayouts()[random() % kLayoutCount];
        f.tables.push_back(EncodeLayout(f.glyphs[g].dots, layout));
        f.known.push_back(f.glyphs[g]);
        DotMatrix edited = f.glyphs[g].dots;
        for (int i = 0; i < flips; ++i) {
            const int dot = static_cast<int>((g * 7 + static_cast<std::size_t>(i) * 37) %
                                             static_cast<std::size_t>(geometry.Dots()));
            edited.ToggleDot(dot / geometry.width, dot % geometry.width);
        }
        f.foreignTables.push_back(EncodeLayout(edited, layout));
    }
    return f;
}

const RankingFixture& Fixture(int size) {
    if (size == kGlyphHeight) {
        static const RankingFixture fixture = MakeFixture(kGlyph);
        return fixture;
    }
    static const RankingFixture fixture = MakeFixture(FullWidthGlyph(24));
    return fixture;
}

// known:0 against the whole set, known:1 against the character's own glyph; foreign:1 with
// tables that no glyph comes near. `size` dots a side: 16, or the library scaled to 24.
void RankLayoutsCase(benchmark::State& state, int size) {
    const bool withKnown = state.range(0) != 0;
    const bool foreign = state.range(1) != 0;
    const RankingFixture& f = Fixture(size);
    if (!f.set) {
        state.SkipWithError("no glyph library was built");
        return;
    }
    const auto& tables = foreign ? f.foreignTables : f.tables;
    std::size_t next = 0;
    std::size_t wrong = 0;
    for (auto _ : state) {
        const std::size_t i = next;
        next = (next + 1) % tables.size();
        LayoutRanking ranking =
            withKnown ? RankLayouts(tables[i], *f.set, f.known[i]) : RankLayouts(tables[i], *f.set);
        if (!foreign && ranking.interpretations.front().distance != 0) {
            ++wrong;
        }
        if (foreign && withKnown && !ranking.searchedWholeSet) {
            ++wrong;
        }
        benchmark::DoNotOptimize(ranking);
    }
    if (wrong != 0) {
        state.SkipWithError("a table was not read as it should be");
        return;
    }
    state.counters["glyphs"] = static_cast<double>(f.set->Size());
}

void BM_RankLayouts(benchmark::State& state) {
    RankLayoutsCase(state, kGlyphHeight);
}
BENCHMARK(BM_RankLayouts)
    ->ArgNames({"known", "foreign"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// The same glyphs scaled to 24 x 24: nine words a glyph where 16 x 16 takes four.
void BM_RankLayouts24(benchmark::State& state) {
    RankLayoutsCase(state, 24);
}
BENCHMARK(BM_RankLayouts24)
    ->ArgNames({"known", "foreign"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// Learning the prior and packing the set: what a program pays once before its first ranking.
void BuildGlyphSetCase(benchmark::State& state, int size) {
    const RankingFixture& f = Fixture(size);
    if (!f.set) {
        state.SkipWithError("no glyph library was built");
        return;
    }
    for (auto _ : state) {
        GlyphSet set(f.glyphs);
        benchmark::DoNotOptimize(set);
    }
}

void BM_BuildGlyphSet(benchmark::State& state) {
    BuildGlyphSetCase(state, kGlyphHeight);
}
BENCHMARK(BM_BuildGlyphSet)->Unit(benchmark::kMillisecond);

void BM_BuildGlyphSet24(benchmark::State& state) {
    BuildGlyphSetCase(state, 24);
}
BENCHMARK(BM_BuildGlyphSet24)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrova::bench
