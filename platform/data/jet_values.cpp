/*
 * Converts values and column descriptions between the engine's types and the data layer's.
 * columnInfoOf maps a column to ColumnInfo, and fromJet turns any stored value into a Value. toJet
 * goes the other way for a known column, checking type and range and throwing through unsuitable
 * when they fail. parameterToJet converts without a column, by the value's own type. Decimals pass
 * through a 128-bit magnitude that is rescaled to and from four places, the scale Bcd uses.
 */
#include "data/jet_values.h"

#include "data/field.h"
#include "jet/format.h"

#include <cmath>
#include <limits>

namespace data {

namespace ct = jet::format::column_type;
using u128 = unsigned __int128;

ColumnInfo columnInfoOf(const jet::Column& column)
{
    ColumnInfo info;
    info.name = QString::fromStdString(column.name);
    switch (column.type) {
    case ct::kBoolean: info.type = ColumnType::Boolean; break;
    case ct::kByte: info.type = ColumnType::Byte; break;
    case ct::kInteger: info.type = ColumnType::Integer16; break;
    // Long columns flagged as auto-number get their own ColumnType; any stored type not listed is
    // treated as Binary.
    case ct::kLong: info.type = column.isAutoNumber() ? ColumnType::AutoNumber : ColumnType::Integer32; break;
    case ct::kCurrency: info.type = ColumnType::Currency; break;
    case ct::kSingle: info.type = ColumnType::Single; break;
    case ct::kDouble: info.type = ColumnType::Double; break;
    case ct::kDateTime: info.type = ColumnType::DateTime; break;
    case ct::kText: info.type = ColumnType::Text; break;
    case ct::kMemo: info.type = ColumnType::Memo; break;
    case ct::kOle: info.type = ColumnType::OleObject; break;
    case ct::kGuid: info.type = ColumnType::Guid; break;
    case ct::kNumeric: info.type = ColumnType::Decimal; break;
    default: info.type = ColumnType::Binary; break;
    }
    // Text length is halved, so a stored length of 100 gives a size of 50; other types keep their
    // length.
    info.size = info.type == ColumnType::Text ? column.length / 2 : column.length;
    // Currency reports precision 19 and scale 4; only Decimal takes these from the column.
    info.precision = info.type == ColumnType::Decimal ? column.precision : (info.type == ColumnType::Currency ? 19 : 0);
    info.scale = info.type == ColumnType::Decimal ? column.scale : (info.type == ColumnType::Currency ? 4 : 0);
    return info;
}

namespace {

u128 powerOfTen(int n)
{
    // 10^38 is the largest power of ten that fits in 128 bits.
    u128 p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

Value fromDecimal(const jet::Decimal& d)
{
    // Worked: magnitude 12345 at scale 2 is multiplied by 100 to 1234500. Magnitude 12355 at scale
    // 6 is divided by 100, and the remainder 55 (doubled to at least 100) rounds it up to 124. An
    // overflowing multiply saturates, which then sends the value to the double path.
    const u128 magnitude = (u128(d.high) << 64) | d.low;
    u128 scaled;
    if (d.scale <= 4) {
        const u128 factor = powerOfTen(4 - d.scale);
        if (magnitude > std::numeric_limits<u128>::max() / factor) scaled = std::numeric_limits<u128>::max();
        else scaled = magnitude * factor;
    } else {
        const u128 divisor = powerOfTen(d.scale - 4);
        scaled = magnitude / divisor + ((magnitude % divisor) * 2 >= divisor ? 1 : 0);
    }
    // A result beyond int64 is returned as a double computed from the unrounded magnitude, with
    // the sign applied afterwards.
    if (scaled <= u128(std::numeric_limits<std::int64_t>::max())) {
        const auto v = static_cast<std::int64_t>(scaled);
        return Bcd{d.negative ? -v : v};
    }
    const double value = static_cast<double>(magnitude) / std::pow(10.0, d.scale);
    return d.negative ? -value : value;
}

QString guidText(const jet::Guid& g)
{
    // The first three groups take their bytes in reverse order and the last two in stored order;
    // guidFromText applies the same permutation in reverse.
    const auto& b = g.bytes;
    return QString::asprintf("{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[3], b[2],
                             b[1], b[0], b[5], b[4], b[7], b[6], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
}

jet::Guid guidFromText(const QString& text)
{
    QString hex = text;
    // Braces and hyphens are dropped anywhere, so braced and bare forms both pass. Both size
    // checks are needed because fromHex skips characters that are not hex digits.
    hex.remove(u'{').remove(u'}').remove(u'-');
    const QByteArray raw = QByteArray::fromHex(hex.toLatin1());
    if (hex.size() != 32 || raw.size() != 16) throw Error(QStringLiteral("'%1' 不是有效的 GUID 值").arg(text));
    jet::Guid g;
    const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    for (int i = 0; i < 16; ++i) g.bytes[static_cast<size_t>(order[i])] = static_cast<std::uint8_t>(raw[i]);
    return g;
}

[[noreturn]] void unsuitable(const jet::Column& column)
{
    throw Error(QStringLiteral("字段 '%1' 的值类型不符或超出范围").arg(QString::fromStdString(column.name)));
}

// The value as a whole number, when it is one.
bool wholeNumberOf(const Value& v, std::int64_t& out)
{
    if (const auto* i = std::get_if<std::int32_t>(&v)) { out = *i; return true; }
    if (const auto* l = std::get_if<std::int64_t>(&v)) { out = *l; return true; }
    // true becomes -1, so it fails a Byte column's 0..255 check. A double is never taken as whole
    // here, and a Bcd only when its fraction is zero.
    if (const auto* b = std::get_if<bool>(&v)) { out = *b ? -1 : 0; return true; }
    if (const auto* c = std::get_if<Bcd>(&v)) {
        if (c->scaled % 10000 != 0) return false;
        out = c->scaled / 10000;
        return true;
    }
    return false;
}

// The value as ten-thousandths, when it is a number.
bool scaledOf(const Value& v, std::int64_t& out)
{
    // Worked: int32 7 gives 70000, and double 1.23456 rounds to 12346. A double whose scaled value
    // is not finite, or reaches about 9.2e18, is refused; int64 is not accepted.
    if (const auto* c = std::get_if<Bcd>(&v)) { out = c->scaled; return true; }
    if (const auto* i = std::get_if<std::int32_t>(&v)) { out = std::int64_t{*i} * 10000; return true; }
    if (const auto* d = std::get_if<double>(&v)) {
        const double s = std::round(*d * 10000.0);
        if (!std::isfinite(s) || std::fabs(s) >= 9.2e18) return false;
        out = static_cast<std::int64_t>(s);
        return true;
    }
    return false;
}

bool doubleOf(const Value& v, double& out)
{
    if (const auto* d = std::get_if<double>(&v)) { out = *d; return true; }
    // Scaled 12345 gives 1.2345.
    if (const auto* c = std::get_if<Bcd>(&v)) { out = static_cast<double>(c->scaled) / 10000.0; return true; }
    if (const auto* i = std::get_if<std::int32_t>(&v)) { out = *i; return true; }
    if (const auto* l = std::get_if<std::int64_t>(&v)) { out = static_cast<double>(*l); return true; }
    return false;
}

jet::Value toDecimal(const Value& v, const jet::Column& column)
{
    std::int64_t scaled = 0;
    if (!scaledOf(v, scaled)) unsuitable(column);
    const bool negative = scaled < 0;
    // Negating -(scaled + 1) and then adding one keeps the lowest int64 value from overflowing.
    u128 magnitude = negative ? u128(-(scaled + 1)) + 1 : u128(scaled);
    // Worked: scaled 12345 into a scale-2 column is divided by 100 to 123, with remainder 45
    // rounding down; into a scale-6 column it becomes 1234500.
    if (column.scale >= 4) {
        magnitude *= powerOfTen(column.scale - 4);
    } else {
        const u128 divisor = powerOfTen(4 - column.scale);
        magnitude = magnitude / divisor + ((magnitude % divisor) * 2 >= divisor ? 1 : 0);
    }
    // Too many digits for the precision are refused; for example, 12345 needs five digits and
    // fails at precision 4. A precision of 0, or of 38 and above, skips the check.
    if (column.precision > 0 && column.precision < 38 && magnitude >= powerOfTen(column.precision)) unsuitable(column);
    jet::Decimal d;
    // A value that rounds to zero is stored without a negative sign.
    d.negative = negative && magnitude != 0;
    d.precision = column.precision;
    d.scale = column.scale;
    d.high = static_cast<std::uint64_t>(magnitude >> 64);
    d.low = static_cast<std::uint64_t>(magnitude);
    return d;
}

}  // namespace

Value fromJet(const jet::Value& value)
{
    return std::visit(
        [](const auto& v) -> Value {
            using T = std::decay_t<decltype(v)>;
            // Engine integers of 8, 16 and 32 bits all become int32, and any alternative not
            // listed becomes null.
            if constexpr (std::is_same_v<T, std::monostate>) return Value{};
            else if constexpr (std::is_same_v<T, bool>) return v;
            else if constexpr (std::is_same_v<T, std::uint8_t> || std::is_same_v<T, std::int16_t>
                               || std::is_same_v<T, std::int32_t>)
                return std::int32_t{v};
            else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) return double{v};
            else if constexpr (std::is_same_v<T, jet::Currency>) return Bcd{v.tenThousandths};
            else if constexpr (std::is_same_v<T, jet::DateTime>) return DateTime{v.days};
            else if constexpr (std::is_same_v<T, std::u16string>)
                return QString::fromUtf16(v.data(), static_cast<qsizetype>(v.size()));
            else if constexpr (std::is_same_v<T, jet::Binary>)
                return QByteArray(reinterpret_cast<const char*>(v.data()), static_cast<qsizetype>(v.size()));
            else if constexpr (std::is_same_v<T, jet::Guid>) return guidText(v);
            else if constexpr (std::is_same_v<T, jet::Decimal>) return fromDecimal(v);
            else return Value{};
        },
        value);
}

jet::Value toJet(const Value& value, const jet::Column& column)
{
    // Null is stored as the engine's empty value for every column type, before any type check.
    if (isNull(value)) return std::monostate{};
    std::int64_t whole = 0;
    double real = 0;
    switch (column.type) {
    case ct::kBoolean:
        if (const auto* b = std::get_if<bool>(&value)) return *b;
        // Any whole number other than zero becomes true.
        if (wholeNumberOf(value, whole)) return whole != 0;
        break;
    case ct::kByte:
        if (wholeNumberOf(value, whole) && whole >= 0 && whole <= 255) return static_cast<std::uint8_t>(whole);
        break;
    case ct::kInteger:
        if (wholeNumberOf(value, whole) && whole >= -32768 && whole <= 32767) return static_cast<std::int16_t>(whole);
        break;
    case ct::kLong:
        if (wholeNumberOf(value, whole) && whole >= std::numeric_limits<std::int32_t>::min()
            && whole <= std::numeric_limits<std::int32_t>::max())
            return static_cast<std::int32_t>(whole);
        break;
    case ct::kCurrency:
        if (scaledOf(value, whole)) return jet::Currency{whole};
        break;
    case ct::kSingle:
        if (doubleOf(value, real)) return static_cast<float>(real);
        break;
    case ct::kDouble:
        if (doubleOf(value, real)) return real;
        break;
    case ct::kDateTime:
        if (const auto* d = std::get_if<DateTime>(&value)) return jet::DateTime{d->days};
        // Any number is taken as the days value itself.
        if (doubleOf(value, real)) return jet::DateTime{real};
        break;
    case ct::kText:
    case ct::kMemo:
        if (const auto* s = std::get_if<QString>(&value)) return s->toStdU16String();
        break;
    case ct::kGuid:
        if (const auto* s = std::get_if<QString>(&value)) return guidFromText(*s);
        break;
    // Numeric columns pass every value to toDecimal, which does its own checks and throws itself.
    case ct::kNumeric: return toDecimal(value, column);
    default:
        // Every remaining type, OLE included, accepts only a QByteArray.
        if (const auto* b = std::get_if<QByteArray>(&value))
            return jet::Binary(reinterpret_cast<const std::uint8_t*>(b->constData()),
                               reinterpret_cast<const std::uint8_t*>(b->constData()) + b->size());
        break;
    }
    // Each break above means the value did not suit, and all of them end at this single throw.
    unsuitable(column);
}

jet::Value parameterToJet(const Value& value)
{
    return std::visit(
        [](const auto& v) -> jet::Value {
            using T = std::decay_t<decltype(v)>;
            // An int64 is passed as a double, exact only up to 2^53 in magnitude. Bcd goes as
            // currency, and whatever alternative remains is copied byte for byte as binary.
            if constexpr (std::is_same_v<T, std::monostate>) return std::monostate{};
            else if constexpr (std::is_same_v<T, QString>) return v.toStdU16String();
            else if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, double> || std::is_same_v<T, bool>)
                return v;
            else if constexpr (std::is_same_v<T, std::int64_t>) return static_cast<double>(v);
            else if constexpr (std::is_same_v<T, Bcd>) return jet::Currency{v.scaled};
            else if constexpr (std::is_same_v<T, DateTime>) return jet::DateTime{v.days};
            else return jet::Binary(reinterpret_cast<const std::uint8_t*>(v.constData()),
                                    reinterpret_cast<const std::uint8_t*>(v.constData()) + v.size());
        },
        value);
}

}  // namespace data
