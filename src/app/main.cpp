#include <QApplication>
#include <QIcon>

#include "startup_probe.h"
#include "window/form1.h"

int main(int argc, char* argv[]) {
#ifdef _WIN32
    // Characters drawn on the canvas are rasterised with FreeType, as on Linux, so that the
    // same font file gives the same dots; the Windows font engine's outlines differ.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "windows:fontengine=freetype");
    }
#endif
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kestrova"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kestrova"));
    QApplication::setApplicationVersion(QStringLiteral(KESTROVA_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("kestrova"));
#ifndef _WIN32
    // On Windows the icon is the executable's own resource, which Qt gives every window.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/kestrova.svg")));
#endif

    kestrova::Form1 form;
    kestrova::ArmStartupProbe(&form);
    form.Load();
    return QApplication::exec();
}
