#include "ui/sessions/AdminServer.h"

#include "LibraryLogging.h"
#include "ui/sessions/AdminServerPrivate.h"

#include "model/users/User.h"
#include "playback/players/ProxyFileServer.h"
#include "services/admin/JSONClient.h"
#include "services/metadata/QormAPI.h"
#include "services/monitor/ServiceMonitor.h"
#include "util/app/Build.h"
#include "util/app/CommandLineParser.h"
#include "util/app/SystemInfo.h"
#include "util/http/Credentials.h"
#include "util/thread/BackgroundCall.h"
#include "util/thread/ThreadSanitizer.h"

#include <QPointer>
#include <QRunnable>
#include <QThreadPool>
#include <QTimer>

#include <atomic>

namespace Admin {

namespace {

const Version supported(3, 2, 1);
constexpr int defaultRetryMs = 10000;
// How long a login waits for the user's record from the admin service's REST side: one try, so
// that a silent service is told well within half a minute and a refused one at once.
constexpr int defaultUserReadSeconds = 20;
std::atomic<int> userReadSeconds {defaultUserReadSeconds};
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
    owner->startLogin(user.userName(), user.password(), application, QString());
}

void Server::ServerImpl::connectionChecked(quint64 epoch)
{
    if (epoch != connectionEpoch || !owner->connected())
        return;
    versionChecked = true;
    if (owner->interfaceVersion() != owner->supportedVersion()) {
        qCWarning(lcLibrary) << "Admin::Server: interface version" << owner->interfaceVersion().toString(Version::All)
                             << "is not the supported" << owner->supportedVersion().toString(Version::All);
        owner->logout();
        emit owner->interfaceVersionRefused(owner->interfaceVersion());
        return;
    }
    if (reloginWanted)
        relogin();
    owner->ManagedServer::handleConnectionChanged(true);
}

int Server::ServerImpl::refused(const iadmin::LoginException &e)
{
    qCWarning(lcLibrary) << "FAILED TO LOGIN";
    qCWarning(lcLibrary) << "[login] - caught exception:" << e.type() << e.reason();
    const QStringList parts = e.reason().split(QStringLiteral("##"), Qt::SkipEmptyParts);
    error = parts.size() > 1 ? parts.at(1) : QString();
    enabledFeatures = {};
    channelStatus.clear();
    loggedIn = false;
    const int result = refusalResult(parts.value(0));
    // Only a server that cannot serve yet is asked again; a refused user or password is
    // not, as repeated tries would lock the account where lock-out rules apply.
    if (result == LoginNoDatabase || result == LoginNoVelmorant) {
        if (reloginWanted)
            scheduleRetry();
    } else {
        reloginWanted = false;
    }
    return result;
}

void Server::ServerImpl::broken(const QRPC::Exception &e)
{
    qCWarning(lcLibrary) << "[login()] - caught exception:" << e.type() << e.reason();
    client.disconnectFromServer();
    enabledFeatures = {};
    loggedIn = false;
}

void Server::ServerImpl::finishLogin()
{
    qCDebug(lcLibrary) << "Admin::Server::login:" << (loggedIn ? "true" : "false") << enabledFeatures;
    emit owner->loggedInChanged(loggedIn);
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

namespace {

// The user's record, or, when the REST service could not be asked (no answer, no connection, a
// failing service), why, naming the service; a service that answered without the user leaves
// the reason empty.
struct UserRead
{
    Qorm::UserData record;
    QString unreachable;
};

UserRead readUser(const QHostAddress &host, const Credentials &credentials)
{
    UserRead read;
    const std::unique_ptr<JSONClient> client = Server::makeAdminClient(host, credentials);
    client->setRetryEnabled(false);
    const int seconds = userReadSeconds;
    client->setTimeout(seconds);
    read.record = client->getUser(credentials.userName());
    if (read.record.isValid())
        return read;
    const QString where = QStringLiteral("%1:%2").arg(client->address().toString()).arg(client->port());
    const int status = client->getHttpStatusCode();
    if (client->didTimeout())
        read.unreachable
            = Server::tr("The Admin server's REST service at %1 did not answer within %2 s.").arg(where).arg(seconds);
    else if (status == 0)
        read.unreachable = Server::tr("The Admin server's REST service at %1 cannot be reached: %2")
                               .arg(where, client->getUserErrorMsg(false));
    else if (status >= 500)
        read.unreachable = Server::tr("The Admin server's REST service at %1 failed (HTTP %2).").arg(where).arg(status);
    return read;
}

} // namespace

void Server::setUserReadTimeoutForTesting(int seconds)
{
    userReadSeconds = seconds > 0 ? seconds : defaultUserReadSeconds;
}

void Server::setRetryIntervalForTesting(int milliseconds)
{
    retryMs = milliseconds > 0 ? milliseconds : defaultRetryMs;
}

void Server::shutdown()
{
    if (!m_d)
        return;
    m_d->connectionEpoch++;
    m_d->loginAttempt++;
    if (connected() && m_d->loggedIn) {
        // Sent without waiting for the answer, which a hung server would hold the close for: the
        // connection's end below writes the request out first, and the answer is not needed.
        m_d->client.logoutAsync([](const QRPC::Reply<void> &) {});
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
    return connectionReady() && interfaceVersion() != supportedVersion();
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
    const quint64 epoch = ++m_d->connectionEpoch;
    m_d->versionChecked = false;
    if (!up) {
        m_d->resetSession();
        emit loggedInChanged(false);
        ManagedServer::handleConnectionChanged(false);
        return;
    }
    // The release check runs from the event loop: version, release and build, one after the
    // other as before; a failure in any of them ends the check with what was read.
    const auto failed = [this, epoch](const QRPC::Exception &e) {
        qCWarning(lcLibrary) << "[Admin::Server::version()] - caught exception:" << e.type() << e.reason();
        m_d->connectionChecked(epoch);
    };
    const auto current = [this, epoch] { return m_d && m_d->connectionEpoch == epoch; };
    m_d->client.versionAsync([this, failed, current, epoch](const QRPC::Reply<Version> &interface) {
        if (!current())
            return;
        try {
            m_d->interfaceVersion = interface.get();
        } catch (const QRPC::Exception &e) {
            failed(e);
            return;
        }
        m_d->client.releaseAsync([this, failed, current, epoch](const QRPC::Reply<Version> &release) {
            if (!current())
                return;
            try {
                m_d->releaseVersion = release.get();
            } catch (const QRPC::Exception &e) {
                failed(e);
                return;
            }
            m_d->client.buildAsync([this, failed, current, epoch](const QRPC::Reply<QString> &build) {
                if (!current())
                    return;
                try {
                    const QString text = build.get();
                    qCDebug(lcLibrary) << "connected to server: Interface:"
                                       << m_d->interfaceVersion.toString(Version::All)
                                       << "Release:" << m_d->releaseVersion.toString(Version::All) << "Build:" << text;
                } catch (const QRPC::Exception &e) {
                    failed(e);
                    return;
                }
                m_d->connectionChecked(epoch);
            });
        });
    });
}

bool Server::connectionReady() const
{
    return m_d && connected() && m_d->versionChecked;
}

void Server::startLogin(const QString &username, const QString &password, const Qorm::App &app, const QString &agent)
{
    if (!m_d)
        return;
    const quint64 attempt = ++m_d->loginAttempt;
    if (!connected()) {
        qCWarning(lcLibrary) << "Admin::Server::login - can't login - not connected";
        m_d->error = tr("Not connected to Admin server");
        m_d->loginInFlight = false;
        QMetaObject::invokeMethod(
            this,
            [this, attempt] {
                if (m_d && m_d->loginAttempt == attempt)
                    emit loginFinished(LoginNoConnection);
            },
            Qt::QueuedConnection);
        return;
    }
    m_d->loginInFlight = true;
    m_d->loggedIn = false;
    m_d->application = app;
    QString userAgent = agent;
    if (userAgent.isEmpty())
        userAgent = QStringLiteral("Qorm/%1 (%2)")
                        .arg(Build::releaseID().toString(Version::All), SystemInfo::instance()->osUserAgent());
    qCDebug(lcLibrary) << "attempting login to admin server as: " << username << "for" << app;

    const auto current = [this, attempt] { return m_d && m_d->loginAttempt == attempt; };
    const auto finish = [this](int result) {
        m_d->loginInFlight = false;
        m_d->finishLogin();
        emit loginFinished(result);
    };
    const auto fail = [this, finish](std::exception_ptr failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const iadmin::LoginException &e) {
            finish(m_d->refused(e));
        } catch (const QRPC::Exception &e) {
            m_d->broken(e);
            finish(LoginFailed);
        } catch (...) {
            m_d->loggedIn = false;
            finish(LoginFailed);
        }
    };
    m_d->client.loginAsync(username, password, app, userAgent,
        [this, current, finish, fail, username, password](const QRPC::Reply<bool> &reply) {
            if (!current()) {
                // Dropped by the user: a login the server took is undone.
                if (reply.ok() && m_d && connected())
                    m_d->client.logoutAsync([](const QRPC::Reply<void> &) {});
                return;
            }
            if (!reply.ok()) {
                try {
                    reply.get();
                } catch (...) {
                    fail(std::current_exception());
                }
                return;
            }
            QormAPI::setUser(username, password);
            // The user's rights come from the admin service's REST side, read on a worker.
            const QHostAddress at = host();
            QThreadPool::globalInstance()->start(
                QRunnable::create(Thread::queued([this, at, username, password, current, finish, fail] {
                    const UserRead read = readUser(at, Credentials(username, password));
                    QMetaObject::invokeMethod(
                        this,
                        [this, read, current, finish, fail] {
                            if (!current())
                                return;
                            const Qorm::UserData &record = read.record;
                            // A service out of reach says nothing of the user: the login fails
                            // with what happened, and the login the RPC side took is undone.
                            if (!record.isValid() && !read.unreachable.isEmpty()) {
                                qCWarning(lcLibrary).noquote() << "Admin::Server::login:" << read.unreachable;
                                m_d->error = read.unreachable;
                                m_d->loggedIn = false;
                                m_d->client.logoutAsync([](const QRPC::Reply<void> &) {});
                                finish(LoginFailed);
                                return;
                            }
                            if (!record.isValid()) {
                                fail(std::make_exception_ptr(iadmin::LoginException(
                                    QStringLiteral("bad_user##Failed to get user details from api service"))));
                                return;
                            }
                            m_d->enabledFeatures = record.enabledFeatures();
                            m_d->administrator = record.isAdministrator();
                            m_d->loggedIn = true;
                            m_d->reloginWanted = true;
                            m_d->client.getChannelStatusAsync(
                                [this, current, finish, fail](const QRPC::Reply<QList<iadmin::ChannelStatus>> &status) {
                                    if (!current())
                                        return;
                                    try {
                                        m_d->channelStatus = status.get();
                                    } catch (...) {
                                        m_d->loggedIn = false;
                                        fail(std::current_exception());
                                        return;
                                    }
                                    // The players stream proxies from the file server the admin server names.
                                    fetchFileServerDetails([current, finish](const ServiceDetails &files) {
                                        if (!current())
                                            return;
                                        if (files.isValid())
                                            ProxyFileServer::set({files.address, files.port});
                                        finish(LoginDone);
                                    });
                                });
                        },
                        Qt::QueuedConnection);
                })));
        });
}

void Server::cancelLogin()
{
    if (!m_d || !m_d->loginInFlight)
        return;
    ++m_d->loginAttempt;
    m_d->loginInFlight = false;
    m_d->loggedIn = false;
}

bool Server::loginPending() const
{
    return m_d && m_d->loginInFlight;
}

void Server::fetchNetworkMode(const std::function<void(int)> &done)
{
    const auto later = [this, done](int mode) {
        QMetaObject::invokeMethod(
            this, [done, mode] { done(mode); }, Qt::QueuedConnection);
    };
    if (!m_d)
        return later(0);
    if (m_d->networkMode != 0 || m_d->localManualMode || !connected())
        return later(m_d->localManualMode && m_d->networkMode == 0 ? 0 : m_d->networkMode);
    const quint64 epoch = m_d->connectionEpoch;
    m_d->client.getNetworkModeAsync([this, done, epoch](const QRPC::Reply<QString> &reply) {
        if (m_d && m_d->connectionEpoch == epoch) {
            try {
                m_d->networkMode = reply.get() == QLatin1String("manual") ? 1 : 2;
            } catch (const QRPC::Exception &e) {
                qCWarning(lcLibrary) << "[getNetworkMode] - caught exception:" << e.type() << e.reason();
            }
        }
        done(m_d ? m_d->networkMode : 0);
    });
}

int Server::knownNetworkMode() const
{
    return m_d ? m_d->networkMode : 0;
}

void Server::fetchAllowRememberMe(const std::function<void(bool)> &done)
{
    if (!m_d || !connected()) {
        QMetaObject::invokeMethod(
            this, [done] { done(true); }, Qt::QueuedConnection);
        return;
    }
    m_d->client.getAllowRememberMeAsync([done](const QRPC::Reply<bool> &reply) {
        try {
            done(reply.get());
        } catch (const QRPC::Exception &e) {
            qCWarning(lcLibrary) << "[getAllowRememberMe] - caught exception:" << e.type() << e.reason();
            // A dropped call must not override an administrator's refusal.
            done(false);
        }
    });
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
    ++m_d->loginAttempt;
    m_d->loginInFlight = false;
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
        const UserRead read = readUser(host(), Credentials(username, password));
        const Qorm::UserData &record = read.record;
        if (!record.isValid() && !read.unreachable.isEmpty()) {
            // A service out of reach says nothing of the user; the RPC side's login is undone.
            qCWarning(lcLibrary).noquote() << "Admin::Server::login:" << read.unreachable;
            m_d->error = read.unreachable;
            result = LoginFailed;
            m_d->client.logout();
        } else {
            if (!record.isValid())
                throw iadmin::LoginException(QStringLiteral("bad_user##Failed to get user details from api service"));
            m_d->enabledFeatures = record.enabledFeatures();
            m_d->administrator = record.isAdministrator();
            m_d->loggedIn = true;
            m_d->reloginWanted = true;
            m_d->channelStatus = m_d->client.getChannelStatus();
        }
    } catch (const iadmin::LoginException &e) {
        result = m_d->refused(e);
    } catch (const QRPC::Exception &e) {
        m_d->broken(e);
        result = LoginFailed;
    }
    if (m_d->loggedIn) {
        // The players stream proxies from the file server the admin server names.
        const ServiceDetails files = fileServerDetails();
        if (files.isValid())
            ProxyFileServer::set({files.address, files.port});
    }
    m_d->finishLogin();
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
    if (!m_d->optionalFeaturesFetched)
        const_cast<Server *>(this)->fetchOptionalFeatures();
    return m_d->optionalFeatures.contains(key);
}

void Server::fetchOptionalFeatures()
{
    if (!m_d || m_d->optionalFeaturesFetched || m_d->optionalFeaturesFetching)
        return;
    m_d->optionalFeaturesFetching = true;
    const Qorm::UserData &user = User::current();
    const Credentials credentials(user.userName(), user.password());
    Thread::runInBackground(
        this, [credentials] { return makeAdminClient(QHostAddress(), credentials)->optionalFeatures(); },
        [this](const QStringList &features) {
            if (!m_d)
                return;
            m_d->optionalFeaturesFetching = false;
            // A list set meanwhile (tests) wins.
            if (!m_d->optionalFeaturesFetched)
                setOptionalFeatures(features);
        });
}

bool Server::optionalFeaturesKnown() const
{
    return m_d && m_d->optionalFeaturesFetched;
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

void Server::fetchServerForChannel(int channel, const std::function<void(const QUuid &, const QString &)> &done)
{
    if (!connected()) {
        QMetaObject::invokeMethod(
            this, [done] { done({}, {}); }, Qt::QueuedConnection);
        return;
    }
    QPointer<Server> self(this);
    m_d->client.getServerAsync(channel, [self, channel, done](const QRPC::Reply<QUuid> &idReply) {
        QUuid id;
        try {
            id = idReply.get();
        } catch (const QRPC::Exception &e) {
            qCWarning(lcLibrary) << "[getServer] - caught exception:" << e.type() << e.reason();
        }
        if (!self || !self->m_d || !self->connected())
            return done(id, {});
        self->m_d->client.getServerNameAsync(channel, [id, done](const QRPC::Reply<QString> &nameReply) {
            QString name;
            try {
                name = nameReply.get();
            } catch (const QRPC::Exception &e) {
                qCWarning(lcLibrary) << "[getServerName] - caught exception:" << e.type() << e.reason();
            }
            done(id, name);
        });
    });
}

namespace {

QList<Ingest::Source> sourcesOfInputs(const QList<iadmin::Source> &answer)
{
    QList<Ingest::Source> sources;
    for (const iadmin::Source &input : answer) {
        Ingest::Source source;
        source.setPluginID(input.pluginId);
        source.setSourceChannel(unsigned(input.sourceChannel));
        source.setUserName(input.userName);
        source.setServerID(input.serverId);
        sources << source;
    }
    return sources;
}

} // namespace

QList<Ingest::Source> Server::inputSources(int channel)
{
    if (!m_d)
        return {};
    if (m_d->inputSources.contains(channel))
        return m_d->inputSources.value(channel);
    if (connected()) {
        try {
            m_d->inputSources.insert(channel, sourcesOfInputs(m_d->client.getUserInputs(channel)));
        } catch (const QRPC::Exception &e) {
            qCWarning(lcLibrary) << "[getUserInputs] - caught exception:" << e.type() << e.reason();
        }
    }
    return m_d->inputSources.value(channel);
}

bool Server::knowsInputSources(int channel) const
{
    return m_d && m_d->inputSources.contains(channel);
}

void Server::fetchInputSources(int channel, const std::function<void(const QList<Ingest::Source> &)> &done)
{
    if (!m_d || m_d->inputSources.contains(channel) || !connected()) {
        const QList<Ingest::Source> kept = m_d ? m_d->inputSources.value(channel) : QList<Ingest::Source>();
        QMetaObject::invokeMethod(
            this, [done, kept] { done(kept); }, Qt::QueuedConnection);
        return;
    }
    m_d->client.getUserInputsAsync(channel, [this, channel, done](const QRPC::Reply<QList<iadmin::Source>> &reply) {
        if (!m_d)
            return done({});
        if (!m_d->inputSources.contains(channel)) {
            try {
                m_d->inputSources.insert(channel, sourcesOfInputs(reply.get()));
            } catch (const QRPC::Exception &e) {
                qCWarning(lcLibrary) << "[getUserInputs] - caught exception:" << e.type() << e.reason();
            }
        }
        done(m_d->inputSources.value(channel));
    });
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
