#pragma once

// Little- and big-endian reads from a span of bytes that the file supplied,
// and the writes that mirror them. Callers check the bounds first (see
// ByteReader for the checked form).

#include "jet/error.h"

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

namespace jet {

using Bytes = std::span<const std::uint8_t>;

inline std::uint16_t readU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t readU24(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16);
}
inline std::uint32_t readU32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);  // the engine runs on little-endian machines only
    return v;
}
inline std::uint64_t readU64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
inline std::uint32_t readU24BigEndian(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | std::uint32_t(p[2]);
}
inline std::uint32_t readU32BigEndian(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           std::uint32_t(p[3]);
}

// Writes into a buffer the caller has sized.
template <typename T> inline void writeLE(std::uint8_t* p, T v) {
    static_assert(std::is_arithmetic_v<T>);
    std::memcpy(p, &v, sizeof v);  // little-endian machines only, as for the reads
}
inline void writeU16(std::uint8_t* p, std::uint16_t v) { writeLE(p, v); }
inline void writeU32(std::uint8_t* p, std::uint32_t v) { writeLE(p, v); }

// Writes that grow a buffer.
template <typename T> inline void appendLE(std::vector<std::uint8_t>& out, T v) {
    const auto at = out.size();
    out.resize(at + sizeof v);
    writeLE(out.data() + at, v);
}
inline void appendU16(std::vector<std::uint8_t>& out, std::uint16_t v) { appendLE(out, v); }
inline void appendU32(std::vector<std::uint8_t>& out, std::uint32_t v) { appendLE(out, v); }
inline void appendU24BigEndian(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}
inline void appendU32BigEndian(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    appendU24BigEndian(out, v);
}

// Checked reads at an offset of a buffer; a read past its end is a damaged
// structure, reported with what was being read.
class ByteReader {
public:
    ByteReader(Bytes bytes, const char* what) : bytes_(bytes), what_(what) {}

    void require(std::size_t offset, std::size_t length) const {
        if (offset > bytes_.size() || length > bytes_.size() - offset)
            throw FormatError(std::string(what_) + " is cut short");
    }
    std::uint8_t u8(std::size_t offset) const { require(offset, 1); return bytes_[offset]; }
    std::uint16_t u16(std::size_t offset) const { require(offset, 2); return readU16(&bytes_[offset]); }
    std::uint32_t u32(std::size_t offset) const { require(offset, 4); return readU32(&bytes_[offset]); }
    Bytes slice(std::size_t offset, std::size_t length) const {
        require(offset, length);
        return bytes_.subspan(offset, length);
    }
    std::size_t size() const { return bytes_.size(); }

private:
    Bytes bytes_;
    const char* what_;
};

}  // namespace jet
