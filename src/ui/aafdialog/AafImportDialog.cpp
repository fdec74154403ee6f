/*
 * Leads an AAF file from reading through a summary with ticks to the writing of its records. A
 * thread parses the file, a worker links its clips to known ones, and showSummary() draws the
 * tree. OK then turns records, options and ticks into an ImportPlan on the GUI thread, which
 * another worker carries out. The item tables tie rows to parsed records by address, so they are
 * of use only while aafData lives. stage, building, importing and buildSerial decide which step
 * may run and which late answer still counts.
 */
#include "ui/aafdialog/AafImportDialog.h"

#include "LibraryLogging.h"
#include "database/core/Field.h"
#include "model/assets/Thumbnail.h"
#include "model/users/User.h"
#include "ui/aafdialog/AafClipImport.h"
#include "ui/aafdialog/AafImportDialogPrivate.h"
#include "ui/aafdialog/AafImportRun.h"
#include "ui/aafdialog/AafImportThreadRemote.h"
#include "ui/aafdialog/ProgressUpdater.h"
#include "ui/modal/ModalCalls.h"
#include "util/core/CheckedConnect.h"
#include "util/images/UtilPixmap.h"
#include "util/settings/Settings.h"
#include "util/thread/BackgroundCall.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QHeaderView>
#include <QPixmap>
#include <QSet>
#include <QTimer>

namespace {

using Private = AafImportDialog::AafImportDialogPrivate;

// Reading and saving both build their keys here, so an option's name must be the same in
// readOptions() and saveOptions() to survive a restart.
Settings::Key optionKey(const char *key)
{
    return Settings::Key("aafimport", Settings::Key::Reset) + Settings::Key(key, Settings::Key::Reset);
}

bool storedOption(const char *key, bool defaultValue)
{
    return Settings::instance()->value(optionKey(key), defaultValue).toBool();
}

QStandardItem *textItem(const QString &text)
{
    auto *item = new QStandardItem(text);
    item->setEditable(false);
    return item;
}

// Rows start ticked, so the summary offers everything for import until the user takes something
// out; restoreTicks() then puts back what was unticked before a rebuild.
QStandardItem *checkedItem(const QString &text)
{
    QStandardItem *item = textItem(text);
    item->setCheckable(true);
    item->setCheckState(Qt::Checked);
    return item;
}

// Must be lower case, as metadataRow() looks up key.toLower(). The list steers only the "no
// matching custom field" note; what is written is decided by the field lookup in
// applyClipMetadata() and applySubClipComments().
const QStringList standardKeys = {QStringLiteral("clipname"), QStringLiteral("project"), QStringLiteral("project_id"),
    QStringLiteral("project_folder_id"), QStringLiteral("scene"), QStringLiteral("take"), QStringLiteral("keywords"),
    QStringLiteral("comments"), QStringLiteral("comment"), QStringLiteral("thumbnail"), QStringLiteral("in"),
    QStringLiteral("out"), QStringLiteral("tape"), QStringLiteral("custom")};

} // namespace

AafImportDialog::AafImportDialogPrivate::AafImportDialogPrivate(AafImportDialog *dialog)
    : QObject(dialog)
    , dialog(dialog)
    , client(User::current().credentials())
    , lookups(std::make_shared<AafImport::RelinkLookups>())
{
    // Both makers capture a copy of the credentials and not this, so a worker may call them after
    // the dialog is gone. Each call makes a new client, which keeps the workers off the client
    // member that belongs to this object.
    const Credentials credentials = User::current().credentials();
    makeWorkerClient = [credentials] {
        auto worker = std::make_unique<Metadata::JSONClient>(credentials);
        worker->setSendOrigin(false);
        return worker;
    };
    makeSearchClient = [credentials] { return std::make_unique<Search::JSONClient>(credentials); };
    client.setSendOrigin(false);
    ui.setupUi(dialog);
    // Shared because the import's worker holds it as well and may outlive the dialog; the
    // destructor then cuts it off from the bar with letGo().
    progress = std::make_shared<AafImport::ImportProgress>(ui.progressBar);
    ui.progressBar->hide();
    ui.cancel_button->setText(tr("Cancel"));
    ui.progress_label->clear();
    // Both buttons stay off until the reading has ended: buildModel() turns Cancel on, and OK has
    // to wait for showSummary().
    ui.ok_button->setEnabled(false);
    ui.cancel_button->setEnabled(false);
    readOptions();

    checked_connect(ui.ok_button, SIGNAL(clicked(bool)), this, SLOT(onOK()));
    checked_connect(ui.cancel_button, SIGNAL(clicked(bool)), this, SLOT(onCancel()));
    checked_connect(ui.newfolder_checkBox, SIGNAL(clicked(bool)), this, SLOT(onNewFolderClicked(bool)));
    // These boxes change what the summary lists or how clips are linked, so a click rebuilds it.
    // clicked() is not emitted by setChecked(), so restoring the stored options starts no build.
    for (QCheckBox *box : {ui.showClipsCheckBox, ui.showLogEntriesCheckBox, ui.showSequencesCheckBox,
             ui.showMarkersCheckBox, ui.showMetadataCheckBox, ui.relinkToMasterCheckBox, ui.relinkOnClipnameCheckBox,
             ui.relinkOnFilenameCheckBox})
        checked_connect(box, SIGNAL(clicked(bool)), this, SLOT(onViewOptionChanged(bool)));
}

AafImportDialog::AafImportDialogPrivate::~AafImportDialogPrivate()
{
    // The import's writes may go on: what they report from here on reaches nothing.
    progress->letGo();
    delete aafData;
    aafData = nullptr;
    delete progressUpdater;
    progressUpdater = nullptr;
    if (readThread) {
        // Closed during the reading: the thread ends on its own, then deletes itself and its
        // reading on the GUI thread.
        AafImportThreadRemote *thread = readThread;
        readThread = nullptr;
        // Without this the end of the thread would still call onFileParseFinished() on an object
        // being destroyed.
        thread->disconnect(this);
        // A thread that has finished emits finished() no more, so it is deleted at once. A running
        // QThread must not be deleted, so that one is left to delete itself later.
        if (thread->isFinished())
            delete thread;
        else
            QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    }
    // The tree view lets go of the model before it goes.
    ui.summary_treeView->setModel(nullptr);
}

void AafImportDialog::AafImportDialogPrivate::readOptions()
{
    // Each pair of radio buttons is stored as one flag for its append button; false selects
    // replace. Both buttons are set so that the pair agrees whatever the form had before.
    const bool appendMarkers = storedOption("appendmarkers", true);
    ui.append_radioButton->setChecked(appendMarkers);
    ui.replace_radioButton->setChecked(!appendMarkers);
    const bool appendLogs = storedOption("appendlogs", true);
    ui.logappend_radioButton->setChecked(appendLogs);
    ui.logreplace_radioButton->setChecked(!appendLogs);
    ui.addToClipCheckBox->setChecked(storedOption("addmarkersclips", true));
    ui.addToSeqCheckBox->setChecked(storedOption("addmarkersseqs", true));
    ui.showClipsCheckBox->setChecked(storedOption("showclips", true));
    ui.showMarkersCheckBox->setChecked(storedOption("showmarkers", true));
    ui.showMetadataCheckBox->setChecked(storedOption("showmetadata", true));
    ui.showSequencesCheckBox->setChecked(storedOption("showsequences", true));
    ui.showLogEntriesCheckBox->setChecked(storedOption("showlogentries", true));
    ui.relinkToMasterCheckBox->setChecked(storedOption("relink", false));
    ui.relinkOnClipnameCheckBox->setChecked(storedOption("relink-on-clipname", false));
    // The two matching options can be clicked only while relinking is on. Locking them leaves
    // their ticks alone, so the stored choice is still there when relinking is turned on again.
    ui.relinkOnClipnameCheckBox->setEnabled(ui.relinkToMasterCheckBox->isChecked());
    ui.relinkOnFilenameCheckBox->setChecked(storedOption("relink-on-filename", false));
    ui.relinkOnFilenameCheckBox->setEnabled(ui.relinkToMasterCheckBox->isChecked());
    // Hidden, but still loaded here and written back by saveOptions(), so the stored value passes
    // through unchanged.
    ui.relinkOnFilenameCheckBox->hide();
}

// Called only when the button reads "Done", after an import that succeeded or failed; Cancel
// leaves the stored options as they were.
void AafImportDialog::AafImportDialogPrivate::saveOptions()
{
    Settings *settings = Settings::instance();
    settings->setValue(optionKey("appendmarkers"), ui.append_radioButton->isChecked());
    settings->setValue(optionKey("appendlogs"), ui.logappend_radioButton->isChecked());
    settings->setValue(optionKey("addmarkersclips"), ui.addToClipCheckBox->isChecked());
    settings->setValue(optionKey("addmarkersseqs"), ui.addToSeqCheckBox->isChecked());
    settings->setValue(optionKey("showclips"), ui.showClipsCheckBox->isChecked());
    settings->setValue(optionKey("showmarkers"), ui.showMarkersCheckBox->isChecked());
    settings->setValue(optionKey("showmetadata"), ui.showMetadataCheckBox->isChecked());
    settings->setValue(optionKey("showlogentries"), ui.showLogEntriesCheckBox->isChecked());
    settings->setValue(optionKey("showsequences"), ui.showSequencesCheckBox->isChecked());
    settings->setValue(optionKey("relink"), ui.relinkToMasterCheckBox->isChecked());
    settings->setValue(optionKey("relink-on-clipname"), ui.relinkOnClipnameCheckBox->isChecked());
    settings->setValue(optionKey("relink-on-filename"), ui.relinkOnFilenameCheckBox->isChecked());
}

// A null clip and a clip without a link both give a default record, so callers need just one
// isValid() test for the two cases.
Qorm::ClipData AafImportDialog::AafImportDialogPrivate::linkedClip(const AafQormClip *clip) const
{
    if (!clip)
        return Qorm::ClipData();
    return linkedClips.value(clip->mobId);
}

Media::Timecode AafImportDialog::AafImportDialogPrivate::zero() const
{
    return Media::Timecode(0, 0, 0, 0, aafData ? aafData->getEditRate() : Media::FrameRate());
}

// Links and start timecodes are separate tables: a linked clip without an entry here starts at
// zero in the AAF's edit rate, and so does a null clip. Without parsed data there is no edit rate
// to use, and a default timecode comes back.
Media::Timecode AafImportDialog::AafImportDialogPrivate::clipStartTimecode(const AafQormClip *clip) const
{
    if (!aafData)
        return Media::Timecode();
    if (clip) {
        const auto entry = linkedClipStartTimecodes.constFind(clip->mobId);
        if (entry != linkedClipStartTimecodes.cend())
            return entry.value();
    }
    return zero();
}

void AafImportDialog::AafImportDialogPrivate::onNewFolderClicked(bool enabled)
{
    ui.folder_lineEdit->setEnabled(enabled);
}

void AafImportDialog::AafImportDialogPrivate::onViewOptionChanged(bool)
{
    // After OK the summary is what the import took its choices from: it stays as it is.
    if (!aafData || stage != FileSet)
        return;
    ui.relinkOnClipnameCheckBox->setEnabled(ui.relinkToMasterCheckBox->isChecked());
    ui.relinkOnFilenameCheckBox->setEnabled(ui.relinkToMasterCheckBox->isChecked());
    buildModel();
}

void AafImportDialog::AafImportDialogPrivate::onOpenFileAndParse()
{
    ui.progressBar->setRange(0, 100);
    ui.progressBar->setValue(0);
    ui.progressBar->show();
    if (aafFile.isEmpty())
        return;
    // The thread has no parent: it belongs to this object until onFileParseFinished() deletes it
    // or the destructor lets it go. It is connected before it starts, so that even a very short
    // reading cannot end unnoticed.
    readThread = new AafImportThreadRemote(aafFile);
    checked_connect(readThread, SIGNAL(finished()), this, SLOT(onFileParseFinished()));
    readThread->start(QThread::InheritPriority);
}

void AafImportDialog::AafImportDialogPrivate::onFileParseFinished()
{
    ui.ok_button->setText(tr("Import"));
    if (readThread) {
        delete aafData;
        aafData = readThread->takeResult();
        // The remembered answers belong to the previous reading; dropping them makes the next
        // build start a new set.
        remembered.reset();
        // finished() is emitted shortly before the thread has really ended. wait() closes that
        // gap, and only then may the QThread be deleted.
        readThread->wait();
        delete readThread;
        readThread = nullptr;
    }
    // Also called when the reading gave nothing, since buildModel() is what reports the failure.
    buildModel();
}

namespace {

// Stores the state of each checkable row under its record's address, the unticked ones too. Rows
// that cannot be ticked carry a fixed state, so there is nothing to keep for them.
template<typename Key>
void keepTable(QMap<QPair<const void *, QString>, int> &kept, const QMap<Key, QStandardItem *> &items,
    const QString &key = QString())
{
    for (auto item = items.cbegin(); item != items.cend(); ++item) {
        if (item.value()->isCheckable())
            kept.insert({item.key(), key}, item.value()->checkState());
    }
}

// Works from the new rows: one without a kept tick stays as it was built, and a kept tick whose
// row is gone is passed over. A row that is no longer checkable, such as a clip that lost its
// link, is left alone.
template<typename Key>
void restoreTable(const QMap<QPair<const void *, QString>, int> &kept, const QMap<Key, QStandardItem *> &items,
    const QString &key = QString())
{
    for (auto item = items.cbegin(); item != items.cend(); ++item) {
        const auto tick = kept.constFind({item.key(), key});
        if (tick != kept.cend() && item.value()->isCheckable())
            item.value()->setCheckState(Qt::CheckState(tick.value()));
    }
}

} // namespace

// Saves the user's ticks across a rebuild. buildModel() must call it before it clears the tables,
// as the ticks live only in the rows. The section name is part of the key because one subclip's
// address stands in two tables, for its own row and for the row of its clip.
void AafImportDialog::AafImportDialogPrivate::keepTicks()
{
    // A build still under way has emptied the tables: the ticks kept before it stay.
    if (building || !summaryModel)
        return;
    keptTicks.clear();
    keepTable(keptTicks[QStringLiteral("sequences")], sequenceItems);
    keepTable(keptTicks[QStringLiteral("subclips")], subClipItems);
    keepTable(keptTicks[QStringLiteral("subclipclips")], subClipClipItems);
    keepTable(keptTicks[QStringLiteral("clips")], clipItems);
    keepTable(keptTicks[QStringLiteral("markers")], markerGroupItems);
    // Metadata ticks need the address and the key text together: "Scene" under one clip and
    // "Scene" under another are separate choices.
    for (auto clip = clipMetadataItems.cbegin(); clip != clipMetadataItems.cend(); ++clip) {
        for (auto item = clip.value().cbegin(); item != clip.value().cend(); ++item) {
            if (item.value()->isCheckable())
                keptTicks[QStringLiteral("metadata")].insert({clip.key(), item.key()}, item.value()->checkState());
        }
    }
    for (auto subClip = subClipCommentItems.cbegin(); subClip != subClipCommentItems.cend(); ++subClip) {
        for (auto item = subClip.value().cbegin(); item != subClip.value().cend(); ++item) {
            if (item.value()->isCheckable())
                keptTicks[QStringLiteral("comments")].insert({subClip.key(), item.key()}, item.value()->checkState());
        }
    }
}

// Puts the kept ticks on the rows of a new summary, once the tables have been filled. value()
// gives an empty table for a section that kept nothing, so such a section needs no test.
void AafImportDialog::AafImportDialogPrivate::restoreTicks()
{
    restoreTable(keptTicks.value(QStringLiteral("sequences")), sequenceItems);
    restoreTable(keptTicks.value(QStringLiteral("subclips")), subClipItems);
    restoreTable(keptTicks.value(QStringLiteral("subclipclips")), subClipClipItems);
    restoreTable(keptTicks.value(QStringLiteral("clips")), clipItems);
    restoreTable(keptTicks.value(QStringLiteral("markers")), markerGroupItems);
    const auto metadata = keptTicks.value(QStringLiteral("metadata"));
    for (auto clip = clipMetadataItems.cbegin(); clip != clipMetadataItems.cend(); ++clip) {
        for (auto item = clip.value().cbegin(); item != clip.value().cend(); ++item) {
            const auto tick = metadata.constFind({clip.key(), item.key()});
            if (tick != metadata.cend() && item.value()->isCheckable())
                item.value()->setCheckState(Qt::CheckState(tick.value()));
        }
    }
    const auto comments = keptTicks.value(QStringLiteral("comments"));
    for (auto subClip = subClipCommentItems.cbegin(); subClip != subClipCommentItems.cend(); ++subClip) {
        for (auto item = subClip.value().cbegin(); item != subClip.value().cend(); ++item) {
            const auto tick = comments.constFind({subClip.key(), item.key()});
            if (tick != comments.cend() && item.value()->isCheckable())
                item.value()->setCheckState(Qt::CheckState(tick.value()));
        }
    }
    // The ticks serve one summary; the next keepTicks() reads them from the new rows.
    keptTicks.clear();
}

void AafImportDialog::AafImportDialogPrivate::buildModel()
{
    // Once the import has started, the tables are what its choices are read from, so they must not
    // be emptied.
    if (stage == ImportStarted)
        return;
    keepTicks();
    // Clearing drops pointers only: the rows belong to summaryModel, which stays on view,
    // disabled, until showSummary() replaces it.
    linkedClips.clear();
    linkedClipStartTimecodes.clear();
    relinkModes.clear();
    clipItems.clear();
    clipMetadataItems.clear();
    subClipItems.clear();
    subClipClipItems.clear();
    subClipCommentItems.clear();
    sequenceItems.clear();
    markerGroupItems.clear();
    if (!aafData) {
        qCWarning(lcLibrary) << "No data returned from Aaf Parser";
        // Else the dialog shows only the path, with nothing to import and no reason why.
        ui.progress_label->setText(tr("Reading of %1 failed: %2").arg(aafFile, tr("No data returned from Aaf Parser")));
        ui.ok_button->setEnabled(false);
        ui.cancel_button->setEnabled(true);
        return;
    }
    // The lookups wait on the database and the metadata service: they run on a worker, and the
    // summary comes when they are done. Until then nothing can be imported.
    const int serial = ++buildSerial;
    building = true;
    ui.ok_button->setEnabled(false);
    ui.cancel_button->setEnabled(true);
    ui.summary_treeView->setEnabled(false);
    const QList<AafImport::RelinkInput> inputs = AafImport::relinkInputs(*aafData);
    // Widgets may be read on the GUI thread only, so the options are copied out before the worker
    // starts. A locked clip name box is still read as ticked; relinkToMaster travels with it.
    AafImport::RelinkOptions options;
    options.relinkToMaster = ui.relinkToMasterCheckBox->isChecked();
    options.relinkOnClipname = ui.relinkOnClipnameCheckBox->isChecked();
    // The answers of one reading's lookups serve every rebuild of its summary.
    if (!remembered)
        remembered = std::make_shared<AafImport::RememberedLookups>(lookups);
    // The worker captures this copy of the pointer, so the lookups live to the end of its run even
    // if the dialog closes first.
    const std::shared_ptr<AafImport::RelinkLookups> relinkLookups = remembered;
    Thread::runInBackground(
        this,
        [inputs, options, relinkLookups, makeClient = makeWorkerClient] {
            // Runs on the worker and captures no this: what it needs comes in by value, and it
            // hands everything back in the BuildResult.
            const std::unique_ptr<Metadata::JSONClient> client = makeClient();
            Metadata::JSONClient &worker = *client;
            BuildResult result;
            result.customFields = worker.allCustomMetaDataFields();
            result.tables = AafImport::relinkClips(inputs, options, *relinkLookups, worker);
            for (const Qorm::ClipData &link : qAsConst(result.tables.linkedClips)) {
                const QString thumbnail = link.assetData().thumbnailID();
                // Clips that share a thumbnail fetch it once. The pictures stay QImage here
                // because QPixmap belongs to the GUI thread, where thumbnailIcon() converts them.
                if (link.isValid() && !thumbnail.isEmpty() && !result.thumbnails.contains(thumbnail))
                    result.thumbnails.insert(thumbnail, worker.getThumbnailImage(thumbnail));
            }
            return result;
        },
        [this, serial](const BuildResult &result) {
            // onCancel() raises the serial as well, so an answer that comes after it ends here
            // instead of reading deleted records.
            if (serial != buildSerial || !aafData)
                return;
            building = false;
            showSummary(result);
        });
}

void AafImportDialog::AafImportDialogPrivate::showSummary(const BuildResult &result)
{
    // The members are filled before any row is made, as clipRow(), metadataRow() and the other
    // helpers read them rather than the result.
    customFields = result.customFields;
    linkedClips = result.tables.linkedClips;
    relinkModes = result.tables.relinkModes;
    linkedClipStartTimecodes = result.tables.linkedClipStartTimecodes;
    thumbnails = result.thumbnails;

    const bool relinking = ui.relinkToMasterCheckBox->isChecked();
    // The fourth column holds the relink box that clipRow() adds under the same condition. The
    // model is built aside and shown only when it is complete.
    auto model = std::make_unique<QStandardItemModel>(0, relinking ? 4 : 3);
    QStandardItem *root = model->invisibleRootItem();
    root->appendRow(textItem(tr("Edit Rate %1").arg(aafData->getEditRate().toString())));
    bool decorated = false;
    bool lastHadEntry = true;

    const QList<AafQormSubClip *> subClips = aafData->getSubClips();
    if (ui.showLogEntriesCheckBox->isChecked() && !subClips.isEmpty()) {
        QStandardItem *section = textItem(tr("Sub Clips"));
        root->appendRow(section);
        for (const AafQormSubClip *subClip : subClips) {
            if (!subClip->clip)
                continue;
            bool hasEntry = false;
            // Each subclip gets a clip row of its own, so a clip with two subclips is listed twice
            // in this section.
            const QList<QStandardItem *> row = clipRow(subClip->clip, &hasEntry);
            decorated = true;
            lastHadEntry = hasEntry;
            // Only rows of linked clips go into this table. onImportToQorm() requires an entry
            // here, which keeps subclips of unlinked clips out of the import.
            if (hasEntry)
                subClipClipItems.insert(subClip, row.first());
            section->appendRow(row);
            const Media::Timecode base
                = linkedClip(subClip->clip).isValid() ? clipStartTimecode(subClip->clip) : zero();
            const Media::Timecode start = AafImport::offsetTimecode(base, subClip->startTime, aafData->getEditRate());
            // The end is counted from the start, not from the base: a startTime of 100 with a
            // length of 50 ends 150 after the base.
            const Media::Timecode end = AafImport::offsetTimecode(start, subClip->length, aafData->getEditRate());
            QStandardItem *subClipItem = checkedItem(tr("%1 Start %2 End %3")
                                                         .arg(subClip->name, start.toString(Media::Timecode::Format(0)),
                                                             end.toString(Media::Timecode::Format(0))));
            subClipItems.insert(subClip, subClipItem);
            row.first()->appendRow(subClipItem);
            addSubClipComments(subClip, subClipItem);
        }
    }

    const QMap<QString, AafSeqComponents *> sequences = aafData->getSequences();
    if (ui.showSequencesCheckBox->isChecked() && !sequences.isEmpty()) {
        const QIcon sequenceIcon(
            MediaMetaData::Thumbnail::scaleForIcon(QPixmap(QStringLiteral(":/sequences/sequence_empty"))));
        QStandardItem *section = textItem(tr("Sequences"));
        root->appendRow(section);
        for (auto sequence = sequences.cbegin(); sequence != sequences.cend(); ++sequence) {
            QStandardItem *sequenceItem = checkedItem(sequence.value()->name);
            sequenceItem->setIcon(sequenceIcon);
            sequenceItems.insert(sequence.value(), sequenceItem);
            section->appendRow(sequenceItem);
            // The clips of every component are listed here, while the import takes only the
            // component with the most clips.
            for (const AafQormData::AafSeqComponent *component : sequence.value()->components) {
                for (const AafQormSubClip *subClip : component->clips) {
                    if (!subClip->clip)
                        continue;
                    const Qorm::ClipData link = linkedClip(subClip->clip);
                    const Media::Timecode base = link.isValid() ? clipStartTimecode(subClip->clip) : zero();
                    const Media::Timecode start
                        = AafImport::offsetTimecode(base, subClip->startTime, aafData->getEditRate());
                    const Media::Timecode length
                        = AafImport::offsetTimecode(zero(), subClip->length, aafData->getEditRate());
                    // The name is the third argument although it comes first in the text. All
                    // three go in with one arg() call, so a percent sign in a clip's name is not
                    // taken for a place to fill.
                    QStandardItem *componentItem
                        = textItem(tr("%3 Start Time %1 Length %2")
                                       .arg(start.toString(Media::Timecode::Format(0)),
                                           length.toString(Media::Timecode::Format(0)), subClip->clip->name));
                    componentItem->setSizeHint(QSize(30, 30));
                    componentItem->setIcon(thumbnailIcon(link));
                    sequenceItem->appendRow(componentItem);
                    if (!link.isValid())
                        componentItem->setForeground(Qt::red);
                    else
                        addClipMetadataAndMarkers(subClip->clip, componentItem, link);
                }
            }
            const QList<AafQormMarker *> markers = aafData->getMarkers(sequence.key());
            if (ui.showMarkersCheckBox->isChecked() && !markers.isEmpty()) {
                QStandardItem *group = checkedItem(tr("Markers"));
                // A whole marker group has one tick, filed under the address of its first marker;
                // that is why the list must not be empty. Sequence markers count from zero, having
                // no clip start to add.
                markerGroupItems.insert(markers.first(), group);
                sequenceItem->appendRow(group);
                for (const AafQormMarker *marker : markers)
                    group->appendRow(markerItem(
                        marker, AafImport::offsetTimecode(zero(), marker->position, aafData->getEditRate())));
            }
        }
    }

    if (ui.showClipsCheckBox->isChecked()) {
        QStandardItem *section = textItem(tr("Clips"));
        root->appendRow(section);
        for (const AafQormClip *clip : aafData->getClips()) {
            bool hasEntry = false;
            const QList<QStandardItem *> row = clipRow(clip, &hasEntry);
            decorated = true;
            lastHadEntry = hasEntry;
            if (hasEntry)
                clipItems.insert(clip, row.first());
            section->appendRow(row);
            addClipMetadataAndMarkers(clip, row.first(), Qorm::ClipData());
        }
    }

    ui.ok_button->setEnabled(!decorated || lastHadEntry);
    // Done while the view does not know the model yet, so it shows the user's earlier choices from
    // the start.
    restoreTicks();
    // The view changes over first; the assignment after it destroys the old model, which the view
    // must not be using any more.
    ui.summary_treeView->setModel(model.get());
    summaryModel = std::move(model);
    ui.summary_treeView->setEnabled(true);
    ui.cancel_button->setEnabled(true);
    QHeaderView *header = ui.summary_treeView->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < summaryModel->columnCount(); ++column)
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    ui.summary_treeView->expandAll();
}

// Builds the cells in the order of the model's columns: three, or four with relinking on. They
// have no owner until the caller appends the row, so each row returned must be appended.
QList<QStandardItem *> AafImportDialog::AafImportDialogPrivate::clipRow(const AafQormClip *clip, bool *hasEntry)
{
    QStandardItem *name = textItem(tr("%1 ( mobID = %2 )").arg(clip->name, clip->sourceMobId));
    name->setSizeHint(QSize(30, 30));
    *hasEntry = decorateClipItem(clip, name);
    QList<QStandardItem *> row {name, textItem(frameSizeText(clip)), textItem(encodingText(clip))};
    if (ui.relinkToMasterCheckBox->isChecked())
        row << relinkItem(clip);
    return row;
}

QIcon AafImportDialog::AafImportDialogPrivate::thumbnailIcon(const Qorm::ClipData &link) const
{
    const QImage image = thumbnails.value(link.assetData().thumbnailID());
    const QPixmap picture = MediaMetaData::Thumbnail::scaleForIcon(QPixmap::fromImage(image));
    return QIcon(MediaMetaData::Thumbnail::addStatusIcons(picture, int(link.status()), QColor(), false, false, 0));
}

// Returns whether the clip is linked, which also decides whether its row can be ticked and enters
// the callers' tables. An unlinked clip turns red and lists its tracks' locators below it, showing
// which media was looked for.
bool AafImportDialog::AafImportDialogPrivate::decorateClipItem(const AafQormClip *clip, QStandardItem *item)
{
    const auto entry = linkedClips.constFind(clip->mobId);
    if (entry != linkedClips.cend()) {
        item->setCheckable(true);
        item->setCheckState(Qt::Checked);
        item->setIcon(thumbnailIcon(entry.value()));
        return true;
    }
    item->setForeground(Qt::red);
    for (const AafQormData::AafQormTrack *track : clip->tracks) {
        for (const QString &locator : track->locators) {
            QStandardItem *locatorItem = textItem(locator);
            locatorItem->setForeground(Qt::red);
            item->appendRow(locatorItem);
        }
    }
    return false;
}

QString AafImportDialog::AafImportDialogPrivate::frameSizeText(const AafQormClip *clip) const
{
    const auto entry = linkedClips.constFind(clip->mobId);
    // Only the first video essence is shown; a linked clip without video leaves the cell empty,
    // just like an unlinked one.
    if (entry == linkedClips.cend() || entry.value().videoEssence().isEmpty())
        return QString();
    const Media::FrameSize size = entry.value().videoEssence().first().frameSize();
    return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
}

QString AafImportDialog::AafImportDialogPrivate::encodingText(const AafQormClip *clip) const
{
    const auto entry = linkedClips.constFind(clip->mobId);
    if (entry == linkedClips.cend() || entry.value().videoEssence().isEmpty())
        return QString();
    return entry.value().videoEssence().first().encoding().userName();
}

QStandardItem *AafImportDialog::AafImportDialogPrivate::relinkItem(const AafQormClip *clip) const
{
    QStandardItem *item = textItem(QString());
    item->setCheckable(false);
    const auto mode = relinkModes.constFind(clip->mobId);
    // A value for the check state role makes the view draw a box even though the item is not
    // checkable, so the user sees the state but cannot change it. Being in relinkModes at all
    // means relinked; the mode only fills the tool tip.
    item->setData(mode != relinkModes.cend() ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    if (mode != relinkModes.cend())
        item->setToolTip(tr("Relinked by matching %1").arg(relinkModeToText(mode.value())));
    return item;
}

QStandardItem *AafImportDialog::AafImportDialogPrivate::markerItem(
    const AafQormMarker *marker, const Media::Timecode &time) const
{
    QString text = time.toString(Media::Timecode::Format(0));
    if (!marker->comment.isEmpty())
        text += QStringLiteral(" \"%1\"").arg(marker->comment);
    QStandardItem *item = textItem(text);
    const QPixmap handle = MediaMetaData::Thumbnail::scaleForIcon(QPixmap(QStringLiteral(":/style/marker-handle")));
    item->setIcon(QIcon(UtilPixmap::colorize(handle, marker->color, 1.0)));
    return item;
}

// Callers pass 0 for the metadata of clips and 1 for the comments of subclips.
QStringList AafImportDialog::AafImportDialogPrivate::customFieldNames(int extends) const
{
    QStringList names;
    for (const Qorm::CustomMetaDataFieldData &field : qAsConst(customFields)) {
        if (field.extends() == extends)
            names << field.name();
    }
    return names;
}

// Custom field names must match exactly, standard names in any case: "SCENE" is accepted through
// standardKeys, but "mood" does not match a custom field called "Mood".
QList<QStandardItem *> AafImportDialog::AafImportDialogPrivate::metadataRow(
    const QString &key, const QString &value, const QStringList &known) const
{
    QStandardItem *item = checkedItem(QStringLiteral("%1 = %2").arg(key, value));
    QList<QStandardItem *> row {item};
    // A key no custom field or standard field takes is shown, ticked and fixed, with the reason.
    if (!known.contains(key) && !standardKeys.contains(key.toLower())) {
        item->setCheckable(false);
        // Setting the role keeps the tick visible after setCheckable(false). included() reads that
        // same role, so a fixed row counts as chosen when the import asks.
        item->setData(Qt::Checked, Qt::CheckStateRole);
        QStandardItem *note = textItem(tr("no matching custom field"));
        note->setForeground(Qt::red);
        // The empty cell moves the note into the third column.
        row << textItem(QString()) << note;
    }
    return row;
}

void AafImportDialog::AafImportDialogPrivate::addClipMetadataAndMarkers(
    const AafQormClip *clip, QStandardItem *parent, const Qorm::ClipData &link)
{
    if (ui.showMetadataCheckBox->isChecked() && !clip->metadata.isEmpty()) {
        const QStringList known = customFieldNames(0);
        QStandardItem *group = textItem(tr("Metadata"));
        parent->appendRow(group);
        // The table is shared by all places where this clip appears, so each key gets one row and
        // one tick. A clip used twice in the sequences shows its metadata at the first place only.
        QMap<QString, QStandardItem *> &items = clipMetadataItems[clip];
        for (auto value = clip->metadata.cbegin(); value != clip->metadata.cend(); ++value) {
            if (items.contains(value.key()))
                continue;
            const QList<QStandardItem *> row = metadataRow(value.key(), value.value(), known);
            items.insert(value.key(), row.first());
            group->appendRow(row);
        }
        // All keys may have been listed elsewhere already; the heading would then stand there with
        // nothing below it. removeRow() also deletes the item, so group must not be used
        // afterwards.
        if (group->rowCount() == 0)
            parent->removeRow(group->row());
    }
    if (ui.showMarkersCheckBox->isChecked()) {
        // Markers are filed under the source mob id, whereas links, start timecodes and relink
        // modes go by mobId. The two ids must not be swapped.
        const QList<AafQormMarker *> markers = aafData->getMarkers(clip->sourceMobId);
        // The first marker stands for the group here too: markers already shown at another place
        // are not listed again, which leaves a single tick to ask.
        if (!markers.isEmpty() && !markerGroupItems.contains(markers.first())) {
            QStandardItem *group = checkedItem(tr("Markers"));
            parent->appendRow(group);
            markerGroupItems.insert(markers.first(), group);
            const Media::Timecode base = link.isValid() ? clipStartTimecode(clip) : zero();
            for (const AafQormMarker *marker : markers)
                group->appendRow(
                    markerItem(marker, AafImport::offsetTimecode(base, marker->position, aafData->getEditRate())));
        }
    }
}

void AafImportDialog::AafImportDialogPrivate::addSubClipComments(const AafQormSubClip *subClip, QStandardItem *parent)
{
    if (!ui.showMetadataCheckBox->isChecked() || subClip->comments.isEmpty())
        return;
    const QStringList known = customFieldNames(1);
    QStandardItem *group = textItem(tr("Metadata"));
    parent->appendRow(group);
    QMap<QString, QStandardItem *> &items = subClipCommentItems[subClip];
    for (auto value = subClip->comments.cbegin(); value != subClip->comments.cend(); ++value) {
        if (value.key() == QLatin1String("Proxy File") || items.contains(value.key()))
            continue;
        const QList<QStandardItem *> row = metadataRow(value.key(), value.value().toString(), known);
        items.insert(value.key(), row.first());
        group->appendRow(row);
    }
    // A subclip whose only comment is "Proxy File" ends up with an empty group, which is taken out
    // again.
    if (group->rowCount() == 0)
        parent->removeRow(group->row());
}

namespace {

// A record whose row the summary has is imported unless the row is unchecked.
template<typename Key>
bool included(const QMap<Key, QStandardItem *> &items, Key key)
{
    // Goes by the role and not by isCheckable(), so fixed rows count as chosen. A key without a
    // row is included as well; callers that need a row must test for it themselves, as the subclip
    // loop does.
    const auto item = items.constFind(key);
    return item == items.cend() || item.value()->data(Qt::CheckStateRole).toInt() != Qt::Unchecked;
}

} // namespace

// Turns ticks, options and parsed records into a plan held by value, because the worker must not
// touch widgets and aafData stays with this object. onOK() has set importing before this runs, and
// each way out must lead to its reset, or reject() would refuse to close the dialog for good.
void AafImportDialog::AafImportDialogPrivate::onImportToQorm()
{
    if (!aafData) {
        finishImportWithError(tr("No data returned from Aaf Parser"));
        return;
    }
    ui.progressBar->setValue(0);
    const Media::FrameRate editRate = aafData->getEditRate();
    AafImport::ImportPlan plan;
    plan.projectId = project.databaseProjectID();
    plan.makeFolder = ui.newfolder_checkBox->isChecked();
    plan.folderName = ui.folder_lineEdit->text();
    if (plan.makeFolder && plan.folderName.isEmpty())
        plan.folderName = QDateTime::currentDateTime().toString(Qt::TextDate);
    plan.projectName = project.name();
    plan.aafFile = aafFile;
    plan.editRate = editRate;
    const bool importMetadata = ui.showMetadataCheckBox->isChecked();

    // The boxes that show a section also decide whether it is imported: with log entries hidden,
    // none are planned.
    if (ui.showLogEntriesCheckBox->isChecked()) {
        plan.replaceLogEntries = ui.logreplace_radioButton->isChecked();
        for (const AafQormSubClip *subClip : aafData->getSubClips()) {
            // Unlike the other sections, a subclip must have a row, and that row must be ticked;
            // included() would let a subclip without one through.
            const auto row = subClipItems.constFind(subClip);
            if (!subClip->clip || !subClipClipItems.contains(subClip) || row == subClipItems.cend()
                || row.value()->data(Qt::CheckStateRole).toInt() != Qt::Checked)
                continue;
            const Qorm::ClipData master = linkedClip(subClip->clip);
            // An entry needs a capture to belong to.
            if (!master.isValid())
                continue;
            // The in point is the linked clip's start plus the subclip's offset, and the out point
            // is counted on from there, so both lie in the timecode of the linked clip.
            const Media::Timecode in
                = AafImport::offsetTimecode(clipStartTimecode(subClip->clip), subClip->startTime, editRate);
            const Media::Timecode out = AafImport::offsetTimecode(in, subClip->length, editRate);
            Qorm::LogEntryData entry;
            entry.setName(subClip->name, true);
            entry.setInTime(in);
            entry.setOutTime(out);
            entry.setComment(subClip->comments.value(QStringLiteral("Comments")).toString());
            entry.setRating(3);
            entry.setCaptureID(master.capture().captureID());
            if (importMetadata) {
                const QMap<QString, QStandardItem *> comments = subClipCommentItems.value(subClip);
                AafImport::applySubClipComments(
                    subClip->comments, [&comments](const QString &key) { return included(comments, key); },
                    customFields, entry);
            }
            plan.logEntries << entry;
        }
    }

    const bool clipMarkers = ui.showMarkersCheckBox->isChecked() && ui.addToClipCheckBox->isChecked();
    const bool replaceMarkers = ui.replace_radioButton->isChecked();
    // Gathers what is written to one linked clip. The metadata goes onto pass.master, a copy, so
    // the caller's record stays as it was. Callers must pass a valid master, since the markers
    // take their capture id from it.
    const auto clipPass = [&](const AafQormClip *clip, const Qorm::ClipData &master) {
        AafImport::ClipPass pass;
        pass.master = master;
        pass.replaceMarkers = replaceMarkers;
        pass.writeMetadata = importMetadata;
        if (clipMarkers) {
            const QList<AafQormMarker *> markers = aafData->getMarkers(clip->sourceMobId);
            // The cast adds const because the template takes the key type from both arguments, and
            // they must agree exactly. An unticked group leaves out all of the clip's markers.
            if (!markers.isEmpty() && included(markerGroupItems, static_cast<const AafQormMarker *>(markers.first()))) {
                const Media::Timecode offset = clipStartTimecode(clip);
                for (const AafQormMarker *marker : markers) {
                    Qorm::LogEntryData entry(
                        AafImport::offsetTimecode(offset, marker->position, editRate), marker->comment, marker->color);
                    entry.setCaptureID(master.capture().captureID());
                    pass.markers << entry;
                }
            }
        }
        if (importMetadata) {
            const QMap<QString, QStandardItem *> keys = clipMetadataItems.value(clip);
            AafImport::applyClipMetadata(
                clip->metadata, [&keys](const QString &key) { return included(keys, key); }, customFields, pass.master);
        }
        return pass;
    };

    // Remembers the clips that get a pass along with the sequences, so that the clip section below
    // does not write their markers and metadata a second time.
    QSet<const AafQormClip *> passed;
    const QMap<QString, AafSeqComponents *> sequences = aafData->getSequences();
    if (ui.showSequencesCheckBox->isChecked() && !sequences.isEmpty()) {
        // The AAF file goes with a sequence only when it holds just that one and no relinking is
        // asked for; with two sequences, neither gets it.
        const bool storeAaf = sequences.size() == 1 && !aafFile.isEmpty() && !ui.relinkToMasterCheckBox->isChecked();
        for (auto item = sequences.cbegin(); item != sequences.cend(); ++item) {
            const AafSeqComponents *sequence = item.value();
            if (!included(sequenceItems, sequence))
                continue;
            AafImport::SequencePlan sequencePlan;
            // A sequence without a name is named after its file.
            sequencePlan.wantedName = sequence->name.isEmpty() ? QFileInfo(aafFile).completeBaseName() : sequence->name;
            sequencePlan.storeAaf = storeAaf;
            sequencePlan.addMarkers = ui.addToSeqCheckBox->isChecked();
            if (sequencePlan.addMarkers) {
                const QList<AafQormMarker *> markers = aafData->getMarkers(item.key());
                if (!markers.isEmpty()
                    && !included(markerGroupItems, static_cast<const AafQormMarker *>(markers.first()))) {
                    sequencePlan.addMarkers = false;
                } else {
                    for (const AafQormMarker *marker : markers) {
                        Qorm::SequenceMarkerData data;
                        data.setName(marker->name, true);
                        data.setComment(marker->comment);
                        data.setUser(marker->user);
                        data.setInTime(AafImport::offsetTimecode(zero(), marker->position, editRate));
                        data.setColor(marker->color);
                        sequencePlan.markers.insert(marker->position, data);
                    }
                }
            }
            // Picks the component with the most clips. The comparison is strict, so the first wins
            // a tie: of sizes 3, 5 and 5 the second component is taken. A sequence without
            // components is planned with no subclips.
            const AafQormData::AafSeqComponent *component = nullptr;
            for (const AafQormData::AafSeqComponent *candidate : sequence->components) {
                if (!component || candidate->clips.size() > component->clips.size())
                    component = candidate;
            }
            if (component) {
                for (const AafQormSubClip *subClip : component->clips) {
                    AafImport::SequenceSubClip entry;
                    entry.length = subClip->length;
                    // An unlinked clip still adds an entry, with its length and linked false, so
                    // the list keeps its order and the time that clip takes up.
                    const Qorm::ClipData master = subClip->clip ? linkedClip(subClip->clip) : Qorm::ClipData();
                    entry.linked = master.isValid();
                    if (entry.linked) {
                        entry.master = master;
                        entry.start
                            = AafImport::offsetTimecode(clipStartTimecode(subClip->clip), subClip->startTime, editRate);
                        entry.end = AafImport::offsetTimecode(entry.start, subClip->length, editRate);
                        entry.name = subClip->name;
                        entry.red = AafImport::isNativeREDClip(subClip->clip);
                    }
                    sequencePlan.subClips << entry;
                }
            }
            plan.sequences << sequencePlan;
        }
        // Goes through all linked clips of the file, whether or not a sequence uses them, and does
        // not ask for the ticks of the clip section.
        for (const AafQormClip *clip : aafData->getClips()) {
            const Qorm::ClipData master = linkedClip(clip);
            if (!master.isValid())
                continue;
            plan.clipPassesAfterSequences << clipPass(clip, master);
            passed.insert(clip);
        }
    }

    if (ui.showClipsCheckBox->isChecked()) {
        for (const AafQormClip *clip : aafData->getClips()) {
            const Qorm::ClipData master = linkedClip(clip);
            if (!master.isValid() || !included(clipItems, clip))
                continue;
            // clipEntries and entryClipPasses run in parallel: the pass at an index belongs to the
            // entry at that index. A clip that was passed already therefore adds an empty pass
            // instead of none.
            plan.clipEntries << master;
            // A clip the pass after the sequences reached is passed once.
            plan.entryClipPasses << (passed.contains(clip) ? AafImport::ClipPass() : clipPass(clip, master));
        }
    }

    // The writes wait on the service: they run on a worker, the bar follows them.
    Thread::runInBackground(
        this,
        [plan, progress = progress, makeClient = makeWorkerClient, makeSearch = makeSearchClient,
            captureClips = captureClips] {
            // The clients are made inside the worker's function and end with it. Nothing here
            // refers to the dialog; progress is its own shared reference.
            const std::unique_ptr<Metadata::JSONClient> worker = makeClient();
            const std::unique_ptr<Search::JSONClient> search = makeSearch();
            return AafImport::runImportPlan(
                plan, *worker, *search, captureClips, [&progress](int value) { progress->report(value); });
        },
        [this](const AafImport::ImportOutcome &outcome) {
            // Reset first, so that the dialog can be closed whichever way the outcome goes. A
            // fatal error is reported alone; otherwise the single failures are joined into one
            // line, "A; B".
            importing = false;
            if (!outcome.fatal.isEmpty()) {
                finishImportWithError(outcome.fatal);
                return;
            }
            if (!outcome.failures.isEmpty()) {
                finishImportWithError(outcome.failures.join(QStringLiteral("; ")));
                return;
            }
            ui.progress_label->setText(QStringLiteral("Finished import of %1").arg(aafFile));
            ui.progressBar->setValue(100);
            ui.ok_button->setEnabled(true);
            // The stage stays ImportStarted, so the next press of this button saves the options
            // and closes the dialog.
            ui.ok_button->setText(tr("Done"));
        });
}

// Ends a failed import in the same state as a good one, with a full bar and a "Done" button, so
// that only the text tells them apart. It resets importing itself, as onImportToQorm() also calls
// it before any worker has started.
void AafImportDialog::AafImportDialogPrivate::finishImportWithError(QString msg)
{
    importing = false;
    ui.progress_label->setText(QStringLiteral("Import of %1 failed: %2").arg(aafFile, msg));
    ui.progressBar->setValue(100);
    ui.ok_button->setEnabled(true);
    ui.ok_button->setText(tr("Done"));
}

void AafImportDialog::AafImportDialogPrivate::onProgressUpdated(int progress, QString msg)
{
    ui.progressBar->setValue(progress);
    ui.progress_label->setText(msg);
}

// One button with two meanings: at FileSet it starts the import, at ImportStarted it is "Done". It
// is disabled during the import and comes back when the outcome is shown.
void AafImportDialog::AafImportDialogPrivate::onOK()
{
    qCDebug(lcLibrary) << "OK";
    if (importing)
        return;
    ui.ok_button->setEnabled(false);
    ui.cancel_button->setEnabled(false);
    if (stage == FileSet) {
        // The import takes its choices from the options, and "Done" saves them as shown: from
        // here on they stay as they are.
        for (QFrame *box : {ui.frame, ui.frame_2, ui.frame_4, ui.frame_3, ui.frame_6, ui.frame_7, ui.frame_5})
            box->setEnabled(false);
        // Set before the timer, so the dialog refuses to close from this moment. The slot runs
        // only once control is back in the event loop, by which time stage is ImportStarted
        // although that is assigned last.
        importing = true;
        QTimer::singleShot(0, this, SLOT(onImportToQorm()));
        stage = ImportStarted;
    } else if (stage == ImportStarted) {
        saveOptions();
        dialog->accept();
    }
}

void AafImportDialog::AafImportDialogPrivate::onCancel()
{
    qCDebug(lcLibrary) << "Cancel";
    if (importing)
        return;
    ++buildSerial; // a build still under way shows nothing
    // The view lets go of the model before the model is destroyed, and the records go after the
    // rows made from them.
    ui.summary_treeView->setModel(nullptr);
    summaryModel.reset();
    delete aafData;
    aafData = nullptr;
    dialog->reject();
}

AafImportDialog::AafImportDialog(QWidget *parent)
    : QDialog(parent)
    , d(new AafImportDialogPrivate(this))
{
}

AafImportDialog::~AafImportDialog()
{
    // Deleted here and not left to the parent: its destructor still uses the tree view, and the
    // dialog's widgets exist until the QDialog base is destroyed. A deleted child leaves its
    // parent's list, so it is not deleted twice.
    delete d;
}

// Overridden because Escape and the window's close button end up here as well as Cancel, so one
// test of importing covers them all.
void AafImportDialog::reject()
{
    if (d->importing) {
        // The writes go on either way; the dialog shows them to their end, then "Done" closes it.
        qCDebug(lcLibrary) << "Close refused while the import writes";
        return;
    }
    QDialog::reject();
}

void AafImportDialog::setAafFile(const QString &path, const Qorm::ProjectData &project)
{
    d->aafFile = path;
    d->project = project;
    d->ui.progress_label->setText(path);
    d->progressUpdater = new ProgressUpdater(d->ui.progressBar, d->ui.progress_label, d->aafFile);
    // onOK() and onViewOptionChanged() do nothing useful before this stage is set.
    d->stage = AafImportDialogPrivate::FileSet;
    // The private object is the timer's receiver, so if the dialog is destroyed within the half
    // second, the call is dropped.
    QTimer::singleShot(500, d, SLOT(onOpenFileAndParse()));
}

void AafImportDialog::runImport(const QString &path, const Qorm::ProjectData &project, ModalCalls *calls)
{
    // The dialog lives on the stack and is destroyed on return, however it was closed. The reading
    // that setAafFile() schedules starts only in the event loop that exec() runs, so the window
    // can appear before it.
    AafImportDialog dialog;
    dialog.setAafFile(path, project);
    ModalCalls::orReal(calls)->exec(&dialog);
}
