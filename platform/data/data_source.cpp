#include "data/data_source.h"

#include "data/dataset.h"

namespace data {

DataSource::DataSource(QString name) : name_(std::move(name)) {}

DataSource::~DataSource()
{
    if (dataSet_) dataSet_->notices_.detach(this);
    // Controls may outlive their source (a window's members go before its
    // child widgets): tell them, so none calls back into it.
    links_.forEach([](DataLink& link) { link.dataSourceDestroyed(); });
}

void DataSource::setDataSet(Dataset* dataSet)
{
    if (dataSet_ == dataSet) return;
    if (dataSet_) dataSet_->notices_.detach(this);
    dataSet_ = dataSet;
    if (dataSet_) dataSet_->notices_.attach(this);
    forEachLink([](DataLink& link) { link.dataSetChanged(); });
}

bool DataSource::edit()
{
    if (!dataSet_) return false;
    if (autoEdit_ && dataSet_->state() == DatasetState::Browse) dataSet_->edit();
    const DatasetState state = dataSet_->state();
    return state == DatasetState::Edit || state == DatasetState::Insert;
}

void DataSource::addLink(DataLink* link) { links_.add(link); }

void DataSource::removeLink(DataLink* link) { links_.remove(link); }

void DataSource::forEachLink(const std::function<void(DataLink&)>& notice) { links_.forEach(notice); }

}  // namespace data
