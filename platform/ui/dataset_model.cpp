/*
 * Presents a dataset as a flat table for Qt views, taking the visible columns from the GridColumns
 * layout and refreshing whenever that layout signals a change. refresh() compares the cached row
 * count and column list with the dataset. A difference resets the model; otherwise it only reports
 * that every cell and title may have changed. Cells are read on demand: the current row from the
 * fields' live values, other rows from stored values found through a cached per-column field
 * index. The vertical header marks the current row with a sign of the dataset's state.
 */
#include "ui/dataset_model.h"

#include "ui/grid_columns.h"

#include "data/dataset.h"

namespace ui {

DatasetTableModel::DatasetTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void DatasetTableModel::setDataset(data::Dataset* dataset)
{
    // Setting the same dataset again does nothing, not even a refresh.
    if (dataset_ == dataset) return;
    // Cuts the old layout's connection so its changes stop refreshing this model.
    if (layout_) disconnect(layout_.get(), nullptr, this, nullptr);
    dataset_ = dataset;
    // A null dataset leaves no layout; refresh then finds no rows and no columns.
    layout_ = dataset_ ? GridColumns::of(*dataset_) : nullptr;
    if (layout_) connect(layout_.get(), &GridColumns::changed, this, &DatasetTableModel::refresh);
    refresh();
}

bool DatasetTableModel::showsRows() const { return dataset_ && dataset_->active(); }

void DatasetTableModel::refresh()
{
    // A missing or closed dataset counts as zero rows and no columns, which collapses the table.
    const int rows = showsRows() ? dataset_->recordCount() : 0;
    std::vector<data::Field*> columns;
    if (showsRows()) columns = layout_->visibleFields();
    // Columns compare by pointer and position, so the same fields in a new order still reset.
    if (rows != rows_ || columns != columns_) {
        beginResetModel();
        rows_ = rows;
        columns_ = std::move(columns);
        fieldIndex_.clear();
        // Rebuilt with columns_ every time, so cellText can index stored rows without searching by
        // field.
        for (data::Field* field : columns_) fieldIndex_.push_back(dataset_->indexOfField(*field));
        // A reset repaints every header, so the indicator row only needs recording.
        indicatorRow_ = showsRows() ? dataset_->currentIndex() : -1;
        endResetModel();
        return;
    }
    // Same shape: every cell is reported changed, since any value may differ after a move or a
    // write.
    if (rows_ > 0 && !columns_.empty())
        emit dataChanged(index(0, 0), index(rows_ - 1, static_cast<int>(columns_.size()) - 1));
    if (!columns_.empty()) emit headerDataChanged(Qt::Horizontal, 0, static_cast<int>(columns_.size()) - 1);
    // Only the rows that lose or gain the indicator: a header walks every
    // section it is told of.
    const int current = showsRows() ? dataset_->currentIndex() : -1;
    // Old and new indicator rows: moving from row 3 to row 5 repaints titles 3 and 5 only; an
    // unmoved indicator repaints its one row twice.
    for (int row : {indicatorRow_, current}) {
        if (row >= 0 && row < rows_) emit headerDataChanged(Qt::Vertical, row, row);
    }
    indicatorRow_ = current;
}

data::Field* DatasetTableModel::fieldAt(int column) const
{
    // An invalid index's column of -1 also lands here and gives nullptr.
    if (column < 0 || column >= static_cast<int>(columns_.size())) return nullptr;
    return columns_[static_cast<size_t>(column)];
}

int DatasetTableModel::columnOf(const data::Field& field) const
{
    // Linear search by identity; -1 for a hidden field or one not in the layout.
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (columns_[i] == &field) return static_cast<int>(i);
    }
    return -1;
}

int DatasetTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int DatasetTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QString DatasetTableModel::cellText(int row, int column) const
{
    // No bounds checks: data() validates row and column before calling.
    const data::Field& field = *columns_[static_cast<size_t>(column)];
    // The current row shows the field's live value, unsaved edits included; other rows read the
    // stored value.
    if (row == dataset_->currentIndex()) return field.displayText();
    return field.displayTextOf(dataset_->valueAt(row, fieldIndex_[static_cast<size_t>(column)]));
}

QVariant DatasetTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !showsRows() || index.row() >= rows_ || index.column() >= columnCount()) return {};
    const data::Field& field = *columns_[static_cast<size_t>(index.column())];
    try {
        switch (role) {
        case Qt::DisplayRole:
            return cellText(index.row(), index.column());
        case Qt::EditRole:
            // On the current row an editor gets the field's raw text, not its display text.
            return index.row() == dataset_->currentIndex() ? field.text() : cellText(index.row(), index.column());
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(field.alignment() | Qt::AlignVCenter);
        default:
            return {};
        }
    } catch (const std::exception&) {
        // A view asks while the dataset changes under it: the next repaint
        // reads the cell again.
        return {};
    }
}

QString DatasetTableModel::indicatorMark() const
{
    // Insert and Edit have their own marks; any other state shows the default mark.
    switch (dataset_->state()) {
    case data::DatasetState::Insert:
        return QStringLiteral("*");
    case data::DatasetState::Edit:
        return QStringLiteral("I");
    default:
        return QStringLiteral("\u25B6");
    }
}

QVariant DatasetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        const data::Field* field = fieldAt(section);
        if (!field) return {};
        if (role == Qt::DisplayRole) return field->displayLabel();
        if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        return {};
    }
    if (role == Qt::DisplayRole) {
        // Only the dataset's current row carries a mark; every other row title is empty.
        if (!showsRows() || section != dataset_->currentIndex()) return QString();
        return indicatorMark();
    }
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignCenter);
    return {};
}

Qt::ItemFlags DatasetTableModel::flags(const QModelIndex& index) const
{
    const data::Field* field = fieldAt(index.column());
    if (!index.isValid() || !field) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Calculated fields are never editable; DbGrid::openEditor refuses them as well.
    if (!field->isCalculated()) flags |= Qt::ItemIsEditable;
    return flags;
}

}  // namespace ui
