#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace kestrova::test {

// How a test runs a program: its arguments, what it reads, its environment and folder, and how
// long the test waits for it.
struct ProcessOptions {
    QStringList args;
    // Written to standard input, which is then closed; ignored when inputFile is given.
    QByteArray input;
    // Standard input read from this file.
    QString inputFile;
    // Standard output appended to this file instead of captured.
    QString appendOutputTo;
    // The environment: the test's own unless given, then changed by set and unset.
    std::optional<QProcessEnvironment> env;
    std::vector<std::pair<QString, QString>> set;
    QStringList unset;
    // The working folder: the test's own unless given.
    QString workDir;
    // Run in the child after the fork, before the program starts.
    std::function<void()> childSetUp;
    int timeoutMs = 120000;
    // Also measure the peak resident memory of the run; then only args, the environment,
    // workDir and childSetUp apply, and the program's standard streams are the test's.
    bool measurePeakMemory = false;
};

// What a run of a program gave.
struct ProcessResult {
    // The exit status of a program that exited; -1 when it crashed, did not start or finish.
    int exitCode = -1;
    bool finished = false;
    // Ended by a signal.
    bool crashed = false;
    QByteArray out;
    QByteArray err;
    // Bytes, when measured.
    long peakMemory = -1;
};

// Runs a program to its end; a program that does not start or finish in time is a test
// failure (and is killed).
ProcessResult RunProcess(const QString& program, const ProcessOptions& options = {});

// Starts a program that the test signals or feeds while it runs; false (and a test failure)
// when it does not start. The test waits for it with QProcess::waitForFinished.
bool StartProcess(QProcess& process, const QString& program, const ProcessOptions& options = {});

}  // namespace kestrova::test
