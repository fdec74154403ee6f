// The logging panel's sequences, selection and navigation.
#include "Panel.h"
#include "PanelPrivate.h"

#include "LibraryLogging.h"
#include "model/preview/PreviewInterface.h"

#include <QDebug>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>

namespace Logging {

// ---------------------------------------------------------------------------------------------
// Binding.

QList<Qorm::SequencePtr> Panel::PanelPrivate::singleSequenceList() const
{
    // Without a sequence the list is empty rather than holding one null pointer, so code walking
    // it needs no null check.
    return sequence ? QList<Qorm::SequencePtr> {sequence} : QList<Qorm::SequencePtr>();
}

// The one way a non-empty list reaches the model from here. The sort model gets its period first,
// so it is already right when the model takes up the new entries.
void Panel::PanelPrivate::giveModel(const QList<Qorm::SequencePtr> &list)
{
    sortModel->setPeriodFromSequences(list);
    // Another clip's entries: no picture is taken for the last one's.
    thumbnailsAwaited.clear();
    thumbnailsRead.clear();
    model->setSequences(list);
}

void Panel::PanelPrivate::bindSequence()
{
    // Sequence and preview may come in either order. setSequence and setInterface both end up
    // here, and the call that finds both present is the one that fills the model.
    if (sequence && sequence->isValid() && preview) {
        model->setPreviewInterface(preview);
        giveModel(singleSequenceList());
    }
    fitCommentRows();
}

void Panel::PanelPrivate::onSequenceValidChanged(bool valid)
{
    // Acts only on a real change; a repeated signal would otherwise hand over the list again and
    // drop the awaited thumbnails.
    if (valid == sequenceValid)
        return;
    sequenceValid = valid;
    giveModel(singleSequenceList());
}

void Panel::PanelPrivate::onTemplateChanged()
{
    // Remembered as a model row, before the list is handed over again. If row 7 was selected and
    // only 5 rows remain, row 4 is selected; with no rows left the result is -1, which selects
    // nothing.
    const int row = selectedModelRow();
    const QList<Qorm::SequencePtr> list = sequence && sequence->isValid() ? singleSequenceList() : sequences;
    // Without a clip shown too: the table's columns, and the Fields panel's lookups, are the new
    // template's from now on.
    giveModel(list);
    // Back to the same position: the entries are the same after a template change.
    if (row != -1)
        selectRow(tableRow(std::min(row, model->rowCount() - 1)));
}

void Panel::setSequence(Qorm::SequencePtr shown)
{
    qCDebug(lcLibrary) << "Logging::Panel::setSequence:" << (shown ? "true" : "false");
    // A null sequence counts as a change while a list of sequences is shown, because that list
    // must still be cleared. setSequences relies on this.
    if (shown == d->sequence && (shown || d->sequences.isEmpty()))
        return;
    // The entry to select belonged to the clip shown before, so a caller that wants one selected
    // has to ask after this call.
    d->selectWhenLoaded = -1;
    if (d->sequence) {
        if (d->sequence->isValid()) {
            // Closes an open editor.
            d->loggingTableView->setEnabled(false);
            d->loggingTableView->setEnabled(true);
        }
        // Otherwise a validity change of the old sequence would still reach onSequenceValidChanged
        // and be taken for the new one's.
        disconnect(d->sequence.data(), nullptr, d, nullptr);
    }
    d->sequence = shown;
    // Set before the signal is connected, so that the first change is compared with the state the
    // sequence has now.
    d->sequenceValid = shown && shown->isValid();
    d->sequences.clear();
    d->sortModel->setPeriodFromSequences(d->singleSequenceList());
    // bindSequence passes over a missing or invalid sequence, so the old entries have to be taken
    // out here.
    if (!shown || !shown->isValid())
        d->model->setSequences(QList<Qorm::SequencePtr>());
    // Connected by name, so Qt looks up the signal and slot only at run time. Renaming the slot
    // still compiles but leaves validity changes unheard.
    if (shown)
        connect(shown.data(), SIGNAL(validChanged(bool)), d, SLOT(onSequenceValidChanged(bool)));
    d->bindSequence();
    d->applyEditTriggers();
    // An import waiting for the sequence shown before imports nothing now.
    d->scheduleWaitingImports();
}

void Panel::setSequences(QList<Qorm::SequencePtr> shown)
{
    QStringList set;
    for (const Qorm::SequencePtr &one : qAsConst(shown))
        set << QLatin1String(one ? "true" : "false");
    qCDebug(lcLibrary).noquote() << "Logging::Panel::setSequences:" << QStringLiteral("(%1)").arg(set.join(", "));
    // Has to come before the list is stored, because setSequence clears d->sequences. It also lets
    // go of a single sequence shown until now.
    setSequence(Qorm::SequencePtr());
    d->sequences = shown;
    d->giveModel(shown);
    d->applyEditTriggers();
    d->scheduleWaitingImports();
}

void Panel::setInterface(PreviewInterface *preview)
{
    qCDebug(lcLibrary) << "Logging::Panel::setInterface:" << preview;
    PreviewInterface *old = d->preview;
    // Disconnecting first also keeps the same preview, set twice, from being connected twice.
    if (old) {
        disconnect(old, &PreviewInterface::frameShown, d, &PanelPrivate::onFrameShown);
        disconnect(old, &PreviewInterface::pictureRead, d, &PanelPrivate::onPictureRead);
    }
    d->preview = preview;
    // What was asked of the last preview's reader is asked of this one's when it shows a frame.
    d->thumbnailsRead.clear();
    if (preview) {
        connect(preview, &PreviewInterface::frameShown, d, &PanelPrivate::onFrameShown);
        connect(preview, &PreviewInterface::pictureRead, d, &PanelPrivate::onPictureRead);
    }
    // When one preview follows another the entries are in the model already, so only the preview
    // is exchanged. The first preview may be what bindSequence was waiting for.
    if (old) {
        if (d->sequence && d->sequence->isValid() && preview)
            d->model->setPreviewInterface(preview);
    } else {
        d->bindSequence();
    }
}

Qorm::SequencePtr Panel::sequence() const
{
    return d->sequence;
}

void Panel::refresh()
{
    // Hands the same sequence over again, which also forgets thumbnails still awaited, as any call
    // of giveModel does.
    if (d->sequenceValid)
        d->bindSequence();
}

// ---------------------------------------------------------------------------------------------
// Selection building blocks.

QModelIndex Panel::PanelPrivate::selectedIndex(Column column) const
{
    // An index of the table, not of the model: callers map it through the sort model before
    // looking up an entry. selectedRows returns only rows selected across all columns, which is
    // why selections here are made with the Rows flag.
    const QModelIndexList rows = loggingTableView->selectionModel()->selectedRows(column);
    if (rows.isEmpty())
        return QModelIndex();
    // Several rows give the same invalid index as none, so callers treat both as having no single
    // entry.
    if (rows.size() > 1) {
        qCWarning(lcLibrary) << "LoggingPanel - multiple selected rows";
        return QModelIndex();
    }
    return rows.constFirst();
}

void Panel::PanelPrivate::selectRow(int row)
{
    const QModelIndex current = selectedIndex(ColumnNumber);
    // Already the one selected row: clearing and selecting it again would only send out needless
    // selection changes.
    if (current.isValid() && current.row() == row)
        return;
    QItemSelectionModel *selection = loggingTableView->selectionModel();
    selection->clearSelection();
    // A row outside the table, such as the -1 that tableRow returns for a hidden entry, gives an
    // invalid index. The selection is then left cleared.
    const QModelIndex index = sortModel->index(row, 0);
    if (index.isValid())
        selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

QModelIndexList Panel::PanelPrivate::selectedSourceIndexes(Column column) const
{
    QModelIndexList rows = loggingTableView->selectionModel()->selectedRows(column);
    // selectedRows promises no order. Sorting happens before the mapping, so the result follows
    // the rows as displayed and not as the model stores them.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    QModelIndexList mapped;
    for (const QModelIndex &index : qAsConst(rows))
        mapped << sortModel->mapToSource(index);
    return mapped;
}

LogListEntryList Panel::PanelPrivate::selectedEntries() const
{
    LogListEntryList entries;
    for (const QModelIndex &index : selectedSourceIndexes(ColumnName)) {
        const LogListEntry *logged = model->entry(index);
        if (!logged)
            continue;
        // A copy, so the displayed name filled in below for an unnamed entry goes to the caller
        // and is not written to the model.
        LogListEntry copy = *logged;
        if (copy.name(-1).isEmpty())
            copy.setName(model->data(index, Qt::DisplayRole).toString(), -1);
        entries << copy;
    }
    return entries;
}

int Panel::PanelPrivate::tableRow(int modelRow) const
{
    if (modelRow < 0)
        return -1;
    // An entry that is not shown maps to an invalid index, whose row is -1.
    return sortModel->mapFromSource(model->index(modelRow, ColumnNumber)).row();
}

int Panel::PanelPrivate::selectedModelRow() const
{
    const QModelIndex index = selectedIndex(ColumnNumber);
    // Table and model rows differ once the table is sorted: the top table row may be model row 4,
    // and then 4 is returned.
    return index.isValid() ? sortModel->mapToSource(index).row() : -1;
}

int Panel::PanelPrivate::selectedEntryTableRow(bool warn) const
{
    const LogListEntry current = owner->currentEntry();
    if (!current.valid())
        return -1;
    const QModelIndex shown = sortModel->mapFromSource(model->indexForEntry(current.id(), ColumnNumber));
    if (!shown.isValid()) {
        // The flag only picks the wording: true for the end of a remote change, false for its
        // start.
        if (warn)
            qCWarning(lcLibrary) << "Logging::Panel::onRemoteLogEntryChangeEnd: invalid index for entry:"
                                 << current.id();
        else
            qCWarning(lcLibrary) << "Logging::Panel::onRemoteLogEntryChangeStart: invalid index for entry:"
                                 << current.id();
        return -1;
    }
    return shown.row();
}

// ---------------------------------------------------------------------------------------------
// List access and selection.

int Panel::count() const
{
    return d->sortModel->rowCount();
}

LogListEntry Panel::at(unsigned int row) const
{
    // The row is a table row. A negative number passed by mistake arrives as a huge unsigned one
    // and is refused here too.
    if (row >= unsigned(count()))
        return LogListEntry();
    const LogListEntry *logged = d->model->entry(d->sortModel->mapToSource(d->sortModel->index(int(row), 0)));
    return logged ? *logged : LogListEntry();
}

LogListEntry Panel::byID(unsigned int id) const
{
    // A larger id would turn negative in the cast below; 4294967295 would become -1.
    if (id > unsigned(std::numeric_limits<int>::max()))
        return LogListEntry();
    const LogListEntry *logged = d->model->entry(int(id));
    return logged ? *logged : LogListEntry();
}

LogListEntry Panel::currentEntry() const
{
    // None or several selected rows give a default entry, so callers test valid() before using it.
    const QModelIndex index = d->selectedIndex(ColumnNumber);
    if (!index.isValid())
        return LogListEntry();
    const LogListEntry *logged = d->model->entry(d->sortModel->mapToSource(index));
    return logged ? *logged : LogListEntry();
}

LogListEntryList Panel::currentEntryList() const
{
    return d->selectedEntries();
}

int Panel::currentRow() const
{
    const QModelIndex index = d->selectedIndex(ColumnNumber);
    return index.isValid() ? index.row() : -1;
}

void Panel::selectEntryByID(int id)
{
    // Here -1 clears the selection, whereas selectEntryByDbID leaves it alone for -1.
    if (id == -1) {
        d->loggingTableView->selectionModel()->clearSelection();
        return;
    }
    const QModelIndex shown = d->sortModel->mapFromSource(d->model->indexForEntry(id, ColumnNumber));
    if (!shown.isValid()) {
        qCWarning(lcLibrary) << "Logging::Panel::selectEntry: invalid index for entry:" << id;
        return;
    }
    d->selectRow(shown.row());
    // Done even if the row was selected already, since the user may have scrolled away from it.
    d->loggingTableView->scrollTo(shown);
}

void Panel::selectEntryByDbID(int databaseID)
{
    if (databaseID == -1)
        return;
    const QModelIndex shown
        = d->sortModel->mapFromSource(d->model->indexForEntryByDatabaseID(databaseID, ColumnNumber));
    // Tells an entry not read yet from one that is missing. Only the first is remembered, and a
    // later request takes its place; a missing one is just logged.
    if (!shown.isValid() && (d->entriesLoading || d->model->unread().worthTelling())) {
        // Opened as its clip's entries are read, or before they could be: selected once they are in.
        d->selectWhenLoaded = databaseID;
        return;
    }
    if (!shown.isValid()) {
        qCWarning(lcLibrary) << "Logging::Panel::selectEntry: invalid db index for entry:" << databaseID;
        return;
    }
    d->selectRow(shown.row());
    d->loggingTableView->scrollTo(shown);
}

void Panel::highlightEntry(int databaseID)
{
    if (!d->delegate)
        return;
    const int old = d->delegate->highlightedEntry();
    const LogListEntry *logged
        = databaseID == -1 ? nullptr : d->model->entry(d->model->indexForEntryByDatabaseID(databaseID, ColumnNumber));
    // The delegate works with the model's own id, not the database id passed in. An entry that is
    // not found ends as -1, just like a request for no highlight.
    const int now = logged ? logged->id() : -1;
    d->delegate->highlightEntry(now);
    // Both rows need a repaint: the old one to lose its mark, the new one to gain it.
    d->model->updateDataForEntry(old);
    d->model->updateDataForEntry(now);
}

int Panel::highlightedEntry() const
{
    // Returns the model's own id, so the result cannot be passed back to highlightEntry, which
    // takes a database id.
    return d->delegate ? d->delegate->highlightedEntry() : -1;
}

void Panel::PanelPrivate::onTableSelectionChanged()
{
    const LogListEntryList entries = owner->currentEntryList();
    qCDebug(lcLibrary) << "Table selection changed:" << entries;
    // Also sent with an empty list when the selection is cleared.
    emit owner->entriesSelected(entries);
}

void Panel::PanelPrivate::onSelectEntryUI(LogListEntry *logged)
{
    if (logged)
        owner->selectEntryByID(logged->id());
}

void Panel::PanelPrivate::onDoubleClicked(const QModelIndex &)
{
    // Goes by the selection and not by the clicked cell, so with several rows selected a default
    // entry is sent.
    emit owner->entryActivated(owner->currentEntry());
}

// ---------------------------------------------------------------------------------------------
// Navigation.

void Panel::selectPreviousEntry()
{
    const int row = currentRow();
    if (row > 0)
        d->selectRow(row - 1);
}

void Panel::selectNextEntry()
{
    const int row = currentRow();
    // Without a single selected row currentRow is -1, so this selects row 0. In an empty table the
    // test is -1 < -1 and nothing happens.
    if (row < count() - 1)
        d->selectRow(row + 1);
}

void Panel::goToPreviousEntry()
{
    if (!d->sequence || !d->sequence->isValid())
        return;
    // Steps through the model's order, while selectPreviousEntry follows the order of the table.
    const int row = d->selectedModelRow();
    if (row >= 1)
        d->selectRow(d->tableRow(row - 1));
}

void Panel::goToNextEntry(LogList::NextOption option)
{
    if (!d->sequence || !d->sequence->isValid())
        return;
    // Taken in the out column because the same index is used below to write the out time.
    const QModelIndex selected = d->selectedIndex(ColumnOut);
    const QModelIndex index = selected.isValid() ? d->sortModel->mapToSource(selected) : QModelIndex();
    int next = index.isValid() ? index.row() + 1 : 0;
    // With 3 rows and model row 2 selected, next is 3 and this is true. It is also true without a
    // selection, where a new entry is then added and no earlier one is closed.
    const bool atEnd = !index.isValid() || next >= d->model->rowCount();
    if (option == NextOrCreate && atEnd) {
        // Without a preview there is no time to start the new entry at.
        if (!d->preview) {
            qCWarning(lcLibrary) << "Logging::Panel::goToNextEntry: no preview to take the time from";
            return;
        }
        // The time changes below are one step the user takes: asked once, here.
        if (!d->editable() || !d->confirmTimeChange())
            return;
        // Read once, so the out point of the old entry and the in point of the new one are the
        // same time.
        const Media::Timecode now = d->preview->currentTime();
        if (index.isValid()) {
            const LogListEntry *logged = d->model->entry(index);
            // An out time that is already set is kept.
            if (logged && logged->out(-1).isNull())
                d->model->setData(index, QVariant::fromValue(now), Qt::EditRole);
        }
        // Counted before the push: with 3 entries the new one is looked for at model row 3.
        // tableRow then finds where the sorting put it.
        next = d->model->rowCount();
        d->pushAddLog(now);
    }
    d->selectRow(d->tableRow(next));
}

// ---------------------------------------------------------------------------------------------
// Remote changes: a selected row in view stays in view.

void Panel::PanelPrivate::onRemoteLogEntryChangeStart()
{
    // Reset first, so an early return does not leave the answer from the previous change.
    selectionWasVisible = false;
    const int row = selectedEntryTableRow(false);
    if (row < 0)
        return;
    const int first = loggingTableView->rowAt(0);
    const int last = loggingTableView->rowAt(loggingTableView->height());
    // rowAt gives -1 below the last row. The rows then end inside the view, and whatever comes
    // after the first visible row is visible too.
    if (row >= first && (last == -1 || row <= last))
        selectionWasVisible = true;
}

void Panel::PanelPrivate::onRemoteLogEntryChangeEnd()
{
    if (!selectionWasVisible || !owner->currentEntry().valid())
        return;
    // Looked up again, because the change may have moved the entry to another row.
    const int row = selectedEntryTableRow(true);
    if (row < 0)
        return;
    QScrollBar *bar = loggingTableView->verticalScrollBar();
    for (;;) {
        // The top row can never come after the first visible one, so the walk below would not
        // accept it; it is scrolled to directly.
        if (row == 0) {
            loggingTableView->scrollToTop();
            return;
        }
        if (row == sortModel->rowCount() - 1) {
            loggingTableView->scrollToBottom();
            return;
        }
        const int first = loggingTableView->rowAt(0);
        const int last = loggingTableView->rowAt(loggingTableView->height());
        if (row > first) {
            // The row must lie strictly between the first and last visible rows, as those may be
            // cut off. With rows 5 to 10 in view and row 12 wanted, the bar moves down a step at a
            // time until row 13 is the last, or until it reaches its maximum.
            if (last == -1 || row < last || bar->value() >= bar->maximum())
                return;
            bar->setValue(bar->value() + 1);
        } else {
            if (bar->value() <= bar->minimum())
                return;
            bar->setValue(bar->value() - 1);
        }
    }
}

} // namespace Logging
