#include "row_decoder.h"

#include "long_value.h"
#include "text.h"

#include <cstring>
#include <string>

namespace jet {

namespace C = format::column_type;
namespace R = format::row;

namespace {

std::size_t storedSize(std::uint8_t type) {
    switch (type) {
        case C::kByte: return 1;
        case C::kInteger: return 2;
        case C::kLong: case C::kSingle: return 4;
        case C::kCurrency: case C::kDouble: case C::kDateTime: return 8;
        case C::kGuid: return format::value::kGuidSize;
        case C::kNumeric: return format::value::kNumericSize;
        default: return 0;
    }
}

template <class T>
T& reuse(Value& value) {
    if (auto* held = std::get_if<T>(&value)) return *held;
    return value.emplace<T>();
}

}  // namespace

void decodeValue(const Column& column, Bytes bytes, PageSource& pages, Value& value) {
    const std::size_t need = storedSize(column.type);
    if (bytes.size() < need)
        throw FormatError("a value of column '" + column.name + "' is cut short");
    const std::uint8_t* p = bytes.data();
    switch (column.type) {
        case C::kByte: value = p[0]; return;
        case C::kInteger: value = static_cast<std::int16_t>(readU16(p)); return;
        case C::kLong: value = static_cast<std::int32_t>(readU32(p)); return;
        case C::kCurrency: value = Currency{static_cast<std::int64_t>(readU64(p))}; return;
        case C::kSingle: {
            float f;
            std::memcpy(&f, p, 4);
            value = f;
            return;
        }
        case C::kDouble: {
            double d;
            std::memcpy(&d, p, 8);
            value = d;
            return;
        }
        case C::kDateTime: {
            double d;
            std::memcpy(&d, p, 8);
            value = DateTime{d};
            return;
        }
        case C::kGuid: {
            Guid g;
            std::memcpy(g.bytes.data(), p, g.bytes.size());
            value = g;
            return;
        }
        case C::kNumeric: {
            Decimal d;
            d.negative = (p[0] & format::value::kNumericNegative) != 0;
            d.precision = column.precision;
            d.scale = column.scale;
            d.high = (std::uint64_t(readU32(p + 1)) << 32) | readU32(p + 5);
            d.low = (std::uint64_t(readU32(p + 9)) << 32) | readU32(p + 13);
            value = d;
            return;
        }
        case C::kText: decodeText(bytes, true, reuse<std::u16string>(value)); return;
        case C::kMemo: {
            std::vector<std::uint8_t> stored;
            readLongValue(pages, bytes, stored);
            decodeText(stored, true, reuse<std::u16string>(value));
            return;
        }
        case C::kOle: {
            Binary& out = reuse<Binary>(value);
            out.clear();
            readLongValue(pages, bytes, out);
            return;
        }
        default: {  // Binary and the opaque kinds
            Binary& out = reuse<Binary>(value);
            out.assign(bytes.begin(), bytes.end());
            return;
        }
    }
}

RowDecoder::RowDecoder(const TableDef& table, PageSource& pages, std::vector<bool> wanted)
    : table_(table), pages_(pages), wanted_(std::move(wanted)) {}

void RowDecoder::decode(Bytes row, std::vector<Value>& values) {
    values.resize(table_.columns.size());
    if (row.size() < R::kColumnCountSize) throw FormatError("a row is cut short");
    const std::size_t columnCount = readU16(row.data());
    const std::size_t maskSize = (columnCount + 7) / 8;
    if (row.size() < R::kColumnCountSize + maskSize) throw FormatError("a row is shorter than its null mask");
    const std::uint8_t* mask = row.data() + row.size() - maskSize;
    const std::size_t trailerEnd = row.size() - maskSize;  // where the null mask begins

    // The variable-offset table sits just before the null mask.
    std::size_t varCount = 0;
    std::size_t varTableStart = trailerEnd;
    if (table_.varColumnSlots > 0) {
        if (trailerEnd < R::kColumnCountSize + 2) throw FormatError("a row has no room for its variable columns");
        varCount = readU16(row.data() + trailerEnd - 2);
        const std::size_t tableBytes = 2 + R::kVarEntrySize * (varCount + 1);
        if (trailerEnd < R::kColumnCountSize + tableBytes)
            throw FormatError("a row's variable-offset table is larger than the row");
        varTableStart = trailerEnd - tableBytes;
    }
    auto varOffset = [&](std::size_t k) {  // k == varCount gives the end of the data
        return std::size_t(readU16(row.data() + trailerEnd - 4 - R::kVarEntrySize * k));
    };

    for (std::size_t i = 0; i < table_.columns.size(); ++i) {
        const Column& column = table_.columns[i];
        Value& value = values[i];
        if (!wanted_.empty() && !wanted_[i]) {
            value = std::monostate{};
            continue;
        }
        if (column.number >= columnCount) {  // added after this row was written
            value = std::monostate{};
            continue;
        }
        const bool present = (mask[column.number / 8] >> (column.number % 8)) & 1;
        if (column.type == C::kBoolean) {
            value = present;
            continue;
        }
        if (!present) {
            value = std::monostate{};
            continue;
        }
        if (column.isFixed()) {
            const std::size_t start = R::kColumnCountSize + column.fixedOffset;
            const std::size_t length = std::max<std::size_t>(column.length, storedSize(column.type));
            if (start + length > varTableStart)
                throw FormatError("a value of column '" + column.name + "' lies outside its row");
            decodeValue(column, row.subspan(start, length), pages_, value);
            continue;
        }
        if (column.varIndex >= varCount) {
            value = std::monostate{};
            continue;
        }
        const std::size_t start = varOffset(column.varIndex);
        const std::size_t end = varOffset(column.varIndex + 1);
        if (start > end || end > varTableStart)
            throw FormatError("a value of column '" + column.name + "' lies outside its row");
        decodeValue(column, row.subspan(start, end - start), pages_, value);
    }
}

}  // namespace jet
