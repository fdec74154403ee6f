#include "playback/players/ProxyFileServer.h"

#include <QMutex>

namespace {

QMutex &addressMutex()
{
    static QMutex mutex;
    return mutex;
}

ProxyFileServer::Address &stored()
{
    static ProxyFileServer::Address address;
    return address;
}

} // namespace

namespace ProxyFileServer {

void set(const Address &address)
{
    QMutexLocker locker(&addressMutex());
    stored() = address;
}

Address get()
{
    QMutexLocker locker(&addressMutex());
    return stored();
}

} // namespace ProxyFileServer
