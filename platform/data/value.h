#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <variant>

namespace data {

// A fixed-point number with exactly four decimals, held as a count of
// ten-thousandths (12.5 is {125000}).
struct Bcd {
    std::int64_t scaled = 0;
    friend bool operator==(Bcd, Bcd) = default;
};

// A date and time as the database counts it: days since 1899-12-30, the
// fraction being the time of day.
struct DateTime {
    double days = 0;
    friend bool operator==(DateTime, DateTime) = default;
};

// What a field holds: nothing (the database Null, std::monostate) or a value.
// Null is distinct from zero and from the zero-length text.
using Value = std::variant<std::monostate,   // Null
                           QString,          // text
                           std::int32_t,     // whole number of up to 32 bits
                           Bcd,              // four-decimal fixed point (currency, decimal)
                           double,           // floating point, money results
                           DateTime,         // date and time
                           bool,             // yes/no
                           std::int64_t,     // whole number wider than 32 bits
                           QByteArray>;      // binary, OLE

inline bool isNull(const Value& v) { return std::holds_alternative<std::monostate>(v); }

}  // namespace data
