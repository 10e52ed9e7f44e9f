#include "data/clock.h"

namespace data {

namespace {

Clock& installedClock()
{
    static Clock clock;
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
    Clock previous = std::move(installedClock());
    installedClock() = std::move(clock);
    return previous;
}

}  // namespace data
