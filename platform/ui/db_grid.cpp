/*
 * A table view that shows a dataset through DatasetTableModel and turns keys, clicks and cell
 * edits into moves and changes on the dataset, whose current row the view follows. Dataset notices
 * arrive through a DataLink and run followDataset, which refreshes the model and puts the view's
 * current cell on the dataset's row; syncing_ marks those moves so currentChanged does not send
 * them back. Editing uses one CellEditor at a time: the delegate creates it, the grid fills it,
 * tracks whether it was typed into, writes it to the field and closes it. Moves and writes started
 * here run under guarded, whose false result makes the caller stop where it is.
 */
#include "ui/db_grid.h"

#include "ui/application.h"
#include "ui/beep.h"
#include "ui/dataset_model.h"
#include "ui/grid_columns.h"
#include "ui/message_box.h"

#include "data/data_link.h"
#include "data/data_source.h"
#include "data/dataset.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>
#include <algorithm>

namespace ui {

// The editor laid over the current cell. It counts as the grid's own
// data-aware control, so whoever finds it focused reaches the grid's source.
class CellEditor : public QLineEdit, public DataAwareControl {
public:
    CellEditor(DbGrid& grid, QWidget* parent) : QLineEdit(parent), grid_(grid) {}
    data::DataSource* dataSource() const override { return grid_.dataSource(); }
    // Lets code that finds this editor focused commit it like any data-aware control; the grid
    // writes only touched text.
    void writePendingInput() override { grid_.writePendingInput(); }

private:
    DbGrid& grid_;
};

class DbGrid::Link : public data::DataLink {
public:
    explicit Link(DbGrid& grid) : grid_(grid) {}
    // Every kind of notice ends in the same full follow: refresh the model, then reselect the row.
    void activeChanged(bool) override { grid_.followDataset(); }
    void stateChanged(data::DatasetState) override { grid_.followDataset(); }
    void recordMoved(int) override { grid_.followDataset(); }
    void dataSetChanged() override { grid_.followDataset(); }
    void fieldChanged(data::Field&) override { grid_.followDataset(); }
    // The dataset asks for pending input here; an error from the field's setter passes straight
    // back to it.
    void updateData() override { grid_.writePendingInput(); }
    void dataSourceDestroyed() override
    {
        // Cleared first, so the follow sees no dataset and empties the model, and the destructor
        // skips removeLink.
        grid_.source_ = nullptr;
        grid_.followDataset();
    }

private:
    DbGrid& grid_;
};

// Makes the cell editor and hands its keys to the grid. It never writes into
// the model or closes the editor on its own: the grid decides both.
class DbGrid::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(DbGrid& grid) : QStyledItemDelegate(&grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        // Reached through QAbstractItemView::edit from openEditor, which finds the new editor in
        // editor_.
        auto* editor = new CellEditor(grid_, parent);
        editor->setFrame(false);
        const data::Field* field = grid_.model_->fieldAt(index.column());
        // Text fields cap the length at the field size; other kinds take any length.
        if (field && field->kind() == data::FieldKind::Text && field->size() > 0) editor->setMaxLength(field->size());
        // Each user edit goes to the grid, which asks for edit state before keeping the text.
        QObject::connect(editor, &QLineEdit::textEdited, &grid_, [this] { grid_.editorTextEdited(); });
        grid_.editor_ = editor;
        return editor;
    }
    // Both empty: openEditor fills the editor and writePendingInput writes the field, so the view
    // never commits on close.
    void setEditorData(QWidget*, const QModelIndex&) const override {}
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        // Only keys of the current editor are looked at.
        if (object != grid_.editor_) return false;
        // A true result eats the key before the line edit sees it.
        if (event->type() == QEvent::KeyPress) return grid_.editorKey(static_cast<QKeyEvent*>(event));
        return false;
    }

private:
    DbGrid& grid_;
};

namespace {

bool isChar(const QKeyEvent* event)
{
    // Ctrl or Alt combinations are never typed characters, so they stay shortcuts.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    const QString text = event->text();
    return text.size() == 1 && text[0].unicode() >= 32 && text[0].unicode() != 127;
}

bool withCtrl(const QKeyEvent* event) { return event->modifiers() & Qt::ControlModifier; }

// The keys the grid acts on itself, ahead of any menu shortcut.
bool isGridKey(const QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Insert:
    case Qt::Key_Delete:
    case Qt::Key_F2:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    default:
        return isChar(event);
    }
}

}  // namespace

DbGrid::DbGrid(QWidget* parent)
    : QTableView(parent), link_(std::make_unique<Link>(*this)), model_(new DatasetTableModel(this)),
      delegate_(new Delegate(*this))
{
    setModel(model_);
    setItemDelegate(delegate_);
    // No view triggers: the grid opens the editor itself, after asking the dataset.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // Lets Tab and Backtab reach keyPressEvent, where gridKey moves across columns and rows.
    setTabKeyNavigation(true);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTextElideMode(Qt::ElideNone);   // a cell too narrow clips its text

    QHeaderView* titles = horizontalHeader();
    titles->setSectionsMovable(true);
    titles->setSectionResizeMode(QHeaderView::Interactive);
    // A drag may shrink a column to one pixel; the layout's width rule then applies in
    // applyColumnWidths.
    titles->setMinimumSectionSize(1);
    titles->setHighlightSections(false);
    titles->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    // The indicator column: narrow, fixed, one mark on the current row.
    QHeaderView* indicator = verticalHeader();
    indicator->setSectionResizeMode(QHeaderView::Fixed);
    indicator->setHighlightSections(false);
    applyFontMetrics();

    connect(titles, &QHeaderView::sectionResized, this, &DbGrid::columnResizedByUser);
    connect(titles, &QHeaderView::sectionMoved, this, &DbGrid::columnMovedByUser);
    // A reset (the rows came and went) closes any editor: its text belonged
    // to a row that may be gone.
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // The grid's editor state is dropped with the reset; any typed text is discarded
        // unwritten.
        editor_ = nullptr;
        editorField_ = nullptr;
        editorTouched_ = false;
    });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        // The column set may have changed, so widths come before restoring the current cell.
        applyColumnWidths();
        selectDatasetRow();
    });
    connect(model_, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation orientation) {
        // refresh() reports the titles even when the columns are unchanged, which is how a layout
        // width change reaches the grid.
        if (orientation == Qt::Horizontal) applyColumnWidths();
    });
    // Application-wide, so leaving the grid is seen whichever widget takes the focus.
    connect(qApp, &QApplication::focusChanged, this, &DbGrid::focusMoved);
}

DbGrid::~DbGrid()
{
    if (source_) source_->removeLink(link_.get());
}

void DbGrid::setDataSource(data::DataSource* source)
{
    if (source_ == source) return;
    if (source_) source_->removeLink(link_.get());
    source_ = source;
    if (source_) source_->addLink(link_.get());
    // Also runs when the source is cleared, which empties the model.
    followDataset();
}

data::Dataset* DbGrid::dataset() const { return source_ ? source_->dataSet() : nullptr; }

bool DbGrid::datasetOpen() const { return dataset() && dataset()->active(); }

QLineEdit* DbGrid::cellEditor() const { return editor_.data(); }

// nullptr when there is no current cell.
data::Field* DbGrid::currentField() const { return model_->fieldAt(currentIndex().column()); }

int DbGrid::visibleRowCount() const
{
    // Fixed row height, clamped to avoid dividing by zero: a 200 px viewport with 20 px rows gives
    // 10; a tiny viewport still gives 1.
    const int rowHeight = std::max(verticalHeader()->defaultSectionSize(), 1);
    return std::max(viewport()->height() / rowHeight, 1);
}

bool DbGrid::guarded(const std::function<void()>& step)
{
    bool succeeded = true;
    runGuarded([&] {
        try {
            step();
        } catch (...) {
            // Rethrown so runGuarded still gets the error; the flag tells the caller the step did
            // not finish.
            succeeded = false;
            throw;
        }
    });
    return succeeded;
}

// ---- following the dataset ----------------------------------------------

void DbGrid::followDataset()
{
    // Marks every selection change in the follow as the grid's own; the rollback restores the
    // prior value even when nested.
    QScopedValueRollback<bool> syncing(syncing_, true);
    // A new dataset rebinds the model; the same one only refreshes, which resets only when rows or
    // columns changed.
    if (model_->dataset() != dataset()) {
        model_->setDataset(dataset());
    } else {
        model_->refresh();
    }
    selectDatasetRow();
}

void DbGrid::selectDatasetRow()
{
    QScopedValueRollback<bool> syncing(syncing_, true);
    const data::Dataset* ds = dataset();
    const int row = datasetOpen() ? ds->currentIndex() : -1;
    // Nothing to show (closed, no rows, row out of range, or no columns): clear the current cell
    // and forget the editor.
    if (row < 0 || row >= model_->rowCount() || model_->columnCount() == 0) {
        editor_ = nullptr;
        setCurrentIndex({});
        return;
    }
    // The column is kept by field, so it follows a moved column; failing that the current column
    // is clamped, 5 with only 4 columns giving 3.
    int column = currentField_ ? model_->columnOf(*currentField_) : -1;
    if (column < 0) column = std::clamp(currentIndex().column(), 0, model_->columnCount() - 1);
    const QModelIndex target = model_->index(row, column);
    if (target != currentIndex()) setCurrentIndex(target);
    // Records the field now shown, so later follows keep this column.
    currentField_ = model_->fieldAt(column);
}

void DbGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // Only vertical scrolling can leave a cut-off top row.
    if (dy) showWholeTopRow();
}

void DbGrid::updateGeometries()
{
    QTableView::updateGeometries();
    showWholeTopRow();
}

void DbGrid::showWholeTopRow()
{
    // Scrolled to the end, the table view lines the last row up with the
    // bottom edge and cuts the top row in half under the titles; the grid
    // shows whole rows from the top and leaves the spare strip at the bottom.
    QHeaderView* rows = verticalHeader();
    const int topRow = verticalScrollBar()->value();
    // Only per-item scrolling, where the scroll value is the top row's number: 7 means row 7 at
    // the top.
    if (verticalScrollMode() != ScrollPerItem || topRow < 0 || topRow >= rows->count()) return;
    // Pixel top of that row: with 20 px rows, row 7 starts at 140.
    const int wholeRowOffset = rows->sectionPosition(rows->logicalIndex(topRow));
    // Already aligned: no offset change and no repaint.
    if (rows->offset() == wholeRowOffset) return;
    rows->setOffset(wholeRowOffset);
    viewport()->update();
}

void DbGrid::applyFontMetrics()
{
    QHeaderView* indicator = verticalHeader();
    // Rows are the font height plus 4 px; the indicator column fits the default mark plus 6 px.
    indicator->setDefaultSectionSize(fontMetrics().height() + 4);
    indicator->setFixedWidth(fontMetrics().horizontalAdvance(QChar(0x25B6)) + 6);
    applyColumnWidths();
}

void DbGrid::applyColumnWidths()
{
    // Marks these widths as the grid's own, so columnResizedByUser does not store them in the
    // layout.
    QScopedValueRollback<bool> applying(applyingWidths_, true);
    for (int column = 0; column < model_->columnCount(); ++column)
        setColumnWidth(column, columnPixelWidth(*model_->fieldAt(column), fontMetrics()));
}

void DbGrid::columnResizedByUser(int column, int, int newWidth)
{
    data::Field* field = model_->fieldAt(column);
    GridColumns* layout = model_->columnLayout();
    if (applyingWidths_ || !field || !layout) return;
    // Stored in the layout's display units, so every grid sharing the layout follows.
    layout->setDisplayWidth(*field, displayWidthForPixels(newWidth, fontMetrics()));
    // The width rule may widen it again (never narrower than its title).
    applyColumnWidths();
}

void DbGrid::columnMovedByUser(int, int oldVisual, int newVisual)
{
    if (applyingWidths_ || !model_->columnLayout()) return;
    {
        // The header only reports the drag; the order lives in the shared layout.
        QScopedValueRollback<bool> applying(applyingWidths_, true);
        // Undoing the drag keeps visual and logical order equal; the layout's change signal then
        // rebuilds the columns through refresh.
        horizontalHeader()->moveSection(newVisual, oldVisual);
    }
    // An editor whose text is refused cancels the move, leaving the order as it was.
    if (!finishEditing()) return;
    model_->columnLayout()->moveColumn(oldVisual, newVisual);
}

void DbGrid::focusMoved(QWidget* from, QWidget* to)
{
    // Queued so leaveGrid runs after the focus change completes and can hand the focus back to the
    // editor.
    const auto inGrid = [this](QWidget* w) { return w && (w == this || isAncestorOf(w)); };
    // Switching to another window is not leaving the grid.
    if (inGrid(from) && to && !inGrid(to))
        QMetaObject::invokeMethod(this, &DbGrid::leaveGrid, Qt::QueuedConnection);
}

void DbGrid::leaveGrid()
{
    if (!datasetOpen()) return;
    // A new row the user never filled is dropped on leaving rather than kept.
    if (isUntouchedNewRow()) {
        cancelRow();
        return;
    }
    // Refused text pulls the focus back into the editor.
    if (editor_ && !finishEditing()) editor_->setFocus();
}

// ---- the cell editor ------------------------------------------------------

bool DbGrid::openEditor(const QString& typed)
{
    const QModelIndex index = currentIndex();
    data::Field* field = model_->fieldAt(index.column());
    // One editor at a time, and never on a calculated field.
    if (editor_ || !index.isValid() || !field || field->isCalculated()) return false;
    // editor_ is set by the delegate during edit(); still null afterwards means no editor was
    // made.
    if (!edit(index, QAbstractItemView::AllEditTriggers, nullptr) || !editor_) return false;
    editorField_ = field;
    // A typed first character counts as a change at once; F2 or Enter opens untouched, with the
    // field's text selected.
    editorTouched_ = !typed.isEmpty();
    editor_->setText(typed.isEmpty() ? field->text() : typed);
    // The last accepted text, put back when edit state is refused.
    editorLastText_ = editor_->text();
    if (typed.isEmpty()) editor_->selectAll();
    return true;
}

void DbGrid::closeCellEditor()
{
    if (!editor_) return;
    CellEditor* editor = editor_;
    // Cleared before closeEditor, so anything reacting to the close sees no editor.
    editor_ = nullptr;
    editorField_ = nullptr;
    editorTouched_ = false;
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void DbGrid::writePendingInput()
{
    // An editor nobody typed into writes nothing, so opening and leaving a cell never modifies the
    // row.
    if (!editor_ || !editorTouched_ || !editorField_) return;
    // May throw the field's error; editorTouched_ then stays true and the next attempt writes
    // again.
    editorField_->setText(editor_->text());
    editorTouched_ = false;
}

bool DbGrid::finishEditing()
{
    if (!editor_) return true;
    // On failure the editor stays open with the refused text.
    if (!guarded([this] { writePendingInput(); })) return false;
    closeCellEditor();
    return true;
}

bool DbGrid::startRowEditing()
{
    bool editing = false;
    // False both when edit() refuses and when it throws.
    if (!guarded([&] { editing = source_ && source_->edit(); })) return false;
    return editing;
}

void DbGrid::editorTextEdited()
{
    if (!editor_) return;
    const data::Dataset* ds = dataset();
    const bool rowEditing =
        ds && (ds->state() == data::DatasetState::Edit || ds->state() == data::DatasetState::Insert);
    // The first change asks for edit state; refused, the text reverts to the last accepted one,
    // with signals blocked so this handler does not run again.
    if (!rowEditing && !startRowEditing()) {
        // The row cannot be edited: what was typed does not stay.
        QSignalBlocker quiet(editor_.data());
        editor_->setText(editorLastText_);
        return;
    }
    editorTouched_ = true;
    editorLastText_ = editor_->text();
}

bool DbGrid::editorKey(QKeyEvent* event)
{
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        finishEditing();
        return true;
    case Qt::Key_Escape:
        // Escape on a touched editor only drops the text; on an untouched one it also cancels the
        // row, as Escape on the grid does.
        if (editorTouched_) {
            closeCellEditor();
        } else {
            closeCellEditor();
            cancelRow();
        }
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        // Plain caret keys stay in the line edit; with Ctrl or Alt they go to the grid.
        if (plain) return false;  // the caret moves within the text
        return gridKey(event);
    case Qt::Key_Delete:
        // Plain Delete edits text; Ctrl+Delete deletes the row.
        if (plain) return false;
        return gridKey(event);
    case Qt::Key_F2:
        // F2 is swallowed while an editor is open.
        return true;
    default:
        break;
    }
    if (isChar(event)) {
        // A character the field refuses beeps and is eaten; an accepted one goes to the line edit.
        if (!editorField_ || !editorField_->acceptsChar(event->text()[0])) {
            systemBeep();
            return true;
        }
        return false;
    }
    // Remaining grid keys such as Up, Down, Tab and Insert act on the grid, which finishes editing
    // first.
    if (isGridKey(event)) return gridKey(event);
    return false;
}

// ---- keys -----------------------------------------------------------------

bool DbGrid::event(QEvent* event)
{
    // The cells are drawn in the font the grid has now (a layout gives it
    // after the grid is made): widths and row heights follow it.
    if (event->type() == QEvent::FontChange) {
        // The base class applies the font first, so fontMetrics() then reads the new one.
        const bool handled = QTableView::event(event);
        applyFontMetrics();
        return handled;
    }
    // Keys the grid handles are not taken by a menu's shortcut first.
    if (event->type() == QEvent::ShortcutOverride && isGridKey(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QTableView::event(event);
}

void DbGrid::keyPressEvent(QKeyEvent* event)
{
    // Unhandled keys are ignored so they travel on to the parent.
    if (!gridKey(event)) event->ignore();
}

bool DbGrid::gridKey(QKeyEvent* event)
{
    // A closed dataset leaves every key to the parent.
    if (!datasetOpen()) return false;
    const bool ctrl = withCtrl(event);
    const int column = currentIndex().column();
    const int lastColumn = model_->columnCount() - 1;
    switch (event->key()) {
    case Qt::Key_Down:
        if (ctrl) {
            // The row under the viewport's last pixel is the bottom visible row; -1, when the rows
            // end above it, means the last row.
            const int bottom = rowAt(viewport()->height() - 1);
            moveToRow(bottom < 0 ? model_->rowCount() - 1 : bottom);
        } else {
            moveDown();
        }
        return true;
    case Qt::Key_Up:
        // The top visible row, or row 0 when none is found.
        if (ctrl)
            moveToRow(std::max(rowAt(0), 0));
        else
            moveUp();
        return true;
    case Qt::Key_PageDown:
        if (ctrl) {
            const int bottom = rowAt(viewport()->height() - 1);
            moveToRow(bottom < 0 ? model_->rowCount() - 1 : bottom);
        } else {
            // One page is the visible row count, so 10 visible rows move 10 rows.
            moveRowsBy(visibleRowCount());
        }
        return true;
    case Qt::Key_PageUp:
        if (ctrl)
            moveToRow(std::max(rowAt(0), 0));
        else
            moveRowsBy(-visibleRowCount());
        return true;
    case Qt::Key_Home:
        if (ctrl) {
            // Ctrl+Home and Ctrl+End go to the first or last row after committing the editor.
            if (finishEditing()) guarded([this] { dataset()->first(); });
        } else {
            setCurrentColumn(0);
        }
        return true;
    case Qt::Key_End:
        if (ctrl) {
            if (finishEditing()) guarded([this] { dataset()->last(); });
        } else {
            setCurrentColumn(lastColumn);
        }
        return true;
    case Qt::Key_Left:
        setCurrentColumn(ctrl ? 0 : std::max(column - 1, 0));
        return true;
    case Qt::Key_Right:
        setCurrentColumn(ctrl ? lastColumn : std::min(column + 1, lastColumn));
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        // Tab with Shift held counts as going back too.
        const bool back = event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
        if (!back && column < lastColumn) {
            setCurrentColumn(column + 1);
        } else if (back && column > 0) {
            setCurrentColumn(column - 1);
        } else if (finishEditing()) {
            // Past either end of the row: on to the neighbouring row.
            currentField_ = model_->fieldAt(back ? lastColumn : 0);
            back ? moveUp() : moveDown();
            selectDatasetRow();
        }
        return true;
    }
    case Qt::Key_Insert:
        // Only a bare Insert adds a row.
        if (event->modifiers() != Qt::NoModifier) return false;
        insertRow();
        return true;
    case Qt::Key_Delete:
        if (!ctrl) return false;
        deleteRowAfterAsking();
        return true;
    case Qt::Key_F2:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Opens with the field's text; nothing happens on a calculated field or with an editor
        // already open.
        openEditor();
        return true;
    case Qt::Key_Escape:
        cancelRow();
        return true;
    default:
        break;
    }
    if (isChar(event)) {
        typeCharacter(event->text()[0]);
        return true;
    }
    return false;
}

void DbGrid::typeCharacter(QChar c)
{
    const data::Field* field = currentField();
    const bool noRows = model_->rowCount() == 0;
    // With no rows there is no current cell, so the field comes from the current column or the
    // first one.
    if (noRows && model_->columnCount() > 0) field = model_->fieldAt(std::max(currentIndex().column(), 0));
    if (!field || field->isCalculated()) return;
    if (!field->acceptsChar(c)) {
        systemBeep();
        return;
    }
    // Edit state comes first; the editor then opens holding just the typed character.
    if (!startRowEditing()) return;
    openEditor(QString(c));
}

bool DbGrid::isUntouchedNewRow() const
{
    data::Dataset* ds = dataset();
    // A row being inserted is untouched while no field is modified and no editor holds typed text.
    if (!ds || ds->state() != data::DatasetState::Insert || (editor_ && editorTouched_)) return false;
    for (const auto& field : ds->fields()) {
        if (ds->isModified(*field)) return false;
    }
    return true;
}

void DbGrid::moveDown()
{
    data::Dataset* ds = dataset();
    // With 5 rows, index 4 or more is the end.
    const bool atEnd = ds->currentIndex() >= ds->recordCount() - 1;
    if (isUntouchedNewRow()) {
        // Down from an untouched new row drops it, unless it is the last row, where it stays
        // rather than adding another.
        if (!atEnd) cancelRow();
        return;
    }
    if (!finishEditing()) return;
    guarded([ds, atEnd] {
        // Down past the last row appends a row when the dataset can be modified; otherwise it is a
        // plain next.
        if (atEnd && ds->canModify())
            ds->append();
        else
            ds->next();
    });
}

void DbGrid::moveUp()
{
    data::Dataset* ds = dataset();
    // Up from an untouched new row at the end drops it instead of moving.
    if (isUntouchedNewRow() && ds->currentIndex() == ds->recordCount() - 1) {
        cancelRow();
        return;
    }
    if (finishEditing()) guarded([ds] { ds->prior(); });
}

void DbGrid::moveToRow(int row)
{
    data::Dataset* ds = dataset();
    if (!finishEditing()) return;
    guarded([&] {
        if (isUntouchedNewRow()) {
            // Dropping the new row shifts the rows after it up by one.
            const int dropped = ds->currentIndex();
            ds->cancel();
            // New row at 3, target 6: after the cancel the target is 5.
            if (row > dropped) --row;
        }
        ds->moveBy(row - ds->currentIndex());
    });
    // Reselects even when the move failed, putting the view back on the dataset's row.
    selectDatasetRow();
}

void DbGrid::moveRowsBy(int distance)
{
    if (finishEditing()) guarded([this, distance] { dataset()->moveBy(distance); });
}

void DbGrid::setCurrentColumn(int column)
{
    if (column < 0 || column >= model_->columnCount() || !finishEditing()) return;
    currentField_ = model_->fieldAt(column);
    selectDatasetRow();
}

void DbGrid::insertRow()
{
    data::Dataset* ds = dataset();
    // Skipped on a read-only dataset or when the editor's text is refused.
    if (!ds->canModify() || !finishEditing()) return;
    guarded([ds] { ds->insert(); });
}

void DbGrid::deleteRowAfterAsking()
{
    data::Dataset* ds = dataset();
    if (ds->isEmpty() || !ds->canModify()) return;
    MessageBoxRequest question;
    question.caption = QStringLiteral("确认");
    question.text = QStringLiteral("删除当前记录吗?");
    question.icon = MessageIcon::Question;
    question.buttons = ButtonOk | ButtonCancel;
    question.centredOnScreen = true;
    // Anything but OK keeps the row.
    if (showMessage(question) != ButtonOk) return;
    // Closed without writing: its text belonged to the row being deleted.
    closeCellEditor();
    guarded([ds] { ds->deleteRecord(); });
}

void DbGrid::cancelRow()
{
    data::Dataset* ds = dataset();
    if (!ds) return;
    // Editor text is discarded unwritten.
    closeCellEditor();
    guarded([ds] { ds->cancel(); });
}

void DbGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // The grid's own moves, an empty index and a closed dataset go straight to the base class.
    if (syncing_ || !current.isValid() || !datasetOpen()) {
        QTableView::currentChanged(current, previous);
        return;
    }
    // The user picked a cell (a click): leave the editor, then move the
    // dataset when the row changed.
    if (editor_ && !finishEditing()) {
        // Queued so the view finishes its own change first; the cell then returns to the dataset's
        // row.
        QMetaObject::invokeMethod(this, &DbGrid::selectDatasetRow, Qt::QueuedConnection);
        return;
    }
    QTableView::currentChanged(current, previous);
    currentField_ = model_->fieldAt(current.column());
    if (current.row() != dataset()->currentIndex()) {
        const int row = current.row();
        // The dataset move is queued out of the view's current-change handling; moveToRow then
        // reselects.
        QMetaObject::invokeMethod(this, [this, row] { moveToRow(row); }, Qt::QueuedConnection);
    }
}

}  // namespace ui
