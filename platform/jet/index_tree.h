#pragma once

// Keeps one index B-tree exact while rows come and go: finds the leaf for an
// entry, inserts or removes it, copies a page's new last entry up into its
// parent, splits pages that overflow (the root stays where it is), and frees
// pages that empty, keeping the sibling links and the index's page map right.

#include "jet/index_page.h"
#include "jet/row_address.h"
#include "jet/usage_map_writer.h"
#include "jet/write_transaction.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace jet {

class IndexTree {
public:
    // `rowMayLive(at)`: whether a live row of the table may be at `at` (a
    // page inside the file), as far as the writer can tell cheaply; every
    // leaf entry of a page opened is held to it.
    IndexTree(WriteTransaction& tx, PageAllocator& allocator, std::uint32_t rootPage, RowAddress usageMap,
              std::uint32_t owner, std::function<bool(RowAddress)> rowMayLive);

    // Whether another row already has this key (row pointer not compared).
    bool containsKey(const std::vector<std::uint8_t>& key);
    void insert(const EntryBytes& leafEntry);
    // FormatError when the entry is not in the index.
    void remove(const EntryBytes& leafEntry);
    // Writes every changed page into the transaction.
    void flush();

private:
    struct Step {
        std::uint32_t page;
        std::size_t child;  // index of the child taken; entries.size() = the tail
    };
    IndexPage& load(std::uint32_t page);
    void markDirty(std::uint32_t page) { dirty_.insert(page); }
    std::vector<Step> descend(const EntryBytes& entry);
    void propagateLast(const std::vector<Step>& path, std::size_t level, const EntryBytes& last);
    void splitOverflowing(std::vector<Step> path);
    void splitChild(std::vector<Step>& path, std::size_t level);
    void removeEmptyPage(std::vector<Step>& path, std::size_t level);
    EntryBytes subtreeLast(std::uint32_t page);
    std::uint32_t newPage(bool leaf);
    // Pages as the file holds them (before this transaction's changes).
    const IndexPage& original(std::uint32_t page);
    const IndexPage::Edges& originalEdges(std::uint32_t page);
    EntryBytes originalSubtreeLast(std::uint32_t page);
    void checkBeforeRewrite(std::uint32_t page);

    WriteTransaction& tx_;
    PageAllocator& allocator_;
    std::uint32_t root_;
    RowAddress usageMap_;
    std::uint32_t owner_;
    std::function<bool(RowAddress)> rowMayLive_;
    std::map<std::uint32_t, IndexPage> pages_;
    std::set<std::uint32_t> dirty_;
    std::set<std::uint32_t> freed_;
    std::map<std::uint32_t, IndexPage::Edges> loaded_;  // pages read from the file, as read
    std::map<std::uint32_t, IndexPage::Edges> neighbours_;  // pages only looked at, as read
    std::map<std::uint32_t, EntryBytes> listedUnder_;  // a child's entry in its parent, as read
    std::map<std::uint32_t, IndexPage> originals_;
};

}  // namespace jet
