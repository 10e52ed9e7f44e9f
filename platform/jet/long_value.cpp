/*
 * Reads a long value's bytes from the header a row stores. readLongValueHeader unpacks the length,
 * the storage kind and the first row pointer. readLongValue then branches on the kind. Inline data
 * follows the header in the row. Otherwise the data is one row on a long-value page, or a chain of
 * such rows, each starting with a pointer to the next. Every branch appends to the caller's vector
 * and leaves anything it already held in place.
 */
#include "jet/long_value.h"

#include "jet/data_page.h"

#include <set>
#include <string>

namespace jet {

namespace L = format::long_value;

// The first u32 packs both the length and the kind, and the two masks split them apart; the row
// pointer sits at kFirstRowOffset.
LongValueHeader readLongValueHeader(Bytes stored) {
    if (stored.size() < L::kHeaderSize) throw FormatError("a long value's header is cut short");
    const std::uint32_t word = readU32(stored.data());
    return {word & L::kLengthMask, word & L::kKindMask, RowAddress::fromPointer(readU32(stored.data() + L::kFirstRowOffset))};
}

namespace {

// The returned bytes point into the page, so the page handle goes back through `keep` and the
// bytes stay valid after `page` goes out of scope.
Bytes longValueRow(PageSource& pages, RowAddress address, PageRef& keep) {
    DataPage page(pages.page(address.page), address.page);
    if (!page.isLongValuePage())
        throw FormatError("a long value points at page " + std::to_string(address.page) +
                          ", which is not a long-value page");
    keep = page.page();
    return page.row(address.row);
}

// Copies at most `limit` bytes, and fewer when `data` is shorter.
void append(std::vector<std::uint8_t>& out, Bytes data, std::size_t limit) {
    out.insert(out.end(), data.begin(), data.begin() + std::min(limit, data.size()));
}

}  // namespace

void readLongValue(PageSource& pages, Bytes stored, std::vector<std::uint8_t>& out) {
    const LongValueHeader header = readLongValueHeader(stored);
    PageRef keep;
    if (header.kind == L::kInline) {
        // readLongValueHeader already ensured at least kHeaderSize bytes, so this subtraction
        // cannot wrap.
        if (stored.size() - L::kHeaderSize < header.length)
            throw FormatError("an inline long value is longer than its row");
        append(out, stored.subspan(L::kHeaderSize), header.length);
    } else if (header.kind == L::kSingleRow) {
        const Bytes row = longValueRow(pages, header.first, keep);
        if (row.size() < header.length) throw FormatError("a long value is shorter than its header says");
        append(out, row, header.length);
    } else if (header.kind == L::kChain) {
        // Progress counts only the bytes this call appends, because `out` may already hold earlier
        // data.
        const std::size_t start = out.size();
        std::set<RowAddress> seen;
        RowAddress next = header.first;
        while (out.size() - start < header.length) {
            if (next.isNull()) throw FormatError("a long value's chain ends before its length");
            // Any address reached twice stops the walk, so a looping chain cannot run forever.
            if (!seen.insert(next).second) throw FormatError("a long value's chain loops");
            const Bytes row = longValueRow(pages, next, keep);
            if (row.size() < L::kChainPointerSize) throw FormatError("a long value's fragment is cut short");
            next = RowAddress::fromPointer(readU32(row.data()));
            // Each fragment gives at most the bytes still missing. For example, a length of 5000
            // in fragments of 4000 data bytes takes 4000 from the first and 1000 from the second,
            // and then the loop ends.
            append(out, row.subspan(L::kChainPointerSize), header.length - (out.size() - start));
        }
    } else {
        throw FormatError("a long value has an unknown storage kind");
    }
}

}  // namespace jet
