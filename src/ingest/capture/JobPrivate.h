#pragma once

#include "ingest/capture/Job.h"
#include "ingest/servers/Server.h"
#include "services/iingest/CaptureJob.h"
#include "util/images/ImplPrivate.h"

#include <QList>
#include <QPointer>

#include <functional>

namespace Ingest {

class JobPrivate : public ImplPrivate
{
    Q_OBJECT

public:
    explicit JobPrivate(Job *job);
    ~JobPrivate() override;

    void init();
    void reset();
    void disconnectFromChanges();
    void connectToServer(bool connect);
    bool syncJob(const QUuid &id);
    // syncJob() without waiting: the record is read on a worker, the capture job connected and
    // linked without waiting; done tells whether the record was read. A reset, a disconnection
    // or a newer attempt meanwhile drops it: dropped runs instead (done with false without one).
    void syncJobAsync(
        const QUuid &id, const std::function<void(bool read)> &done, const std::function<void()> &dropped = {});
    void connectAndLinkAsync(quint64 asked, const JobData &record, const std::function<void(bool read)> &done,
        const std::function<void()> &dropped);
    void linkJob();
    void unlinkJob();
    void syncFromServerJob();
    // syncFromServerJob() without waiting; a record changed meanwhile drops the answer, so an
    // older record never overwrites a newer one.
    void syncFromServerJobAsync();
    virtual void syncFromServerJob(const JobData &data);
    bool destroy();
    const JobOutputData &firstOutput() const;

    struct PendingStart
    {
        QString path;
        Media::Timecode at;
    };
    void announceStart(const PendingStart &start);
    void announcePendingStarts();

    Job *job() const { return static_cast<Job *>(owner); }
    // Null when none was set, or once the registry deleted it.
    Server *liveServer() const { return server.data(); }

    bool linked = false;
    // Counts link attempts without waiting: a reset or a newer one drops an older one's answer.
    quint64 linkAsked = 0;
    // Starts the server told of whose capture id has not come back yet, oldest first.
    QList<PendingStart> pendingStarts;
    iingest::CaptureJob captureJob;
    // Guarded: the registry's shutdown deletes its servers while jobs may still live.
    QPointer<Server> server;
    mutable QImage thumbnail;
    // The picture being read, empty when none is.
    mutable QString thumbnailAsked;
    JobData jobData;

public slots:
    void onServerConnectionChanged(bool connected);
    void onRecordingStarted(const QString &filepath, const Media::Timecode &t);
    void onRecordingFinalized(const QString &filepath, const Media::Timecode &t);
    void onRecordingTerminated(int captureID, const QString &msg);
    void onRecordingFailed(const QString &filepath, const QString &msg);
    void onJobChanged();
    void onJobStateChanged(const JobState &state);
    void onDiskFilledUp(const QString &msName, const Media::Timecode &tc);
    void onJobProgressChanged(int pc);
};

class ScheduledJobPrivate : public JobPrivate
{
    Q_OBJECT

public:
    explicit ScheduledJobPrivate(Job *job);
};

} // namespace Ingest
