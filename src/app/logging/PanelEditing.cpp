// The logging panel's operations that change entries.
#include "Panel.h"
#include "PanelPrivate.h"

#include "LibraryLogging.h"
#include "model/logging/LoggingModelPrivate.h"
#include "model/preview/PreviewInterface.h"
#include "model/undo/QormCmd.h"
#include "model/undo/QormUndoStack.h"
#include "ui/modal/ModalCalls.h"
#include "util/settings/Settings.h"

#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QTableView>

#include <algorithm>

namespace Logging {

namespace {

Settings::Key confirmKey()
{
    return Settings::Key("logging/confirm-in-out-change");
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Gates and targets.

bool Panel::PanelPrivate::sequenceShown() const
{
    // A gang counts as shown as soon as its list is non-empty; only the single sequence is also
    // tested with isValid().
    return (sequence && sequence->isValid()) || !sequences.isEmpty();
}

// The operations below that change entries test this before they touch the model. It is false
// without a model, so code behind the gate may dereference model without a test of its own.
bool Panel::PanelPrivate::editable() const
{
    // Stored sequences are shown read-only by the model; the panel offers no edits of them.
    return model && !readOnly && !model->impl()->isReadOnly();
}

// A false result means "leave the entry alone", whether the panel takes no edits or the user
// cancelled; callers can't tell the two apart. The order of the tests matters: a read-only panel
// refuses even inside a command, and a running command passes before the setting is read.
bool Panel::PanelPrivate::confirmTimeChange() const
{
    if (!editable())
        return false;
    // A command's undo or redo never asks: its pusher asked before the push, and a nested
    // event loop must not run while pushes are blocked.
    if (QormCmd::pushBlocked())
        return true;
    // Without a stored setting the value is false, so times change without a question.
    if (!Settings::instance()->value(confirmKey(), false).toBool())
        return true;
    ModalCalls::MessageBox box;
    box.icon = QMessageBox::Question;
    box.title = QCoreApplication::translate("Logging::Panel", "confirm adjusting in/out points");
    box.text = QCoreApplication::translate("Logging::Panel", "are you sure you want to modify the in or out point?");
    box.buttons = QMessageBox::Ok | QMessageBox::Cancel;
    box.defaultButton = QMessageBox::Cancel;
    // Any answer other than Cancel counts as consent.
    return ModalCalls::orReal(modalCalls)->messageBox(box) != QMessageBox::Cancel;
}

// The view keeps the triggers it was given and doesn't ask editable() again, so this has to run
// after each change that can alter its result.
void Panel::PanelPrivate::applyEditTriggers()
{
    loggingTableView->setEditTriggers(editable() ? (QAbstractItemView::DoubleClicked
                                          | QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed)
                                                 : QAbstractItemView::NoEditTriggers);
}

// Returns an index of the source model, ready for model->setData(), or an invalid one when there
// is no target. An id of -1 stands for the selection, which lives in the sorted table and has to
// be mapped: if the entry in table row 0 is model row 4, the result has row 4. Other ids are
// looked up in the model directly, so they work for rows the filter hides too.
QModelIndex Panel::PanelPrivate::targetCell(int id, Column column) const
{
    if (id == -1) {
        const QModelIndex selected = selectedIndex(column);
        return selected.isValid() ? sortModel->mapToSource(selected) : QModelIndex();
    }
    return model->indexForEntry(id, column);
}

namespace {

// An entry's thumbnail of a picture of the preview.
QImage thumbnailOf(const QImage &picture)
{
    // The height follows the width, so 1200x800 becomes 300x200; narrower pictures are enlarged to
    // 300. A null picture passes through, and callers test for it.
    return picture.isNull() ? picture : picture.scaledToWidth(300, Qt::SmoothTransformation);
}

} // namespace

// A null result means that no frame can be had now; takeThumbnail() and onFrameShown() answer it
// by leaving the entry among the awaited ones.
QImage Panel::PanelPrivate::previewThumbnail() const
{
    // A card the preview shows while the clip opens (or has no media) is no frame of it.
    if (!preview || preview->showsCard())
        return QImage();
    return thumbnailOf(preview->getImage());
}

// Expects a cell of the source model, not of the sorted table. Forgetting the earlier reader
// request lets onFrameShown() ask again, even for an in point that was read before.
void Panel::PanelPrivate::takeThumbnail(const QModelIndex &thumbCell)
{
    const LogListEntry *logged = model->entry(thumbCell);
    if (!logged)
        return;
    const QImage picture = previewThumbnail();
    // An entry typed before the preview shows its first frame would keep an empty picture, or the
    // preview's card: it waits for the frame at its in point.
    thumbnailsRead.remove(logged->id());
    if (picture.isNull())
        thumbnailsAwaited.insert(logged->id());
    else
        thumbnailsAwaited.remove(logged->id());
    // This runs with a null picture too, so the model is handed an empty image while the entry
    // waits for its frame.
    model->setData(thumbCell, picture, Qt::EditRole);
}

// Tries to settle each awaited entry with the frame now shown. An entry whose in point is that
// frame takes the picture directly; for another in point the preview's reader is asked, and
// onPictureRead() finishes the work.
void Panel::PanelPrivate::onFrameShown()
{
    if (thumbnailsAwaited.isEmpty() || !preview)
        return;
    const Media::Timecode shown = preview->currentTime();
    // A card is no frame of the clip: the clip is still opening.
    const bool card = preview->showsCard();
    // In the order the entries were typed, not the set's.
    QList<int> awaited = thumbnailsAwaited.values();
    std::sort(awaited.begin(), awaited.end());
    // The loop runs over a copy of the ids, so entries can be taken out of thumbnailsAwaited on
    // the way.
    for (int id : awaited) {
        const QModelIndex thumb = model->indexForEntry(id, ColumnThumb);
        const LogListEntry *logged = thumb.isValid() ? model->entry(thumb) : nullptr;
        // The entry is gone or edits are no longer taken: it is dropped from both containers, or
        // it would be looked up again at each frame.
        if (!logged || !editable()) {
            thumbnailsAwaited.remove(id);
            thumbnailsRead.remove(id);
            continue;
        }
        // Skips this entry rather than leaving the loop, so that later ids whose entries are gone
        // are still dropped.
        if (card || shown.isNull())
            continue;
        const Media::Timecode in = logged->in(-1);
        if (in != shown) {
            // Opened elsewhere: the preview moved on while it opened, and may never show the frame
            // at the in point. Its reader reads that frame, once for each in point.
            if (!in.isNull() && thumbnailsRead.value(id) != in) {
                // Noted before the request because onPictureRead() matches answers against this
                // value. It also limits the requests: with an in point at 10 s, further frames
                // shown elsewhere ask nothing more, but moving it to 12 s makes the values differ
                // and asks once again.
                thumbnailsRead.insert(id, in);
                preview->readPicture(in);
            }
            continue;
        }
        const QImage picture = previewThumbnail();
        // The picture comes from the preview and not from the entry, so the remaining ids would
        // get none either; they stay awaited until the next call.
        if (picture.isNull())
            return;
        // Both notes go before setData(), so whatever that change sets off finds the entry already
        // settled.
        thumbnailsAwaited.remove(id);
        thumbnailsRead.remove(id);
        // Through the model as every change of an entry: kept in the journal, sent to the service.
        model->setData(thumb, picture, Qt::EditRole);
    }
}

// One picture can serve several entries, as all awaited ones that asked for this time are gone
// through. A null picture changes nothing: the entries stay awaited and their request stays noted,
// so onFrameShown() doesn't ask the reader for the same in point again, but still takes the frame
// once the preview shows it.
void Panel::PanelPrivate::onPictureRead(const Media::Timecode &time, const QImage &read)
{
    const QImage picture = thumbnailOf(read);
    if (picture.isNull())
        return;
    const QList<int> awaited = thumbnailsAwaited.values();
    for (int id : awaited) {
        if (thumbnailsRead.value(id) != time)
            continue;
        const QModelIndex thumb = model->indexForEntry(id, ColumnThumb);
        const LogListEntry *logged = thumb.isValid() ? model->entry(thumb) : nullptr;
        // An in point moved meanwhile waits for its own frame.
        if (!logged || !editable() || logged->in(-1) != time)
            continue;
        thumbnailsAwaited.remove(id);
        thumbnailsRead.remove(id);
        model->setData(thumb, picture, Qt::EditRole);
    }
}

bool Panel::confirmTimeChange() const
{
    return d->confirmTimeChange();
}

// ---------------------------------------------------------------------------------------------
// Adding and removing.

int Panel::addEntry(const LogListEntry &given, int id)
{
    // Refusals give -1, and a result of 0 or less from the model is passed on unchanged; only a
    // positive value is the id of a new entry.
    if (!d->sequenceShown())
        return -1;
    if (!d->editable() || !d->confirmTimeChange())
        return -1;
    // Taken before the add, since the locked fields are copied from the entry selected until now
    // and the selection moves to the new row at the end.
    const LogListEntry current = currentEntry();
    qCDebug(lcLibrary) << "  Current" << current.name(-1) << (current.valid() ? "true" : "false");
    if (current.valid()) {
        for (const QString &field : qAsConst(d->lockedFields)) {
            if (d->model->customColumn(field) != -1)
                qCDebug(lcLibrary) << "  field" << field << current.customData(-1).value(field);
        }
    }

    const int created = d->model->addEntry(given, id);
    if (created <= 0)
        return created;

    const QModelIndex in = d->model->indexForEntry(created, ColumnIn);
    d->model->setData(in, QVariant::fromValue(given.in(-1)), Qt::EditRole);
    const QModelIndex thumb = d->model->indexForEntry(created, ColumnThumb);
    // An entry that arrives with this thumbnail ID gets no picture from the preview and isn't put
    // among the awaited ones either.
    if (given.thumbnailID(-1) != QLatin1String("_pending_") && thumb.isValid())
        d->takeThumbnail(thumb);
    // Locked fields carry over from the previously selected entry. Names without a column are
    // skipped, and a null value is not written, so it can't overwrite what the new entry was
    // given.
    if (current.valid()) {
        for (const QString &field : qAsConst(d->lockedFields)) {
            const int column = d->model->customColumn(field);
            if (column == -1)
                continue;
            const QVariant value = current.customData(-1).value(field);
            const QModelIndex cell = d->model->indexForEntry(created, column);
            if (!value.isNull() && cell.isValid())
                d->model->setData(cell, value, Qt::EditRole);
        }
    }
    // A batch only collects the ids here and leaves the selection alone; a single add selects its
    // row at once.
    if (d->batchAdding) {
        d->batchAddedIDs << created;
    } else {
        QItemSelectionModel *selection = d->loggingTableView->selectionModel();
        selection->clearSelection();
        const QModelIndex shown = d->sortModel->mapFromSource(d->model->indexForEntry(created, ColumnIn));
        // A filter can hide the new entry. It then has no table row, and the selection stays
        // empty.
        if (shown.isValid())
            selection->select(shown, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    return created;
}

int Panel::removeEntry()
{
    if (!d->editable())
        return -1;
    const QModelIndex selected = d->selectedIndex(ColumnNumber);
    const QModelIndex index = selected.isValid() ? d->sortModel->mapToSource(selected) : QModelIndex();
    if (!index.isValid() || d->model->rowCount() == 0)
        return -1;
    const LogListEntry *logged = d->model->entry(index);
    if (!logged)
        return -1;
    // Id and row are read before the removal, after which neither the entry pointer nor the index
    // can be relied on.
    const int id = logged->id();
    const int row = index.row();
    if (!d->model->removeEntry(id))
        return -1;
    // Selects the entry that moved into the gap, or the new last one. Removing row 4 of 5 leaves 4
    // rows, so min(4, 3) gives 3; removing the only entry gives min(0, -1) = -1, which max()
    // raises to 0.
    d->selectRow(d->tableRow(std::max(0, std::min(row, d->model->rowCount() - 1))));
    return id;
}

bool Panel::removeEntry(int id)
{
    if (!d->editable())
        return false;
    const QModelIndex index = d->model->indexForEntry(id, ColumnNumber);
    if (!index.isValid())
        return false;
    const int row = index.row();
    // Whether that entry went, not whether there were rows.
    if (!d->model->removeEntry(id))
        return false;
    d->selectRow(d->tableRow(std::max(0, std::min(row, d->model->rowCount() - 1))));
    return true;
}

void Panel::PanelPrivate::onDeleteShortcutActivated()
{
    if (!editable())
        return;
    // Persistent indexes follow their entries while removals shift the rows. With plain indexes
    // for rows 2 and 3, removing row 2 first would leave the second index on the entry that had
    // been in row 4.
    QList<QPersistentModelIndex> rows;
    for (const QModelIndex &index : selectedSourceIndexes(ColumnNumber))
        rows << QPersistentModelIndex(index);
    if (rows.isEmpty())
        return;
    QormUndoStack *stack = QormUndoStack::instance();
    const bool several = rows.size() > 1;
    // Several removals are undone as one step; a single one needs no macro around it. Nothing
    // between here and endMacro() may return early, or the macro would stay open.
    if (several)
        stack->beginMacro(QCoreApplication::translate("Logging::Panel", "Remove Logs"));
    for (const QPersistentModelIndex &row : qAsConst(rows)) {
        if (!row.isValid())
            continue;
        // The command gets the entry's id, as its row may differ by the time the command is undone
        // or redone.
        if (const LogListEntry *logged = model->entry(QModelIndex(row)))
            pushRemoveLog(logged->id());
    }
    if (several)
        stack->endMacro();
}

// ---------------------------------------------------------------------------------------------
// Setters.

void Panel::setInPoint(const Media::Timecode &time, int id, LogList::ThumbnailOption option)
{
    if (!d->sequenceShown() || !d->editable())
        return;
    const QModelIndex cell = d->targetCell(id, ColumnIn);
    // The target is resolved first, so the user isn't asked about a change that has no entry to go
    // to.
    if (!cell.isValid() || !d->confirmTimeChange())
        return;
    d->model->setData(cell, QVariant::fromValue(time), Qt::EditRole);
    if (option == TakeThumbnail)
        d->takeThumbnail(cell.siblingAtColumn(ColumnThumb));
    // The cell is a source index; tableRow() turns its row into the one the table shows.
    d->selectRow(d->tableRow(cell.row()));
}

void Panel::setMarkPoint(const Media::Timecode &time, int id)
{
    if (!d->sequenceShown() || !d->editable())
        return;
    const QModelIndex cell = d->targetCell(id, ColumnMark);
    if (!cell.isValid() || !d->confirmTimeChange())
        return;
    d->model->setData(cell, QVariant::fromValue(time), Qt::EditRole);
    d->selectRow(d->tableRow(cell.row()));
}

// Unlike the in point, an out point never takes a thumbnail, whatever the option says, and the
// selection stays where it is.
void Panel::setOutPoint(const Media::Timecode &time, int id, LogList::ThumbnailOption)
{
    if (!d->sequenceShown() || !d->editable())
        return;
    const QModelIndex cell = d->targetCell(id, ColumnOut);
    if (!cell.isValid() || !d->confirmTimeChange())
        return;
    d->model->setData(cell, QVariant::fromValue(time), Qt::EditRole);
}

void Panel::setName(const QString &name, int id)
{
    if (!d->sequenceShown() || !d->editable())
        return;
    const QModelIndex cell = d->targetCell(id, ColumnName);
    if (cell.isValid())
        d->model->setData(cell, name, Qt::EditRole);
}

void Panel::setComment(const QString &comment, int id)
{
    if (!d->sequenceShown() || !d->editable())
        return;
    const QModelIndex cell = d->targetCell(id, ColumnComment);
    if (!cell.isValid())
        return;
    d->model->setData(cell, comment, Qt::EditRole);
    // The new text can need more or fewer lines, so the height is fitted again, for the row as the
    // table shows it.
    d->fitRowHeight(ColumnComment, d->tableRow(cell.row()), comment);
}

void Panel::setRating(unsigned int rating, int id)
{
    if (!d->editable())
        return;
    const QModelIndex cell = d->targetCell(id, ColumnRating);
    if (cell.isValid())
        d->model->setData(cell, rating, Qt::EditRole);
}

// A reader's answer still on its way can't replace the given picture, as onPictureRead() looks
// only at awaited ids.
void Panel::setThumbnail(const QImage &thumbnail, int id)
{
    if (!d->editable())
        return;
    const QModelIndex cell = d->targetCell(id, ColumnThumb);
    if (!cell.isValid())
        return;
    // A picture given is the entry's: none is taken for it later.
    if (const LogListEntry *logged = d->model->entry(cell))
        d->thumbnailsAwaited.remove(logged->id());
    d->model->setData(cell, thumbnail, Qt::EditRole);
}

void Panel::setEventName(const QString &event, int id)
{
    if (!d->editable())
        return;
    const QModelIndex cell = d->targetCell(id, ColumnEvent);
    if (cell.isValid())
        d->model->setData(cell, event, Qt::EditRole);
}

void Panel::setColor(const QColor &color, int id)
{
    if (!d->editable())
        return;
    const QModelIndex cell = d->targetCell(id, ColumnColor);
    if (cell.isValid())
        d->model->setData(cell, color, Qt::EditRole);
}

// The panel follows the template signal of the signal hub instead.
void Panel::setCurrentTemplate(int) { }

void Panel::setCustomData(const QString &field, const QVariant &value, int id)
{
    if (!d->editable())
        return;
    const int column = d->model->customColumn(field);
    // An unknown field is logged and dropped; no column is created for it.
    if (column == -1) {
        qCWarning(lcLibrary) << "Logging::Panel::setCustomData - unknown column:" << field;
        return;
    }
    const QModelIndex cell = d->targetCell(id, Column(column));
    if (cell.isValid())
        d->model->setData(cell, value, Qt::EditRole);
}

QVariant Panel::customData(const QString &field, int id) const
{
    // Reading isn't gated by editable(), so a read-only panel answers too, and the model has to be
    // tested here.
    if (!d->model)
        return QVariant();
    // No entry to read (none selected, as at the start): nothing to say about the field.
    if (!d->targetCell(id, ColumnNumber).isValid())
        return QVariant();
    const int column = d->model->customColumn(field);
    if (column == -1) {
        qCWarning(lcLibrary) << "Logging::Panel::customData - unknown column:" << field;
        return QVariant();
    }
    const QModelIndex cell = d->targetCell(id, Column(column));
    return cell.isValid() ? d->model->data(cell, Qt::EditRole) : QVariant();
}

// A lock affects only addEntry(), which copies the field into new entries; setCustomData() still
// changes a locked field. The name isn't checked against the columns, so a field can be locked
// before its column exists.
void Panel::lockField(const QString &field, bool locked)
{
    if (locked)
        d->lockedFields.insert(field);
    else
        d->lockedFields.remove(field);
}

bool Panel::fieldIsLocked(const QString &field) const
{
    return d->lockedFields.contains(field);
}

// ---------------------------------------------------------------------------------------------
// Editors.

void Panel::edit(Column column)
{
    if (!d->loggingTableView->isVisible() || !d->editable())
        return;
    // This index belongs to the sorted table, which is what the view's edit() expects, so it isn't
    // mapped to the source model.
    const QModelIndex index = d->selectedIndex(column);
    if (!index.isValid())
        return;
    d->selectRow(index.row());
    d->loggingTableView->setFocus(Qt::OtherFocusReason);
    // This call opens the editor whatever edit triggers are set, so the editable() test above is
    // what keeps it shut on a read-only panel.
    d->loggingTableView->edit(index);
}

void Panel::editComment()
{
    edit(ColumnComment);
}

} // namespace Logging
