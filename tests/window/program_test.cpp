#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "build_info.h"
#include "support/process.h"

namespace kestrova {
namespace {

// The window's program before any window: --help and --version print and end without a
// display, and without a display the program says so in one line instead of letting Qt abort.
// Each run gets an environment of its own with no display in it.
TEST(WindowProgram, BeforeTheWindow) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString runtime = dir.filePath(QStringLiteral("runtime"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    ASSERT_TRUE(QFile::setPermissions(
        runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const QByteArray version = QByteArray("kestrova ") + kVersion + '\n';
    const QByteArray noDisplay =
        "kestrova: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not set); "
        "start it in a desktop session\n";
    struct Case {
        const char* name;
        QStringList args;
        const char* platform;  // QT_QPA_PLATFORM, or none
        int exitCode;
        QByteArray out;  // contained in standard output
        QByteArray err;  // standard error exactly
    };
    const Case cases[] = {
        {"help", {QStringLiteral("--help")}, nullptr, 0, "--version       show the version", ""},
        {"version", {QStringLiteral("--version")}, nullptr, 0, version, ""},
        {"version after an option",
         {QStringLiteral("--size=24"), QStringLiteral("--version")},
         "xcb",
         0,
         version,
         ""},
        {"no display", {}, nullptr, 1, "", noDisplay},
        {"no display for xcb",
         {QStringLiteral("--size"), QStringLiteral("24")},
         "xcb",
         1,
         "",
         noDisplay},
        {"no display for wayland, then xcb", {}, "wayland;xcb", 1, "", noDisplay},
        {"no display for -platform xcb",
         {QStringLiteral("-platform"), QStringLiteral("xcb")},
         "offscreen",
         1,
         "",
         noDisplay},
        // Offscreen needs none: the start-up probe ends the run at the first paint.
        {"offscreen", {}, "offscreen", 0, "kestrova-startup", ""},
        {"-platform offscreen",
         {QStringLiteral("-platform"), QStringLiteral("offscreen")},
         nullptr,
         0,
         "kestrova-startup",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ProcessOptions options;
        options.args = c.args;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
            env.remove(QString::fromLatin1(name));
        }
        env.insert(QStringLiteral("KESTROVA_STARTUP_PROBE"), QStringLiteral("1"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        if (c.platform != nullptr) {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(c.platform));
        }
        options.env = env;
        options.workDir = dir.path();
        options.timeoutMs = 60000;
        const test::ProcessResult run =
            test::RunProcess(QStringLiteral(KESTROVA_WINDOW_EXE), options);
        EXPECT_FALSE(run.crashed);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        EXPECT_TRUE(run.out.contains(c.out)) << run.out.toStdString();
        EXPECT_EQ(run.err, c.err);
    }
}

}  // namespace
}  // namespace kestrova
