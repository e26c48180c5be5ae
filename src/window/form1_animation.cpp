#include "table/table_generator.h"
#include "table/table_layout.h"
#include "window/form1.h"

namespace kestrova {

void Form1::CmdLook_Click() {
    anim.animCountA = 0;
    anim.animCountB = 0;
    const std::uint32_t unlit = UnlitColor(palette, colorIndex);
    for (int i = 0; i < picFrame->CellCount(); ++i) {
        picFrame->SetFillColor(i, unlit);
    }
    StartAnimation(anim, SelectedScanMode());
    // The designed grid keeps its counters; a grid of another size walks the dots in the
    // order the scan mode packs them at that size.
    animOrder_.clear();
    if (gridGeometry_ != kGlyph) {
        animOrder_ = ScanOrder(gridGeometry_, SelectedScanMode());
    }
    Timer1->setInterval(kAnimationIntervalMs);
    Timer1->start();
}

void Form1::Timer1_Timer() {
    int cell = -1;
    if (animOrder_.empty()) {
        cell = AnimationTick(anim);
    } else {
        // One pass lights every cell once, then the next pass begins.
        const auto step = static_cast<std::size_t>(anim.animCountB);
        cell = step < animOrder_.size() ? animOrder_[step] : -1;
        anim.animCountB = step + 1 < animOrder_.size() ? anim.animCountB + 1 : 0;
    }
    if (cell >= 0 && cell < picFrame->CellCount()) {
        // The pair is looked up at every paint, so a change of pair shows at the next tick.
        picFrame->SetFillColor(cell, LitColor(palette, colorIndex));
    }
}

void Form1::StopAnimation() {
    Timer1->setInterval(0);
    Timer1->stop();
    ResetAnimationCounters(anim);
}

}  // namespace kestrova
