#pragma once

#include "records/mediaspaces/MediaSpaceData.h"

#include <QAbstractItemModel>
#include <QHostAddress>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QDebug;
class ServerDirectoryClient;

// The folders of one media space as one or more ingest servers see them: a top row per server,
// below it the server's folders, each level listed over the server's connection the first time a
// view needs it, and never again unless a folder is made in it. One folder is the selected one;
// a folder can be made in it. Nothing waits on a server: each server connects and lists on its
// own, the answers come from the event loop as inserted rows, and meanwhile a row being listed
// says so in its text, as does a server that could not be reached. A listed entry that is not a
// single folder name ("..", ".", a separator, a control character) never becomes a row.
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
        // Listed, or its listing failed.
        bool fetched = false;
        // Its listing is asked and not answered yet.
        bool listing = false;
        bool hasSubdirectories = false;
        // Taken out of the tree by a new listing of its parent; kept until the model goes, so
        // that answers still coming for it find it.
        bool detached = false;
        DirectoryServer *server = nullptr;
        // What waits for the listing, run once it is answered.
        QList<std::function<void()>> waiting;
    };

    // One server given to the constructor, with its connection.
    struct DirectoryServer
    {
        enum class State { Connecting, Connected, Unreachable };

        DirectoryServer(const QHostAddress &address, quint16 port, const Qorm::MediaSpaceData &space);
        ~DirectoryServer();

        Directory *top = nullptr;
        QHostAddress address;
        quint16 port = 0;
        std::unique_ptr<ServerDirectoryClient> client;
        bool listingOk = true;
        Qorm::MediaSpaceData mediaSpace;
        State state = State::Connecting;
        // The calls asked before the connection's answer, sent after it in their order.
        QList<std::function<void()>> held;
    };

    class ServerDirectoryTreeModelPrivate;

    ServerDirectoryTreeModel(
        const QHostAddress &server, quint16 port, const Qorm::MediaSpaceData &space, QObject *parent = nullptr);
    ServerDirectoryTreeModel(
        const QList<QHostAddress> &servers, quint16 port, const Qorm::MediaSpaceData &space, QObject *parent = nullptr);
    ~ServerDirectoryTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    // The rows listed so far; the first time, it asks for the listing, whose rows come later.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    // Answers from the listing's flag for a folder not listed yet, without listing it.
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    // A folder not listed nor being listed; fetching asks for its listing.
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    // Qt::UserRole gives the selected folder's path, whatever the index.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Qt::UserRole makes the index's folder the selected one (the value is ignored); no signal.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The parent's child of exactly that name among those listed; nothing is asked.
    QModelIndex child(const QModelIndex &parent, const QString &name) const;
    // The folder of the path (parts between "/", empty parts skipped) on the server, among the
    // folders listed; nothing is asked.
    QModelIndex index(const QHostAddress &server, const QString &path) const;
    // The same, listing each level on the way that is not listed yet and the folder found too,
    // so that the next level can be resolved; done gets the index (invalid when not there) from
    // the event loop once the answers have come. Not called once the model is gone.
    void find(const QHostAddress &server, const QString &path, const std::function<void(const QModelIndex &)> &done);

    // The null address when nothing is selected.
    QHostAddress getSelectedServer() const;
    // "/a/b" for folder b in a; empty for a server's top row; null when nothing is selected.
    QString getSelectedDir() const;
    // Makes the folder in the selected one on its server and, once made, lists the selected one
    // again (a model reset, then its rows as they come). A name that is not a single folder name
    // is refused before the server is asked. False when nothing was asked; otherwise done gets
    // whether the server made it, and the failure's text, from the event loop.
    using Made = std::function<void(bool made, const QString &failure)>;
    bool createDir(const QString &name, const Made &done = Made());

    // The root, for debugging.
    const Directory *rootDirectory() const;

private:
    ServerDirectoryTreeModelPrivate *d;
};

// The node and its subtree, one line a node, indented by depth.
QDebug operator<<(QDebug debug, const ServerDirectoryTreeModel::Directory &directory);
