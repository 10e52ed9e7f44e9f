#pragma once

// Row changes on one table inside a write transaction: places rows on data
// pages (finding room through the free-space map, adding pages through the
// owned-pages map), moves a row that outgrows its page behind an overflow
// pointer, keeps every index exact, and at the end writes the table
// definition's row count, AutoNumber counter and unique-key counts.

#include "jet/data_page_layout.h"
#include "jet/index_tree.h"
#include "jet/long_value_writer.h"
#include "jet/table_definition.h"
#include "jet/usage_map_writer.h"
#include "jet/value.h"
#include "jet/write_transaction.h"

#include <memory>
#include <optional>
#include <vector>

namespace jet {

class TableWriter {
public:
    TableWriter(WriteTransaction& tx, PageAllocator& allocator, const TableDef& table);

    // `values`: one per column of the table (normalised, see row_encoder.h).
    // Null AutoNumber columns take the next number. WriteRefused when a key
    // would repeat in a unique index or be empty in a required one.
    RowAddress insert(std::vector<Value> values);
    // `stored`: the row's values as they are in the file now.
    void update(RowAddress at, const std::vector<Value>& stored, std::vector<Value> values);
    void remove(RowAddress at, const std::vector<Value>& stored);

    // Writes the index pages and the table definition's counters.
    void finish();

private:
    struct IndexKeys {
        bool skip = false;  // all Null in an index that leaves such rows out
        std::vector<std::uint8_t> key;
    };
    IndexKeys keyFor(std::size_t index, const std::vector<Value>& values) const;
    void checkKey(std::size_t index, const IndexKeys& keys, const std::vector<Value>& values);
    IndexTree& tree(std::size_t index);
    bool rowMayLive(RowAddress at);
    void noteRead(std::uint32_t page);
    void assignAutoNumbers(std::vector<Value>& values);
    RowAddress placeRow(std::vector<std::uint8_t> bytes, std::uint16_t flags);
    // Makes the insert page one with room for a row of this size.
    void takePageWithRoom(std::size_t rowSize);
    std::uint32_t newDataPage();
    void deleteSlot(RowAddress at);
    void noteRoom(std::uint32_t page);

    WriteTransaction& tx_;
    PageAllocator& allocator_;
    const TableDef& table_;
    LongValueStore longValues_;
    std::vector<std::unique_ptr<IndexTree>> trees_;
    std::uint32_t rowCount_;
    std::uint32_t lastAutoNumber_;
    std::vector<std::uint32_t> uniqueCounts_;
    // By page number: data pages this write reads anyway, and what the
    // owned-pages map says of pages index entries point at.
    enum : std::uint8_t { kUnknown, kRead, kOwned, kForeign };
    std::vector<std::uint8_t> pageKinds_;
    // The page new rows go to, kept taken apart between inserts so that a
    // run of inserts does not unpack and pack it for every row.
    void flushInsertPage();
    std::uint32_t insertPage_ = 0;
    std::optional<DataPageLayout> insertLayout_;
};

}  // namespace jet
