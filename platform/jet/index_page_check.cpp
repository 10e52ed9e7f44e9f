/*
 * Checks a parsed IndexPage against rules a well-formed page keeps. fault tries them in order and
 * returns the first message: the free-space field must match the entry bytes, entries must rise
 * strictly, links and pointers must lie inside the file, and leaf rows must be live according to
 * the callback. require throws that message as a FormatError naming the page. isLiveRowOf reads
 * one data page to decide whether a row is live for a given table.
 */
#include "jet/index_page_check.h"

#include "jet/bytes.h"
#include "jet/error.h"
#include "jet/format.h"

namespace jet {
namespace {

namespace ip = format::index_page;
namespace dp = format::data_page;

// The row pointer every entry carries: the leaf entry's own, or in a node
// entry the one of its child's last entry, before the child pointer.
RowAddress rowPointerOf(const EntryBytes& entry, bool leaf) {
    // A node entry ends with its child page, so the row pointer sits just before it.
    const std::size_t end = entry.size() - (leaf ? 0 : ip::kNodeChildSize);
    const std::uint8_t* p = entry.data() + end - ip::kLeafPointerSize;
    return {readU24BigEndian(p), p[3]};
}

std::string where(RowAddress at) { return std::to_string(at.page) + ":" + std::to_string(at.row); }

}  // namespace

bool isLiveRowOf(const std::uint8_t* page, std::uint32_t tableDefinition, std::uint16_t row) {
    // The page must be a data page owned by the given table definition.
    if (page[0] != format::page_type::kData || readU32(page + dp::kOwnerOffset) != tableDefinition) return false;
    const std::uint16_t count = readU16(page + dp::kRowCountOffset);
    // Rejects out-of-range rows, and counts above kMaxRowsPerPage, before any row-table slot is
    // read.
    if (row >= count || count > dp::kMaxRowsPerPage) return false;
    return !(readU16(page + dp::kRowTableOffset + 2 * row) & dp::kDeletedFlag);
}

IndexPageRules::IndexPageRules(std::uint32_t pageCount, std::function<bool(RowAddress)> liveRow)
    : pageCount_(pageCount), liveRow_(std::move(liveRow)) {}

std::optional<std::string> IndexPageRules::pointerFault(const IndexPage& page) const {
    // A link of 0 means no page and is not checked.
    for (const std::uint32_t sibling : {page.prev, page.next, page.tail})
        if (sibling != 0 && !insideFile(sibling))
            return "it links to page " + std::to_string(sibling) + ", outside the file";
    for (const EntryBytes& e : page.entries) {
        if (!page.leaf && !insideFile(IndexPage::childOf(e)))
            return "an entry names the child page " + std::to_string(IndexPage::childOf(e)) + ", outside the file";
        const RowAddress row = rowPointerOf(e, page.leaf);
        if (!insideFile(row.page)) return "an entry points at row " + where(row) + ", outside the file";
    }
    return std::nullopt;
}

std::optional<std::string> IndexPageRules::rowFault(const IndexPage& page) const {
    // Only leaf entries are checked against live rows.
    if (!page.leaf) return std::nullopt;
    for (const EntryBytes& e : page.entries) {
        const RowAddress row = rowPointerOf(e, true);
        if (!liveRow_(row)) return "an entry points at " + where(row) + ", which is not a live row of the table";
    }
    return std::nullopt;
}

std::optional<std::string> IndexPageRules::fault(const IndexPage& page) const {
    // For example, entries ending at byte 300 need a free-space field equal to the capacity minus
    // 300.
    if (page.freeSpace != format::write::kIndexEntryBytesPerPage - page.entryBytes)
        return std::string("its free-space field does not match its entries");
    for (std::size_t i = 1; i < page.entries.size(); ++i)
        if (!(page.entries[i - 1] < page.entries[i])) return std::string("its entries are out of order");
    // The callback-driven row check runs last, after the checks that need only the page itself.
    if (auto f = pointerFault(page)) return f;
    return rowFault(page);
}

void IndexPageRules::require(const IndexPage& page, std::uint32_t number) const {
    if (auto f = fault(page)) throw FormatError("index page " + std::to_string(number) + ": " + *f);
}

}  // namespace jet
