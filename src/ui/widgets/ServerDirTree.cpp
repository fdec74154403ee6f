/*
 * Shows a ServerDirectoryTreeModel in a tree view and keeps the model's selected folder in step
 * with the view's current item. A change of the current item, an activation and a selection made
 * by code all go through mark; of these only the activation emits dirChosen. Port and media space
 * are merely stored until setServers builds a new model with them in place of the old one. Finding
 * and creating folders finish in callbacks, so createDir reports its outcome by signals.
 */
#include "ui/widgets/ServerDirTree.h"

#include "ui/serverfolders/ServerDirectoryTreeModel.h"
#include "util/settings/Settings.h"

#include <QHeaderView>
#include <QPointer>

#include <functional>

namespace {

// The ingest servers' RPC port when nothing usable is stored.
const quint16 kDefaultIngestPort = 12110;

quint16 storedPort()
{
    bool ok = false;
    const int port = Settings::instance()->value(Settings::Key("ingest-qrpc-port")).toInt(&ok);
    // The range is checked before narrowing, as 70000 would otherwise wrap to 4464. A stored 8080
    // is kept; 0, 70000 or text gives the default.
    return ok && port > 0 && port <= 65535 ? quint16(port) : kDefaultIngestPort;
}

} // namespace

class ServerDirTree::ServerDirTreePrivate : public QObject
{
public:
    explicit ServerDirTreePrivate(ServerDirTree *owner)
        : QObject(owner)
        , view(owner)
        , port(storedPort())
    {
    }

    ~ServerDirTreePrivate() override
    {
        // Parented to the view's parent, the model would outlive the view with its connections.
        delete model;
    }

    // The empty value carries nothing; the index alone tells the model which folder is meant. It
    // has to come before getSelectedDir() is read, as in activated.
    void mark(const QModelIndex &index)
    {
        model->setData(index, QVariant(), Qt::UserRole);
        view->viewport()->update();
    }

    void activated(const QModelIndex &index)
    {
        mark(index);
        emit view->dirChosen(model->getSelectedDir());
    }

    // Moving through the tree changes the selected folder without reporting it as chosen.
    void selectionChanged(const QModelIndex &current, const QModelIndex & = QModelIndex()) { mark(current); }

    // done runs once the folder is selected, or found not to be there.
    void setSelected(const QHostAddress &host, const QString &dir, const std::function<void()> &done = {})
    {
        if (!model)
            return;
        // Not called once the model is gone, as a new tree replaces it.
        model->find(host, dir, [this, done](const QModelIndex &index) {
            select(index);
            if (done)
                done();
        });
    }

    void select(const QModelIndex &index)
    {
        if (!index.isValid())
            return;
        view->setCurrentIndex(index);
        view->scrollTo(index, QAbstractItemView::EnsureVisible);
        // A new current index has already been marked through currentChanged, but one that was
        // current before sends no signal and needs this call.
        mark(index);
        // Walks up to the top level and opens each parent; the folder itself is not expanded.
        for (QModelIndex ancestor = index.parent(); ancestor.isValid(); ancestor = ancestor.parent())
            view->expand(ancestor);
    }

    // Becomes null by itself if the view's parent deletes the model first, which keeps the null
    // checks and the delete in the destructor valid.
    QPointer<ServerDirectoryTreeModel> model;
    ServerDirTree *view;
    quint16 port;
    Qorm::MediaSpaceData mediaSpace;
};

ServerDirTree::ServerDirTree(QWidget *parent)
    : QTreeView(parent)
    , d(new ServerDirTreePrivate(this))
{
    header()->hide();
    connect(this, &QAbstractItemView::activated, d, [this](const QModelIndex &index) { d->activated(index); });
}

ServerDirTree::~ServerDirTree() = default;

void ServerDirTree::setPort(quint16 port)
{
    d->port = port;
}

quint16 ServerDirTree::port() const
{
    return d->port;
}

void ServerDirTree::setMediaSpace(const Qorm::MediaSpaceData &space)
{
    d->mediaSpace = space;
}

void ServerDirTree::setServer(const QHostAddress &server)
{
    setServers({server});
}

void ServerDirTree::setServers(const QList<QHostAddress> &servers)
{
    delete d->model;
    auto *model = new ServerDirectoryTreeModel(servers, d->port, d->mediaSpace, parentWidget());
    d->model = model;
    setModel(model);
    // setModel gives the view a new selection model, so this connection has to be made again after
    // it for each new tree.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, d,
        [this](const QModelIndex &current, const QModelIndex &previous) { d->selectionChanged(current, previous); });
    const QModelIndex first = model->index(0, 0);
    if (first.isValid())
        expand(first);
}

void ServerDirTree::setSelected(const QHostAddress &server, const QString &dir)
{
    d->setSelected(server, dir);
}

QString ServerDirTree::currentDir() const
{
    return d->model ? d->model->getSelectedDir() : QString();
}

QHostAddress ServerDirTree::getSelectedServer() const
{
    return d->model ? d->model->getSelectedServer() : QHostAddress();
}

bool ServerDirTree::createDir(const QString &name)
{
    if (!d->model)
        return false;
    // Path and server are fixed at the time of the request, because the user may select another
    // folder before the answer comes. Name "c" in "/a/b" gives "/a/b/c".
    const QString dir = d->model->getSelectedDir() + QLatin1Char('/') + name;
    const QHostAddress server = d->model->getSelectedServer();
    // Not called once the model is gone.
    return d->model->createDir(name, [this, server, dir, name](bool made, const QString &failure) {
        if (!made) {
            emit dirCreationFailed(name, failure);
            return;
        }
        viewport()->update();
        // Reported from the callback, after the selection was tried, so a receiver can read
        // currentDir() for the new folder if it was found.
        d->setSelected(server, dir, [this, dir] { emit dirCreated(dir); });
    });
}

ServerDirectoryTreeModel *ServerDirTree::directoryModel() const
{
    return d->model;
}
