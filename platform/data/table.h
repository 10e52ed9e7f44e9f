#pragma once

#include "data/dataset.h"

namespace data {

// A dataset over every row and column of one table (the stand-in for a
// TADOTable); without persistent fields it makes one field per column on
// each open and drops them when it closes.
class Table : public Dataset {
public:
    explicit Table(QString name);

    const QString& tableName() const { return tableName_; }
    void setTableName(const QString& table);

protected:
    ResultSet fetch() override;

private:
    QString tableName_;
};

}  // namespace data
