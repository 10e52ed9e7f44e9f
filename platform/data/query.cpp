/*
 * Builds a dataset from statement lines and named parameters, and fetches rows or runs the
 * statement through the connected session. Any change to the lines or to parameter checking
 * rebuilds the parameter list from the text with every value reset to Null, so values must be set
 * after the last such change.
 */
#include "data/query.h"

#include "data/messages.h"

namespace data {

Query::Query(QString name) : Dataset(std::move(name)) {}

void Query::setSql(const QStringList& lines)
{
    close();
    sql_ = lines;
    statementChanged();
}

void Query::clearSql() { setSql({}); }

void Query::addSql(const QString& line)
{
    close();
    sql_.append(line);
    statementChanged();
}

void Query::setParamCheck(bool on)
{
    paramCheck_ = on;
    statementChanged();
}

void Query::statementChanged()
{
    parameters_.clear();
    // With checking off the list stays empty, so setParameter fails for any name and no parameters
    // go with the statement.
    if (!paramCheck_) return;
    for (const QString& name : parameterNamesIn(sqlText())) parameters_.emplace_back(name, Value{});
}

void Query::setParameter(const QString& name, const Value& value)
{
    for (auto& [n, v] : parameters_) {
        // Names match without regard to case; parameterNamesIn leaves at most one entry per name.
        if (n.compare(name, Qt::CaseInsensitive) == 0) {
            v = value;
            return;
        }
    }
    fail(QStringLiteral("未发现参数 '%1'").arg(name));
}

QString Query::checkedStatement() const
{
    const QString text = sqlText();
    // Text made only of whitespace counts as missing, and the check runs before any session is
    // used.
    if (text.trimmed().isEmpty()) fail(msg::missingProperty(QStringLiteral("SQL")));
    return text;
}

ResultSet Query::fetch()
{
    const QString text = checkedStatement();
    return connectedSession().query(text, parameters_);
}

void Query::execSql()
{
    const QString text = checkedStatement();
    connectedSession().execute(text, parameters_);
}

QStringList parameterNamesIn(const QString& statement)
{
    QStringList names;
    const auto isNameChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
    qsizetype i = 0;
    const qsizetype n = statement.size();
    while (i < n) {
        const QChar c = statement[i];
        if (c == u'\'' || c == u'"' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            i = statement.indexOf(close, i + 1);
            // An unclosed quote or bracket ends the scan, so names after it are not collected.
            if (i < 0) break;
            ++i;
            continue;
        }
        if (c == u':') {
            if (i + 1 < n && statement[i + 1] == u':') {
                i += 2;
                continue;
            }
            qsizetype end = i + 1;
            while (end < n && isNameChar(statement[end])) ++end;
            const QString name = statement.mid(i + 1, end - i - 1);
            // A colon with no name characters after it adds nothing; ":Id ... :id" yields the
            // single name Id.
            if (!name.isEmpty() && !names.contains(name, Qt::CaseInsensitive)) names.append(name);
            i = end;
            continue;
        }
        ++i;
    }
    return names;
}

}  // namespace data
