#pragma once

#include "records/mediaspaces/MediaSpaceData.h"

#include <QHostAddress>
#include <QList>
#include <QTreeView>

class ServerDirectoryTreeModel;

// A tree of the folders that one or more ingest servers offer on a media space, in which the user
// chooses a folder and may make a new one in it. The selected folder follows the view's current
// item; activating one reports it.
class ServerDirTree : public QTreeView
{
    Q_OBJECT

public:
    class ServerDirTreePrivate;

    explicit ServerDirTree(QWidget *parent = nullptr);
    ~ServerDirTree() override;

    // Both take effect at the next setServers.
    void setPort(quint16 port);
    void setMediaSpace(const Qorm::MediaSpaceData &space);
    void setServer(const QHostAddress &server);
    // A new tree with nothing selected.
    void setServers(const QList<QHostAddress> &servers);
    // Makes the folder current and expands its ancestors once the levels on its way are listed;
    // no dirChosen.
    void setSelected(const QHostAddress &server, const QString &dir);

    // Empty when nothing is selected.
    QString currentDir() const;
    QHostAddress getSelectedServer() const;
    // Makes the folder in the selected one and, once the server has made it, selects it and
    // reports dirCreated; a failure reports dirCreationFailed. False when nothing was asked (no
    // selection, or a name that is not one folder's).
    bool createDir(const QString &name);

    ServerDirectoryTreeModel *directoryModel() const;
    quint16 port() const;

signals:
    // The user activated a folder; its path.
    void dirChosen(const QString &dir);
    // The folder the user asked for was made; its path.
    void dirCreated(const QString &dir);
    void dirCreationFailed(const QString &name, const QString &failure);

private:
    ServerDirTreePrivate *d;
};
