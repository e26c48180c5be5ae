#include "platform/desktop.h"

namespace kestrova::platform {

std::string LocalFileName(const QString& path) {
    return path.toStdString();
}

}  // namespace kestrova::platform
