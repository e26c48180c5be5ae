#include <QApplication>
#include <QIcon>

#include "build_info.h"
#include "startup_probe.h"
#include "window/form1.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kestrova"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kestrova"));
    QApplication::setApplicationVersion(QString::fromUtf8(kestrova::kVersion));
    QApplication::setDesktopFileName(QStringLiteral("kestrova"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/kestrova.svg")));

    kestrova::Form1 form;
    kestrova::ArmStartupProbe(&form);
    form.Load();
    return QApplication::exec();
}
