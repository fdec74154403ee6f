#pragma once

#include "ingest/records/Enumerations.h"
#include "media/core/FrameFormat.h"
#include "media/core/Timecode.h"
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

protected:
    void doSignalFromServer(const QByteArray &payload) override;
    [[noreturn]] void raise(const QString &typeName, const QString &message) const override;
};

} // namespace iingest
