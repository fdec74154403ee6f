#pragma once

#include "records/users/AppsAndFeatures.h"
#include "ui/login/LoginDialog.h"

class Version;

// The login of a client application against the admin server: finds the server (server groups,
// the address remembered from the last run, a command-line override or a typed address), waits
// for the admin session to connect, fills the credentials from single sign-on, offers a newer
// client, refuses a client release that does not fit the server's, logs in, and on closing
// remembers how the server was reached.
class AdminServerLoginDialog : public LoginDialog
{
    Q_OBJECT

public:
    class AdminServerLoginDialogPrivate;

    enum State : int { Searching = 0, Connected = 1, NotAvailable = 2 };

    AdminServerLoginDialog(QWidget *parent, Qt::WindowFlags flags, Qorm::App app);
    ~AdminServerLoginDialog() override;

    void init() override;
    Qorm::LoginResult validate() override;
    void clusterChosen(const Cluster::ClusterData &cluster) override;
    Qorm::App app() const;

public slots:
    // Also drops a login under way.
    void reject() override;

    // Whether a client of this release may log in to an admin server of that release.
    static bool releasesFit(const Version &client, const Version &server);
    // Milliseconds before a search says that the server it found has not answered yet, or, with
    // none found, gives up; 10000 unless a test sets another (0 restores it).
    static void setWaitIntervalForTesting(int milliseconds);

private:
    AdminServerLoginDialogPrivate *d;
};
