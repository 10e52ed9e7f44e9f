#include "value_text.h"

#include "jet/format.h"
#include "jet/text.h"

#include <cmath>
#include <cstdio>

namespace jettool {

namespace {

// Days since 1970-01-01 to a proleptic Gregorian date.
void civilFromDays(long long z, long long& year, unsigned& month, unsigned& day) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<long long>(yoe) + era * 400 + (month <= 2);
}

constexpr long long kDaysFrom1899To1970 = 25569;

std::string hex(const std::uint8_t* data, std::size_t size) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        out.push_back(digits[data[i] >> 4]);
        out.push_back(digits[data[i] & 0xF]);
    }
    return out;
}

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

std::string printed(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

}  // namespace

std::string dateText(double days) {
    if (!std::isfinite(days) || std::fabs(days) > 1e9) return "";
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
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02u %02ld:%02ld:%02ld", year, month, dayOfMonth,
                  seconds / 3600, (seconds / 60) % 60, seconds % 60);
    return buffer;
}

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
    const bool negative = value.tenThousandths < 0;
    const unsigned long long magnitude =
        negative ? 0ULL - static_cast<unsigned long long>(value.tenThousandths) : value.tenThousandths;
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%s%llu.%04llu", negative ? "-" : "", magnitude / 10000, magnitude % 10000);
    return buffer;
}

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

std::string csvCell(const jet::Column& column, const jet::Value& value) {
    if (column.type == jet::format::column_type::kBinary) {
        const auto* bytes = std::get_if<jet::Binary>(&value);
        if (bytes && bytes->empty()) return "";
    }
    struct Visitor {
        std::string operator()(std::monostate) const { return ""; }
        std::string operator()(bool v) const { return v ? "1" : "0"; }
        std::string operator()(std::uint8_t v) const { return std::to_string(v); }
        std::string operator()(std::int16_t v) const { return std::to_string(v); }
        std::string operator()(std::int32_t v) const { return std::to_string(v); }
        std::string operator()(float v) const { return printed("%.8g", double(v)); }
        std::string operator()(double v) const { return printed("%.16g", v); }
        std::string operator()(jet::Currency v) const { return currencyText(v); }
        std::string operator()(jet::DateTime v) const { return quoted(dateText(v.days)); }
        std::string operator()(const std::u16string& v) const { return v.empty() ? "" : quoted(jet::toUtf8(v)); }
        std::string operator()(const jet::Binary& v) const { return quoted(hex(v.data(), v.size())); }
        // The export tool writes a GUID's text form, in hex like binary.
        std::string operator()(const jet::Guid& v) const {
            std::string text = guidText(v);
            text.erase(text.rfind('-'), 1);  // its grouping is 8-4-4-16
            return quoted(hex(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
        }
        std::string operator()(const jet::Decimal& v) const { return decimalText(v); }
    };
    return std::visit(Visitor{}, value);
}

void writeCsvHeader(std::ostream& out, const jet::TableDef& table) {
    for (std::size_t i = 0; i < table.columns.size(); ++i) out << (i ? "," : "") << table.columns[i].name;
    out << '\n';
}

void writeCsvRow(std::ostream& out, const jet::TableDef& table, const std::vector<jet::Value>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) out << (i ? "," : "") << csvCell(table.columns[i], values[i]);
    out << '\n';
}

}  // namespace jettool
