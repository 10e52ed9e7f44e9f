#pragma once

// Index key encoding of Jet 4.0: each column of an index contributes a flag
// byte (value present / Null) and its value bytes, so that comparing whole
// keys byte by byte (unsigned) gives the index order. A descending column
// inverts its bytes.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace jet::keys {

using Bytes = std::vector<std::uint8_t>;

enum class Direction { Ascending, Descending };

void appendNull(Bytes& key, Direction dir);
void appendByte(Bytes& key, std::uint8_t value, Direction dir);
// Integer (2 bytes), Long Integer (4) and Currency (8, the count of
// ten-thousandths): `width` is the stored size in bytes.
void appendInteger(Bytes& key, std::int64_t value, int width, Direction dir);
void appendSingle(Bytes& key, float value, Direction dir);
// Double and Date/Time (the day number).
void appendDouble(Bytes& key, double value, Direction dir);
// The 17 bytes of a Numeric value as the row stores them.
void appendNumeric(Bytes& key, std::span<const std::uint8_t, 17> stored, Direction dir);
// Booleans are never Null in a key.
void appendBoolean(Bytes& key, bool value, Direction dir);
void appendBinary(Bytes& key, std::span<const std::uint8_t> value, Direction dir);
// The 16 bytes of a GUID as the row stores them.
void appendGuid(Bytes& key, std::span<const std::uint8_t, 16> stored, Direction dir);
// Text and Memo in the "General" sort order, version 0.
void appendText(Bytes& key, std::u16string_view value, Direction dir);

}  // namespace jet::keys
