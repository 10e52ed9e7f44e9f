#pragma once

// Page 0: recognising a Jet 4.0 file and reading its header fields.

#include "jet/bytes.h"

#include <cstdint>

namespace jet {

struct DatabaseHeader {
    std::uint8_t version = 0;
    std::uint16_t codePage = 0;
    std::uint32_t databaseKey = 0;  // non-zero: every page but page 0 is encrypted
    std::uint16_t sortOrder = 0;    // LCID of the default collation; 0 = the format's default
    std::uint8_t collationVersion = 0;
    double creationDate = 0;
    bool hasPassword = false;
};

// Undoes (or applies: it is the same operation) the RC4 mask over the header
// block of page 0, in place.
void toggleHeaderMask(std::uint8_t* page0);

// Decodes page 0 (a copy of its first page of bytes). Throws FormatError with
// the reason when the file is not a Jet 4.0 database this engine can read:
// not a Jet file at all, Jet 3, a newer format, encrypted, or protected by a
// database password.
DatabaseHeader readDatabaseHeader(Bytes page0);

}  // namespace jet
