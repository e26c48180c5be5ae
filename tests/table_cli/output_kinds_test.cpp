// Where kestrova-table's --output leads, for every kind of target: what the run leaves on disk
// (by lstat) and what a FIFO's reader or standard output receives.

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <functional>
#include <iostream>
#include <utility>

#include "target_fixture.h"
#include "tool_fixture.h"

namespace kestrova {
namespace {

using testing_targets::FifoReader;
using testing_targets::Kind;

// Runs the tool against output targets of several kinds and checks exit status, error text, file
// kind and bytes. The fixture's helpers make targets in the test's folder, read them back and list
// what is left there. The first test walks a table of cases, comparing against the tables that a
// plain run prints; the second hands the tool open descriptors for its standard streams; the third
// writes into a FIFO and a null device. A target has to exist before its run, and the cases of the
// first test share one folder, so files of earlier cases are still there in later ones.
class OutputKindsTest : public ToolTest {
  protected:
    std::string P(const char* name) const { return Path(QString::fromUtf8(name)).toStdString(); }
    // The mode is set by chmod after the write, so the umask does not cut it. A failed ASSERT here
    // leaves only this helper, and the calling test goes on.
    void Write(const char* name, const QByteArray& bytes, mode_t mode = 0644) {
        QFile file(Path(QString::fromUtf8(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        ASSERT_EQ(::chmod(P(name).c_str(), mode), 0);
    }
    // Opening follows links, so a link yields its target's bytes. A dangling link, a loop or a
    // folder cannot be opened and gives "<missing>", which still compares equal before and after a
    // refused run.
    QByteArray Read(const char* name) const {
        QFile file(Path(QString::fromUtf8(name)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // The names in the folder that a run may have left: no temporary file among them.
    QStringList Names() const {
        // Hidden brings in names that start with a dot, and System brings in FIFOs, devices and
        // dangling links; without them such leftovers would go unseen.
        return QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
};

TEST_F(OutputKindsTest, EveryKindOfTargetIsWrittenAsUnixToolsDo) {
    const QStringList text = {"--library", LibraryFolder(), QString::fromUtf8("中A")};
    const RunResult reference = RunTool(text);
    ASSERT_EQ(reference.exitCode, 0) << reference.err.toStdString();
    const QByteArray expected = reference.out;
    // The umask can only be read by setting it, so it is put back at once.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    char newMode[8];
    // The mode that a newly created file gets: with a umask of 022, 0666 & ~022 is 0644, printed
    // as "644".
    std::snprintf(newMode, sizeof newMode, "%o", 0666 & ~mask);

    struct Case {
        const char* name;
        // Called in the loop just before the case's run, not while the table is built.
        std::function<void()> make;  // makes the target in the test's folder
        const char* output;          // the --output value, in the test's folder
        int exitCode;
        const char* message;  // part of the one error line; empty on success
        const char* kindAfter;
        const char* holder;  // the file that must hold the tables, or nothing
    };
    const Case cases[] = {
        {"a regular file keeps its mode", [&] { Write("file.txt", "old", 0640); }, "file.txt", 0,
         "", "file 640", "file.txt"},
        {"a new name", [] {}, "new.txt", 0, "", "", "new.txt"},
        {"a link to a file stays a link",
         [&] {
             Write("real.txt", "old", 0600);
             ASSERT_EQ(::symlink("real.txt", P("link.txt").c_str()), 0);
         },
         "link.txt", 0, "", "link -> real.txt", "real.txt"},
        {"a chain of relative links through a folder",
         [&] {
             // A relative link is resolved from the folder that holds it: "chain" leads to
             // sub/hop, whose "../chained.txt" leads back to chained.txt in the test's folder.
             ASSERT_TRUE(QDir().mkpath(Path("sub")));
             Write("chained.txt", "old");
             ASSERT_EQ(::symlink("../chained.txt", P("sub/hop").c_str()), 0);
             ASSERT_EQ(::symlink("sub/hop", P("chain").c_str()), 0);
         },
         "chain", 0, "", "link -> sub/hop", "chained.txt"},
        {"a dangling link", [&] { ASSERT_EQ(::symlink("absent.txt", P("dangling").c_str()), 0); },
         "dangling", 3, "cannot write dangling: a dangling link", "link -> absent.txt", nullptr},
        {"a loop of links",
         [&] {
             // symlink() does not need its target to exist, so the first half of the loop can be
             // made before the second.
             ASSERT_EQ(::symlink("loop-b", P("loop-a").c_str()), 0);
             ASSERT_EQ(::symlink("loop-a", P("loop-b").c_str()), 0);
         },
         "loop-a", 3, "cannot write loop-a: a loop of links", "link -> loop-b", nullptr},
        {"a folder", [&] { ASSERT_TRUE(QDir().mkpath(Path("folder"))); }, "folder", 3,
         "cannot write folder: it is a folder", "folder", nullptr},
        {"the input file", [&] { Write("input.txt", "A"); }, "input.txt", 3,
         "the output input.txt is the input file input.txt", "file 644", nullptr},
        {"a link to the input file",
         [&] {
             Write("input2.txt", "A");
             ASSERT_EQ(::symlink("input2.txt", P("input-link").c_str()), 0);
         },
         "input-link", 3, "is the input file", "link -> input2.txt", nullptr},
        {"the library the run reads", [] {}, "lib/HZK16.dat", 3, "is the glyph library", "file 644",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        const QByteArray before = Read(c.output);
        QStringList args = {"--output", QString::fromUtf8(c.output)};
        const std::string name = c.name;
        // The case's name chooses the arguments: one containing "input" reads its text from a
        // file, the others take it from the command line. Renaming a case can therefore change
        // what it runs.
        if (name.find("input") != std::string::npos) {
            args += {"--library", LibraryFolder(), "--input",
                     name == "the input file" ? "input.txt" : "input2.txt"};
        } else {
            args += text;
        }
        const RunResult run = RunTool(args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(run.out.isEmpty());
        if (c.exitCode == 0) {
            EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        } else {
            EXPECT_TRUE(run.err.startsWith("kestrova-table: ")) << run.err.toStdString();
            EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
            EXPECT_EQ(run.err.count('\n'), 1);
            // A refused run must leave the target's bytes as they were.
            EXPECT_EQ(Read(c.output), before);
        }
        // An empty kindAfter means a regular file with the mode computed from the umask; only the
        // new name uses it.
        EXPECT_EQ(Kind(P(c.output)), *c.kindAfter ? c.kindAfter : std::string("file ") + newMode);
        // For a link, the bytes are looked up in the file it leads to, while the check above shows
        // that the link itself is still there.
        if (c.holder != nullptr) {
            EXPECT_EQ(Read(c.holder), expected);
        }
        for (const QString& entry : Names()) {
            EXPECT_FALSE(entry.endsWith(".tmp")) << entry.toStdString();
        }
    }

    // Standard output, named.
    RunResult run = RunTool(QStringList{"--output", "-"} + text);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, expected);
}

// Standard output and standard input as a shell sets them up: ">>" appends, and a file that
// is both the text read and the output is refused.
TEST_F(OutputKindsTest, StandardOutputIsTheOpenDescriptor) {
    // The checks inside are EXPECT, because ASSERT returns without a value and this lambda returns
    // a pair.
    const auto run = [this](const QStringList& args, const QString& in, const QString& out) {
        test::ProcessOptions options;
        options.args = args;
        options.env = env;
        options.workDir = dir.path();
        options.inputFile = in;
        options.appendOutputTo = out;
        options.timeoutMs = 60000;
        const RunResult result = test::RunProcess(tool, options);
        EXPECT_TRUE(result.finished);
        return std::make_pair(result.exitCode, result.err);
    };
    const QStringList text = {"--library", LibraryFolder(), QString::fromUtf8("中A")};
    const QByteArray expected = RunTool(text).out;
    Write("log.txt", "before\n");
    // The empty string stands for a run without any --output option.
    for (const char* output : {"-", ""}) {
        SCOPED_TRACE(output);
        const QStringList args = *output ? QStringList{"--output", output} + text : text;
        const auto [exitCode, err] = run(args, {}, Path("log.txt"));
        EXPECT_EQ(exitCode, 0) << err.toStdString();
    }
    // Both runs add to the file, so it holds its first line and then the tables twice; a truncated
    // or replaced file would lose the earlier part.
    EXPECT_EQ(Read("log.txt"), "before\n" + expected + expected);
    EXPECT_EQ(Kind(P("log.txt")), "file 644");

    // One file serves as both input and appended output, and no text is given as an argument. The
    // last check shows that nothing was added to it.
    Write("text.txt", QString::fromUtf8("中A").toUtf8());
    const auto [exitCode, err] =
        run({"--library", LibraryFolder()}, Path("text.txt"), Path("text.txt"));
    EXPECT_EQ(exitCode, 3);
    EXPECT_EQ(err,
              "kestrova-table: standard output is the file the text is read from; give another "
              "output\n");
    EXPECT_EQ(Read("text.txt"), QString::fromUtf8("中A").toUtf8());
}

TEST_F(OutputKindsTest, FifoAndDeviceAreWrittenInPlaceAndOnlyAfterTheWholeInputIsGood) {
    const QStringList text = {"--library", LibraryFolder(), QString::fromUtf8("中A")};
    const QByteArray expected = RunTool(text).out;
    // With empty tables, the comparison with what the reader got would prove nothing.
    ASSERT_FALSE(expected.isEmpty());
    ASSERT_EQ(::mkfifo(P("pipe").c_str(), 0600), 0);
    {
        // Opened before the run, since opening a FIFO for writing normally waits until a reader
        // has it open.
        FifoReader reader(P("pipe"));
        ASSERT_TRUE(reader.IsOpen());
        const RunResult run = RunTool(QStringList{"--output", "pipe"} + text);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(QByteArray::fromStdString(reader.Finish()), expected);
    }
    {
        // The bad character comes last: the reader gets nothing at all.
        FifoReader reader(P("pipe"));
        const RunResult run = RunTool(
            {"--output", "pipe", "--library", LibraryFolder(), QString::fromUtf8("中A\u200B")});
        // A character that cannot be written ends with 1, unlike the refused targets above, which
        // end with 3.
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(reader.Finish(), "");
    }
    // Still a FIFO after both runs, so neither replaced it with a regular file.
    EXPECT_EQ(Kind(P("pipe")), "fifo");

    std::string reason;
    // Where the device cannot be made, a plain return keeps the result of the FIFO checks;
    // GTEST_SKIP would report the whole test as skipped.
    if (!testing_targets::MakeNullDevice(P("null"), reason)) {
        std::cout << "skipped the character device: " << reason << "\n";
        return;
    }
    const RunResult run = RunTool(QStringList{"--output", "null"} + text);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // 1:3 is the major and minor number of the null device on Linux, so the node was written into
    // and not replaced.
    EXPECT_EQ(Kind(P("null")), "chardev 1:3");
    EXPECT_FALSE(Names().join(' ').contains(".tmp"));
}

}  // namespace
}  // namespace kestrova
