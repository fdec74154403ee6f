#pragma once

#include "records/mediaspaces/MediaSpaceData.h"

#include <QAbstractItemModel>
#include <QHostAddress>
#include <QList>
#include <QString>

#include <memory>

class QDebug;
class ServerDirectoryClient;

// The folders of one media space as one or more ingest servers see them: a top row per server,
// below it the server's folders, each level listed over the server's connection the first time a
// view needs it, and never again unless a folder is made in it. One folder is the selected one;
// a folder can be made in it. Connecting, listing and making folders block the GUI thread.
class ServerDirectoryTreeModel : public QAbstractItemModel
{
public:
    struct DirectoryServer;

    // One node of the tree; the root has no server and no index.
    struct Directory
    {
        ~Directory();

        QList<Directory *> children;
        Directory *parent = nullptr;
        QString name;
        bool fetched = false;
        bool hasSubdirectories = false;
        DirectoryServer *server = nullptr;
    };

    // One server given to the constructor, with its connection.
    struct DirectoryServer
    {
        DirectoryServer(const QHostAddress &address, quint16 port, const Qorm::MediaSpaceData &space);
        ~DirectoryServer();

        Directory *top = nullptr;
        QHostAddress address;
        quint16 port = 0;
        std::unique_ptr<ServerDirectoryClient> client;
        bool listingOk = true;
        Qorm::MediaSpaceData mediaSpace;
    };

    class ServerDirectoryTreeModelPrivate;

    ServerDirectoryTreeModel(
        const QHostAddress &server, quint16 port, const Qorm::MediaSpaceData &space, QObject *parent = nullptr);
    ServerDirectoryTreeModel(
        const QList<QHostAddress> &servers, quint16 port, const Qorm::MediaSpaceData &space, QObject *parent = nullptr);
    ~ServerDirectoryTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    // Answers from the listing's flag for a folder not listed yet, without listing it.
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    // Qt::UserRole gives the selected folder's path, whatever the index.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Qt::UserRole makes the index's folder the selected one (the value is ignored); no signal.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The parent's child of exactly that name, listed so that the next level can be resolved.
    QModelIndex child(const QModelIndex &parent, const QString &name) const;
    // The folder of the path (parts between "/", empty parts skipped) on the server.
    QModelIndex index(const QHostAddress &server, const QString &path) const;

    // The null address when nothing is selected.
    QHostAddress getSelectedServer() const;
    // "/a/b" for folder b in a; empty for a server's top row; null when nothing is selected.
    QString getSelectedDir() const;
    // Makes the folder in the selected one on its server and lists the selected one again. A name
    // that is not a single folder name is refused before the server is asked.
    bool createDir(const QString &name);

    // The root, for debugging.
    const Directory *rootDirectory() const;

private:
    ServerDirectoryTreeModelPrivate *d;
};

// The node and its subtree, one line a node, indented by depth.
QDebug operator<<(QDebug debug, const ServerDirectoryTreeModel::Directory &directory);
