/*
 * Keeps decoded rows in flat arrays: per row, columnCount() 8-byte cells in cells_, nullWords_ bit
 * words in nulls_ and one address, so the row count is addresses_.size(). append fills these from
 * the slices RowLayout::split produces. Values of up to 8 bytes are copied into the cell; all
 * others go into the block pool behind a 4-byte length and are found again through the block and
 * offset held in the cell. Memo and OLE values are first read whole through readLongValue, and
 * Text and Memo are held decoded as UTF-16.
 */
#include "jet/row_set.h"

#include "jet/long_value.h"
#include "jet/row_decoder.h"
#include "jet/text.h"

#include <cstring>

namespace jet {

namespace C = format::column_type;

namespace {

// Pool blocks; a larger value gets a block of its own.
constexpr std::size_t kBlockSize = 1 << 20;
// Each pooled value is a 4-byte length and its bytes, kept 4-byte aligned.
constexpr std::size_t kLengthSize = 4;

// Rounds up to a multiple of 4, so 5 becomes 8 and 8 stays 8.
std::size_t aligned(std::size_t n) { return (n + 3) & ~std::size_t(3); }

// GUID and Numeric values are pooled because they are larger than a cell.
bool isPooled(std::uint8_t type) {
    return type == C::kText || type == C::kMemo || type == C::kGuid || type == C::kNumeric ||
           fixedValueSize(type) == 0;
}

}  // namespace

// One null bit per column and 64 per word, so 70 columns take 2 words per row.
RowSet::RowSet(const TableDef& table) : nullWords_((table.columns.size() + 63) / 64) {
    for (const auto& c : table.columns)
        columns_.push_back({c.type, c.precision, c.scale, isPooled(c.type), fixedValueSize(c.type)});
}

void RowSet::reserve(std::size_t rows) {
    addresses_.reserve(rows);
    cells_.reserve(rows * columns_.size());
    nulls_.reserve(rows * nullWords_);
}

// Reserves a length word plus the value rounded up to 4 bytes, so 10 bytes need 16. If the current
// block cannot hold that, a new block is started of kBlockSize, or of the needed size when larger.
// The cell gets the block index in its high 32 bits and the offset in its low 32. commitPool
// writes into the last block, so each poolSpace must be committed before the next call.
std::uint8_t* RowSet::poolSpace(std::size_t bytes, std::uint64_t& cell) {
    const std::size_t need = kLengthSize + aligned(bytes);
    if (blocks_.empty() || blockUsed_ + need > blockSize_) {
        blockSize_ = std::max(kBlockSize, need);
        blocks_.push_back(std::make_unique<std::uint8_t[]>(blockSize_));
        blockUsed_ = 0;
    }
    cell = (std::uint64_t(blocks_.size() - 1) << 32) | blockUsed_;
    return blocks_.back().get() + blockUsed_ + kLengthSize;
}

// The committed size may be smaller than the reserved one, and only the committed size advances
// blockUsed_.
void RowSet::commitPool(std::uint64_t cell, std::size_t bytes) {
    const std::uint32_t length = static_cast<std::uint32_t>(bytes);
    std::memcpy(blocks_.back().get() + (cell & 0xFFFFFFFF), &length, kLengthSize);
    blockUsed_ += kLengthSize + aligned(bytes);
}

const std::uint8_t* RowSet::pooled(std::uint64_t cell, std::uint32_t& length) const {
    const std::uint8_t* at = blocks_[cell >> 32].get() + (cell & 0xFFFFFFFF);
    std::memcpy(&length, at, kLengthSize);
    return at + kLengthSize;
}

void RowSet::append(RowAddress address, const std::vector<ColumnSlice>& slices, PageSource& pages) {
    const std::size_t row = addresses_.size();
    addresses_.push_back(address);
    cells_.resize(cells_.size() + columns_.size(), 0);
    nulls_.resize(nulls_.size() + nullWords_, 0);
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const ColumnSlice& slice = slices[i];
        std::uint64_t& cell = cellOf(row, i);
        switch (slice.state) {
            case ColumnSlice::State::Null: nulls_[row * nullWords_ + i / 64] |= std::uint64_t(1) << (i % 64); continue;
            case ColumnSlice::State::True: cell = 1; continue;
            case ColumnSlice::State::False: cell = 0; continue;
            case ColumnSlice::State::Stored: break;
        }
        const ColumnKind& kind = columns_[i];
        const std::uint8_t type = kind.type;
        if (!kind.pooled) {
            // Copies the stored bytes into the low bytes of the cell, which value() reads back the
            // same way.
            std::memcpy(&cell, slice.bytes.data(), kind.fixedSize);
            continue;
        }
        Bytes stored = slice.bytes;
        if (type == C::kMemo || type == C::kOle) {
            // scratch_ is reused for every long value, so the view into it lasts only until the
            // value is copied into the pool below.
            scratch_.clear();
            readLongValue(pages, stored, scratch_);
            stored = scratch_;
        }
        if (type == C::kText || type == C::kMemo) {
            // Reserves room for the largest possible decoded length, then commits only the
            // characters decodeTextTo wrote.
            auto* out = reinterpret_cast<char16_t*>(poolSpace(2 * maxDecodedLength(stored), cell));
            commitPool(cell, 2 * decodeTextTo(stored, true, out));
        } else {
            // GUID and Numeric take their fixed size; the variable kinds take all their stored
            // bytes.
            const std::size_t size = kind.fixedSize ? kind.fixedSize : stored.size();
            std::memcpy(poolSpace(size, cell), stored.data(), size);
            commitPool(cell, size);
        }
    }
}

bool RowSet::isNull(std::size_t row, std::size_t column) const {
    return (nulls_[row * nullWords_ + column / 64] >> (column % 64)) & 1;
}

std::u16string_view RowSet::text(std::size_t row, std::size_t column) const {
    const std::uint8_t type = columns_[column].type;
    if (isNull(row, column) || (type != C::kText && type != C::kMemo)) return {};
    std::uint32_t length;
    // The view points into a pool block. Blocks are only ever added, and their arrays do not move
    // when blocks_ grows, so the view stays valid while this RowSet lives.
    const auto* data = reinterpret_cast<const char16_t*>(pooled(cellOf(row, column), length));
    return {data, length / 2};
}

Value RowSet::value(std::size_t row, std::size_t column) const {
    if (isNull(row, column)) return std::monostate{};
    const ColumnKind& kind = columns_[column];
    const std::uint64_t cell = cellOf(row, column);
    // Reads the cell's leading bytes as the type of the sample argument.
    auto as = [&](auto sample) {
        decltype(sample) v;
        std::memcpy(&v, &cell, sizeof v);
        return v;
    };
    switch (kind.type) {
        case C::kBoolean: return cell != 0;
        case C::kByte: return as(std::uint8_t{});
        case C::kInteger: return as(std::int16_t{});
        case C::kLong: return as(std::int32_t{});
        case C::kCurrency: return Currency{as(std::int64_t{})};
        case C::kSingle: return as(float{});
        case C::kDouble: return as(double{});
        case C::kDateTime: return DateTime{as(double{})};
        case C::kText: case C::kMemo: return std::u16string(text(row, column));
        default: break;
    }
    std::uint32_t length;
    const std::uint8_t* data = pooled(cell, length);
    if (kind.type == C::kGuid) {
        Guid g;
        std::memcpy(g.bytes.data(), data, g.bytes.size());
        return g;
    }
    // Numeric values are decoded with the column's own precision and scale.
    if (kind.type == C::kNumeric) return decodeDecimal(data, kind.precision, kind.scale);
    return Binary(data, data + length);
}

std::vector<Value> RowSet::values(std::size_t row) const {
    std::vector<Value> out;
    out.reserve(columns_.size());
    for (std::size_t i = 0; i < columns_.size(); ++i) out.push_back(value(row, i));
    return out;
}

}  // namespace jet
