/*
 * Turns one row's values into the stored bytes of a row. normaliseValue checks a value against its
 * column and converts it to the exact variant kind that column holds. encodeStoredValue and
 * encodeText turn a normalised value into its stored bytes, and encodeRow lays these out as the
 * column count, the fixed area, the variable values with their offset table, and the null mask.
 * encodeStoredValue reads values with std::get, so it and encodeRow expect values already passed
 * through normaliseValue. Problems with a value raise WriteRefused naming the column; problems
 * with the table definition raise FormatError.
 */
#include "jet/row_encoder.h"

#include "jet/bytes.h"
#include "jet/format.h"
#include "jet/write_error.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

namespace jet {
namespace {

namespace C = format::column_type;
using U128 = unsigned __int128;

// Marked noreturn so the callers below can end a switch case or a function on it without a return.
[[noreturn]] void refuse(const Column& column, const std::string& why) {
    throw WriteRefused(ErrorKind::ValueDoesNotFit, "The value for column \"" + column.name + "\" " + why,
                       {.name = column.name});
}

// Widens the small integer kinds and bool to int64_t, with true becoming -1 and false 0. Any other
// kind, such as double, float, text or Currency, gives nullopt, so callers fall through to their
// other conversions.
std::optional<std::int64_t> asInteger(const Value& v) {
    if (auto p = std::get_if<std::uint8_t>(&v)) return *p;
    if (auto p = std::get_if<std::int16_t>(&v)) return *p;
    if (auto p = std::get_if<std::int32_t>(&v)) return *p;
    if (auto p = std::get_if<bool>(&v)) return *p ? -1 : 0;
    return std::nullopt;
}

// 10^n in 128 bits, used to rescale Decimal magnitudes; e.g. pow10(3) is 1000.
U128 pow10(unsigned n) {
    U128 r = 1;
    while (n--) r *= 10;
    return r;
}

// The range is checked before narrowing, so the cast below cannot wrap: 300 for a Byte column (0
// to 255) is refused rather than stored as 44. Any column type other than Byte and Integer gets
// int32_t.
Value integerValue(const Column& column, const Value& v, std::int64_t lo, std::int64_t hi) {
    const auto n = asInteger(v);
    if (!n) refuse(column, "is not a whole number");
    if (*n < lo || *n > hi) refuse(column, "is out of the column's range (" + std::to_string(lo) + " to " + std::to_string(hi) + ")");
    switch (column.type) {
    case C::kByte: return static_cast<std::uint8_t>(*n);
    case C::kInteger: return static_cast<std::int16_t>(*n);
    default: return static_cast<std::int32_t>(*n);
    }
}

Value decimalValue(const Column& column, const Value& v) {
    Decimal d;
    if (auto p = std::get_if<Decimal>(&v)) d = *p;
    else if (auto c = std::get_if<Currency>(&v)) {
        d.scale = 4;
        d.negative = c->tenThousandths < 0;
        // The magnitude is taken as -(x+1)+1 so that negating the most negative int64_t does not
        // overflow. For example, -15000 ten-thousandths gives magnitude 15000 at scale 4, that is
        // 1.5.
        const U128 mag = d.negative ? U128(-(c->tenThousandths + 1)) + 1 : U128(c->tenThousandths);
        d.high = static_cast<std::uint64_t>(mag >> 64);
        d.low = static_cast<std::uint64_t>(mag);
    } else if (auto n = asInteger(v)) {
        d.negative = *n < 0;
        // Same overflow-free negation; the scale stays at the Decimal's default.
        d.low = d.negative ? std::uint64_t(-(*n + 1)) + 1 : std::uint64_t(*n);
    } else {
        refuse(column, "is not a decimal number");
    }
    // Rescales to the column's scale. Dividing must leave no remainder: 1.2500 (12500, scale 4)
    // into a scale-2 column becomes 125, but 1.2345 is refused because dropping digits would
    // change the value.
    U128 mag = (U128(d.high) << 64) | d.low;
    if (d.scale > column.scale) {
        const U128 div = pow10(d.scale - column.scale);
        if (mag % div != 0) refuse(column, "has more than " + std::to_string(column.scale) + " decimals");
        mag /= div;
    } else {
        mag *= pow10(column.scale - d.scale);
    }
    // The magnitude may have at most precision digits, or 18 when the column's precision is 0.
    // With precision 5 and scale 2, 1234.56 is 123456, which is not below 100000, so it is
    // refused.
    if (mag >= pow10(column.precision ? column.precision : 18))
        refuse(column, "has more than " + std::to_string(column.precision) + " digits");
    Decimal out;
    out.negative = d.negative && mag != 0;  // never a negative zero
    out.precision = column.precision;
    out.scale = column.scale;
    out.high = static_cast<std::uint64_t>(mag >> 64);
    out.low = static_cast<std::uint64_t>(mag);
    return out;
}

// Returns the value as it is when it already holds T; otherwise refuses with the kind named, e.g.
// "is not a GUID".
template <typename T> const T& expect(const Column& column, const Value& v, const char* kind) {
    if (auto p = std::get_if<T>(&v)) return *p;
    refuse(column, std::string("is not ") + kind);
}

// Bytes of a long value kept inside the row: the 12-byte header and the data.
// Longer Memo and OLE values go to long-value pages (see long_value_writer),
// which put only a pointer into the row; they never reach here.
std::vector<std::uint8_t> inlineLongValue(const Column& column, const std::vector<std::uint8_t>& data) {
    if (data.size() > format::write::kInlineLongValueMax)
        refuse(column, "is longer than a row keeps in place (" +
                           std::to_string(format::write::kInlineLongValueMax) + " bytes); it belongs on long-value pages");
    std::vector<std::uint8_t> out;
    // The first word is the data length with the kInline flag ORed in; the two zero words fill the
    // rest of the 12-byte header.
    appendU32(out, static_cast<std::uint32_t>(data.size()) | format::long_value::kInline);
    appendU32(out, 0);
    appendU32(out, 0);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

}  // namespace

std::vector<std::uint8_t> encodeText(std::u16string_view text, bool compressible, bool isMemo) {
    std::vector<std::uint8_t> out;
    // Compression keeps one byte per character, so only text whose every character lies in
    // 0x01..0xFF qualifies. A NUL or any character above 0xFF forces two bytes per character.
    const bool singleByte = std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= 0x01 && c <= 0xFF; });
    // Text of one or two characters is never compressed, and Memo text is compressed only up to
    // kMaxTextCompressChars. In a compressible column, "abc" becomes the marker followed by three
    // bytes, while "ab" stays four bytes.
    if (compressible && singleByte && text.size() > 2 && (!isMemo || text.size() <= format::write::kMaxTextCompressChars)) {
        out.assign(std::begin(format::value::kCompressedTextMarker), std::end(format::value::kCompressedTextMarker));
        for (char16_t c : text) out.push_back(static_cast<std::uint8_t>(c));
        return out;
    }
    // Uncompressed text is written one UTF-16 code unit at a time, two bytes per character.
    out.reserve(text.size() * 2);
    for (char16_t c : text) {
        appendU16(out, c);
    }
    return out;
}

Value normaliseValue(const Column& column, const Value& v) {
    // Null is accepted for every column type and passes through unchanged.
    if (isNull(v)) return v;
    switch (column.type) {
    case C::kBoolean:
        // Any integer kind or bool converts here, with nonzero meaning Yes.
        if (auto n = asInteger(v)) return *n != 0;
        refuse(column, "is not Yes/No");
    case C::kByte: return integerValue(column, v, 0, 255);
    case C::kInteger: return integerValue(column, v, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max());
    case C::kLong: return integerValue(column, v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
    case C::kCurrency:
        // A whole number becomes that many units, so 3 becomes 30000 ten-thousandths.
        if (auto n = asInteger(v)) return Currency{*n * 10000};
        return expect<Currency>(column, v, "a currency amount");
    case C::kSingle:
        // A double is taken only when converting it to float and back gives the same double. So
        // 0.5 is accepted, but 0.1 is refused unless it already arrives as a float.
        if (auto d = std::get_if<double>(&v); d && double(float(*d)) == *d) return float(*d);
        return expect<float>(column, v, "a single-precision number");
    case C::kDouble:
        if (auto f = std::get_if<float>(&v)) return double(*f);
        if (auto n = asInteger(v)) return double(*n);
        return expect<double>(column, v, "a number");
    case C::kDateTime: return expect<DateTime>(column, v, "a date and time");
    case C::kNumeric: return decimalValue(column, v);
    case C::kGuid: return expect<Guid>(column, v, "a GUID");
    case C::kText:
    case C::kMemo: {
        const auto& s = expect<std::u16string>(column, v, "text");
        // column.length counts bytes at two per character, so a Text column of length 100 takes at
        // most 50 characters. Memo has no limit here.
        if (column.type == C::kText && s.size() * 2 > column.length)
            refuse(column, "is longer than its " + std::to_string(column.length / 2) + " characters");
        return v;
    }
    default: {
        const auto& b = expect<Binary>(column, v, "binary data");
        // Only Binary columns are length-checked; OLE and other kinds reaching this default case
        // take any length here.
        if (column.type == C::kBinary && b.size() > column.length)
            refuse(column, "is longer than its " + std::to_string(column.length) + " bytes");
        return v;
    }
    }
}

std::vector<std::uint8_t> encodeStoredValue(const Column& column, const Value& v) {
    std::vector<std::uint8_t> out;
    switch (column.type) {
    // A Boolean stores no bytes, because encodeRow keeps it as its null-mask bit.
    case C::kBoolean: break;
    case C::kByte: out.push_back(std::get<std::uint8_t>(v)); break;
    case C::kInteger: appendLE(out, std::get<std::int16_t>(v)); break;
    case C::kLong: appendLE(out, std::get<std::int32_t>(v)); break;
    case C::kCurrency: appendLE(out, std::get<Currency>(v).tenThousandths); break;
    case C::kSingle: appendLE(out, std::get<float>(v)); break;
    case C::kDouble: appendLE(out, std::get<double>(v)); break;
    case C::kDateTime: appendLE(out, std::get<DateTime>(v).days); break;
    case C::kGuid: {
        const auto& g = std::get<Guid>(v).bytes;
        out.assign(g.begin(), g.end());
        break;
    }
    case C::kNumeric: {
        const auto& d = std::get<Decimal>(v);
        // The stored form is 17 bytes in all: a sign byte, then the 16-byte magnitude.
        out.push_back(d.negative ? format::value::kNumericNegative : 0);
        // Four 32-bit words, most significant first, each word itself little-endian.
        appendU32(out, std::uint32_t(d.high >> 32));
        appendU32(out, std::uint32_t(d.high));
        appendU32(out, std::uint32_t(d.low >> 32));
        appendU32(out, std::uint32_t(d.low));
        break;
    }
    case C::kText: out = encodeText(std::get<std::u16string>(v), column.allowsCompression(), false); break;
    case C::kMemo:
    // Without a sink, Memo and OLE values are kept whole in the row, and inlineLongValue refuses
    // them past kInlineLongValueMax.
    case C::kOle: out = inlineLongValue(column, longValueData(column, v)); break;
    default: out = std::get<Binary>(v); break;
    }
    return out;
}

std::vector<std::uint8_t> longValueData(const Column& column, const Value& v) {
    if (column.type == C::kMemo) return encodeText(std::get<std::u16string>(v), column.allowsCompression(), true);
    return std::get<Binary>(v);
}

std::vector<std::uint8_t> encodeRow(const TableDef& table, const std::vector<Value>& values, LongValueSink* longValues) {
    // One mask bit per column number, rounded up, so 10 columns take 2 bytes. For fixed and
    // variable columns a set bit marks a present value; for a Boolean the bit is the value itself.
    const std::size_t maskBytes = (table.maxColumns + 7) / 8;
    std::vector<std::uint8_t> mask(maskBytes, 0);
    const auto markPresent = [&](const Column& c) { mask[c.number / 8] |= std::uint8_t(1u << (c.number % 8)); };

    // The fixed area ends at the furthest end of any fixed non-Boolean column, so gaps between
    // columns stay zero-filled.
    std::size_t fixedSize = 0;
    for (const auto& c : table.columns)
        if (c.isFixed() && c.type != C::kBoolean) fixedSize = std::max<std::size_t>(fixedSize, c.fixedOffset + c.length);

    std::vector<std::uint8_t> row;
    appendU16(row, table.maxColumns);
    row.resize(format::row::kColumnCountSize + fixedSize, 0);

    std::vector<const Column*> bySlot(table.varColumnSlots, nullptr);
    std::vector<const Value*> slotValue(table.varColumnSlots, nullptr);
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        const Column& c = table.columns[i];
        const Value& v = values.at(i);
        // The mask is sized from maxColumns, so a higher column number would index past it.
        if (c.number >= table.maxColumns) throw FormatError("a column number is past the table's column count");
        if (c.type == C::kBoolean) {
            // Null and false both leave the bit clear.
            if (!isNull(v) && std::get<bool>(v)) markPresent(c);
            continue;
        }
        if (c.isFixed()) {
            if (isNull(v)) continue;
            const auto bytes = encodeStoredValue(c, v);
            // At most c.length bytes are copied, so a value never spills into the next fixed
            // column. A Null fixed column keeps its zero bytes and a clear bit.
            std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), c.length),
                        row.begin() + format::row::kColumnCountSize + c.fixedOffset);
            markPresent(c);
        } else {
            if (c.varIndex >= table.varColumnSlots) throw FormatError("a column's variable slot is past the table's count");
            bySlot[c.varIndex] = &c;
            slotValue[c.varIndex] = &v;
        }
    }
    // Every slot gets an offset, even an empty or Null one, so such a slot spans zero bytes up to
    // the next slot's offset. Offsets count from the start of the row.
    std::vector<std::uint16_t> offsets;
    for (std::size_t slot = 0; slot < table.varColumnSlots; ++slot) {
        offsets.push_back(static_cast<std::uint16_t>(row.size()));
        if (!bySlot[slot] || isNull(*slotValue[slot])) continue;
        const Column& c = *bySlot[slot];
        // With a sink, the bytes for a Memo or OLE value come from the sink, which is given the
        // column's position in table.columns. All other columns are encoded in place.
        const auto bytes = longValues && c.isLongValue()
                               ? longValues->store(c, static_cast<std::size_t>(&c - table.columns.data()), *slotValue[slot])
                               : encodeStoredValue(c, *slotValue[slot]);
        row.insert(row.end(), bytes.begin(), bytes.end());
        markPresent(*bySlot[slot]);
    }
    // Before the mask come the end offset, then the slot offsets with the last slot first, then
    // the slot count. This lets RowLayout::split find slot k at a fixed step back from the mask.
    if (table.varColumnSlots > 0) {
        appendU16(row, static_cast<std::uint16_t>(row.size()));  // end of the variable data
        for (auto it = offsets.rbegin(); it != offsets.rend(); ++it) appendU16(row, *it);
        appendU16(row, table.varColumnSlots);
    }
    row.insert(row.end(), mask.begin(), mask.end());
    // The size check runs on the finished row, so long values kept inline count against
    // kMaxRowSize.
    if (row.size() > format::write::kMaxRowSize)
        throw WriteRefused(ErrorKind::RowTooLong,
                           "The row is too long for table \"" + table.name + "\" (" + std::to_string(row.size()) +
                               " bytes, at most " + std::to_string(format::write::kMaxRowSize) + ")",
                           {.table = table.name});
    return row;
}

}  // namespace jet
