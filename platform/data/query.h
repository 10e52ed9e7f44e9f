#pragma once

#include "data/dataset.h"

#include <QStringList>

namespace data {

// A dataset over a statement (the stand-in for a TADOQuery). Changing the
// statement closes the query first. With parameter checking on, every
// ":name" outside quoted text is a parameter whose value is given by name
// before the query opens; the value never becomes part of the text.
class Query : public Dataset {
public:
    explicit Query(QString name);

    const QStringList& sql() const { return sql_; }
    void setSql(const QStringList& lines);
    void clearSql();
    void addSql(const QString& line);
    QString sqlText() const { return sql_.join(u'\n'); }

    bool paramCheck() const { return paramCheck_; }
    void setParamCheck(bool on);

    // The parameters the statement names, in their order.
    const StatementParameters& parameters() const { return parameters_; }
    // Gives a parameter its value; throws "<name>: Parameter '<p>' not found"
    // in the data layer's words when the statement has no such parameter.
    void setParameter(const QString& name, const Value& value);

    // Runs the statement as one that returns no rows; the query stays as it is.
    void execSql();

protected:
    ResultSet fetch() override;

private:
    void statementChanged();
    QString checkedStatement() const;

    QStringList sql_;
    bool paramCheck_ = true;
    StatementParameters parameters_;
};

// The parameter names of a statement, in order of first use: a ":" followed
// by a name, outside '...' and "..." and [...]; "::" stands for a colon.
QStringList parameterNamesIn(const QString& statement);

}  // namespace data
