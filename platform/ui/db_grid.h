#pragma once

#include "ui/data_aware.h"

#include <QPointer>
#include <QTableView>
#include <functional>
#include <memory>

class QLineEdit;

namespace data {
class Dataset;
class Field;
}  // namespace data

namespace ui {

class CellEditor;
class DatasetTableModel;

// The data grid: shows the dataset behind its data source as a table, one
// column per visible field, and edits its rows in place. It keys like the
// platform's grid: typing opens the cell editor, Up and Down move rows (Down
// past the end appends), Insert and Ctrl+Delete add and remove rows, Esc
// undoes the editor and then the row. Every grid over one dataset shares its
// column order and widths (see GridColumns). The grid does not own the
// dataset; it hears of it through the data source.
class DbGrid : public QTableView, public DataAwareControl {
    Q_OBJECT
public:
    explicit DbGrid(QWidget* parent = nullptr);
    ~DbGrid() override;

    data::DataSource* dataSource() const override { return source_; }
    void setDataSource(data::DataSource* source);

    // Writes the cell editor's changed text into its field; throws the
    // field's error, leaving the editor open with the text.
    void writePendingInput() override;

    DatasetTableModel* datasetModel() const { return model_; }
    // The open cell editor, or nullptr.
    QLineEdit* cellEditor() const;
    // The field of the current column, or nullptr.
    data::Field* currentField() const;
    // How many whole rows the grid shows at once.
    int visibleRowCount() const;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;

private:
    class Link;
    class Delegate;
    friend class Delegate;

    data::Dataset* dataset() const;
    bool datasetOpen() const;
    // Runs a step of the user's; a failure goes to the error box. Returns
    // whether it went through.
    bool guarded(const std::function<void()>& step);

    // Following the dataset.
    void followDataset();
    void selectDatasetRow();
    void applyColumnWidths();
    // Puts the row the scroll bar names at the top, whole.
    void showWholeTopRow();
    // Row height, indicator width and column widths from the grid's font.
    void applyFontMetrics();
    void columnResizedByUser(int column, int oldWidth, int newWidth);
    void columnMovedByUser(int logical, int oldVisual, int newVisual);
    void focusMoved(QWidget* from, QWidget* to);
    void leaveGrid();

    // The cell editor.
    bool openEditor(const QString& typed = {});
    void closeCellEditor();
    bool finishEditing();
    bool editorKey(QKeyEvent* event);
    bool startRowEditing();
    void editorTextEdited();

    // Keys.
    bool gridKey(QKeyEvent* event);
    void typeCharacter(QChar c);
    void moveDown();
    void moveUp();
    void moveToRow(int row);
    void moveRowsBy(int distance);
    void setCurrentColumn(int column);
    void insertRow();
    void deleteRowAfterAsking();
    void cancelRow();
    bool isUntouchedNewRow() const;

    data::DataSource* source_ = nullptr;
    std::unique_ptr<Link> link_;
    DatasetTableModel* model_;
    Delegate* delegate_;
    QPointer<CellEditor> editor_;
    data::Field* editorField_ = nullptr;
    bool editorTouched_ = false;
    QString editorLastText_;
    data::Field* currentField_ = nullptr;   // the column stays with its field when columns move
    bool syncing_ = false;
    bool applyingWidths_ = false;
};

}  // namespace ui
