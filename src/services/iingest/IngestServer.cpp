#include "services/iingest/IngestServer.h"

#include "services/iingest/IngestWire.h"

namespace iingest {

IngestServer::IngestServer(QObject *parent)
    : QRPC::ClientObject(parent)
{
}

IngestServer::~IngestServer() = default;

QString IngestServer::serverObjectNameStatic()
{
    return QStringLiteral("IngestServer");
}

QString IngestServer::serverObjectName() const
{
    return serverObjectNameStatic();
}

void IngestServer::raise(const QString &typeName, const QString &message) const
{
    exceptionFactory(typeName, message);
}

void IngestServer::pingServer() const
{
    callVoid("pingServer", 0);
}

Version IngestServer::version() const
{
    return call<Version>("version", 1);
}

QString IngestServer::build() const
{
    return call<QString>("build", 2);
}

Version IngestServer::release() const
{
    return call<Version>("release", 3);
}

QUuid IngestServer::id() const
{
    return call<QUuid>("id", 4);
}

QUuid IngestServer::routerID() const
{
    return call<QUuid>("routerID", 5);
}

void IngestServer::setRouterID(const QUuid &id)
{
    callVoid("setRouterID", 6, id);
}

int IngestServer::channels() const
{
    return call<qint32>("channels", 7);
}

void IngestServer::login(const QString &username, const QString &password)
{
    callVoid("login", 8, username, password);
}

void IngestServer::logout()
{
    callVoid("logout", 9);
}

QList<Ingest::Source> IngestServer::getIngestSources() const
{
    return call<QList<Ingest::Source>>("getIngestSources", 10);
}

QList<Ingest::OutputFormat> IngestServer::getOutputFormats() const
{
    return call<QList<Ingest::OutputFormat>>("getOutputFormats", 11);
}

QList<Ingest::OutputFormat> IngestServer::getSuitableOutputFormats(
    const QUuid &uid, const QString &regionalFrameRate) const
{
    return call<QList<Ingest::OutputFormat>>("getSuitableOutputFormats", 12, uid, regionalFrameRate);
}

QList<Ingest::OutputFormat> IngestServer::getSuitableOutputFormats(const Media::FrameFormat &frameFormat) const
{
    return call<QList<Ingest::OutputFormat>>("getSuitableOutputFormats", 13, frameFormat);
}

QStringList IngestServer::getIngestPlugins() const
{
    return call<QStringList>("getIngestPlugins", 14);
}

QStringList IngestServer::getOutputPlugins() const
{
    return call<QStringList>("getOutputPlugins", 15);
}

QUuid IngestServer::createOutputModule(const QString &pluginName, const QString &auth, const QVariant &config)
{
    return call<QUuid>("createOutputModule", 16, pluginName, auth, config);
}

void IngestServer::destroyOutputModule(const QUuid &id)
{
    callVoid("destroyOutputModule", 17, id);
}

void IngestServer::connectInputToOutput(const QUuid &input, const QUuid &output)
{
    callVoid("connectInputToOutput", 18, input, output);
}

void IngestServer::disconnectOutput(const QUuid &output)
{
    callVoid("disconnectOutput", 19, output);
}

QUuid IngestServer::getIngestModule(const QString &pluginName, const QVariant &config)
{
    return call<QUuid>("getIngestModule", 20, pluginName, config);
}

QList<Directory> IngestServer::getDirectoryListing(const QString &path, const QString &mediaspace)
{
    return call<QList<Directory>>("getDirectoryListing", 21, path, mediaspace);
}

bool IngestServer::makeDirectory(const QString &path, const QString &mediaspace)
{
    return call<bool>("makeDirectory", 22, path, mediaspace);
}

void IngestServer::mount(const Util::MountPoint &mountpoint)
{
    callVoid("mount", 23, mountpoint);
}

void IngestServer::unmount(const QString &id)
{
    callVoid("unmount", 24, id);
}

bool IngestServer::isMounted(const QString &id) const
{
    return call<bool>("isMounted", 25, id);
}

QStringList IngestServer::mounted() const
{
    return call<QStringList>("mounted", 26);
}

DiskInfo IngestServer::getMountDiskInfo(const QString &id) const
{
    return call<DiskInfo>("getMountDiskInfo", 27, id);
}

bool IngestServer::acquireSource(int channel_db_id, const QUuid &source_id, int as)
{
    return call<bool>("acquireSource", 28, qint32(channel_db_id), source_id, qint32(as));
}

void IngestServer::releaseSource(int channel_db_id, const QUuid &source_id, int as)
{
    callVoid("releaseSource", 29, qint32(channel_db_id), source_id, qint32(as));
}

Ingest::AcquiredSourceList IngestServer::getSourceUse() const
{
    return call<Ingest::AcquiredSourceList>("getSourceUse", 30);
}

Ingest::JobDescriptionList IngestServer::getCaptureJobs(
    const QString &user, int channel_db_id, Ingest::JobTypes jobTypes, JobStates jobStates) const
{
    return call<Ingest::JobDescriptionList>("getCaptureJobs", 31, user, qint32(channel_db_id), jobTypes, jobStates);
}

QVariant IngestServer::checkIngestServerDetails() const
{
    return call<QVariant>("checkIngestServerDetails", 32);
}

int IngestServer::streamingPort() const
{
    return call<qint32>("streamingPort", 33);
}

void IngestServer::doSignalFromServer(const QByteArray &payload)
{
    SignalReader signal(*this, payload);
    QUuid id;
    switch (signal.index()) {
    case 0:
        if (signal.read("pingClient"))
            emit pingClient();
        break;
    case 1: {
        QStringList mountedIds;
        if (signal.read("mountedChanged", mountedIds))
            emit mountedChanged(mountedIds);
        break;
    }
    case 2: {
        Ingest::AcquiredSourceList sources;
        if (signal.read("sourcesInUseChanged", sources))
            emit sourcesInUseChanged(sources);
        break;
    }
    case 3:
        if (signal.read("sourceChanged", id))
            emit sourceChanged(id);
        break;
    case 4:
        if (signal.read("sourceAdded", id))
            emit sourceAdded(id);
        break;
    case 5:
        if (signal.read("sourceRemoved", id))
            emit sourceRemoved(id);
        break;
    case 6:
        if (signal.read("jobCreated", id))
            emit jobCreated(id);
        break;
    case 7:
        if (signal.read("jobDestroyed", id))
            emit jobDestroyed(id);
        break;
    case 8: {
        Ingest::JobDescriptionList jobs;
        if (signal.read("recordingJobsChanged", jobs))
            emit recordingJobsChanged(jobs);
        break;
    }
    default:
        // Signals this client does not know are ignored.
        break;
    }
}

} // namespace iingest
