#include "ui/sessions/AdminServer.h"

#include "LibraryLogging.h"
#include "ui/sessions/AdminServerPrivate.h"

#include "model/users/User.h"
#include "playback/players/ProxyFileServer.h"
#include "services/admin/JSONClient.h"
#include "services/metadata/QormAPI.h"
#include "util/app/Build.h"
#include "util/app/CommandLineParser.h"
#include "util/app/SystemInfo.h"
#include "util/http/Credentials.h"

#include <QTimer>

#include <atomic>

namespace Admin {

namespace {

const Version supported(3, 2, 1);
constexpr int defaultRetryMs = 10000;
std::atomic<int> retryMs {defaultRetryMs};
std::atomic<quint16> portOverride {0};

Server::AdminClientMaker &adminClientMaker()
{
    static Server::AdminClientMaker maker;
    return maker;
}

// The server-address overrides, registered before the command line is parsed.
const bool optionsAdded = [] {
    Server::registerOptions();
    return true;
}();

// The refusal's code, from the "code##message" reason: precedence no_database, no_velmorant,
// bad_password; anything else is a bad user.
int refusalResult(const QString &code)
{
    if (code.contains(QLatin1String("no_database"), Qt::CaseInsensitive))
        return LoginNoDatabase;
    if (code.contains(QLatin1String("no_velmorant"), Qt::CaseInsensitive))
        return LoginNoVelmorant;
    if (code.contains(QLatin1String("bad_password"), Qt::CaseInsensitive))
        return LoginBadPassword;
    return LoginBadUser;
}

QHostAddress commandLineAddress()
{
    const QString text = CommandLineParser::instance()->value(QStringLiteral("admin")).toString();
    QHostAddress address;
    if (text.isEmpty() || !address.setAddress(text))
        return QHostAddress(QHostAddress::Any);
    return address;
}

} // namespace

bool isValidPort(quint16 port)
{
    return port != 0;
}

bool isValidUsername(const QString &name)
{
    return !name.isEmpty();
}

bool isValidPassword(const QString &password)
{
    return !password.isEmpty();
}

bool areValidDetails(const ServiceDetails &details)
{
    return isValidPort(details.port) && isValidUsername(details.username) && isValidPassword(details.password);
}

bool isUsableServiceAddress(const QHostAddress &address)
{
    if (address.isNull() || address.isMulticast() || address.isBroadcast())
        return false;
    return address != QHostAddress(QHostAddress::AnyIPv4) && address != QHostAddress(QHostAddress::AnyIPv6)
        && address != QHostAddress(QHostAddress::Any);
}

// --- the private object ---

Server::ServerImpl::ServerImpl(Server *server)
    : QObject(server)
    , owner(server)
{
    resetSession();
    connect(&client, &iadmin::AdminServer::channelStatusChanged, this, &ServerImpl::onChannelStatusChanged);
    connect(&client, &iadmin::AdminServer::loggedInUsersChanged, owner, &Server::loggedInUsersChanged);
}

void Server::ServerImpl::resetSession()
{
    administrator = false;
    loggedIn = false;
    masterServer = {};
    proxyMount = {};
    proxyManagement = ProxyManagementConfig();
    scanMount = {};
    automationMount = {};
    databaseServer = {};
    fileServer = {};
    scanServer = {};
    automationServer = {};
    devicecontrolServer = {};
    pelorinServer = {};
    networkMode = 0;
    outputFormats.clear();
}

void Server::ServerImpl::scheduleRetry()
{
    QTimer::singleShot(retryMs.load(), this, &ServerImpl::onTryAgainTimeout);
}

void Server::ServerImpl::relogin()
{
    const Qorm::UserData &user = User::current();
    owner->login(user.userName(), user.password(), application, QString());
}

void Server::ServerImpl::onTryAgainTimeout()
{
    if (loggedIn || !reloginWanted)
        return;
    relogin();
}

void Server::ServerImpl::onChannelStatusChanged(const QList<iadmin::ChannelStatus> &status)
{
    channelStatus = status;
    emit owner->channelsInUseChanged();
}

// --- the session ---

Server *Server::instance()
{
    static Server server;
    return &server;
}

Server::Server()
    : ManagedServer(supported)
    , m_d(new ServerImpl(this))
{
    const QHostAddress address = commandLineAddress();
    qCDebug(lcLibrary) << "Admin::Server: initializing with:" << address;
    init(address);
}

Server::~Server()
{
    Server::shutdown();
}

void Server::registerOptions()
{
    const auto address = [](const char *name, const char *description) {
        CommandLineParser::addOption(QString::fromLatin1(name), QString::fromLatin1(description), QVariant::String);
    };
    address("scan", "scan server IP address");
    address("automation", "automation server IP address");
    address("admin", "admin server IP address");
    address("database", "database server IP address");
    CommandLineParser::addOption(
        QStringLiteral("ingest"), QStringLiteral("ingest servers IP addresses"), QVariant::StringList);
    CommandLineParser::addOption(
        QStringLiteral("tovax"), QStringLiteral("tovax ingest servers IP addresses"), QVariant::StringList);
    address("proxy", "proxy server IP address");
    address("files", "files server IP address");
    address("orl", "ORL server IP address");
    address("api", "API server IP address");
    address("pelorin", "Pelorin server IP address");
}

void Server::setPortForTesting(quint16 port)
{
    portOverride = port;
}

void Server::setAdminClientMaker(const AdminClientMaker &maker)
{
    adminClientMaker() = maker;
}

std::unique_ptr<JSONClient> Server::makeAdminClient(const QHostAddress &host, const Credentials &credentials)
{
    if (adminClientMaker())
        return adminClientMaker()(host, credentials);
    if (host.isNull())
        return std::make_unique<JSONClient>(credentials);
    return std::make_unique<JSONClient>(host, credentials);
}

void Server::setRetryIntervalForTesting(int milliseconds)
{
    retryMs = milliseconds > 0 ? milliseconds : defaultRetryMs;
}

void Server::shutdown()
{
    if (!m_d)
        return;
    if (connected() && m_d->loggedIn) {
        try {
            m_d->client.logout();
        } catch (const QRPC::Exception &e) {
            qCWarning(lcLibrary) << "[Admin::Server::DTOR::logout()] caught exception:" << e.type() << e.reason();
        }
    }
    ManagedServer::shutdown();
    // What the shut-down itself causes reaches no receiver.
    disconnect(this, nullptr, nullptr, nullptr);
    m_d->client.disconnectFromServer();
    m_d = nullptr;
}

quint16 Server::port() const
{
    const quint16 port = portOverride;
    return port ? port : defaultPort;
}

QRPC::ClientObject *Server::createClientObject()
{
    return new iadmin::AdminServer;
}

QRPC::ClientObject *Server::clientObject()
{
    return m_d ? &m_d->client : nullptr;
}

Version Server::interfaceVersion() const
{
    return m_d ? m_d->interfaceVersion : Version();
}

bool Server::interfaceRefused() const
{
    return connected() && interfaceVersion() != supportedVersion();
}

Version Server::releaseVersion() const
{
    return m_d ? m_d->releaseVersion : Version();
}

Qorm::Service Server::service() const
{
    return Qorm::AdminService;
}

void Server::handleConnectionChanged(bool up)
{
    if (!m_d)
        return;
    if (up) {
        try {
            m_d->interfaceVersion = m_d->client.version();
            m_d->releaseVersion = m_d->client.release();
            qCDebug(lcLibrary) << "connected to server: Interface:" << m_d->interfaceVersion.toString(Version::All)
                               << "Release:" << m_d->releaseVersion.toString(Version::All)
                               << "Build:" << m_d->client.build();
        } catch (const QRPC::Exception &e) {
            qCWarning(lcLibrary) << "[Admin::Server::version()] - caught exception:" << e.type() << e.reason();
        }
        if (interfaceVersion() != supportedVersion()) {
            qCWarning(lcLibrary) << "Admin::Server: interface version" << interfaceVersion().toString(Version::All)
                                 << "is not the supported" << supportedVersion().toString(Version::All);
            logout();
            emit interfaceVersionRefused(interfaceVersion());
            return;
        }
        if (m_d->reloginWanted)
            m_d->relogin();
    } else {
        m_d->resetSession();
        emit loggedInChanged(false);
    }
    ManagedServer::handleConnectionChanged(up);
}

int Server::login(const QString &username, const QString &password, const Qorm::App &app, const QString &agent)
{
    if (!m_d)
        return LoginNoConnection;
    if (!connected()) {
        qCWarning(lcLibrary) << "Admin::Server::login - can't login - not connected";
        m_d->error = tr("Not connected to Admin server");
        return LoginNoConnection;
    }
    m_d->loggedIn = false;
    m_d->application = app;
    QString userAgent = agent;
    if (userAgent.isEmpty())
        userAgent = QStringLiteral("Qorm/%1 (%2)")
                        .arg(Build::releaseID().toString(Version::All), SystemInfo::instance()->osUserAgent());
    qCDebug(lcLibrary) << "attempting login to admin server as: " << username << "for" << app;

    int result = LoginDone;
    try {
        m_d->client.login(username, password, app, userAgent);
        QormAPI::setUser(username, password);
        const Qorm::UserData record = makeAdminClient(host(), Credentials(username, password))->getUser(username);
        if (!record.isValid())
            throw iadmin::LoginException(QStringLiteral("bad_user##Failed to get user details from api service"));
        m_d->enabledFeatures = record.enabledFeatures();
        m_d->administrator = record.isAdministrator();
        m_d->loggedIn = true;
        m_d->reloginWanted = true;
        m_d->channelStatus = m_d->client.getChannelStatus();
    } catch (const iadmin::LoginException &e) {
        qCWarning(lcLibrary) << "FAILED TO LOGIN";
        qCWarning(lcLibrary) << "[login] - caught exception:" << e.type() << e.reason();
        const QStringList parts = e.reason().split(QStringLiteral("##"), Qt::SkipEmptyParts);
        m_d->error = parts.size() > 1 ? parts.at(1) : QString();
        m_d->enabledFeatures = {};
        m_d->channelStatus.clear();
        m_d->loggedIn = false;
        result = refusalResult(parts.value(0));
        // Only a server that cannot serve yet is asked again; a refused user or password is
        // not, as repeated tries would lock the account where lock-out rules apply.
        if (result == LoginNoDatabase || result == LoginNoVelmorant) {
            if (m_d->reloginWanted)
                m_d->scheduleRetry();
        } else {
            m_d->reloginWanted = false;
        }
    } catch (const QRPC::Exception &e) {
        qCWarning(lcLibrary) << "[login()] - caught exception:" << e.type() << e.reason();
        m_d->client.disconnectFromServer();
        m_d->enabledFeatures = {};
        m_d->loggedIn = false;
        result = LoginFailed;
    }
    if (m_d->loggedIn) {
        // The players stream proxies from the file server the admin server names.
        const ServiceDetails files = fileServerDetails();
        if (files.isValid())
            ProxyFileServer::set({files.address, files.port});
    }
    qCDebug(lcLibrary) << "Admin::Server::login:" << (m_d->loggedIn ? "true" : "false") << m_d->enabledFeatures;
    emit loggedInChanged(m_d->loggedIn);
    return result;
}

void Server::logout()
{
    if (!m_d)
        return;
    if (!connected()) {
        qCWarning(lcLibrary) << "Admin::Server::logout - can't logout - not connected";
        return;
    }
    if (!m_d->loggedIn)
        return;
    qCDebug(lcLibrary) << "attempting logout from server";
    try {
        m_d->client.logout();
        m_d->loggedIn = false;
        m_d->reloginWanted = false;
        m_d->enabledFeatures = {};
        emit loggedInChanged(false);
    } catch (const QRPC::Exception &e) {
        qCWarning(lcLibrary) << "[logout()] - caught exception:" << e.type() << e.reason();
        m_d->client.disconnectFromServer();
        emit loggedInChanged(m_d && m_d->loggedIn);
    }
}

QString Server::error() const
{
    return m_d ? m_d->error : QString();
}

bool Server::loggedIn() const
{
    return m_d && m_d->loggedIn;
}

bool Server::isAdministrator() const
{
    return loggedIn() && m_d->administrator;
}

Qorm::Features Server::enabledFeatures() const
{
    return m_d ? m_d->enabledFeatures : Qorm::Features();
}

bool Server::isFeatureEnabled(Qorm::Feature feature) const
{
    if (!loggedIn())
        return false;
    return m_d->enabledFeatures.testFlag(feature);
}

bool Server::isOptionalFeatureEnabled(const QString &name) const
{
    QString key = name.toLower();
    key.remove(QLatin1Char('-'));
    key.remove(QLatin1Char('_'));
    if (!m_d)
        return false;
    // Asked once for the life of the session: a failed request leaves every feature off.
    if (!m_d->optionalFeaturesFetched) {
        const Qorm::UserData &user = User::current();
        m_d->optionalFeatures
            = makeAdminClient(QHostAddress(), Credentials(user.userName(), user.password()))->optionalFeatures();
        m_d->optionalFeaturesFetched = true;
    }
    return m_d->optionalFeatures.contains(key);
}

bool Server::inStandAloneMode() const
{
    return isOptionalFeatureEnabled(QStringLiteral("standalone"));
}

bool Server::isBrowseCommentSearchEnabled() const
{
    return isOptionalFeatureEnabled(QStringLiteral("browse-comment-search"));
}

void Server::setLoggedIn(bool loggedIn, Qorm::Features features)
{
    if (m_d)
        m_d->enabledFeatures = features;
    setLoggedIn(loggedIn);
}

void Server::setLoggedIn(bool loggedIn)
{
    if (!m_d)
        return;
    m_d->loggedIn = loggedIn;
    qCDebug(lcLibrary) << "Admin::Server::login:" << (loggedIn ? "true" : "false") << m_d->enabledFeatures;
    emit loggedInChanged(loggedIn);
}

void Server::setOptionalFeatures(const QStringList &features)
{
    if (!m_d)
        return;
    m_d->optionalFeatures = features;
    m_d->optionalFeaturesFetched = true;
    emit featuresChanged();
}

QStringList Server::optionalFeatures() const
{
    return m_d ? m_d->optionalFeatures : QStringList();
}

// --- channels ---

QList<int> Server::allChannels() const
{
    QList<int> ids;
    if (m_d)
        for (const iadmin::ChannelStatus &status : m_d->channelStatus)
            ids << status.channelId;
    return ids;
}

QList<int> Server::allowedChannels() const
{
    QList<int> ids;
    if (m_d)
        for (const iadmin::ChannelStatus &status : m_d->channelStatus)
            if (status.allowed)
                ids << status.channelId;
    return ids;
}

QList<int> Server::freeChannels() const
{
    QList<int> ids;
    if (m_d)
        for (const iadmin::ChannelStatus &status : m_d->channelStatus)
            if (status.user.isEmpty())
                ids << status.channelId;
    return ids;
}

QList<int> Server::acquiredChannels() const
{
    QList<int> ids;
    if (!m_d)
        return ids;
    const QString me = User::current().userName();
    for (const iadmin::ChannelStatus &status : m_d->channelStatus)
        if (status.user == me)
            ids << status.channelId;
    return ids;
}

int Server::channels() const
{
    return m_d ? m_d->channelStatus.size() : 0;
}

int Server::channelFeatures(int) const
{
    return 5;
}

QUuid Server::serverForChannel(int channel)
{
    if (!connected())
        return {};
    try {
        return m_d->client.getServer(channel);
    } catch (const QRPC::Exception &e) {
        qCWarning(lcLibrary) << "[getServer] - caught exception:" << e.type() << e.reason();
    }
    return {};
}

QString Server::serverNameForChannel(int channel)
{
    if (!connected())
        return {};
    try {
        return m_d->client.getServerName(channel);
    } catch (const QRPC::Exception &e) {
        qCWarning(lcLibrary) << "[getServerName] - caught exception:" << e.type() << e.reason();
    }
    return {};
}

QList<Ingest::Source> Server::inputSources(int channel)
{
    if (!m_d)
        return {};
    if (m_d->inputSources.contains(channel))
        return m_d->inputSources.value(channel);
    if (connected()) {
        try {
            const QList<iadmin::Source> answer = m_d->client.getUserInputs(channel);
            QList<Ingest::Source> sources;
            for (const iadmin::Source &input : answer) {
                Ingest::Source source;
                source.setPluginID(input.pluginId);
                source.setSourceChannel(unsigned(input.sourceChannel));
                source.setUserName(input.userName);
                source.setServerID(input.serverId);
                sources << source;
            }
            m_d->inputSources.insert(channel, sources);
        } catch (const QRPC::Exception &e) {
            qCWarning(lcLibrary) << "[getUserInputs] - caught exception:" << e.type() << e.reason();
        }
    }
    return m_d->inputSources.value(channel);
}

QList<Qorm::Codec> Server::outputFormats(int channel)
{
    if (!m_d)
        return {};
    if (m_d->outputFormats.contains(channel))
        return m_d->outputFormats.value(channel);
    if (connected()) {
        try {
            const QList<iadmin::Codec> answer = m_d->client.getUserCodecs(channel);
            if (!answer.isEmpty()) {
                QList<Qorm::Codec> codecs;
                for (const iadmin::Codec &codec : answer) {
                    if (codec.codecName.isEmpty()) {
                        qCWarning(lcLibrary) << "outputFormats: empty codec name";
                        continue;
                    }
                    codecs << Qorm::Codec(Qorm::Wrapper(codec.wrapper), codec.codecName);
                }
                m_d->outputFormats.insert(channel, codecs);
            }
        } catch (const QRPC::Exception &e) {
            qCWarning(lcLibrary) << "[getUserCodecs] - caught exception:" << e.type() << e.reason();
        }
    }
    return m_d->outputFormats.value(channel);
}

} // namespace Admin
