/*
 * Presents the folders of one or more ingest servers as a one-column tree that is filled on
 * demand, with one top row per server. The constructor connects to each server and asks for its
 * first level; after that a view's rowCount() or fetchMore() starts a node's listing, and the rows
 * are inserted when the answer arrives. Calls made before the connection has answered are held and
 * sent afterwards. Model indexes, pending answers and the selection all carry raw Directory
 * pointers, so nodes taken out of the tree are marked detached and freed only with the model.
 */
#include "ui/serverfolders/ServerDirectoryTreeModel.h"

#include "LibraryLogging.h"
#include "records/mediaspaces/MountPoint.h"
#include "services/serverfolders/ServerDirectoryClient.h"

#include <QApplication>
#include <QDebug>
#include <QPixmap>
#include <QPointer>
#include <QStyle>

#include <utility>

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

// The picture is an offset: Folder asks the style for SP_CustomBase + 5. The numbers therefore
// have to agree with those the application's style answers to.
QPixmap stylePicture(int picture)
{
    return QApplication::style()->standardPixmap(QStyle::StandardPixmap(QStyle::SP_CustomBase + picture));
}

// Why the name cannot be one folder made in the selected one; empty when it can.
QString unsafeName(const QString &name)
{
    // Stricter than listedNameIsSafe: two dots in a row are refused anywhere, so "a..b" fails
    // while "a.b" passes. An empty name passes as well, so createDir tests for that first.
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

// Whether a server's entry can be a row: the paths sent back to the server are built from the
// names, so "..", "." or a separator would reach outside the folder listed. Dots inside a name
// are fine here.
bool listedNameIsSafe(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() == 0 || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

// The invisible root has no server, so a node that has one and whose parent has none is a server's
// own row. The path builders below end their recursion on this test.
bool isTop(const Directory *node)
{
    return node->server && node->parent && !node->parent->server;
}

// The folder's path below its server's row, which itself adds nothing: b inside a gives "/a/b".
// The node must not be the invisible root, since the climb would run past it to a null parent.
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
    // For a, "/" + "/" + "a" + "/" gives "//a/"; for b inside it, "//a/" + "/" + "b" + "/" gives
    // "//a//b/".
    return listingPath(node->parent) + QLatin1Char('/') + node->name + QLatin1Char('/');
}

// A linear search of the parent's children. A node that relist took out still points at its old
// parent but is no longer in that list, so it would get -1; callers must rule out detached nodes
// before building an index.
int rowInParent(const Directory *node)
{
    return node->parent ? node->parent->children.indexOf(const_cast<Directory *>(node)) : 0;
}

// Indentation of the debug output, shared by the nested operator<< calls: raised around each child
// and lowered again, so it is back at 0 after a complete print.
int debugDepth = 0;

} // namespace

Directory::~Directory()
{
    // A node owns its children, so deleting one frees the whole subtree. A child that is to live
    // on must be taken out of the list first, as relist does.
    qDeleteAll(children);
}

DirectoryServer::DirectoryServer(const QHostAddress &address, quint16 port, const Qorm::MediaSpaceData &space)
    : address(address)
    , port(port)
    , client(ServerDirectoryClient::make())
    , mediaSpace(space)
{
}

DirectoryServer::~DirectoryServer() = default;

// Owns the nodes and the servers and carries out the asynchronous work. As a QObject it is also
// the context of the queued calls, so Qt drops those still pending when it is destroyed.
class ServerDirectoryTreeModel::ServerDirectoryTreeModelPrivate : public QObject
{
public:
    explicit ServerDirectoryTreeModelPrivate(ServerDirectoryTreeModel *owner)
        : QObject(owner)
        , model(owner)
    {
        // The root is no folder on a server: marking it as fetched keeps list away from it and
        // makes hasChildren look at its actual children.
        root.fetched = true;
    }

    ~ServerDirectoryTreeModelPrivate() override
    {
        // The nodes first: they point at their servers. Deleting a client drops its answers.
        qDeleteAll(root.children);
        root.children.clear();
        qDeleteAll(detached);
        qDeleteAll(servers);
    }

    Directory *node(const QModelIndex &index) const
    {
        // An invalid index stands for the root, so callers can pass a parent index straight in.
        // The internal pointer is the node itself, which is why a node must not be freed while an
        // index to it may still be used.
        return index.isValid() ? static_cast<Directory *>(index.internalPointer()) : const_cast<Directory *>(&root);
    }

    QModelIndex indexOf(Directory *node) const
    {
        return node == &root ? QModelIndex() : model->createIndex(rowInParent(node), 0, node);
    }

    void changed(Directory *node)
    {
        // Neither kind of node has a row in the model, so there is no index to announce.
        if (node->detached || node == &root)
            return;
        const QModelIndex index = indexOf(node);
        emit model->dataChanged(index, index);
    }

    // The call goes now, or after the connection's answer when that has not come yet.
    void send(DirectoryServer *server, std::function<void()> call)
    {
        // Only Connecting holds a call back. With an unreachable server the call is still sent,
        // and its own answer reports the failure.
        if (server->state == DirectoryServer::State::Connecting)
            server->held.append(std::move(call));
        else
            call();
    }

    void connect(DirectoryServer *server)
    {
        qCDebug(lcLibrary) << "attempting connect to server: " << server->address.toString() << " on " << server->port;
        if (!server->client) {
            qCWarning(lcLibrary) << "[connectToServer] - no directory client is installed";
            server->state = DirectoryServer::State::Unreachable;
            return;
        }
        server->client->connectToServer(server->address.toString(), server->port,
            [this, server](const ServerDirectoryClient::Answer<Version> &answer) {
                if (answer.ok()) {
                    qCDebug(lcLibrary) << "connected to server:" << answer.value;
                    server->state = DirectoryServer::State::Connected;
                } else {
                    qCWarning(lcLibrary) << "[connectToServer] - caught exception:" << answer.failure.type()
                                         << answer.failure.reason();
                    server->state = DirectoryServer::State::Unreachable;
                }
                changed(server->top);
                // As the calls did when they waited: a listing after a failed connection too.
                const QList<std::function<void()>> held = std::exchange(server->held, {});
                for (const std::function<void()> &call : held)
                    call();
            });
    }

    // Once per node; a failed listing counts as done too. The rows come with the answer.
    void list(Directory *node)
    {
        if (node->fetched || node->listing)
            return;
        DirectoryServer *server = node->server;
        if (!server) {
            node->fetched = true;
            return;
        }
        // Set before anything is sent: the view may ask for the row count again while the answer
        // is pending, and this flag keeps that from starting a second listing.
        node->listing = true;
        // Not inside the view's rowCount(): the text changes from the event loop.
        QMetaObject::invokeMethod(
            this, [this, node] { changed(node); }, Qt::QueuedConnection);
        if (!server->client) {
            qCWarning(lcLibrary) << "[getDirectoryListing] - no directory client is installed";
            server->listingOk = false;
            // Queued although the outcome is known, because list may be running inside rowCount(),
            // where inserting rows or running the waiting calls would change the model under the
            // view. The empty answer still marks the node as fetched and releases its waiters.
            QMetaObject::invokeMethod(
                this, [this, node] { listed(node, {}); }, Qt::QueuedConnection);
            return;
        }
        send(server, [this, node, server] {
            server->client->getDirectoryListing(listingPath(node), Util::MountPoint::mountPointKey(server->mediaSpace),
                [this, node, server](const ServerDirectoryClient::Answer<QList<ServerDirectoryClient::Entry>> &answer) {
                    server->listingOk = answer.ok();
                    if (!answer.ok())
                        qCWarning(lcLibrary) << "[getDirectoryListing] - caught exception:" << answer.failure.type()
                                             << answer.failure.reason();
                    listed(node, answer.value);
                });
        });
    }

    void listed(Directory *node, const QList<ServerDirectoryClient::Entry> &answered)
    {
        // Filtering comes first because beginInsertRows must announce exactly the number of rows
        // that are then added.
        QList<ServerDirectoryClient::Entry> entries;
        for (const ServerDirectoryClient::Entry &entry : answered) {
            if (listedNameIsSafe(entry.name))
                entries << entry;
            else
                qCWarning(lcLibrary) << "[getDirectoryListing] - dropped an entry that is no folder name:"
                                     << entry.name;
        }
        // Both flags change before the rows are announced, so a rowCount() called from the
        // insertion signals does not list the node again.
        node->listing = false;
        node->fetched = true;
        if (!node->detached && !entries.isEmpty()) {
            // The last row is inclusive: three entries in an empty node are rows 0 to 2, from 0 +
            // 3 - 1. With no entries the range would end before it starts, hence the test above.
            model->beginInsertRows(indexOf(node), node->children.size(), node->children.size() + entries.size() - 1);
            for (const ServerDirectoryClient::Entry &entry : entries) {
                auto *child = new Directory;
                child->parent = node;
                child->name = entry.name;
                child->hasSubdirectories = entry.hasSubdirectories;
                child->server = node->server;
                node->children.append(child);
            }
            model->endInsertRows();
        }
        // Even without new rows the display changes: the loading text goes, and a folder that
        // turned out empty gets the empty picture.
        changed(node);
        // The waiters run last, when the children are in place for them to search. They run for a
        // detached node too, so that a pending find still gets its answer.
        const QList<std::function<void()>> waiting = std::exchange(node->waiting, {});
        for (const std::function<void()> &then : waiting)
            then();
    }

    // Runs then once the node is listed: at once when it is.
    void whenListed(Directory *node, std::function<void()> then)
    {
        if (node->fetched) {
            then();
            return;
        }
        node->waiting.append(std::move(then));
        list(node);
    }

    // The rest of the path below the node; done runs from the event loop at the latest.
    void resolve(Directory *node, QStringList parts, const std::function<void(const QModelIndex &)> &done)
    {
        // Each level waits for its listing, takes one name off and continues in the matching
        // child. For ["a", "b"] the top node takes "a", node a takes "b", and node b finds nothing
        // left and reports its own index. That last node is listed first as well, so its rows are
        // present when done runs.
        whenListed(node, [this, node, parts, done]() mutable {
            if (node->detached) {
                done(QModelIndex());
                return;
            }
            if (parts.isEmpty()) {
                done(indexOf(node));
                return;
            }
            const QString name = parts.takeFirst();
            for (Directory *found : qAsConst(node->children)) {
                if (found->name == name) {
                    resolve(found, parts, done);
                    return;
                }
            }
            done(QModelIndex());
        });
    }

    // The node's rows go and it is listed again.
    void relist(Directory *node)
    {
        // A reset drops all indexes a view holds, persistent ones included, so none keeps pointing
        // at a removed node.
        model->beginResetModel();
        for (Directory *child : qAsConst(node->children))
            detach(child);
        // The old children are parked here instead of deleted, because answers and queued calls
        // still under way hold pointers to them. The destructor frees them, each with its subtree.
        detached << node->children;
        node->children.clear();
        node->fetched = false;
        // A selection somewhere below the node would now name a removed row, so it moves up to the
        // node being listed again.
        if (selected && selected->detached)
            selected = node;
        model->endResetModel();
        // A view may have asked for the row count during the reset and started the listing
        // already; this call then does nothing.
        list(node);
    }

    static void detach(Directory *node)
    {
        node->detached = true;
        for (Directory *child : qAsConst(node->children))
            detach(child);
    }

    bool hasChildren(const Directory *node) const
    {
        // Until a node is listed, the server's flag decides whether the view can expand it;
        // afterwards the actual rows do.
        return node->fetched ? !node->children.isEmpty() : node->hasSubdirectories;
    }

    ServerDirectoryTreeModel *model;
    Directory root;
    Directory *selected = nullptr;
    QList<DirectoryServer *> servers;
    QList<Directory *> detached;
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
        // Its mark shows while it is listed.
        top->hasSubdirectories = true;
        // The answer to connect updates the row of server->top, so the node has to be linked to
        // its server and in the root's list before the call below.
        server->top = top;
        d->root.children.append(top);
        d->connect(server);
        d->list(top);
    }
}

ServerDirectoryTreeModel::~ServerDirectoryTreeModel() = default;

QModelIndex ServerDirectoryTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    // hasIndex() compares the row with rowCount(), which keeps at(row) in range. It also means
    // that merely asking for an index can start the parent's listing.
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    return createIndex(row, column, d->node(parent)->children.at(row));
}

QModelIndex ServerDirectoryTreeModel::parent(const QModelIndex &index) const
{
    if (!index.isValid())
        return QModelIndex();
    Directory *parentNode = d->node(index)->parent;
    // The servers' rows are the top level, so their parent is reported as an invalid index and the
    // root never becomes visible.
    if (!parentNode || parentNode == &d->root)
        return QModelIndex();
    return createIndex(rowInParent(parentNode), 0, parentNode);
}

int ServerDirectoryTreeModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    Directory *node = d->node(parent);
    // Starts the listing on the first request and returns the rows present now, usually 0; the
    // others are announced when the answer comes.
    d->list(node);
    return node->children.size();
}

bool ServerDirectoryTreeModel::canFetchMore(const QModelIndex &parent) const
{
    const Directory *node = d->node(parent);
    // False while a listing is under way, so a view does not keep asking. The root has no server
    // and never fetches.
    return node->server && !node->fetched && !node->listing;
}

void ServerDirectoryTreeModel::fetchMore(const QModelIndex &parent)
{
    d->list(d->node(parent));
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
        // Tested before the loading text: a listing is still sent after a failed connection, and
        // the top row should show the more telling state meanwhile.
        if (isTop(node) && node->server->state == DirectoryServer::State::Unreachable)
            return QCoreApplication::translate("ServerDirectoryTreeModel", "%1 (unreachable)").arg(node->name);
        if (node->listing)
            return QCoreApplication::translate("ServerDirectoryTreeModel", "%1 (loading…)").arg(node->name);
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
        // The selected folder's path whichever valid index is asked, not the path of the index's
        // own folder.
        return d->selected ? displayPath(d->selected) : QStringLiteral("");
    default:
        return QVariant();
    }
}

bool ServerDirectoryTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::UserRole)
        return QAbstractItemModel::setData(index, value, role);
    // The model keeps a single selected node, which data() and createDir use. An invalid index
    // clears it, so it is never the root.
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

// Searches only the rows already loaded, by exact name, and starts no listing.
QModelIndex ServerDirectoryTreeModel::child(const QModelIndex &parent, const QString &name) const
{
    if (name.isEmpty())
        return QModelIndex();
    const Directory *node = d->node(parent);
    for (int row = 0; row < node->children.size(); ++row) {
        Directory *found = node->children.at(row);
        if (found->name == name)
            return createIndex(row, 0, found);
    }
    return QModelIndex();
}

namespace {

DirectoryServer *serverOf(const QList<DirectoryServer *> &servers, const QHostAddress &address)
{
    // Only addresses are compared, since the servers of one model share a port; with a repeated
    // address the first one wins.
    for (DirectoryServer *candidate : servers) {
        if (candidate->address == address)
            return candidate;
    }
    return nullptr;
}

} // namespace

// Answers at once from the loaded rows, so a folder whose parent is not listed yet gives an
// invalid index; find lists the levels on the way. The path starts below the server's row, and one
// made only of slashes, such as "/", gives no index.
QModelIndex ServerDirectoryTreeModel::index(const QHostAddress &server, const QString &path) const
{
    if (path.isEmpty())
        return QModelIndex();
    DirectoryServer *found = serverOf(d->servers, server);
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

void ServerDirectoryTreeModel::find(
    const QHostAddress &server, const QString &path, const std::function<void(const QModelIndex &)> &done)
{
    DirectoryServer *found = serverOf(d->servers, server);
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!found || found->top->name.isEmpty() || parts.isEmpty()) {
        if (!found || found->top->name.isEmpty())
            qCWarning(lcLibrary) << "Couldn't get index for" << path << "on" << server.toString();
        // Never inside the call.
        QMetaObject::invokeMethod(
            d, [done] { done(QModelIndex()); }, Qt::QueuedConnection);
        return;
    }
    QPointer<ServerDirectoryTreeModelPrivate> guard(d);
    d->resolve(found->top, parts, [guard, done](const QModelIndex &index) {
        // A level listed already answers at once: the answer still comes from the event loop.
        if (!guard)
            return;
        // Rows may change between this point and the queued call. The persistent index follows
        // them, or turns invalid after a reset, so done can receive an invalid index even for a
        // folder that was found. If the model is destroyed first, done is not called.
        const QPersistentModelIndex kept(index);
        QMetaObject::invokeMethod(
            guard.data(), [done, kept] { done(QModelIndex(kept)); }, Qt::QueuedConnection);
    });
}

QHostAddress ServerDirectoryTreeModel::getSelectedServer() const
{
    return d->selected && d->selected->server ? d->selected->server->address : QHostAddress();
}

QString ServerDirectoryTreeModel::getSelectedDir() const
{
    return d->selected ? displayPath(d->selected) : QString();
}

// True means only that the request was accepted; the outcome comes through done. After false, done
// is never called.
bool ServerDirectoryTreeModel::createDir(const QString &name, const Made &done)
{
    Directory *selected = d->selected;
    if (name.isEmpty() || !selected || !selected->server)
        return false;
    const QString unsafe = unsafeName(name);
    if (!unsafe.isEmpty()) {
        qCWarning(lcLibrary) << "ServerDirectoryTreeModel::createDir: refused" << name << "-" << unsafe;
        return false;
    }
    // The path is fixed now, so a later change of selection does not redirect the request. With a
    // selected, "new" gives "/a/new" and is sent as "a/new"; with the server's row selected it is
    // just "new".
    QString path = displayPath(selected) + QLatin1Char('/') + name;
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    DirectoryServer *server = selected->server;
    if (!server->client) {
        qCWarning(lcLibrary) << "[makeDirectory] - no directory client is installed";
        return false;
    }
    d->send(server, [this, server, selected, path, done] {
        server->client->makeDirectory(path, Util::MountPoint::mountPointKey(server->mediaSpace),
            [this, selected, done](const ServerDirectoryClient::Answer<bool> &answer) {
                QString failure;
                if (!answer.ok()) {
                    qCWarning(lcLibrary) << "[makeDirectory] - caught exception:" << answer.failure.type()
                                         << answer.failure.reason();
                    failure = answer.failure.reason().isEmpty() ? answer.failure.type() : answer.failure.reason();
                } else if (!answer.value) {
                    failure = QCoreApplication::translate("ServerDirectoryTreeModel", "The server did not make it");
                }
                const bool made = answer.ok() && answer.value;
                // A node detached while the request was under way has no rows to renew. Otherwise
                // the new folder appears only when the fresh listing is answered, which may be
                // after done has run.
                if (made && !selected->detached)
                    d->relist(selected);
                if (done)
                    done(made, failure);
            });
    });
    return true;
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
    // Prints only the children already loaded and sends nothing to the server. Each child goes on
    // a new line, one space further in than its parent.
    for (const Directory *child : directory.children) {
        ++debugDepth;
        debug << "\n" << *child;
        --debugDepth;
    }
    return debug;
}
