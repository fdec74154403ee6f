/*
 * Gives client code an object that stands for the admin server: blocking calls as slots, callback
 * forms for some of them, and signals for what the server reports unasked. A blocking call returns
 * the reply or throws, while a callback form returns at once and hands the same outcome to done.
 * Both forms of a call must agree in name, number, argument types and result type, since they
 * address the same server method.
 */
#pragma once

#include "records/servicedata/ProxyManagement.h"
#include "records/users/AppsAndFeatures.h"
#include "services/iadmin/AdminRecords.h"
#include "services/records/ServiceDetails.h"
#include "services/rpc/ClientObject.h"
#include "services/rpc/Exception.h"
#include "util/app/Version.h"

#include <QList>
#include <QString>
#include <QUuid>

// The admin server's object "AdminServer": login and logout, the ingest channels, the users
// logged in, the connection details of the other services, the storage mounts and a few
// system-wide switches.
namespace iadmin {

// Each name is also a key, spelled the same, in exceptionFactory's table. Code catches these types
// around the blocking calls; with the callback forms they arrive through done, so a try block
// around such a call does not see them.
QRPC_INTERFACE_EXCEPTION(LoginException)
QRPC_INTERFACE_EXCEPTION(ChannelException)
QRPC_INTERFACE_EXCEPTION(ServiceDetailsException)
QRPC_INTERFACE_EXCEPTION(ProxyException)

// Throws the exception a reply of this interface names: one of the four above, a transport
// exception, or QRPC::UnknownExceptionException.
[[noreturn]] void exceptionFactory(const QString &typeName, const QString &message);

// Adds no data members to ClientObject and keeps no reply itself. Each getter asks through call
// again, so two in a row may give different answers if the server's state changed in between.
class AdminServer : public QRPC::ClientObject
{
    Q_OBJECT

public:
    explicit AdminServer(QObject *parent = nullptr);
    ~AdminServer() override;

    // Static so that the name can be had without an instance; the virtual form below returns the
    // same name for a given object.
    static QString serverObjectNameStatic();
    QString serverObjectName() const override;

signals:
    void pingClient();
    // Written without the namespace, so moc records QList<ChannelStatus>. registerMetaTypes
    // registers exactly that spelling, and a change here needs the same change there.
    void channelStatusChanged(const QList<ChannelStatus> &status);
    void loggedInUsersChanged();

public slots:
    void pingServer() const override;
    Version version() const;
    QString build() const;
    Version release() const;
    // Succeeds unless it throws; a refusal is a LoginException whose reason is "code##message".
    bool login(const QString &username, const QString &password, const Qorm::App &app, const QString &userAgent);
    void logout();
    bool acquireChannel(int channel_id);
    void releaseChannel(int channel_id);
    // moc records a type as it is written. The slots therefore qualify the records, which gives
    // names that also resolve outside the namespace.
    QList<iadmin::ChannelStatus> getChannelStatus() const;
    QList<iadmin::Codec> getUserCodecs(int channel_id) const;
    QList<iadmin::Source> getUserInputs(int channel_id) const;
    QUuid getServer(int channel_id) const;
    QList<iadmin::LoggedInUser> getLoggedInUsers() const;
    iadmin::ProxyMountDetails getProxyMountDetails() const;
    iadmin::UserDetails getScanMountDetails() const;
    iadmin::UserDetails getAutomationMountDetails() const;
    ProxyManagementConfig getProxyManagementConfig() const;
    ServiceDetails getVelmorantMasterServerDetails() const;
    ServiceDetails getDatabaseServerDetails() const;
    ServiceDetails getFileServerDetails() const;
    ServiceDetails getScanServerDetails() const;
    ServiceDetails getAutomationServerDetails() const;
    ServiceDetails getPelorinServerDetails() const;
    QList<ServiceDetails> getIngestServersDetails() const;
    ServiceDetails getKebMasterServerDetails() const;
    void setKebEnabled(const bool &enabled);
    bool getKebEnabled() const;
    QString getNetworkMode() const;
    void setNetworkMode(const QString &mode);
    QString getServerName(int channel_id) const;
    QList<ServiceDetails> getTovaxIngestServersDetails() const;
    void setAllowRememberMe(const bool &enabled);
    bool getAllowRememberMe() const;
    ServiceDetails getDevicecontrolServerDetails() const;

    // The calls the session makes without waiting; done runs from the event loop with the result
    // or the exception the blocking form throws.
    void versionAsync(const QRPC::Done<Version> &done) { callAsync<Version>("version", 1, done); }
    void buildAsync(const QRPC::Done<QString> &done) { callAsync<QString>("build", 2, done); }
    void releaseAsync(const QRPC::Done<Version> &done) { callAsync<Version>("release", 3, done); }
    void loginAsync(const QString &username, const QString &password, const Qorm::App &app, const QString &userAgent,
        const QRPC::Done<bool> &done)
    {
        // callAsync takes done between the number and the arguments, while this method has it
        // last. The arguments after it keep the order of the blocking login.
        callAsync<bool>("login", 4, done, username, password, app, userAgent);
    }
    void logoutAsync(const QRPC::Done<void> &done) { callAsync<void>("logout", 5, done); }
    void getChannelStatusAsync(const QRPC::Done<QList<iadmin::ChannelStatus>> &done)
    {
        // The type in angle brackets has to be the one that done expects. The unqualified
        // ChannelStatus is the same type as in the parameter, because the body lies within
        // namespace iadmin.
        callAsync<QList<ChannelStatus>>("getChannelStatus", 8, done);
    }
    void acquireChannelAsync(int channel_id, const QRPC::Done<bool> &done)
    {
        callAsync<bool>("acquireChannel", 6, done, qint32(channel_id));
    }
    void releaseChannelAsync(int channel_id, const QRPC::Done<void> &done)
    {
        callAsync<void>("releaseChannel", 7, done, qint32(channel_id));
    }
    void getDevicecontrolServerDetailsAsync(const QRPC::Done<ServiceDetails> &done)
    {
        callAsync<ServiceDetails>("getDevicecontrolServerDetails", 33, done);
    }
    void getDatabaseServerDetailsAsync(const QRPC::Done<ServiceDetails> &done)
    {
        callAsync<ServiceDetails>("getDatabaseServerDetails", 18, done);
    }
    void getFileServerDetailsAsync(const QRPC::Done<ServiceDetails> &done)
    {
        callAsync<ServiceDetails>("getFileServerDetails", 19, done);
    }
    void getAutomationServerDetailsAsync(const QRPC::Done<ServiceDetails> &done)
    {
        callAsync<ServiceDetails>("getAutomationServerDetails", 21, done);
    }
    void getScanServerDetailsAsync(const QRPC::Done<ServiceDetails> &done)
    {
        callAsync<ServiceDetails>("getScanServerDetails", 20, done);
    }
    void getIngestServersDetailsAsync(const QRPC::Done<QList<ServiceDetails>> &done)
    {
        callAsync<QList<ServiceDetails>>("getIngestServersDetails", 23, done);
    }
    void getUserInputsAsync(int channel_id, const QRPC::Done<QList<iadmin::Source>> &done)
    {
        callAsync<QList<iadmin::Source>>("getUserInputs", 10, done, qint32(channel_id));
    }
    void getTovaxIngestServersDetailsAsync(const QRPC::Done<QList<ServiceDetails>> &done)
    {
        callAsync<QList<ServiceDetails>>("getTovaxIngestServersDetails", 30, done);
    }
    void getServerAsync(int channel_id, const QRPC::Done<QUuid> &done)
    {
        // getServerAsync(5, done) uses number 11 and the qint32 5, just as getServer(5) does; only
        // the way the QUuid reaches the caller differs.
        callAsync<QUuid>("getServer", 11, done, qint32(channel_id));
    }
    void getServerNameAsync(int channel_id, const QRPC::Done<QString> &done)
    {
        callAsync<QString>("getServerName", 29, done, qint32(channel_id));
    }
    void getNetworkModeAsync(const QRPC::Done<QString> &done) { callAsync<QString>("getNetworkMode", 27, done); }
    void getAllowRememberMeAsync(const QRPC::Done<bool> &done) { callAsync<bool>("getAllowRememberMe", 32, done); }

protected:
    // The signals above are emitted from inside this method, so directly connected slots run
    // before it returns and a slow one holds it up.
    void doSignalFromServer(const QByteArray &payload) override;
    // Returning from a [[noreturn]] function is undefined behaviour. The promise holds because
    // exceptionFactory, the one call in the body, is declared [[noreturn]] too.
    [[noreturn]] void raise(const QString &typeName, const QString &message) const override;
};

} // namespace iadmin
