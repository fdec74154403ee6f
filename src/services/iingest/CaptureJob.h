#pragma once

#include "media/core/Timecode.h"
#include "services/iingest/IngestExceptions.h"
#include "services/rpc/ClientObject.h"
#include "util/rest/JobState.h"

#include <QString>
#include <QUuid>

namespace iingest {

// The ingest server's object "CaptureJob": one capture job, once linked by its id. It tells the
// job's capture id and current timecode, starts, stops and splits the recording, and follows the
// job's recording events and progress.
class CaptureJob : public QRPC::ClientObject
{
    Q_OBJECT

public:
    explicit CaptureJob(QObject *parent = nullptr);
    ~CaptureJob() override;

    static QString serverObjectNameStatic();
    QString serverObjectName() const override;

signals:
    void pingClient();
    void recordingStarted(const QString &path, const Media::Timecode &start);
    void recordingFinalized(const QString &path, const Media::Timecode &end);
    void recordingFailed(const QString &path, const QString &msg);
    void diskFillingUp(const QString &spaceName, int frames);
    void diskFilledUp(const QString &spaceName, const Media::Timecode &time);
    // The capture id comes first.
    void recordingTerminated(int capture_id, const QString &msg);
    void jobChanged();
    void stateChanged(const JobState &state);
    void progressChanged(int percent);

public slots:
    void pingServer() const override;
    void linkToModule(const QUuid &uid);
    void unlinkFromModule();
    void start();
    void stop();
    int getCaptureID() const;
    Media::Timecode getCurrentTime() const;
    // Whether the server took the split.
    bool chunkNow(const Media::Timecode &at);

    // The same exchanges without waiting, for the GUI thread.
    void linkToModuleAsync(const QUuid &uid, const QRPC::Done<void> &done)
    {
        callAsync<void>("linkToModule", 1, done, uid);
    }
    void stopAsync(const QRPC::Done<void> &done) { callAsync<void>("stop", 4, done); }
    void getCaptureIDAsync(const QRPC::Done<qint32> &done) { callAsync<qint32>("getCaptureID", 5, done); }

protected:
    void doSignalFromServer(const QByteArray &payload) override;
    [[noreturn]] void raise(const QString &typeName, const QString &message) const override;
};

} // namespace iingest
