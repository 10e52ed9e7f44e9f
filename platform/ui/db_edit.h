#pragma once

#include "ui/data_aware.h"

#include "data/data_link.h"

#include <QLineEdit>

namespace data {
class Dataset;
class Field;
}

namespace ui {

// A data-aware edit box (TDBEdit): shows one field of the current row of its
// data source's dataset and writes what the user types back into it.
//
// It shows the field's display text and takes it afresh whenever the dataset
// presents its row afresh (open, close, move, insert, start of editing, save,
// cancel) and when its own field is written, never when another field is, so
// an edit on a computed field keeps its value until the row is presented
// afresh. Typed changes first ask the data source for edit state; a changed
// text is written through the field's text setter when the edit loses the
// focus or when the dataset saves or leaves the row. A text the field rejects
// stays in the edit, still marked changed, and stops what asked for it.
//
// The layout names the field ("DataField"); the window binds the data source
// it names ("DataSource").
class DBEdit : public QLineEdit, public DataAwareControl, private data::DataLink {
    Q_OBJECT
    Q_PROPERTY(QString DataField READ dataField WRITE setDataField)

public:
    explicit DBEdit(QWidget* parent = nullptr);
    ~DBEdit() override;

    data::DataSource* dataSource() const override { return source_; }
    void setDataSource(data::DataSource* source);
    const QString& dataField() const { return fieldName_; }
    void setDataField(const QString& name);
    // The field shown, found by name while the dataset is open; else nullptr.
    data::Field* field() const { return field_; }

    // Whether the text holds a change the field has not taken yet.
    bool modifiedSinceWrite() const { return modified_; }
    // Writes a changed text into the field; throws the field's data::Error.
    void writePendingInput() override;
    // Shows `text` as the field's own value would be shown: not a change.
    void showUnchanged(const QString& text);

    // Whether a character typed into an edit over `field` gets through.
    static bool acceptsTypedChar(const data::Field& field, QChar c, QChar decimalSeparator);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Notices of the dataset.
    void activeChanged(bool active) override;
    void stateChanged(data::DatasetState state) override;
    void recordMoved(int distance) override;
    void dataSetChanged() override;
    void fieldChanged(data::Field& field) override;
    void updateData() override;

    data::Dataset* dataset() const;
    void findField();
    void showField();
    void applyLook();
    bool fieldCanChange() const;
    bool askForEditState();
    void resetToField();
    void insertFitting(const QString& text);
    int lengthLimit() const;

    data::DataSource* source_ = nullptr;
    QString fieldName_;
    data::Field* field_ = nullptr;
    bool modified_ = false;
    // The key filter keeps the decimal separator in force when the program
    // started, as the edits were made then.
    QChar decimalSeparator_;
};

}  // namespace ui
