#pragma once

// Test builds only: makes the write path fail, or kill the process, at its
// Nth write point (a page written to the journal or the database, or a flush).
// Off unless a test arms it; the write path only counts. The program and
// jettool are linked without it (see write_points.h).

#include <cstdint>

namespace jet {

enum class FaultAction {
    Fail,   // the write or flush reports an I/O error
    Abort,  // the process dies on the spot, as in a crash or power loss
};

struct FaultPlan {
    std::uint64_t atWritePoint = 0;  // 1-based; 0 = never
    FaultAction action = FaultAction::Fail;
};

// Arms the hook for this process; counting starts again from zero.
void armFault(FaultPlan plan);
void disarmFault();
// Write points passed since the hook was last armed (also when disarmed:
// tests count the points of a sequence first, then fail each in turn).
std::uint64_t writePointsPassed();

// Tests of locking or of process kills, which do not need data to survive a
// power loss, may skip the flushes to the disk (they still count as write
// points).
void skipFlushesForTests(bool skip);

}  // namespace jet
