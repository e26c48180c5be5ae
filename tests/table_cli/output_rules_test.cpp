// kestrova-table's outputs under the rules of the shell's ">": files the user may not write,
// owners, sticky folders, a pair of outputs that ends whole or as it was, standard output by
// any of its names, and no temporary file left by a signal or a folder moved during the run.

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringDecoder>
#include <functional>
#include <string>
#include <vector>

#include "target_fixture.h"
#include "tool_fixture.h"

namespace kestrova {
namespace {

using testing_targets::NamesIn;
using testing_targets::WaitFor;

constexpr uid_t kNobody = 65534;

// The FIFO's reading end, opened before the tool starts and not read, with the smallest
// buffer the system gives, so that the tool waits in its first write into it until the test
// reads or closes it.
class HeldFifo {
  public:
    explicit HeldFifo(const std::string& path) {
        fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ >= 0) {
            ::fcntl(fd_, F_SETPIPE_SZ, 4096);
        }
    }
    ~HeldFifo() { Close(); }
    HeldFifo(const HeldFifo&) = delete;
    HeldFifo& operator=(const HeldFifo&) = delete;
    bool IsOpen() const { return fd_ >= 0; }
    // Reads everything until the writer closes its end.
    std::string Drain() {
        std::string received;
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
        char buffer[65536];
        ssize_t n = 0;
        while ((n = ::read(fd_, buffer, sizeof buffer)) > 0) {
            received.append(buffer, static_cast<std::size_t>(n));
        }
        return received;
    }
    void Close() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

  private:
    int fd_ = -1;
};

class OutputRulesTest : public ToolTest {
  protected:
    std::string P(const QString& name) const { return Path(name).toStdString(); }
    // A file of the test's folder with the given bytes, mode and owner.
    void Make(const QString& name, const QByteArray& bytes, mode_t mode, uid_t owner = 0) {
        Write(name, bytes);
        ASSERT_EQ(::chmod(P(name).c_str(), mode), 0);
        ASSERT_EQ(::chown(P(name).c_str(), owner, owner), 0);
    }
    void MakeFolder(const QString& name, mode_t mode, uid_t owner = 0) {
        ASSERT_TRUE(QDir(dir.path()).mkpath(name));
        ASSERT_EQ(::chmod(P(name).c_str(), mode), 0);
        ASSERT_EQ(::chown(P(name).c_str(), owner, owner), 0);
    }
    struct stat Status(const QString& name) const {
        struct stat status {};
        EXPECT_EQ(::lstat(P(name).c_str(), &status), 0) << P(name);
        return status;
    }
    // kestrova-table as a process set up by `setUp` in the child before it starts.
    RunResult RunWith(const QStringList& args, std::function<void()> setUp,
                      const QString& program = {}) const {
        test::ProcessOptions options;
        options.args = args;
        options.env = env;
        options.workDir = dir.path();
        options.childSetUp = std::move(setUp);
        return test::RunProcess(program.isEmpty() ? tool : program, options);
    }
    // kestrova-table run by the user "nobody", who owns nothing here but what the test gives.
    RunResult RunAsNobody(const QStringList& args) const {
        return RunWith(
            args,
            [] {
                if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 ||
                    ::setuid(kNobody) != 0) {
                    ::_exit(125);
                }
            },
            nobodysTool_);
    }
    // The keyed binary pair of the test's library glyphs 中 and 啊, as a run into new files
    // writes it.
    void ReferencePair(QByteArray& glyphs, QByteArray& keys) {
        const RunResult run = RunTool(PairArgs("ref.bin", "ref_index.bin"));
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        glyphs = Read("ref.bin");
        keys = Read("ref_index.bin");
        ASSERT_FALSE(glyphs.isEmpty());
        ASSERT_FALSE(keys.isEmpty());
    }
    QStringList PairArgs(const QString& glyphs, const QString& keys) const {
        return {"--library",
                LibraryFolder(),
                "--format",
                "bin",
                "--index",
                "gb2312",
                "--output",
                glyphs,
                "--index-output",
                keys,
                QString::fromUtf8("中啊")};
    }
    void SetUp() override {
        ToolTest::SetUp();
        if (::getuid() != 0) {
            GTEST_SKIP() << "running the tool as another user, and giving files to one, needs "
                            "root";
        }
        // The user "nobody" reaches the library and the test's folder, and writes nowhere in it
        // unless a test says so.
        ASSERT_EQ(::chmod(dir.path().toLocal8Bit().constData(), 0755), 0);
        // A copy of the tool in that folder: the build tree may lie in a folder that only its
        // owner reaches (a clone in a mktemp -d folder is 0700).
        nobodysTool_ = Path(QStringLiteral("kestrova-table"));
        ASSERT_TRUE(QFile::copy(tool, nobodysTool_));
        ASSERT_TRUE(QFile::setPermissions(
            nobodysTool_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                              QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                              QFileDevice::ReadOther | QFileDevice::ExeOther));
    }

  private:
    QString nobodysTool_;
};

// What a user may write and what a run leaves, as the shell's ">" would: a file the user
// may not write is refused with the other errors' exit status; one that is writable but not
// the user's is written into and stays its owner's; and a pair of outputs whose second cannot
// be replaced is written whole, or refused before either changes.
TEST_F(OutputRulesTest, AUsersOutputsFollowTheShellsRules) {
    QByteArray glyphs;
    QByteArray keys;
    ReferencePair(glyphs, keys);
    const QByteArray single = RunTool({"--library", LibraryFolder(), QString::fromUtf8("中")}).out;
    ASSERT_FALSE(single.isEmpty());
    // "own" is the user's folder; "sticky" is everyone's, as /tmp is.
    MakeFolder("own", 0755, kNobody);
    MakeFolder("sticky", 01777);

    struct Case {
        const char* name;
        std::function<void()> make;
        QStringList args;
        int exitCode;
        const char* message;  // the one error line, or empty
        const char* after;    // what each output holds after: "old" or "new"
    };
    const QStringList text = {"--library", LibraryFolder(), QString::fromUtf8("中")};
    const Case cases[] = {
        {"the user's file of mode 444", [&] { Make("own/ro.txt", "old", 0444, kNobody); },
         QStringList{"--output", "own/ro.txt"} + text, 3,
         "kestrova-table: cannot write own/ro.txt: Permission denied\n", "old"},
        {"another user's file", [&] { Make("own/theirs.txt", "old", 0644); },
         QStringList{"--output", "own/theirs.txt"} + text, 3,
         "kestrova-table: cannot write own/theirs.txt: Permission denied\n", "old"},
        {"another user's file that the user may write",
         [&] { Make("own/shared.txt", "old", 0666); },
         QStringList{"--output", "own/shared.txt"} + text, 0, "", "new"},
        {"the user's file in a folder the user may not write",
         [&] {
             MakeFolder("locked", 0755, kNobody);
             Make("locked/mine.txt", "old", 0644, kNobody);
             ASSERT_EQ(::chmod(P("locked").c_str(), 0555), 0);
         },
         QStringList{"--output", "locked/mine.txt"} + text, 0, "", "new"},
        {"a pair whose index file is another user's, writable, in a sticky folder",
         [&] {
             Make("own/g.bin", "old", 0644, kNobody);
             Make("sticky/k.bin", "old", 0666);
         },
         PairArgs("own/g.bin", "sticky/k.bin"), 0, "", "new"},
        {"a pair whose index file the user may not write",
         [&] {
             Make("own/g2.bin", "old", 0644, kNobody);
             Make("sticky/k2.bin", "old", 0644);
         },
         PairArgs("own/g2.bin", "sticky/k2.bin"), 3,
         "kestrova-table: cannot write sticky/k2.bin: Permission denied\n", "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        // The outputs of the run, and who owns each before it.
        std::vector<QString> outputs;
        for (qsizetype i = 0; i + 1 < c.args.size(); ++i) {
            if (c.args[i] == "--output" || c.args[i] == "--index-output") {
                outputs.push_back(c.args[i + 1]);
            }
        }
        std::vector<struct stat> before;
        for (const QString& output : outputs) {
            before.push_back(Status(output));
        }
        const RunResult run = RunAsNobody(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.err.toStdString(), c.message);
        const bool pair = outputs.size() == 2;
        for (std::size_t i = 0; i < outputs.size(); ++i) {
            SCOPED_TRACE(outputs[i].toStdString());
            const QByteArray expected = std::string(c.after) == "old" ? QByteArray("old")
                                        : !pair                       ? single
                                        : i == 0                      ? glyphs
                                                                      : keys;
            EXPECT_EQ(Read(outputs[i]), expected);
            const struct stat after = Status(outputs[i]);
            EXPECT_EQ(after.st_uid, before[i].st_uid);
            EXPECT_EQ(after.st_gid, before[i].st_gid);
            EXPECT_EQ(after.st_mode, before[i].st_mode);
            if (before[i].st_uid != kNobody || outputs[i].startsWith("locked/")) {
                // Not the user's to replace: the same file, written into.
                EXPECT_EQ(after.st_ino, before[i].st_ino);
            }
        }
        EXPECT_EQ(NamesIn(P("own"), "."), std::vector<std::string>{});
        EXPECT_EQ(NamesIn(P("sticky"), "."), std::vector<std::string>{});
        EXPECT_EQ(NamesIn(P("locked"), "."), std::vector<std::string>{});
    }
}

// Standard output by any of its names is the descriptor: a pipe gets the bytes, and a file
// opened by the shell's ">>" is appended to, never replaced. The names here are the
// process's own (/proc/self, /proc/thread-self) and links in the test's folder that lead
// there, as /dev/stdout does.
TEST_F(OutputRulesTest, StandardOutputByAnyName) {
    const QStringList text = {"--library", LibraryFolder(), QString::fromUtf8("中A")};
    const QByteArray expected = RunTool(text).out;
    ASSERT_FALSE(expected.isEmpty());
    ASSERT_EQ(::symlink("/proc/self/fd/1", P("stdout").c_str()), 0);
    ASSERT_EQ(::symlink("stdout", P("to-stdout").c_str()), 0);
    ASSERT_EQ(::symlink("/proc/thread-self/fd/1", P("thread-stdout").c_str()), 0);
    const char* const names[] = {
        "/proc/self/fd/1", "/proc/thread-self/fd/1", "//proc/self//fd/1", "stdout",
        "to-stdout",       "thread-stdout",
    };
    Write("log.txt", "before\n");
    QByteArray log = "before\n";
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const RunResult piped = RunTool(QStringList{"--output", name} + text);
        EXPECT_EQ(piped.exitCode, 0) << piped.err.toStdString();
        EXPECT_EQ(piped.out, expected);

        test::ProcessOptions appending;
        appending.args = QStringList{"--output", name} + text;
        appending.env = env;
        appending.workDir = dir.path();
        appending.appendOutputTo = Path("log.txt");
        appending.timeoutMs = 60000;
        const RunResult appended = test::RunProcess(tool, appending);
        ASSERT_TRUE(appended.finished);
        EXPECT_EQ(appended.exitCode, 0) << appended.err.toStdString();
        log += expected;
        EXPECT_EQ(Read("log.txt"), log);
    }
    EXPECT_EQ(testing_targets::Kind(P("log.txt")), "file 644");
    EXPECT_EQ(testing_targets::Kind(P("stdout")), "link -> /proc/self/fd/1");

    // Standard output a socket: its magic link ("socket:[1234]") is the descriptor too.
    for (const char* name : {"stdout", "thread-stdout"}) {
        SCOPED_TRACE(std::string("a socket, by ") + name);
        int pair[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        const int end = pair[1];
        const RunResult run =
            RunWith(QStringList{"--output", name} + text, [end] { ::dup2(end, 1); });
        ::close(pair[1]);
        std::string received;
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(pair[0], buffer, sizeof buffer)) > 0) {
            received.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(pair[0]);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(QByteArray::fromStdString(received), expected);
    }

    // A closed standard output is named as such.
    for (const QStringList& args : {text, QStringList{"--output", "-"} + text}) {
        const RunResult run = RunWith(args, [] { ::close(1); });
        EXPECT_EQ(run.exitCode, 3);
        EXPECT_EQ(run.err, "kestrova-table: cannot write standard output: Bad file descriptor\n");
    }
}

// A run that a signal ends, or whose output folder is moved away meanwhile, leaves no
// temporary file. The run waits in its write into a FIFO that the test holds without reading,
// while the temporary file of its index output exists; then it is signalled, or the folder
// moved and the FIFO read.
TEST_F(OutputRulesTest, NoTemporaryFileIsLeftBehind) {
    // 3,666 distinct characters: a glyph file of 117 KB, more than a FIFO's buffer holds.
    QByteArray gb;
    for (int row = 0xB0; row <= 0xD6; ++row) {
        for (int cell = 0xA1; cell <= 0xFE; ++cell) {
            gb += static_cast<char>(row);
            gb += static_cast<char>(cell);
        }
    }
    QStringDecoder decoder("GB18030");
    ASSERT_TRUE(decoder.isValid());
    Write("text.txt", QString(decoder(gb)).toUtf8());
    ASSERT_EQ(::mkfifo(P("pipe").c_str(), 0600), 0);
    const QStringList args = {"--library", LibraryFolder(), "--format",       "bin",
                              "--index",   "gb2312",        "--input",        "text.txt",
                              "--output",  "pipe",          "--index-output", "out/keys.bin"};
    const auto start = [&](QProcess& process) {
        test::ProcessOptions options;
        options.args = args;
        options.env = env;
        options.workDir = dir.path();
        // The default action for each signal, and no core file from SIGQUIT.
        options.childSetUp = [] {
            for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
                ::signal(s, SIG_DFL);
            }
            const rlimit none{0, 0};
            ::setrlimit(RLIMIT_CORE, &none);
        };
        test::StartProcess(process, tool, options);
    };
    const auto temporaryIn = [&](const char* folder) {
        return [this, folder] { return !NamesIn(P(folder), ".keys.bin.").empty(); };
    };

    struct Case {
        const char* name;
        int signal;
        bool moveFolder;
    };
    const Case cases[] = {
        {"SIGINT", SIGINT, false},   {"SIGTERM", SIGTERM, false},
        {"SIGHUP", SIGHUP, false},   {"SIGQUIT", SIGQUIT, false},
        {"SIGPIPE", SIGPIPE, false}, {"SIGTERM, the folder moved", SIGTERM, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir(dir.path()).mkpath("out"));
        Write("out/keys.bin", "old keys");
        HeldFifo fifo(P("pipe"));
        ASSERT_TRUE(fifo.IsOpen());
        QProcess process;
        start(process);
        ASSERT_TRUE(WaitFor(temporaryIn("out")));
        const char* folder = "out";
        if (c.moveFolder) {
            ASSERT_EQ(::rename(P("out").c_str(), P("moved").c_str()), 0);
            folder = "moved";
        }
        if (c.signal == SIGPIPE) {
            fifo.Close();  // the reader goes: the write into the FIFO raises SIGPIPE
        } else {
            ASSERT_EQ(::kill(static_cast<pid_t>(process.processId()), c.signal), 0);
        }
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(NamesIn(P(folder)), std::vector<std::string>{"keys.bin"});
        EXPECT_EQ(Read(QString::fromUtf8(folder) + "/keys.bin"), "old keys");
        ASSERT_TRUE(QDir(Path(folder)).removeRecursively());
    }

    // The folder moved, and the run goes on: the index file is written in the folder where
    // it went, as a file opened by ">" would be, and nothing is left behind.
    const RunResult reference =
        RunTool({"--library", LibraryFolder(), "--format", "bin", "--index", "gb2312", "--input",
                 "text.txt", "--output", "ref.bin", "--index-output", "ref_index.bin"});
    ASSERT_EQ(reference.exitCode, 0) << reference.err.toStdString();
    ASSERT_TRUE(QDir(dir.path()).mkpath("out"));
    HeldFifo fifo(P("pipe"));
    QProcess process;
    start(process);
    ASSERT_TRUE(WaitFor(temporaryIn("out")));
    ASSERT_EQ(::rename(P("out").c_str(), P("moved").c_str()), 0);
    EXPECT_EQ(QByteArray::fromStdString(fifo.Drain()), Read("ref.bin"));
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_EQ(NamesIn(P("moved")), std::vector<std::string>{"keys.bin"});
    EXPECT_EQ(Read("moved/keys.bin"), Read("ref_index.bin"));
    EXPECT_FALSE(QFileInfo::exists(Path("out")));
}

}  // namespace
}  // namespace kestrova
