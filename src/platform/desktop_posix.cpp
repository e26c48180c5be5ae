#include <QFile>

#include "platform/desktop.h"

namespace kestrova::platform {

std::string LocalFileName(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

}  // namespace kestrova::platform
