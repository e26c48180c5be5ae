#include <QByteArray>

#include "platform/drawing_platform.h"

namespace kestrova::platform {

void ChooseDrawingPlatform() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
}

}  // namespace kestrova::platform
