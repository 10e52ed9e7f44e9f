#pragma once

#include <QString>
#include <optional>

namespace reporting {

// What the preview's progress panel shows: the percentage, changed only once
// it has grown by at least five points since last shown; empty at 0 % and 100 %.
class ProgressText {
public:
    // The new text when the panel should change, nothing otherwise.
    std::optional<QString> update(int percent);

private:
    int shown_ = 0;
    bool empty_ = true;
};

}  // namespace reporting
