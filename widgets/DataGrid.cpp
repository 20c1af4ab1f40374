/*
 * Edits one database table through a grid, caching changes until they are stored. TDBGrid is the
 * table view: it pushes an open editor's text into the model on demand and reports when an editor
 * opens. TGridTable wraps a QSqlTableModel set to manual submit, sorted by the key field, and
 * tracks a state (Browse, Insert, Edit) and a current row. Open must run first: it selects and
 * fetches every row and attaches the model to the grid. Typing switches the row into Edit, and
 * Post, moving off the row, Cancel or Delete settle it. m_syncing tells the grid's signal handlers
 * to ignore moves and changes the table makes itself.
 */
#include "DataGrid.h"

#include "core/Dialogs.h"
#include "core/Errors.h"
#include "core/Globals.h"
#include "core/TADODB.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlTableModel>

// Only single cells are selected. An editor opens on typing, a double click, the edit key, or a
// click on the already selected cell.
TDBGrid::TDBGrid(QWidget* parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::SelectedClicked);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    verticalHeader()->setDefaultSectionSize(22);
}

// Post and Cancel call this first. commitData writes the typed text into the model, and the
// model's dataChanged reaches OnDataChanged, which can move Browse to Edit before they check the
// state. Without this, a value still in an editor would be left out of the submit.
void TDBGrid::CommitEdit()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    // The editor of the current cell (indexWidget also answers for an open editor).
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

// EditStarted is emitted only when an editor actually opened. TGridTable treats it like a data
// change, so a row enters Edit as soon as typing starts, not only when the value is committed.
bool TDBGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    const bool editing = QTableView::edit(index, trigger, event);
    if (editing && state() == QAbstractItemView::EditingState)
        emit EditStarted(index);
    return editing;
}

TGridTable::TGridTable(const QString& table, const QString& keyField, TDBGrid* grid, QObject* parent)
    : QObject(parent), m_grid(grid), m_table(table), m_keyField(keyField)
{
    // With no DataBase, the model gets a default QSqlDatabase. OnManualSubmit keeps every change
    // cached in the model until submitAll in Post or Delete, and revertAll in Cancel drops it.
    m_model = new QSqlTableModel(this, DataBase ? DataBase->Connection() : QSqlDatabase());
    m_model->setEditStrategy(QSqlTableModel::OnManualSubmit);
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex&) { OnDataChanged(topLeft); });
    m_grid->installEventFilter(this);
    // Starting to type into a cell of the current row puts it into editing.
    connect(m_grid, &TDBGrid::EditStarted, this, [this](const QModelIndex& index) { OnDataChanged(index); });
}

// A failed select throws EDatabaseError and leaves the state unchanged. FetchAll makes rowCount
// the full row count rather than the first batch the driver delivers. The model and the row-change
// connection are attached only once, so calling Open again does not connect twice.
void TGridTable::Open()
{
    m_model->setTable(m_table);
    m_model->setSort(m_model->fieldIndex(m_keyField), Qt::AscendingOrder);
    if (!m_model->select())
        throw EDatabaseError(DatabaseReason(m_model->lastError()));
    FetchAll();
    if (!m_grid->model()) {
        m_grid->setModel(m_model);
        connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TGridTable::OnCurrentRowChanged);
    }
    m_state = TState::Browse;
    ShowRow(RecordCount() > 0 ? 0 : -1);
}

void TGridTable::FetchAll()
{
    while (m_model->canFetchMore())
        m_model->fetchMore();
}

int TGridTable::RecordCount() const { return m_model->rowCount(); }

int TGridTable::FirstVisibleColumn() const
{
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (!m_grid->isColumnHidden(c))
            return c;
    return 0;
}

// m_syncing is set around the move so OnCurrentRowChanged does not treat it as the clerk leaving a
// row. The current column is kept when it is visible; otherwise the first visible column is used.
// A negative row clears the current index.
void TGridTable::ShowRow(int row)
{
    m_row = row;
    m_syncing = true;
    if (row < 0) {
        m_grid->selectionModel()->clearCurrentIndex();
    } else {
        const int column = m_grid->currentIndex().isValid() && !m_grid->isColumnHidden(m_grid->currentIndex().column())
                               ? m_grid->currentIndex().column()
                               : FirstVisibleColumn();
        const QModelIndex index = m_model->index(row, column);
        m_grid->setCurrentIndex(index);
        m_grid->scrollTo(index);
    }
    m_syncing = false;
}

// An out-of-range row returns false and changes nothing. A pending edit or insert is posted first,
// and if it fails the cursor stays put. Posting refetches the rows, so the target is clamped to
// the new count.
bool TGridTable::MoveTo(int row)
{
    if (row < 0 || row >= RecordCount())
        return false;
    if (m_state != TState::Browse) {
        // Moving stores the row being edited first, as the grid does; an inserted row may move.
        if (!Post())
            return false;
        if (row >= RecordCount())
            row = RecordCount() - 1;
    }
    ShowRow(row);
    return true;
}

void TGridTable::Prior()
{
    if (!Bof())
        MoveTo(m_row - 1);
}

void TGridTable::Next()
{
    if (!Eof())
        MoveTo(m_row + 1);
}

// Any pending row is posted first, and nothing is inserted if that fails. The new row is appended
// at index RecordCount(), and m_syncing hides the model's insert from the handlers. The state then
// becomes Insert and the cursor moves to the new row.
void TGridTable::Insert()
{
    if (m_state != TState::Browse && !Post())
        return;
    if (BeforeInsert)
        BeforeInsert();
    const int row = RecordCount();
    m_syncing = true;
    m_model->insertRow(row);
    m_syncing = false;
    m_state = TState::Insert;
    ShowRow(row);
    if (AfterInsert)
        AfterInsert();
}

void TGridTable::Edit()
{
    if (m_row < 0 || m_state != TState::Browse)
        return;
    m_state = TState::Edit;
}

// BeforePost can veto. The key is read before submitAll because the submit reselects the sorted
// table. An edited row is then found again by its key, and an inserted row is shown as the last
// row. On failure the error is shown and the state and typed values stay.
bool TGridTable::Post()
{
    m_grid->CommitEdit();
    if (m_state == TState::Browse)
        return true;
    if (BeforePost && !BeforePost())
        return false;
    const bool inserting = m_state == TState::Insert;
    const QVariant key = FieldValue(m_keyField);
    if (!m_model->submitAll()) {
        // The row keeps its typed values and stays in editing.
        ShowError(DatabaseReason(m_model->lastError()));
        return false;
    }
    FetchAll();
    m_state = TState::Browse;
    ShowRow(inserting ? RecordCount() - 1 : RowOfKey(key));
    if (AfterPost)
        AfterPost();
    return true;
}

// revertAll drops all cached changes, including an appended row. Example: with 5 stored rows and a
// sixth being inserted, the count after the revert is 5, so row 4 becomes current. An edited row
// keeps its index, clamped to the count.
void TGridTable::Cancel()
{
    m_grid->CommitEdit();
    if (m_state == TState::Browse)
        return;
    const bool inserting = m_state == TState::Insert;
    m_syncing = true;
    m_model->revertAll();
    m_syncing = false;
    m_state = TState::Browse;
    const int count = RecordCount();
    ShowRow(count == 0 ? -1 : inserting ? count - 1 : std::min(m_row, count - 1));
}

// An unsaved inserted row is cancelled rather than deleted, and a pending edit is posted first. If
// the database refuses the removal, revertAll restores the row. The cursor keeps its index,
// clamped: deleting row 4 of 5 leaves 4 rows, so row 3 becomes current.
void TGridTable::Delete()
{
    if (m_state == TState::Insert) {
        Cancel();
        return;
    }
    if (m_state == TState::Edit && !Post())
        return;
    if (m_row < 0)
        return;
    if (BeforeDelete && !BeforeDelete())
        return;
    const int row = m_row;
    m_model->removeRow(row);
    if (!m_model->submitAll()) {
        ShowError(DatabaseReason(m_model->lastError()));
        m_model->revertAll();
    }
    FetchAll();
    const int count = RecordCount();
    ShowRow(count == 0 ? -1 : std::min(row, count - 1));
}

// With no current row this returns an invalid QVariant. EditRole gives the value as stored, not as
// displayed.
QVariant TGridTable::FieldValue(const QString& field) const
{
    if (m_row < 0)
        return {};
    return m_model->data(m_model->index(m_row, m_model->fieldIndex(field)), Qt::EditRole);
}

void TGridTable::SetFieldValue(const QString& field, const QVariant& value)
{
    if (m_row < 0)
        return;
    m_model->setData(m_model->index(m_row, m_model->fieldIndex(field)), value, Qt::EditRole);
}

// This scans the rows linearly for the key. If the key is not found, it falls back to the first
// row, or to -1 when the table is empty.
int TGridTable::RowOfKey(const QVariant& key) const
{
    const int column = m_model->fieldIndex(m_keyField);
    for (int r = 0; r < RecordCount(); ++r)
        if (m_model->data(m_model->index(r, column)) == key)
            return r;
    return RecordCount() > 0 ? 0 : -1;
}

// Reacts to the clerk moving the grid's cursor. Moves made by ShowRow, and those inside Post
// (wrapped in m_syncing), are ignored. Leaving a pending row posts it. On failure the cursor is
// put back on that row; otherwise the clerk's target is clamped to the refetched count.
void TGridTable::OnCurrentRowChanged(const QModelIndex& current, const QModelIndex& previous)
{
    if (m_syncing)
        return;
    const int row = current.isValid() ? current.row() : -1;
    if (row == m_row)
        return;
    if (m_state != TState::Browse && previous.isValid() && previous.row() == m_row) {
        // The clerk moved off the row in the grid: store it, or keep the cursor on it.
        m_syncing = true;
        const bool stored = Post();
        m_syncing = false;
        if (!stored) {
            ShowRow(m_row);
            return;
        }
        // Storing may have moved rows; keep the clerk's choice where it still exists.
        ShowRow(std::min(row, RecordCount() - 1));
        return;
    }
    m_row = row;
}

// Only changes to the current row while browsing start Edit. Changes made during inserts, reverts
// or row moves are ignored through m_syncing.
void TGridTable::OnDataChanged(const QModelIndex& topLeft)
{
    if (m_syncing || m_state != TState::Browse)
        return;
    // Typing into a cell of the current row puts it into editing.
    if (topLeft.row() == m_row)
        m_state = TState::Edit;
}

// Down with no row, or on the last row, and Insert both append a row. Escape cancels a pending
// row. Ctrl+Delete asks before deleting and is consumed even when there is no row. Other keys go
// on to the grid.
bool TGridTable::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_grid || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier && (m_row < 0 || m_row == RecordCount() - 1)) {
        Insert();  // moving down from the last row appends one, as in any data grid
        return true;
    }
    if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier) {
        Insert();
        return true;
    }
    if (key->key() == Qt::Key_Escape && m_state != TState::Browse) {
        Cancel();
        return true;
    }
    if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier) {
        if (m_row >= 0 && AskYesNo(QStringLiteral("删除一行?")))
            Delete();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
