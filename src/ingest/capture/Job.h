#pragma once

#include "ingest/capture/RequiredField.h"
#include "media/core/Timecode.h"
#include "records/ingestjobs/JobData.h"
#include "records/mediaspaces/MediaSpaceData.h"
#include "records/servicedata/TimeInterval.h"
#include "util/images/HasImpl.h"

#include <QBitArray>
#include <QDate>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSharedData>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>

namespace Ingest {

class JobPrivate;
class Server;

// The client's handle on one capture job of an ingest server: a copy of the job's record,
// changed on the server through its REST API, and, while the job is pending or recording, an RPC
// link to the server's capture job whose signals move the record on. GUI thread only; the REST
// and RPC calls block until the server answers, except those of the forms without waiting, which
// the GUI's own roads (the start, the re-link after a reconnect) use.
class Job : public HasImpl, public QSharedData
{
    Q_OBJECT

public:
    explicit Job(QObject *parent = nullptr);
    // Owns the private object and deletes it.
    ~Job() override;

    void reset();
    // Deletes the job on the server.
    bool destroy();
    void disconnectFromChanges();

    bool isValid() const;
    QUuid jobID() const;
    const JobData &jobData() const;
    JobState state() const;
    int progress() const;
    int captureID() const;
    QString user() const;
    int order() const;
    JobType jobType() const;
    QString jobName() const;
    // Locally only.
    void setJobName(const QString &name);
    // The descriptions of the error events, joined with ", ".
    QString error() const;

    // The names read oddly but are the ones callers use: pending is "configured", running is
    // "pending".
    bool isAwaitingTranfer() const;
    bool isPending() const;
    bool configured() const;
    bool isRunning() const;
    bool isRecording() const;
    bool isComplete() const;
    bool failed() const;

    // Follows the server's connection; a server deleted later reads as none.
    void setServer(Server *server);
    Server *server() const;

    // Takes the server's record of the job; links when it is pending or recording.
    bool syncJob(const QUuid &id);
    // The same without waiting: done, from the event loop, tells whether the record was read; a
    // reset or a newer attempt meanwhile gives false.
    void syncJobAsync(const QUuid &id, const std::function<void(bool read)> &done);
    bool linkJob();
    void unlinkJob();
    // Without waiting: takes the record read from the server, connects to the server's capture
    // job and links it; done tells whether the link is in (on failure the job is reset).
    void linkJobAsync(const JobData &record, const std::function<void(bool linked)> &done);
    // Takes a record read from the server off the GUI thread.
    void takeServerRecord(const JobData &record);

    // Only a job in the configuring state is sent; the record must be of this job.
    bool setJobData(const JobData &data);
    bool updateJobData();
    bool start();
    void setConfigured(bool configured);
    bool stop();
    // The start was taken: configured, unless the capture's own signals moved it on meanwhile.
    void setStarted();
    // Sends the stop without waiting; only its failure is heard of.
    void stopAsync();
    bool chunkNow(const Media::Timecode &at);

    // Locally only.
    void setStartTime(const Media::Timecode &time);
    virtual void setStopTime(const Media::Timecode &time);
    Media::Timecode requestedStartTime() const;
    Media::Timecode stopTime() const;
    Media::Timecode actualStartTime() const;

    // Outputs of the first source of the first channel; out of range gives an empty record.
    int outputCount() const;
    const JobOutputData &output(int index) const;
    QString clipName() const;
    StringTokenList clipNameTokens() const;
    void setClipName(const QString &name, const QStringList &tokens);

    // Each sets output `index` of every source of the first channel that has one, locally, and
    // answers whether any output changed; the caller sends the record with updateJobData.
    virtual bool setAudioChannels(const QBitArray &channels, int index);
    bool setDataChannels(bool enabled, int index);
    bool setOutputDestination(const Qorm::MediaSpaceData &space, const QString &directory, int index);
    bool setChunkLength(int seconds, int index);
    bool setCropCoordinates(const QRect &rect, int index);

    QList<QUuid> sourceIDs() const;
    QStringList sourceNames() const;
    // "-" for a source without a router input; just "-" when none has one.
    QStringList sourceRouterInputs() const;
    bool fileDataIsComplete(const RequiredFields &fields) const;

    // The kept picture; a null image while it is read without waiting, and thumbnailChanged (or
    // thumbnailFailed) follows.
    QImage thumbnail() const;
    bool isThumbnailPending() const;
    // The first channel's position; -1 when it has none.
    int channel() const;

signals:
    void recordingStarted(const QString &path, const Media::Timecode &start);
    void recordingFinalized(const QString &path, const Media::Timecode &end);
    void recordingFailed(const QString &path, const QString &msg);
    void diskFillingUp(const QString &spaceName, int frames);
    void diskFilledUp(const QString &spaceName, const Media::Timecode &time);
    void recordingTerminated(const QString &msg);
    void changed();
    void progressChanged(int percent);
    void thumbnailChanged(const QImage &image);
    void thumbnailFailed();

protected:
    Job(JobPrivate *d, QObject *parent);
    JobPrivate *d() const;

private:
    friend class JobPrivate;
};

class ScheduledJobPrivate;

// A job whose record carries a schedule; the schedule changes locally only.
class ScheduledJob : public Job
{
    Q_OBJECT

public:
    explicit ScheduledJob(QObject *parent = nullptr);
    ~ScheduledJob() override;

    void setStartDate(const QDate &date);
    QDate startDate() const;
    void setRepeatInterval(const TimeInterval &interval);
    TimeInterval repeatInterval() const;
    void setRepeatCount(int count);
    int repeatCount() const;
    int repeat() const;
};

} // namespace Ingest
