#pragma once

class QWidget;

namespace kestrova {

// The environment variable that turns the start-up probe on.
inline constexpr const char* kStartupProbeVariable = "KESTROVA_STARTUP_PROBE";

// When KESTROVA_STARTUP_PROBE is set, waits for the first paint of the window, then writes
// one line to standard output and quits the application:
//
//   kestrova-startup elapsed_ms=<since the process started> vmhwm_kb=<peak resident memory>
//       monotonic_ns=<CLOCK_MONOTONIC at that moment>
//
// elapsed_ms has the resolution of the kernel's process start time (a clock tick); a caller
// that noted CLOCK_MONOTONIC before starting the process gets a finer figure from
// monotonic_ns. Without the variable nothing is installed and nothing is written.
void ArmStartupProbe(QWidget* window);

}  // namespace kestrova
