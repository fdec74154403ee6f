#pragma once

#include "ui/login/CredentialStore.h"
#include "ui/login/LoginDialog.h"

#include <QObject>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QSpacerItem;

class LoginDialog::LoginDialogPrivate : public QObject
{
    Q_OBJECT

public:
    explicit LoginDialogPrivate(LoginDialog *dialog);

    void build();
    void updateSpacer();
    void connectCluster(bool on);
    void showStatus(const QString &text, bool error);
    // Asks the keyring for the password remembered for the user name; the answer fills the
    // password field when it is still empty and still belongs to that name.
    void readRemembered(const QString &userName);
    void rememberedAnswered(const QString &userName, const CredentialStore::Answer &answer);

    LoginDialog *q;
    Qorm::LoginResult result = Qorm::LoginDone;
    QList<Cluster::ClusterData> clusters;

    QLabel *usernameLabel = nullptr;
    QLineEdit *username = nullptr;
    QLabel *passwordLabel = nullptr;
    QLineEdit *password = nullptr;
    QLabel *message = nullptr;
    QLabel *addressLabel = nullptr;
    QLineEdit *address = nullptr;
    QLabel *clusterLabel = nullptr;
    QComboBox *cluster = nullptr;
    QSpacerItem *rowSpacer = nullptr;
    QGridLayout *grid = nullptr;
    QLabel *download = nullptr;
    QCheckBox *rememberMe = nullptr;
    // Below the remember box: the read of the remembered password, or why none can be kept.
    QLabel *rememberNote = nullptr;
    // Counts the reads, so that only the latest one's answer is taken.
    quint64 readView = 0;
    QLabel *buildID = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

public slots:
    void onClusterCurrentIndexChanged(int index);
    void onLinkActivated(const QString &link);
};
