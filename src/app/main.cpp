#include <QApplication>
#include <QStyle>
#include <cstdio>

#include "app_system.h"
#include "build_info.h"
#include "platform/fonts.h"
#include "startup_probe.h"
#include "window/form1.h"
#include "window/qt_translations.h"
#include "window/window_arguments.h"
#include "window/window_style.h"

int main(int argc, char* argv[]) {
    // The menu bar stays inside the window on every desktop, so no menu bar of the desktop's
    // own (such as a global menu over D-Bus) is looked for.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    // --help and --version print without a display, so they are read from the program's own
    // arguments before the application. A refused option waits for the reading below: it may
    // be one of Qt's own (-platform, -style...), which the application takes out.
    {
        QStringList early;
        for (int i = 0; i < argc; ++i) {
            early << QString::fromLocal8Bit(argv[i]);
        }
        kestrova::WindowArguments asked;
        QString ignored;
        if (kestrova::ParseWindowArguments(early, asked, ignored)) {
            if (asked.help) {
                std::fputs(qPrintable(kestrova::WindowHelpText()), stdout);
                return 0;
            }
            if (asked.version) {
                std::printf("kestrova %s\n", kestrova::kVersion);
                return 0;
            }
        }
    }
    if (kestrova::DisplayMissing(argc, argv)) {
        std::fputs(
            "kestrova: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not "
            "set); start it in a desktop session\n",
            stderr);
        return 1;
    }
    kestrova::ChooseWindowPlatform();
    kestrova::ChooseHeapPolicy();
    kestrova::EarlyFontConfiguration fontConfiguration;
    QApplication app(argc, argv);
    fontConfiguration.Wait();
    // Before the first widget, so that no widget is polished twice.
    QApplication::setStyle(new kestrova::WindowStyle(QApplication::style()->name()));
    // Menus, dialogs and message boxes speak in the window's own face, as its controls do.
    // Also before the first widget: the output box lays out its first, empty document in the
    // application's font before it takes the window's, which would open a second face.
    QApplication::setFont(kestrova::platform::SongFont(9));
    QApplication::setApplicationName(QStringLiteral("kestrova"));
    // No display name: Qt would add it to the title of every window (" — Kestrova"), and each
    // dialog and message box has its own designed caption.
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
    if (arguments.help || arguments.version) {
        // Read above already, unless Qt's own options stood before them.
        if (arguments.help) {
            std::fputs(qPrintable(kestrova::WindowHelpText()), stdout);
        } else {
            std::printf("kestrova %s\n", kestrova::kVersion);
        }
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
    kestrova::ReleaseFreeHeap();
    return QApplication::exec();
}
