#include <gtest/gtest.h>
#include <QApplication>

// The platform tests draw with real fonts on real widgets, so they need an application; the
// offscreen platform lets them run without a display (also when ctest lists the tests).
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
