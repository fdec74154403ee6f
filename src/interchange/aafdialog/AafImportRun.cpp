/*
 * Carries out an import plan through the metadata client, one blocking call after another.
 * Failures come in two kinds: a folder or log entry that cannot be written is noted in the outcome
 * and the run goes on, while a failed project entry sets the fatal text and ends it. What was
 * written before that point stays, as nothing is rolled back.
 */
#include "interchange/aafdialog/AafImportRun.h"

#include "LibraryLogging.h"
#include "records/projects/FolderData.h"
#include "records/projects/ProjectClipEntryData.h"
#include "records/projects/ProjectEntryData.h"
#include "services/metadata/JSONClient.h"

#include <QCoreApplication>

namespace AafImport {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("AafImportDialog::AafImportDialogPrivate", text);
}

} // namespace

ImportOutcome runImportPlan(
    const ImportPlan &plan, Metadata::JSONClient &client, const std::function<void(int)> &progress)
{
    ImportOutcome outcome;
    progress(10);
    if (plan.makeFolder) {
        Qorm::FolderData folder;
        folder.setName(plan.folderName);
        folder.setProjectID(plan.projectId);
        // The id is needed as the parent of the project entries, so a reported success without a
        // positive id counts as a failure too.
        if (client.createProjectFolder(folder) && folder.databaseFolderID() > 0) {
            outcome.folderCreated = true;
            outcome.folderId = folder.databaseFolderID();
        } else {
            qCWarning(lcLibrary).noquote() << "Failed to add Project Folder: " + plan.folderName;
            outcome.failures << tr("folder '%1' not created").arg(plan.folderName);
        }
    }
    progress(20);

    for (Qorm::LogEntryData entry : plan.logEntries) {
        if (plan.replaceLogEntries) {
            // This runs before the create below, or the new entry would match its own times and be
            // deleted. Both times must be equal: for a new entry from 01:00:00:00 to 01:00:05:00,
            // an old one ending at 01:00:05:01 stays. A failed delete does not hold back the new
            // entry.
            for (const Qorm::LogEntryData &old : client.getLogEntriesForCapture(entry.captureID(), {})) {
                if (old.inTime() == entry.inTime() && old.outTime() == entry.outTime()
                    && !client.deleteLogEntry(old.databaseEntryID())) {
                    qCWarning(lcLibrary) << "Failed to delete log entry" << old.databaseEntryID();
                    outcome.failures << tr("log entry %1 not deleted").arg(old.databaseEntryID());
                }
            }
        }
        if (!client.createLogEntry(entry)) {
            qCWarning(lcLibrary).noquote() << "Failed to add log entry" << entry.name();
            outcome.failures << tr("log entry '%1' not created").arg(entry.name());
        }
    }

    for (const Qorm::ClipData &clip : plan.clipEntries) {
        Qorm::ProjectClipEntryData clipEntry(
            clip.clipID(), clip.timecodeStart(), clip.timecodeEnd(), clip.metaData().clipName(), QString(), QString());
        // The project entry below refers to this clip entry by its id, so the clip entry has to be
        // written first and come back with a positive one.
        if (!client.createProjectClipEntry(clipEntry) || clipEntry.databaseEntryID() <= 0) {
            qCWarning(lcLibrary) << "Failed to add Project Clip Entry";
            outcome.fatal = tr("Failed to add project entry");
            return outcome;
        }
        Qorm::ProjectEntryData entry;
        entry.setProjectID(plan.projectId);
        // Without a folder, whether unwanted or not created, the entry gets no parent folder.
        if (outcome.folderCreated)
            entry.setParentFolderID(outcome.folderId);
        entry.setClipEntryID(clipEntry.databaseEntryID());
        if (!client.createProjectEntry(entry)) {
            qCWarning(lcLibrary) << "Failed to add Project Entry";
            outcome.fatal = tr("Failed to add project entry");
            return outcome;
        }
    }
    return outcome;
}

} // namespace AafImport
