#pragma once

#include "database/codecs/Codec.h"
#include "records/ingestserver/Source.h"
#include "records/servicedata/ProxyManagement.h"
#include "records/users/AppsAndFeatures.h"
#include "services/iadmin/AdminRecords.h"
#include "services/records/ServiceDetails.h"
#include "ui/sessions/ManagedServer.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>

class Credentials;
class ModalCalls;

namespace Qorm {
class UserData;
}

namespace Admin {

class JSONClient;
struct ServiceDetailsReads;
struct ServiceDetailsAnswers;

// The result codes of a login.
enum LoginResult {
    LoginDone = 0,
    LoginNoConnection = 1,
    LoginBadUser = 2,
    LoginBadPassword = 3,
    LoginNoDatabase = 5,
    LoginNoVelmorant = 6,
    LoginFailed = 8,
};

bool isValidPort(quint16 port);
bool isValidUsername(const QString &name);
bool isValidPassword(const QString &password);
bool areValidDetails(const ServiceDetails &details);
// An address a service can be reached on: not null, not "any", neither broadcast nor multicast.
bool isUsableServiceAddress(const QHostAddress &address);

// The process-wide session with the admin server: finds and connects it, checks its interface
// version, logs the user in and out, logs in again by itself after a lost connection, and
// answers what the other parts ask of the user's rights and the ingest channels.
class Server : public ManagedServer
{
    Q_OBJECT

public:
    class ServerImpl;

    // Made on the first call; lives until the process ends.
    static Server *instance();
    ~Server() override;

    // The server-address options ("scan", "admin", "database", "ingest", ...); registered before
    // main, and again by tests that reset the parser.
    static void registerOptions();

    // The admin server's RPC port.
    static constexpr quint16 defaultPort = 12100;
    // Tests point the session at their stand-in; 0 restores the default.
    static void setPortForTesting(quint16 port);
    // Makes the admin service's REST client: on the host given, or where the service monitor
    // finds the admin service for a null host. Tests give their own maker; an empty function
    // restores the real client.
    using AdminClientMaker
        = std::function<std::unique_ptr<JSONClient>(const QHostAddress &host, const Credentials &credentials)>;
    static void setAdminClientMaker(const AdminClientMaker &maker);
    static std::unique_ptr<JSONClient> makeAdminClient(const QHostAddress &host, const Credentials &credentials);
    // Milliseconds before a rejected re-login is tried again, 10000 unless a test sets another.
    static void setRetryIntervalForTesting(int milliseconds);
    // Seconds a login waits for the user's record from the admin service's REST side (one try),
    // 20 unless a test sets another (0 restores it).
    static void setUserReadTimeoutForTesting(int seconds);
    // The port of the daemon whose service list a login override reads.
    static constexpr quint16 defaultDaemonPort = 12124;
    // Tests point the service list's request at their stand-in; 0 restores the default.
    static void setDaemonPortForTesting(quint16 port);

    void shutdown() override;
    quint16 port() const override;
    QRPC::ClientObject *createClientObject() override;
    QRPC::ClientObject *clientObject() override;
    Version interfaceVersion() const override;
    // Connected to a server whose interface version is not the supported one.
    bool interfaceRefused() const;
    Version releaseVersion() const override;
    Qorm::Service service() const override;
    void handleConnectionChanged(bool connected) override;

    // The login without waiting: the same requests in the same order, the REST read of the
    // user's rights on a worker thread; loginFinished comes with the LoginResult (also for a
    // session that is not connected). A later attempt or cancelLogin() drops the earlier one's
    // result; a login the server accepts after it was dropped is logged out again.
    void startLogin(const QString &username, const QString &password, const Qorm::App &app, const QString &agent);
    void cancelLogin();
    bool loginPending() const;
    // Connected, and the server's interface and release are known.
    bool connectionReady() const;
    // The network mode (as networkMode()) and the remember-me switch without waiting; done runs
    // from the event loop.
    void fetchNetworkMode(const std::function<void(int)> &done);
    // The network mode as last answered, 0 when not yet known; asks nobody.
    int knownNetworkMode() const;
    void fetchAllowRememberMe(const std::function<void(bool)> &done);
    // fileServerDetails() without waiting.
    void fetchFileServerDetails(const std::function<void(const ServiceDetails &)> &done);
    // databaseServerDetails() without waiting.
    void fetchDatabaseServerDetails(const std::function<void(const ServiceDetails &)> &done);
    // A LoginResult; error() tells a refusal's reason. Blocks until the server answered.
    int login(const QString &username, const QString &password, const Qorm::App &app, const QString &agent);
    void logout();
    QString error() const;

    bool loggedIn() const;
    bool isAdministrator() const;
    Qorm::Features enabledFeatures() const;

    // False unless a user is logged in; otherwise every bit of the feature must be in the user's
    // mask. A feature of value 0 counts only when the mask is empty, as QFlags::testFlag has it.
    bool isFeatureEnabled(Qorm::Feature feature) const;

    // The name is compared without case, "-" and "_" against the listed features as sent.
    // Until the list is known every feature reads as off: the first question starts
    // fetchOptionalFeatures() and featuresChanged follows the answer.
    bool isOptionalFeatureEnabled(const QString &name) const;
    // Asks the admin service for its optional features on a worker, once for the life of the
    // session, as the current user; a failed request leaves every feature off.
    void fetchOptionalFeatures();
    bool optionalFeaturesKnown() const;
    bool inStandAloneMode() const;
    bool isBrowseCommentSearchEnabled() const;

    // For tests of the panels that ask the session: set the state a login would. A successful
    // login stores the user's feature mask; a logout clears the logged-in flag but keeps the
    // mask, which only the next login replaces.
    void setLoggedIn(bool loggedIn, Qorm::Features features);
    void setLoggedIn(bool loggedIn);
    // The optional features as the admin service lists them; loaded once per process.
    void setOptionalFeatures(const QStringList &features);
    QStringList optionalFeatures() const;

    // The ingest channels, as the server last reported them.
    QList<int> allChannels() const;
    QList<int> allowedChannels() const;
    QList<int> freeChannels() const;
    // Those the current user holds.
    QList<int> acquiredChannels() const;
    int channels() const;
    int channelFeatures(int channel) const;
    QUuid serverForChannel(int channel);
    QString serverNameForChannel(int channel);
    // Both without waiting, the id asked first: done runs from the event loop, with a null id
    // and an empty name when not connected, and with what was answered when a call fails.
    void fetchServerForChannel(int channel, const std::function<void(const QUuid &id, const QString &name)> &done);
    // Asked once per channel for the life of the process.
    QList<Ingest::Source> inputSources(int channel);
    // Whether the channel's answer is kept, so that inputSources asks nothing.
    bool knowsInputSources(int channel) const;
    // The same without waiting: done runs from the event loop, with the kept answer when there is
    // one, else with the server's (kept as inputSources keeps it), empty when not connected.
    void fetchInputSources(int channel, const std::function<void(const QList<Ingest::Source> &)> &done);
    // Asked again while the answer is empty; forgotten at each disconnection.
    QList<Qorm::Codec> outputFormats(int channel);

    // After a successful login: fixes in the service monitor where the other services run, from
    // the command line, the login override address, the daemon's service list and the admin
    // service's and admin server's answers.
    void initialiseServiceDetails(const Credentials &credentials);
    // The same without waiting: the REST reads side by side on workers, the admin server's
    // questions all sent at once from the event loop, the same requests; serviceDetailsInitialised
    // follows from the event loop once every one has answered (or failed), so that services that
    // are late hold the login up about as long as the latest of them.
    void startServiceDetails(const Credentials &credentials);

    // Asked of the admin server once and kept until the next disconnection; empty details are
    // asked again.
    ServiceDetails databaseServerDetails();
    ServiceDetails fileServerDetails();
    ServiceDetails scanServerDetails();
    ServiceDetails automationServerDetails();
    ServiceDetails devicecontrolServerDetails();
    // devicecontrolServerDetails() without waiting.
    void fetchDevicecontrolServerDetails(const std::function<void(const ServiceDetails &)> &done);
    ServiceDetails pelorinServerDetails();
    ServiceDetails velmorantMasterServerDetails();
    // Asked anew on every call.
    ServiceDetails kebMasterServerDetails();
    // Only the address is set: the admin server's.
    ServiceDetails velmorantProxyServerDetails() const;
    ServiceDetails kebProxyServerDetails() const;
    // Built afresh on every call; each record's password holds the server id the service
    // monitor knows for its address.
    QList<ServiceDetails> ingestServersDetails();
    QList<ServiceDetails> tovaxIngestServersDetails();
    // Both lists without waiting, the ingest servers' asked first; done runs from the event loop
    // with empty lists when the session is not connected or a call fails.
    void fetchIngestServersDetails(
        const std::function<void(const QList<ServiceDetails> &ingest, const QList<ServiceDetails> &tovax)> &done);

    // 0 unknown, 1 manual, 2 dynamic.
    int networkMode();
    void setLocalManualMode(bool manual);
    bool localManualMode() const;
    // The address the admin login dialog chose; the session connects to it.
    void setOverrideAddress(const QHostAddress &address);
    QHostAddress overrideAddress() const;

    // Installs the session's handler of system messages; the admin login dialog calls it once
    // the user is logged in. A second call changes nothing.
    void setupComplete();
    // The boxes of the administrator's messages go through these calls; the real ones for null.
    void setModalCalls(ModalCalls *calls);

    // Capture channels: taken and given back on the admin server.
    bool acquire(int channel);
    void release(int channel);
    // acquire() without waiting: done runs from the event loop, false when the session is not
    // connected, the id is invalid or the call fails.
    void acquireAsync(int channel, const std::function<void(bool acquired)> &done);
    // release() without waiting; a failure is warned of when it comes.
    void releaseAsync(int channel);
    // The user holding the channel as last reported; empty when free or unknown.
    QString channelUser(int channel) const;
    QList<iadmin::LoggedInUser> loggedInUsers() const;
    // True before the session has connected; false when the call fails, so that a dropped call
    // never overrides an administrator's refusal.
    bool allowRememberMe() const;
    // Asked once per connection while the answer is not filled.
    iadmin::ProxyMountDetails proxyMountDetails() const;
    ProxyManagementConfig proxyManagementConfig() const;
    iadmin::UserDetails scanMountUserDetails() const;
    iadmin::UserDetails automationMountUserDetails() const;

signals:
    void loginFinished(int result);
    void serviceDetailsInitialised();
    void channelsInUseChanged();
    void loggedInChanged(bool loggedIn);
    void loggedInUsersChanged();
    void usersChanged();
    void featuresChanged();
    void userFeaturesChanged(const QString &user);
    // The server answered with an interface version this client does not speak; the session
    // stays without connectionChanged until another server is found.
    void interfaceVersionRefused(const Version &serverVersion);

private:
    ServiceDetailsReads beginServiceDetails();
    void applyServiceDetails(const ServiceDetailsReads &reads, const ServiceDetailsAnswers &answers);
    Server();

    ServerImpl *m_d = nullptr;
};

} // namespace Admin
