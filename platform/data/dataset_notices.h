#pragma once

#include "data/data_link.h"
#include "data/notice_list.h"

#include <chrono>
#include <functional>
#include <optional>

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

    // While paced, the links follow the moves at their own pace: a move goes
    // out at once, and the next one only after the moves have run on for one
    // `frame` and for twice as long as the links took to follow the last one
    // (until the move after it), so following never takes more than half the
    // time of the moves themselves. A held move goes out as one move to the
    // row then current, before any other notice and when pacing ends.
    // Pacing nests: the outermost frame holds.
    void beginPacing(std::chrono::nanoseconds frame);
    void endPacing();

private:
    void broadcast(const std::function<void(DataLink&)>& notice);
    void tellHeldMove();

    NoticeList<DataSource> sources_;
    using Time = std::chrono::steady_clock::time_point;
    int pacingDepth_ = 0;
    std::chrono::nanoseconds frame_{};
    int heldDistance_ = 0;
    std::optional<Time> toldAt_;       // a move went out; the next move ends its following
    std::optional<Time> holdUntil_;    // no move goes out before then
};

}  // namespace data
