/*
 * Holds the rows of the delete tree and turns them into one delete configuration per asset. The
 * base row answers the view's questions about flags, texts and check states, and it works out
 * counts and sizes by recursion over its children. The derived rows carry an asset entry and add
 * their share in addToConfig(), where configOf() finds or appends the configuration, so several
 * rows of one asset fill the same one. No addToConfig() visits children or looks at ancestors, so
 * whoever collects must walk the tree and leave out unchecked subtrees.
 */
#include "ui/assetdelete/DeleteTreeItems.h"

#include "model/assets/Thumbnail.h"
#include "util/files/FileSize.h"
#include "util/images/UtilPixmap.h"

#include <QColor>
#include <QPen>
#include <QSize>

namespace AssetDeleteTree {

namespace {

// The pixmap comes by value because the border is drawn into it; the caller's picture stays
// unframed.
QPixmap framedIcon(QPixmap icon)
{
    QPen pen(QColor(135, 135, 135));
    pen.setWidth(1);
    pen.setStyle(Qt::SolidLine);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::BevelJoin);
    UtilPixmap::addBorder(&icon, pen);
    return icon;
}

// The "# Clips" each kind counts for itself, kinds 1 to 15.
int ownCount(int kind)
{
    // Indexed by kind - 1: TapeBackupKind (10) reads counts[9] and gives 1, GroupKind (14) reads
    // counts[13] and gives 0. RootKind (0) fails the range check and gives 0.
    static const int counts[15] = {1, 0, 1, 0, 1, 0, 1, 0, 1, 1, 0, 0, 0, 0, 1};
    return kind >= 1 && kind <= 15 ? counts[kind - 1] : 0;
}

} // namespace

// Only records the parent. The new row is not among the parent's children, and not owned by it,
// until appendChild() is called.
TreeItem::TreeItem(TreeItem *parent, const QString &name, const QPixmap &picture, int kind)
    : m_parent(parent)
    , m_name(name)
    , m_kind(kind)
{
    if (!picture.isNull())
        m_icon = framedIcon(MediaMetaData::Thumbnail::scaleForIcon(picture));
}

TreeItem::TreeItem(TreeItem *parent, const QString &name, const QImage &picture, int kind)
    : m_parent(parent)
    , m_name(name)
    , m_kind(kind)
{
    if (!picture.isNull())
        m_icon = framedIcon(MediaMetaData::Thumbnail::scaleForIcon(picture));
}

// Children must come from new and belong to one parent only, since they are deleted here.
TreeItem::~TreeItem()
{
    qDeleteAll(m_children);
}

// Group and root rows stand for no asset, so they contribute nothing.
void TreeItem::addToConfig(QList<AssetDeleteConfig> &) const { }

// The row's own state plays no part, so an unchecked row can still be clicked while everything
// below it is disabled. An ancestor shown as partly checked is stored as checked and therefore
// disables nothing.
Qt::ItemFlags TreeItem::flags(const QModelIndex &index) const
{
    bool enabled = true;
    for (const TreeItem *ancestor = m_parent; ancestor; ancestor = ancestor->m_parent) {
        if (ancestor->m_checkState != Qt::Checked) {
            enabled = false;
            break;
        }
    }
    Qt::ItemFlags flags = Qt::ItemIsSelectable;
    if (index.column() == 0)
        flags |= Qt::ItemIsUserCheckable;
    if (enabled)
        flags |= Qt::ItemIsEnabled;
    return flags;
}

QVariant TreeItem::data(const QModelIndex &index, int role) const
{
    const int column = index.column();
    if (role == Qt::SizeHintRole && column >= 0 && column <= 2)
        return QSize(24, 24);
    switch (role) {
    case Qt::DisplayRole:
        if (column == 0)
            return m_name;
        if (column == 1)
            return m_children.isEmpty() ? QVariant() : QVariant(clipCount());
        // A negative size is raised to 0 first, as the unsigned cast would turn it into a huge
        // number.
        if (column == 2)
            return hasSize() ? FileSize::toString(quint64(qMax<qint64>(0, size())), FileSize::Base1024, 2)
                             : QStringLiteral("-");
        return QVariant();
    case Qt::DecorationRole:
    case Qt::EditRole:
        return column == 0 ? QVariant(m_icon) : QVariant();
    case Qt::TextAlignmentRole:
        return column == 0 ? QVariant(int(Qt::AlignLeft | Qt::AlignVCenter)) : QVariant();
    case Qt::CheckStateRole:
        if (column != 0)
            return QVariant();
        // The partial state is derived on reading, while the stored state remains checked. An
        // unchecked row reads as unchecked whatever lies below it.
        if (m_checkState == Qt::Checked && hasUncheckedDescendant())
            return int(Qt::PartiallyChecked);
        return m_checkState;
    default:
        return QVariant();
    }
}

// A row has no signals, so the caller must tell the views, also about ancestors whose partial
// state and descendants whose enabled flag depend on this one.
bool TreeItem::setData(int role, const QVariant &value)
{
    if (role != Qt::CheckStateRole)
        return false;
    const int state = value.toInt();
    // A row that reads as partly checked is unchecked by a click (the view sends "checked").
    if (m_checkState == Qt::Checked && state == Qt::Checked && hasUncheckedDescendant())
        m_checkState = Qt::Unchecked;
    else
        m_checkState = state;
    return true;
}

void TreeItem::appendChild(TreeItem *child)
{
    m_children.append(child);
}

// Looks at direct children only; of several with the same name the first wins.
TreeItem *TreeItem::childNamed(const QString &name) const
{
    for (TreeItem *child : m_children) {
        if (child->m_name == name)
            return child;
    }
    return nullptr;
}

TreeItem *TreeItem::findOrAddChild(const QString &name)
{
    if (TreeItem *found = childNamed(name))
        return found;
    auto *child = new TreeItem(this, name, QPixmap(), GroupKind);
    appendChild(child);
    return child;
}

void TreeItem::setIcon(const QPixmap &pixmap)
{
    if (!pixmap.isNull())
        m_icon = framedIcon(MediaMetaData::Thumbnail::scaleForIcon(pixmap));
}

// Counts the row itself and its whole subtree, checked or not: an asset row over one file row
// gives 1 + 1 = 2.
int TreeItem::clipCount() const
{
    int count = ownCount(m_kind);
    for (const TreeItem *child : m_children)
        count += child->clipCount();
    return count;
}

bool TreeItem::hasSize() const
{
    // Only the first child decides: an asset row over its metadata row shows no size.
    if (m_children.isEmpty())
        return m_kind == FileKind || m_kind == DiskBackupKind || m_kind == TapeBackupKind;
    return m_children.first()->hasSize();
}

// A row with a valid entry answers with that asset's size and ignores its children, so an asset is
// not counted again for the rows under it. A group sums its children, checked or not.
qint64 TreeItem::size() const
{
    if (m_entry.isValid())
        return m_entry.fileSize();
    qint64 total = 0;
    for (const TreeItem *child : m_children)
        total += child->size();
    return total;
}

// The row's own state is left to the caller; the search stops at the first unchecked row at any
// depth.
bool TreeItem::hasUncheckedDescendant() const
{
    for (const TreeItem *child : m_children) {
        if (child->m_checkState != Qt::Checked || child->hasUncheckedDescendant())
            return true;
    }
    return false;
}

// Gives -1 for a row that has a parent but was not appended to it yet.
int TreeItem::row() const
{
    return m_parent ? int(m_parent->m_children.indexOf(const_cast<TreeItem *>(this))) : 0;
}

// The reference points into the list, so use it before anything else is appended, which may move
// the elements.
AssetDeleteConfig &TreeItem::configOf(QList<AssetDeleteConfig> &configs) const
{
    for (AssetDeleteConfig &config : configs) {
        if (config.entry == m_entry)
            return config;
    }
    AssetDeleteConfig config;
    config.entry = m_entry;
    configs.append(config);
    return configs.last();
}

ClipsRootItem::ClipsRootItem()
    : TreeItem(nullptr, QStringLiteral("Projects"), QPixmap(QStringLiteral(":/sequences/sequences")), RootKind)
{
}

ClipItem::ClipItem(TreeItem *parent, const AssetEntry &entry)
    : TreeItem(parent, entry.getName(), QPixmap(), ClipKind)
{
    // The entry is a member of the base class, so it can't be set in the initializer list.
    m_entry = entry;
    setIcon(entry.thumbIfReady());
}

// Called for its side effect: the asset gets a configuration even if no other row adds to it.
void ClipItem::addToConfig(QList<AssetDeleteConfig> &configs) const
{
    configOf(configs);
}

ProxyItem::ProxyItem(TreeItem *parent, const QString &name, const AssetEntry &entry)
    : TreeItem(parent, name.isEmpty() ? entry.getName() : QStringLiteral("Qorm Proxy Files"), QPixmap(), ProxyKind)
{
    m_entry = entry;
    setIcon(entry.thumbIfReady());
}

void ProxyItem::addToConfig(QList<AssetDeleteConfig> &configs) const
{
    // The configuration is created even when this row is unchecked; only the flag depends on the
    // check state.
    AssetDeleteConfig &config = configOf(configs);
    if (checkState() != Qt::Unchecked)
        config.proxy = true;
}

MetaDataItem::MetaDataItem(TreeItem *parent, const QString &name, const AssetEntry &entry)
    : TreeItem(parent, name.isEmpty() ? entry.getName() : QStringLiteral("Qorm Metadata"), QPixmap(), MetaDataKind)
{
    m_entry = entry;
    setIcon(entry.thumbIfReady());
}

void MetaDataItem::addToConfig(QList<AssetDeleteConfig> &configs) const
{
    AssetDeleteConfig &config = configOf(configs);
    if (checkState() != Qt::Unchecked)
        config.metadata = true;
}

FileItem::FileItem(TreeItem *parent, const AssetEntry &entry, const QList<Qorm::LocationData> &locations)
    : TreeItem(parent, entry.getName(), QPixmap(), FileKind)
    , m_locations(locations)
{
    m_entry = entry;
    setIcon(entry.thumbIfReady());
}

void FileItem::addToConfig(QList<AssetDeleteConfig> &configs) const
{
    // The row's own check state is not consulted here. Locations add up, so an asset with file
    // rows under several groups ends with all of them in one configuration.
    configOf(configs).files += m_locations;
}

DiskBackupItem::DiskBackupItem(
    TreeItem *parent, const AssetEntry &entry, const QList<Qorm::BackupLocationData> &backups)
    : TreeItem(parent, entry.getName(), QPixmap(), DiskBackupKind)
    , m_backups(backups)
{
    m_entry = entry;
    setIcon(entry.thumbIfReady());
}

void DiskBackupItem::addToConfig(QList<AssetDeleteConfig> &configs) const
{
    AssetDeleteConfig &config = configOf(configs);
    for (const Qorm::BackupLocationData &backup : m_backups) {
        // Backups of another type in the list are passed over, so a mixed list can't put a tape
        // backup among the disk ones.
        if (backup.backupType() == Qorm::DiskBackup)
            config.diskBackups.append(backup);
    }
}

TapeBackupItem::TapeBackupItem(
    TreeItem *parent, const AssetEntry &entry, const QList<Qorm::BackupLocationData> &backups, const QStringList &texts)
    : TreeItem(parent, entry.getName(), QPixmap(), TapeBackupKind)
    , m_backups(backups)
    , m_texts(texts)
{
    m_entry = entry;
    setIcon(entry.thumbIfReady());
}

void TapeBackupItem::addToConfig(QList<AssetDeleteConfig> &configs) const
{
    AssetDeleteConfig &config = configOf(configs);
    for (const Qorm::BackupLocationData &backup : m_backups) {
        if (backup.backupType() == Qorm::TapeBackup)
            config.tapeBackups.append(backup);
    }
}

ArbitraryItem::ArbitraryItem(TreeItem *parent, const QString &name)
    : TreeItem(parent, name, QPixmap(), GroupKind)
{
}

} // namespace AssetDeleteTree
