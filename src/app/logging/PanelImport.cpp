/*
 * Brings log entries and old capture markers into the shown sequence as undo commands, and hands
 * the selected entries to the export dialog. Both kinds of import become a WaitingImport, which
 * importWhenRead runs at once or queues until the model has read the sequence's stored entries.
 * The queue is worked off in order from the event loop, and an import that has been dealt with
 * calls its done, if it has one, whether or not records went in. importRecords does the work
 * itself: filter, push, select the new rows, tell the counts.
 */
#include "LibraryLogging.h"
#include "Panel.h"
#include "PanelPrivate.h"
#include "app/logging/LoggingImportDialog.h"
#include "app/logging/UnsentNote.h"
#include "interchange/assetio/ImportFilter.h"
#include "model/logging/QormCmdAddLog.h"
#include "model/logging/QormCmdUpdateLog.h"
#include "model/markers/MarkerDefaults.h"
#include "model/undo/QormUndoStack.h"
#include "ui/metadatadialogs/MetaDataExportDialog.h"
#include "ui/modal/ModalCalls.h"

#include <QItemSelection>
#include <QItemSelectionModel>

#include <memory>

namespace Logging {

namespace {

// Both times have to match: a record that shares only its in point with an entry does not replace
// that entry.
bool sameTimes(const Qorm::LogEntryData &a, const Qorm::LogEntryData &b)
{
    return a.inTime() == b.inTime() && a.outTime() == b.outTime();
}

// Updates the entry at R's times from R; false when no entry of the table sits there.
bool replaceEntry(Panel::PanelPrivate *d, const Qorm::LogEntryData &record)
{
    const QModelIndex index = d->model->indexForEntry(record.inTime(), record.outTime());
    const LogListEntry *entry = index.isValid() ? d->model->entry(index) : nullptr;
    // The row found counts only if both its times equal the record's. Otherwise nothing is pushed,
    // and the caller adds the record as a new entry.
    if (!entry || entry->in(-1) != record.inTime() || entry->out(-1) != record.outTime())
        return false;
    // Copied before the first push: the commands name the entry by id, so the pointer into the
    // model is not used once they start changing it.
    const int id = entry->id();
    QormUndoStack *stack = QormUndoStack::instance();
    // The event is not imported: a replaced entry loses its event.
    stack->push(new QormCmdUpdateLog(id, record.name(), QString(), record.comment()));
    stack->push(new QormCmdUpdateLog(id, record.rating(), record.color()));
    const QMap<QString, QVariant> custom = record.customData();
    // One command for each custom field the record carries. No command is pushed for a field the
    // record lacks.
    for (auto it = custom.cbegin(); it != custom.cend(); ++it)
        stack->push(new QormCmdUpdateLog(id, it.key(), it.value()));
    return true;
}

// An import that left records out says so, with how many were added: the table shows only
// the rows that came.
void tellCounts(Panel::PanelPrivate *d, const AssetIO::ImportCounts &counts, bool markers)
{
    if (!counts.anyLeftOut())
        return;
    ModalCalls::MessageBox box;
    box.icon = QMessageBox::Information;
    box.title = markers ? Panel::tr("Import Markers") : Panel::tr("Import Logs");
    box.text = counts.text(markers);
    // The guard turns null when the table is destroyed, so the box then opens without a parent
    // instead of reaching through a dead pointer.
    box.parent = d->tableGuard ? d->tableGuard->window() : nullptr;
    ModalCalls::orReal(d->modalCalls)->messageBox(box);
}

// Fits the records to the shown sequence and pushes them as commands, one undo step for the
// lot; the added rows end up selected.
void importRecords(
    Panel::PanelPrivate *d, const QList<Qorm::LogEntryData> &records, AssetIO::ImportOptions options, bool markers)
{
    // Entries not read are not "none": the records would go in beside those they replace or that
    // are there already.
    const LoggingModel::Unread unread = d->model->unread();
    // This refusal is a plain return, so the caller still runs the import's done.
    if (unread.worthTelling()) {
        ModalCalls::MessageBox box;
        box.icon = QMessageBox::Warning;
        box.title = markers ? Panel::tr("Import Markers") : Panel::tr("Import Logs");
        box.text = UnsentNote::text(unread) + QLatin1Char(' ')
            + Panel::tr("Nothing was imported: import again once they are read.");
        box.parent = d->tableGuard ? d->tableGuard->window() : nullptr;
        ModalCalls::orReal(d->modalCalls)->messageBox(box);
        return;
    }
    const Qorm::SequencePtr sequence = d->sequence;
    // A snapshot from before the first push. The replace test below compares with what was there
    // when the import began, so a record never replaces one added earlier in the same loop.
    const QList<Qorm::LogEntryData> existing = d->model->allEntries(sequence->logID());
    const Media::TimecodePeriod period(sequence->timecodeStart(), sequence->timecodeEnd());
    AssetIO::ImportCounts counts;
    const QList<Qorm::LogEntryData> kept = AssetIO::filterLogEntries(records, existing, options, period, &counts);
    // With nothing kept no command is pushed and the user's selection stays as it was.
    if (kept.isEmpty()) {
        tellCounts(d, counts, markers);
        return;
    }

    QormUndoStack *stack = QormUndoStack::instance();
    d->batchAdding = true;
    // Emptied first, or the rows of an earlier import would be selected again at the end.
    d->batchAddedIDs.clear();
    // The table places the imported rows once, at the end, rather than one at a time.
    d->sortModel->beginBatch();
    const bool macro = kept.size() > 1;
    if (macro)
        stack->beginMacro(markers ? Panel::tr("Import Markers") : Panel::tr("Import Logs"));
    // Taken by value because the colour and thumbnail id are changed below, while the kept list is
    // const.
    for (Qorm::LogEntryData record : kept) {
        // Only markers get the default colour. A log entry without a colour goes in without one.
        if (markers && !record.color().isValid())
            record.setColor(Markers::defaultMarkerColor());
        bool replaced = false;
        if (options.replaceExisting) {
            for (const Qorm::LogEntryData &there : existing) {
                if (sameTimes(there, record) && replaceEntry(d, record))
                    replaced = true;
            }
        }
        // Counted once per record. A record whose replacement found no entry falls through and is
        // added.
        if (replaced) {
            ++counts.replaced;
            continue;
        }
        // The preview's picture belongs to no imported entry.
        record.setThumbnailID(QStringLiteral("_pending_"));
        stack->push(new QormCmdAddLog(LogListEntry(record)));
        ++counts.added;
    }
    if (macro)
        stack->endMacro();
    // Comes before the selection below, which maps model rows to table rows and needs the new rows
    // in their final places.
    d->sortModel->endBatch();
    d->batchAdding = false;

    QItemSelectionModel *selection = d->loggingTableView->selectionModel();
    selection->clearSelection();
    // Gathered first and selected in one call, so that listeners hear of one change for the new
    // rows rather than one for each.
    QItemSelection added;
    for (int id : qAsConst(d->batchAddedIDs)) {
        const QModelIndex shown = d->sortModel->mapFromSource(d->model->indexForEntry(id, ColumnIn));
        // A row the sort model does not show has no table index and is left out of the selection.
        if (shown.isValid())
            added.merge(QItemSelection(shown, shown), QItemSelectionModel::Select);
    }
    selection->select(added, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    tellCounts(d, counts, markers);
}

} // namespace

void Panel::importLogEntries(
    QList<Qorm::LogEntryData> entries, AssetIO::ImportOptions options, std::function<void()> done)
{
    // Nothing can be added here, yet done is called so that a caller waiting for the end is not
    // left hanging. It gets no sign that the import was refused.
    if (d->readOnly || !d->sequence) {
        if (done)
            done();
        return;
    }
    qCDebug(lcLibrary) << "entries:" << entries.size();
    // The braces fill WaitingImport by position, so their order must follow its fields. The
    // sequence goes along to let a later change of clip be noticed; the flag picks the titles and
    // the default colour.
    d->importWhenRead({d->sequence, entries, options, false, std::move(done)});
}

void Panel::importMarkers(
    QList<Qorm::OldCaptureMarker> markers, AssetIO::ImportOptions options, std::function<void()> done)
{
    if (d->readOnly || !d->sequence) {
        if (done)
            done();
        return;
    }
    qCDebug(lcLibrary) << "markers:" << markers.size();
    QList<Qorm::LogEntryData> records;
    // Only the time, comment and colour of a marker are carried over.
    for (const Qorm::OldCaptureMarker &marker : qAsConst(markers))
        records << Qorm::LogEntryData(marker.time(), marker.comment(), marker.color());
    d->importWhenRead({d->sequence, records, options, true, std::move(done)});
}

// Runs at once only if no other import waits, so a later one cannot overtake those queued before
// it.
void Panel::PanelPrivate::importWhenRead(WaitingImport import)
{
    // Matched against entries still being read (a clip just chosen shows none yet), the records
    // would all go in again beside those already there.
    if (waitingImports.isEmpty() && model->hasRead(singleSequenceList())) {
        importRecords(this, import.records, import.options, import.markers);
        if (import.done)
            import.done();
        return;
    }
    qCDebug(lcLibrary).noquote() << "the import waits for the entries of" << import.sequence->name();
    waitingImports << std::move(import);
    // The entries are read already and only the queue held this import back, so it asks for the
    // run itself.
    if (model->hasRead(singleSequenceList()))
        scheduleWaitingImports();
}

void Panel::PanelPrivate::scheduleWaitingImports()
{
    // Several requests before the event loop turns end in a single run.
    if (waitingImports.isEmpty() || waitingScheduled)
        return;
    waitingScheduled = true;
    // Queued so that a caller such as setSequence finishes its changes first. With this object as
    // context, Qt drops the call if the object is destroyed before then.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Reset before the run, so that a request made during it can schedule another.
            waitingScheduled = false;
            runWaitingImports();
        },
        Qt::QueuedConnection);
}

void Panel::PanelPrivate::runWaitingImports()
{
    // A box asked below turns the event loop, which may bring this here again.
    if (runningWaiting)
        return;
    runningWaiting = true;
    while (!waitingImports.isEmpty()) {
        const WaitingImport &first = waitingImports.first();
        const bool shown = first.sequence == sequence;
        // The first import that still has to wait stops the whole queue, which keeps the order
        // given. Those behind it wait too, even if their own sequence is no longer shown.
        if (shown && !readOnly && !model->hasRead(singleSequenceList()))
            break;
        // Taken off the list before anything is asked or called, since a box or a done may add
        // imports to it. The reference above must not be used after this.
        const WaitingImport import = waitingImports.takeFirst();
        // Three outcomes: the shown sequence gets the records, another sequence gets the warning,
        // and a read-only panel drops the import without a box.
        if (shown && !readOnly) {
            importRecords(this, import.records, import.options, import.markers);
        } else if (!readOnly) {
            ModalCalls::MessageBox box;
            box.icon = QMessageBox::Warning;
            box.title = import.markers ? Panel::tr("Import Markers") : Panel::tr("Import Logs");
            box.text = Panel::tr("Nothing was imported into %1: the log table showed another clip before its log "
                                 "entries were read.")
                           .arg(import.sequence->name());
            box.parent = tableGuard ? tableGuard->window() : nullptr;
            ModalCalls::orReal(modalCalls)->messageBox(box);
        }
        if (import.done)
            import.done();
    }
    runningWaiting = false;
}

void Panel::PanelPrivate::onFilesDropped(const QList<QUrl> &urls)
{
    qCDebug(lcLibrary) << "files dropped:" << urls;
    if (readOnly) {
        qCWarning(lcLibrary) << " - readonly. can't import";
        return;
    }
    if (!sequence && sequences.isEmpty()) {
        qCWarning(lcLibrary) << " - no clip/sequence. can't import";
        return;
    }
    // Several files at once, or one that is not local, are ignored without a message.
    if (urls.size() == 1 && urls.first().isLocalFile())
        doImport(urls.first().toLocalFile());
}

void Panel::PanelPrivate::onImport()
{
    qCDebug(lcLibrary) << "Import";
    doImport(QString());
}

void Panel::PanelPrivate::doImport(const QString &filePath)
{
    qCDebug(lcLibrary) << "Import";
    // What the user accepted could not be added: ask for no file then.
    if (readOnly || !sequence) {
        qCWarning(lcLibrary) << " - no single clip/sequence that takes edits. can't import";
        return;
    }
    const auto dialog = LoggingImportDialog::ask(modalCalls, AssetIO::ImportExportLogEntries, filePath);
    if (!dialog)
        return;
    owner->importLogEntries(dialog->entries(), dialog->importOptions());
}

void Panel::PanelPrivate::onExport()
{
    qCDebug(lcLibrary) << "LoggingPanel::Export";
    // The entries come in table order, so the export follows the sorting the user sees.
    const LogListEntryList selected = owner->currentEntryList();
    if (selected.isEmpty())
        return;
    QString baseName;
    QList<Qorm::LogEntryData> records;
    if (sequence && sequence->isValid()) {
        baseName = sequence->name();
        for (const LogListEntry &entry : selected)
            records << entry.data(sequence->logID());
    } else if (!sequences.isEmpty()) {
        baseName = QStringLiteral("capture");
        for (const LogListEntry &entry : selected)
            records << entry.data(-1);
    }
    auto dialog = std::make_unique<MetaDataExportDialog>();
    dialog->setModalCalls(modalCalls);
    // A sequence named A012 suggests A012_logentries; a list of several sequences suggests
    // capture_logentries.
    dialog->setExportBaseName(baseName + QStringLiteral("_logentries"));
    dialog->setLogEntries(records);
    dialog->init();
    ModalCalls::orReal(modalCalls)->exec(dialog.get());
}

} // namespace Logging
