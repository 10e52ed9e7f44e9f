#pragma once

// A data page taken apart into its row slots, changed, and packed again:
// rows from the end of the page downwards in slot order, the row table and
// the free-space field recomputed, so that they always agree. Slots keep
// their numbers (indexes and pointers refer to them); a deleted slot keeps
// its place with no bytes.

#include <cstdint>
#include <vector>

namespace jet {

struct DataSlot {
    std::uint16_t flags = 0;  // format::data_page::kDeletedFlag / kOverflowFlag
    std::vector<std::uint8_t> bytes;
};

class DataPageLayout {
public:
    // Takes a data page apart; FormatError when its row table is impossible.
    static DataPageLayout parse(const std::uint8_t* page);
    static DataPageLayout empty(std::uint32_t owner);

    // Writes the whole page. The slots must fit (see fits()).
    void encode(std::uint8_t* page) const;

    std::uint32_t owner() const { return owner_; }
    std::size_t freeSpace() const;
    // Whether one more row of `size` bytes (and its slot) fits.
    bool fits(std::size_t size) const;
    // Whether slot `slot` can grow to `size` bytes on this page.
    bool fitsResized(std::uint16_t slot, std::size_t size) const;
    std::uint16_t append(std::vector<std::uint8_t> bytes, std::uint16_t flags = 0);

    std::vector<DataSlot> slots;

private:
    std::size_t usedBytes() const;
    std::uint32_t owner_ = 0;
    std::uint32_t reserved_ = 0;  // header bytes 8..11, kept as found
};

}  // namespace jet
