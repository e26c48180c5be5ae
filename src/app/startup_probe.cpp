#include "startup_probe.h"

#include "process_start.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

namespace kestrova {

namespace {

double NowNs(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec);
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
