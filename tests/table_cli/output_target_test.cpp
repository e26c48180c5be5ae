// The output target module on its own: names that stand for descriptors, error texts, and a
// replaced file that is whole or absent.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>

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
        {"//dev/stdout", 1},
        {"/dev/./stderr", 2},
        {"/dev//fd/./3", 3},
        {"/proc/thread-self/fd/1", 1},
        {"//proc/self//fd/2", 2},
        {"/dev/../dev/stdout", std::nullopt},  // ".." depends on links: the system is asked
        {"dev/stdout", std::nullopt},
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

namespace files {

void Write(const std::string& path, const std::string& bytes) {
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path;
    ASSERT_EQ(file.write(bytes.data(), static_cast<qint64>(bytes.size())),
              static_cast<qint64>(bytes.size()));
}

std::string Read(const std::string& path) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "<missing>";
}

struct stat Status(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status;
}

// Plans, opens, writes and commits one output: the error, empty on success.
std::string WriteOutput(const std::string& path, const std::string& bytes) {
    std::string error;
    const std::optional<OutputPlan> plan = PlanOutput(path, error);
    if (!plan) {
        return error;
    }
    OutputStream stream(*plan);
    if (!stream.Open(error)) {
        return error;
    }
    stream.Write(bytes);
    return stream.Commit(error) ? std::string() : error;
}

// The names a run may have left in a folder: temporary files and backups.
std::vector<std::string> Leftovers(const std::string& folder) {
    std::vector<std::string> left;
    for (const std::string& name : testing_targets::NamesIn(folder, ".")) {
        left.push_back(name);
    }
    return left;
}

}  // namespace files

// Whatever makes the second of two outputs fail once both are written, both end as they were:
// the first is swapped back. The causes come between the planning and the commit, as another
// program would make them.
TEST(OutputTarget, TwoOutputsEndAsTheyWereWhateverFailsEither) {
    struct Case {
        const char* name;
        bool keysExist;
        // Breaks the keys' target; false, with the reason, where this system cannot.
        std::function<bool(const std::string& keys, std::string& reason)> breakIt;
        const char* reason;
    };
    std::unique_ptr<testing_targets::Immutable> immutable;
    const Case cases[] = {
        {"a new name taken by a folder", false,
         [](const std::string& keys, std::string&) { return ::mkdir(keys.c_str(), 0755) == 0; },
         "Is a directory"},
        {"a file replaced by a folder", true,
         [](const std::string& keys, std::string&) {
             return ::unlink(keys.c_str()) == 0 && ::mkdir(keys.c_str(), 0755) == 0;
         },
         "Is a directory"},
        {"a file made immutable", true,
         [&](const std::string& keys, std::string& reason) {
             immutable = std::make_unique<testing_targets::Immutable>(keys, reason);
             return immutable->Set();
         },
         "Operation not permitted"},
    };
    for (const Case& c : cases) {
        for (const bool keysFirst : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (keysFirst ? ", the keys first" : ""));
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            const std::string glyphs = dir.filePath("glyphs.bin").toStdString();
            const std::string keys = dir.filePath("keys.bin").toStdString();
            files::Write(glyphs, "old glyphs");
            if (c.keysExist) {
                files::Write(keys, "old keys");
            }
            std::string error;
            OutputStream a(*PlanOutput(glyphs, error));
            OutputStream b(*PlanOutput(keys, error));
            ASSERT_TRUE(a.Open(error) && b.Open(error)) << error;
            a.Write("new glyphs");
            b.Write("new keys");
            std::string reason;
            if (!c.breakIt(keys, reason)) {
                GTEST_SKIP() << c.name << ": " << reason;
            }
            const std::string kindBefore = testing_targets::Kind(keys);
            EXPECT_FALSE(keysFirst ? CommitBoth(b, &a, error) : CommitBoth(a, &b, error));
            EXPECT_EQ(error, "cannot write " + keys + ": " + c.reason);
            EXPECT_EQ(files::Read(glyphs), "old glyphs");
            EXPECT_EQ(testing_targets::Kind(keys), kindBefore);
            EXPECT_EQ(files::Leftovers(dir.path().toStdString()), std::vector<std::string>{});
            immutable.reset();
        }
    }
}

// A replaced file keeps its owner and group, as the file that ">" writes into does; a
// set-user-ID or set-group-ID bit is not given to the new file.
TEST(OutputTarget, ReplacedFileKeepsOwnerAndGroupButNoSetIdBits) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string mine = dir.filePath("users.txt").toStdString();
    files::Write(mine, "old");
    ASSERT_EQ(::chmod(mine.c_str(), 0600), 0);
    if (::chown(mine.c_str(), 1234, 5678) != 0) {
        GTEST_SKIP() << "giving a file to another user needs root: " << std::strerror(errno);
    }
    const ino_t before = files::Status(mine).st_ino;
    EXPECT_EQ(files::WriteOutput(mine, "new"), "");
    const struct stat after = files::Status(mine);
    EXPECT_EQ(files::Read(mine), "new");
    EXPECT_EQ(after.st_uid, 1234u);
    EXPECT_EQ(after.st_gid, 5678u);
    EXPECT_EQ(testing_targets::Kind(mine), "file 600");
    EXPECT_NE(after.st_ino, before);  // replaced, not written into

    const std::string program = dir.filePath("program").toStdString();
    files::Write(program, "old");
    ASSERT_EQ(::chmod(program.c_str(), 06755), 0);
    EXPECT_EQ(files::WriteOutput(program, "new"), "");
    EXPECT_EQ(files::Status(program).st_mode & 07777, 0755u);
    EXPECT_EQ(files::Leftovers(dir.path().toStdString()), std::vector<std::string>{});
}

// Where a file cannot be replaced by a new one, it is written into, once the whole output is
// there: every name of it sees the new bytes, and it is the same file (inode) as before.
TEST(OutputTarget, FilesThatCannotBeReplacedAreWrittenInto) {
    struct Case {
        const char* name;
        // Makes the target (its old bytes "old bytes, longer than the new") and returns its
        // path, and the other name that must see the new bytes; empty with a reason to skip.
        std::function<std::pair<std::string, std::string>(const std::string& base,
                                                          std::string& reason)>
            make;
    };
    std::unique_ptr<testing_targets::Immutable> immutable;
    std::unique_ptr<testing_targets::Mount> mount;
    const std::string old = "old bytes, longer than the new";
    const Case cases[] = {
        {"a file with another name",
         [&](const std::string& base, std::string&) {
             files::Write(base + "/a", old);
             EXPECT_EQ(::link((base + "/a").c_str(), (base + "/b").c_str()), 0);
             return std::make_pair(base + "/a", base + "/b");
         }},
        {"a file in a folder that takes no new name",
         [&](const std::string& base, std::string& reason) {
             EXPECT_EQ(::mkdir((base + "/fixed").c_str(), 0755), 0);
             files::Write(base + "/fixed/a", old);
             immutable = std::make_unique<testing_targets::Immutable>(base + "/fixed", reason);
             return immutable->Set() ? std::make_pair(base + "/fixed/a", base + "/fixed/a")
                                     : std::make_pair(std::string(), std::string());
         }},
        {"a bind-mounted file",
         [&](const std::string& base, std::string& reason) {
             files::Write(base + "/source", old);
             files::Write(base + "/a", "");
             mount = std::make_unique<testing_targets::Mount>(
                 testing_targets::Mount::Bind(base + "/source", base + "/a", false, reason));
             return mount->Mounted() ? std::make_pair(base + "/a", base + "/source")
                                     : std::make_pair(std::string(), std::string());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        std::string reason;
        const auto [target, other] = c.make(dir.path().toStdString(), reason);
        if (target.empty()) {
            std::cout << "skipped " << c.name << ": " << reason << "\n";
            continue;
        }
        const ino_t before = files::Status(target).st_ino;
        EXPECT_EQ(files::WriteOutput(target, "new bytes"), "");
        EXPECT_EQ(files::Read(target), "new bytes");
        EXPECT_EQ(files::Read(other), "new bytes");
        EXPECT_EQ(files::Status(target).st_ino, before);
        EXPECT_EQ(files::Leftovers(dir.path().toStdString()), std::vector<std::string>{});
        immutable.reset();
        mount.reset();
    }
}

// A file that is written into has the space of the whole output reserved first: on a disk
// too full for it, the file and every name of it keep their bytes, and so does the other
// output of the pair.
TEST(OutputTarget, FullDiskLeavesAFileWrittenIntoAsItWas) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string small = dir.filePath("small").toStdString();
    ASSERT_EQ(::mkdir(small.c_str(), 0755), 0);
    std::string reason;
    // 64 pages: the output's temporary file fits, the output twice does not.
    const testing_targets::Mount mount = testing_targets::Mount::Tmpfs(small, 256 * 1024, reason);
    if (!mount.Mounted()) {
        GTEST_SKIP() << "a small file system needs root: " << reason;
    }
    const std::string a = small + "/a";
    const std::string glyphs = dir.filePath("glyphs.bin").toStdString();
    const std::string old(4096, 'o');
    files::Write(a, old);
    ASSERT_EQ(::link(a.c_str(), (small + "/b").c_str()), 0);
    files::Write(glyphs, "old glyphs");
    const std::string big(160 * 1024, 'n');

    EXPECT_EQ(files::WriteOutput(a, big), "cannot write " + a + ": No space left on device");
    EXPECT_EQ(files::Read(a), old);
    EXPECT_EQ(files::Read(small + "/b"), old);

    std::string error;
    OutputStream first(*PlanOutput(glyphs, error));
    OutputStream second(*PlanOutput(a, error));
    ASSERT_TRUE(first.Open(error) && second.Open(error)) << error;
    first.Write("new glyphs");
    second.Write(big);
    EXPECT_FALSE(CommitBoth(first, &second, error));
    EXPECT_EQ(error, "cannot write " + a + ": No space left on device");
    EXPECT_EQ(files::Read(glyphs), "old glyphs");
    EXPECT_EQ(files::Read(a), old);
    EXPECT_EQ(files::Status(a).st_size, 4096);
    EXPECT_EQ(files::Leftovers(small), std::vector<std::string>{});
    EXPECT_EQ(files::Leftovers(dir.path().toStdString()), std::vector<std::string>{});
}

// A file that the process may not write is refused before anything is made, as ">" refuses
// it; root may write a file of mode 444, so the causes here are those that stop root too.
TEST(OutputTarget, FilesThatMayNotBeWrittenAreRefused) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string base = dir.path().toStdString();
    files::Write(base + "/fixed", "old");
    std::string reason;
    {
        const testing_targets::Immutable immutable(base + "/fixed", reason);
        if (immutable.Set()) {
            std::string error;
            EXPECT_FALSE(PlanOutput(base + "/fixed", error));
            EXPECT_EQ(error, "cannot write " + base + "/fixed: Operation not permitted");
        } else {
            std::cout << "skipped an immutable file: " << reason << "\n";
        }
    }
    ASSERT_EQ(::mkdir((base + "/ro").c_str(), 0755), 0);
    files::Write(base + "/ro/file", "old");
    const testing_targets::Mount mount =
        testing_targets::Mount::Bind(base + "/ro", base + "/ro", true, reason);
    if (!mount.Mounted()) {
        std::cout << "skipped a read-only folder: " << reason << "\n";
        return;
    }
    std::string error;
    EXPECT_FALSE(PlanOutput(base + "/ro/file", error));
    EXPECT_EQ(error, "cannot write " + base + "/ro/file: Read-only file system");
    EXPECT_EQ(files::Read(base + "/ro/file"), "old");
}

#if defined(__x86_64__)
// Makes this process's kernel one without RENAME_EXCHANGE (EINVAL, as a file system that
// cannot exchange answers), or without renameat2 at all (ENOSYS, as before Linux 3.15), and
// with `noLinks` a file system without hard links (EPERM), by a seccomp filter on every
// thread. It lasts as long as the process: only for a process of its own.
bool RefuseCalls(bool noRenameat2, bool noLinks, std::string& reason) {
    constexpr std::uint32_t kAllow = SECCOMP_RET_ALLOW;
    const auto refuse = [](std::uint32_t error) { return SECCOMP_RET_ERRNO | error; };
    sock_filter program[] = {
        /* 0 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        /* 1 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 0, 8),
        /* 2 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        /* 3 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_renameat2, 0, 2),
        // renameat2's flags (the low half of its fifth argument)
        /* 4 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[4])),
        /* 5 */
        noRenameat2 ? sock_filter BPF_STMT(BPF_JMP | BPF_JA, 3)
                    : sock_filter BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, RENAME_EXCHANGE, 3, 4),
        /* 6 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_linkat, 1, 0),
        /* 7 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_link, 0, 2),
        /* 8 */ BPF_STMT(BPF_RET | BPF_K, noLinks ? refuse(EPERM) : kAllow),
        /* 9 */ BPF_STMT(BPF_RET | BPF_K, refuse(noRenameat2 ? ENOSYS : EINVAL)),
        /* 10 */ BPF_STMT(BPF_RET | BPF_K, kAllow),
    };
    sock_fprog filter{static_cast<unsigned short>(std::size(program)), program};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &filter) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    return true;
}

// The checks of PairWithoutExchange, said on standard error; the process's exit status counts
// the ones that failed.
int failures = 0;
void Check(bool held, const char* what, const std::string& detail = {}) {
    if (!held) {
        std::fprintf(stderr, "failed: %s %s\n", what, detail.c_str());
        ++failures;
    }
}

// Where the kernel or the file system cannot exchange two names, a pair of outputs is still
// replaced together or not at all, and nothing is left beside the files. Ends the process.
[[noreturn]] void PairWithoutExchange(bool noRenameat2, bool noLinks) {
    std::string reason;
    if (!RefuseCalls(noRenameat2, noLinks, reason)) {
        std::fprintf(stderr, "seccomp: %s\n", reason.c_str());
        ::_exit(2);
    }
    {
        QTemporaryDir dir;
        const std::string glyphs = dir.filePath("glyphs.bin").toStdString();
        const std::string keys = dir.filePath("keys.bin").toStdString();
        files::Write(glyphs, "old glyphs");
        files::Write(keys, "old keys");
        // The refusals hold (glibc answers a kernel's ENOSYS for renameat2 with EINVAL).
        errno = 0;
        const int exchanged =
            ::renameat2(AT_FDCWD, glyphs.c_str(), AT_FDCWD, keys.c_str(), RENAME_EXCHANGE);
        Check(exchanged != 0 && errno == EINVAL, "renameat2 is refused", std::strerror(errno));
        Check((::link(glyphs.c_str(), (glyphs + ".x").c_str()) != 0) == noLinks, "link");
        ::unlink((glyphs + ".x").c_str());

        for (const bool keysNew : {false, true}) {
            if (keysNew) {
                ::unlink(keys.c_str());
            }
            std::string error;
            {
                OutputStream a(*PlanOutput(glyphs, error));
                OutputStream b(*PlanOutput(keys, error));
                Check(a.Open(error) && b.Open(error), "open", error);
                a.Write("new glyphs");
                b.Write("new keys");
                Check(CommitBoth(a, &b, error), "a pair is committed", error);
            }
            Check(files::Read(glyphs) == "new glyphs", "the glyphs are new");
            Check(files::Read(keys) == "new keys", "the keys are new");
            Check(files::Leftovers(dir.path().toStdString()).empty(), "nothing left");

            // The keys' name taken by a folder before the commit: the glyphs go back.
            files::Write(glyphs, "old glyphs");
            ::unlink(keys.c_str());
            if (!keysNew) {
                files::Write(keys, "old keys");
            }
            {
                OutputStream a(*PlanOutput(glyphs, error));
                OutputStream b(*PlanOutput(keys, error));
                Check(a.Open(error) && b.Open(error), "open", error);
                a.Write("new glyphs");
                b.Write("new keys");
                ::unlink(keys.c_str());
                ::mkdir(keys.c_str(), 0755);
                Check(!CommitBoth(a, &b, error), "a failed pair is refused");
                Check(error == "cannot write " + keys + ": Is a directory", "the reason", error);
            }
            Check(files::Read(glyphs) == "old glyphs", "the glyphs are old", files::Read(glyphs));
            Check(files::Leftovers(dir.path().toStdString()).empty(), "nothing left after");
            ::rmdir(keys.c_str());
            files::Write(keys, "old keys");
        }
    }
    std::fflush(stderr);
    ::_exit(failures);
}

TEST(OutputTargetDeathTest, PairIsReplacedTogetherWithoutExchange) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Mode {
        const char* name;
        bool noRenameat2;
        bool noLinks;
    };
    const Mode modes[] = {
        {"a file system that cannot exchange", false, false},
        {"and that has no hard links", false, true},
        {"a kernel without renameat2", true, false},
    };
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.name);
        EXPECT_EXIT(PairWithoutExchange(m.noRenameat2, m.noLinks), ::testing::ExitedWithCode(0),
                    "");
    }
}
#endif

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
