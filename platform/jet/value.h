#pragma once

// The values the engine hands up, one alternative per kind of stored value,
// exactly as the file holds them (nothing is rounded or converted).

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace jet {

// Currency: a 64-bit count of ten-thousandths (12.5 is {125000}).
struct Currency {
    std::int64_t tenThousandths = 0;
    friend bool operator==(Currency, Currency) = default;
};

// Date/Time: days since 1899-12-30; the integer part (toward zero) is the
// day, the absolute value of the fraction the time of day.
struct DateTime {
    double days = 0;
    friend bool operator==(DateTime, DateTime) = default;
};

// GUID: the 16 bytes as stored (Data1..Data3 little-endian, then Data4).
struct Guid {
    std::array<std::uint8_t, 16> bytes{};
    friend bool operator==(const Guid&, const Guid&) = default;
};

// Decimal/Numeric: value = (negative ? -1 : 1) * magnitude / 10^scale, with a
// 128-bit magnitude split in two halves.
struct Decimal {
    bool negative = false;
    std::uint8_t precision = 18;
    std::uint8_t scale = 0;
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    friend bool operator==(const Decimal&, const Decimal&) = default;
};

using Binary = std::vector<std::uint8_t>;

// The database Null is std::monostate. Which alternative a column gives:
// Boolean bool, Byte uint8_t, Integer int16_t, Long Integer int32_t, Single
// float, Double double, Currency, Date/Time DateTime, Text and Memo
// std::u16string (UTF-16), Binary and OLE Binary, GUID Guid, Numeric Decimal.
using Value = std::variant<std::monostate, bool, std::uint8_t, std::int16_t, std::int32_t, float,
                           double, Currency, DateTime, std::u16string, Binary, Guid, Decimal>;

inline bool isNull(const Value& v) { return std::holds_alternative<std::monostate>(v); }

}  // namespace jet
