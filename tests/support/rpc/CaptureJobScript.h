#pragma once

// An ingest server's per-job object "CaptureJob" on the RPC stand-in: the capture jobs a test
// adds, each followed by the connections linked to it, and the job's ten server signals, sent to
// those connections only.
//
//     TestRpc::CaptureJobScript jobs(server);
//     jobs.addJob({id, 17, "/media/a.mxf", Media::Timecode(10, 0, 0, 0, rate)});
//     ... the client links to the job ...
//     jobs.sendRecordingTerminated(id, 17, "disk gone");
//
// Linking to a job not added is a ModuleException, as are start, stop and getCurrentTime without
// a link. start puts the job in progress (stateChanged, then recordingStarted with its path and
// time), stop stops it (stateChanged, then recordingFinalized); chunkNow takes a split only while
// the job is recording.

#include "ScriptedObject.h"
#include "TestRpcServer.h"

#include "media/core/Timecode.h"
#include "util/rest/JobState.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <memory>

namespace TestRpc {

struct CaptureJobState;

class CaptureJobScript : public ScriptedObject
{
public:
    struct Job
    {
        QUuid id;
        qint32 captureId = -1;
        QString path;
        Media::Timecode currentTime;
        JobState state = JobStateConfigured;
        QList<Media::Timecode> chunks; // the splits taken, in order
    };

    explicit CaptureJobScript(Server &server);
    ~CaptureJobScript();

    static QString objectName() { return QStringLiteral("CaptureJob"); }

    void addJob(const Job &job);
    Job job(const QUuid &id) const;
    void setCurrentTime(const QUuid &id, const Media::Timecode &time);
    // The job the connection is linked to; null when none.
    QUuid linkedJob(int connection) const;

    // The signals of the job, to its linked connections.
    void sendPingClient(const QUuid &id);
    void sendRecordingStarted(const QUuid &id, const QString &path, const Media::Timecode &start);
    void sendRecordingFinalized(const QUuid &id, const QString &path, const Media::Timecode &end);
    void sendRecordingFailed(const QUuid &id, const QString &path, const QString &message);
    void sendDiskFillingUp(const QUuid &id, const QString &spaceName, int frames);
    void sendDiskFilledUp(const QUuid &id, const QString &spaceName, const Media::Timecode &time);
    void sendRecordingTerminated(const QUuid &id, int captureId, const QString &message);
    void sendJobChanged(const QUuid &id);
    // Keeps the state, then sends stateChanged.
    void setState(const QUuid &id, JobState state);
    void sendProgressChanged(const QUuid &id, int percent);

private:
    CaptureJobScript(Server &server, std::shared_ptr<CaptureJobState> state);
    void install();
    void send(const QUuid &id, const QByteArray &payload);

    std::shared_ptr<CaptureJobState> m_state;
};

} // namespace TestRpc
