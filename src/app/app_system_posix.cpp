#include "app_system.h"

#include "icon_pictures.h"

#include <QApplication>
#include <QByteArray>
#include <QByteArrayList>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QtGlobal>
#include <cstring>

#include <fontconfig/fontconfig.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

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
    // The pictures are pixels already: no picture is decoded and no image format plugin is
    // asked what a file holds. The images only point at the program's own pixels until the
    // pixmaps copy them.
    QIcon icon;
    for (const IconPicture& picture : IconPictures()) {
        const QImage image(reinterpret_cast<const uchar*>(picture.pixels), picture.width,
                           picture.height, picture.width * 4, QImage::Format_ARGB32_Premultiplied);
        icon.addPixmap(QPixmap::fromImage(image));
    }
    QApplication::setWindowIcon(icon);
}

void ChooseHeapPolicy() {
#ifdef __GLIBC__
    // One arena for every thread: the font configuration that EarlyFontConfiguration's thread
    // reads stays for the program's life, and Qt's display and D-Bus threads keep a little;
    // each in an arena of its own would hold pages of its own.
    mallopt(M_ARENA_MAX, 1);
#endif
}

void ReleaseFreeHeap() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

EarlyFontConfiguration::EarlyFontConfiguration() {
    // Qt's own reading finds the configuration loaded and goes on with the fonts.
    reader_ = std::thread([] { FcInit(); });
}

}  // namespace kestrova
