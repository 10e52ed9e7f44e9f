#include "report/dataset_rows.h"

void DatasetRows::first()
{
    fields_.clear();
    // Posts a pending edit first, or cancels one that changed nothing.
    dataset_.first();
}

QString DatasetRows::displayText(const QString& field) const
{
    auto it = fields_.find(field);
    if (it == fields_.end())
        it = fields_.insert(field, dataset_.findField(field));
    if (!*it)
        return {};
    try {
        return (*it)->displayText();
    } catch (const std::exception&) {
        return {};  // a value that cannot be read prints empty
    }
}
