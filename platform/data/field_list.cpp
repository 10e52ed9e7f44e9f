/*
 * Looks up a dataset's fields by position or by name; fieldByName builds on findField, and each
 * lookup throws Error naming the bad index, or the owner and the missing name, when nothing
 * matches.
 */
#include "data/field_list.h"

namespace data {

Field& FieldList::operator[](int index) const
{
    if (index < 0 || index >= count())
        throw Error(QStringLiteral("列表索引越界 (%1)").arg(index));
    return *fields_[static_cast<size_t>(index)];
}

Field* FieldList::findField(const QString& name) const
{
    for (const auto& f : fields_)
        if (f->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

Field& FieldList::fieldByName(const QString& name) const
{
    if (Field* f = findField(name))
        return *f;
    throw Error(QStringLiteral("%1: %2").arg(ownerName_, QStringLiteral("未发现字段 '%1'").arg(name)));
}

}  // namespace data
