#include "jet/fault_injection.h"

#include "jet/write_error.h"
#include "jet/write_points.h"

#include <csignal>
#include <string>

namespace jet {
namespace {
FaultPlan g_plan;
std::uint64_t g_passed = 0;
bool g_skipFlushes = false;
}  // namespace

void armFault(FaultPlan plan) {
    g_plan = plan;
    g_passed = 0;
}

void disarmFault() {
    g_plan = FaultPlan{};
    g_passed = 0;
}

std::uint64_t writePointsPassed() { return g_passed; }

void skipFlushesForTests(bool skip) { g_skipFlushes = skip; }
bool flushesSkipped() { return g_skipFlushes; }

// The write path's points, as test builds have them: throws IoError or ends
// the process when the armed point is reached.
void passWritePoint(const char* what) {
    ++g_passed;
    if (g_plan.atWritePoint == 0 || g_passed != g_plan.atWritePoint) return;
    if (g_plan.action == FaultAction::Abort) std::raise(SIGKILL);
    throw IoError(std::string("simulated I/O error at ") + what);
}

}  // namespace jet
