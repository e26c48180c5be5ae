#include "support/process.h"

#include <gtest/gtest.h>

#include <QFile>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace kestrova::test {

namespace {

QProcessEnvironment EnvironmentOf(const ProcessOptions& options) {
    QProcessEnvironment env = options.env.value_or(QProcessEnvironment::systemEnvironment());
    for (const auto& [name, value] : options.set) {
        env.insert(name, value);
    }
    for (const QString& name : options.unset) {
        env.remove(name);
    }
    return env;
}

void SetUp(QProcess& process, const ProcessOptions& options) {
    process.setProcessEnvironment(EnvironmentOf(options));
    if (!options.workDir.isEmpty()) {
        process.setWorkingDirectory(options.workDir);
    }
    if (!options.inputFile.isEmpty()) {
        process.setStandardInputFile(options.inputFile);
    }
    if (!options.appendOutputTo.isEmpty()) {
        process.setStandardOutputFile(options.appendOutputTo, QIODevice::Append);
    }
    if (options.childSetUp) {
        process.setChildProcessModifier(options.childSetUp);
    }
}

// QProcess reaps its child without its resource usage: the run is forked here and waited for
// with wait4.
ProcessResult RunMeasured(const QString& program, const ProcessOptions& options) {
    std::vector<std::string> words = {QFile::encodeName(program).toStdString()};
    for (const QString& arg : options.args) {
        words.push_back(arg.toLocal8Bit().toStdString());
    }
    std::vector<std::string> variables;
    const QProcessEnvironment env = EnvironmentOf(options);
    for (const QString& entry : env.toStringList()) {
        variables.push_back(entry.toLocal8Bit().toStdString());
    }
    std::vector<char*> argv;
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& v : variables) {
        envp.push_back(v.data());
    }
    envp.push_back(nullptr);
    const std::string folder = QFile::encodeName(options.workDir).toStdString();

    ProcessResult result;
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (!folder.empty() && ::chdir(folder.c_str()) != 0) {
            ::_exit(127);
        }
        if (options.childSetUp) {
            options.childSetUp();
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    if (pid < 0) {
        ADD_FAILURE() << "cannot start " << program.toStdString();
        return result;
    }
    int status = 0;
    rusage usage{};
    pid_t waited = -1;
    do {
        waited = ::wait4(pid, &status, 0, &usage);
    } while (waited < 0 && errno == EINTR);
    if (waited != pid) {
        ADD_FAILURE() << "cannot wait for " << program.toStdString();
        return result;
    }
    result.finished = true;
    result.crashed = WIFSIGNALED(status);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.peakMemory = usage.ru_maxrss * 1024;
    return result;
}

}  // namespace

bool StartProcess(QProcess& process, const QString& program, const ProcessOptions& options) {
    SetUp(process, options);
    process.start(program, options.args);
    if (!process.waitForStarted(30000)) {
        ADD_FAILURE() << "cannot start " << program.toStdString();
        return false;
    }
    return true;
}

ProcessResult RunProcess(const QString& program, const ProcessOptions& options) {
    if (options.measurePeakMemory) {
        return RunMeasured(program, options);
    }
    ProcessResult result;
    QProcess process;
    if (!StartProcess(process, program, options)) {
        return result;
    }
    if (options.inputFile.isEmpty()) {
        process.write(options.input);
        process.closeWriteChannel();
    }
    if (!process.waitForFinished(options.timeoutMs)) {
        ADD_FAILURE() << program.toStdString() << " did not finish";
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.finished = true;
    result.crashed = process.exitStatus() == QProcess::CrashExit;
    result.exitCode = result.crashed ? -1 : process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

}  // namespace kestrova::test
