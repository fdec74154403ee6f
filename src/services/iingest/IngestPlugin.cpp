#include "services/iingest/IngestPlugin.h"

#include "services/iingest/IngestWire.h"

namespace iingest {

IngestPlugin::IngestPlugin(QObject *parent)
    : QRPC::ClientObject(parent)
{
}

IngestPlugin::~IngestPlugin() = default;

QString IngestPlugin::serverObjectNameStatic()
{
    return QStringLiteral("IngestPlugin");
}

QString IngestPlugin::serverObjectName() const
{
    return serverObjectNameStatic();
}

void IngestPlugin::raise(const QString &typeName, const QString &message) const
{
    exceptionFactory(typeName, message);
}

void IngestPlugin::pingServer() const
{
    callVoid("pingServer", 0);
}

void IngestPlugin::linkToPlugin(const QString &pid)
{
    callVoid("linkToPlugin", 1, pid);
}

int IngestPlugin::getTotalSources() const
{
    return call<qint32>("getTotalSources", 2);
}

void IngestPlugin::doSignalFromServer(const QByteArray &payload)
{
    SignalReader signal(*this, payload);
    if (signal.index() == 0 && signal.read("pingClient"))
        emit pingClient();
}

} // namespace iingest
