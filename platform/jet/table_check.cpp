/*
 * Checks a table's stored structures against each other and reports each broken rule as a
 * sentence. checkDatabase holds one snapshot and runs checkTable for each catalog table.
 * checkTable checks the data pages, then scans every row. For each index tree it has an
 * IndexChecker walk the tree from the root, collecting leaf entries in tree order, and, when the
 * table's keys can be computed, compares them with the entries recomputed from the scanned rows.
 * Problems accumulate in the caller's vector instead of stopping at the first one.
 */
#include "jet/table_check.h"

#include "jet/bytes.h"
#include "jet/data_page_layout.h"
#include "jet/format.h"
#include "jet/index_page.h"
#include "jet/index_page_check.h"
#include "jet/row_index_keys.h"
#include "jet/table_scan.h"
#include "jet/usage_map.h"

#include <algorithm>
#include <set>

namespace jet {
namespace {

namespace dp = format::data_page;

// Walks one index tree once, recording leaves in visit order for the sibling-link check. It
// reports into the caller's problems vector by reference, so it must not outlive that vector.
class IndexChecker {
public:
    IndexChecker(Database& db, const TableDef& table, const RealIndex& index, std::vector<std::string>& problems)
        : db_(db), table_(table), index_(index), problems_(problems) {
        // The pages the index's usage map claims, so visit can flag tree pages the map does not
        // list.
        const auto mapPages = readUsageMap(db.pages(), index.usageMap);
        inMap_.insert(mapPages.begin(), mapPages.end());
    }

    std::vector<EntryBytes> walk() {
        std::vector<EntryBytes> entries;
        // The root is at depth 0. checkLeafLinks must run after the walk, because it reads the
        // leaves that visit records.
        visit(index_.rootPage, 0, entries);
        checkLeafLinks();
        return entries;
    }

private:
    void fail(const std::string& what) {
        problems_.push_back("table \"" + table_.name + "\", index #" + std::to_string(index_.number) + ": " + what);
    }

    // Returns the page's last entry (its subtree's largest), without a child pointer.
    std::optional<EntryBytes> visit(std::uint32_t pageNo, int depth, std::vector<EntryBytes>& out) {
        // Stops past depth 32 or on a page already visited, so a cycle, or a page shared by two
        // parents, ends that branch instead of recursing without end.
        if (depth > 32 || !seen_.insert(pageNo).second) {
            fail("page " + std::to_string(pageNo) + " is reached twice");
            return std::nullopt;
        }
        if (!inMap_.count(pageNo)) fail("page " + std::to_string(pageNo) + " is missing from the index's page map");
        IndexPage page;
        try {
            // A page that fails to parse is reported and its subtree skipped; the walk goes on
            // elsewhere.
            page = IndexPage::parse(db_.pages().page(pageNo).data());
        } catch (const Error& e) {
            fail("page " + std::to_string(pageNo) + ": " + e.what());
            return std::nullopt;
        }
        if (page.owner != table_.definitionPage) fail("page " + std::to_string(pageNo) + " has another owner");
        // The rules a writer checks on every index page it opens.
        const IndexPageRules rules(db_.pages().pageCount(), [&](RowAddress at) {
            return isLiveRowOf(db_.pages().page(at.page).data(), table_.definitionPage, at.row);
        });
        if (auto fault = rules.fault(page)) fail("page " + std::to_string(pageNo) + ": " + *fault);
        if (page.leaf) {
            leaves_.push_back({pageNo, page.prev, page.next});
            // An empty leaf is accepted only when it is the root.
            if (page.entries.empty() && pageNo != index_.rootPage) fail("page " + std::to_string(pageNo) + " is an empty leaf");
            out.insert(out.end(), page.entries.begin(), page.entries.end());
            if (page.entries.empty()) return std::nullopt;
            return page.entries.back();
        }
        // Node shape rules: a node with no tail child must list exactly one child among its
        // entries, and a tail child needs at least one listed entry beside it.
        if (page.tail == 0 && page.entries.size() != 1)
            fail("node page " + std::to_string(pageNo) + " lists all of its several children (no tail child)");
        if (page.tail != 0 && page.entries.empty())
            fail("node page " + std::to_string(pageNo) + " has only a tail child");
        std::optional<EntryBytes> last;
        for (const auto& e : page.entries) {
            last = visit(IndexPage::childOf(e), depth + 1, out);
            // Each node entry, stripped of its child pointer, must equal the last entry of its
            // child's subtree. A child that returned nothing, such as an empty or unreadable one,
            // also fails this test.
            if (!last || *last != IndexPage::withoutChild(e))
                fail("node page " + std::to_string(pageNo) + " has an entry that is not its child's last entry");
        }
        // The tail child is visited last, so its last entry becomes this node's last entry and
        // leaves_ stays in left-to-right order.
        if (page.tail) last = visit(page.tail, depth + 1, out);
        return last;
    }

    // Expects each leaf to link to its neighbours in walk order, with 0 at both ends. For leaves
    // 7, 9 and 12 found in that order, page 9 needs prev 7 and next 12, page 7 needs prev 0, and
    // page 12 needs next 0.
    void checkLeafLinks() {
        for (std::size_t i = 0; i < leaves_.size(); ++i) {
            const std::uint32_t prev = i == 0 ? 0 : leaves_[i - 1].page;
            const std::uint32_t next = i + 1 == leaves_.size() ? 0 : leaves_[i + 1].page;
            if (leaves_[i].prev != prev || leaves_[i].next != next)
                fail("leaf page " + std::to_string(leaves_[i].page) + " has wrong sibling links");
        }
    }

    struct Leaf {
        std::uint32_t page, prev, next;
    };
    Database& db_;
    const TableDef& table_;
    const RealIndex& index_;
    std::vector<std::string>& problems_;
    std::set<std::uint32_t> inMap_, seen_;
    std::vector<Leaf> leaves_;
};

// Two checks. Every page the free-space map lists must also be in the owned map, and each data
// page's stored free-space field must match what DataPageLayout computes from the page. A page
// that fails to parse is reported, and the loop moves on.
void checkDataPages(Database& db, const TableDef& table, std::vector<std::string>& problems) {
    const auto owned = readUsageMap(db.pages(), table.ownedPages);
    const std::set<std::uint32_t> ownedSet(owned.begin(), owned.end());
    for (auto p : readUsageMap(db.pages(), table.freeSpacePages))
        if (!ownedSet.count(p))
            problems.push_back("table \"" + table.name + "\": page " + std::to_string(p) + " has room but is not owned");
    for (auto p : tableDataPages(db.pages(), table)) {
        const auto page = db.pages().page(p);
        try {
            const auto layout = DataPageLayout::parse(page.data());
            if (readU16(page.data() + dp::kFreeSpaceOffset) != layout.freeSpace())
                problems.push_back("table \"" + table.name + "\": data page " + std::to_string(p) + " has a wrong free-space field");
        } catch (const Error& e) {
            problems.push_back("table \"" + table.name + "\": data page " + std::to_string(p) + ": " + e.what());
        }
    }
}

}  // namespace

std::vector<std::string> checkTable(Database& db, const TableDef& table) {
    std::vector<std::string> problems;
    checkDataPages(db, table, problems);
    std::vector<std::pair<RowAddress, std::vector<Value>>> rows;
    db.scan(table, [&](const RowAddress& at, const std::vector<Value>& values) { rows.emplace_back(at, values); });
    // Compares the definition's stored count with the rows the scan actually saw.
    if (table.rowCount != rows.size())
        problems.push_back("table \"" + table.name + "\": the definition counts " + std::to_string(table.rowCount) +
                           " rows, the table holds " + std::to_string(rows.size()));
    const auto& header = db.header();
    // When indexes cannot be written for this file's sort order, the expected entries cannot be
    // rebuilt, so only each tree's structure and ordering are checked.
    const bool keysKnown = !whyIndexesNotWritable(table, header.sortOrder, header.collationVersion);
    for (const auto& index : table.realIndexes) {
        auto actual = IndexChecker(db, table, index, problems).walk();
        // Runs on walk order, before the sort below. Entries must strictly increase, so equal
        // neighbours are reported too, at most once per index.
        for (std::size_t i = 1; i < actual.size(); ++i)
            if (!(actual[i - 1] < actual[i])) {
                problems.push_back("table \"" + table.name + "\", index #" + std::to_string(index.number) +
                                   ": entries out of order across pages");
                break;
            }
        if (!keysKnown) continue;
        std::vector<EntryBytes> expected;
        for (const auto& [at, values] : rows) {
            // Rows whose key columns are all Null get no entry in an index that ignores Nulls.
            if (index.ignoresNulls() && allKeyColumnsNull(table, index, values)) continue;
            expected.push_back(leafEntry(indexKey(table, index, values), at.page, static_cast<std::uint8_t>(at.row)));
        }
        // Both sides are sorted, so the comparison matches entries with their counts regardless of
        // walk order.
        std::sort(expected.begin(), expected.end());
        std::sort(actual.begin(), actual.end());
        if (expected != actual)
            problems.push_back("table \"" + table.name + "\", index #" + std::to_string(index.number) + ": holds " +
                               std::to_string(actual.size()) + " entries that differ from the " +
                               std::to_string(expected.size()) + " its rows call for");
    }
    return problems;
}

std::vector<std::string> checkDatabase(Database& db) {
    // One committed state of the file from start to end.
    const Database::Snapshot snapshot(db);
    db.refreshIfChanged();
    std::vector<std::string> problems;
    for (const auto& t : db.catalog()) {
        // A table whose definition or pages throw is reported with the error's text, and the
        // remaining tables are still checked.
        try {
            auto found = checkTable(db, db.table(t.name));
            problems.insert(problems.end(), found.begin(), found.end());
        } catch (const Error& e) {
            problems.push_back("table \"" + t.name + "\": " + e.what());
        }
    }
    return problems;
}

}  // namespace jet
