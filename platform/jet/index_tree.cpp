/*
 * Applies inserts and removals of leaf entries to one index B-tree inside a write transaction,
 * holding the changed pages in memory until flush() writes them. descend() records the path from
 * the root to a leaf, and insert() and remove() use that path to copy a changed last entry up to
 * the parents, split pages that overflow and unlink pages that empty. Each page read from the file
 * is first checked by IndexPageRules. Its edges, and its parent's entry for it, are kept as read,
 * so that before any write every changed page can be checked against its neighbours as the file
 * holds them.
 */
#include "jet/index_tree.h"

#include "jet/error.h"
#include "jet/index_page_check.h"

#include <algorithm>
#include <optional>

namespace jet {
namespace {

constexpr std::size_t kMaxDepth = 32;  // far more than 2 GB of pages can need

// A node with several children lists all but the last; the last is its tail.
void keepTailRule(IndexPage& node) {
    // Only a node page with no tail and more than one listed child is changed. A single child
    // stays listed, which is the same form removeEmptyPage() leaves behind.
    if (!node.leaf && node.tail == 0 && node.entries.size() > 1) {
        node.tail = IndexPage::childOf(node.entries.back());
        node.entries.pop_back();
    }
}

// Uses the same numbering as Step::child: the tail is at entries.size(), and a child the parent
// does not name is treated as damage.
std::size_t childPosition(const IndexPage& parent, std::uint32_t child) {
    if (parent.tail == child) return parent.entries.size();
    for (std::size_t i = 0; i < parent.entries.size(); ++i)
        if (IndexPage::childOf(parent.entries[i]) == child) return i;
    throw FormatError("an index page is not listed by its parent");
}

}  // namespace

IndexTree::IndexTree(WriteTransaction& tx, PageAllocator& allocator, std::uint32_t rootPage, RowAddress usageMap,
                     std::uint32_t owner, std::function<bool(RowAddress)> rowMayLive)
    : tx_(tx), allocator_(allocator), root_(rootPage), usageMap_(usageMap), owner_(owner),
      rowMayLive_(std::move(rowMayLive)) {}

// Returns the working copy, so a later load sees this transaction's changes. Other code keeps
// references across further loads, which stays valid because std::map does not move its elements
// on insert.
IndexPage& IndexTree::load(std::uint32_t page) {
    auto it = pages_.find(page);
    if (it != pages_.end()) return it->second;
    if (page == 0 || page >= tx_.pageCount()) throw FormatError("an index points past the end of the file");
    IndexPage parsed = IndexPage::parse(tx_.page(page));
    if (parsed.owner != owner_) throw FormatError("an index page belongs to another table");
    // Checked before anything is built on it: a damaged page is refused, not
    // rewritten.
    IndexPageRules(tx_.pageCount(), rowMayLive_).require(parsed, page);
    // Edges are stored before any change. flush() checks only the pages found here, so new pages
    // are never checked.
    loaded_.emplace(page, parsed.edges());
    return pages_.emplace(page, std::move(parsed)).first->second;
}

// Kept apart from pages_, so working changes never reach this copy.
const IndexPage& IndexTree::original(std::uint32_t page) {
    auto it = originals_.find(page);
    if (it != originals_.end()) return it->second;
    if (page == 0 || page >= tx_.pageCount()) throw FormatError("an index points past the end of the file");
    IndexPage parsed = IndexPage::parse(tx_.page(page));  // not written before flush()
    if (parsed.owner != owner_) throw FormatError("an index page belongs to another table");
    return originals_.emplace(page, std::move(parsed)).first->second;
}

// Pages opened through load() answer from loaded_. Other pages have only their edges read from the
// file.
const IndexPage::Edges& IndexTree::originalEdges(std::uint32_t page) {
    if (auto it = loaded_.find(page); it != loaded_.end()) return it->second;
    if (page == 0 || page >= tx_.pageCount()) throw FormatError("an index points past the end of the file");
    IndexPage::Edges edges = IndexPage::edgesOf(tx_.page(page));  // not written before flush()
    if (edges.owner != owner_) throw FormatError("an index page belongs to another table");
    return neighbours_.emplace(page, std::move(edges)).first->second;
}

// Follows the tail, or the last listed child when there is no tail, down to a leaf. The depth
// bound turns a cycle of pages into an error after kMaxDepth + 1 steps.
EntryBytes IndexTree::originalSubtreeLast(std::uint32_t page) {
    for (std::size_t depth = 0; depth <= kMaxDepth; ++depth) {
        const IndexPage::Edges& edges = originalEdges(page);
        if (edges.last.empty()) throw FormatError("an index has an empty page below its root");
        if (edges.leaf) return edges.last;
        const IndexPage& node = original(page);
        page = node.tail ? node.tail : IndexPage::childOf(node.entries.back());
    }
    throw FormatError("an index tree loops");
}

// A page about to be rewritten must fit its neighbours as the check wants
// them: its siblings link back to it and continue its order, its parent lists
// it under its last entry, and (a node page) it lists each child under the
// child's last entry. Only pages that change are looked at this closely:
// checking every child of every page opened would read the whole index.
void IndexTree::checkBeforeRewrite(std::uint32_t number) {
    const auto damaged = [&](const std::string& what) {
        return FormatError("index page " + std::to_string(number) + ": " + what);
    };
    // Only called for pages in loaded_, so at() cannot miss.
    const IndexPage::Edges& page = loaded_.at(number);
    if (page.prev) {
        const IndexPage::Edges& prev = originalEdges(page.prev);
        // A sibling must be on the same level and point back at this page.
        if (prev.leaf != page.leaf || prev.next != number) throw damaged("its previous page does not link back to it");
        // An empty page on either side has no order to compare, so the check is skipped.
        if (page.leaf && !page.first.empty() && !prev.last.empty() && !(prev.last < page.first))
            throw damaged("its entries are out of order with its previous page's");
    }
    if (page.next) {
        const IndexPage::Edges& next = originalEdges(page.next);
        if (next.leaf != page.leaf || next.prev != number) throw damaged("its next page does not link back to it");
        if (page.leaf && !page.last.empty() && !next.first.empty() && !(page.last < next.first))
            throw damaged("its entries are out of order with its next page's");
    }
    // Reads the original subtree last of every child. This is why only changed pages get this
    // check.
    if (!page.leaf) {
        const IndexPage& node = original(number);
        std::vector<std::uint32_t> children;
        for (const EntryBytes& e : node.entries) {
            children.push_back(IndexPage::childOf(e));
            if (originalSubtreeLast(children.back()) != IndexPage::withoutChild(e))
                throw damaged("an entry is not the last entry of its child");
        }
        if (node.tail) children.push_back(node.tail);
        // Leaves are linked in key order, so a node's leaves follow one another.
        for (std::size_t i = 0; i + 1 < children.size(); ++i) {
            const IndexPage::Edges& child = originalEdges(children[i]);
            if (child.leaf && child.next != children[i + 1]) throw damaged("its leaves do not follow one another");
        }
    }
    // The entry is only present when descend() passed through a parent that was still unchanged.
    if (const auto up = listedUnder_.find(number); up != listedUnder_.end() && !page.last.empty()) {
        const EntryBytes last = page.leaf ? page.last : originalSubtreeLast(number);
        if (up->second != last) throw damaged("its parent lists it under another entry than its last");
    }
}

// At a node, i is the first entry whose key is not below the searched entry. For example, with
// keys A and C and a tail T, searching B takes C's child at i = 1, and searching D takes T at i =
// 2. Without a tail, D takes C's child and i drops back to 1. At the leaf, the step holds the
// lower_bound position.
std::vector<IndexTree::Step> IndexTree::descend(const EntryBytes& entry) {
    std::vector<Step> path;
    std::uint32_t page = root_;
    for (;;) {
        if (path.size() > kMaxDepth) throw FormatError("an index tree loops");
        const IndexPage& p = load(page);
        if (p.leaf) {
            const auto at = std::lower_bound(p.entries.begin(), p.entries.end(), entry);
            path.push_back({page, static_cast<std::size_t>(at - p.entries.begin())});
            return path;
        }
        std::size_t i = 0;
        while (i < p.entries.size() && IndexPage::withoutChild(p.entries[i]) < entry) ++i;
        std::uint32_t child;
        if (i < p.entries.size()) child = IndexPage::childOf(p.entries[i]);
        else if (p.tail) child = p.tail;
        else if (!p.entries.empty()) child = IndexPage::childOf(p.entries[--i]);
        else throw FormatError("an index node page has no children");
        path.push_back({page, i});
        // The entry a child is listed under, as the file has it.
        if (i < p.entries.size() && !dirty_.count(page) && loaded_.count(page))
            listedUnder_.emplace(child, IndexPage::withoutChild(p.entries[i]));
        page = child;
    }
}

// The working-copy counterpart of originalSubtreeLast(). removeEmptyPage() uses it to list a
// former tail under its real last entry.
EntryBytes IndexTree::subtreeLast(std::uint32_t page) {
    for (std::size_t depth = 0; depth <= kMaxDepth; ++depth) {
        const IndexPage& p = load(page);
        if (p.leaf) {
            if (p.entries.empty()) throw FormatError("an index has an empty page below its root");
            return p.entries.back();
        }
        page = p.tail ? p.tail : (p.entries.empty() ? 0 : IndexPage::childOf(p.entries.back()));
        if (page == 0) throw FormatError("an index node page has no children");
    }
    throw FormatError("an index tree loops");
}

bool IndexTree::containsKey(const std::vector<std::uint8_t>& key) {
    // Entries with this key sort together, right where the key would go.
    const EntryBytes probe = leafEntry(key, 0, 0);
    const auto path = descend(probe);
    const IndexPage& leaf = load(path.back().page);
    std::size_t pos = path.back().child;
    const IndexPage* page = &leaf;
    // A position past the end of a leaf moves on to the next leaves, skipping empty ones, until an
    // entry is found or the chain ends.
    while (pos >= page->entries.size()) {
        if (page->next == 0) return false;
        page = &load(page->next);
        pos = 0;
    }
    return entryKey(page->entries[pos]) == key;
}

void IndexTree::insert(const EntryBytes& entry) {
    auto path = descend(entry);
    IndexPage& leaf = load(path.back().page);
    const std::size_t pos = path.back().child;
    leaf.entries.insert(leaf.entries.begin() + static_cast<std::ptrdiff_t>(pos), entry);
    markDirty(path.back().page);
    // Only a new last entry changes what the parent lists for this leaf.
    if (pos + 1 == leaf.entries.size()) propagateLast(path, path.size() - 1, entry);
    splitOverflowing(std::move(path));
}

void IndexTree::remove(const EntryBytes& entry) {
    auto path = descend(entry);
    const std::size_t level = path.size() - 1;
    IndexPage& leaf = load(path.back().page);
    const std::size_t pos = path.back().child;
    // Needs a byte-for-byte match, row pointer included, at the lower_bound position.
    if (pos >= leaf.entries.size() || leaf.entries[pos] != entry)
        throw FormatError("an index lacks the entry of a row that is being changed");
    const bool wasLast = pos + 1 == leaf.entries.size();
    leaf.entries.erase(leaf.entries.begin() + static_cast<std::ptrdiff_t>(pos));
    markDirty(path.back().page);
    // The root is never freed: a root leaf is allowed to end up empty.
    if (leaf.entries.empty() && level > 0) removeEmptyPage(path, level);
    else if (wasLast && !leaf.entries.empty()) propagateLast(path, level, leaf.entries.back());
}

void IndexTree::propagateLast(const std::vector<Step>& path, std::size_t level, const EntryBytes& last) {
    while (level > 0) {
        const Step& up = path[level - 1];
        IndexPage& parent = load(up.page);
        // A tail's end is also the parent's end, so the walk moves up a level to update the
        // grandparent's entry instead.
        if (up.child >= parent.entries.size()) {  // the tail: its key is implicit
            --level;
            continue;
        }
        EntryBytes updated = IndexPage::nodeEntry(last, path[level].page);
        if (parent.entries[up.child] == updated) return;
        parent.entries[up.child] = std::move(updated);
        markDirty(up.page);
        // The change stops here unless this child is the parent's last listed one and the parent
        // has no tail.
        if (up.child + 1 != parent.entries.size() || parent.tail != 0) return;
        --level;
    }
}

// The page enters the usage map at once. Because it is not in loaded_, flush() writes it without
// checking.
std::uint32_t IndexTree::newPage(bool leaf) {
    const std::uint32_t page = allocator_.allocate();
    addToUsageMap(tx_, allocator_, usageMap_, page);
    IndexPage p;
    p.leaf = leaf;
    p.owner = owner_;
    pages_[page] = std::move(p);
    markDirty(page);
    return page;
}

void IndexTree::splitOverflowing(std::vector<Step> path) {
    // Works from the leaf upward. A split adds an entry to the parent, and the next level's loop
    // handles any overflow that causes.
    for (std::size_t level = path.size(); level-- > 0;) {
        while (!load(path[level].page).fits()) {
            if (level == 0) {
                // The root never moves: its entries go down into a new page.
                const std::uint32_t moved = newPage(true);
                // The content is copied, then the root itself is rebuilt as a node whose only
                // child is the tail.
                IndexPage content = load(root_);
                content.prev = content.next = 0;
                pages_[moved] = std::move(content);
                IndexPage& root = load(root_);
                root.leaf = false;
                root.entries.clear();
                root.tail = moved;
                markDirty(root_);
                // With no entries, child 0 equals entries.size(), which names the tail.
                path.insert(path.begin() + 1, Step{moved, path[0].child});
                path[0].child = 0;
                level = 1;
            }
            splitChild(path, level);
        }
    }
}

void IndexTree::splitChild(std::vector<Step>& path, std::size_t level) {
    const std::uint32_t pageNo = path[level].page;
    const bool leaf = load(pageNo).leaf;
    const std::uint32_t fresh = newPage(leaf);
    IndexPage& page = load(pageNo);
    IndexPage& left = load(fresh);
    // The first half moves into the fresh page, which is placed just before the original. For
    // example, 7 entries give half = 3: the fresh page takes 3 and the original keeps 4. A step at
    // 5 becomes 2.
    const std::size_t half = std::max<std::size_t>(1, page.entries.size() / 2);
    left.entries.assign(page.entries.begin(), page.entries.begin() + static_cast<std::ptrdiff_t>(half));
    page.entries.erase(page.entries.begin(), page.entries.begin() + static_cast<std::ptrdiff_t>(half));
    // Worked out before keepTailRule(), which may move a node's last listed child into its tail.
    EntryBytes leftLast = leaf ? left.entries.back() : IndexPage::withoutChild(left.entries.back());
    keepTailRule(left);

    left.prev = page.prev;
    left.next = pageNo;
    if (page.prev) {
        load(page.prev).next = fresh;
        markDirty(page.prev);
    }
    page.prev = fresh;
    markDirty(pageNo);

    // The parent lists the new page just before the one it came from.
    IndexPage& parent = load(path[level - 1].page);
    // When the original page is the parent's tail, the clamp puts the new entry at the end.
    const std::size_t at = std::min(path[level - 1].child, parent.entries.size());
    parent.entries.insert(parent.entries.begin() + static_cast<std::ptrdiff_t>(at), IndexPage::nodeEntry(leftLast, fresh));
    keepTailRule(parent);
    // keepTailRule() may have turned the last listed child into the tail, so the original page's
    // index is looked up again.
    path[level - 1].child = childPosition(parent, pageNo);
    markDirty(path[level - 1].page);
    // Entries moved left: the step into this page now points at its first half.
    if (path[level].child >= half) path[level].child -= half;
}

void IndexTree::removeEmptyPage(std::vector<Step>& path, std::size_t level) {
    const std::uint32_t pageNo = path[level].page;
    // Taken as a copy, because pages_.erase() further down removes this element.
    const IndexPage gone = load(pageNo);
    if (gone.prev) {
        load(gone.prev).next = gone.next;
        markDirty(gone.prev);
    }
    if (gone.next) {
        load(gone.next).prev = gone.prev;
        markDirty(gone.next);
    }
    removeFromUsageMap(tx_, usageMap_, pageNo);
    // release() wipes the page, and a rewrite of its parent reads a node's
    // original to check the children.
    if (auto it = loaded_.find(pageNo); it != loaded_.end() && !it->second.leaf) original(pageNo);
    allocator_.release(pageNo);
    pages_.erase(pageNo);
    dirty_.erase(pageNo);
    freed_.insert(pageNo);

    const std::uint32_t parentNo = path[level - 1].page;
    IndexPage& parent = load(parentNo);
    const std::size_t i = path[level - 1].child;
    std::optional<EntryBytes> newLast;
    // Removing the last listed child of a parent without a tail changes the parent's own last
    // entry.
    if (i < parent.entries.size()) {
        const bool lastListed = i + 1 == parent.entries.size() && parent.tail == 0;
        parent.entries.erase(parent.entries.begin() + static_cast<std::ptrdiff_t>(i));
        if (lastListed && !parent.entries.empty()) newLast = IndexPage::withoutChild(parent.entries.back());
    } else if (!parent.entries.empty()) {
        parent.tail = IndexPage::childOf(parent.entries.back());
        newLast = IndexPage::withoutChild(parent.entries.back());
        parent.entries.pop_back();
    } else {
        parent.tail = 0;
    }
    if (parent.entries.empty() && parent.tail != 0) {  // one child left: it is listed, not a tail
        const std::uint32_t only = parent.tail;
        parent.tail = 0;
        parent.entries.push_back(IndexPage::nodeEntry(subtreeLast(only), only));
    }
    markDirty(parentNo);
    // An emptied parent is freed in turn, up to the root, which instead becomes an empty leaf.
    if (parent.entries.empty()) {
        if (level - 1 == 0) {
            parent.leaf = true;  // an emptied root is an empty leaf
            parent.tail = 0;
        } else {
            removeEmptyPage(path, level - 1);
        }
        return;
    }
    if (newLast) propagateLast(path, level - 1, *newLast);
}

void IndexTree::flush() {
    // Every check runs before any write. The checks read the original pages from the transaction,
    // which the second loop overwrites, and a failed check must leave no page rewritten.
    for (std::uint32_t page : dirty_)
        if (loaded_.count(page)) checkBeforeRewrite(page);
    for (std::uint32_t page : dirty_) load(page).encode(tx_.pageForWrite(page));
    dirty_.clear();
}

}  // namespace jet
