#include <QApplication>
#include <QIcon>

#include "build_info.h"
#include "startup_probe.h"
#include "window/form1.h"
#include "window/qt_translations.h"

int main(int argc, char* argv[]) {
    // The menu bar stays inside the window on every desktop, so no menu bar of the desktop's
    // own (such as a global menu over D-Bus) is looked for.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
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
    QApplication::setApplicationVersion(QString::fromUtf8(kestrova::kVersion));
    QApplication::setDesktopFileName(QStringLiteral("kestrova"));
#ifndef _WIN32
    // On Windows the icon is the executable's own resource, which Qt gives every window.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/kestrova.svg")));
#endif
    kestrova::InstallQtTranslations();

#ifdef KESTROVA_WITHOUT_MENU_BAR
    // A benchmark's yardstick, never installed: the same window without its menu bar.
    kestrova::Form1 form(nullptr, false);
#else
    kestrova::Form1 form;
#endif
    kestrova::ArmStartupProbe(&form);
    form.Load();
    return QApplication::exec();
}
