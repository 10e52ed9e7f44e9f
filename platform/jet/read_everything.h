#pragma once

// Opens a database image and reads every table's definition and rows: the
// whole reading path at once, for the damaged-file tests and the fuzzer.

#include "jet/database.h"

namespace jet {

// Returns the number of rows read; throws Error when the image is refused or
// damaged.
std::size_t readEverything(std::vector<std::uint8_t> image);

}  // namespace jet
