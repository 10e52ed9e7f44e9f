/*
 * Turns stored rows into Values. RowDecoder has RowLayout split a row into per-column slices. Null
 * and Yes/No states become values directly, and stored bytes go to decodeValue, which converts
 * them by column type. Memo and OLE data is fetched with readLongValue. reuse keeps an existing
 * string or byte vector in the variant, so decoding many rows into the same vector reuses its
 * allocations.
 */
#include "jet/row_decoder.h"

#include "jet/long_value.h"
#include "jet/row_layout.h"
#include "jet/text.h"

#include <cstring>
#include <string>

namespace jet {

namespace C = format::column_type;
namespace R = format::row;

namespace {

template <class T>
T& reuse(Value& value) {
    // A held T is returned with its old content, and each caller overwrites it; any other
    // alternative is replaced by an empty T.
    if (auto* held = std::get_if<T>(&value)) return *held;
    return value.emplace<T>();
}

}  // namespace

Decimal decodeDecimal(const std::uint8_t* p, std::uint8_t precision, std::uint8_t scale) {
    Decimal d;
    d.negative = (p[0] & format::value::kNumericNegative) != 0;
    d.precision = precision;
    d.scale = scale;
    // Four 32-bit words, the most significant first, each little-endian.
    d.high = (std::uint64_t(readU32(p + 1)) << 32) | readU32(p + 5);
    d.low = (std::uint64_t(readU32(p + 9)) << 32) | readU32(p + 13);
    return d;
}

void decodeValue(const Column& column, Bytes bytes, PageSource& pages, Value& value) {
    // This check covers every fixed read below, so the switch cases read without their own bounds
    // checks.
    const std::size_t need = fixedValueSize(column.type);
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
        case C::kNumeric: value = decodeDecimal(p, column.precision, column.scale); return;
        case C::kText: decodeText(bytes, true, reuse<std::u16string>(value)); return;
        case C::kMemo: {
            // The memo's bytes are first gathered into a temporary, then decoded as text.
            std::vector<std::uint8_t> stored;
            readLongValue(pages, bytes, stored);
            decodeText(stored, true, reuse<std::u16string>(value));
            return;
        }
        case C::kOle: {
            Binary& out = reuse<Binary>(value);
            // Cleared first because readLongValue appends rather than replaces.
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
    : table_(table), pages_(pages), layout_(table, std::move(wanted)) {}

void RowDecoder::decode(Bytes row, std::vector<Value>& values) {
    // split refills slices_, a member reused from call to call.
    layout_.split(row, slices_);
    // Sized to every column, and each index is filled from the slice at that position.
    values.resize(table_.columns.size());
    for (std::size_t i = 0; i < slices_.size(); ++i) {
        switch (slices_[i].state) {
            case ColumnSlice::State::Null: values[i] = std::monostate{}; break;
            case ColumnSlice::State::True: values[i] = true; break;
            case ColumnSlice::State::False: values[i] = false; break;
            case ColumnSlice::State::Stored: decodeValue(table_.columns[i], slices_[i].bytes, pages_, values[i]); break;
        }
    }
}

}  // namespace jet
