/*
 * Shows a sequence's entries in a table selected by whole rows and acts on that selection. A
 * context menu request reaches showContextMenu, and buildContextMenu offers only what fits the
 * selection, the clipboard and the sequence's read-only state; the chosen action then calls one of
 * the public methods. Each of those casts model() again and does nothing without a SequenceModel.
 */
#include "ui/sequences/SequenceView.h"

#include "model/logging/LogDragPayloads.h"
#include "ui/modal/ModalCalls.h"
#include "ui/sequences/SequenceModel.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QPersistentModelIndex>

SequenceView::SequenceView(QWidget *parent)
    : DropIndicatorTableView(parent)
{
    horizontalHeader()->setMinimumHeight(30);
    horizontalHeader()->setStretchLastSection(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(40);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setWordWrap(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
    setDropIndicatorShown(false);
    // Qt emits customContextMenuRequested only under this policy; with the default one the
    // connection below would stay silent.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &SequenceView::showContextMenu);
}

SequenceView::~SequenceView() = default;

void SequenceView::setMenuCalls(ModalCalls *calls)
{
    // The pointer is kept but not owned, so the object has to outlive the view or be replaced here
    // first.
    m_menuCalls = calls;
}

QModelIndexList SequenceView::selectedRows() const
{
    // A view that has no model yet has no selection model either, hence the test.
    return selectionModel() ? selectionModel()->selectedRows(SequenceModel::ColumnNumber) : QModelIndexList();
}

// The caller deletes the returned menu; the view is its parent, which only covers a menu still
// alive when the view goes.
QMenu *SequenceView::buildContextMenu()
{
    auto *sequences = qobject_cast<SequenceModel *>(model());
    if (!sequences || !sequences->sequence())
        return nullptr;
    const Qorm::SequencePtr sequence = sequences->sequence();
    const QModelIndexList rows = selectedRows();
    QStringList names;
    for (const QModelIndex &row : rows) {
        const QString name = sequence->entryAt(row.row()).name();
        // Unnamed entries are left out of the text but still acted on: with three rows selected
        // and one unnamed, the remove action quotes two names and removes three rows.
        if (!name.isEmpty())
            names << name;
    }
    auto *menu = new QMenu(this);
    const bool readOnly = sequence->isReadOnly();
    if (!readOnly && !rows.isEmpty()) {
        QString text;
        if (names.isEmpty())
            text = rows.size() >= 2 ? tr("Remove entries from Sequence") : tr("Remove entry");
        else if (names.size() <= 5)
            text = tr("Remove '%1' from Sequence").arg(names.join(QStringLiteral(", ")));
        else
            text = tr("Remove entries from Sequence");
        menu->addAction(text, this, &SequenceView::removeSelectedEntries);
    }
    if (rows.size() == 1) {
        const QString text
            = names.isEmpty() ? tr("Open Parent Clip") : tr("Open Parent Clip of '%1'").arg(names.first());
        menu->addAction(text, this, &SequenceView::openSelectedEntry);
    }
    if (!rows.isEmpty())
        menu->addAction(tr("Copy"), this, &SequenceView::copyToClipboard);
    const QMimeData *clipboard = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!readOnly && clipboard && clipboard->hasFormat(QLatin1String(Logging::DragMime::SequenceEntryList)))
        menu->addAction(tr("Paste"), this, &SequenceView::pasteFromClipboard);
    if (menu->actions().isEmpty()) {
        delete menu;
        return nullptr;
    }
    return menu;
}

void SequenceView::showContextMenu(const QPoint &position)
{
    QMenu *menu = buildContextMenu();
    if (!menu)
        return;
    // The position arrives in viewport coordinates, not the table's own. The menu is deleted on
    // the next line, so this call must not return before the menu is done with.
    ModalCalls::orReal(m_menuCalls)->menu(menu, viewport()->mapToGlobal(position));
    delete menu;
}

// Rows go one at a time, through persistent indexes, so the later ones stay right.
void SequenceView::removeSelectedEntries()
{
    auto *sequences = qobject_cast<SequenceModel *>(model());
    if (!sequences || sequences->isReadOnly())
        return;
    QList<QPersistentModelIndex> rows;
    for (const QModelIndex &row : selectedRows())
        rows << QPersistentModelIndex(row);
    for (const QPersistentModelIndex &row : qAsConst(rows)) {
        // With rows 2 and 4 selected, removing row 2 moves the other to row 3, and its persistent
        // index then says 3. One that turned invalid is skipped.
        if (row.isValid())
            sequences->removeRows(row.row(), 1, row.parent());
    }
}

void SequenceView::openSelectedEntry()
{
    auto *sequences = qobject_cast<SequenceModel *>(model());
    const QModelIndexList rows = selectedRows();
    if (rows.size() == 1 && sequences && sequences->sequence())
        emit openEntry(sequences->sequence()->entryAt(rows.first().row()));
}

void SequenceView::copyToClipboard()
{
    auto *sequences = qobject_cast<SequenceModel *>(model());
    if (!sequences)
        return;
    // The clipboard takes ownership of the data. A null result leaves its content untouched.
    if (QMimeData *data = sequences->mimeDataForCopy(selectedRows()))
        QApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

void SequenceView::pasteFromClipboard()
{
    auto *sequences = qobject_cast<SequenceModel *>(model());
    const QMimeData *data = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!sequences || !data)
        return;
    const QModelIndexList rows = selectedRows();
    sequences->dropMimeData(data, Qt::CopyAction, 0, 0, rows.isEmpty() ? QModelIndex() : rows.first());
}
