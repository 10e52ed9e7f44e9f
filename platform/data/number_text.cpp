/*
 * Converts between numbers and their text for the data layer: currency, four-decimal and floating
 * values become text, and text becomes a 32-bit integer or a four-decimal value. Currency
 * formatting rounds on the decimal digits of the value itself, then lays them out with
 * groupThousands and placeCurrency from the given RegionalSettings. The parsers return an empty
 * optional, and do not throw, when the text is not of the accepted shape or does not fit. Signs of
 * Bcd counts are negated in unsigned arithmetic, so the most negative count needs no special case.
 */
#include "data/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace data {
namespace {

// Digits of the integer part grouped by three with the given separator.
QString groupThousands(const std::string& digits, QChar separator)
{
    QString out;
    const int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        // A separator goes before each digit that has a multiple of three digits after it: for
        // "1234567" (n = 7) that is before indexes 1 and 4, giving 1,234,567.
        if (i > 0 && (n - i) % 3 == 0)
            out += separator;
        out += QChar(digits[i]);
    }
    return out;
}

// The number placed with its currency symbol by the Windows pattern numbers:
// positive 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"; negative 0..15.
QString placeCurrency(const QString& n, bool negative, const RegionalSettings& s)
{
    const QString& c = s.currencySymbol;
    if (!negative) {
        switch (s.positiveCurrencyFormat) {
        case 1: return n + c;
        case 2: return c + u' ' + n;
        case 3: return n + u' ' + c;
        // Pattern numbers outside 1..3 take the symbol-first shape.
        default: return c + n;
        }
    }
    switch (s.negativeCurrencyFormat) {
    case 0: return u'(' + c + n + u')';
    case 1: return u'-' + c + n;
    case 2: return c + u'-' + n;
    case 3: return c + n + u'-';
    case 4: return u'(' + n + c + u')';
    case 5: return u'-' + n + c;
    case 6: return n + u'-' + c;
    case 7: return n + c + u'-';
    case 8: return u'-' + n + u' ' + c;
    case 9: return u'-' + c + u' ' + n;
    case 10: return n + u' ' + c + u'-';
    case 11: return c + u' ' + n + u'-';
    case 12: return c + u' ' + u'-' + n;
    case 13: return n + u'-' + u' ' + c;
    case 14: return u'(' + c + u' ' + n + u')';
    case 15: return u'(' + n + u' ' + c + u')';
    // Numbers outside 0..15 take the shape of pattern 1.
    default: return u'-' + c + n;
    }
}

// The value of an ASCII digit in the given base (10 or 16), or -1.
int digitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (base == 16 && u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (base == 16 && u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

}  // namespace

QString formatCurrency(double value, const RegionalSettings& settings)
{
    const int decimals = std::max(0, settings.currencyDecimals);
    // signbit also marks -0.0 as negative; the check after rounding drops the sign for anything
    // shown as zero.
    bool negative = std::signbit(value);
    // Zero and non-finite values keep these all-zero digits, since the branch below runs only for
    // finite non-zero values.
    std::string intDigits = "0";
    std::string fracDigits(static_cast<size_t>(decimals), '0');

    if (std::isfinite(value) && value != 0) {
        // 18 significant digits: d.ddddddddddddddddde±x
        char buf[64];
        // For 2.125 this writes 2.12500000000000000e+00, so digits gets 18 digits and the exponent
        // is 0.
        std::snprintf(buf, sizeof buf, "%.17e", std::fabs(value));
        std::string digits;
        const char* p = buf;
        for (; *p && *p != 'e'; ++p)
            if (*p >= '0' && *p <= '9')
                digits += *p;
        const int exponent = std::atoi(p + 1);
        int pointPos = exponent + 1;  // digits before the decimal point

        // Cut at the last currency decimal or at 15 significant digits, whichever is earlier: for
        // 2.125 at 2 decimals keep = min(1 + 2, 15) = 3, and the fourth digit, 5, rounds "212" up
        // to "213".
        const int keep = std::min(pointPos + decimals, 15);
        // A negative keep means the value is below a tenth of the last decimal place, so it shows
        // as zero; keep == 0 still rounds on the first digit: 0.006 at 2 decimals has pointPos -2,
        // and its 6 turns the empty string into "1" at pointPos -1, shown as 0.01.
        if (keep < 0) {
            digits.clear();
        } else if (keep < static_cast<int>(digits.size())) {
            const bool roundUp = digits[static_cast<size_t>(keep)] >= '5';
            digits.resize(static_cast<size_t>(keep));
            if (roundUp) {
                // Trailing 9s become 0s and the carry goes into the first digit that is not 9;
                // when all kept digits were 9, a leading 1 is added and the point moves one place
                // right.
                int i = keep - 1;
                for (; i >= 0 && digits[static_cast<size_t>(i)] == '9'; --i)
                    digits[static_cast<size_t>(i)] = '0';
                if (i >= 0) {
                    ++digits[static_cast<size_t>(i)];
                } else {
                    digits.insert(digits.begin(), '1');
                    ++pointPos;
                }
            }
        }
        // Lay the kept digits out around the decimal point.
        std::string all;
        // Values below 1 get leading zeros so the digits land at the right decimal place: pointPos
        // -1 with digits "2" gives "02", i.e. 0.02.
        if (pointPos < 0)
            all.assign(static_cast<size_t>(-pointPos), '0');
        all += digits;
        const int ip = std::max(pointPos, 0);
        // Places past the 15-digit cut, or past a short expansion, are filled with zeros.
        if (static_cast<int>(all.size()) < ip + decimals)
            all.append(static_cast<size_t>(ip + decimals) - all.size(), '0');
        intDigits = all.substr(0, static_cast<size_t>(ip));
        fracDigits = all.substr(static_cast<size_t>(ip), static_cast<size_t>(decimals));
        const auto firstNonZero = intDigits.find_first_not_of('0');
        intDigits = firstNonZero == std::string::npos ? "0" : intDigits.substr(firstNonZero);
    }
    if (intDigits == "0" && fracDigits.find_first_not_of('0') == std::string::npos)
        negative = false;  // a value that rounds to zero shows no sign

    QString number = groupThousands(intDigits, settings.thousandSeparator);
    if (decimals > 0)
        number += settings.decimalSeparator + QString::fromStdString(fracDigits);
    return placeCurrency(number, negative, settings);
}

QString formatBcd(Bcd value, QChar decimalSeparator)
{
    const bool negative = value.scaled < 0;
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value.scaled)
                                             : static_cast<std::uint64_t>(value.scaled);
    // 125000 gives "12" and fraction 5000, written "5000" and trimmed to "5", so "12.5"; -5 gives
    // "-0.0005".
    QString text = QString::number(magnitude / 10000);
    std::uint64_t fraction = magnitude % 10000;
    if (fraction != 0) {
        QString digits = QString::number(fraction).rightJustified(4, u'0');
        while (digits.endsWith(u'0'))
            digits.chop(1);
        text += decimalSeparator + digits;
    }
    return negative ? u'-' + text : text;
}

QString formatFloat(double value, QChar decimalSeparator)
{
    // The 'g' form may use exponent notation for very large or very small values.
    QString text = QString::number(value, 'g', 15);
    if (decimalSeparator != u'.')
        text.replace(u'.', decimalSeparator);
    return text;
}

QString formatPlainDecimal(double value, QChar decimalSeparator)
{
    if (!std::isfinite(value))
        return formatFloat(value, decimalSeparator);
    QString text = QString::number(value, 'f', 4);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    // A tiny negative value such as -0.00001 becomes "-0.0000", which trims to "-0".
    if (text == QStringLiteral("-0"))
        text = QStringLiteral("0");
    // The separator is swapped only after trimming, because the trimming steps look for '.'.
    if (decimalSeparator != u'.')
        text.replace(u'.', decimalSeparator);
    return text;
}

std::optional<std::int32_t> parseInteger(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Only spaces, and only leading ones, are skipped; any character after the digits fails the
    // parse.
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';

    // The hex mark follows the sign, so "-$FF" is -255; a lone "0" stays decimal.
    int base = 10;
    if (i < n && text[i] == u'$') {
        base = 16;
        ++i;
    } else if (i < n && (text[i] == u'x' || text[i] == u'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }

    const qsizetype firstDigit = i;
    std::int64_t magnitude = 0;
    for (; i < n; ++i) {
        const int digit = digitValue(text[i], base);
        if (digit < 0)
            return std::nullopt;
        magnitude = magnitude * base + digit;
        // Stops the int64 accumulator from overflowing on long input, yet lets 2^31 through so
        // that "-2147483648" parses.
        if (magnitude > std::int64_t{1} << 31)
            return std::nullopt;
    }
    if (i == firstDigit)
        return std::nullopt;
    const std::int64_t v = negative ? -magnitude : magnitude;
    // Hex is range-checked like decimal, so "$80000000" (2^31) is rejected and does not wrap to a
    // negative number.
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(v);
}

std::optional<Bcd> parseBcd(const QString& text, QChar decimalSeparator)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    const qsizetype n = t.size();
    auto isAsciiDigit = [&](qsizetype k) { return k < n && t[k] >= u'0' && t[k] <= u'9'; };

    bool negative = false;
    if (i < n && (t[i] == u'+' || t[i] == u'-'))
        negative = t[i++] == u'-';

    std::string digits;          // mantissa digits without the separator
    int fractionDigits = 0;      // how many of them stand after it
    bool sawSeparator = false;
    bool sawSomething = false;
    for (; i < n; ++i) {
        if (isAsciiDigit(i)) {
            digits += static_cast<char>(t[i].unicode());
            if (sawSeparator)
                ++fractionDigits;
            sawSomething = true;
        } else if (t[i] == decimalSeparator && !sawSeparator) {
            sawSeparator = true;
            sawSomething = true;
        } else {
            break;
        }
    }
    if (!sawSomething)
        return std::nullopt;

    long exponent = 0;
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        bool expNegative = false;
        if (i < n && (t[i] == u'+' || t[i] == u'-'))
            expNegative = t[i++] == u'-';
        if (!isAsciiDigit(i))
            return std::nullopt;
        for (; isAsciiDigit(i); ++i)
            exponent = std::min(exponent * 10 + (t[i].unicode() - '0'), 100000L);
        if (expNegative)
            exponent = -exponent;
    }
    if (i != n)
        return std::nullopt;

    // value = digits x 10^(exponent - fractionDigits); we want it x 10^4.
    const auto first = digits.find_first_not_of('0');
    // Leading zeros go so that the 19-digit check counts only significant digits.
    digits = first == std::string::npos ? std::string() : digits.substr(first);
    // "12.34567" has 7 digits, 5 of them fractional, so shift is -1 and the dropped 7 rounds
    // 123456 to 123457 (12.3457); "1.5e2" gives shift 2 - 1 + 4 = 5 and 1500000 (150).
    long shift = exponent - fractionDigits + 4;
    bool roundUp = false;
    if (shift < 0) {
        const long drop = -shift;
        // Dropping exactly every digit still rounds on the first one: "0.00005" keeps nothing and
        // becomes 1, i.e. 0.0001.
        if (drop > static_cast<long>(digits.size())) {
            digits.clear();
        } else {
            roundUp = digits[digits.size() - static_cast<size_t>(drop)] >= '5';
            digits.resize(digits.size() - static_cast<size_t>(drop));
        }
        shift = 0;
    }
    // The int64 range has 19 digits; a 19-digit string plus one for rounding fits in 128 bits and
    // is then checked exactly.
    if (static_cast<long>(digits.size()) + shift > 19)
        return std::nullopt;
    digits.append(static_cast<size_t>(shift), '0');

    unsigned __int128 magnitude = 0;
    for (char d : digits)
        magnitude = magnitude * 10 + static_cast<unsigned>(d - '0');
    if (roundUp)
        ++magnitude;
    // A negative value may reach max + 1, so the most negative count is accepted.
    const unsigned __int128 limit =
        negative ? static_cast<unsigned __int128>(std::numeric_limits<std::int64_t>::max()) + 1
                 : static_cast<unsigned __int128>(std::numeric_limits<std::int64_t>::max());
    if (magnitude > limit)
        return std::nullopt;
    const std::int64_t scaled =
        negative ? static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(magnitude))
                 : static_cast<std::int64_t>(magnitude);
    return Bcd{scaled};
}

}  // namespace data
