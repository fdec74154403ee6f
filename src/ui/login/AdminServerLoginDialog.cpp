#include "ui/login/AdminServerLoginDialog.h"

#include "LibraryLogging.h"
#include "ui/login/AdminLoginDirectory.h"
#include "ui/login/AdminServerLoginDialogPrivate.h"
#include "ui/login/SingleSignOn.h"
#include "ui/login/UpdateOffer.h"

#include "model/users/User.h"

#include "services/admin/JSONClient.h"
#include "ui/sessions/AdminServer.h"
#include "util/app/Build.h"
#include "util/app/CommandLineParser.h"
#include "util/core/RichText.h"
#include "util/http/Credentials.h"
#include "util/profile/Timer.h"
#include "util/settings/Settings.h"

#include <QFutureWatcher>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QtConcurrent>

#include <atomic>

namespace {

constexpr int defaultWaitMs = 10000;
std::atomic<int> waitMs {defaultWaitMs};
constexpr int headTimeoutMs = 2000;

const Settings::Key manualConnectionKey("manual-connection");
const Settings::Key adminServerKey("admin-server");
const Settings::Key serverGroupKey("server-group");

Admin::Server *session()
{
    return Admin::Server::instance();
}

QString addressText(const QHostAddress &address)
{
    return address.isNull() ? QString() : address.toString();
}

QHostAddress parsedAddress(const QString &text)
{
    QHostAddress address;
    if (!address.setAddress(text.trimmed()))
        return QHostAddress();
    return address;
}

} // namespace

AdminServerLoginDialog::AdminServerLoginDialogPrivate::AdminServerLoginDialogPrivate(
    AdminServerLoginDialog *dialog, Qorm::App app)
    : QObject(dialog)
    , q(dialog)
    , app(app)
{
    waitTimer.setInterval(waitMs);
    waitTimer.setSingleShot(false);
    connect(&waitTimer, &QTimer::timeout, this, &AdminServerLoginDialogPrivate::onWaitTimeout);
    auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_U), dialog);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, &AdminServerLoginDialogPrivate::onExitSSOMode);
}

void AdminServerLoginDialog::AdminServerLoginDialogPrivate::onExitSSOMode()
{
    ssoExited = true;
    q->lockCredentialsUI(false);
}

void AdminServerLoginDialog::AdminServerLoginDialogPrivate::onConnectionAvailable(bool connected)
{
    if (connected)
        probeFailure.clear();
    setState(connected ? Connected : NotAvailable);
}

void AdminServerLoginDialog::AdminServerLoginDialogPrivate::onConnectionFailed(const QString &reason)
{
    probeFailure = reason;
    if (state == Searching)
        setState(NotAvailable);
}

void AdminServerLoginDialog::AdminServerLoginDialogPrivate::onWaitTimeout()
{
    if (state != Searching)
        return;
    // Known, and neither refused nor given up by its probe: it is slow, not gone. The dialog goes
    // on by itself once it answers (or says it failed); Cancel ends the wait.
    const QHostAddress host = session()->host();
    if (!host.isNull() && probeFailure.isEmpty()) {
        q->setMessage(RichText::fromPlain(
            tr("The Admin server at %1 has not answered yet.  Waiting for it; Cancel ends the login.")
                .arg(addressText(host))));
        return;
    }
    setState(NotAvailable);
}

void AdminServerLoginDialog::AdminServerLoginDialogPrivate::onInterfaceVersionRefused()
{
    waitTimer.stop();
    setState(NotAvailable);
}

void AdminServerLoginDialog::AdminServerLoginDialogPrivate::onAvailableClustersChanged()
{
    qCDebug(lcLibrary) << "onAvailableClustersChanged";
    AdminLoginDirectory *directory = AdminLoginDirectory::instance();
    const QList<Cluster::ClusterData> clusters = directory->availableClusters();
    q->setAvailableClusters(clusters);
    qCDebug(lcLibrary) << "clusters:" << clusters << " setting:" << settingsCluster;
    if (clusters.isEmpty()) {
        q->showCluster(false);
        return;
    }
    q->showCluster(clusters.size() >= 2);
    if (settingsCluster.isValid()) {
        const int index = clusters.indexOf(settingsCluster);
        if (index < 0) {
            qCDebug(lcLibrary) << "..cluster from settings not seen yet";
            return;
        }
        qCDebug(lcLibrary) << "..matched from settings";
        settingsCluster = Cluster::ClusterData();
        const Cluster::ClusterData group = clusters.at(index);
        q->setCluster(group);
        q->clusterChosen(group);
        return;
    }
    if (!directory->preferredCluster().isValid()) {
        qCDebug(lcLibrary) << "..first time.  using first available cluster";
        q->setCluster(clusters.first());
        q->clusterChosen(clusters.first());
    }
}

void AdminServerLoginDialog::AdminServerLoginDialogPrivate::setState(AdminServerLoginDialog::State next)
{
    Admin::Server *admin = session();
    switch (next) {
    case Searching:
        q->setMessage(tr("Searching for Admin server..."));
        break;
    case NotAvailable:
        if (admin->interfaceRefused()) {
            // Connected, but the server speaks another interface: saying it is not there would
            // send the user looking for a server that is.
            q->setError(tr("The Admin server's version %1 does not fit this client (which needs %2).  Please enter "
                           "the IP address of another Admin server or select a different Server Group:")
                            .arg(admin->interfaceVersion().toString(Version::All),
                                admin->supportedVersion().toString(Version::All)));
        } else {
            // The probe's word names the server and why it could not be reached; the message
            // label takes rich text, so the whole line goes escaped.
            const QString why = probeFailure.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(probeFailure);
            if (q->cluster().isValid())
                q->setError(
                    RichText::fromPlain(tr("Admin server not available%1.  Please enter the IP address of the Admin "
                                           "server or select a different Server Group:")
                                            .arg(why)));
            else
                q->setError(RichText::fromPlain(
                    tr("Admin server not available%1.  Please enter the IP address of the Admin server:").arg(why)));
        }
        q->setAddress(addressText(admin->host()));
        q->showAddress(true);
        break;
    case Connected:
        showConnected();
        break;
    }
    q->button(QDialogButtonBox::Ok)->setEnabled(next != Searching);
    state = next;
}

void AdminServerLoginDialog::AdminServerLoginDialogPrivate::showConnected()
{
    Admin::Server *admin = session();
    // The session's host is where its connection goes.
    const QString connectedTo = addressText(admin->host());
    q->setMessage(QString());
    q->setAddress(connectedTo);
    // The network mode, single sign-on, the remember switch and the update offer are asked of
    // the servers without waiting; each fills its part of the form when it comes.
    const quint64 view = ++connectedView;
    QPointer<AdminServerLoginDialogPrivate> self(this);
    admin->fetchNetworkMode([self, view, connectedTo](int mode) {
        if (!self || self->connectedView != view)
            return;
        Admin::Server *admin = session();
        if (mode == 1 || (admin->connected() && !admin->overrideAddress().isNull())) {
            // The address is named in the message itself: the row below is the field in which
            // the user may type another, and it may be out of sight or hold another text.
            if (!self->loggingIn)
                self->q->setMessage(connectedTo.isEmpty() ? tr("Connected to Admin server.")
                                                          : tr("Connected to Admin server at: %1").arg(connectedTo));
            self->q->showAddress(true);
        } else {
            self->q->showAddress(false);
        }
        self->singleSignOn();
        self->offerUpdate();
    });
}

namespace {

struct SsoAnswer
{
    QString name;
    QString secret;
};

} // namespace

void AdminServerLoginDialog::AdminServerLoginDialogPrivate::singleSignOn()
{
    Admin::Server *admin = session();
    const quint64 view = connectedView;
    QPointer<AdminServerLoginDialogPrivate> self(this);
    const auto rememberMe = [self, view] {
        session()->fetchAllowRememberMe([self, view](bool allowed) {
            if (self && self->connectedView == view)
                self->q->showRememberMe(allowed);
        });
    };
    if (ssoExited) {
        rememberMe();
        return;
    }
    const QHostAddress host = admin->host();
    const Qorm::UserData &user = User::current();
    const QString userName = user.userName();
    const QString password = user.password();
    auto *watcher = new QFutureWatcher<SsoAnswer>(this);
    connect(watcher, &QFutureWatcher<SsoAnswer>::finished, this, [this, watcher, view, rememberMe] {
        watcher->deleteLater();
        if (connectedView != view)
            return;
        const SsoAnswer answer = watcher->result();
        if (!ssoExited && !answer.name.isEmpty() && !answer.secret.isEmpty()) {
            q->setUsername(answer.name);
            q->setPassword(answer.secret);
            q->lockCredentialsUI(true);
            q->showRememberMe(false);
            return;
        }
        rememberMe();
    });
    watcher->setFuture(QtConcurrent::run([host, userName, password] {
        Timer timer(QStringLiteral("sso"), true);
        SsoAnswer answer;
        const QHostAddress server = SingleSignOn::server(host, userName, password);
        if (!server.isNull()) {
            answer.name = SingleSignOn::username(server);
            answer.secret = SingleSignOn::password(server);
        }
        return answer;
    }));
}

void AdminServerLoginDialog::AdminServerLoginDialogPrivate::offerUpdate()
{
    Admin::Server *admin = session();
    const QORMPackageVersion own(Build::releaseID(), Build::buildID());
    const QHostAddress host = admin->host();
    const Credentials credentials(q->username(), q->password());
    offerWaits = credentials.userName().isEmpty() || credentials.password().isEmpty();
    if (offerWaits)
        return;
    const Qorm::App application = app;
    const quint64 view = connectedView;
    auto *watcher = new QFutureWatcher<QString>(this);
    connect(watcher, &QFutureWatcher<QString>::finished, this, [this, watcher, view] {
        watcher->deleteLater();
        const QString url = watcher->result();
        if (connectedView == view && !url.isEmpty())
            q->setDownloadLink(QStringLiteral("Update available."), url);
    });
    // The package list and the reachability of the offered file are read on a worker.
    watcher->setFuture(QtConcurrent::run([own, host, credentials, application]() -> QString {
        const std::unique_ptr<Admin::JSONClient> client = Admin::Server::makeAdminClient(host, credentials);
        if (!client)
            return QString();
        const Maybe<QList<Qorm::ClientPackage>> reply = client->clientPackages(host);
        if (!reply)
            return QString();
        const QList<Qorm::ClientPackage> &packages = reply.value();
        const int chosen = UpdateOffer::choose(own, packages, application, Qorm::ClientPackage::platformName());
        if (chosen < 0)
            return QString();
        const QString localUrl = packages.at(chosen).localUrl;
        const QUrl url = UpdateOffer::offerable(localUrl, host);
        if (url.isEmpty()) {
            qCWarning(lcLibrary).noquote() << "url" << QUrl(localUrl).toDisplayString(QUrl::RemoveUserInfo)
                                           << "is not an http or https address on the Admin server; not offered";
            return QString();
        }
        if (!UpdateOffer::reachable(url, headTimeoutMs)) {
            qCWarning(lcLibrary).noquote() << "url" << url.toDisplayString(QUrl::RemoveUserInfo) << "was not reachable";
            return QString();
        }
        return url.toString(QUrl::FullyEncoded);
    }));
}

// --- AdminServerLoginDialog ---

AdminServerLoginDialog::AdminServerLoginDialog(QWidget *parent, Qt::WindowFlags flags, Qorm::App app)
    : LoginDialog(parent, flags)
    , d(new AdminServerLoginDialogPrivate(this, app))
{
    Admin::Server *admin = session();
    connect(admin, &ManagedServer::connectionChanged, d, &AdminServerLoginDialogPrivate::onConnectionAvailable);
    connect(admin, &ManagedServer::connectionFailed, d, &AdminServerLoginDialogPrivate::onConnectionFailed);
    connect(
        admin, &Admin::Server::interfaceVersionRefused, d, &AdminServerLoginDialogPrivate::onInterfaceVersionRefused);
    connect(admin, &Admin::Server::loginFinished, d, &AdminServerLoginDialogPrivate::onLoginFinished);
    connect(admin, &Admin::Server::serviceDetailsInitialised, d,
        &AdminServerLoginDialogPrivate::onServiceDetailsInitialised);
    connect(AdminLoginDirectory::instance(), &AdminLoginDirectory::clustersChanged, d,
        &AdminServerLoginDialogPrivate::onAvailableClustersChanged);
    // A password filled in (by the keyring, or typed and left) lets a waiting update offer ask.
    if (auto *password = findChild<QLineEdit *>(QStringLiteral("password"))) {
        const auto askWaitingOffer = [this] {
            if (d->offerWaits && d->state == Connected)
                d->offerUpdate();
        };
        connect(password, &QLineEdit::editingFinished, d, askWaitingOffer);
        connect(password, &QLineEdit::textChanged, d, [password, askWaitingOffer] {
            if (!password->hasFocus())
                askWaitingOffer();
        });
    }
    const QUuid group(Settings::instance()->value(serverGroupKey).toString());
    if (!group.isNull()) {
        d->settingsCluster = Cluster::ClusterData(group, QStringLiteral("dummy"));
        qCDebug(lcLibrary) << "Cluster from Settings:" << d->settingsCluster;
    }
    init();
}

AdminServerLoginDialog::~AdminServerLoginDialog()
{
    // The fields go after this part of the dialog: what they tell of then is heard no more.
    if (auto *password = findChild<QLineEdit *>(QStringLiteral("password")))
        disconnect(password, nullptr, d, nullptr);
    Admin::Server *admin = session();
    if (d->loggingIn)
        admin->cancelLogin();
    // Closing never asks a server: what the session knows decides.
    if (!admin->connectionReady())
        return;
    AdminLoginDirectory *directory = AdminLoginDirectory::instance();
    const Cluster::ClusterData preferred = directory->preferredCluster();
    qCDebug(lcLibrary) << "ignoring any cluster other than" << preferred.name();
    directory->setPreferredCluster(preferred, true);
    admin->setupComplete();

    bool manual = admin->knownNetworkMode() == 1;
    const QHostAddress overrideIP = admin->overrideAddress();
    const QHostAddress dynamicIP = directory->hostExcludingOverride(Qorm::AdminService);
    if (!overrideIP.isNull() && overrideIP != dynamicIP)
        manual = true;
    qCDebug(lcLibrary) << "network mode is manual:" << manual;
    qCDebug(lcLibrary) << "override ip:" << overrideIP;
    qCDebug(lcLibrary) << "dynamic ip: " << dynamicIP;
    qCDebug(lcLibrary) << "storing manual ip:" << address();

    Settings *settings = Settings::instance();
    settings->setValue(manualConnectionKey, manual, Settings::LocalStore);
    settings->setValue(adminServerKey, manual ? address() : QString(), Settings::LocalStore);
    const Cluster::ClusterData shown = cluster();
    settings->setValue(serverGroupKey, (shown.isValid() ? shown.uuid() : QUuid()).toString(), Settings::LocalStore);
}

Qorm::App AdminServerLoginDialog::app() const
{
    return d->app;
}

void AdminServerLoginDialog::setWaitIntervalForTesting(int milliseconds)
{
    waitMs = milliseconds > 0 ? milliseconds : defaultWaitMs;
}

void AdminServerLoginDialog::init()
{
    Admin::Server *admin = session();
    d->onAvailableClustersChanged();
    const bool connected = admin->connectionReady();
    if (!connected) {
        d->waitTimer.start();
        d->setState(Searching);
    }
    LoginDialog::init();

    Settings *settings = Settings::instance();
    QString address = settings->value(adminServerKey).toString();
    bool manual = settings->value(manualConnectionKey, false).toBool();
    CommandLineParser *parser = CommandLineParser::instance();
    if (parser->isOptionSet(QStringLiteral("database"))) {
        address = parser->value(QStringLiteral("database")).toString();
        manual = true;
    } else if (parser->isOptionSet(QStringLiteral("admin"))) {
        address = parser->value(QStringLiteral("admin")).toString();
        manual = true;
    }
    setAddress(address);
    if (manual && !this->address().isEmpty()) {
        setMessage(tr("Manually connecting to Admin server..."));
        admin->setOverrideAddress(parsedAddress(this->address()));
    }
    // A session that connected before the dialog was made sends no connectionChanged: the
    // connected view (single sign-on, the update offer) would otherwise never be shown.
    if (connected && admin->connectionReady())
        d->setState(admin->interfaceRefused() ? NotAvailable : Connected);
}

void AdminServerLoginDialog::clusterChosen(const Cluster::ClusterData &cluster)
{
    qCDebug(lcLibrary) << "AdminServerLoginDialog::clusterChosen" << cluster;
    d->settingsCluster = Cluster::ClusterData();
    AdminLoginDirectory *directory = AdminLoginDirectory::instance();
    directory->setPreferredCluster(cluster, false);
    Admin::Server *admin = session();
    admin->setOverrideAddress(QHostAddress());
    admin->setHost(QHostAddress());
    directory->setMessageProvider(addressText(directory->host(Qorm::AmqpService)));
    setAddress(addressText(directory->host(Qorm::AdminService)));
    d->waitTimer.start();
    d->setState(Searching);
    showAddress(false);
}

bool AdminServerLoginDialog::releasesFit(const Version &client, const Version &server)
{
    if (client.significantFlags() != server.significantFlags())
        return false;
    if (!Version::compare(client, server, Version::Major | Version::Minor))
        return false;
    const Version first(3, 2, 0, 0);
    return !(client > first && server == first);
}

Qorm::LoginResult AdminServerLoginDialog::validate()
{
    const Qorm::LoginResult checked = LoginDialog::validate();
    if (checked != Qorm::LoginDone)
        return checked;

    Admin::Server *admin = session();
    const QString name = username();
    const QString secret = password();
    const QHostAddress typed = parsedAddress(address());
    if (!typed.isNull() && !(admin->connected() && typed == admin->host())) {
        admin->setOverrideAddress(typed);
        d->waitTimer.start();
        d->setState(Searching);
    }
    if (!admin->connectionReady())
        return Qorm::LoginNoConnection;
    if (admin->interfaceRefused()) {
        d->setState(NotAvailable);
        return Qorm::LoginVersionMismatch;
    }

    const Version client = Build::releaseID();
    const Version server = admin->releaseVersion();
    if (!releasesFit(client, server)) {
        setError(QStringLiteral("<qt>This Client build is not compatible with the Admin Server.  Admin Server is v%1, "
                                "Client is v%2.<br/><br/>Please contact your Administrator for an updated build.</qt>")
                     .arg(server.toString(Version::All).toHtmlEscaped(), client.toString(Version::All)));
        return Qorm::LoginVersionMismatch;
    }

    d->waitTimer.stop();
    if (d->state != Connected)
        d->setState(Connected);
    // The login runs from the event loop; the form waits, and Cancel drops it at once.
    d->loggingIn = true;
    d->loginCredentials = Credentials(name, secret);
    setMessage(tr("Logging in..."));
    button(QDialogButtonBox::Ok)->setEnabled(false);
    admin->startLogin(name, secret, d->app, QString());
    return Qorm::LoginPending;
}

void AdminServerLoginDialog::AdminServerLoginDialogPrivate::onServiceDetailsInitialised()
{
    if (!settingUp)
        return;
    settingUp = false;
    q->setMessage(QString());
    q->button(QDialogButtonBox::Ok)->setEnabled(state != Searching);
    q->finishValidation(Qorm::LoginDone);
}

void AdminServerLoginDialog::reject()
{
    d->settingUp = false;
    if (d->loggingIn) {
        d->loggingIn = false;
        session()->cancelLogin();
    }
    LoginDialog::reject();
}

void AdminServerLoginDialog::AdminServerLoginDialogPrivate::onLoginFinished(int result)
{
    if (!loggingIn)
        return;
    loggingIn = false;
    Admin::Server *admin = session();
    q->button(QDialogButtonBox::Ok)->setEnabled(state != Searching);
    if (result == Qorm::LoginDone) {
        // Where the other services run is fixed before the dialog ends, without waiting.
        settingUp = true;
        q->button(QDialogButtonBox::Ok)->setEnabled(false);
        admin->startServiceDetails(loginCredentials);
        loginCredentials = Credentials();
        return;
    }
    loginCredentials = Credentials();
    // The server's own words: shown as written in the rich-text message label.
    const QString error = admin->error();
    q->setError(error.isEmpty() ? tr("Failed to login") : RichText::fromPlain(error));
    q->finishValidation(Qorm::LoginResult(result));
}
