#pragma once

#include <stdexcept>
#include <string>

namespace jet {

// Every failure of the engine. The message is meant for the user: it names
// the file (when one is involved) and says what is wrong.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A structure of the file breaks the format's rules. Raised by the decoders,
// which do not know the file's name; the database object turns it into an
// Error naming the file.
class FormatError : public Error {
public:
    using Error::Error;
};

}  // namespace jet
