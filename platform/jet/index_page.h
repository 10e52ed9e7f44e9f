#pragma once

// An index page (leaf or node) taken apart into whole entries, and packed
// again with its prefix compression, entry bitmap and free space. Leaf
// entries are key + 3-byte big-endian page + row; node entries add the
// 4-byte big-endian child page.

#include <cstdint>
#include <vector>

namespace jet {

using EntryBytes = std::vector<std::uint8_t>;

struct IndexPage {
    bool leaf = true;
    std::uint32_t owner = 0;
    std::uint32_t prev = 0;
    std::uint32_t next = 0;
    std::uint32_t tail = 0;  // node pages: the last child, listed by no entry
    std::vector<EntryBytes> entries;
    // As parsed: the page's free-space field, and the bytes its entries take.
    std::uint16_t freeSpace = 0;
    std::size_t entryBytes = 0;

    // FormatError when the page is not an index page or its entries are damaged.
    static IndexPage parse(const std::uint8_t* page);

    // What a page's neighbours need of it, read without taking every entry
    // apart.
    struct Edges {
        bool leaf = true;
        std::uint32_t owner = 0, prev = 0, next = 0;
        EntryBytes first, last;  // empty on a page without entries
    };
    static Edges edgesOf(const std::uint8_t* page);
    Edges edges() const;
    // Bytes the entries take on the page after prefix compression.
    std::size_t packedSize() const;
    bool fits() const;
    // Writes the whole page; the entries must fit.
    void encode(std::uint8_t* page) const;

    // Node pages: a child page and the entry part that orders it.
    static std::uint32_t childOf(const EntryBytes& nodeEntry);
    static EntryBytes withoutChild(const EntryBytes& nodeEntry);
    static EntryBytes nodeEntry(const EntryBytes& leafEntry, std::uint32_t child);
};

// A leaf entry for `key` and the row at (page, row).
EntryBytes leafEntry(const std::vector<std::uint8_t>& key, std::uint32_t page, std::uint8_t row);
// The key part of a leaf entry.
std::vector<std::uint8_t> entryKey(const EntryBytes& leafEntry);

}  // namespace jet
