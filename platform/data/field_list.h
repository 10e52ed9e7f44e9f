#pragma once

#include "data/field.h"

#include <memory>
#include <vector>

namespace data {

// The fields of a dataset in field order, owned by it.
class FieldList {
public:
    explicit FieldList(QString ownerName = {}) : ownerName_(std::move(ownerName)) {}

    void add(std::unique_ptr<Field> field) { fields_.push_back(std::move(field)); }
    void clear() { fields_.clear(); }
    int count() const { return static_cast<int>(fields_.size()); }

    // By position from 0; outside 0..count()-1 throws "列表索引越界 (%d)".
    Field& operator[](int index) const;
    // The first field whose field name (never its label) equals the name,
    // letter case ignored; nullptr when none.
    Field* findField(const QString& name) const;
    // As findField, throwing "<owner>: 未发现字段 '<name>'" when none.
    Field& fieldByName(const QString& name) const;

    auto begin() const { return fields_.begin(); }
    auto end() const { return fields_.end(); }

private:
    QString ownerName_;
    std::vector<std::unique_ptr<Field>> fields_;
};

}  // namespace data
