// Reading a table back in the window: what its first use costs (the candidate set made: the
// library read in one go, the ASCII characters drawn, the prior learned) and what each opening
// of the dialog costs after that (the glyph of the input box's character loaded, the table
// ranked, its pictures laid out and painted).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QListWidget>
#include <filesystem>
#include <string>
#include <vector>

#include "ranking_glyphs.h"
#include "render/candidate_glyphs.h"
#include "window/read_table_dialog.h"

namespace kestrova::bench {
namespace {

std::vector<std::string> BuiltLibraryFolders() {
    const std::string path = BuiltLibraryPath();
    if (path.empty() || !std::filesystem::is_regular_file(path)) {
        return {};
    }
    return {std::filesystem::path(path).parent_path().string()};
}

void BM_ReadTableFirstUse(benchmark::State& state) {
    const std::vector<std::string> folders = BuiltLibraryFolders();
    if (folders.empty()) {
        state.SkipWithError("no glyph library was built");
        return;
    }
    std::size_t glyphs = 0;
    for (auto _ : state) {
        CandidateSetCache cache;
        glyphs = cache.Get(folders, RealLibraryFiles()).Size();
        benchmark::DoNotOptimize(glyphs);
    }
    state.counters["glyphs"] = static_cast<double>(glyphs);
}
BENCHMARK(BM_ReadTableFirstUse)->Unit(benchmark::kMillisecond)->UseRealTime();

// known:1 with 啊 in the input box, known:0 with the box empty.
void BM_ReadTableDialog(benchmark::State& state) {
    const bool withKnown = state.range(0) != 0;
    const std::vector<std::string> folders = BuiltLibraryFolders();
    if (folders.empty()) {
        state.SkipWithError("no glyph library was built");
        return;
    }
    CandidateSetCache cache;
    const GlyphSet& set = cache.Get(folders, RealLibraryFiles());
    const QString ah = QString::fromUtf8("啊");
    const KnownGlyph known = LoadKnownGlyph(ah, InputBoxStyle(ah), folders);
    if (!known.glyph) {
        state.SkipWithError("no glyph for the known character");
        return;
    }
    ParsedTable table;
    table.bytes = EncodeLayout(
        known.glyph->dots, {ScanMode::kModeColumnsSplit, BitOrder::kLsbFirst, Polarity::kLitIsOne});
    int pictures = 0;
    for (auto _ : state) {
        ReadTableSource source;
        source.set = &set;
        if (withKnown) {
            source.known = LoadKnownGlyph(ah, InputBoxStyle(ah), folders).glyph;
            source.knownText = ah;
        }
        ReadTableDialog dialog(nullptr, {table}, source);
        dialog.show();
        QCoreApplication::processEvents();  // laid out and painted
        pictures = dialog.PictureList()->count();
        dialog.hide();
    }
    state.counters["pictures"] = pictures;
}
BENCHMARK(BM_ReadTableDialog)
    ->ArgName("known")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace kestrova::bench
