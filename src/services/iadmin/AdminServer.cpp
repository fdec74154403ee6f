/*
 * Turns each call of the admin interface into a request to the server object, and incoming signal
 * payloads into Qt signals. A request names the method and its number and then gives the
 * arguments; the template argument of call is the type of the reply. Methods are numbered from 0
 * to 33, and signals have a separate count that also starts at 0. The header's callback forms
 * repeat these names and numbers, so both places have to change together. An exception named in a
 * reply goes through raise to exceptionFactory.
 */
#include "services/iadmin/AdminServer.h"

namespace iadmin {

// The table pairs the name sent by the server with the function that throws the matching C++ type.
// A further interface exception needs an entry here besides its macro in the header, or callers
// cannot catch it by its own type.
void exceptionFactory(const QString &typeName, const QString &message)
{
    QRPC::raiseNamed(typeName, message,
        {{"LoginException", &QRPC::raiseAs<LoginException>}, {"ChannelException", &QRPC::raiseAs<ChannelException>},
            {"ServiceDetailsException", &QRPC::raiseAs<ServiceDetailsException>},
            {"ProxyException", &QRPC::raiseAs<ProxyException>}});
}

AdminServer::AdminServer(QObject *parent)
    : QRPC::ClientObject(parent)
{
    // The static initialiser in AdminRecords.cpp does this as well. Calling it here also ties that
    // object file to this class, so a linker taking it from a static library cannot leave it out.
    registerMetaTypes();
}

AdminServer::~AdminServer() = default;

QString AdminServer::serverObjectNameStatic()
{
    return QStringLiteral("AdminServer");
}

QString AdminServer::serverObjectName() const
{
    return serverObjectNameStatic();
}

void AdminServer::raise(const QString &typeName, const QString &message) const
{
    exceptionFactory(typeName, message);
}

void AdminServer::pingServer() const
{
    callVoid("pingServer", 0);
}

Version AdminServer::version() const
{
    return call<Version>("version", 1);
}

QString AdminServer::build() const
{
    return call<QString>("build", 2);
}

Version AdminServer::release() const
{
    return call<Version>("release", 3);
}

bool AdminServer::login(
    const QString &username, const QString &password, const Qorm::App &app, const QString &userAgent)
{
    return call<bool>("login", 4, username, password, app, userAgent);
}

void AdminServer::logout()
{
    callVoid("logout", 5);
}

bool AdminServer::acquireChannel(int channel_id)
{
    // The cast states the argument's type, and with it a width of 32 bits on the wire:
    // acquireChannel(5) sends method 6 with the qint32 5. The other calls that take a channel do
    // the same.
    return call<bool>("acquireChannel", 6, qint32(channel_id));
}

void AdminServer::releaseChannel(int channel_id)
{
    callVoid("releaseChannel", 7, qint32(channel_id));
}

QList<ChannelStatus> AdminServer::getChannelStatus() const
{
    return call<QList<ChannelStatus>>("getChannelStatus", 8);
}

QList<Codec> AdminServer::getUserCodecs(int channel_id) const
{
    return call<QList<Codec>>("getUserCodecs", 9, qint32(channel_id));
}

QList<Source> AdminServer::getUserInputs(int channel_id) const
{
    return call<QList<Source>>("getUserInputs", 10, qint32(channel_id));
}

QUuid AdminServer::getServer(int channel_id) const
{
    return call<QUuid>("getServer", 11, qint32(channel_id));
}

QList<LoggedInUser> AdminServer::getLoggedInUsers() const
{
    return call<QList<LoggedInUser>>("getLoggedInUsers", 12);
}

ProxyMountDetails AdminServer::getProxyMountDetails() const
{
    return call<ProxyMountDetails>("getProxyMountDetails", 13);
}

UserDetails AdminServer::getScanMountDetails() const
{
    return call<UserDetails>("getScanMountDetails", 14);
}

UserDetails AdminServer::getAutomationMountDetails() const
{
    return call<UserDetails>("getAutomationMountDetails", 15);
}

ProxyManagementConfig AdminServer::getProxyManagementConfig() const
{
    return call<ProxyManagementConfig>("getProxyManagementConfig", 16);
}

ServiceDetails AdminServer::getVelmorantMasterServerDetails() const
{
    return call<ServiceDetails>("getVelmorantMasterServerDetails", 17);
}

ServiceDetails AdminServer::getDatabaseServerDetails() const
{
    return call<ServiceDetails>("getDatabaseServerDetails", 18);
}

ServiceDetails AdminServer::getFileServerDetails() const
{
    return call<ServiceDetails>("getFileServerDetails", 19);
}

ServiceDetails AdminServer::getScanServerDetails() const
{
    return call<ServiceDetails>("getScanServerDetails", 20);
}

ServiceDetails AdminServer::getAutomationServerDetails() const
{
    return call<ServiceDetails>("getAutomationServerDetails", 21);
}

ServiceDetails AdminServer::getPelorinServerDetails() const
{
    return call<ServiceDetails>("getPelorinServerDetails", 22);
}

QList<ServiceDetails> AdminServer::getIngestServersDetails() const
{
    return call<QList<ServiceDetails>>("getIngestServersDetails", 23);
}

ServiceDetails AdminServer::getKebMasterServerDetails() const
{
    return call<ServiceDetails>("getKebMasterServerDetails", 24);
}

void AdminServer::setKebEnabled(const bool &enabled)
{
    callVoid("setKebEnabled", 25, enabled);
}

bool AdminServer::getKebEnabled() const
{
    return call<bool>("getKebEnabled", 26);
}

QString AdminServer::getNetworkMode() const
{
    return call<QString>("getNetworkMode", 27);
}

void AdminServer::setNetworkMode(const QString &mode)
{
    callVoid("setNetworkMode", 28, mode);
}

QString AdminServer::getServerName(int channel_id) const
{
    return call<QString>("getServerName", 29, qint32(channel_id));
}

QList<ServiceDetails> AdminServer::getTovaxIngestServersDetails() const
{
    return call<QList<ServiceDetails>>("getTovaxIngestServersDetails", 30);
}

void AdminServer::setAllowRememberMe(const bool &enabled)
{
    callVoid("setAllowRememberMe", 31, enabled);
}

bool AdminServer::getAllowRememberMe() const
{
    return call<bool>("getAllowRememberMe", 32);
}

ServiceDetails AdminServer::getDevicecontrolServerDetails() const
{
    return call<ServiceDetails>("getDevicecontrolServerDetails", 33);
}

// A signal is emitted only after read has accepted the payload for it. When read returns false,
// the listeners hear nothing and the payload is dropped.
void AdminServer::doSignalFromServer(const QByteArray &payload)
{
    SignalReader signal(*this, payload);
    switch (signal.index()) {
    case 0:
        if (signal.read("pingClient"))
            emit pingClient();
        break;
    case 1: {
        // The braces of this case keep status local to it. Without them the jumps to case 2 and
        // default would cross its initialisation, which C++ forbids.
        QList<ChannelStatus> status;
        if (signal.read("channelStatusChanged", status))
            emit channelStatusChanged(status);
        break;
    }
    case 2:
        // This signal brings no list with it, unlike channelStatusChanged; a listener gets the
        // current users from getLoggedInUsers.
        if (signal.read("loggedInUsersChanged"))
            emit loggedInUsersChanged();
        break;
    default:
        // Signals this client does not know are ignored.
        break;
    }
}

} // namespace iadmin
