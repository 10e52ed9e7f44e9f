// Damaged index pages and page maps in files made by other programs: the
// reader refuses a table whose page map names pages it cannot have, and a
// writer refuses to build on a damaged map or index page, leaving the file
// byte for byte as it was.

#include "jet/data_page.h"
#include "jet/index_page.h"
#include "jet/database_writer.h"
#include "jet/table_check.h"
#include "jet/table_scan.h"

#include "tests/platform/jet/engine_failure.h"
#include "tests/platform/jet/ledger_rows.h"
#include "tests/platform/jet/scratch_folder.h"
#include "tests/support/shared_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>

namespace {

namespace fs = std::filesystem;
using testing_support::failureOf;
namespace F = jet::format;
using Image = std::vector<std::uint8_t>;

std::optional<jet::ErrorKind> readFailure(const std::string& path, const std::string& table) {
    return failureOf([&] {
        auto db = jet::Database::open(path);
        db.readAll(db.table(table));
    });
}

std::optional<jet::ErrorKind> insertFailure(const std::string& path, const std::string& table,
                                            const jet::ColumnValues& row) {
    return failureOf([&] { jet::DatabaseWriter(path).insertRow(table, row); });
}

std::vector<std::string> problemsOf(const std::string& path) {
    auto db = jet::Database::open(path);
    return jet::checkDatabase(db);
}

class DamagedStructureTest : public testing::Test {
protected:
    std::string copyOf(const std::string& fixture) {
        const std::string path = folder.file(fixture);
        fs::remove(path);
        fs::copy_file(testing_support::fixture(fixture), path);
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
        return path;
    }
    testing_support::ScratchFolder folder;
};

// ---------------------------------------------------------------------------
// Page maps

// Where in the file the bit of `page` in the usage map at `map` lies.
std::pair<std::size_t, std::uint8_t> mapBit(jet::Database& db, jet::RowAddress map, std::uint32_t page) {
    jet::PageRef keep;
    const jet::Bytes row = jet::rowAt(db.pages(), map, keep);
    const std::size_t rowStart = std::size_t(map.page) * F::kPageSize + std::size_t(row.data() - keep.data());
    if (row[0] == F::usage_map::kInlineBitmap) {
        const std::uint32_t first = jet::readU32(row.data() + F::usage_map::kInlineStartPageOffset);
        const std::uint32_t k = page - first;
        EXPECT_LT(k, (row.size() - F::usage_map::kInlineBitmapOffset) * 8) << "page outside the inline map";
        return {rowStart + F::usage_map::kInlineBitmapOffset + k / 8, std::uint8_t(1u << (k % 8))};
    }
    const std::uint32_t slot = page / F::usage_map::kPagesPerBitmapPage;
    const std::uint32_t bitmapPage = jet::readU32(row.data() + F::usage_map::kReferencePagesOffset + 4 * slot);
    const std::uint32_t b = page % F::usage_map::kPagesPerBitmapPage;
    return {std::size_t(bitmapPage) * F::kPageSize + F::usage_map::kBitmapPageDataOffset + b / 8,
            std::uint8_t(1u << (b % 8))};
}

struct MapDamage {
    const char* what;
    // Changes the image of tarv_pk.mdb; `db` is the file before.
    std::function<void(Image&, jet::Database&)> apply;
    bool writeOpensIt;  // whether an insert reaches the damage (else only the reader can see it)
};

std::uint32_t lastDataPage(jet::Database& db, const char* table) {
    return jet::tableDataPages(db.pages(), db.table(table)).back();
}

void addToMap(Image& image, jet::Database& db, jet::RowAddress map, std::uint32_t page) {
    const auto [at, bit] = mapBit(db, map, page);
    image[at] |= bit;
}

void PrintTo(const MapDamage& damage, std::ostream* out) { *out << damage.what; }

class PageMapDamageTest : public DamagedStructureTest, public testing::WithParamInterface<MapDamage> {};

TEST_P(PageMapDamageTest, TheTableIsRefusedAndTheFileKept) {
    const auto path = copyOf("tarv_pk.mdb");
    Image image = testing_support::readBytes(path);
    {
        auto db = jet::Database::open(path);
        GetParam().apply(image, db);
    }
    testing_support::writeBytes(path, image);

    EXPECT_EQ(readFailure(path, "lodr"), jet::ErrorKind::Damaged) << GetParam().what;
    EXPECT_EQ(readFailure(path, "new"), std::nullopt) << "the other table stays readable";
    EXPECT_FALSE(problemsOf(path).empty());
    const auto written = insertFailure(path, "lodr", testing_support::ledgerRow(1));
    if (GetParam().writeOpensIt) {
        EXPECT_EQ(written, jet::ErrorKind::Damaged) << GetParam().what;
    }
    if (written) {
        EXPECT_EQ(testing_support::readBytes(path), image) << "a refused write changed the file";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PageMapDamageTest,
    testing::Values(
        MapDamage{"cut short at a page boundary, losing the last data page",
                  [](Image& image, jet::Database& db) {
                      const std::uint32_t last = std::uint32_t(image.size() / F::kPageSize) - 1;
                      ASSERT_EQ(lastDataPage(db, "lodr"), last);
                      image.resize(std::size_t(last) * F::kPageSize);
                  },
                  true},
        MapDamage{"the owned-pages map names a page past the end",
                  [](Image& image, jet::Database& db) {
                      addToMap(image, db, db.table("lodr").ownedPages, std::uint32_t(image.size() / F::kPageSize) + 3);
                  },
                  true},
        MapDamage{"the free-space map names a page of another table",
                  [](Image& image, jet::Database& db) {
                      const std::uint32_t foreign = lastDataPage(db, "new");
                      ASSERT_GT(lastDataPage(db, "lodr"), foreign);
                      // The highest page with room is where inserts go.
                      const auto& lodr = db.table("lodr");
                      addToMap(image, db, lodr.ownedPages, foreign);
                      addToMap(image, db, lodr.freeSpacePages, foreign);
                      const auto [at, bit] = mapBit(db, lodr.freeSpacePages, lastDataPage(db, "lodr"));
                      image[at] &= std::uint8_t(~bit);
                  },
                  true},
        MapDamage{"the owned-pages map names an index page", [](Image& image, jet::Database& db) {
                      const auto& lodr = db.table("lodr");
                      addToMap(image, db, lodr.ownedPages, lodr.realIndexes.at(0).rootPage);
                  },
                  false}));

// ---------------------------------------------------------------------------
// Index pages

bool isIndexPage(const Image& image, std::uint32_t page) {
    const std::uint8_t type = image[std::size_t(page) * F::kPageSize];
    return type == F::page_type::kIndexLeaf || type == F::page_type::kIndexNode;
}

bool samePage(const Image& a, const Image& b, std::uint32_t page) {
    const auto at = std::ptrdiff_t(page) * std::ptrdiff_t(F::kPageSize);
    return std::equal(a.begin() + at, a.begin() + at + std::ptrdiff_t(F::kPageSize), b.begin() + at);
}

// The row the first leaf of the table's first index ends with: deleting it
// changes that leaf's last entry, and so its parent node page too.
jet::RowAddress lastRowOfFirstLeaf(jet::Database& db, const std::string& table) {
    std::uint32_t page = db.table(table).realIndexes.at(0).rootPage;
    for (;;) {
        const auto index = jet::IndexPage::parse(db.pages().page(page).data());
        if (index.leaf) {
            const jet::EntryBytes& last = index.entries.back();
            const std::uint8_t* pointer = last.data() + last.size() - F::index_page::kLeafPointerSize;
            return {jet::readU24BigEndian(pointer), pointer[3]};
        }
        page = jet::IndexPage::childOf(index.entries.front());
    }
}

// One write on a file made by another program.
struct IndexWrite {
    const char* file;
    const char* table;
    bool remove;  // delete the row lastRowOfFirstLeaf() names, else insert `row`
    jet::ColumnValues row;

    void run(const std::string& path) const {
        jet::DatabaseWriter writer(path);
        if (!remove) {
            writer.insertRow(table, row);
            return;
        }
        auto& db = writer.database();
        const jet::RowAddress at = lastRowOfFirstLeaf(db, table);
        writer.deleteRow(table, at, db.readRow(db.table(table), at));
    }
};

const IndexWrite kIndexWrites[] = {
    {"tarv_pk.mdb", "lodr", false, testing_support::ledgerRow(7)},
    {"tarv_textidx.mdb", "lodr", false, testing_support::ledgerRow(8)},
    {"compidx.mdb", "Table1", false, {{"CD_AGENTE", std::int32_t(77)}}},
    {"tarv_textidx.mdb", "lodr", true, {}},
    {"compidx.mdb", "Table1", true, {}},
};

// The index pages a write opens and those it rewrites: found by making it on
// the file and putting the file back. Every write opens the roots.
struct WriteReach {
    std::set<std::uint32_t> rewritten, opened;
};
WriteReach reachOf(const std::string& path, const IndexWrite& write) {
    const Image before = testing_support::readBytes(path);
    write.run(path);
    const Image after = testing_support::readBytes(path);
    testing_support::writeBytes(path, before);
    WriteReach reach;
    for (std::uint32_t p = 1; p < before.size() / F::kPageSize; ++p)
        if (isIndexPage(before, p) && !samePage(before, after, p)) reach.rewritten.insert(p);
    auto db = jet::Database::open(path);
    for (const auto& index : db.table(write.table).realIndexes) reach.opened.insert(index.rootPage);
    reach.opened.insert(reach.rewritten.begin(), reach.rewritten.end());
    return reach;
}

// What the check finds, or (`structuralOnly`) what a write can see of it:
// whether an entry's key still matches its row, and whether an entry's row is
// live on a data page the write does not read, only reading those rows can
// tell, which no write does.
std::vector<std::string> problemsOf(const std::string& path, bool structuralOnly) {
    auto problems = problemsOf(path);
    if (structuralOnly)
        std::erase_if(problems, [](const std::string& p) {
            return p.find("its rows call for") != std::string::npos || p.find("not a live row") != std::string::npos;
        });
    return problems;
}

TEST_F(DamagedStructureTest, ARowPointerOfALeafOutsideTheFileIsRefusedAsTheCheckReportsIt) {
    const IndexWrite& write = kIndexWrites[0];
    const auto path = copyOf(write.file);
    const auto reach = reachOf(path, write);
    ASSERT_FALSE(reach.rewritten.empty());
    Image image = testing_support::readBytes(path);
    // The high byte of the first entry's 3-byte page number (the first entry
    // has no shared prefix): the page moves 4096 pages on, past the end.
    const std::uint32_t leaf = *reach.rewritten.begin();
    const std::size_t base = std::size_t(leaf) * F::kPageSize;
    ASSERT_EQ(image[base], F::page_type::kIndexLeaf);
    std::size_t firstEnd = 1;
    while (!(image[base + F::index_page::kEntryBitmapOffset + firstEnd / 8] & (1u << (firstEnd % 8)))) ++firstEnd;
    image[base + F::index_page::kEntryDataOffset + firstEnd - F::index_page::kLeafPointerSize] ^= 0x10;
    testing_support::writeBytes(path, image);

    const auto problems = problemsOf(path);
    ASSERT_FALSE(problems.empty());
    EXPECT_NE(problems.front().find("outside the file"), std::string::npos) << problems.front();
    try {
        write.run(path);
        ADD_FAILURE() << "the damaged leaf page was written";
    } catch (const jet::WriteRefused& e) {
        EXPECT_EQ(e.kind(), jet::ErrorKind::Damaged);
        EXPECT_NE(std::string(e.what()).find("is damaged"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("index page " + std::to_string(leaf)), std::string::npos) << e.what();
    }
    EXPECT_EQ(testing_support::readBytes(path), image) << "a refused write changed the file";
}

// Damage that only shows against other pages: a write checks the pages it is
// about to rewrite against their siblings, parent and children, and the rows
// of the data pages it reads.
struct NeighbourDamage {
    const char* what;
    std::size_t write;  // in kIndexWrites
    std::function<void(Image&, jet::Database&)> apply;
};

const jet::IndexPage indexPage(jet::Database& db, std::uint32_t page) {
    return jet::IndexPage::parse(db.pages().page(page).data());
}

void PrintTo(const NeighbourDamage& damage, std::ostream* out) { *out << damage.what; }

class NeighbourDamageTest : public DamagedStructureTest, public testing::WithParamInterface<NeighbourDamage> {};

TEST_P(NeighbourDamageTest, IsRefusedBeforeThePageIsRewritten) {
    const IndexWrite& write = kIndexWrites[GetParam().write];
    const auto path = copyOf(write.file);
    Image image = testing_support::readBytes(path);
    {
        auto db = jet::Database::open(path);
        GetParam().apply(image, db);
    }
    testing_support::writeBytes(path, image);
    ASSERT_FALSE(problemsOf(path).empty()) << GetParam().what << ": the check sees no damage";
    EXPECT_EQ(failureOf([&] { write.run(path); }), jet::ErrorKind::Damaged) << GetParam().what;
    EXPECT_EQ(testing_support::readBytes(path), image) << "a refused write changed the file";
}

// tarv_textidx's text index: a root node listing its first leaf, the second
// leaf its tail; compidx's index the same shape.
std::uint32_t firstLeaf(jet::Database& db, const char* table, std::size_t index) {
    const auto root = indexPage(db, db.table(table).realIndexes.at(index).rootPage);
    return jet::IndexPage::childOf(root.entries.at(0));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NeighbourDamageTest,
    testing::Values(
        NeighbourDamage{"a leaf's next page is a page of another index", 1,
                        [](Image& image, jet::Database& db) {
                            const std::uint32_t leaf = firstLeaf(db, "lodr", 1);
                            jet::writeU32(image.data() + std::size_t(leaf) * F::kPageSize +
                                              F::index_page::kNextPageOffset,
                                          db.table("lodr").realIndexes.at(0).rootPage);
                        }},
        NeighbourDamage{"a leaf's last entry is not the one its parent lists it under", 1,
                        [](Image& image, jet::Database& db) {
                            const std::uint32_t leaf = firstLeaf(db, "lodr", 1);
                            const auto page = indexPage(db, leaf);
                            const std::size_t rowByte = std::size_t(leaf) * F::kPageSize +
                                                        F::index_page::kEntryDataOffset + page.entryBytes - 1;
                            image[rowByte] ^= 1;  // the row of the last entry
                        }},
        NeighbourDamage{"a leaf's entry names a row missing from the page the insert goes to", 0,
                        [](Image& image, jet::Database& db) {
                            // The primary key's last entry: the newest row, on the last data page.
                            const std::uint32_t leaf = db.table("lodr").realIndexes.at(0).rootPage;
                            const auto page = indexPage(db, leaf);
                            ASSERT_TRUE(page.leaf);
                            image[std::size_t(leaf) * F::kPageSize + F::index_page::kEntryDataOffset +
                                  page.entryBytes - 1] = 200;
                        }},
        NeighbourDamage{"a node's tail is a leaf it lists already", 4, [](Image& image, jet::Database& db) {
                            const std::uint32_t root = db.table("Table1").realIndexes.at(0).rootPage;
                            jet::writeU32(image.data() + std::size_t(root) * F::kPageSize +
                                              F::index_page::kTailPageOffset,
                                          firstLeaf(db, "Table1", 0));
                        }}));

// Single bits flipped in the index pages a write opens (leaves and the node
// pages above them), in files made by other programs. Each mutant is either
// refused and kept byte for byte, or written without adding structural
// damage; a page the write rewrites was sound (as far as any write can
// tell) or the write was refused.
TEST_F(DamagedStructureTest, AWriteNeverRewritesADamagedIndexPage) {
    std::mt19937 random(20261215);
    int refused = 0, written = 0, rewrittenNodes = 0;
    for (const IndexWrite& write : kIndexWrites) {
        const auto path = copyOf(write.file);
        const auto reach = reachOf(path, write);
        ASSERT_FALSE(reach.rewritten.empty()) << write.file;
        const Image original = testing_support::readBytes(path);
        for (const std::uint32_t page : reach.opened) {
            const std::size_t base = std::size_t(page) * F::kPageSize;
            const bool node = original[base] == F::page_type::kIndexNode;
            if (node && reach.rewritten.count(page)) ++rewrittenNodes;
            // The header, the entry bitmap and the entries (the rest is unused).
            const std::size_t used =
                F::kPageSize - jet::readU16(original.data() + base + F::index_page::kFreeSpaceOffset);
            for (int n = 0; n < 16; ++n) {
                Image image = original;
                const std::size_t at = base + random() % std::min(used, F::kPageSize);
                image[at] ^= std::uint8_t(1u << (random() % 8));
                testing_support::writeBytes(path, image);
                SCOPED_TRACE(std::string(write.file) + (write.remove ? " delete" : " insert") + ", page " +
                             std::to_string(page) + " byte " + std::to_string(at - base));
                const auto before = problemsOf(path, true);
                try {
                    write.run(path);
                } catch (const jet::Error& e) {
                    ++refused;
                    EXPECT_EQ(testing_support::readBytes(path), image) << "a refused write changed the file";
                    continue;
                }
                ++written;
                const Image after = testing_support::readBytes(path);
                if (!samePage(image, after, page)) {
                    EXPECT_TRUE(before.empty()) << "a write rewrote a damaged index page: " << before.front();
                }
                for (const auto& problem : problemsOf(path, true))
                    EXPECT_NE(std::find(before.begin(), before.end(), problem), before.end())
                        << "the write added damage: " << problem;
            }
        }
    }
    std::cout << "index page mutants: " << refused << " refused, " << written << " written\n";
    EXPECT_GT(rewrittenNodes, 0) << "no write here rewrites a node page";
    EXPECT_GT(refused, 0);
    EXPECT_GT(written, 0);
}

}  // namespace
