#pragma once

namespace data {

class Field;

enum class DatasetState { Inactive, Browse, Edit, Insert, CalcFields };

// What a data-aware control or action hears of the dataset behind its data
// source. Every notice has an empty default, so a link overrides only what it
// needs.
class DataLink {
public:
    virtual ~DataLink() = default;

    // The dataset opened or closed.
    virtual void activeChanged(bool /*active*/) {}
    // Its state changed (browse, edit, insert ...).
    virtual void stateChanged(DatasetState /*state*/) {}
    // The current row moved by scrolling, by `distance` rows (negative: back).
    virtual void recordMoved(int /*distance*/) {}
    // The rows changed as a whole: re-read everything shown.
    virtual void dataSetChanged() {}
    // A field of the current row got a new value.
    virtual void fieldChanged(Field& /*field*/) {}
    // Write the input still pending in the control into its field now; throw
    // (the conversion's Error) to stop the post or move that asked.
    virtual void updateData() {}
    // The data source is being destroyed: forget it, never call it again.
    virtual void dataSourceDestroyed() {}
};

}  // namespace data
