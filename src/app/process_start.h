#pragma once

namespace kestrova {

// Milliseconds since the system started this process, or -1 where that is unknown.
double ElapsedSinceProcessStartMs();

}  // namespace kestrova
