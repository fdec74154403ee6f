#pragma once

#include "records/assets/ClipData.h"
#include "records/logentries/LogEntryData.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace Metadata {
class JSONClient;
}

namespace AafImport {

// What the import writes, taken from the reading, the relinking and the summary's ticks on the
// GUI thread, so that the writes can run elsewhere.
struct ImportPlan
{
    int projectId = -1;
    bool makeFolder = false;
    QString folderName;
    bool replaceLogEntries = false;
    // Ready to create: name, times at the master clip's rate, comment, rating, capture.
    QList<Qorm::LogEntryData> logEntries;
    // The master clips that get project entries.
    QList<Qorm::ClipData> clipEntries;
};

struct ImportOutcome
{
    bool folderCreated = false;
    int folderId = -1;
    // Writes that failed while the import went on, one text each.
    QStringList failures;
    // The failure that ended the import; empty when it ran to its end.
    QString fatal;
};

// Runs the plan's writes in order: the folder, the log entries, the project entries. Blocking;
// progress() is called with the bar's values as it goes.
ImportOutcome runImportPlan(
    const ImportPlan &plan, Metadata::JSONClient &client, const std::function<void(int)> &progress);

} // namespace AafImport
