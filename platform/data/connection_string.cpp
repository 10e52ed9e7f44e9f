/*
 * Parses and writes "key=value;" connection strings. Parsing walks the text pair by pair, trimming
 * keys and unquoted values and handing quoted values to readValue. Writing joins the pairs back,
 * with writeValue deciding when to quote. Lookup by key ignores case and returns the first match,
 * so a repeated key keeps its first value.
 */
#include "data/connection_string.h"

#include "data/field.h"

namespace data {

namespace {

// Reads one value starting at `pos`; leaves `pos` on the ";" after it (or the end).
QString readValue(const QString& text, qsizetype& pos)
{
    // A value counts as quoted only when its first character, right after the "=", is a quote; a
    // blank before the quote makes it an unquoted value that keeps its quotes.
    const QChar quote = pos < text.size() ? text[pos] : QChar();
    if (quote == u'"' || quote == u'\'') {
        QString value;
        ++pos;
        while (pos < text.size()) {
            if (text[pos] == quote) {
                // Two quotes in a row stand for one, so "x""y" reads as x"y.
                if (pos + 1 < text.size() && text[pos + 1] == quote) {  // doubled quote
                    value += quote;
                    pos += 2;
                    continue;
                }
                ++pos;
                break;
            }
            value += text[pos++];
        }
        while (pos < text.size() && text[pos] != u';') ++pos;
        return value;
    }
    const qsizetype end = text.indexOf(u';', pos);
    const qsizetype stop = end < 0 ? text.size() : end;
    QString value = text.mid(pos, stop - pos).trimmed();
    pos = stop;
    return value;
}

QString writeValue(const QString& value)
{
    if (value.isEmpty()) return QStringLiteral("\"\"");
    if (value.contains(u';') || value.startsWith(u'"') || value.startsWith(u'\'')) {
        QString doubled = value;
        // Only double quotes are doubled, since this branch always wraps the value in double
        // quotes.
        doubled.replace(u'"', QStringLiteral("\"\""));
        return u'"' + doubled + u'"';
    }
    return value;
}

}  // namespace

ConnectionString ConnectionString::parse(const QString& text)
{
    std::vector<Pair> pairs;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype eq = text.indexOf(u'=', pos);
        const qsizetype semi = text.indexOf(u';', pos);
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            // A segment without "=" is allowed only when blank, so "a=1;;b=2" parses as two pairs
            // while "a=1;junk" throws.
            if (text.mid(pos, semi < 0 ? -1 : semi - pos).trimmed().isEmpty()) {  // stray ";"
                pos = semi < 0 ? text.size() : semi + 1;
                continue;
            }
            throw Error(QStringLiteral("连接字符串格式错误: '%1'").arg(text));
        }
        const QString key = text.mid(pos, eq - pos).trimmed();
        pos = eq + 1;
        QString value = readValue(text, pos);
        pairs.emplace_back(key, std::move(value));
        if (pos < text.size()) ++pos;  // the ";"
    }
    return ConnectionString(std::move(pairs));
}

QString ConnectionString::toString() const
{
    QString text;
    for (const auto& [key, value] : pairs_) {
        if (!text.isEmpty()) text += u';';
        text += key + u'=' + writeValue(value);
    }
    return text;
}

std::optional<QString> ConnectionString::value(const QString& key) const
{
    for (const auto& [k, v] : pairs_) {
        if (k.compare(key, Qt::CaseInsensitive) == 0) return v;
    }
    return std::nullopt;
}

}  // namespace data
