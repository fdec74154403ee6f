#include "util/http/SyncHttpPool.h"

#include "util/http/HttpLogging.h"
#include "util/http/SyncHttp.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QThread>
#include <QThreadStorage>

#include <memory>
#include <mutex>
#include <set>

namespace {

// Each thread's shared table, deleted with its clients when the thread ends. Qt's thread
// storage is cleared before QThread::wait() returns; a C++ thread_local would be destroyed
// only after that, so a thread that was waited for could still hold its clients.
QThreadStorage<PtrOwningMap<QString, SyncHttp> *> gSyncHttpMaps;

// Clients still in a table when the application object goes must go before it: their network
// threads, and the network layer's own threads below them, deliver events until then, and an
// event delivered as the application object goes reads it as it disappears (deletions left to
// those threads are dropped once it is gone). Qt clears the main thread's storage only after
// the object, and a pool held in a static outlives it, so both go with the object's post
// routines. The tables of other threads go when their threads end, which comes first.
std::mutex gTablesLock;
bool gDropRegistered = false; // under gTablesLock

// The own tables of the live pools, under gTablesLock; made at first use and never destroyed,
// since pools held in statics come and go in any order with this file's statics.
std::set<PtrOwningMap<QString, SyncHttp> *> &ownTables()
{
    static auto *tables = new std::set<PtrOwningMap<QString, SyncHttp> *>;
    return *tables;
}

void dropClientsBeforeTheApplication()
{
    {
        std::lock_guard<std::mutex> lock(gTablesLock);
        gDropRegistered = false;
        for (PtrOwningMap<QString, SyncHttp> *table : ownTables())
            table->clear();
    }
    // Run by the application object's thread, whose shared table this is.
    gSyncHttpMaps.setLocalData(nullptr);
}

void dropClientsWithTheApplication()
{
    if (!QCoreApplication::instance())
        return;
    std::lock_guard<std::mutex> lock(gTablesLock);
    if (gDropRegistered)
        return;
    gDropRegistered = true;
    qAddPostRoutine(dropClientsBeforeTheApplication);
}

} // namespace

SyncHttpPool::SyncHttpPool()
{
    std::lock_guard<std::mutex> lock(gTablesLock);
    ownTables().insert(&m_own);
}

SyncHttpPool::~SyncHttpPool()
{
    std::lock_guard<std::mutex> lock(gTablesLock);
    ownTables().erase(&m_own);
}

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
    dropClientsWithTheApplication();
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
