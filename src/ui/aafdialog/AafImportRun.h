#pragma once

#include "media/core/FrameRate.h"
#include "records/assets/ClipData.h"
#include "records/logentries/LogEntryData.h"
#include "records/projects/SequenceMarkerData.h"

#include <QByteArray>
#include <QMap>

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace Metadata {
class JSONClient;
}
namespace Search {
class JSONClient;
}

namespace AafImport {

// What the import writes, taken from the reading, the relinking and the summary's ticks on the
// GUI thread, so that the writes can run elsewhere.
// One AAF clip's markers and metadata, for its master clip.
struct ClipPass
{
    // The master clip, its asset, clip metadata and capture records changed by the metadata.
    Qorm::ClipData master;
    bool writeMetadata = false;
    bool replaceMarkers = false;
    // Ready to create: in time, comment, colour, capture.
    QList<Qorm::LogEntryData> markers;
};

// One subclip of a sequence's chosen component.
struct SequenceSubClip
{
    bool linked = false;
    qint64 length = 0; // in the reading's edit units
    Qorm::ClipData master;
    Media::Timecode start;
    Media::Timecode end;
    QString name;
    bool red = false; // a native RED clip: its capture's clips split the entry
};

struct SequencePlan
{
    QString wantedName;
    bool addMarkers = false;
    // The sequence's markers by position in edit units; the sequence id is set when it exists.
    QMap<qint64, Qorm::SequenceMarkerData> markers;
    // The AAF file's bytes go with the sequence.
    bool storeAaf = false;
    QList<SequenceSubClip> subClips;
};

struct ImportPlan
{
    int projectId = -1;
    bool makeFolder = false;
    QString folderName;
    bool replaceLogEntries = false;
    // Ready to create: name, times at the master clip's rate, comment, rating, capture.
    QList<Qorm::LogEntryData> logEntries;
    QString projectName;
    QString aafFile;
    Media::FrameRate editRate;
    QList<SequencePlan> sequences;
    // The clips' markers and metadata after the sequences; none unless sequences ran.
    QList<ClipPass> clipPassesAfterSequences;
    // The master clips that get project entries, each with its clip's pass (which may do
    // nothing: a clip reached by the pass after the sequences is passed once).
    QList<Qorm::ClipData> clipEntries;
    QList<ClipPass> entryClipPasses;
};

// The clips of a master clip's capture, in the capture's order; a seam for tests.
using CaptureClips = std::function<QList<Qorm::ClipData>(Metadata::JSONClient &client, const Qorm::ClipData &master)>;

// By default: the capture's clip ids from the asset database, each clip from the service.
QList<Qorm::ClipData> clipsOfCapture(Metadata::JSONClient &client, const Qorm::ClipData &master);

struct ImportOutcome
{
    bool folderCreated = false;
    int folderId = -1;
    // Writes that failed while the import went on, one text each.
    QStringList failures;
    // The failure that ended the import; empty when it ran to its end.
    QString fatal;
};

// Runs the plan's writes in order: the folder, the log entries, the sequences with their markers
// and entries, the clips' markers and metadata, the project entries. Blocking; progress() is
// called with the bar's values as it goes.
ImportOutcome runImportPlan(const ImportPlan &plan, Metadata::JSONClient &client, Search::JSONClient &search,
    const CaptureClips &captureClips, const std::function<void(int)> &progress);

// One clip's markers, then its metadata records; failures are added to the outcome.
void runClipPass(const ClipPass &pass, Metadata::JSONClient &client, ImportOutcome &outcome);

} // namespace AafImport
