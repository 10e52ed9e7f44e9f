#pragma once

// The property blob of a catalog entry (MSysObjects.LvProp): named, typed
// values for the object itself and for each of its columns. Jet keeps there,
// among others, whether a column is Required and whether a text column
// allows a zero-length string.
//
// Layout: "MR2\0", then chunks of { u32 length (inclusive), u16 kind }. The
// names chunk lists every property name once (u16 byte length + UCS-2); each
// values chunk starts with { u32 length (inclusive), u16 byte length + UCS-2
// name of the column, empty for the object itself } and holds entries of
// { u16 length (inclusive), u8 DDL flag, u8 type, u16 name index, u16 value
// length, value }.

#include "jet/bytes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace jet {

struct Property {
    std::string name;  // UTF-8
    std::uint8_t type = 0;  // format::column_type
    std::vector<std::uint8_t> value;
};

struct PropertyGroup {
    std::string column;  // UTF-8; empty: the object itself
    std::vector<Property> properties;

    // A Yes/No property's value; `fallback` when it is not there.
    bool flag(std::string_view name, bool fallback) const;
};

// FormatError when the blob breaks its layout.
std::vector<PropertyGroup> parsePropertyBlob(Bytes blob);
std::vector<std::uint8_t> encodePropertyBlob(const std::vector<PropertyGroup>& groups);

}  // namespace jet
