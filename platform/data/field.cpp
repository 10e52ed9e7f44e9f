/*
 * Holds one dataset field's description and its current value. The value lives in an
 * owner-supplied slot when one is attached, and in the field's own storage otherwise. The typed
 * getters convert whichever alternative the value holds into the requested type, and the typed
 * setters and setText convert into the representation of the field's kind. Those writes go through
 * store, which writes the value and then calls the write observer; setValue skips the observer.
 * Unparsable text, and doubles beyond the four-decimal range, throw Error with a message built
 * from the display label.
 */
#include "data/field.h"

#include "data/date_text.h"
#include "data/number_text.h"
#include "data/regional_settings.h"

#include <cmath>

namespace data {
namespace {

// Both messages quote the offending text and the field's display label.
QString integerMessage(const QString& text, const Field& f)
{
    return QStringLiteral("'%1' 对于字段 '%2' 不是有效的整数值").arg(text, f.displayLabel());
}

QString floatMessage(const QString& text, const Field& f)
{
    return QStringLiteral("'%1' 对于字段 '%2' 不是有效的浮点值").arg(text, f.displayLabel());
}

// Numeric kinds are right-aligned; every other kind is left-aligned.
bool isNumericKind(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Integer:
    case FieldKind::Decimal:
    case FieldKind::Money:
    case FieldKind::Float:
    case FieldKind::LargeInt:
        return true;
    default:
        return false;
    }
}

// The four-decimal range of a decimal field, in ten-thousandths.
constexpr double kScaledLimit = 9223372036854775807.0;

// Scaled by 10 000 and rounded, so 1.23456 gives 12 346. The limit converts to 2^63 as a double,
// so the strict comparison keeps the later cast to a 64-bit integer in range; infinities and NaN
// fail.
bool fitsFourDecimals(double v)
{
    const double scaled = std::round(v * 10000.0);
    return std::isfinite(scaled) && std::fabs(scaled) < kScaledLimit;
}

// A double as four-decimal fixed point, rounded half away from zero. A value
// beyond the range (a floating-point column may hold one) is refused rather
// than wrapped into a wrong amount.
Bcd fourDecimals(double v, const Field& f)
{
    // The message shows the value in plain decimal with the regional separator.
    if (!fitsFourDecimals(v))
        throw Error(floatMessage(formatPlainDecimal(v, regionalSettings().decimalSeparator), f));
    return Bcd{static_cast<std::int64_t>(std::round(v * 10000.0))};
}

// A text field holds at most `units` UTF-16 units; a character made of two
// units is kept whole or left out, never split.
QString cutToUnits(const QString& text, qsizetype units)
{
    if (text.size() <= units)
        return text;
    qsizetype keep = units;
    // With units 3 and a surrogate pair at positions 2 and 3, keep drops to 2 and the pair is left
    // out.
    if (keep > 0 && text[keep - 1].isHighSurrogate() && text[keep].isLowSurrogate())
        --keep;
    return text.left(keep);
}

}  // namespace

Field::Field(QString fieldName, FieldKind kind, int size, QString componentName)
    : fieldName_(std::move(fieldName)),
      componentName_(std::move(componentName)),
      kind_(kind),
      size_(size),
      calculated_(false)
{
}

QString Field::displayLabel() const { return label_.isEmpty() ? fieldName_ : label_; }

Qt::Alignment Field::alignment() const
{
    return isNumericKind(kind_) ? Qt::AlignRight : Qt::AlignLeft;
}

// Filters single keystrokes only, so a run of accepted characters such as "1-+" can still fail in
// setText. Kinds not listed, such as Text, DateTime and Boolean, accept every character.
bool Field::acceptsChar(QChar c) const
{
    const bool signOrDigit = c == u'+' || c == u'-' || (c >= u'0' && c <= u'9');
    switch (kind_) {
    case FieldKind::Integer:
    case FieldKind::LargeInt:
        return signOrDigit;
    case FieldKind::Decimal:
        return signOrDigit || c == regionalSettings().decimalSeparator;
    case FieldKind::Float:
        return signOrDigit || c == regionalSettings().decimalSeparator || c == u'e' || c == u'E';
    case FieldKind::Money:
        return false;  // computed: never typed into
    default:
        return true;
    }
}

// The slot is not owned; the owner keeps it valid until it attaches another slot or nullptr.
const Value& Field::value() const { return slot_ ? *slot_ : own_; }

void Field::setValue(const Value& value)
{
    if (slot_)
        *slot_ = value;
    else
        own_ = value;
}

// The observer runs after the write, so it sees the new value.
void Field::store(Value v)
{
    setValue(v);
    if (observer_)
        observer_(*this);
}

bool Field::isNull() const { return data::isNull(value()); }

// Goes through store, so clearing notifies the observer, unlike setValue.
void Field::clear() { store(std::monostate{}); }

// Bcd truncates toward zero (2.5, scaled 25 000, gives 2), while a double rounds half away from
// zero (2.5 gives 3). A 64-bit value is narrowed by a plain cast. Unparsable text throws; null,
// DateTime and other alternatives read 0.
std::int32_t Field::asInteger() const
{
    const Value& v = value();
    if (auto i = std::get_if<std::int32_t>(&v))
        return *i;
    if (auto i = std::get_if<std::int64_t>(&v))
        return static_cast<std::int32_t>(*i);
    if (auto b = std::get_if<Bcd>(&v))
        return static_cast<std::int32_t>(b->scaled / 10000);
    if (auto d = std::get_if<double>(&v))
        return static_cast<std::int32_t>(std::llround(*d));
    if (auto b = std::get_if<bool>(&v))
        return *b ? 1 : 0;
    if (auto s = std::get_if<QString>(&v)) {
        if (auto parsed = parseInteger(*s))
            return *parsed;
        throw Error(integerMessage(*s, *this));
    }
    return 0;
}

// Decimal stores the value scaled, 7 as 70 000. Money and Float store a double, and Text stores
// the digits. Every other kind stores the 32-bit value as given.
void Field::setAsInteger(std::int32_t v)
{
    switch (kind_) {
    case FieldKind::Decimal: store(Bcd{std::int64_t{v} * 10000}); break;
    case FieldKind::Money:
    case FieldKind::Float: store(static_cast<double>(v)); break;
    case FieldKind::LargeInt: store(std::int64_t{v}); break;
    case FieldKind::Text: store(QString::number(v)); break;
    default: store(v);
    }
}

// A double goes through fourDecimals and can throw; text is parsed with the regional decimal
// separator; a bool, a DateTime and other alternatives read the default Bcd.
Bcd Field::asCurrency() const
{
    const Value& v = value();
    if (auto b = std::get_if<Bcd>(&v))
        return *b;
    if (auto i = std::get_if<std::int32_t>(&v))
        return Bcd{std::int64_t{*i} * 10000};
    if (auto i = std::get_if<std::int64_t>(&v))
        return Bcd{*i * 10000};
    if (auto d = std::get_if<double>(&v))
        return fourDecimals(*d, *this);
    if (auto s = std::get_if<QString>(&v)) {
        if (auto parsed = parseBcd(*s, regionalSettings().decimalSeparator))
            return *parsed;
        throw Error(floatMessage(*s, *this));
    }
    return Bcd{};
}

long double Field::asScaledExtended() const
{
    const Value& v = value();
    // A double is scaled here in long double without the range check, so a value beyond four
    // decimals' range comes through instead of throwing. Unparsable text still throws, through
    // asCurrency.
    if (auto d = std::get_if<double>(&v))
        return std::round(static_cast<long double>(*d) * 10000.0L);
    if (std::holds_alternative<std::monostate>(v))
        return 0;
    return static_cast<long double>(asCurrency().scaled);
}

double Field::asFloat() const
{
    const Value& v = value();
    if (auto d = std::get_if<double>(&v))
        return *d;
    if (auto b = std::get_if<Bcd>(&v))
        return static_cast<double>(b->scaled) / 10000.0;
    if (auto i = std::get_if<std::int32_t>(&v))
        return *i;
    if (auto i = std::get_if<std::int64_t>(&v))
        return static_cast<double>(*i);
    if (auto t = std::get_if<DateTime>(&v))
        return t->days;
    // Text is read through asCurrency, so it is rounded to four decimals and throws when it does
    // not parse.
    if (std::holds_alternative<QString>(v))
        return static_cast<double>(asCurrency().scaled) / 10000.0;
    return 0;
}

// Decimal rounds to four decimals and throws beyond range. Integer and LargeInt round half away
// from zero, and DateTime takes the double as a day number. The other kinds store the double
// unchanged.
void Field::setAsFloat(double v)
{
    switch (kind_) {
    case FieldKind::Decimal: store(fourDecimals(v, *this)); break;
    case FieldKind::Integer: store(static_cast<std::int32_t>(std::llround(v))); break;
    case FieldKind::LargeInt: store(static_cast<std::int64_t>(std::llround(v))); break;
    case FieldKind::DateTime: store(DateTime{v}); break;
    default: store(v);
    }
}

QString Field::asString() const
{
    const Value& v = value();
    // Unlike displayText, a double is always formatted as a float here, even for Money and Decimal
    // fields.
    if (auto d = std::get_if<double>(&v))
        return formatFloat(*d, regionalSettings().decimalSeparator);
    return displayTextOf(v);
}

QString Field::displayText() const { return displayTextOf(value()); }

// Gives the same text as displayText.
QString Field::text() const { return displayTextOf(value()); }

// A double in a Money or Decimal field gets currency or plain-decimal formatting. Any alternative
// not named, such as bytes, shows as "(BLOB)".
QString Field::displayTextOf(const Value& v) const
{
    const RegionalSettings& s = regionalSettings();
    return std::visit(
        [&](const auto& x) -> QString {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return {};
            else if constexpr (std::is_same_v<T, QString>)
                return x;
            else if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::int64_t>)
                return QString::number(x);
            else if constexpr (std::is_same_v<T, Bcd>)
                return formatBcd(x, s.decimalSeparator);
            else if constexpr (std::is_same_v<T, double>)
                return kind_ == FieldKind::Money     ? formatCurrency(x, s)
                       : kind_ == FieldKind::Decimal ? formatPlainDecimal(x, s.decimalSeparator)
                                                     : formatFloat(x, s.decimalSeparator);
            else if constexpr (std::is_same_v<T, DateTime>)
                return formatDateTime(x, s);
            else if constexpr (std::is_same_v<T, bool>)
                return x ? QStringLiteral("True") : QStringLiteral("False");
            else
                return QStringLiteral("(BLOB)");
        },
        v);
}

void Field::setText(const QString& text)
{
    // Refused before any conversion, so a read-only field throws even for empty text.
    if (calculated_ || kind_ == FieldKind::Money || kind_ == FieldKind::Bytes)
        throw Error(QStringLiteral("字段 '%1' 不能被修改").arg(displayLabel()));
    // Text is stored before the empty check, so empty text stays an empty string rather than null;
    // a size of 0 means no limit.
    if (kind_ == FieldKind::Text) {
        store(size_ > 0 ? cutToUnits(text, size_) : text);
        return;
    }
    // For every other kind, empty text means null.
    if (text.isEmpty()) {
        store(std::monostate{});
        return;
    }
    const RegionalSettings& s = regionalSettings();
    switch (kind_) {
    case FieldKind::Integer: {
        auto v = parseInteger(text);
        if (!v)
            throw Error(integerMessage(text, *this));
        store(*v);
        return;
    }
    case FieldKind::LargeInt: {
        bool ok = false;
        // Trimmed and read in base 10; a value beyond 64 bits leaves ok false.
        const qlonglong v = text.trimmed().toLongLong(&ok);
        if (!ok)
            throw Error(integerMessage(text, *this));
        store(static_cast<std::int64_t>(v));
        return;
    }
    case FieldKind::Decimal: {
        auto v = parseBcd(text, s.decimalSeparator);
        if (!v)
            throw Error(floatMessage(text, *this));
        store(*v);
        return;
    }
    case FieldKind::Float: {
        QString t = text.trimmed();
        t.replace(s.decimalSeparator, u'.');
        bool ok = false;
        const double v = t.toDouble(&ok);
        if (!ok)
            throw Error(floatMessage(text, *this));
        store(v);
        return;
    }
    case FieldKind::DateTime: {
        auto v = parseDateTime(text, s);
        if (!v)
            throw Error(QStringLiteral("'%1' 不是一个有效的日期和时间").arg(text));
        store(*v);
        return;
    }
    case FieldKind::Boolean: {
        const QString t = text.trimmed();
        // Only True or False in any case, after trimming.
        if (t.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
            store(true);
        else if (t.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
            store(false);
        else
            throw Error(QStringLiteral("'%1' 不是一个有效的布尔值").arg(text));
        return;
    }
    default:
        store(text);
    }
}

}  // namespace data
