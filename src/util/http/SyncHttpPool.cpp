#include "util/http/SyncHttpPool.h"

#include "util/http/HttpLogging.h"
#include "util/http/SyncHttp.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QThread>
#include <QThreadStorage>

#include <memory>

namespace {

// Each thread's shared table, deleted with its clients when the thread ends. Qt's thread
// storage is cleared before QThread::wait() returns; a C++ thread_local would be destroyed
// only after that, so a thread that was waited for could still hold its clients.
QThreadStorage<PtrOwningMap<QString, SyncHttp> *> gSyncHttpMaps;

// Qt clears the main thread's storage only once the application object is gone, while the
// network layer's own threads of its clients still run and deliver events, and an event
// delivered as the application object goes reads it as it disappears. The main thread's table
// therefore goes with the application object's post routines, before it.
bool gMainTableDropRegistered = false;

void dropMainThreadTable()
{
    gMainTableDropRegistered = false;
    gSyncHttpMaps.setLocalData(nullptr);
}

void dropMainThreadTableBeforeTheApplication()
{
    const QCoreApplication *application = QCoreApplication::instance();
    if (gMainTableDropRegistered || !application || QThread::currentThread() != application->thread())
        return;
    gMainTableDropRegistered = true;
    qAddPostRoutine(dropMainThreadTable);
}

} // namespace

SyncHttpPool::SyncHttpPool() = default;

SyncHttpPool::~SyncHttpPool() = default;

void SyncHttpPool::setGlobalPool(bool global)
{
    m_global = global;
}

PtrOwningMap<QString, SyncHttp> *SyncHttpPool::syncHttpMapForCurrentThread()
{
    if (!m_global)
        return &m_own;
    if (!gSyncHttpMaps.hasLocalData())
        gSyncHttpMaps.setLocalData(new PtrOwningMap<QString, SyncHttp>);
    dropMainThreadTableBeforeTheApplication();
    return gSyncHttpMaps.localData();
}

QString SyncHttpPool::makekey(const QString &host, unsigned short port)
{
    return QStringLiteral("%1:%2").arg(host).arg(port);
}

QString SyncHttpPool::key(const QString &host, unsigned short port, Http::ConnectionMode mode, const QString &user,
    const QString &password, bool ignoreSslErrors)
{
    // User name and password carry their lengths, so that ("ab", "c") and ("a", "bc")
    // never share a client; the scheme is part of the key, so that credentials meant for
    // an HTTPS client never travel over a plain one.
    return makekey(host, port) + QLatin1Char('\n') + QString::number(user.size()) + QLatin1Char(':') + user
        + QString::number(password.size()) + QLatin1Char(':') + password
        + (ignoreSslErrors ? QLatin1String("__1") : QLatin1String("__0"))
        + (mode == Http::HTTP ? QLatin1String("_http") : QLatin1String("_https"));
}

SyncHttp *SyncHttpPool::_connection(const QString &host, unsigned short port, Http::ConnectionMode mode,
    const QString &user, const QString &password, bool ignoreSslErrors)
{
    if (host.isEmpty())
        return nullptr;
    const QString tableKey = key(host, port, mode, user, password, ignoreSslErrors);
    PtrOwningMap<QString, SyncHttp> *table = syncHttpMapForCurrentThread();
    if (SyncHttp *existing = table->value(tableKey))
        return existing;

    SyncHttp *client;
    if (mode == Http::HTTPS) {
        qCDebug(lcHttpSync) << "Creating a https connection" << host << port << "for" << user << " on thread "
                            << QThread::currentThread();
        client = new SyncHttp(host, Http::HTTPS, port, ignoreSslErrors, nullptr);
        client->setUser(user, password);
    } else {
        if (user.isEmpty())
            qCDebug(lcHttpSync) << "Creating a http connection" << host << port << " on thread "
                                << QThread::currentThread();
        else
            qCDebug(lcHttpSync) << "Creating a http connection" << host << port << "for" << user << " on thread "
                                << QThread::currentThread();
        client = new SyncHttp(host, Http::HTTP, port, false, nullptr);
        if (!user.isEmpty())
            client->setUser(user, password);
    }
    table->insert(tableKey, client);
    return client;
}

SyncHttp *SyncHttpPool::connection(const QHostAddress &host, unsigned short port, Http::ConnectionMode mode,
    const QString &user, const QString &password, bool ignoreSslErrors)
{
    return _connection(host.toString(), port, mode, user, password, ignoreSslErrors);
}

SyncHttp *SyncHttpPool::connectionByHostAddress(const QHostAddress &host, unsigned short port,
    Http::ConnectionMode mode, const QString &user, const QString &password, bool ignoreSslErrors)
{
    return _connection(host.toString(), port, mode, user, password, ignoreSslErrors);
}

SyncHttp *SyncHttpPool::connectionByHostname(const QString &host, unsigned short port, Http::ConnectionMode mode,
    const QString &user, const QString &password, bool ignoreSslErrors)
{
    return _connection(host, port, mode, user, password, ignoreSslErrors);
}
