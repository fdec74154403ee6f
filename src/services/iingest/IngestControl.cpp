/*
 * Sends deck commands and queries for one input module to the server and emits the signals that
 * come back. The caller links to a module first, as the commands themselves carry no module id.
 * The methods here wait for the server, so GUI code uses the header's Async forms, which repeat
 * the same numbers.
 */
#include "services/iingest/IngestControl.h"

#include "services/iingest/IngestWire.h"

namespace iingest {

IngestControl::IngestControl(QObject *parent)
    : QRPC::ClientObject(parent)
{
}

IngestControl::~IngestControl() = default;

QString IngestControl::serverObjectNameStatic()
{
    return QStringLiteral("IngestControl");
}

QString IngestControl::serverObjectName() const
{
    return serverObjectNameStatic();
}

void IngestControl::raise(const QString &typeName, const QString &message) const
{
    exceptionFactory(typeName, message);
}

void IngestControl::pingServer() const
{
    callVoid("pingServer", 0);
}

void IngestControl::linkToModule(const QUuid &uid)
{
    callVoid("linkToModule", 1, uid);
}

void IngestControl::unlinkFromModule()
{
    callVoid("unlinkFromModule", 2);
}

bool IngestControl::hasDeviceControl(Ingest::DeviceType t) const
{
    return call<bool>("hasDeviceControl", 3, t);
}

QStringList IngestControl::getSourceFormats() const
{
    return call<QStringList>("getSourceFormats", 4);
}

QVariant IngestControl::getValue(const QString &key) const
{
    return call<QVariant>("getValue", 5, key);
}

bool IngestControl::setValue(const QString &key, const QVariant &value)
{
    // A QVariant streams its type along with its data, so a custom type can travel here only if
    // its stream operators are known to the meta-type system.
    return call<bool>("setValue", 6, key, value);
}

Media::FrameFormat IngestControl::getFrameFormat() const
{
    return call<Media::FrameFormat>("getFrameFormat", 7);
}

Media::Timecode IngestControl::getFrameTime() const
{
    // No signal of this object carries the time, so a display that follows the deck has to ask
    // again and again.
    return call<Media::Timecode>("getFrameTime", 8);
}

void IngestControl::play()
{
    callVoid("play", 9);
}

void IngestControl::stop()
{
    callVoid("stop", 10);
}

void IngestControl::pause()
{
    // The header has no Async form for pause, unlike play and stop, so this command makes its
    // caller wait.
    callVoid("pause", 11);
}

void IngestControl::rew()
{
    callVoid("rew", 12);
}

void IngestControl::ffwd()
{
    callVoid("ffwd", 13);
}

void IngestControl::start()
{
    callVoid("start", 14);
}

void IngestControl::end()
{
    callVoid("end", 15);
}

void IngestControl::seek(const Media::Timecode &time)
{
    callVoid("seek", 16, time);
}

void IngestControl::shuttle(double speed)
{
    // The speed travels as a double and may be fractional, whereas jog and step send whole numbers
    // as qint32.
    callVoid("shuttle", 17, speed);
}

void IngestControl::jog(int framerate)
{
    callVoid("jog", 18, qint32(framerate));
}

void IngestControl::step(int frames)
{
    // step(-3) sends number 19 with the qint32 -3, which asks for three frames back.
    callVoid("step", 19, qint32(frames));
}

double IngestControl::speed() const
{
    return call<double>("speed", 20);
}

void IngestControl::doSignalFromServer(const QByteArray &payload)
{
    SignalReader signal(*this, payload);
    switch (signal.index()) {
    case 0:
        if (signal.read("pingClient"))
            emit pingClient();
        break;
    case 1: {
        // The 0 is overwritten by a successful read, and a failed one emits nothing, so it cannot
        // pass for a stopped deck.
        double speed = 0;
        if (signal.read("speedChanged", speed))
            emit speedChanged(speed);
        break;
    }
    case 2:
        if (signal.read("sourceChanged"))
            emit sourceChanged();
        break;
    default:
        // Signals this client does not know are ignored.
        break;
    }
}

} // namespace iingest
