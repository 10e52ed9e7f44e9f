#pragma once

#include "data/data_link.h"
#include "data/notice_list.h"

#include <QString>
#include <functional>

namespace data {

class Dataset;

// Attaches data-aware controls and actions (their links) to a dataset and
// passes the dataset's notices on to them.
class DataSource {
public:
    explicit DataSource(QString name = {});
    ~DataSource();
    DataSource(const DataSource&) = delete;
    DataSource& operator=(const DataSource&) = delete;

    const QString& name() const { return name_; }
    Dataset* dataSet() const { return dataSet_; }
    void setDataSet(Dataset* dataSet);

    // With automatic edit on, the first change typed into a control starts
    // editing through edit().
    bool autoEdit() const { return autoEdit_; }
    void setAutoEdit(bool on) { autoEdit_ = on; }
    // Called by a control before it writes a typed change: puts a browsing
    // dataset into the edit state (a new row when it has none) when automatic
    // edit is on. Returns whether the dataset is now editing or inserting.
    bool edit();

    void addLink(DataLink* link);
    void removeLink(DataLink* link);

private:
    friend class DatasetNotices;
    void forEachLink(const std::function<void(DataLink&)>& notice);
    // The dataset is going: the links hear of it, so none shows it any longer.
    void detachedFromDataset()
    {
        dataSet_ = nullptr;
        forEachLink([](DataLink& link) { link.dataSetChanged(); });
    }

    QString name_;
    Dataset* dataSet_ = nullptr;
    bool autoEdit_ = true;
    NoticeList<DataLink> links_;
};

}  // namespace data
