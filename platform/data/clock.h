#pragma once

// "Now" as the program sees it. Everything that shows or works with the
// current date or time asks here, so that a test can fix the moment instead
// of racing the wall clock (and midnight).

#include <QDate>
#include <QDateTime>

#include <chrono>
#include <functional>

namespace data {

using Clock = std::function<QDateTime()>;

// The local date and time: the system's, unless a clock was set.
QDateTime currentDateTime();
QDate currentDate();

// Puts `clock` in place of the system's (an empty one puts the system's
// back); returns the clock it replaces.
Clock setClock(Clock clock);

// The time that only goes forward, for pacing work; settable like the clock.
using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;
std::chrono::steady_clock::time_point steadyNow();
SteadyClock setSteadyClock(SteadyClock clock);

}  // namespace data
