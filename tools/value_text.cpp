/*
 * Renders Jet values in the text used by CSV dumps. appendCsvRow pairs each value with its column
 * and passes it to appendCsvCell, whose visitor picks the notation from the value's alternative.
 * The append helpers write into one caller-owned string, so a dump can reuse a single buffer;
 * dateText, decimalText, currencyText, guidText and csvCell wrap the same helpers to return a
 * fresh string.
 */
#include "tools/value_text.h"

#include "jet/format.h"
#include "jet/text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace jettool {

namespace {

// Days since 1970-01-01 to a proleptic Gregorian date.
void civilFromDays(long long z, long long& year, unsigned& month, unsigned& day) {
    // Works in 400-year eras, counting each year from March so the leap day falls at its end, then
    // moves month and year back to a January-based calendar; z = 0 gives 1970-01-01.
    z += 719468;
    // Division that floors for negative z, so era is the era containing z rather than the one
    // nearer zero.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<long long>(yoe) + era * 400 + (month <= 2);
}

constexpr long long kDaysFrom1899To1970 = jet::format::value::kDaysFrom1899To1970;

void appendHex(std::string& out, const std::uint8_t* data, std::size_t size) {
    static const char digits[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < size; ++i) {
        out.push_back(digits[data[i] >> 4]);
        out.push_back(digits[data[i] & 0xF]);
    }
}

std::string hex(const std::uint8_t* data, std::size_t size) {
    std::string out;
    out.reserve(size * 2);
    appendHex(out, data, size);
    return out;
}

void appendPrinted(std::string& out, const char* format, double value) {
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, format, value);
    // snprintf gives a negative count on failure, in which case nothing is appended.
    out.append(buffer, std::size_t(n > 0 ? n : 0));
}

template <class Integer> void appendNumber(std::string& out, Integer value) {
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, end);
}

// Digits of `value`, at least `width` of them, zero-padded.
void appendPadded(std::string& out, unsigned long long value, int width) {
    char buffer[24];
    char* end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    for (int n = int(end - buffer); n < width; ++n) out.push_back('0');
    out.append(buffer, end);
}

// UTF-16 text as quoted UTF-8, quotes doubled.
void appendQuotedText(std::string& out, const std::u16string& text) {
    // The quotes are doubled only in the converted part, leaving the opening quote alone: a"b
    // becomes "a""b".
    out.push_back('"');
    const std::size_t start = out.size();
    jet::appendUtf8(out, text);
    if (out.find('"', start) != std::string::npos) {
        std::string doubled;
        for (std::size_t i = start; i < out.size(); ++i) {
            if (out[i] == '"') doubled.push_back('"');
            doubled.push_back(out[i]);
        }
        out.replace(start, std::string::npos, doubled);
    }
    out.push_back('"');
}

void appendDate(std::string& out, double days) {
    // A non-finite or out-of-range day number appends nothing, leaving only the surrounding
    // quotes.
    if (!std::isfinite(days) || std::fabs(days) > 1e9) return;
    long long day = static_cast<long long>(days);  // toward zero: the fraction is the time of day
    // Whole seconds the way the reference export rounds them.
    long seconds = static_cast<long>(std::fabs(days - double(day)) * 86400.0 + 0.5);
    if (seconds >= 86400) {
        seconds -= 86400;
        day += 1;
    }
    long long year;
    unsigned month, dayOfMonth;
    civilFromDays(day - kDaysFrom1899To1970, year, month, dayOfMonth);
    if (year < 0) out.push_back('-');
    // A negative year gets a minus sign and at least three digits, so year -1 prints as -001.
    appendPadded(out, static_cast<unsigned long long>(year < 0 ? -year : year), year < 0 ? 3 : 4);
    out.push_back('-');
    appendPadded(out, month, 2);
    out.push_back('-');
    appendPadded(out, dayOfMonth, 2);
    out.push_back(' ');
    appendPadded(out, static_cast<unsigned long long>(seconds / 3600), 2);
    out.push_back(':');
    appendPadded(out, static_cast<unsigned long long>((seconds / 60) % 60), 2);
    out.push_back(':');
    appendPadded(out, static_cast<unsigned long long>(seconds % 60), 2);
}

void appendCurrency(std::string& out, jet::Currency value) {
    // Negating in unsigned arithmetic handles the most negative amount too; -12345 prints as
    // -1.2345.
    const bool negative = value.tenThousandths < 0;
    const unsigned long long magnitude =
        negative ? 0ULL - static_cast<unsigned long long>(value.tenThousandths) : value.tenThousandths;
    if (negative) out.push_back('-');
    appendNumber(out, magnitude / 10000);
    out.push_back('.');
    appendPadded(out, magnitude % 10000, 4);
}

}  // namespace

std::string dateText(double days) {
    std::string out;
    appendDate(out, days);
    return out;
}

// Peels digits off the 128-bit magnitude least significant first, placing the point after scale
// digits and continuing to scale + 1 digits for a leading zero: low 5 with scale 2 gives 0.05. A
// zero value never gets a minus sign.
std::string decimalText(const jet::Decimal& value) {
    unsigned __int128 magnitude = (static_cast<unsigned __int128>(value.high) << 64) | value.low;
    std::string reversed;  // least significant digit first
    for (std::size_t n = 0; magnitude != 0 || n <= value.scale; ++n) {
        if (n == value.scale && n > 0) reversed.push_back('.');
        reversed.push_back(char('0' + int(magnitude % 10)));
        magnitude /= 10;
    }
    const bool zero = value.high == 0 && value.low == 0;
    if (value.negative && !zero) reversed.push_back('-');
    return std::string(reversed.rbegin(), reversed.rend());
}

std::string currencyText(jet::Currency value) {
    std::string out;
    appendCurrency(out, value);
    return out;
}

// Reorders the bytes so Data1 to Data3 read most significant first, then groups the 32 hex digits
// 8-4-4-4-12 inside braces.
std::string guidText(const jet::Guid& g) {
    const auto& b = g.bytes;
    // Data1..Data3 are stored little-endian, Data4 as written.
    const std::uint8_t ordered[16] = {b[3], b[2], b[1], b[0], b[5], b[4], b[7], b[6],
                                      b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]};
    const std::string digits = hex(ordered, 16);
    std::string text;
    text.reserve(38);
    text += '{';
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i == 8 || i == 12 || i == 16 || i == 20) text += '-';
        text += digits[i];
    }
    text += '}';
    return text;
}

void appendCsvCell(std::string& out, const jet::Column& column, const jet::Value& value) {
    // In a Binary column a zero-length value writes nothing, the same as Null, rather than an
    // empty pair of quotes.
    if (column.type == jet::format::column_type::kBinary) {
        const auto* bytes = std::get_if<jet::Binary>(&value);
        if (bytes && bytes->empty()) return;
    }
    struct Visitor {
        std::string& out;
        void operator()(std::monostate) const {}
        void operator()(bool v) const { out.push_back(v ? '1' : '0'); }
        void operator()(std::uint8_t v) const { appendNumber(out, v); }
        void operator()(std::int16_t v) const { appendNumber(out, v); }
        void operator()(std::int32_t v) const { appendNumber(out, v); }
        // Floats keep 8 and doubles 16 significant digits, so a double 0.1 prints as 0.1.
        void operator()(float v) const { appendPrinted(out, "%.8g", double(v)); }
        void operator()(double v) const { appendPrinted(out, "%.16g", v); }
        void operator()(jet::Currency v) const { appendCurrency(out, v); }
        void operator()(jet::DateTime v) const {
            out.push_back('"');
            appendDate(out, v.days);
            out.push_back('"');
        }
        void operator()(const std::u16string& v) const {
            if (!v.empty()) appendQuotedText(out, v);
        }
        void operator()(const jet::Binary& v) const {
            out.push_back('"');
            appendHex(out, v.data(), v.size());
            out.push_back('"');
        }
        // The export tool writes a GUID's text form, in hex like binary.
        void operator()(const jet::Guid& v) const {
            // The cell is the hex of the braced text's characters after its last hyphen is
            // removed, not the hex of the GUID's bytes.
            std::string text = guidText(v);
            text.erase(text.rfind('-'), 1);  // its grouping is 8-4-4-16
            out.push_back('"');
            appendHex(out, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
            out.push_back('"');
        }
        void operator()(const jet::Decimal& v) const { out += decimalText(v); }
    };
    std::visit(Visitor{out}, value);
}

std::string csvCell(const jet::Column& column, const jet::Value& value) {
    std::string out;
    appendCsvCell(out, column, value);
    return out;
}

void writeCsvHeader(std::ostream& out, const jet::TableDef& table) {
    for (std::size_t i = 0; i < table.columns.size(); ++i) out << (i ? "," : "") << table.columns[i].name;
    out << '\n';
}

// values[i] is paired with columns[i] by position, so values must be in column order and no longer
// than the column list.
void appendCsvRow(std::string& out, const jet::TableDef& table, const std::vector<jet::Value>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i) out.push_back(',');
        appendCsvCell(out, table.columns[i], values[i]);
    }
    out.push_back('\n');
}

void writeCsvRow(std::ostream& out, const jet::TableDef& table, const std::vector<jet::Value>& values) {
    std::string line;
    appendCsvRow(line, table, values);
    // The row is built as one string first, so the stream gets it in a single write.
    out << line;
}

}  // namespace jettool
