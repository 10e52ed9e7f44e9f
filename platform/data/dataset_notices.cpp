#include "data/dataset_notices.h"

#include "data/data_source.h"

namespace data {

DatasetNotices::~DatasetNotices()
{
    sources_.forEach([](DataSource& source) { source.detachedFromDataset(); });
}

void DatasetNotices::attach(DataSource* source) { sources_.add(source); }

void DatasetNotices::detach(DataSource* source) { sources_.remove(source); }

void DatasetNotices::broadcast(const std::function<void(DataLink&)>& notice)
{
    sources_.forEach([&notice](DataSource& source) { source.forEachLink(notice); });
}

void DatasetNotices::activeChanged(bool active)
{
    broadcast([active](DataLink& l) { l.activeChanged(active); });
}

void DatasetNotices::stateChanged(DatasetState state)
{
    broadcast([state](DataLink& l) { l.stateChanged(state); });
}

void DatasetNotices::moved(int distance)
{
    broadcast([distance](DataLink& l) { l.recordMoved(distance); });
}

void DatasetNotices::dataSetChanged()
{
    broadcast([](DataLink& l) { l.dataSetChanged(); });
}

void DatasetNotices::fieldChanged(Field& field)
{
    broadcast([&field](DataLink& l) { l.fieldChanged(field); });
}

void DatasetNotices::updateData()
{
    broadcast([](DataLink& l) { l.updateData(); });
}

}  // namespace data
