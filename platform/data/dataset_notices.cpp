/*
 * Passes each dataset notice to every attached data source, which hands it on to its links. While
 * paced, moves are summed in heldDistance_ and go out as one recordMoved. Every other notice, and
 * the end of pacing, first sends the held move, so links reach the current row before hearing of
 * anything else. Timing rests on toldAt_, set when a held move goes out, and holdUntil_, set at
 * the move after it.
 */
#include "data/dataset_notices.h"

#include "data/clock.h"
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
    tellHeldMove();
    broadcast([active](DataLink& l) { l.activeChanged(active); });
}

void DatasetNotices::stateChanged(DatasetState state)
{
    tellHeldMove();
    broadcast([state](DataLink& l) { l.stateChanged(state); });
}

void DatasetNotices::moved(int distance)
{
    if (pacingDepth_ == 0) {
        broadcast([distance](DataLink& l) { l.recordMoved(distance); });
        return;
    }
    heldDistance_ += distance;
    const Time now = steadyNow();
    if (toldAt_) {
        // The links have followed the last move told (and the windows have
        // painted it): the moves get twice that time, and a frame at least.
        const auto following = std::chrono::duration_cast<std::chrono::nanoseconds>(now - *toldAt_);
        // E.g. with a 16 ms frame and links that took 30 ms to follow, moves are held for 60 ms;
        // had they taken 5 ms, for 16 ms.
        holdUntil_ = now + std::max(frame_, 2 * following);
        toldAt_.reset();
    }
    if (holdUntil_ && now < *holdUntil_) return;
    tellHeldMove();
}

void DatasetNotices::tellHeldMove()
{
    if (heldDistance_ == 0) return;
    const int distance = heldDistance_;
    heldDistance_ = 0;
    if (pacingDepth_ > 0) toldAt_ = steadyNow();
    broadcast([distance](DataLink& l) { l.recordMoved(distance); });
}

void DatasetNotices::beginPacing(std::chrono::nanoseconds frame)
{
    // Only the outermost begin sets the frame and clears the timers.
    if (pacingDepth_++ > 0) return;
    frame_ = frame;
    toldAt_.reset();
    holdUntil_.reset();
}

void DatasetNotices::endPacing()
{
    // An unmatched end is ignored; the held move goes out only when the outermost pacing ends.
    if (pacingDepth_ == 0 || --pacingDepth_ > 0) return;
    tellHeldMove();
}

void DatasetNotices::dataSetChanged()
{
    tellHeldMove();
    broadcast([](DataLink& l) { l.dataSetChanged(); });
}

void DatasetNotices::fieldChanged(Field& field)
{
    tellHeldMove();
    broadcast([&field](DataLink& l) { l.fieldChanged(field); });
}

void DatasetNotices::updateData()
{
    tellHeldMove();
    broadcast([](DataLink& l) { l.updateData(); });
}

}  // namespace data
