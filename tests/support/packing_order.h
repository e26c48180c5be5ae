#pragma once

#include <vector>

#include "table/table_generator.h"

namespace kestrova::test {

// The order in which a scan mode packs the dots into its 32 bytes: for output position
// p = 0..31 and bit 7 down to bit 0, the cell (row * 16 + column) of the one dot that, lit
// alone, sets that bit. Worked out from the encoder, one lit dot at a time.
std::vector<int> PackingOrder(ScanMode mode);

}  // namespace kestrova::test
