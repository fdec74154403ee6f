#pragma once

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
    QLabel *buildID = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

public slots:
    void onClusterCurrentIndexChanged(int index);
    void onLinkActivated(const QString &link);
};
