#pragma once

// The points of the write path: every page written to the journal or the
// database, every flush and every removal passes one. The program's build
// passes them without a trace and always flushes (write_points.cpp); only
// test builds link fault_injection.cpp in its place, which can fail or kill
// the process at a chosen point and skip the flushes (see writer.cmake).

namespace jet {

// Called by the write path before each write point.
void passWritePoint(const char* what);
// Whether the write path leaves out its flushes to the disk.
bool flushesSkipped();

}  // namespace jet
