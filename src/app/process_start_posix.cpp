#include "process_start.h"

#include <unistd.h>

#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

namespace kestrova {

double ElapsedSinceProcessStartMs() {
    // Field 22 of /proc/self/stat: the start time in clock ticks since boot. Elsewhere than
    // on Linux the file is missing, and the time unknown.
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
            timespec now{};
            clock_gettime(CLOCK_BOOTTIME, &now);
            const double nowNs =
                static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
            return (nowNs - startNs) / 1e6;
        }
    }
    return -1;
}

}  // namespace kestrova
