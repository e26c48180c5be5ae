#include <gtest/gtest.h>

#include <QApplication>

// The main of every suite that needs Qt: a widget application on the offscreen platform
// (unless the environment names another), so that the tests run without a display, also when
// ctest lists them.
int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kestrova-tests"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kestrova"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
