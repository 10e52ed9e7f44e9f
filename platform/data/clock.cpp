/*
 * Holds the replaceable wall clock and steady clock as function-local statics, each created on
 * first use; an empty clock means the system's own.
 */
#include "data/clock.h"

namespace data {

namespace {

Clock& installedClock()
{
    static Clock clock;
    return clock;
}

SteadyClock& installedSteadyClock()
{
    static SteadyClock clock;
    return clock;
}

}  // namespace

QDateTime currentDateTime()
{
    const Clock& clock = installedClock();
    return clock ? clock() : QDateTime::currentDateTime();
}

QDate currentDate() { return currentDateTime().date(); }

Clock setClock(Clock clock)
{
    // The old clock is handed back so that a caller, such as a test, can restore it later.
    Clock previous = std::move(installedClock());
    installedClock() = std::move(clock);
    return previous;
}

std::chrono::steady_clock::time_point steadyNow()
{
    const SteadyClock& clock = installedSteadyClock();
    return clock ? clock() : std::chrono::steady_clock::now();
}

SteadyClock setSteadyClock(SteadyClock clock)
{
    SteadyClock previous = std::move(installedSteadyClock());
    installedSteadyClock() = std::move(clock);
    return previous;
}

}  // namespace data
