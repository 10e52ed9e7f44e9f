#pragma once

#include "data/regional_settings.h"
#include "data/value.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace data {

// A double in the regional currency format. Rounded once, half away from
// zero, at the currency decimals or at 15 significant digits, whichever comes
// first, working on the value's decimal expansion to 18 significant digits
// (so the double held for 3 x 0.005 shows 0.01 and exactly 2.125 shows 2.13).
QString formatCurrency(double value, const RegionalSettings& settings);

// A four-decimal value in plain notation: no grouping, no trailing zeros,
// no separator for a whole value (12.5000 -> "12.5", 3.0000 -> "3").
QString formatBcd(Bcd value, QChar decimalSeparator);

// A double as general text with up to 15 significant digits.
QString formatFloat(double value, QChar decimalSeparator);
// A double in plain notation with at most four decimals and no trailing zeros,
// as a decimal field shows a value beyond its four-decimal range.
QString formatPlainDecimal(double value, QChar decimalSeparator);

// Whole number: leading blanks, optional sign, decimal digits or hex digits
// after "$", "x" or "0x"; the number must end the text and fit 32 bits.
std::optional<std::int32_t> parseInteger(const QString& text);

// Decimal number: blanks around it, optional sign, digits with at most one
// decimal separator, optional exponent; rounded half away from zero to four
// decimals. Nothing when the text is no such number or out of range.
std::optional<Bcd> parseBcd(const QString& text, QChar decimalSeparator);

}  // namespace data
