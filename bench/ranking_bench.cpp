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
    // The same glyphs with 30 dots flipped: no layout comes near a glyph, as with a table from
    // another face, so the prior is weighed for all 24 pictures.
    std::vector<GlyphTable> foreignTables;
};

// Made once per run, outside the timing: the library read, the ASCII glyphs drawn, the prior
// learned.
const RankingFixture& Fixture() {
    static const RankingFixture fixture = [] {
        RankingFixture f;
        f.glyphs = LibraryGlyphs(BuiltLibraryPath());
        if (f.glyphs.empty()) {
            return f;
        }
        const std::vector<CandidateGlyph> ascii = AsciiGlyphs();
        f.glyphs.insert(f.glyphs.end(), ascii.begin(), ascii.end());
        f.set = std::make_unique<GlyphSet>(f.glyphs);
        std::mt19937 random(97);
        for (std::size_t g = 0; g < f.glyphs.size(); g += 97) {
            const TableLayout& layout = AllTableLayouts()[random() % kLayoutCount];
            f.tables.push_back(EncodeLayout(f.glyphs[g].dots, layout));
            f.known.push_back(f.glyphs[g]);
            DotMatrix edited = f.glyphs[g].dots;
            for (int i = 0; i < 30; ++i) {
                const int dot =
                    static_cast<int>((g * 7 + static_cast<std::size_t>(i) * 37) % kGlyphDots);
                edited.ToggleDot(dot / kGlyphWidth, dot % kGlyphWidth);
            }
            f.foreignTables.push_back(EncodeLayout(edited, layout));
        }
        return f;
    }();
    return fixture;
}

// known:0 against the whole set, known:1 against the character's own glyph; foreign:1 with
// tables that no glyph comes near.
void BM_RankLayouts(benchmark::State& state) {
    const bool withKnown = state.range(0) != 0;
    const bool foreign = state.range(1) != 0;
    const RankingFixture& f = Fixture();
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
BENCHMARK(BM_RankLayouts)
    ->ArgNames({"known", "foreign"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// Learning the prior and packing the set: what a program pays once before its first ranking.
void BM_BuildGlyphSet(benchmark::State& state) {
    const RankingFixture& f = Fixture();
    if (!f.set) {
        state.SkipWithError("no glyph library was built");
        return;
    }
    for (auto _ : state) {
        GlyphSet set(f.glyphs);
        benchmark::DoNotOptimize(set);
    }
}
BENCHMARK(BM_BuildGlyphSet)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrova::bench
