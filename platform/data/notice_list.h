#pragma once

#include <algorithm>
#include <memory>
#include <vector>

namespace data {

// The receivers of one sender's notices (the data sources of a dataset, the
// links of a data source). A notice runs code the sender does not know: a
// receiver may come or go, and the sender itself may be destroyed, before
// the walk is over. forEach is the one way to walk the receivers that stays
// safe through all of that.
template <typename Receiver>
class NoticeList {
public:
    NoticeList() = default;
    ~NoticeList() { *alive_ = false; }
    NoticeList(const NoticeList&) = delete;
    NoticeList& operator=(const NoticeList&) = delete;

    void add(Receiver* receiver)
    {
        if (!contains(receiver)) receivers_.push_back(receiver);
    }
    void remove(Receiver* receiver)
    {
        receivers_.erase(std::remove(receivers_.begin(), receivers_.end(), receiver), receivers_.end());
    }

    // Calls `visit` for each receiver there when the walk began and still
    // there when its turn comes; stops at once when a visit destroyed the list.
    template <typename Visit>
    void forEach(Visit&& visit)
    {
        const std::shared_ptr<const bool> alive = alive_;
        const std::vector<Receiver*> atStart = receivers_;
        for (Receiver* receiver : atStart) {
            if (!*alive) return;
            if (contains(receiver)) visit(*receiver);
        }
    }

private:
    bool contains(Receiver* receiver) const
    {
        return std::find(receivers_.begin(), receivers_.end(), receiver) != receivers_.end();
    }

    std::vector<Receiver*> receivers_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace data
