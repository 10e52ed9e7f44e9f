/*
 * Turns an index page into whole entries and back. parse reads the entry bitmap, in which a set
 * bit marks the data offset where an entry ends, and it restores the shared prefix that every
 * entry after the first omits. edgesOf reads only the first and last entries, for callers that
 * need just a page's bounds. After callers change `entries`, packedSize and fits say whether the
 * page still fits, and encode writes it with a fresh prefix, bitmap and free-space field.
 */
#include "jet/index_page.h"

#include "jet/bytes.h"
#include "jet/error.h"
#include "jet/format.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace jet {
namespace {

namespace ip = format::index_page;
constexpr std::size_t kCapacity = format::write::kIndexEntryBytesPerPage;
constexpr std::size_t kPointerSize = ip::kLeafPointerSize;

// Only the first and last entries are compared, so the entries must be sorted: whatever those two
// share, every entry between them shares. Pointer bytes are excluded so that the prefix never
// reaches into them.
std::size_t sharedPrefix(const IndexPage& page) {
    if (page.entries.size() < 2) return 0;
    const std::size_t pointerBytes = kPointerSize + (page.leaf ? 0 : ip::kNodeChildSize);
    const auto& a = page.entries.front();
    const auto& b = page.entries.back();
    // Both entries must be at least `pointerBytes` long, or this subtraction wraps.
    const std::size_t limit = std::min(a.size(), b.size()) - pointerBytes;
    std::size_t n = 0;
    while (n < limit && a[n] == b[n]) ++n;
    return std::min<std::size_t>(n, ip::kMaxPrefixLength);
}

}  // namespace

IndexPage IndexPage::parse(const std::uint8_t* page) {
    IndexPage p;
    if (page[0] != format::page_type::kIndexLeaf && page[0] != format::page_type::kIndexNode)
        throw FormatError("an index points at a page that is not an index page");
    p.leaf = page[0] == format::page_type::kIndexLeaf;
    p.owner = readU32(page + ip::kOwnerOffset);
    p.prev = readU32(page + ip::kPrevPageOffset);
    p.next = readU32(page + ip::kNextPageOffset);
    p.tail = readU32(page + ip::kTailPageOffset);
    p.freeSpace = readU16(page + ip::kFreeSpaceOffset);
    const std::size_t prefixLength = readU16(page + ip::kPrefixLengthOffset);
    const std::uint8_t* bitmap = page + ip::kEntryBitmapOffset;
    const std::uint8_t* data = page + ip::kEntryDataOffset;
    // One allocation for the list and one per entry: this runs for every
    // index page a write touches.
    std::size_t count = 0;
    // This counts every set bit in the bitmap bytes, including bit 0 and bits past kCapacity. The
    // count serves only as a reservation size.
    for (std::size_t byte = 0; byte <= kCapacity / 8; ++byte) count += std::popcount(bitmap[byte]);
    p.entries.reserve(count);
    std::size_t start = 0;
    for (std::size_t bit = 1; bit <= kCapacity; ++bit) {
        if (!(bitmap[bit / 8] & (1u << (bit % 8)))) continue;
        // The first entry is stored whole, and each later one is rebuilt from the first entry's
        // leading `prefix` bytes plus its own stored bytes.
        const std::size_t prefix = p.entries.empty() ? 0 : prefixLength;
        if (prefix > 0 && prefix > p.entries.front().size())
            throw FormatError("an index page has a prefix longer than its entries");
        EntryBytes entry;
        entry.reserve(prefix + (bit - start));
        if (prefix > 0) entry.assign(p.entries.front().begin(), p.entries.front().begin() + prefix);
        entry.insert(entry.end(), data + start, data + bit);
        const std::size_t minimum = kPointerSize + (p.leaf ? 0 : ip::kNodeChildSize);
        if (entry.size() < minimum) throw FormatError("an index page has an entry shorter than its pointer");
        p.entries.push_back(std::move(entry));
        start = bit;
    }
    // The end of the last entry, which the checks compare against freeSpace.
    p.entryBytes = start;
    return p;
}

IndexPage::Edges IndexPage::edgesOf(const std::uint8_t* page) {
    if (page[0] != format::page_type::kIndexLeaf && page[0] != format::page_type::kIndexNode)
        throw FormatError("an index points at a page that is not an index page");
    Edges e;
    e.leaf = page[0] == format::page_type::kIndexLeaf;
    e.owner = readU32(page + ip::kOwnerOffset);
    e.prev = readU32(page + ip::kPrevPageOffset);
    e.next = readU32(page + ip::kNextPageOffset);
    const std::uint8_t* bitmap = page + ip::kEntryBitmapOffset;
    const std::uint8_t* data = page + ip::kEntryDataOffset;
    // Entry ends are bits 1..kCapacity: the first one, the last and the one
    // before it, found a byte at a time.
    const auto bitsOf = [&](std::size_t byte) {
        unsigned bits = bitmap[byte];
        // Bit 0 and the bits past kCapacity are masked off, since they can never mark an entry's
        // end.
        if (byte == 0) bits &= ~1u;
        if (byte == kCapacity / 8) bits &= (2u << (kCapacity % 8)) - 1;
        return bits;
    };
    std::size_t firstEnd = 0, lastEnd = 0, lastStart = 0;
    for (std::size_t byte = 0; byte <= kCapacity / 8 && !firstEnd; ++byte)
        if (const unsigned bits = bitsOf(byte)) firstEnd = byte * 8 + std::countr_zero(bits);
    // Scans down from the top: the first set bit found is the last entry's end, and the next one
    // is where that entry starts.
    for (std::size_t byte = kCapacity / 8 + 1; byte-- > 0 && !lastStart;) {
        unsigned bits = bitsOf(byte);
        while (bits && !lastStart) {
            const std::size_t bit = byte * 8 + (std::bit_width(bits) - 1);
            bits &= ~(1u << (bit % 8));
            (lastEnd ? lastStart : lastEnd) = bit;
        }
    }
    if (!firstEnd) return e;
    e.first.assign(data, data + firstEnd);
    const std::size_t prefix = readU16(page + ip::kPrefixLengthOffset);
    // With one entry, lastStart stays 0 and the last entry equals the first.
    if (lastEnd == firstEnd) {
        e.last = e.first;
    } else {
        if (prefix > e.first.size()) throw FormatError("an index page has a prefix longer than its entries");
        // The last entry is stored without the shared prefix, so the prefix is taken from the
        // first entry.
        e.last.assign(e.first.begin(), e.first.begin() + static_cast<std::ptrdiff_t>(prefix));
        e.last.insert(e.last.end(), data + lastStart, data + lastEnd);
    }
    const std::size_t minimum = kPointerSize + (e.leaf ? 0 : ip::kNodeChildSize);
    if (e.first.size() < minimum || e.last.size() < minimum)
        throw FormatError("an index page has an entry shorter than its pointer");
    return e;
}

IndexPage::Edges IndexPage::edges() const {
    Edges e{leaf, owner, prev, next, {}, {}};
    if (!entries.empty()) {
        e.first = entries.front();
        e.last = entries.back();
    }
    return e;
}

std::size_t IndexPage::packedSize() const {
    const std::size_t prefix = sharedPrefix(*this);
    std::size_t total = 0;
    // For example, entries of 10, 12 and 11 bytes with a prefix of 4 take 10 + 8 + 7 = 25 bytes.
    for (std::size_t i = 0; i < entries.size(); ++i) total += entries[i].size() - (i == 0 ? 0 : prefix);
    return total;
}

bool IndexPage::fits() const { return packedSize() <= kCapacity; }

void IndexPage::encode(std::uint8_t* page) const {
    if (!fits()) throw Error("internal: index entries do not fit their page");
    // Zeroing the page first clears the bitmap, so only the bits set below mark entry ends.
    std::memset(page, 0, format::kPageSize);
    page[0] = leaf ? format::page_type::kIndexLeaf : format::page_type::kIndexNode;
    page[format::page_type::kMarkerOffset] = format::page_type::kMarker;
    writeU32(page + ip::kOwnerOffset, owner);
    writeU32(page + ip::kPrevPageOffset, prev);
    writeU32(page + ip::kNextPageOffset, next);
    // Leaf pages always store 0 here, whatever `tail` holds.
    writeU32(page + ip::kTailPageOffset, leaf ? 0 : tail);
    const std::size_t prefix = sharedPrefix(*this);
    page[ip::kPrefixLengthOffset] = static_cast<std::uint8_t>(prefix);
    std::uint8_t* bitmap = page + ip::kEntryBitmapOffset;
    std::uint8_t* data = page + ip::kEntryDataOffset;
    std::size_t pos = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::size_t skip = i == 0 ? 0 : prefix;
        const std::size_t n = entries[i].size() - skip;
        std::memcpy(data + pos, entries[i].data() + skip, n);
        pos += n;
        // Sets the bit at each entry's end offset, matching what parse and edgesOf read.
        bitmap[pos / 8] |= static_cast<std::uint8_t>(1u << (pos % 8));
    }
    const std::uint16_t freeSpace = static_cast<std::uint16_t>(kCapacity - pos);
    writeU16(page + ip::kFreeSpaceOffset, freeSpace);
}

// The child page is the last four bytes of a node entry, read big-endian.
std::uint32_t IndexPage::childOf(const EntryBytes& e) { return readU32BigEndian(e.data() + e.size() - ip::kNodeChildSize); }

EntryBytes IndexPage::withoutChild(const EntryBytes& e) { return {e.begin(), e.end() - ip::kNodeChildSize}; }

EntryBytes IndexPage::nodeEntry(const EntryBytes& leafEntry, std::uint32_t child) {
    EntryBytes e = leafEntry;
    appendU32BigEndian(e, child);
    return e;
}

EntryBytes leafEntry(const std::vector<std::uint8_t>& key, std::uint32_t page, std::uint8_t row) {
    EntryBytes e = key;
    appendU24BigEndian(e, page);
    e.push_back(row);
    return e;
}

// Strips the 3-byte page and 1-byte row that leafEntry appended.
std::vector<std::uint8_t> entryKey(const EntryBytes& e) { return {e.begin(), e.end() - kPointerSize}; }

}  // namespace jet
