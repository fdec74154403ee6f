/*
 * Turns the flat list of command ids into a tree by splitting them at the slashes, and serves it
 * to a view as one column. The whole tree is replaced inside a model reset, both in setShortCuts
 * and when the sandbox emits shortCutsChanged. Model indexes carry raw pointers to the tree items,
 * so they hold only until the next rebuild. The items keep path parts and pictures; the display
 * names of commands are read from the sandbox when asked for.
 */
#include "ui/shortcuts/ShortCutTreeModel.h"
#include "ui/shortcuts/ShortCutsSandbox.h"

#include <QAction>
#include <QIcon>
#include <QPixmap>
#include <QPointer>

namespace {

// One part of a command id. An item owns its children.
class TreeItem
{
public:
    TreeItem(const QString &name, const QIcon &icon, TreeItem *parent)
        : m_name(name)
        , m_icon(icon.isNull() ? transparentIcon() : icon)
        , m_parent(parent)
    {
    }
    ~TreeItem() { qDeleteAll(m_children); }
    TreeItem(const TreeItem &) = delete;
    TreeItem &operator=(const TreeItem &) = delete;

    QString name() const { return m_name; }
    QIcon icon() const { return m_icon; }
    TreeItem *parent() const { return m_parent; }
    const QList<TreeItem *> &children() const { return m_children; }
    // Leaves stand for commands, other items for groups. With the ids "a" and "a/b" the item "a"
    // has a child and counts as a group.
    bool isLeaf() const { return m_children.isEmpty(); }
    int row() const { return m_parent ? m_parent->m_children.indexOf(const_cast<TreeItem *>(this)) : 0; }

    // "group/name" from the root down; empty for the root.
    QString path() const
    {
        if (m_name.isEmpty())
            return QString();
        const QString above = m_parent ? m_parent->path() : QString();
        return above.isEmpty() ? m_name : above + QLatin1Char('/') + m_name;
    }

    // Walks down the path and creates what is missing. "playback/toggle_play" makes "playback" and
    // under it "toggle_play"; a later "playback/stop" reuses "playback" and adds one leaf. An
    // empty path ends the recursion, and a repeated id adds nothing.
    void insert(const QString &path, const QIcon &icon)
    {
        QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (parts.isEmpty())
            return;
        const QString first = parts.takeFirst();
        TreeItem *child = nullptr;
        for (TreeItem *candidate : qAsConst(m_children)) {
            if (candidate->m_name == first) {
                child = candidate;
                break;
            }
        }
        if (!child) {
            child = new TreeItem(first, icon, this);
            m_children.append(child);
        }
        child->insert(parts.join(QLatin1Char('/')), icon);
    }

    // Pre-order: the item itself, then its children in order.
    const TreeItem *find(const QString &id) const
    {
        if (path() == id)
            return this;
        for (const TreeItem *child : m_children) {
            if (const TreeItem *hit = child->find(id))
                return hit;
        }
        return nullptr;
    }

private:
    // Commands without a picture keep their text in line with the others.
    static QIcon transparentIcon()
    {
        QPixmap pixmap(20, 20);
        pixmap.fill(Qt::transparent);
        return QIcon(pixmap);
    }

    QString m_name;
    QIcon m_icon;
    TreeItem *m_parent;
    QList<TreeItem *> m_children;
};

} // namespace

class ShortCutTreeModel::ShortCutTreeModelPrivate : public QObject
{
    Q_OBJECT
public:
    explicit ShortCutTreeModelPrivate(ShortCutTreeModel *model)
        : QObject(model)
        , q(model)
    {
    }
    ~ShortCutTreeModelPrivate() override { delete root; }

    // An invalid index stands for the root, as usual in Qt models. The root is null until the
    // first rebuild, so callers that may pass an invalid index check d->root first.
    TreeItem *itemOf(const QModelIndex &index) const
    {
        return index.isValid() ? static_cast<TreeItem *>(index.internalPointer()) : root;
    }

    ShortCutTreeModel *q;
    TreeItem *root = nullptr;
    QPointer<ShortCutsSandbox> sandbox;

public slots:
    void onShortcutSandboxChanged()
    {
        q->beginResetModel();
        delete root;
        root = new TreeItem(QString(), QIcon(), nullptr);
        if (sandbox) {
            for (const ShortCut &record : sandbox->getShortCutList())
                root->insert(record.id(), record.action() ? record.action()->icon() : QIcon());
        }
        q->endResetModel();
    }
};

ShortCutTreeModel::ShortCutTreeModel(QObject *parent)
    : QAbstractItemModel(parent)
    , d(new ShortCutTreeModelPrivate(this))
{
}

ShortCutTreeModel::~ShortCutTreeModel() = default;

// A null sandbox is ignored and the present tree stays. Giving the same sandbox again is a plain
// refresh: the connection is not doubled and the tree is rebuilt.
void ShortCutTreeModel::setShortCuts(ShortCutsSandbox *sandbox)
{
    if (!sandbox)
        return;
    d->sandbox = sandbox;
    connect(sandbox, SIGNAL(shortCutsChanged()), d, SLOT(onShortcutSandboxChanged()), Qt::UniqueConnection);
    d->onShortcutSandboxChanged();
}

QModelIndex ShortCutTreeModel::indexFromId(const QString &id) const
{
    const TreeItem *item = d->root ? d->root->find(id) : nullptr;
    return item ? createIndex(item->row(), 0, const_cast<TreeItem *>(item)) : QModelIndex();
}

QModelIndex ShortCutTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    // hasIndex checks the row against rowCount, so at(row) stays within the list.
    if (!d->root || !hasIndex(row, column, parent))
        return QModelIndex();
    return createIndex(row, column, d->itemOf(parent)->children().at(row));
}

QModelIndex ShortCutTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return QModelIndex();
    TreeItem *above = d->itemOf(child)->parent();
    // Top-level items report no parent, because the root is not shown: "playback" gives an invalid
    // index, "playback/toggle_play" the index of "playback".
    if (!above || above == d->root)
        return QModelIndex();
    return createIndex(above->row(), 0, above);
}

int ShortCutTreeModel::rowCount(const QModelIndex &parent) const
{
    // Once the sandbox is gone the model counts as empty, though the items are still there;
    // index() follows through hasIndex.
    if (!d->root || !d->sandbox)
        return 0;
    return d->itemOf(parent)->children().size();
}

int ShortCutTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant ShortCutTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !d->root)
        return QVariant();
    const TreeItem *item = d->itemOf(index);
    const bool leaf = item->isLeaf();
    switch (role) {
    case Qt::DisplayRole:
        // A leaf's path is its command's id and finds the name in the sandbox. A group shows its
        // full path, "view/zoom" rather than "zoom".
        if (leaf)
            return d->sandbox ? d->sandbox->getShortCut(item->path()).name() : QString();
        return item->path();
    case Qt::DecorationRole:
        return leaf ? QVariant(item->icon()) : QVariant();
    case Qt::UserRole:
        return item->path();
    default:
        return QVariant();
    }
}

Qt::ItemFlags ShortCutTreeModel::flags(const QModelIndex &index) const
{
    // Groups get no flags, so only commands can be selected or become current.
    if (!index.isValid() || !d->root || !d->itemOf(index)->isLeaf())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

#include "ShortCutTreeModel.moc"
