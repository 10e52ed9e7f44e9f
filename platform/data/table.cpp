/*
 * Reads a whole named table through the connected session; changing the name closes the dataset,
 * and an empty name fails on open.
 */
#include "data/table.h"

#include "data/messages.h"

namespace data {

Table::Table(QString name) : Dataset(std::move(name)) {}

void Table::setTableName(const QString& table)
{
    close();
    tableName_ = table;
}

ResultSet Table::fetch()
{
    if (tableName_.isEmpty()) fail(msg::missingProperty(QStringLiteral("TableName")));
    return connectedSession().readTable(tableName_);
}

}  // namespace data
