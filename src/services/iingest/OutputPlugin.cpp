#include "services/iingest/OutputPlugin.h"

#include "services/iingest/IngestWire.h"

namespace iingest {

OutputPlugin::OutputPlugin(QObject *parent)
    : QRPC::ClientObject(parent)
{
}

OutputPlugin::~OutputPlugin() = default;

QString OutputPlugin::serverObjectNameStatic()
{
    return QStringLiteral("OutputPlugin");
}

QString OutputPlugin::serverObjectName() const
{
    return serverObjectNameStatic();
}

void OutputPlugin::raise(const QString &typeName, const QString &message) const
{
    exceptionFactory(typeName, message);
}

void OutputPlugin::pingServer() const
{
    callVoid("pingServer", 0);
}

void OutputPlugin::linkToPlugin(const QString &pid)
{
    callVoid("linkToPlugin", 1, pid);
}

QList<Ingest::OutputFormat> OutputPlugin::getSuitableOutputFormats(
    const QUuid &uid, const QString &regionalFrameRate) const
{
    return call<QList<Ingest::OutputFormat>>("getSuitableOutputFormats", 2, uid, regionalFrameRate);
}

QList<Ingest::OutputFormat> OutputPlugin::getAllOutputFormats() const
{
    return call<QList<Ingest::OutputFormat>>("getAllOutputFormats", 3);
}

QVariant OutputPlugin::getValue(const QString &key, const QVariant &source) const
{
    return call<QVariant>("getValue", 4, key, source);
}

bool OutputPlugin::setValue(const QString &key, const QVariant &value, int source)
{
    return call<bool>("setValue", 5, key, value, qint32(source));
}

QList<Ingest::OutputFormat> OutputPlugin::getSuitableOutputFormats(const Media::FrameFormat &frameFormat) const
{
    return call<QList<Ingest::OutputFormat>>("getSuitableOutputFormats", 6, frameFormat);
}

void OutputPlugin::doSignalFromServer(const QByteArray &payload)
{
    SignalReader signal(*this, payload);
    if (signal.index() == 0 && signal.read("pingClient"))
        emit pingClient();
}

} // namespace iingest
