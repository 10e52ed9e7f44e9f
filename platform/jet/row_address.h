#pragma once

#include "jet/format.h"

#include <cstdint>
#include <functional>

namespace jet {

// Where a row lives: its page and its slot in that page's row table. It
// identifies the row for updates and deletes, and is also the format's "row
// pointer" (usage maps, long values, overflow rows).
struct RowAddress {
    std::uint32_t page = 0;
    std::uint16_t row = 0;

    static RowAddress fromPointer(std::uint32_t pointer) {
        return {pointer >> format::kRowPointerPageShift,
                static_cast<std::uint16_t>(pointer & format::kRowPointerRowMask)};
    }
    std::uint32_t toPointer() const { return (page << format::kRowPointerPageShift) | (row & 0xFF); }
    bool isNull() const { return page == 0 && row == 0; }
    friend bool operator==(RowAddress, RowAddress) = default;
    friend auto operator<=>(RowAddress, RowAddress) = default;
};

}  // namespace jet
