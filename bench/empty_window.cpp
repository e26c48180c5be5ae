// The yardstick of the start-up benchmark: a Qt Widgets application that shows one empty
// window of Kestrova's size and nothing else, started and probed the same way as Kestrova.
#include <QApplication>
#include <QWidget>

#include "startup_probe.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kestrova-empty-window"));

    QWidget window;
    window.setWindowTitle(QStringLiteral("Empty"));
    window.setFixedSize(667, 410);
    kestrova::ArmStartupProbe(&window);
    window.show();
    return QApplication::exec();
}
