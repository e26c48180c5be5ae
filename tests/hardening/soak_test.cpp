// A long session of style changes and keystrokes: one rendering font stays alive throughout
// and the process does not grow.

#include <QFile>

#include "hardening_fixture.h"
#include "platform/gdi.h"

#if defined(__SANITIZE_ADDRESS__)
#define KESTROVA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTROVA_ASAN 1
#endif
#endif

namespace kestrova {
namespace {

// The resident set size in kB, from /proc/self/status; -1 when it cannot be read.
long ResidentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLong();
        }
    }
    return -1;
}

using SoakTest = HardeningTest;

TEST_F(SoakTest, StyleChangesAndKeystrokesKeepOneFontAndBoundedMemory) {
    constexpr int kSteps = 10000;
    constexpr int kWarmUp = 500;
    constexpr long kGrowthBoundKb = 8 * 1024;
    QCheckBox* const boxes[] = {form->chkWH, form->chkBold, form->chkItalic, form->chkUnderline,
                                form->chkStrikeThrough};
    const QString typed = QStringLiteral("AgW#%@8jQ&");
    long residentAfterWarmUp = -1;
    for (int step = 0; step < kSteps; ++step) {
        if (step == kWarmUp) {
            residentAfterWarmUp = ResidentKb();
        }
        if (step % 2 == 0) {
            Type(typed.mid((step / 2) % typed.size(), 1));  // a single-byte character
        } else {
            QCheckBox* box = boxes[(step / 2) % 5];
            Click(box, Qt::LeftButton, QPoint(6, box->height() / 2));
        }
        ASSERT_EQ(platform::LiveFontCount(), 1) << "after step " << step;
        ASSERT_EQ(platform::SelectedObject(form->renderFont.hCanvasDC),
                  form->renderFont.hRenderFont)
            << "after step " << step;
    }
    EXPECT_EQ(platform::LiveDeviceContextCount(), 1);
    EXPECT_GT(form->glyphLoads, kSteps);  // the style changes did redraw
#ifndef KESTROVA_ASAN
    // LeakSanitizer checks for leaks in the asan build, whose allocator keeps freed memory
    // aside and so grows by design.
    ASSERT_GT(residentAfterWarmUp, 0);
    EXPECT_LT(ResidentKb() - residentAfterWarmUp, kGrowthBoundKb);
#else
    static_cast<void>(residentAfterWarmUp);
    static_cast<void>(kGrowthBoundKb);
#endif
    form.reset();
    EXPECT_EQ(platform::LiveFontCount(), 0);
    EXPECT_EQ(platform::LiveDeviceContextCount(), 0);
}

}  // namespace
}  // namespace kestrova
