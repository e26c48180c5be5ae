#include "app_system.h"

#include <QApplication>
#include <QByteArray>
#include <QByteArrayList>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QtGlobal>
#include <cstring>

namespace kestrova {

void ChooseWindowPlatform() {}

bool DisplayMissing(int argc, char* argv[]) {
    if (!qEnvironmentVariableIsEmpty("DISPLAY") ||
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        return false;
    }
    QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) {
            platform = argv[i + 1];
        }
    }
    if (platform.isEmpty()) {
        return true;  // Qt's default here is xcb, or wayland in a Wayland session
    }
    // A list such as "wayland;xcb" is tried in turn; one that needs no display is enough.
    for (const QByteArray& entry : platform.split(';')) {
        const QByteArray name = entry.split(':').constFirst().trimmed();
        if (!name.isEmpty() && name != "xcb" && !name.startsWith("wayland")) {
            return false;
        }
    }
    return true;
}

void SetProgramIcon() {
    // Each size read as PNG, the format named and not detected, so that no image format
    // plugin is loaded to be asked what the file is.
    QIcon icon;
    for (const QString& size : QStringLiteral(KESTROVA_ICON_SIZES).split(QLatin1Char(','))) {
        QImageReader reader(QStringLiteral(":/kestrova-%1.png").arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (!image.isNull()) {
            icon.addPixmap(QPixmap::fromImage(image));
        }
    }
    QApplication::setWindowIcon(icon);
}

}  // namespace kestrova
