#include "data/data_source.h"

#include "data/dataset.h"

#include <algorithm>

namespace data {

DataSource::DataSource(QString name) : name_(std::move(name)) {}

DataSource::~DataSource()
{
    if (dataSet_) dataSet_->notices_.detach(this);
    // Controls may outlive their source (a window's members go before its
    // child widgets): tell them, so none calls back into it.
    for (DataLink* link : std::vector<DataLink*>(links_)) link->dataSourceDestroyed();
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

void DataSource::addLink(DataLink* link)
{
    if (std::find(links_.begin(), links_.end(), link) == links_.end()) links_.push_back(link);
}

void DataSource::removeLink(DataLink* link)
{
    links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end());
}

// Links may come and go while a notice runs: the notice goes to those that
// were there when it began and are still there when their turn comes.
void DataSource::forEachLink(const std::function<void(DataLink&)>& notice)
{
    const auto links = links_;
    for (DataLink* link : links) {
        if (std::find(links_.begin(), links_.end(), link) != links_.end()) notice(*link);
    }
}

}  // namespace data
