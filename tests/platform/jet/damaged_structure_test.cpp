// Damaged page maps in files made by other programs: the reader refuses a
// table whose page map names pages it cannot have, and a writer refuses to
// build on a damaged map, leaving the file byte for byte as it was.

#include "jet/data_page.h"
#include "jet/database_writer.h"
#include "jet/table_check.h"
#include "jet/table_scan.h"

#include "tests/platform/jet/engine_failure.h"
#include "tests/platform/jet/ledger_rows.h"
#include "tests/platform/jet/scratch_folder.h"
#include "tests/support/shared_files.h"

#include <gtest/gtest.h>

#include <filesystem>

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

}  // namespace
