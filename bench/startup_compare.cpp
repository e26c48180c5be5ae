// Starts two programs in turn, each with the start-up probe on, and compares their time from
// process start to the first paint of their window and their peak resident memory.
//
//   kestrova-startup-compare RUNS PROGRAM BASELINE
//
// PROGRAM and BASELINE are each a path, optionally followed by arguments, split at spaces.
//
// Each run notes CLOCK_MONOTONIC just before fork, so that the time covers exec, loading and
// linking as well as the program's own start. Prints the median of each and the ratios of
// PROGRAM to BASELINE, and the spread of the ratio: the ratio of each pair of runs (one of
// each, run one after the other), as median, quartiles and extremes. Exits non-zero when a
// run fails or gives no probe line.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Sample {
    double ms = 0;
    double kb = 0;
};

double MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec);
}

bool RunOnce(const char* program, Sample& sample) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        return false;
    }
    const double startNs = MonotonicNs();
    const pid_t pid = fork();
    if (pid < 0) {
        return false;
    }
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        setenv("KESTROVA_STARTUP_PROBE", "1", 1);
        std::vector<std::string> words;
        std::istringstream split(program);
        for (std::string word; split >> word;) {
            words.push_back(word);
        }
        std::vector<char*> args;
        for (std::string& word : words) {
            args.push_back(word.data());
        }
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(pipeFds[1]);
    std::string output;
    char buffer[512];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
        output.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    const std::size_t at = output.find("kestrova-startup ");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || at == std::string::npos) {
        std::fprintf(stderr, "startup-compare: %s gave no probe line (status %d)\n", program,
                     status);
        return false;
    }
    double elapsedMs = 0;
    long peakKb = 0;
    double probeNs = 0;
    if (std::sscanf(output.c_str() + at,
                    "kestrova-startup elapsed_ms=%lf vmhwm_kb=%ld monotonic_ns=%lf", &elapsedMs,
                    &peakKb, &probeNs) != 3) {
        std::fprintf(stderr, "startup-compare: %s: unreadable probe line\n", program);
        return false;
    }
    sample.ms = (probeNs - startNs) / 1e6;
    sample.kb = static_cast<double>(peakKb);
    return true;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The value below which a share q of the values lie, interpolated between neighbours.
double Quantile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    const double at = q * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(at);
    const std::size_t above = std::min(below + 1, values.size() - 1);
    const double share = at - static_cast<double>(below);
    return values[below] * (1 - share) + values[above] * share;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 4 || std::atoi(argv[1]) <= 0) {
        std::fprintf(stderr, "usage: %s RUNS PROGRAM BASELINE\n", argv[0]);
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const char* programs[2] = {argv[2], argv[3]};
    std::vector<double> ms[2];
    std::vector<double> kb[2];
    // One unmeasured start of each first, so that both find the libraries in the page cache.
    for (const char* program : programs) {
        Sample warm;
        if (!RunOnce(program, warm)) {
            return 1;
        }
    }
    for (int i = 0; i < runs; ++i) {
        // Alternating, and each pair in the other order the next time, so that neither
        // program always runs right after the other.
        for (int k = 0; k < 2; ++k) {
            const int which = (i % 2 == 0) ? k : 1 - k;
            Sample sample;
            if (!RunOnce(programs[which], sample)) {
                return 1;
            }
            ms[which].push_back(sample.ms);
            kb[which].push_back(sample.kb);
        }
    }
    const double programMs = Median(ms[0]);
    const double baselineMs = Median(ms[1]);
    const double programKb = Median(kb[0]);
    const double baselineKb = Median(kb[1]);
    std::printf("runs each         %d\n", runs);
    std::printf("start-up median   %.1f ms (%s)   %.1f ms (%s)\n", programMs, programs[0],
                baselineMs, programs[1]);
    std::printf("peak RSS median   %.0f kB   %.0f kB\n", programKb, baselineKb);
    std::printf("start-up ratio    %.3f\n", programMs / baselineMs);
    std::printf("peak memory ratio %.3f\n", programKb / baselineKb);
    std::vector<double> pairRatios;
    for (int i = 0; i < runs; ++i) {
        const auto k = static_cast<std::size_t>(i);
        pairRatios.push_back(ms[0][k] / ms[1][k]);
    }
    std::printf("pair ratios       median %.3f, quartiles %.3f-%.3f, extremes %.3f-%.3f\n",
                Median(pairRatios), Quantile(pairRatios, 0.25), Quantile(pairRatios, 0.75),
                Quantile(pairRatios, 0), Quantile(pairRatios, 1));
    return 0;
}
