#pragma once

#include <QAbstractTableModel>
#include <memory>
#include <vector>

namespace data {
class Dataset;
class Field;
}  // namespace data

namespace ui {

class GridColumns;

// A dataset seen as a table for a grid: one row per row of the result (a row
// being inserted included), one column per visible field in the shared
// column order. Cells are read only when a view asks for them, so a view
// over a large result computes nothing for rows it does not show. The model
// does not own the dataset and changes nothing in it.
class DatasetTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatasetTableModel(QObject* parent = nullptr);

    // nullptr, or a closed dataset: no rows and no columns.
    void setDataset(data::Dataset* dataset);
    data::Dataset* dataset() const { return dataset_; }
    // The column layout shared by every grid over the dataset; nullptr without one.
    GridColumns* columnLayout() const { return layout_.get(); }

    // Reads the row count and the columns again: resets the views when
    // either changed, else only asks them to repaint.
    void refresh();

    data::Field* fieldAt(int column) const;
    int columnOf(const data::Field& field) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    bool showsRows() const;
    QString cellText(int row, int column) const;
    QString indicatorMark() const;

    data::Dataset* dataset_ = nullptr;
    std::shared_ptr<GridColumns> layout_;
    int rows_ = 0;
    int indicatorRow_ = -1;         // the row the indicator was last shown on
    std::vector<data::Field*> columns_;
    std::vector<int> fieldIndex_;   // per column: the field's index in the dataset
};

}  // namespace ui
