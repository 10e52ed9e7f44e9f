/*
 * Write points that do nothing, and every flush kept.
 */
#include "jet/write_points.h"

namespace jet {

void passWritePoint(const char*) {}
bool flushesSkipped() { return false; }

}  // namespace jet
