#pragma once

#include "services/cluster/ClusterData.h"
#include "ui/login/LoginResult.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QList>
#include <QString>

class QDateTime;
class Version;

// The modal dialog in which a user types a user name and a password and, where the subclass asks
// for them, a server's address and a server group. It owns the form and the order of the OK step
// (validate, then validated); what validating means is the subclass's business. GUI thread only.
class LoginDialog : public QDialog
{
    Q_OBJECT

public:
    class LoginDialogPrivate;

    explicit LoginDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~LoginDialog() override;

    void setUsername(const QString &username);
    void setPassword(const QString &password);
    // Also the tooltip of the server-group box.
    void setAddress(const QString &address);
    QString username() const;
    QString password() const;
    QString address() const;

    void showAddress(bool show);
    void showCluster(bool show);
    void showRememberMe(bool show);
    // Refills the server groups, keeping the one shown when it is still there; reports nothing.
    void setAvailableClusters(const QList<Cluster::ClusterData> &clusters);
    // Selects a group without reporting it.
    void setCluster(const Cluster::ClusterData &cluster);
    // The group shown; empty when the box is disabled or shows none.
    Cluster::ClusterData cluster() const;
    // The user picked a group.
    virtual void clusterChosen(const Cluster::ClusterData &cluster);

    void setMessage(const QString &text);
    void setError(const QString &text);
    Qorm::LoginResult loginResult() const;
    void setResult(Qorm::LoginResult result);
    QPushButton *button(QDialogButtonBox::StandardButton which) const;

    // Fills the credentials from the current user; the subclass calls it from its own init. With
    // no password in the record, the keyring is asked for the remembered one without waiting: the
    // form shows that it reads it, and the answer fills an untouched password field, or the note
    // below the remember box says why no password can be remembered.
    virtual void init();
    // Locked: the user name cannot be edited and the password and remember box are hidden.
    void lockCredentialsUI(bool lock);
    // Shows the offer of a newer client; both empty hide it. Text and URL are shown as plain text.
    void setDownloadLink(const QString &text, const QString &url);
    virtual Qorm::LoginResult validate();
    // Hands the credentials on and stores them as the remember box says: the user name in the
    // settings file, the password in the keyring only; a password an earlier release left in the
    // file leaves it.
    virtual void validated();
    virtual bool isDone() const;

    // The text beside the buttons: release, build id, build date and, for other than release
    // builds, the build type.
    static QString buildText(
        const Version &release, const QString &buildID, const QDateTime &buildTime, const QString &buildType);

public slots:
    void accept() override;

protected:
    // The end of an OK step whose validate() answered LoginPending.
    void finishValidation(Qorm::LoginResult result);

private:
    LoginDialogPrivate *d;
};
