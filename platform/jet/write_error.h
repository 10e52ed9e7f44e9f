#pragma once

#include "jet/error.h"

namespace jet {

// The file system refused a read, write or flush while changing the file.
class IoError : public Error {
public:
    using Error::Error;
};

// The change was refused before anything was written: the row changed since
// it was read, a unique key would repeat, a value does not fit its column,
// an index cannot be kept exact, the file cannot be written at all.
class WriteRefused : public Error {
public:
    using Error::Error;
};

}  // namespace jet
