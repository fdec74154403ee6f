#pragma once

#include "media/clipfiles/ClipFiles.h"
#include "model/assets/UpdateOption.h"
#include "records/assets/ClipData.h"
#include "records/assets/FileData.h"

#include <QExplicitlySharedDataPointer>
#include <QFileInfo>
#include <QList>
#include <QMutex>
#include <QVariant>

#include <atomic>

namespace Qorm {

class Clip;
struct ClipKeys;

// The clip's record and everything beside it, guarded by one mutex, and the work behind
// the clip's loads and writes. Loads run as passes of Clip::generate(): a load of the record
// from the metadata service, or up to two scans of local media files.
class ClipImpl
{
public:
    explicit ClipImpl(Clip *clip);
    ~ClipImpl();

    void generate();
    void generateFromLocalFiles();
    // The argument describes the primary file; the record is changed under the mutex.
    bool extractAndSetAVMetadataFromLocalFiles(const FileData &primary);
    // False when the fetch failed: the record and its id stay, the load stays pending.
    bool syncFromDatabase();
    bool setFromData(const ClipData &data);
    // Writes the dirty asset, metadata and capture records from copies; clears only the
    // marks it wrote. True when a request was made.
    bool updateDatabase(Database::UpdateOption option);

    // The keys the register finds the clip by, and the announcement of them after a change
    // that may have touched them; the caller holds the mutex.
    ClipKeys registerKeys() const;
    void keysChanged() const;

    Clip *clip;
    std::atomic<bool> valid {false};
    std::atomic<bool> quickScanPending {false};
    std::atomic<bool> fullScanPending {false};
    std::atomic<bool> syncPending {false};
    std::atomic<bool> syncFailed {false};
    // How the next load of the record is tried, as asked since the last one began: once only
    // while every request asked so (Clip::Attempts::Once); one for the client's retries wins.
    enum LoadAttempts { NoneAsked, OnceAsked, RetriesAsked };
    std::atomic<int> loadAttempts {NoneAsked};
    // The last load failed in its single attempt (see Clip::generate).
    std::atomic<bool> singleAttemptFailed {false};
    std::atomic<bool> recording {false};
    std::atomic<int> status {-1};
    bool fromLocalFiles = false;
    Media::ClipFiles files;

    // Guards everything below.
    mutable QMutex mutex;
    // What the service last refused for good of the metadata and capture parts (see writePart).
    QVariant refusedMetaData;
    QVariant refusedCapture;
    // Why the last load of the record failed.
    QString loadFailure;
    QList<QExplicitlySharedDataPointer<Clip>> childClips;
    QString extension;
    QString localProxyFilePath;
    ClipData data;
};

// A file record from the file system alone; empty for a missing file.
FileData basicFileDataForPath(const QFileInfo &file);
// The same with the content hash, a type by name or content, and the database file id when
// the asset database lookups know the hash.
FileData fullFileDataForLocalFile(const QFileInfo &file);

} // namespace Qorm
