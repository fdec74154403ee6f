#pragma once

#include "media/core/FrameFormat.h"
#include "media/core/Timecode.h"
#include "records/ingestserver/Enumerations.h"
#include "services/iingest/IngestExceptions.h"
#include "services/rpc/ClientObject.h"

#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

namespace iingest {

// The ingest server's object "IngestControl": deck control of one input source. Once linked to
// the source's input module it sends the transport commands, reads the deck's speed and time and
// the module's settings, and follows the deck's speed.
class IngestControl : public QRPC::ClientObject
{
    Q_OBJECT

public:
    explicit IngestControl(QObject *parent = nullptr);
    ~IngestControl() override;

    static QString serverObjectNameStatic();
    QString serverObjectName() const override;

signals:
    void pingClient();
    void speedChanged(double speed);
    void sourceChanged();

public slots:
    void pingServer() const override;
    void linkToModule(const QUuid &uid);
    void unlinkFromModule();
    bool hasDeviceControl(Ingest::DeviceType t) const;
    QStringList getSourceFormats() const;
    QVariant getValue(const QString &key) const;
    bool setValue(const QString &key, const QVariant &value);
    Media::FrameFormat getFrameFormat() const;
    // The deck's current time.
    Media::Timecode getFrameTime() const;
    void play();
    void stop();
    void pause();
    void rew();
    void ffwd();
    void start();
    void end();
    void seek(const Media::Timecode &time);
    void shuttle(double speed);
    void jog(int framerate);
    // Negative steps go back.
    void step(int frames);
    double speed() const;

public:
    // The same without waiting, for the GUI thread: done runs from the event loop.
    void linkToModuleAsync(const QUuid &uid, const QRPC::Done<void> &done)
    {
        callAsync<void>("linkToModule", 1, done, uid);
    }
    void unlinkFromModuleAsync(const QRPC::Done<void> &done) { callAsync<void>("unlinkFromModule", 2, done); }
    void getFrameTimeAsync(const QRPC::Done<Media::Timecode> &done)
    {
        callAsync<Media::Timecode>("getFrameTime", 8, done);
    }
    void playAsync(const QRPC::Done<void> &done) { callAsync<void>("play", 9, done); }
    void stopAsync(const QRPC::Done<void> &done) { callAsync<void>("stop", 10, done); }
    void rewAsync(const QRPC::Done<void> &done) { callAsync<void>("rew", 12, done); }
    void ffwdAsync(const QRPC::Done<void> &done) { callAsync<void>("ffwd", 13, done); }
    void startAsync(const QRPC::Done<void> &done) { callAsync<void>("start", 14, done); }
    void endAsync(const QRPC::Done<void> &done) { callAsync<void>("end", 15, done); }
    void seekAsync(const Media::Timecode &time, const QRPC::Done<void> &done)
    {
        callAsync<void>("seek", 16, done, time);
    }
    void shuttleAsync(double speed, const QRPC::Done<void> &done) { callAsync<void>("shuttle", 17, done, speed); }
    void jogAsync(int framerate, const QRPC::Done<void> &done) { callAsync<void>("jog", 18, done, qint32(framerate)); }
    void stepAsync(int frames, const QRPC::Done<void> &done) { callAsync<void>("step", 19, done, qint32(frames)); }
    void speedAsync(const QRPC::Done<double> &done) { callAsync<double>("speed", 20, done); }

protected:
    void doSignalFromServer(const QByteArray &payload) override;
    [[noreturn]] void raise(const QString &typeName, const QString &message) const override;
};

} // namespace iingest
