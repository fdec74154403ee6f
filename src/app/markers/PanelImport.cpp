// The markers panel's drops, import and export.
#include "Panel.h"
#include "PanelPrivate.h"

#include "LibraryLogging.h"
#include "app/logging/LoggingImportDialog.h"
#include "interchange/assetio/ImportFilter.h"
#include "media/core/TimecodePeriod.h"
#include "model/markers/MarkerDefaults.h"
#include "model/markers/QormCmdAddSequenceMarker.h"
#include "model/undo/QormUndoStack.h"
#include "records/logentries/LogEntryData.h"
#include "ui/metadatadialogs/MetaDataExportDialog.h"
#include "ui/modal/ModalCalls.h"

#include <QCoreApplication>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QLabel>
#include <QScopeGuard>

#include <memory>

namespace Markers {

void Panel::PanelPrivate::onFilesDropped(const QList<QUrl> &urls)
{
    qCDebug(lcLibrary) << "files dropped:" << urls;
    if (readOnly) {
        qCWarning(lcLibrary) << " - readonly. can't import";
        return;
    }
    // Only a single local file is taken; several files at once or a remote address are ignored
    // without a message.
    if (sequence && urls.size() == 1 && urls.first().isLocalFile())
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
        qCWarning(lcLibrary) << " - no sequence that takes edits. can't import";
        return;
    }
    // No dialog back means there is nothing to import.
    const auto dialog = LoggingImportDialog::ask(modalCalls, AssetIO::ImportExportMarkers, filePath);
    if (!dialog)
        return;
    // The dialog reads log-entry records; a marker is the in point of one.
    QList<Qorm::OldCaptureMarker> markers;
    // Each record gives its in time, comment, colour and custom data.
    for (const Qorm::LogEntryData &record : dialog->entries()) {
        Qorm::OldCaptureMarker marker(record.inTime(), record.comment(), record.color());
        marker.setCustomData(record.customData());
        markers << marker;
    }
    panel->importMarkers(markers, dialog->importOptions());
}

void Panel::PanelPrivate::onExport()
{
    qCDebug(lcLibrary) << "MarkersPanel::Export";
    const MarkerListEntryList selected = currentEntryList();
    // Only selected markers are exported, so an empty selection opens no dialog.
    if (selected.isEmpty())
        return;
    QList<Qorm::LogEntryData> records;
    for (const MarkerListEntry &entry : selected) {
        Qorm::LogEntryData record(entry.time, entry.comment, entry.color);
        // Unmarked: the records are written to a file, not sent.
        record.setCustomData(entry.customData());
        records << record;
    }
    auto dialog = std::make_unique<MetaDataExportDialog>();
    dialog->setModalCalls(modalCalls);
    // A sequence named "Reel 1" gives the base name "Reel 1_markers".
    dialog->setExportBaseName((sequence ? sequence->name() : QString()) + QStringLiteral("_markers"));
    dialog->setLogEntries(records);
    dialog->init();
    ModalCalls::orReal(modalCalls)->exec(dialog.get());
}

void Panel::importMarkers(QList<Qorm::OldCaptureMarker> markers, AssetIO::ImportOptions options)
{
    if (d->readOnly || !d->sequence)
        return;
    // Matched against markers still being read, the imported ones would go in again beside
    // those already there.
    if (d->waitingImports.isEmpty() && !d->model->isLoading()) {
        d->importMarkerList(markers, options);
        return;
    }
    qCDebug(lcLibrary).noquote() << "the import waits for the markers of" << d->sequence->name();
    // The sequence is stored with the markers because another one may be shown by the time the
    // import runs.
    d->waitingImports << PanelPrivate::WaitingImport {d->sequence, markers, options};
    // During a load, its end schedules the queue. Here no load is running, so the queue has to be
    // scheduled directly.
    if (!d->model->isLoading())
        d->scheduleWaitingImports();
}

void Panel::PanelPrivate::scheduleWaitingImports()
{
    // One queued call empties the whole queue, so a second is not posted while one is pending.
    if (waitingImports.isEmpty() || waitingScheduled)
        return;
    waitingScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the run, so that an import arriving during it can schedule another
            // call.
            waitingScheduled = false;
            runWaitingImports();
        },
        Qt::QueuedConnection);
}

// Works through the queue from the front. An import for the shown sequence is carried out once its
// markers are loaded, one for another sequence is answered with a box, and while the panel is
// read-only entries are dropped silently.
void Panel::PanelPrivate::runWaitingImports()
{
    // A box asked below turns the event loop, which may bring this here again.
    if (runningWaiting)
        return;
    runningWaiting = true;
    while (!waitingImports.isEmpty()) {
        const bool shown = waitingImports.first().sequence == sequence;
        // The entry stays at the front of the queue; onLoadingChanged schedules this again when
        // the load ends.
        if (shown && !readOnly && model->isLoading())
            break;
        // Taken off the queue before anything else happens, as a box below can let new imports in.
        // The loop tests the queue afresh each time and picks those up too.
        const WaitingImport import = waitingImports.takeFirst();
        if (shown && !readOnly) {
            importMarkerList(import.markers, import.options);
        } else if (!readOnly) {
            ModalCalls::MessageBox box;
            box.icon = QMessageBox::Warning;
            box.title = QCoreApplication::translate("Markers::Panel", "Import Markers");
            box.text = QCoreApplication::translate("Markers::Panel",
                "Nothing was imported into %1: the markers table showed another sequence before its markers were read.")
                           .arg(import.sequence->name());
            box.parent = tableGuard ? tableGuard->window() : nullptr;
            ModalCalls::orReal(modalCalls)->messageBox(box);
        }
    }
    runningWaiting = false;
}

void Panel::PanelPrivate::importMarkerList(const QList<Qorm::OldCaptureMarker> &markers, AssetIO::ImportOptions options)
{
    qCDebug(lcLibrary) << "markers:" << markers.size();
    // Markers not read are not "none": the imported ones would go in beside those already there.
    if (model->readFailed()) {
        ModalCalls::MessageBox box;
        box.icon = QMessageBox::Warning;
        box.title = QCoreApplication::translate("Markers::Panel", "Import Markers");
        const QString nothing
            = QCoreApplication::translate("Markers::Panel", "Nothing was imported: import again once they are read.");
        // The note already says why the markers could not be read, so its text is put in front
        // when there is one.
        box.text
            = unreadNote && !unreadNote->text().isEmpty() ? unreadNote->text() + QLatin1Char(' ') + nothing : nothing;
        box.parent = tableGuard ? tableGuard->window() : nullptr;
        ModalCalls::orReal(modalCalls)->messageBox(box);
        return;
    }
    const QList<Qorm::OldCaptureMarker> existing = model->allEntries();
    const Media::TimecodePeriod period(sequence->timecodeStart(), sequence->timecodeEnd());
    AssetIO::ImportCounts counts;
    // Leaves out what the options, the existing markers or the sequence's period rule out, and
    // counts it for the message below.
    const QList<Qorm::OldCaptureMarker> kept
        = AssetIO::filterCaptureMarkers(markers, existing, options, period, &counts);
    counts.added = kept.size();
    // Left out, the markers are not in the table to show it: the user is told how many came.
    const auto tell = qScopeGuard([this, &counts] {
        if (!counts.anyLeftOut())
            return;
        ModalCalls::MessageBox box;
        box.icon = QMessageBox::Information;
        box.title = QCoreApplication::translate("Markers::Panel", "Import Markers");
        box.text = counts.text(true);
        box.parent = tableGuard ? tableGuard->window() : nullptr;
        ModalCalls::orReal(modalCalls)->messageBox(box);
    });
    if (kept.isEmpty())
        return;

    QormUndoStack *stack = QormUndoStack::instance();
    // While this is set, addEntry only records the new ids instead of placing and selecting each
    // marker.
    importing = true;
    importedIDs.clear();
    // Several markers become one undo step; a single command needs no bracket.
    const bool macro = kept.size() > 1;
    if (macro)
        stack->beginMacro(QCoreApplication::translate("Markers::Panel", "Import Markers"));
    // With the replace option a marker already at an imported time is kept: the imported one
    // joins it, and nothing the user placed is lost.
    for (const Qorm::OldCaptureMarker &marker : kept) {
        MarkerListEntry entry(marker);
        // A marker that came without a usable colour gets the default one.
        if (!entry.color.isValid())
            entry.color = defaultMarkerColor();
        // Running the command leads back to addEntry, which fills importedIDs; hence the list is
        // cleared before the loop and read after it.
        stack->push(new QormCmdAddSequenceMarker(entry));
    }
    if (macro)
        stack->endMacro();
    importing = false;

    QItemSelectionModel *selection = loggingTableView->selectionModel();
    selection->clearSelection();
    QItemSelection added;
    for (int id : qAsConst(importedIDs)) {
        // Mapped after the last marker is in, since each addition may shift the sorted rows. Ids
        // with no row in the table are skipped.
        const QModelIndex shown = sortModel->mapFromSource(model->indexForEntry(id, MarkersModel::ColumnTime));
        if (shown.isValid())
            added.merge(QItemSelection(shown, shown), QItemSelectionModel::Select);
    }
    // One call selects the lot, so the new markers are announced together rather than one by one.
    // The Rows flag widens each single time cell to its whole row.
    selection->select(added, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

} // namespace Markers
