// Small questions the session answers: channels taken and given back, the logged-in users,
// remember-me, and the mount details of the storage.

#include "ui/sessions/AdminServer.h"

#include "LibraryLogging.h"
#include "ui/sessions/AdminServerPrivate.h"

#include "database/core/DatabaseUtil.h"

namespace Admin {

namespace {

// The cached answer while filled; otherwise the server's, stored whether filled or not.
template<typename Value, typename Filled, typename Call>
Value cachedAnswer(const Server *server, Value &cache, Filled filled, const char *warning, Call call)
{
    if (filled(cache))
        return cache;
    if (!server->connected())
        return Value();
    try {
        cache = call();
        return cache;
    } catch (const QRPC::Exception &e) {
        qCWarning(lcLibrary) << warning << e.type() << e.reason();
    }
    return Value();
}

} // namespace

bool Server::acquire(int channel)
{
    if (!Database::Util::isValidDatabaseID(channel)) {
        qCWarning(lcLibrary) << "Admin::Server::acquire: invalid id";
        return false;
    }
    if (!connected())
        return false;
    try {
        return m_d->client.acquireChannel(channel);
    } catch (const QRPC::Exception &e) {
        qCWarning(lcLibrary) << "[acquireChannel] - caught exception:" << e.type() << e.reason();
    }
    return false;
}

void Server::acquireAsync(int channel, const std::function<void(bool acquired)> &done)
{
    const auto later = [this, done](bool acquired) {
        QMetaObject::invokeMethod(
            this, [done, acquired] { done(acquired); }, Qt::QueuedConnection);
    };
    if (!Database::Util::isValidDatabaseID(channel)) {
        qCWarning(lcLibrary) << "Admin::Server::acquire: invalid id";
        return later(false);
    }
    if (!connected())
        return later(false);
    m_d->client.acquireChannelAsync(channel, [done](const QRPC::Reply<bool> &reply) {
        bool acquired = false;
        try {
            acquired = reply.get();
        } catch (const QRPC::Exception &e) {
            qCWarning(lcLibrary) << "[acquireChannel] - caught exception:" << e.type() << e.reason();
        }
        done(acquired);
    });
}

void Server::release(int channel)
{
    if (!Database::Util::isValidDatabaseID(channel)) {
        qCWarning(lcLibrary) << "Admin::Server::release invalid id";
        return;
    }
    if (!connected())
        return;
    try {
        m_d->client.releaseChannel(channel);
    } catch (const QRPC::Exception &e) {
        qCWarning(lcLibrary) << "[releaseChannel] - caught exception:" << e.type() << e.reason();
    }
}

void Server::releaseAsync(int channel)
{
    if (!Database::Util::isValidDatabaseID(channel)) {
        qCWarning(lcLibrary) << "Admin::Server::release invalid id";
        return;
    }
    if (!connected())
        return;
    m_d->client.releaseChannelAsync(channel, [](const QRPC::Reply<void> &reply) {
        try {
            reply.get();
        } catch (const QRPC::Exception &e) {
            qCWarning(lcLibrary) << "[releaseChannel] - caught exception:" << e.type() << e.reason();
        }
    });
}

QString Server::channelUser(int channel) const
{
    if (!m_d)
        return {};
    for (const iadmin::ChannelStatus &status : qAsConst(m_d->channelStatus))
        if (status.channelId == channel)
            return status.user;
    return {};
}

QList<iadmin::LoggedInUser> Server::loggedInUsers() const
{
    if (!connected())
        return {};
    try {
        return m_d->client.getLoggedInUsers();
    } catch (const QRPC::Exception &e) {
        qCWarning(lcLibrary) << "[getLoggedInUsers] - caught exception:" << e.type() << e.reason();
    }
    return {};
}

bool Server::allowRememberMe() const
{
    if (!connected())
        return true;
    try {
        return m_d->client.getAllowRememberMe();
    } catch (const QRPC::Exception &e) {
        qCWarning(lcLibrary) << "[getAllowRememberMe] - caught exception:" << e.type() << e.reason();
    }
    // A dropped call must not override an administrator's refusal.
    return false;
}

iadmin::ProxyMountDetails Server::proxyMountDetails() const
{
    if (!m_d)
        return {};
    return cachedAnswer(
        this, m_d->proxyMount, [](const iadmin::ProxyMountDetails &d) { return !d.text3.isEmpty(); },
        "[getProxyMountDetails] - caught exception:", [this] { return m_d->client.getProxyMountDetails(); });
}

ProxyManagementConfig Server::proxyManagementConfig() const
{
    if (!m_d)
        return {};
    return cachedAnswer(
        this, m_d->proxyManagement, [](const ProxyManagementConfig &c) { return c.valid; },
        "[getProxyManagementConfig] - caught exception:", [this] { return m_d->client.getProxyManagementConfig(); });
}

iadmin::UserDetails Server::scanMountUserDetails() const
{
    if (!m_d)
        return {};
    return cachedAnswer(
        this, m_d->scanMount, [](const iadmin::UserDetails &d) { return !d.text1.isEmpty(); },
        "[getScanMountDetails] - caught exception:", [this] { return m_d->client.getScanMountDetails(); });
}

iadmin::UserDetails Server::automationMountUserDetails() const
{
    if (!m_d)
        return {};
    return cachedAnswer(
        this, m_d->automationMount, [](const iadmin::UserDetails &d) { return !d.text1.isEmpty(); },
        "[getAutomationMountDetails] - caught exception:", [this] { return m_d->client.getAutomationMountDetails(); });
}

} // namespace Admin
