#include "ui/serverfolders/ServerDirectoryTreeModel.h"

#include "LibraryLogging.h"
#include "records/mediaspaces/MountPoint.h"
#include "ui/serverfolders/ServerDirectoryClient.h"

#include <QApplication>
#include <QDebug>
#include <QPixmap>
#include <QStyle>

using Directory = ServerDirectoryTreeModel::Directory;
using DirectoryServer = ServerDirectoryTreeModel::DirectoryServer;

namespace {

// The folder browser's pictures among the application style's custom standard pixmaps.
enum Picture {
    FolderSelected = 1,
    EmptyFolderSelected = 3,
    Folder = 5,
    EmptyFolder = 7,
    Server = 9,
    ServerSelected = 10,
};

QPixmap stylePicture(int picture)
{
    return QApplication::style()->standardPixmap(QStyle::StandardPixmap(QStyle::SP_CustomBase + picture));
}

// Why the name cannot be one folder made in the selected one; empty when it can.
QString unsafeName(const QString &name)
{
    if (name == QLatin1String(".") || name.contains(QLatin1String("..")))
        return QStringLiteral("it names a folder outside the selected one");
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            return QStringLiteral("it holds a path separator");
        if (c.unicode() == 0 || c.category() == QChar::Other_Control)
            return QStringLiteral("it holds a control character");
    }
    return QString();
}

bool isTop(const Directory *node)
{
    return node->server && node->parent && !node->parent->server;
}

QString displayPath(const Directory *node)
{
    if (isTop(node))
        return QStringLiteral("");
    return displayPath(node->parent) + QLatin1Char('/') + node->name;
}

// Each folder between "/" separators, so the server receives doubled ones: "//a//b/".
QString listingPath(const Directory *node)
{
    if (isTop(node))
        return QStringLiteral("/");
    return listingPath(node->parent) + QLatin1Char('/') + node->name + QLatin1Char('/');
}

int rowInParent(const Directory *node)
{
    return node->parent ? node->parent->children.indexOf(const_cast<Directory *>(node)) : 0;
}

int debugDepth = 0;

} // namespace

Directory::~Directory()
{
    qDeleteAll(children);
}

DirectoryServer::DirectoryServer(const QHostAddress &address, quint16 port, const Qorm::MediaSpaceData &space)
    : address(address)
    , port(port)
    , client(ServerDirectoryClient::make())
    , mediaSpace(space)
{
    qCDebug(lcLibrary) << "attempting connect to server: " << address.toString() << " on " << port;
    if (!client) {
        qCWarning(lcLibrary) << "[connectToServer] - no directory client is installed";
        return;
    }
    try {
        const Version version = client->connectToServer(address.toString(), port);
        qCDebug(lcLibrary) << "connected to server:" << version;
    } catch (const ServerDirectoryClient::Failure &failure) {
        qCWarning(lcLibrary) << "[connectToServer] - caught exception:" << failure.type() << failure.reason();
    }
}

DirectoryServer::~DirectoryServer() = default;

class ServerDirectoryTreeModel::ServerDirectoryTreeModelPrivate : public QObject
{
public:
    explicit ServerDirectoryTreeModelPrivate(ServerDirectoryTreeModel *owner)
        : QObject(owner)
    {
        root.fetched = true;
    }

    ~ServerDirectoryTreeModelPrivate() override
    {
        // The nodes first: they point at their servers.
        qDeleteAll(root.children);
        root.children.clear();
        qDeleteAll(servers);
    }

    Directory *node(const QModelIndex &index) const
    {
        return index.isValid() ? static_cast<Directory *>(index.internalPointer()) : const_cast<Directory *>(&root);
    }

    // Once per node; a failed listing counts as done too.
    void list(Directory *node)
    {
        if (node->fetched)
            return;
        node->fetched = true;
        DirectoryServer *server = node->server;
        if (!server)
            return;
        server->listingOk = true;
        QList<ServerDirectoryClient::Entry> entries;
        if (!server->client) {
            qCWarning(lcLibrary) << "[getDirectoryListing] - no directory client is installed";
            server->listingOk = false;
        } else {
            try {
                entries = server->client->getDirectoryListing(
                    listingPath(node), Util::MountPoint::mountPointKey(server->mediaSpace));
            } catch (const ServerDirectoryClient::Failure &failure) {
                qCWarning(lcLibrary) << "[getDirectoryListing] - caught exception:" << failure.type()
                                     << failure.reason();
                server->listingOk = false;
                entries.clear();
            }
        }
        for (const ServerDirectoryClient::Entry &entry : qAsConst(entries)) {
            auto *child = new Directory;
            child->parent = node;
            child->name = entry.name;
            child->hasSubdirectories = entry.hasSubdirectories;
            child->server = server;
            node->children.append(child);
        }
    }

    bool hasChildren(const Directory *node) const
    {
        return node->fetched ? !node->children.isEmpty() : node->hasSubdirectories;
    }

    Directory root;
    Directory *selected = nullptr;
    QList<DirectoryServer *> servers;
};

ServerDirectoryTreeModel::ServerDirectoryTreeModel(
    const QHostAddress &server, quint16 port, const Qorm::MediaSpaceData &space, QObject *parent)
    : ServerDirectoryTreeModel(QList<QHostAddress> {server}, port, space, parent)
{
}

ServerDirectoryTreeModel::ServerDirectoryTreeModel(
    const QList<QHostAddress> &servers, quint16 port, const Qorm::MediaSpaceData &space, QObject *parent)
    : QAbstractItemModel(parent)
    , d(new ServerDirectoryTreeModelPrivate(this))
{
    for (const QHostAddress &address : servers) {
        auto *server = new DirectoryServer(address, port, space);
        d->servers.append(server);
        auto *top = new Directory;
        top->parent = &d->root;
        top->server = server;
        top->name = space.name().isEmpty() ? QStringLiteral("%1:%2").arg(address.toString()).arg(port) : space.name();
        server->top = top;
        d->root.children.append(top);
        d->list(top);
    }
}

ServerDirectoryTreeModel::~ServerDirectoryTreeModel() = default;

QModelIndex ServerDirectoryTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    return createIndex(row, column, d->node(parent)->children.at(row));
}

QModelIndex ServerDirectoryTreeModel::parent(const QModelIndex &index) const
{
    if (!index.isValid())
        return QModelIndex();
    Directory *parentNode = d->node(index)->parent;
    if (!parentNode || parentNode == &d->root)
        return QModelIndex();
    return createIndex(rowInParent(parentNode), 0, parentNode);
}

int ServerDirectoryTreeModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    Directory *node = d->node(parent);
    d->list(node);
    return node->children.size();
}

int ServerDirectoryTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

bool ServerDirectoryTreeModel::hasChildren(const QModelIndex &parent) const
{
    return d->hasChildren(d->node(parent));
}

QVariant ServerDirectoryTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const Directory *node = d->node(index);
    switch (role) {
    case Qt::DisplayRole:
        return node->name;
    case Qt::DecorationRole: {
        const bool selected = node == d->selected;
        if (isTop(node))
            return stylePicture(selected ? ServerSelected : Server);
        if (!d->hasChildren(node))
            return stylePicture(selected ? EmptyFolderSelected : EmptyFolder);
        return stylePicture(selected ? FolderSelected : Folder);
    }
    case Qt::UserRole:
        return d->selected ? displayPath(d->selected) : QStringLiteral("");
    default:
        return QVariant();
    }
}

bool ServerDirectoryTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::UserRole)
        return QAbstractItemModel::setData(index, value, role);
    d->selected = index.isValid() ? d->node(index) : nullptr;
    return true;
}

Qt::ItemFlags ServerDirectoryTreeModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

QVariant ServerDirectoryTreeModel::headerData(int, Qt::Orientation, int) const
{
    return QVariant();
}

QModelIndex ServerDirectoryTreeModel::child(const QModelIndex &parent, const QString &name) const
{
    if (name.isEmpty())
        return QModelIndex();
    Directory *node = d->node(parent);
    d->list(node);
    for (int row = 0; row < node->children.size(); ++row) {
        Directory *found = node->children.at(row);
        if (found->name == name) {
            d->list(found);
            return createIndex(row, 0, found);
        }
    }
    return QModelIndex();
}

QModelIndex ServerDirectoryTreeModel::index(const QHostAddress &server, const QString &path) const
{
    if (path.isEmpty())
        return QModelIndex();
    DirectoryServer *found = nullptr;
    for (DirectoryServer *candidate : qAsConst(d->servers)) {
        if (candidate->address == server) {
            found = candidate;
            break;
        }
    }
    if (!found || found->top->name.isEmpty()) {
        qCWarning(lcLibrary) << "Couldn't get index for" << path << "on" << server.toString();
        return QModelIndex();
    }
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return QModelIndex();
    QModelIndex current = createIndex(rowInParent(found->top), 0, found->top);
    for (const QString &part : parts) {
        current = child(current, part);
        if (!current.isValid())
            return QModelIndex();
    }
    return current;
}

QHostAddress ServerDirectoryTreeModel::getSelectedServer() const
{
    return d->selected && d->selected->server ? d->selected->server->address : QHostAddress();
}

QString ServerDirectoryTreeModel::getSelectedDir() const
{
    return d->selected ? displayPath(d->selected) : QString();
}

bool ServerDirectoryTreeModel::createDir(const QString &name)
{
    Directory *selected = d->selected;
    if (name.isEmpty() || !selected || !selected->server)
        return false;
    const QString unsafe = unsafeName(name);
    if (!unsafe.isEmpty()) {
        qCWarning(lcLibrary) << "ServerDirectoryTreeModel::createDir: refused" << name << "-" << unsafe;
        return false;
    }
    QString path = displayPath(selected) + QLatin1Char('/') + name;
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    DirectoryServer *server = selected->server;
    if (!server->client) {
        qCWarning(lcLibrary) << "[makeDirectory] - no directory client is installed";
        return false;
    }
    bool made = false;
    try {
        made = server->client->makeDirectory(path, Util::MountPoint::mountPointKey(server->mediaSpace));
    } catch (const ServerDirectoryClient::Failure &failure) {
        qCWarning(lcLibrary) << "[makeDirectory] - caught exception:" << failure.type() << failure.reason();
        return false;
    }
    if (made) {
        beginResetModel();
        qDeleteAll(selected->children);
        selected->children.clear();
        selected->fetched = false;
        d->list(selected);
        endResetModel();
    }
    return made;
}

const Directory *ServerDirectoryTreeModel::rootDirectory() const
{
    return &d->root;
}

QDebug operator<<(QDebug debug, const Directory &directory)
{
    const QDebugStateSaver saver(debug);
    const bool children = directory.fetched ? !directory.children.isEmpty() : directory.hasSubdirectories;
    debug.nospace().noquote() << QString(debugDepth, QLatin1Char(' ')) << "Directory: " << directory.name << " "
                              << (children ? "true" : "false") << " " << static_cast<const void *>(directory.parent)
                              << " [" << static_cast<const void *>(&directory) << "]";
    for (const Directory *child : directory.children) {
        ++debugDepth;
        debug << "\n" << *child;
        --debugDepth;
    }
    return debug;
}
