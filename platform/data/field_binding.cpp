/*
 * Relates database column types to field kinds. It gives display names for both, says which
 * columns a field of each kind binds to, and picks the kind a column gets by default. toFieldValue
 * turns a value read from a column into the representation its field kind keeps. valuesMatch
 * compares a stored field value with a sought one, as text or as a number depending on the kind.
 */
#include "data/field_binding.h"

#include <cmath>

namespace data {

// The final return is reached only for a value outside the enumerators.
QString fieldKindName(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Text: return QStringLiteral("WideString");
    case FieldKind::DateTime: return QStringLiteral("DateTime");
    case FieldKind::Integer: return QStringLiteral("Integer");
    case FieldKind::Decimal: return QStringLiteral("BCD");
    case FieldKind::Money: return QStringLiteral("Currency");
    case FieldKind::Float: return QStringLiteral("Float");
    case FieldKind::Boolean: return QStringLiteral("Boolean");
    case FieldKind::LargeInt: return QStringLiteral("Largeint");
    case FieldKind::Bytes: return QStringLiteral("VarBytes");
    }
    return QStringLiteral("Unknown");
}

// Single and Double both give "Float", and Currency and Decimal both give "BCD", so a name does
// not identify a single column type.
QString columnTypeName(ColumnType type)
{
    switch (type) {
    case ColumnType::Boolean: return QStringLiteral("Boolean");
    case ColumnType::Byte: return QStringLiteral("Word");
    case ColumnType::Integer16: return QStringLiteral("Smallint");
    case ColumnType::Integer32: return QStringLiteral("Integer");
    case ColumnType::AutoNumber: return QStringLiteral("AutoInc");
    case ColumnType::Single:
    case ColumnType::Double: return QStringLiteral("Float");
    case ColumnType::Currency:
    case ColumnType::Decimal: return QStringLiteral("BCD");
    case ColumnType::DateTime: return QStringLiteral("DateTime");
    case ColumnType::Text: return QStringLiteral("WideString");
    case ColumnType::Memo: return QStringLiteral("Memo");
    case ColumnType::Binary: return QStringLiteral("VarBytes");
    case ColumnType::OleObject: return QStringLiteral("Blob");
    case ColumnType::Guid: return QStringLiteral("Guid");
    }
    return QStringLiteral("Unknown");
}

namespace {

bool isWholeNumber(ColumnType type)
{
    return type == ColumnType::Byte || type == ColumnType::Integer16 || type == ColumnType::Integer32
        || type == ColumnType::AutoNumber;
}

bool isFractional(ColumnType type)
{
    return type == ColumnType::Currency || type == ColumnType::Decimal || type == ColumnType::Single
        || type == ColumnType::Double;
}

}  // namespace

// Integer and LargeInt bind the same whole-number columns; Decimal, Money and Float bind any
// fractional one, including Single.
bool fieldAcceptsColumn(FieldKind kind, ColumnType type)
{
    switch (kind) {
    case FieldKind::Text: return type == ColumnType::Text;
    case FieldKind::DateTime: return type == ColumnType::DateTime;
    case FieldKind::Integer: return isWholeNumber(type);
    case FieldKind::Decimal:
    case FieldKind::Money:
    case FieldKind::Float: return isFractional(type);
    case FieldKind::Boolean: return type == ColumnType::Boolean;
    case FieldKind::LargeInt: return isWholeNumber(type);
    case FieldKind::Bytes: return type == ColumnType::Binary || type == ColumnType::OleObject;
    }
    return false;
}

// Currency columns get a Decimal field rather than Money, AutoNumber gets an ordinary Integer, and
// Memo and Guid get Text.
FieldKind fieldKindForColumn(ColumnType type)
{
    switch (type) {
    case ColumnType::Boolean: return FieldKind::Boolean;
    case ColumnType::Byte:
    case ColumnType::Integer16:
    case ColumnType::Integer32:
    case ColumnType::AutoNumber: return FieldKind::Integer;
    case ColumnType::Single:
    case ColumnType::Double: return FieldKind::Float;
    case ColumnType::Currency:
    case ColumnType::Decimal: return FieldKind::Decimal;
    case ColumnType::DateTime: return FieldKind::DateTime;
    case ColumnType::Binary:
    case ColumnType::OleObject: return FieldKind::Bytes;
    case ColumnType::Text:
    case ColumnType::Memo:
    case ColumnType::Guid: return FieldKind::Text;
    }
    return FieldKind::Text;
}

namespace {

// Four-decimal fixed point from a double, rounded half away from zero; the
// value itself when it lies outside the range.
Value bcdFromDouble(double d)
{
    // A scaled value that is not finite or reaches 9.2e18 is kept as the double itself, so a
    // Decimal field can hold a double such as 1e20.
    const double scaled = std::round(d * 10000.0);
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2e18) return d;
    return Bcd{static_cast<std::int64_t>(scaled)};
}

// A numeric value as long double; nullopt-like failure through `ok`.
long double numberOf(const Value& v, bool& ok)
{
    ok = true;
    if (const auto* i = std::get_if<std::int32_t>(&v)) return *i;
    if (const auto* l = std::get_if<std::int64_t>(&v)) return static_cast<long double>(*l);
    if (const auto* d = std::get_if<double>(&v)) return *d;
    if (const auto* b = std::get_if<Bcd>(&v)) return static_cast<long double>(b->scaled) / 10000.0L;
    if (const auto* t = std::get_if<bool>(&v)) return *t ? -1 : 0;
    if (const auto* s = std::get_if<QString>(&v)) return s->trimmed().toDouble(&ok);
    ok = false;
    return 0;
}

QString textOf(const Value& v)
{
    if (const auto* s = std::get_if<QString>(&v)) return *s;
    if (const auto* i = std::get_if<std::int32_t>(&v)) return QString::number(*i);
    if (const auto* l = std::get_if<std::int64_t>(&v)) return QString::number(*l);
    // Fifteen significant digits, so 0.1 gives "0.1" rather than a long binary expansion.
    if (const auto* d = std::get_if<double>(&v)) return QString::number(*d, 'g', 15);
    // A bool, DateTime, Bcd or null cannot be compared as text.
    throw Error(QStringLiteral("不能进行变量转换"));
}

}  // namespace

Value toFieldValue(FieldKind kind, const Value& columnValue)
{
    switch (kind) {
    // A double column value becomes four-decimal fixed point when in range, and an int32 is
    // scaled, 7 to 70 000.
    case FieldKind::Decimal:
        if (const auto* d = std::get_if<double>(&columnValue)) return bcdFromDouble(*d);
        if (const auto* i = std::get_if<std::int32_t>(&columnValue)) return Bcd{std::int64_t{*i} * 10000};
        break;
    case FieldKind::Float:
    case FieldKind::Money:
        // Float and Money fields keep a double, so a Bcd value is unscaled: 12 345 becomes 1.2345.
        if (const auto* b = std::get_if<Bcd>(&columnValue)) return static_cast<double>(b->scaled) / 10000.0;
        break;
    case FieldKind::LargeInt:
        if (const auto* i = std::get_if<std::int32_t>(&columnValue)) return std::int64_t{*i};
        break;
    default: break;
    }
    // Any other pairing passes through unchanged.
    return columnValue;
}

bool valuesMatch(FieldKind kind, const Value& stored, const Value& sought, bool partialKey)
{
    // A null on either side never matches, so a null key does not find a null value.
    if (isNull(stored) || isNull(sought)) return false;
    switch (kind) {
    case FieldKind::Text: {
        const QString have = textOf(stored);
        const QString want = textOf(sought);
        // Case-insensitive; with a partial key, a stored "Abcd" matches a sought "ab".
        return partialKey ? have.startsWith(want, Qt::CaseInsensitive)
                          : have.compare(want, Qt::CaseInsensitive) == 0;
    }
    case FieldKind::DateTime: {
        // The stored value must hold a DateTime, otherwise std::get throws
        // std::bad_variant_access. A sought DateTime is compared by exact day number; any other
        // sought value is converted to a number first.
        const double have = std::get<DateTime>(stored).days;
        if (const auto* t = std::get_if<DateTime>(&sought)) return have == t->days;
        bool ok = false;
        const long double want = numberOf(sought, ok);
        if (!ok) throw Error(QStringLiteral("不能进行变量转换"));
        return have == want;
    }
    case FieldKind::Bytes:
        // Bytes match only byte for byte against a sought byte array.
        if (const auto* b = std::get_if<QByteArray>(&sought)) return std::get<QByteArray>(stored) == *b;
        throw Error(QStringLiteral("不能进行变量转换"));
    default: {
        bool okHave = false;
        bool okWant = false;
        // Numbers compare in long double across alternatives: a stored 5 matches sought text
        // "5.0", and a sought true matches a stored -1.
        const long double have = numberOf(stored, okHave);
        const long double want = numberOf(sought, okWant);
        if (!okHave || !okWant) throw Error(QStringLiteral("不能进行变量转换"));
        return have == want;
    }
    }
}

}  // namespace data
