#include <QApplication>
#include <QIcon>

#include "startup_probe.h"
#include "window/form1.h"
#include "window/qt_translations.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kestrova"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kestrova"));
    QApplication::setApplicationVersion(QStringLiteral(KESTROVA_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("kestrova"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/kestrova.svg")));
    kestrova::InstallQtTranslations();

    kestrova::Form1 form;
    kestrova::ArmStartupProbe(&form);
    form.Load();
    return QApplication::exec();
}
