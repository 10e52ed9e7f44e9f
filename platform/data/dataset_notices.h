#pragma once

#include "data/data_link.h"
#include "data/notice_list.h"

#include <functional>

namespace data {

class DataSource;

// The data sources attached to one dataset, and the notices the dataset
// sends them; each source passes a notice on to its links.
class DatasetNotices {
public:
    DatasetNotices() = default;
    // Tells every source still attached that its dataset is gone.
    ~DatasetNotices();
    DatasetNotices(const DatasetNotices&) = delete;
    DatasetNotices& operator=(const DatasetNotices&) = delete;

    void attach(DataSource* source);
    void detach(DataSource* source);

    void activeChanged(bool active);
    void stateChanged(DatasetState state);
    void moved(int distance);
    void dataSetChanged();
    void fieldChanged(Field& field);
    // Asks every link to write its pending input; a link's Error goes to the caller.
    void updateData();

private:
    void broadcast(const std::function<void(DataLink&)>& notice);

    NoticeList<DataSource> sources_;
};

}  // namespace data
