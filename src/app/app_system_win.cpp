#include "app_system.h"

#include <QByteArray>
#include <QtGlobal>

namespace kestrova {

void ChooseWindowPlatform() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "windows:fontengine=freetype");
    }
}

bool DisplayMissing(int /*argc*/, char* /*argv*/[]) {
    return false;  // the desktop is always there
}

void SetProgramIcon() {}

void ChooseHeapPolicy() {}

void ReleaseFreeHeap() {}

EarlyFontConfiguration::EarlyFontConfiguration() = default;

}  // namespace kestrova
