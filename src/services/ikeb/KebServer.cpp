#include "services/ikeb/KebServer.h"

namespace ikeb {

void exceptionFactory(const QString &typeName, const QString &message)
{
    QRPC::raiseNamed(typeName, message, {{"LoginException", &QRPC::raiseAs<LoginException>}});
}

KebServer::KebServer(QObject *parent)
    : QRPC::ClientObject(parent)
{
    Keb::registerMetaTypes();
}

KebServer::~KebServer() = default;

QString KebServer::serverObjectNameStatic()
{
    return QStringLiteral("KebServer");
}

QString KebServer::serverObjectName() const
{
    return serverObjectNameStatic();
}

void KebServer::raise(const QString &typeName, const QString &message) const
{
    exceptionFactory(typeName, message);
}

void KebServer::pingServer() const
{
    callVoid("pingServer", 0);
}

Version KebServer::version() const
{
    return call<Version>("version", 1);
}

QString KebServer::build() const
{
    return call<QString>("build", 2);
}

Version KebServer::release() const
{
    return call<Version>("release", 3);
}

void KebServer::login(const QString &username)
{
    callVoid("login", 4, username);
}

int KebServer::createRestoreJob()
{
    return call<qint32>("createRestoreJob", 5);
}

bool KebServer::updateRestoreJob(const Keb::RestoreJob &config)
{
    return call<bool>("updateRestoreJob", 6, config);
}

bool KebServer::startRestoreJob(int job_id)
{
    return call<bool>("startRestoreJob", 7, qint32(job_id));
}

bool KebServer::stopRestoreJob(int job_id)
{
    return call<bool>("stopRestoreJob", 8, qint32(job_id));
}

bool KebServer::removeRestoreJob(int job_id)
{
    return call<bool>("removeRestoreJob", 9, qint32(job_id));
}

QList<Keb::RestoreJob> KebServer::getRestoreJobs() const
{
    return call<QList<Keb::RestoreJob>>("getRestoreJobs", 10);
}

Keb::RestoreJob KebServer::getRestoreJob(int job_id) const
{
    return call<Keb::RestoreJob>("getRestoreJob", 11, qint32(job_id));
}

QList<Keb::RestoreTarget> KebServer::getRestoreTargets() const
{
    return call<QList<Keb::RestoreTarget>>("getRestoreTargets", 12);
}

void KebServer::setEnabled(const bool &enabled)
{
    callVoid("setEnabled", 13, enabled);
}

bool KebServer::enabled() const
{
    return call<bool>("enabled", 14);
}

bool KebServer::deleteBackups(const Keb::BackupDetailList &backups)
{
    return call<bool>("deleteBackups", 15, backups);
}

Keb::BackupLocationOnKebServer KebServer::getKebBackupLocation(const Keb::Backup &backup) const
{
    return call<Keb::BackupLocationOnKebServer>("getKebBackupLocation", 16, backup);
}

QList<Keb::BackupRaid> KebServer::getBackupRaids() const
{
    return call<QList<Keb::BackupRaid>>("getBackupRaids", 17);
}

QList<Keb::BackupTapeServer> KebServer::getBackupTapeServers() const
{
    return call<QList<Keb::BackupTapeServer>>("getBackupTapeServers", 18);
}

void KebServer::doSignalFromServer(const QByteArray &payload)
{
    SignalReader signal(*this, payload);
    switch (signal.index()) {
    case 0:
        if (signal.read("pingClient"))
            emit pingClient();
        break;
    case 1: {
        QString s;
        if (signal.read("notification", s))
            emit notification(s);
        break;
    }
    case 2: {
        qint32 job = 0;
        if (signal.read("restoreStarted", job))
            emit restoreStarted(job);
        break;
    }
    case 3: {
        qint32 job = 0;
        qint32 done = 0;
        qint32 failed = 0;
        qint32 total = 0;
        if (signal.read("restoreProgressChanged", job, done, failed, total))
            emit restoreProgressChanged(job, done, failed, total);
        break;
    }
    case 4: {
        qint32 job = 0;
        bool errors = false;
        QStringList messages;
        if (signal.read("restoreCompleted", job, errors, messages))
            emit restoreCompleted(job, errors, messages);
        break;
    }
    case 5: {
        qint32 job = 0;
        QUuid item;
        qint32 percent = 0;
        if (signal.read("itemProgressChanged", job, item, percent))
            emit itemProgressChanged(job, item, percent);
        break;
    }
    case 6: {
        qint32 job = 0;
        QUuid item;
        JobState state = JobStateInvalid;
        if (signal.read("itemStateChanged", job, item, state))
            emit itemStateChanged(job, item, state);
        break;
    }
    default:
        // Signals this client does not know are ignored.
        break;
    }
}

} // namespace ikeb
