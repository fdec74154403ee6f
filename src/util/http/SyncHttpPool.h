#pragma once

#include "util/http/ConnectionMode.h"
#include "util/http/PtrOwningMap.h"

#include <QString>

class QHostAddress;
class SyncHttp;

// Hands out blocking clients so that repeated calls to one server with one set of
// credentials reuse one client (and its network thread and open connections). A pool
// keeps a table of its own, or, when global, the calling thread's table shared by every
// global pool of that thread (deleted with its clients when the thread ends). The pool
// owns the clients it hands out. Clients still held by a pool, or by the main thread's table,
// when the application object goes are deleted just before it; no other thread may use a pool
// then.
class SyncHttpPool
{
public:
    SyncHttpPool();
    ~SyncHttpPool();
    SyncHttpPool(const SyncHttpPool &) = delete;
    SyncHttpPool &operator=(const SyncHttpPool &) = delete;

    void setGlobalPool(bool global);
    bool isGlobalPool() const { return m_global; }
    PtrOwningMap<QString, SyncHttp> *syncHttpMapForCurrentThread();

    // Null for an empty host.
    SyncHttp *_connection(const QString &host, unsigned short port, Http::ConnectionMode mode, const QString &user,
        const QString &password, bool ignoreSslErrors);
    SyncHttp *connection(const QHostAddress &host, unsigned short port, Http::ConnectionMode mode, const QString &user,
        const QString &password, bool ignoreSslErrors);
    SyncHttp *connectionByHostAddress(const QHostAddress &host, unsigned short port, Http::ConnectionMode mode,
        const QString &user, const QString &password, bool ignoreSslErrors);
    SyncHttp *connectionByHostname(const QString &host, unsigned short port, Http::ConnectionMode mode,
        const QString &user, const QString &password, bool ignoreSslErrors);

    static QString makekey(const QString &host, unsigned short port);
    // The table key: host, port, scheme, credentials and ignore flag, unambiguously.
    static QString key(const QString &host, unsigned short port, Http::ConnectionMode mode, const QString &user,
        const QString &password, bool ignoreSslErrors);

private:
    bool m_global = false;
    PtrOwningMap<QString, SyncHttp> m_own;
};
