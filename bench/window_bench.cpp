// The window's answers to keystrokes and clicks, through the real Form1 on the offscreen
// platform. "Paint" means the event loop's flush after the handler: the backing store repaints
// every widget region that the handler marked dirty and flushes it, as it does on a desktop.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPaintEvent>
#include <QRegion>
#include <QTest>

#include "bench_support.h"
#include "render/glyph_renderer.h"
#include "window/form1.h"

namespace kestrova::bench {
namespace {

const QString kAh = QString::fromUtf8("啊");  // B0 A1, from the library
const QString kA = QStringLiteral("A");       // drawn on the canvas and sampled

// A started window that reads the benchmark library, at 16 x 16 or, from the built libraries of
// that size, at another size.
class BenchWindow {
  public:
    explicit BenchWindow(int size = kGlyphHeight) {
        form.libraryFolders = {LibraryFolder()};
        if (size != kGlyphHeight) {
            form.libraryFolders.prepend(QString::fromUtf8(KESTROVA_BUILT_LIBRARY_DIR));
        }
        form.Load();
        form.SelectGlyphSize(size, false);
        Flush();
    }

    // Types one character into the input box as a person would, replacing what it holds.
    void Type(const QString& ch) {
        form.txtInput->setFocus();
        form.txtInput->selectAll();
        QTest::sendKeyEvent(QTest::Click, form.txtInput, Qt::Key_unknown, ch, Qt::NoModifier);
    }

    // Runs the event loop once: posted update requests are painted and flushed.
    static void Flush() { QCoreApplication::processEvents(); }

    Form1 form;
};

// Counts the paint events of a widget and the region they covered.
class PaintRecorder : public QObject {
  public:
    explicit PaintRecorder(QWidget* widget) : widget_(widget) { widget->installEventFilter(this); }
    ~PaintRecorder() override { widget_->removeEventFilter(this); }
    PaintRecorder(const PaintRecorder&) = delete;
    PaintRecorder& operator=(const PaintRecorder&) = delete;

    void Reset() {
        paints = 0;
        region = QRegion();
    }

    int paints = 0;
    QRegion region;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget_ && event->type() == QEvent::Paint) {
            ++paints;
            region += static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }

  private:
    QWidget* widget_;
};

bool Broken(benchmark::State& state) {
    if (MessageCount() != 0) {
        state.SkipWithError("the window raised a message box");
        return true;
    }
    return false;
}

// The keystroke with the most glyph loads: a character of the other kind than the one
// before it flips both " 加宽" and " 粗体", and each flip, like the keystroke itself, loads
// the glyph again: four loads, with the repaint of everything they changed.
void BM_Keystroke(benchmark::State& state, const QString& before, const QString& typed) {
    BenchWindow w(state.range(0) != 0 ? static_cast<int>(state.range(0)) : kGlyphHeight);
    PaintRecorder grid(w.form.picFrame);
    int loads = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w.Type(before);
        BenchWindow::Flush();
        w.form.glyphLoads = 0;
        grid.Reset();
        state.ResumeTiming();

        w.Type(typed);
        BenchWindow::Flush();
        loads = w.form.glyphLoads;
    }
    if (Broken(state)) {
        return;
    }
    if (loads != 4 || grid.paints == 0) {
        state.SkipWithError("not the four-load keystroke, or the grid was not repainted");
        return;
    }
    state.counters["glyph_loads"] = loads;
    state.counters["grid_paints"] = grid.paints;
}
// size 0 is the designed window at start-up; 12, 24 and 32 the window after 选项 → 点阵大小,
// its glyphs from the built HZK12.dat and HZK24.dat or drawn at 32.
BENCHMARK_CAPTURE(BM_Keystroke, SingleByteAfterDoubleByte, kAh, kA)
    ->ArgName("size")
    ->Arg(0)
    ->Arg(12)
    ->Arg(24)
    ->Arg(32)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Keystroke, DoubleByteAfterSingleByte, kA, kAh)
    ->ArgName("size")
    ->Arg(0)
    ->Arg(12)
    ->Arg(24)
    ->Arg(32)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A change of size with a character in the input box, through the menu's item: the glyph
// reloaded at the new size, the grid laid out again and painted. The window goes between 16
// and the size given, each iteration one change.
void BM_SizeChange(benchmark::State& state) {
    const int other = static_cast<int>(state.range(0));
    BenchWindow w;
    w.form.libraryFolders.prepend(QString::fromUtf8(KESTROVA_BUILT_LIBRARY_DIR));
    w.Type(kAh);
    BenchWindow::Flush();
    bool atOther = false;
    for (auto _ : state) {
        w.form.SelectGlyphSize(atOther ? kGlyphHeight : other, false);
        BenchWindow::Flush();
        atOther = !atOther;
    }
    if (Broken(state)) {
        return;
    }
    if (w.form.dots.Width() != (atOther ? other : kGlyphHeight)) {
        state.SkipWithError("the size did not change");
    }
}
BENCHMARK(BM_SizeChange)
    ->ArgName("to")
    ->Arg(12)
    ->Arg(24)
    ->Arg(32)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One glyph load: the canvas drawing and, for a library glyph, the file read, or, for a
// drawn one, the 1,024-point sampling; then RefreshDotGrid. The same glyph each time, so the
// grid marks no cell: this is the load without its repaint.
void BM_ShowGlyph(benchmark::State& state, const QString& text) {
    BenchWindow w;
    w.Type(text);
    BenchWindow::Flush();
    for (auto _ : state) {
        w.form.ShowGlyph(w.form.picOutput->Surface(), text);
    }
    BenchWindow::Flush();
    Broken(state);
}
BENCHMARK_CAPTURE(BM_ShowGlyph, Library, kAh)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ShowGlyph, Sampled, kA)->Unit(benchmark::kMicrosecond)->UseRealTime();

// One character drawn and sampled at a size outside the window, as the tools draw it: the canvas
// cleared, "A" printed wide and bold, then the 2 x 2 vote over the whole lattice (1,024 points
// at 16 dots, 4,096 at 32). The font is made before the loop, as a run makes it once a style.
void BM_DrawGlyph(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    GlyphRenderer renderer;
    RenderStyle style;
    style.wide = true;
    int lit = 0;
    for (auto _ : state) {
        const std::optional<DotMatrix> dots = renderer.Draw(kA, style, FullWidthGlyph(size));
        lit = dots ? dots->LitCount() : 0;
        benchmark::DoNotOptimize(lit);
    }
    if (lit * 8 < size * size) {
        state.SkipWithError("the drawn glyph has too little ink");
    }
}
BENCHMARK(BM_DrawGlyph)
    ->ArgName("size")
    ->Arg(16)
    ->Arg(32)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// RefreshDotGrid after an inversion, which changes every cell: 256 fill colours and 256
// cell updates. withPaint adds the flush that repaints them.
void BM_RefreshDotGrid(benchmark::State& state) {
    const bool withPaint = state.range(0) != 0;
    const int size = static_cast<int>(state.range(1));
    BenchWindow w(size);
    w.Type(kAh);
    BenchWindow::Flush();
    PaintRecorder grid(w.form.picFrame);
    int updates = 0;
    for (auto _ : state) {
        state.PauseTiming();
        BenchWindow::Flush();
        w.form.dots.InvertDots();
        w.form.picFrame->TakeUpdateCount();
        grid.Reset();
        state.ResumeTiming();

        w.form.RefreshDotGrid();
        if (withPaint) {
            BenchWindow::Flush();
        }
        updates = w.form.picFrame->TakeUpdateCount();
    }
    if (Broken(state)) {
        return;
    }
    if (updates != size * size || (withPaint && grid.paints != 1)) {
        state.SkipWithError("the refresh did not update every cell, or did not paint once");
        return;
    }
    state.counters["cell_updates"] = updates;
    if (withPaint) {
        state.counters["grid_paints"] = grid.paints;
        state.counters["painted_rects"] = static_cast<double>(grid.region.rectCount());
    }
}
// At 16 x 16 and at 32 x 32, four times the cells.
BENCHMARK(BM_RefreshDotGrid)
    ->ArgNames({"paint", "size"})
    ->ArgsProduct({{0, 1}, {16, 32}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// One animation tick with its paint. Each tick must update one cell and repaint exactly that
// cell's rectangle: the counters give the updates per tick and the share of ticks whose
// painted region was one cell's rectangle.
void BM_AnimationTick(benchmark::State& state) {
    BenchWindow w;
    PaintRecorder grid(w.form.picFrame);
    const auto restart = [&] {
        w.form.CmdLook_Click();
        w.form.Timer1->stop();  // ticks come from the loop below, not from the clock
        BenchWindow::Flush();
        w.form.picFrame->TakeUpdateCount();
    };
    restart();
    int ticks = 0;
    long long updates = 0;
    int oneCellTicks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (ticks % kCellCount == 0) {
            restart();  // a pass lights 256 cells; later ticks would light nothing
        }
        const int cell = ticks % kCellCount;  // "AB CD" lights the cells in index order
        grid.Reset();
        state.ResumeTiming();

        w.form.Timer1_Timer();
        BenchWindow::Flush();

        state.PauseTiming();
        updates += w.form.picFrame->TakeUpdateCount();
        if (grid.paints == 1 && grid.region == QRegion(w.form.picFrame->CellRect(cell))) {
            ++oneCellTicks;
        }
        ++ticks;
        state.ResumeTiming();
    }
    if (Broken(state)) {
        return;
    }
    state.counters["updates_per_tick"] = static_cast<double>(updates) / ticks;
    state.counters["one_cell_paints"] = static_cast<double>(oneCellTicks) / ticks;
    if (updates != ticks || oneCellTicks != ticks) {
        state.SkipWithError("a tick repainted more than its cell");
    }
}
BENCHMARK(BM_AnimationTick)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A window made, started and painted, then closed: the window's own share of the start-up,
// with and without the menu bar (menu_bar:1, :0). The process's first window also pays for
// fonts and styles that later ones find ready; kestrova-startup-compare measures that part.
void BM_StartWindow(benchmark::State& state) {
    const bool withMenuBar = state.range(0) != 0;
    for (auto _ : state) {
        Form1 form(nullptr, withMenuBar);
        form.libraryFolders = {LibraryFolder()};
        form.Load();
        BenchWindow::Flush();
        if ((form.Menu() != nullptr) != withMenuBar || !form.isVisible()) {
            state.SkipWithError("the window was not made as asked");
            return;
        }
    }
    Broken(state);
}
BENCHMARK(BM_StartWindow)
    ->ArgName("menu_bar")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace kestrova::bench
