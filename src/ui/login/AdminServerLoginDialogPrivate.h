#pragma once

#include "ui/login/AdminServerLoginDialog.h"

#include <QObject>
#include <QTimer>

class AdminServerLoginDialog::AdminServerLoginDialogPrivate : public QObject
{
    Q_OBJECT

public:
    AdminServerLoginDialogPrivate(AdminServerLoginDialog *dialog, Qorm::App app);

    void showConnected();
    void singleSignOn();
    void offerUpdate();

    AdminServerLoginDialog *q;
    Qorm::App app;
    State state = Searching;
    QTimer waitTimer;
    bool ssoExited = false;
    Cluster::ClusterData settingsCluster;

public slots:
    void onExitSSOMode();
    void onConnectionAvailable(bool connected);
    void onWaitTimeout();
    void setState(AdminServerLoginDialog::State state);
    void onAvailableClustersChanged();
    void onInterfaceVersionRefused();
};
