/*
 * Turns command-line text into Jet values and new column definitions. Numbers go through
 * parseExact, which keeps a sign, a 128-bit magnitude and a count of decimals, so Currency and
 * Decimal get exact digits; whole-number columns narrow that through parseWhole. Dates are checked
 * against the calendar and turned into a day number counted from 1899-12-30, with the time of day
 * as the fraction. Each rejection goes through bad, which throws runtime_error quoting the text
 * and what was expected.
 */
#include "tools/value_parsing.h"

#include "jet/format.h"
#include "jet/text.h"

#include <cmath>
#include <ctime>
#include <stdexcept>

namespace jettool {
namespace {

namespace C = jet::format::column_type;

[[noreturn]] void bad(const std::string& what, const std::string& text) {
    throw std::runtime_error("'" + text + "' is not " + what);
}

// Digits with an optional sign and decimal point, as an exact scaled integer.
struct Exact {
    bool negative = false;
    unsigned __int128 magnitude = 0;
    unsigned scale = 0;
};

// Accepts one leading sign, one decimal point anywhere and at least one digit: "-12.50" gives
// negative, magnitude 1250, scale 2; "+" or "." alone throws, and a second point fails as a
// non-digit.
Exact parseExact(const std::string& text) {
    Exact e;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) e.negative = text[i++] == '-';
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9') bad("a number", text);
        e.magnitude = e.magnitude * 10 + unsigned(c - '0');
        // Refusing anything past 100 bits keeps the next multiply by 10 far from overflowing the
        // 128-bit magnitude.
        if (e.magnitude >> 100) bad("a number of a size a column can hold", text);
        digits = true;
        if (point) ++e.scale;
    }
    if (!digits) bad("a number", text);
    return e;
}

std::int64_t parseWhole(const std::string& text) {
    const Exact e = parseExact(text);
    // Any digit after the point gives a nonzero scale, so "5.0" is refused while "5." is read as
    // 5.
    if (e.scale) bad("a whole number", text);
    if (e.magnitude > (unsigned __int128)INT64_MAX) bad("a number of a size a column can hold", text);
    return e.negative ? -std::int64_t(e.magnitude) : std::int64_t(e.magnitude);
}

}  // namespace

namespace {

bool isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // m must already be 1 to 12; February gets 29 days in leap years, so 2000 has a 29th and 1900
    // does not.
    return m == 2 && isLeapYear(y) ? 29 : days[m - 1];
}

}  // namespace

double parseJetDate(const std::string& text) {
    std::tm t{};
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, used = 0;
    // %n records how far the scan got, once after the date and again after the time, so comparing
    // used with the length refuses trailing text; n is 3 for a date alone and 6 with a time, and a
    // partial time is refused.
    const int n = std::sscanf(text.c_str(), "%d-%d-%d%n %d:%d:%d%n", &y, &mo, &d, &used, &h, &mi, &s, &used);
    if ((n != 3 && n != 6) || std::size_t(used) != text.size())
        bad("a date (YYYY-MM-DD or YYYY-MM-DD HH:MM:SS)", text);
    // Jet's dates run from the year 100 to 9999; a day or time that does not
    // exist is refused, never rolled over into the next.
    if (y < 100 || y > 9999) bad("a date from the year 100 to 9999", text);
    if (mo < 1 || mo > 12 || d < 1 || d > daysInMonth(y, mo)) bad("a day of the calendar", text);
    if (h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) bad("a time of day (00:00:00 to 23:59:59)", text);
    // With the hour at noon and no minutes or seconds, the floor of timegm's seconds over 86400 is
    // exactly the day since 1970; adding the offset gives Jet's day number, and the time is added
    // separately.
    t.tm_year = y - 1900, t.tm_mon = mo - 1, t.tm_mday = d, t.tm_hour = 12;
    const double days = std::floor(double(::timegm(&t)) / 86400.0) + double(jet::format::value::kDaysFrom1899To1970);
    const double time = (h * 3600.0 + mi * 60.0 + s) / 86400.0;
    // For example 1899-12-29 06:00 gives days -1 and time 0.25, returning -1.25.
    return days >= 0 ? days + time : days - time;  // before 1899-12-30 the time counts forward
}

jet::Value parseValue(const jet::Column& column, const std::string& text) {
    // "@null" means Null for every column type, so no Text value can be that exact string.
    if (text == "@null") return std::monostate{};
    switch (column.type) {
    case C::kText:
    case C::kMemo: return jet::fromUtf8(text);
    case C::kBoolean:
        if (text == "true" || text == "1") return true;
        if (text == "false" || text == "0") return false;
        bad("true or false", text);
    case C::kByte:
    case C::kInteger:
    // Byte, Integer and Long columns are all range-checked against Int32 here and returned as
    // int32_t.
    case C::kLong: {
        const auto n = parseWhole(text);
        if (n < INT32_MIN || n > INT32_MAX) bad("a Long Integer", text);
        return static_cast<std::int32_t>(n);
    }
    // The amount is scaled to exactly four decimals, so "-1.5" becomes magnitude 15000; a negative
    // value is formed as -(m - 1) - 1 so that m = INT64_MAX + 1 converts without overflowing.
    case C::kCurrency: {
        Exact e = parseExact(text);
        if (e.scale > 4) bad("an amount with at most 4 decimals", text);
        while (e.scale < 4) e.magnitude *= 10, ++e.scale;
        // Two's complement reaches one further below zero than above it.
        const unsigned __int128 largest = (unsigned __int128)INT64_MAX + (e.negative ? 1 : 0);
        if (e.magnitude > largest) bad("an amount a Currency column can hold", text);
        return jet::Currency{e.negative ? std::int64_t(-std::int64_t(e.magnitude - 1) - 1) : std::int64_t(e.magnitude)};
    }
    case C::kNumeric: {
        const Exact e = parseExact(text);
        jet::Decimal d;
        d.negative = e.negative;
        d.scale = static_cast<std::uint8_t>(e.scale);
        // The magnitude is split into 64-bit halves; the 100-bit limit in parseExact keeps high
        // below 2^36.
        d.high = static_cast<std::uint64_t>(e.magnitude >> 64);
        d.low = static_cast<std::uint64_t>(e.magnitude);
        return d;
    }
    case C::kSingle:
    case C::kDouble: {
        double value = 0;
        try {
            std::size_t used = 0;
            // stod reads both Single and Double text; used must reach the end, so "1.5x" is
            // refused.
            value = std::stod(text, &used);
            if (used != text.size()) bad("a number", text);
        } catch (const std::out_of_range&) {
            bad("a number a Double column can hold", text);
        } catch (const std::invalid_argument&) {
            bad("a number", text);
        }
        // Infinities and NaN are no numbers any Jet program can show or sort.
        if (!std::isfinite(value)) bad("a finite number", text);
        return value;
    }
    case C::kDateTime: return jet::DateTime{parseJetDate(text)};
    // Any other type, Binary among them, stores the text's bytes unchanged.
    default: return jet::Binary(text.begin(), text.end());
    }
}

// "decimal(18,4)" splits into base "decimal" and arguments 18 and 4; missing arguments fall back,
// so "text" is 255 characters and "decimal" is precision 18, scale 0.
jet::NewColumn parseNewColumn(const std::string& name, const std::string& type) {
    jet::NewColumn c;
    c.name = name;
    const auto open = type.find('(');
    const std::string base = type.substr(0, open);
    std::vector<int> args;
    if (open != std::string::npos) {
        std::size_t pos = open + 1;
        while (pos < type.size() && type[pos] != ')') {
            std::size_t used = 0;
            args.push_back(std::stoi(type.substr(pos), &used));
            pos += used;
            if (pos < type.size() && type[pos] == ',') ++pos;
        }
    }
    const auto arg = [&](std::size_t i, int fallback) { return i < args.size() ? args[i] : fallback; };
    if (base == "text") c.type = C::kText, c.textChars = static_cast<std::uint16_t>(arg(0, 255));
    else if (base == "memo") c.type = C::kMemo;
    else if (base == "ole") c.type = C::kOle;
    else if (base == "boolean") c.type = C::kBoolean;
    else if (base == "byte") c.type = C::kByte;
    else if (base == "integer") c.type = C::kInteger;
    else if (base == "long") c.type = C::kLong;
    else if (base == "autonumber") c.type = C::kLong, c.autoNumber = true;
    else if (base == "currency") c.type = C::kCurrency;
    else if (base == "single") c.type = C::kSingle;
    else if (base == "double") c.type = C::kDouble;
    else if (base == "datetime") c.type = C::kDateTime;
    else if (base == "guid") c.type = C::kGuid;
    else if (base == "binary") c.type = C::kBinary, c.textChars = static_cast<std::uint16_t>(arg(0, 255));
    else if (base == "decimal")
        c.type = C::kNumeric, c.precision = static_cast<std::uint8_t>(arg(0, 18)),
        c.scale = static_cast<std::uint8_t>(arg(1, 0));
    else throw std::runtime_error("unknown column type '" + type + "'");
    return c;
}

}  // namespace jettool
