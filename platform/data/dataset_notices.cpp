#include "data/dataset_notices.h"

#include "data/data_source.h"

#include <algorithm>

namespace data {

DatasetNotices::~DatasetNotices()
{
    for (DataSource* source : sources_) source->detachedFromDataset();
}

void DatasetNotices::attach(DataSource* source)
{
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void DatasetNotices::detach(DataSource* source)
{
    sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

// A source may detach while a notice runs: the notice goes to those attached
// when it began.
void DatasetNotices::broadcast(const std::function<void(DataLink&)>& notice)
{
    const auto sources = sources_;
    for (DataSource* source : sources) source->forEachLink(notice);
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
