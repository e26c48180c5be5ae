#include "process_start.h"

namespace kestrova {

double ElapsedSinceProcessStartMs() {
    return -1;  // the start-up benchmark measures the Linux build only
}

}  // namespace kestrova
