// The yardstick of the start-up benchmark: a Qt Widgets application that shows one empty
// window of Kestrova's size and nothing else, started and probed the same way as Kestrova.
//
// With --caption the window also shows one Chinese caption in the face Kestrova's controls
// use: the least that any window with Chinese text pays, for the font configuration and the
// face, on top of the empty window.
#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstring>

#include "platform/fonts.h"
#include "startup_probe.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kestrova-empty-window"));

    QWidget window;
    window.setWindowTitle(QStringLiteral("Empty"));
    window.setFixedSize(667, 410);
    if (argc > 1 && std::strcmp(argv[1], "--caption") == 0) {
        auto* caption = new QLabel(QString::fromUtf8("字体选择"), &window);
        caption->setFont(kestrova::platform::SongFont(9));
        caption->move(10, 10);
    }
    kestrova::ArmStartupProbe(&window);
    window.show();
    return QApplication::exec();
}
