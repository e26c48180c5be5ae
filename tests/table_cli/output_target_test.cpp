// The output target module on its own: names that stand for descriptors, error texts, and a
// replaced file that is whole or absent.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>

#include "platform/output_target.h"
#include "target_fixture.h"

namespace kestrova {
namespace {

TEST(OutputTarget, NamesThatStandForDescriptors) {
    struct Case {
        const char* path;
        std::optional<int> descriptor;
    };
    const Case cases[] = {
        {"-", 1},
        {"/dev/stdout", 1},
        {"/dev/stderr", 2},
        {"/dev/fd/0", 0},
        {"/dev/fd/7", 7},
        {"/proc/self/fd/12", 12},
        {"/dev/fd/", std::nullopt},
        {"/dev/fd/3x", std::nullopt},
        {"/dev/fd/-1", std::nullopt},
        {"--", std::nullopt},
        {"/dev/null", std::nullopt},
        {"./-", std::nullopt},
        {"/dev/stdout2", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DescriptorNamed(c.path), c.descriptor) << c.path;
    }
}

TEST(OutputTarget, ErrorTextsAreTheSystemsNeverUnknown) {
    EXPECT_EQ(os::ErrorText(ENOSPC), "No space left on device");
    EXPECT_EQ(os::ErrorText(ENAMETOOLONG), "File name too long");
    EXPECT_EQ(os::ErrorText(0), "Input/output error");
    EXPECT_EQ(os::ErrorText(100000), "error number 100000");
}

TEST(OutputTarget, ReplacedFileIsWholeOrUntouched) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("out.txt").toStdString();
    {
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
    std::string error;
    const std::optional<OutputPlan> plan = PlanOutput(path, error);
    ASSERT_TRUE(plan) << error;
    EXPECT_EQ(plan->way, OutputPlan::Way::Replace);
    const std::string big(600 * 1024, 'x');  // more than the buffer holds
    {
        // Abandoned half-way, by hand and by going out of scope: the old file stays, and no
        // temporary file is left.
        OutputStream stream(*plan);
        ASSERT_TRUE(stream.Open(error)) << error;
        stream.Write(big);
        stream.Abandon();
        OutputStream dropped(*plan);
        ASSERT_TRUE(dropped.Open(error)) << error;
        dropped.Write(big);
    }
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "old");
    file.close();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"out.txt"});

    OutputStream stream(*plan);
    ASSERT_TRUE(stream.Open(error)) << error;
    stream.Write("a");
    stream.Write(big);
    stream.Write("z");
    ASSERT_TRUE(stream.Commit(error)) << error;
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "a" + QByteArray::fromStdString(big) + "z");
    EXPECT_EQ(testing_targets::Kind(path), "file 604");
}

TEST(OutputTarget, PlanErrorsSayWhy) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string base = dir.path().toStdString();
    const std::string longName(300, 'n');
    ASSERT_EQ(::symlink("self", (base + "/self").c_str()), 0);
    struct Case {
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {base + "/" + longName, "cannot write " + base + "/" + longName + ": File name too long"},
        {base + "/self", "cannot write " + base + "/self: a loop of links"},
        {base + "/self/x", "cannot write " + base + "/self/x: a loop of links"},
        {base, "cannot write " + base + ": it is a folder"},
        {"", "cannot write : No such file or directory"},
        {"/dev/fd/999", "cannot write /dev/fd/999: Bad file descriptor"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(PlanOutput(c.path, error)) << c.path;
        EXPECT_EQ(error, c.message);
    }
}

// Two outputs of one run: both are whole before either name changes, so that a failure in
// the second leaves the first as it was.
TEST(OutputTarget, TwoOutputsAreReplacedTogether) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string first = dir.filePath("glyphs.bin").toStdString();
    const std::string second = dir.filePath("keys.bin").toStdString();
    auto write = [](const std::string& path, const QByteArray& bytes) {
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    auto read = [](const std::string& path) {
        QFile file(QString::fromStdString(path));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    };
    write(first, "old glyphs");
    std::string error;
    {
        OutputStream a(*PlanOutput(first, error));
        OutputStream b(*PlanOutput(second, error));
        ASSERT_TRUE(a.Open(error) && b.Open(error)) << error;
        a.Write("glyphs");
        b.Write("keys");
        ASSERT_TRUE(CommitBoth(a, &b, error)) << error;
    }
    EXPECT_EQ(read(first), "glyphs");
    EXPECT_EQ(read(second), "keys");

    std::string reason;
    const std::string full = dir.filePath("full").toStdString();
    if (!testing_targets::MakeFullDevice(full, reason)) {
        GTEST_SKIP() << "a device that refuses writes needs root: " << reason;
    }
    for (const bool fullFirst : {false, true}) {
        SCOPED_TRACE(fullFirst ? "the device first" : "the device second");
        write(first, "old glyphs");
        OutputStream file(*PlanOutput(first, error));
        OutputStream device(*PlanOutput(full, error));
        ASSERT_TRUE(file.Open(error) && device.Open(error)) << error;
        file.Write("new glyphs");
        device.Write("keys");
        error.clear();
        EXPECT_FALSE(fullFirst ? CommitBoth(device, &file, error)
                               : CommitBoth(file, &device, error));
        EXPECT_EQ(error, "cannot write " + full + ": No space left on device");
        EXPECT_EQ(read(first), "old glyphs");
    }
    EXPECT_EQ(QDir(dir.path())
                  .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"full", "glyphs.bin", "keys.bin"}));
}

TEST(OutputTarget, SameTargetHoweverNamed) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString base = dir.path();
    {
        QFile file(base + "/a");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(
        ::link((base + "/a").toLocal8Bit().constData(), (base + "/hard").toLocal8Bit().constData()),
        0);
    ASSERT_TRUE(QDir().mkpath(base + "/sub"));
    struct Case {
        QString a;
        QString b;
        bool same;
    };
    const Case cases[] = {
        {base + "/a", base + "/a", true},
        {base + "/a", base + "/sub/../a", true},
        {base + "/a", base + "/hard", true},
        {base + "/new", base + "/./new", true},
        {base + "/new", base + "/sub/../new", true},
        {base + "/new", base + "/sub/new", false},
        {base + "/new", base + "/a", false},
        {base + "/a", "-", false},
        {"-", "/dev/stdout", true},
        {"/dev/stdout", "/dev/stderr", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a.toStdString() + " and " + c.b.toStdString());
        std::string error;
        const std::optional<OutputPlan> a = PlanOutput(c.a.toStdString(), error);
        const std::optional<OutputPlan> b = PlanOutput(c.b.toStdString(), error);
        ASSERT_TRUE(a && b) << error;
        EXPECT_EQ(IsSameTarget(*a, *b), c.same);
        EXPECT_EQ(IsSameTarget(*b, *a), c.same);
    }
}

}  // namespace
}  // namespace kestrova
