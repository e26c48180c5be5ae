#include "startup_probe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#ifdef __linux__
#include <unistd.h>
#endif

namespace kestrova {

namespace {

double NowNs(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec);
}

// Milliseconds since the kernel started this process, or -1 where that is unknown.
double ElapsedSinceProcessStartMs() {
#ifdef __linux__
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command name in parentheses may hold spaces; the fields counted from 3 follow it.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) {
        return -1;
    }
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
        if (i == 22) {
            const double ticks = std::stod(field);
            const double startNs = ticks / static_cast<double>(sysconf(_SC_CLK_TCK)) * 1e9;
            return (NowNs(CLOCK_BOOTTIME) - startNs) / 1e6;
        }
    }
#endif
    return -1;
}

// The peak resident set size in kB (VmHWM), or -1 where that is unknown.
long PeakResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

class StartupProbe : public QObject {
  public:
    explicit StartupProbe(QWidget* window) : QObject(window) { window->installEventFilter(this); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!reported_ && event->type() == QEvent::Paint) {
            reported_ = true;
            watched->removeEventFilter(this);
            // After the paint that is under way, and the flush that ends it.
            QTimer::singleShot(0, this, [] { Report(); });
        }
        return false;
    }

  private:
    static void Report() {
        const double monotonicNs = NowNs(CLOCK_MONOTONIC);
        std::printf("kestrova-startup elapsed_ms=%.3f vmhwm_kb=%ld monotonic_ns=%.0f\n",
                    ElapsedSinceProcessStartMs(), PeakResidentKb(), monotonicNs);
        std::fflush(stdout);
        QCoreApplication::exit(0);
    }

    bool reported_ = false;
};

}  // namespace

void ArmStartupProbe(QWidget* window) {
    if (qEnvironmentVariableIsSet(kStartupProbeVariable)) {
        new StartupProbe(window);
    }
}

}  // namespace kestrova
