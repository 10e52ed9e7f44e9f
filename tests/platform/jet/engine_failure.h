#pragma once

// The kind of failure an engine call ends in, for tests that table what is
// refused and what is not.

#include "jet/error.h"

#include <optional>

namespace testing_support {

// The kind of the engine's failure, or nothing when the call succeeded.
template <class Call> std::optional<jet::ErrorKind> failureOf(Call&& call) {
    try {
        call();
    } catch (const jet::Error& e) {
        return e.kind();
    }
    return std::nullopt;
}

}  // namespace testing_support
