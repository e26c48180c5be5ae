#include <QApplication>
#include <cstdio>

#include "app_system.h"
#include "build_info.h"
#include "startup_probe.h"
#include "window/form1.h"
#include "window/qt_translations.h"
#include "window/window_arguments.h"

int main(int argc, char* argv[]) {
    // The menu bar stays inside the window on every desktop, so no menu bar of the desktop's
    // own (such as a global menu over D-Bus) is looked for.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    kestrova::ChooseWindowPlatform();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kestrova"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kestrova"));
    QApplication::setApplicationVersion(QString::fromUtf8(kestrova::kVersion));
    QApplication::setDesktopFileName(QStringLiteral("kestrova"));
    kestrova::SetProgramIcon();
    kestrova::InstallQtTranslations();
    kestrova::WindowArguments arguments;
    QString error;
    if (!kestrova::ParseWindowArguments(QApplication::arguments(), arguments, error)) {
        std::fputs(qPrintable(error + QLatin1Char('\n')), stderr);
        return 2;
    }
    if (arguments.help) {
        std::fputs(qPrintable(kestrova::WindowHelpText()), stdout);
        return 0;
    }

#ifdef KESTROVA_WITHOUT_MENU_BAR
    // A benchmark's yardstick, never installed: the same window without its menu bar.
    kestrova::Form1 form(nullptr, false);
#else
    kestrova::Form1 form;
#endif
    kestrova::ArmStartupProbe(&form);
    form.Load();
    kestrova::ApplyWindowArguments(form, arguments);
    return QApplication::exec();
}
