/*
 * Builds the login form, fills it from the current user or a remembered password, and carries a
 * press of OK through to stored credentials. LoginDialog has the public calls, LoginDialogPrivate
 * the widgets, the group list and the last result. init() shows the user record and, without a
 * password there, starts a keyring read that fills the form later. accept() calls the virtual
 * validate(); finishValidation() then either stores and closes through validated() or puts the
 * focus where the input failed. A new read or completed login raises readView, which drops the
 * answers to older reads.
 */
#include "ui/login/LoginDialog.h"

#include "LibraryLogging.h"
#include "ui/login/CredentialStore.h"
#include "ui/login/LoginDialogPrivate.h"

#include "model/users/User.h"
#include "services/metadata/QormAPI.h"
#include "util/app/Build.h"
#include "util/core/RichText.h"
#include "util/settings/Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const Settings::Key usernameKey("username");
// Written here to the memory store only; in the settings file it is a key an earlier release may
// have used.
const Settings::Key passwordKey("password");

// The selector of the application style is evaluated again only when the label's own style
// sheet changes; "foo" holds no rules.
void restyle(QLabel *label)
{
    label->setStyleSheet(QString());
    label->setStyleSheet(QStringLiteral("foo"));
}

// With the whole text selected, the user's next keystroke replaces the rejected entry.
void focusAndSelect(QLineEdit *edit)
{
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
}

} // namespace

// The dialog is the QObject parent and deletes this object with its other children, so
// ~LoginDialog() has nothing to free.
LoginDialog::LoginDialogPrivate::LoginDialogPrivate(LoginDialog *dialog)
    : QObject(dialog)
    , q(dialog)
{
}

// Runs once, after the constructor has set d, because a signal from the group box ends in
// q->cluster(), which reads d. The widgets are children of q, and the spacers belong to the layout
// they are added to; the pointers kept in this class own nothing.
void LoginDialog::LoginDialogPrivate::build()
{
    auto *vertical = new QVBoxLayout(q);
    vertical->setObjectName(QStringLiteral("verticalLayout"));
    grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    vertical->addLayout(grid);

    usernameLabel = new QLabel(tr("&Username:"), q);
    usernameLabel->setObjectName(QStringLiteral("usernameLabel_2"));
    username = new QLineEdit(q);
    username->setObjectName(QStringLiteral("username"));
    username->setAccessibleName(tr("Username"));
    username->setMinimumWidth(150);
    username->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    usernameLabel->setBuddy(username);
    grid->addWidget(usernameLabel, 0, 0);
    grid->addWidget(username, 0, 1);

    passwordLabel = new QLabel(tr("Pass&word:"), q);
    passwordLabel->setObjectName(QStringLiteral("passwordLabel"));
    password = new QLineEdit(q);
    password->setObjectName(QStringLiteral("password"));
    password->setAccessibleName(tr("Password"));
    password->setMinimumWidth(150);
    password->setEchoMode(QLineEdit::Password);
    passwordLabel->setBuddy(password);
    grid->addWidget(passwordLabel, 1, 0);
    grid->addWidget(password, 1, 1);

    message = new QLabel(q);
    message->setObjectName(QStringLiteral("message"));
    message->setWordWrap(true);
    // The release check's text is rich text ("<qt>..."); the others are plain.
    message->setTextFormat(Qt::AutoText);
    message->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
    grid->addWidget(message, 2, 0, 1, 2);
    grid->addItem(new QSpacerItem(10, 10, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 0);

    addressLabel = new QLabel(tr("IP Address:"), q);
    addressLabel->setObjectName(QStringLiteral("address_label"));
    address = new QLineEdit(q);
    address->setObjectName(QStringLiteral("address"));
    address->setAccessibleName(tr("IP Address"));
    address->setMinimumWidth(150);
    addressLabel->setBuddy(address);
    grid->addWidget(addressLabel, 4, 0);
    grid->addWidget(address, 4, 1);

    clusterLabel = new QLabel(tr("Server Group:"), q);
    clusterLabel->setObjectName(QStringLiteral("cluster_label"));
    cluster = new QComboBox(q);
    cluster->setObjectName(QStringLiteral("cluster"));
    cluster->setAccessibleName(tr("Server Group"));
    cluster->setMinimumWidth(150);
    clusterLabel->setBuddy(cluster);
    grid->addWidget(clusterLabel, 5, 0);
    grid->addWidget(cluster, 5, 1);

    // Kept as a member so that updateSpacer() can collapse the gap when the address and group rows
    // are hidden.
    rowSpacer = new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Minimum);
    grid->addItem(rowSpacer, 6, 0);

    download = new QLabel(q);
    download->setObjectName(QStringLiteral("download"));
    download->setTextFormat(Qt::RichText);
    // With this on, the label would open the link itself and not emit linkActivated, and
    // onLinkActivated() could not end the dialog.
    download->setOpenExternalLinks(false);
    vertical->addWidget(download);

    vertical->addItem(new QSpacerItem(17, 6, QSizePolicy::Minimum, QSizePolicy::Fixed));
    rememberMe = new QCheckBox(tr("Remember Login"), q);
    rememberMe->setObjectName(QStringLiteral("remember_me"));
    vertical->addWidget(rememberMe);
    rememberNote = new QLabel(q);
    rememberNote->setObjectName(QStringLiteral("remember_note"));
    rememberNote->setWordWrap(true);
    rememberNote->setTextFormat(Qt::PlainText);
    rememberNote->hide();
    vertical->addWidget(rememberNote);

    auto *bottom = new QHBoxLayout;
    bottom->setObjectName(QStringLiteral("hboxLayout"));
    buildID = new QLabel(buildText(Build::releaseID(), Build::buildID(), Build::buildTime(), Build::buildType()), q);
    buildID->setObjectName(QStringLiteral("buildID"));
    bottom->addWidget(buildID);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, q);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    bottom->addWidget(buttonBox);
    vertical->addLayout(bottom);

    connect(buttonBox, &QDialogButtonBox::accepted, q, &LoginDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, q, &QDialog::reject);
    connect(download, &QLabel::linkActivated, this, &LoginDialogPrivate::onLinkActivated);
    connectCluster(true);

    QWidget::setTabOrder(username, password);
    QWidget::setTabOrder(password, buttonBox);

    q->resize(255, 250);
    q->setWindowTitle(tr("Login"));

    // Both rows stay hidden until asked for. The group box is disabled as well, since cluster()
    // goes by the enabled state and not by visibility.
    addressLabel->hide();
    address->hide();
    clusterLabel->hide();
    cluster->hide();
    cluster->setEnabled(false);
    download->hide();
    rememberMe->show();
    rememberMe->setEnabled(true);
    updateSpacer();
}

// Switched off while code changes the box, so that clear(), addItem() or setCurrentIndex() does
// not pass for a pick by the user. The unique connection keeps a second connectCluster(true) from
// running clusterChosen() twice for one pick.
void LoginDialog::LoginDialogPrivate::connectCluster(bool on)
{
    if (on)
        connect(cluster, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &LoginDialogPrivate::onClusterCurrentIndexChanged, Qt::UniqueConnection);
    else
        disconnect(cluster, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &LoginDialogPrivate::onClusterCurrentIndexChanged);
}

// Has to follow every change to the visibility of the address or group row. Either row showing
// gives a 20 by 20 gap, neither gives 0 by 0.
void LoginDialog::LoginDialogPrivate::updateSpacer()
{
    // Visible to the dialog, whether or not the dialog itself is shown yet.
    const bool rows = !address->isHidden() || !cluster->isHidden();
    rowSpacer->changeSize(rows ? 20 : 0, rows ? 20 : 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
    // A spacer resized after it was added takes effect only once its layout is invalidated.
    grid->invalidate();
}

// Messages and errors share one label, so the later text replaces the earlier. The property is set
// before restyle(), because the style sheet's selectors are matched against its value at that
// moment.
void LoginDialog::LoginDialogPrivate::showStatus(const QString &text, bool error)
{
    message->setText(text);
    message->setProperty("error", error);
    restyle(message);
}

void LoginDialog::LoginDialogPrivate::readRemembered(const QString &userName)
{
    // Example: two reads take the views 1 and 2. When the answer to the first arrives, 1 no longer
    // equals readView and the answer is dropped, in whatever order the two come. The lambda holds
    // copies of the view and the name, as this method has returned by then.
    const quint64 view = ++readView;
    password->setPlaceholderText(tr("Reading the remembered password..."));
    rememberNote->setText(tr("Reading the remembered password from the keyring..."));
    // Asks isHidden() and not isVisible(), which would be false for every child while the dialog
    // itself is not shown yet.
    rememberNote->setVisible(!rememberMe->isHidden());
    CredentialStore::readPassword(userName, this, [this, view, userName](const CredentialStore::Answer &answer) {
        if (view == readView)
            rememberedAnswered(userName, answer);
    });
}

void LoginDialog::LoginDialogPrivate::rememberedAnswered(const QString &userName, const CredentialStore::Answer &answer)
{
    password->setPlaceholderText(QString());
    QString found = answer.status == CredentialStore::Done ? answer.password : QString();
    // An earlier release kept it in the settings file; the next login moves it to the keyring.
    if (found.isEmpty())
        found = CredentialStore::filePassword(userName);
    // NotFound also shows that a keyring is there, so the note can go. The other two statuses
    // leave a note that says why only the user name is kept.
    if (answer.status == CredentialStore::Done || answer.status == CredentialStore::NotFound) {
        rememberNote->clear();
        rememberNote->hide();
    } else {
        const QString why
            = answer.status == CredentialStore::NoKeyring ? tr("no keyring answers on this desktop") : answer.error;
        rememberNote->setText(
            tr("Remember Login keeps only the user name: the password cannot be remembered (%1).").arg(why));
        rememberNote->setToolTip(RichText::fromPlain(answer.error));
        rememberNote->setVisible(!rememberMe->isHidden());
    }
    // The user may have typed during the read, and that input wins. Example: the read for "ann"
    // finds a password but the field now says "bob", or a password has been started: nothing is
    // filled in.
    if (userName.isEmpty() || found.isEmpty() || q->username() != userName || !q->password().isEmpty())
        return;
    q->setPassword(found);
    // The user record gets the password too, but only while it is still about this name and has
    // none of its own.
    Qorm::UserData &user = User::current();
    if (user.userName() == userName && user.password().isEmpty())
        user.setPassword(found);
}

// Ignores the index and asks cluster(), so that a disabled box reports an empty group.
void LoginDialog::LoginDialogPrivate::onClusterCurrentIndexChanged(int)
{
    q->clusterChosen(q->cluster());
}

void LoginDialog::LoginDialogPrivate::onLinkActivated(const QString &link)
{
    qCDebug(lcLibrary) << "activated:" << link;
    // If nothing opens the link, the dialog stays open and its result unchanged.
    if (!QDesktopServices::openUrl(QUrl(link, QUrl::StrictMode)))
        return;
    // done(0) closes with the same code as Cancel, so only loginResult() tells the two apart.
    result = Qorm::LoginDownload;
    q->done(0);
}

// --- LoginDialog ---

LoginDialog::LoginDialog(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
    , d(new LoginDialogPrivate(this))
{
    d->build();
}

LoginDialog::~LoginDialog() = default;

QString LoginDialog::buildText(
    const Version &release, const QString &buildID, const QDateTime &buildTime, const QString &buildType)
{
    // One arg() call fills the three markers together, so a percent sign in a value is not taken
    // for a marker.
    QString text = tr("%1 (%2) - %3 ")
                       .arg(release.toString(Version::All), buildID,
                           QLocale::system().toString(buildTime.date(), QLocale::ShortFormat));
    // The quotes come off for the comparison only: release adds nothing with or without them,
    // while a quoted debug is appended with its quotes. The size test keeps a single quote
    // character from counting as both ends.
    QString type = buildType;
    if (type.size() >= 2 && type.startsWith(QLatin1Char('"')) && type.endsWith(QLatin1Char('"')))
        type = type.mid(1, type.size() - 2);
    if (type != QLatin1String("release"))
        text += QStringLiteral(" - ") + buildType;
    return text;
}

void LoginDialog::setUsername(const QString &username)
{
    d->username->setText(username);
}

void LoginDialog::setPassword(const QString &password)
{
    d->password->setText(password);
}

void LoginDialog::setAddress(const QString &address)
{
    d->address->setText(address);
    // Typed by the user or named by the server: shown as written.
    d->cluster->setToolTip(RichText::fromPlain(address));
}

QString LoginDialog::username() const
{
    return d->username->text();
}

QString LoginDialog::password() const
{
    return d->password->text();
}

QString LoginDialog::address() const
{
    return d->address->text();
}

void LoginDialog::showAddress(bool show)
{
    d->address->setVisible(show);
    d->addressLabel->setVisible(show);
    d->updateSpacer();
}

void LoginDialog::showCluster(bool show)
{
    d->cluster->setEnabled(show);
    d->cluster->setVisible(show);
    d->clusterLabel->setVisible(show);
    d->updateSpacer();
}

// The note comes back with the box only when it has something to say; a read that ended well has
// cleared it.
void LoginDialog::showRememberMe(bool show)
{
    d->rememberMe->setEnabled(show);
    d->rememberMe->setVisible(show);
    d->rememberNote->setVisible(show && !d->rememberNote->text().isEmpty());
}

void LoginDialog::setAvailableClusters(const QList<Cluster::ClusterData> &clusters)
{
    d->connectCluster(false);
    // Read before the list is replaced, because cluster() looks the box's index up in d->clusters.
    const Cluster::ClusterData shown = cluster();
    d->clusters = clusters;
    d->cluster->clear();
    for (const Cluster::ClusterData &group : clusters)
        d->cluster->addItem(QIcon(), group.name());
    d->connectCluster(true);
    // With fewer than two groups there is nothing to pick. As the box is disabled, cluster() then
    // answers an empty group even when the list holds one.
    if (clusters.size() < 2) {
        d->cluster->setEnabled(false);
        d->cluster->hide();
        d->clusterLabel->hide();
    } else {
        d->cluster->setEnabled(true);
        d->cluster->show();
        d->clusterLabel->show();
        // A refilled box stands on its first entry. Example: B was shown and the new list is A, B:
        // indexOf() gives 1 and B is shown again. Had B gone, A would stay selected.
        if (shown.isValid())
            setCluster(shown);
    }
    d->updateSpacer();
}

// Rows are added in the order of d->clusters, so an index in the list is also the row in the box.
// A group that is not in the list leaves the selection as it is.
void LoginDialog::setCluster(const Cluster::ClusterData &cluster)
{
    d->connectCluster(false);
    const int index = d->clusters.indexOf(cluster);
    if (index >= 0 && index < d->cluster->count())
        d->cluster->setCurrentIndex(index);
    d->connectCluster(true);
}

Cluster::ClusterData LoginDialog::cluster() const
{
    const int index = d->cluster->currentIndex();
    if (!d->cluster->isEnabled() || index < 0 || index >= d->clusters.size())
        return Cluster::ClusterData();
    return d->clusters.at(index);
}

// Does nothing here; a subclass that cares about the pick overrides it.
void LoginDialog::clusterChosen(const Cluster::ClusterData &) { }

void LoginDialog::setMessage(const QString &text)
{
    d->showStatus(text, false);
}

// The text also goes to the log, so it must never contain the password.
void LoginDialog::setError(const QString &text)
{
    qCWarning(lcLibrary) << "LoginDialog::setError:" << text;
    d->showStatus(text, true);
}

Qorm::LoginResult LoginDialog::loginResult() const
{
    return d->result;
}

// Hides QDialog::setResult(int). This result is separate from the accepted or rejected code that
// exec() returns.
void LoginDialog::setResult(Qorm::LoginResult result)
{
    d->result = result;
}

// Null for anything but OK and Cancel, the two buttons build() creates.
QPushButton *LoginDialog::button(QDialogButtonBox::StandardButton which) const
{
    return d->buttonBox->button(which);
}

// The fields are set before the read starts, because its answer goes only into an empty password
// field beside the same user name.
void LoginDialog::init()
{
    const Qorm::UserData &user = User::current();
    setUsername(user.userName());
    setPassword(user.password());
    d->rememberMe->setChecked(!user.userName().isEmpty());
    // Also without a name: the answer tells whether a keyring is there to remember one.
    if (user.password().isEmpty())
        d->readRemembered(user.userName());
}

// The hidden password field keeps its text and validate() still refuses an empty one, so a locked
// dialog needs its password set by code.
void LoginDialog::lockCredentialsUI(bool lock)
{
    d->username->setEnabled(!lock);
    d->password->setVisible(!lock);
    d->passwordLabel->setVisible(!lock);
    d->rememberMe->setVisible(!lock);
    d->rememberMe->setEnabled(!lock);
    if (lock)
        d->rememberNote->hide();
}

void LoginDialog::setDownloadLink(const QString &text, const QString &url)
{
    if (text.isEmpty() && url.isEmpty()) {
        d->download->hide();
        return;
    }
    d->download->setOpenExternalLinks(false);
    // Both come from the server's package list: escaped, so that neither can shape the markup.
    d->download->setText(QStringLiteral("%1 Click <a href=\"%2\" style=\"color: #ff6a00\">here</a> to download.")
                             .arg(text.toHtmlEscaped(), url.toHtmlEscaped()));
    d->download->setToolTip(QStringLiteral("<qt>%1</qt>").arg(url.toHtmlEscaped()));
    d->download->show();
}

// Checks only that both fields are filled, the user name first. The returned result decides which
// field finishValidation() puts the focus in; any further check belongs in an override.
Qorm::LoginResult LoginDialog::validate()
{
    if (username().isEmpty()) {
        setError(tr("Please enter a username"));
        return Qorm::LoginBadUser;
    }
    if (password().isEmpty()) {
        setError(tr("Please enter a password"));
        return Qorm::LoginBadPassword;
    }
    return Qorm::LoginDone;
}

void LoginDialog::validated()
{
    const QString name = username();
    const QString secret = password();
    Qorm::UserData &user = User::current();
    user.setUserName(name);
    user.setPassword(secret);
    QormAPI::setUser(name, secret);

    Settings *settings = Settings::instance();
    settings->beginTransaction();
    // Read before the key is overwritten below: it names the user whose keyring entry has to go
    // when somebody else logs in.
    const QString remembered = settings->value(usernameKey, QVariant(), Settings::LocalStore).toString();
    // The settings file keeps no password, also none an earlier release left there.
    CredentialStore::forgetFilePasswords(remembered);
    CredentialStore::forgetFilePasswords(name);
    // Makes the answer to a read still under way stale, so that it no longer touches the form or
    // the user record.
    ++d->readView;
    // A disabled box counts as unticked. A login with the box hidden by showRememberMe(false) or
    // lockCredentialsUI(true) therefore takes the other branch and removes the stored password.
    if (d->rememberMe->isEnabled() && d->rememberMe->isChecked()) {
        // Also the in-memory name an earlier login of this run left: it would answer before the file.
        settings->remove(usernameKey);
        settings->setValue(usernameKey, name, Settings::LocalStore);
        // Example: "ann" was remembered and "bob" logs in: ann's password leaves the keyring and
        // bob's is stored.
        if (!remembered.isEmpty() && remembered != name)
            CredentialStore::removePassword(remembered);
        // Without a keyring the user name alone is remembered; the dialog has said why.
        CredentialStore::storePassword(name, secret, nullptr, CredentialStore::Reply());
    } else {
        settings->setValue(usernameKey, QString(), Settings::LocalStore);
        if (!remembered.isEmpty() && remembered != name)
            CredentialStore::removePassword(remembered);
        CredentialStore::removePassword(name);
        // Name and password stay known for the rest of this run, though the file now holds an
        // empty name.
        settings->setValue(usernameKey, name, Settings::MemoryStore);
        settings->setValue(passwordKey, secret, Settings::MemoryStore, Settings::Base64);
    }
    // Closes the transaction for both branches, so no return may come between its start and this
    // line.
    settings->endTransaction();
}

bool LoginDialog::isDone() const
{
    return d->result == Qorm::LoginDone;
}

// LoginPending leaves the dialog open and d->result as it was. The subclass calls
// finishValidation() when its check ends.
void LoginDialog::accept()
{
    const Qorm::LoginResult result = validate();
    if (result == Qorm::LoginPending)
        return;
    finishValidation(result);
}

void LoginDialog::finishValidation(Qorm::LoginResult result)
{
    // Set first, because isDone() reads it.
    d->result = result;
    if (isDone()) {
        // The credentials are stored before the dialog closes. The base class's accept() is named
        // because this class's own would validate again.
        validated();
        QDialog::accept();
    }
    // After success no case applies. Any other result leaves the dialog open, and one without a
    // field of its own moves no focus.
    switch (d->result) {
    case Qorm::LoginNoConnection:
        // The address row is normally hidden; a failed connection reveals it so that the user can
        // correct the address.
        showAddress(true);
        focusAndSelect(d->address);
        break;
    case Qorm::LoginBadPassword:
        focusAndSelect(d->password);
        break;
    case Qorm::LoginBadUser:
        focusAndSelect(d->username);
        break;
    default:
        break;
    }
}
