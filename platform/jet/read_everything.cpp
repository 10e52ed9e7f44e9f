/*
 * Opens an in-memory image and, for each catalog entry, reads the table once through a callback
 * scan and once through readRows, returning the sum of the rows the two passes give.
 */
#include "jet/read_everything.h"

namespace jet {

std::size_t readEverything(std::vector<std::uint8_t> image) {
    Database db = Database::openBuffer(std::move(image), "image.mdb");
    std::size_t rows = 0;
    for (const auto& entry : db.catalog()) {
        const TableDef& table = db.table(entry.name);
        db.scan(table, [&](const RowAddress&, const std::vector<Value>&) { ++rows; });
        rows += db.readRows(table).size();
    }
    return rows;
}

}  // namespace jet
