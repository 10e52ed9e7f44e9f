#pragma once

// Fixes the program's "now" for the lifetime of the object, so that tests of
// the clock and of today's date do the same at any hour.

#include "data/clock.h"

namespace testing_support {

class FixedClock {
public:
    explicit FixedClock(const QDateTime& now) : previous_(data::setClock([this] { return now_; })), now_(now) {}
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;
    ~FixedClock() { data::setClock(std::move(previous_)); }

    void set(const QDateTime& now) { now_ = now; }

private:
    data::Clock previous_;
    QDateTime now_;
};

}  // namespace testing_support
