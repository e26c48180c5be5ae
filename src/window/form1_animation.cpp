#include "table/table_generator.h"
#include "window/form1.h"

namespace kestrova {

void Form1::CmdLook_Click() {
    anim.animCountA = 0;
    anim.animCountB = 0;
    const std::uint32_t unlit = UnlitColor(palette, colorIndex);
    for (int i = 0; i < kCellCount; ++i) {
        picFrame->SetFillColor(i, unlit);
    }
    StartAnimation(anim, SelectedScanMode());
    Timer1->setInterval(kAnimationIntervalMs);
    Timer1->start();
}

void Form1::Timer1_Timer() {
    const int cell = AnimationTick(anim);
    if (cell >= 0) {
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
