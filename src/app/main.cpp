#include <QApplication>
#include <QIcon>

#include "startup_probe.h"
#include "window/form1.h"

int main(int argc, char* argv[]) {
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
