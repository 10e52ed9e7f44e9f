#pragma once

class QObject;
class QWidget;

namespace data {
class DataSource;
}

namespace ui {

// A control that shows and edits data through a data source (an edit box, a
// grid). Record actions look for these to find the data source they act on.
class DataAwareControl {
public:
    virtual ~DataAwareControl() = default;
    virtual data::DataSource* dataSource() const = 0;
    // Writes the input still pending in the control into its field; throws
    // (the field's data::Error) when the field rejects it.
    virtual void writePendingInput() {}
};

// The widget as a data-aware control, or nullptr.
DataAwareControl* asDataAware(QWidget* widget);

// The first control in the window's tab order that lies on `container` and
// can take the focus, or nullptr.
QWidget* firstFocusableIn(QWidget* container);

}  // namespace ui
