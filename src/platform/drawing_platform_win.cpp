#include <QByteArray>

#include "platform/drawing_platform.h"

namespace kestrova::platform {

// Whatever QT_QPA_PLATFORM says: the Windows build has no other platform.
void ChooseDrawingPlatform() {
    qputenv("QT_QPA_PLATFORM", "windows:fontengine=freetype");
}

}  // namespace kestrova::platform
