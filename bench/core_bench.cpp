// The core alone: the table generators and the library reader.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_support.h"
#include "glyph/glyph_library.h"
#include "table/table_generator.h"
#include "table/table_layout.h"

namespace kestrova::bench {
namespace {

std::vector<std::string> Folders() {
    return {LibraryFolder().toStdString()};
}

// A glyph with ink in every row and column.
DotMatrix SampleGlyph() {
    GlyphRecord record{};
    for (std::size_t i = 0; i < record.size(); ++i) {
        record[i] = static_cast<std::uint8_t>(0x5A ^ (i * 37));
    }
    DotMatrix dots;
    UnpackRecord(record, dots);
    return dots;
}

// Each generator, by scan mode and syntax: the 32 bytes as table text.
void BM_Generator(benchmark::State& state) {
    const ScanMode mode = ScanModeAt(static_cast<int>(state.range(0)));
    const auto syntax = static_cast<OutputSyntax>(state.range(1));
    const DotMatrix dots = SampleGlyph();
    for (auto _ : state) {
        std::string text = EncodeScanMode(dots, syntax, mode);
        benchmark::DoNotOptimize(text);
    }
    state.SetLabel(ScanModeCaption(mode));
}
BENCHMARK(BM_Generator)->ArgNames({"mode", "syntax"})->ArgsProduct({{0, 1, 2, 3, 4, 5}, {1, 2}});

// The extract of the window in any layout: the 32 bytes in the scan mode, bit order and
// polarity, then the table text, for every layout in C51.
void BM_ExtractInLayout(benchmark::State& state) {
    const TableLayout layout = AllTableLayouts().at(static_cast<std::size_t>(state.range(0)));
    const DotMatrix dots = SampleGlyph();
    for (auto _ : state) {
        std::string text = FormatTable(EncodeLayout(dots, layout), OutputSyntax::kC51);
        benchmark::DoNotOptimize(text);
    }
    state.SetLabel(std::string(ScanModeCaption(layout.scanMode)) + " " +
                   BitOrderShortName(layout.bitOrder) + " " + PolarityShortName(layout.polarity));
}
BENCHMARK(BM_ExtractInLayout)->ArgName("layout")->DenseRange(0, kLayoutCount - 1);

// One library read: find the file, open it, read one record, close it, unpack the dots.
void BM_LibraryRead(benchmark::State& state) {
    const std::vector<std::string> folders = Folders();
    DotMatrix dots;
    for (auto _ : state) {
        const LibraryOutcome outcome = LoadLibraryGlyph("\xB0\xA1", folders, dots);
        if (outcome.status != LibraryStatus::Loaded) {
            state.SkipWithError("the library glyph did not load");
            return;
        }
        benchmark::DoNotOptimize(dots);
    }
}
BENCHMARK(BM_LibraryRead)->Unit(benchmark::kMicrosecond);

// Every GB2312 character to C51 text with the core: one library read and one
// "AB CD" table per character, as the window's reader does it, lines joined by CR LF.
void BM_AllGb2312ToC51(benchmark::State& state) {
    const std::vector<std::string> folders = Folders();
    const std::vector<DoubleByte> characters = Gb2312Characters();
    std::size_t size = 0;
    for (auto _ : state) {
        std::string out;
        out.reserve(characters.size() * 200);
        DotMatrix dots;
        for (const DoubleByte& c : characters) {
            const char text[2] = {static_cast<char>(c.lead), static_cast<char>(c.trail)};
            if (LoadLibraryGlyph(std::string_view(text, 2), folders, dots).status !=
                LibraryStatus::Loaded) {
                state.SkipWithError("a GB2312 character did not load");
                return;
            }
            out += EncodeScanMode(dots, OutputSyntax::kC51, ScanMode::kModeABCD);
            out += "\r\n";
        }
        size = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.counters["characters"] = static_cast<double>(characters.size());
    state.counters["output_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_AllGb2312ToC51)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrova::bench
