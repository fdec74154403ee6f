/*
 * Builds the tree of what a delete would remove and serves it to a Qt view, with a check box state
 * on the rows. The constructor picks one of four arrangements by view, and that arrangement turns
 * the gathered entries and location records into TreeItem rows whose first states come from the
 * delete flags. Model indexes carry raw TreeItem pointers into that tree, and no model method here
 * adds or removes rows afterwards. Checking goes through setData or checkAll, which tell the view
 * what to repaint. At the end deleteConfig walks the checked rows and lets them fill the list of
 * configs.
 */
#include "ui/assetdelete/AssetDeleteModel.h"

#include "LibraryLogging.h"
#include "model/assets/Thumbnail.h"
#include "records/assets/FileData.h"
#include "ui/assetdelete/DeleteTreeItems.h"

#include <QCoreApplication>
#include <QDebug>

using namespace AssetDeleteTree;

namespace {

// These FileData bits are tested against AssetEntry::status() and decide which proxy, online and
// backup rows an entry gets. Metadata rows depend on no bit.
constexpr int ProxyStatusBit = Qorm::FileData::FileHasProxy;
constexpr int OnlineStatusBit = Qorm::FileData::FileOnline;
constexpr int ArchivedStatusBit = Qorm::FileData::FileArchived;

// Free functions and the nested arrangements have no tr() of this class, so the context is given
// by hand. The NLE arrangement also finds its groups by the translated text, so a group must be
// asked for with the same words each time.
QString modelText(const char *text)
{
    return QCoreApplication::translate("AssetDeleteModel", text);
}

int stateOf(DeleteFlags flags, DeleteFlag flag)
{
    // With flags 0x5 (metadata and online) those two parts start checked, while proxy (0x2) and
    // backups (0x8) start unchecked. DeleteAafFlag alone (0x10) checks none of the four.
    return flags.testFlag(flag) ? Qt::Checked : Qt::Unchecked;
}

// The label, structure type and media space path of a record below the parent.
TreeItem *pathOf(TreeItem *parent, const DeleteLocationRecord &record, std::optional<int> state)
{
    TreeItem *item = parent;
    // Existing steps are reused, so records (L, T, S1) and (L, T, S2) share the rows L and T and
    // part only at the media space.
    for (const QString &step : {record.label, record.structureType, record.mediaSpace}) {
        item = item->findOrAddChild(step);
        // Without a state the path rows keep whatever they have. A given state is written again
        // for each record passing through a shared row, which does no harm while callers use one
        // state per group.
        if (state)
            item->setCheckState(*state);
    }
    return item;
}

// Anything but a disk backup becomes a tape item, which also receives the three path steps as a
// list.
void addBackupItem(TreeItem *parent, const DeleteLocationRecord &record, int state)
{
    TreeItem *item = nullptr;
    if (record.backupType == Qorm::DiskBackup)
        item = new DiskBackupItem(parent, record.entry, record.backups);
    else
        item = new TapeBackupItem(
            parent, record.entry, record.backups, {record.label, record.structureType, record.mediaSpace});
    item->setCheckState(state);
    parent->appendChild(item);
}

void addFileItem(TreeItem *parent, const DeleteLocationRecord &record, int state)
{
    auto *item = new FileItem(parent, record.entry, record.locations);
    item->setCheckState(state);
    parent->appendChild(item);
}

// Adds a new row without looking for one of the same name. Callers must keep the result, as the
// group pointers of the type and location arrangements do, or the group would appear twice.
TreeItem *addGroup(TreeItem *parent, const QString &name, int state)
{
    auto *group = new ArbitraryItem(parent, name);
    group->setCheckState(state);
    parent->appendChild(group);
    return group;
}

} // namespace

// One arrangement: the root, the data it is built from, and a buildTree that gives the tree its
// shape. The root is a plain member and its address marks the top of the tree in index() and
// parent(), so an arrangement must stay where it was created.
class AssetDeleteModel::DeleteModel
{
public:
    // Keeps its own copy of the gathering, so buildTree reads records that don't depend on the
    // caller's object.
    explicit DeleteModel(const DeleteGathering &gathering)
        : gathering(gathering)
    {
    }
    virtual ~DeleteModel() = default;
    virtual void buildTree(const QList<AssetEntry> &entries, DeleteFlags flags) = 0;

    ClipsRootItem root;
    DeleteGathering gathering;
};

// One row per entry, with its proxy, metadata, online files and backups beneath it. Records are
// matched to the entry by comparing entries, so the whole record list is scanned once per clip.
class AssetDeleteModel::AssetDeleteClipModelPrivate : public DeleteModel
{
public:
    using DeleteModel::DeleteModel;
    void buildTree(const QList<AssetEntry> &entries, DeleteFlags flags) override
    {
        for (const AssetEntry &entry : entries) {
            // No check state is set on the clip row itself; the states go to the parts below it.
            auto *clip = new ClipItem(&root, entry);
            root.appendChild(clip);
            const int status = entry.status();
            if (status & ProxyStatusBit) {
                auto *proxy = new ProxyItem(clip, modelText("Qorm Proxy Files"), entry);
                proxy->setCheckState(stateOf(flags, DeleteProxyFlag));
                clip->appendChild(proxy);
            }
            auto *metadata = new MetaDataItem(clip, modelText("Qorm Metadata"), entry);
            metadata->setCheckState(stateOf(flags, DeleteMetadataFlag));
            clip->appendChild(metadata);
            if (status & OnlineStatusBit) {
                const int state = stateOf(flags, DeleteOnlineFlag);
                // The group follows the status bit, not the records: an entry marked online with
                // no matching record still shows an empty group.
                TreeItem *online = addGroup(clip, modelText("Online Storage"), state);
                for (const DeleteLocationRecord &record : gathering.onlineRecords) {
                    if (record.entry == entry)
                        addFileItem(pathOf(online, record, state), record, state);
                }
            }
            if (status & ArchivedStatusBit) {
                const int state = stateOf(flags, DeleteBackupsFlag);
                TreeItem *backups = addGroup(clip, modelText("Backups"), state);
                for (const DeleteLocationRecord &record : gathering.backupRecords) {
                    if (record.entry == entry)
                        addBackupItem(pathOf(backups, record, state), record, state);
                }
            }
        }
    }
};

// One top-level group per kind of part, holding the parts of all entries together.
class AssetDeleteModel::AssetDeleteTypeModelPrivate : public DeleteModel
{
public:
    using DeleteModel::DeleteModel;
    void buildTree(const QList<AssetEntry> &entries, DeleteFlags flags) override
    {
        for (const AssetEntry &entry : entries) {
            const int status = entry.status();
            // Groups are made at the first entry that needs them, so their order follows the data.
            // If the first entry is online only and the second has a proxy, the order is metadata,
            // online storage, proxy files. An empty entry list makes no groups.
            if (!metadataGroup)
                metadataGroup = addGroup(&root, modelText("Qorm Metadata"), stateOf(flags, DeleteMetadataFlag));
            if (!proxyGroup && (status & ProxyStatusBit))
                proxyGroup = addGroup(&root, modelText("Qorm Proxy Files"), stateOf(flags, DeleteProxyFlag));
            if (!onlineGroup && (status & OnlineStatusBit))
                onlineGroup = addGroup(&root, modelText("Online Storage"), stateOf(flags, DeleteOnlineFlag));
            if (!backupsGroup && (status & ArchivedStatusBit))
                backupsGroup = addGroup(&root, modelText("Backups"), stateOf(flags, DeleteBackupsFlag));
            // proxyGroup can't be null here, because the check above tested the same bit and
            // created it.
            if (status & ProxyStatusBit) {
                auto *proxy = new ProxyItem(proxyGroup, QString(), entry);
                proxy->setCheckState(stateOf(flags, DeleteProxyFlag));
                proxyGroup->appendChild(proxy);
            }
            auto *metadata = new MetaDataItem(metadataGroup, QString(), entry);
            metadata->setCheckState(stateOf(flags, DeleteMetadataFlag));
            metadataGroup->appendChild(metadata);
        }
        // Records are added after the entry loop, once per record and without matching them to an
        // entry. The location rows between group and file get no state from here.
        if (onlineGroup) {
            for (const DeleteLocationRecord &record : gathering.onlineRecords)
                addFileItem(pathOf(onlineGroup, record, std::nullopt), record, stateOf(flags, DeleteOnlineFlag));
        }
        if (backupsGroup) {
            for (const DeleteLocationRecord &record : gathering.backupRecords)
                addBackupItem(pathOf(backupsGroup, record, std::nullopt), record, stateOf(flags, DeleteBackupsFlag));
        }
    }

    TreeItem *metadataGroup = nullptr;
    TreeItem *proxyGroup = nullptr;
    TreeItem *onlineGroup = nullptr;
    TreeItem *backupsGroup = nullptr;
};

// Puts the storage locations at the top level, followed by groups for metadata and proxies, which
// have no location record.
class AssetDeleteModel::AssetDeleteLocationModelPrivate : public DeleteModel
{
public:
    using DeleteModel::DeleteModel;
    void buildTree(const QList<AssetEntry> &entries, DeleteFlags flags) override
    {
        // The records alone decide what appears here, with no look at the status bits. Online
        // files and backups with the same label, structure type and media space end up under the
        // same path.
        for (const DeleteLocationRecord &record : gathering.onlineRecords)
            addFileItem(pathOf(&root, record, std::nullopt), record, stateOf(flags, DeleteOnlineFlag));
        for (const DeleteLocationRecord &record : gathering.backupRecords)
            addBackupItem(pathOf(&root, record, std::nullopt), record, stateOf(flags, DeleteBackupsFlag));
        for (const AssetEntry &entry : entries) {
            const bool hasProxy = entry.status() & ProxyStatusBit;
            if (!metadataGroup)
                metadataGroup = addGroup(&root, modelText("Qorm Metadata"), stateOf(flags, DeleteMetadataFlag));
            if (!proxyGroup && hasProxy)
                proxyGroup = addGroup(&root, modelText("Qorm Proxy Files"), stateOf(flags, DeleteProxyFlag));
            if (hasProxy) {
                auto *proxy = new ProxyItem(proxyGroup, QString(), entry);
                proxy->setCheckState(stateOf(flags, DeleteProxyFlag));
                proxyGroup->appendChild(proxy);
            }
            auto *metadata = new MetaDataItem(metadataGroup, QString(), entry);
            metadata->setCheckState(stateOf(flags, DeleteMetadataFlag));
            metadataGroup->appendChild(metadata);
        }
    }

    TreeItem *metadataGroup = nullptr;
    TreeItem *proxyGroup = nullptr;
};

// Sorts by structure type, then media space, and repeats an entry's parts under each matching
// pair. An entry of types A and B that is deletable in space S shows up under A/S and under B/S if
// the records name both pairs.
class AssetDeleteModel::AssetDeleteNLEModelPrivate : public DeleteModel
{
public:
    using DeleteModel::DeleteModel;
    void buildTree(const QList<AssetEntry> &entries, DeleteFlags flags) override
    {
        // The type and space rows must exist before the entries are placed, since the loop below
        // only searches them. A pair that no entry matches stays as an empty row.
        for (const QList<DeleteLocationRecord> *records : {&gathering.onlineRecords, &gathering.backupRecords}) {
            for (const DeleteLocationRecord &record : *records)
                root.findOrAddChild(record.structureType)->findOrAddChild(record.mediaSpace);
        }
        for (int i = 0; i < entries.size(); ++i) {
            const AssetEntry &entry = entries.at(i);
            // entries, structureTypes and deletableSpaces run in parallel: position 2 in one
            // describes position 2 in the others, so they must have the same length. Equal entries
            // all use the position of the first. An entry that isn't found gets empty lists and
            // therefore no rows.
            const int at = gathering.entries.indexOf(entry);
            const QStringList types = at >= 0 ? gathering.structureTypes.at(at) : QStringList();
            const QSet<QString> spaces = at >= 0 ? gathering.deletableSpaces.at(at) : QSet<QString>();
            const int status = entry.status();
            for (TreeItem *type : root.children()) {
                if (!types.contains(type->name()))
                    continue;
                // addParts adds rows below the space only, so the child lists being iterated here
                // and in the loop around it don't change.
                for (TreeItem *space : type->children()) {
                    if (spaces.contains(space->name()))
                        addParts(space, entry, status, flags);
                }
            }
        }
    }

private:
    void addParts(TreeItem *space, const AssetEntry &entry, int status, DeleteFlags flags)
    {
        if (status & ProxyStatusBit) {
            const int state = stateOf(flags, DeleteProxyFlag);
            // Later entries find the group made by the first one. Setting its state again writes
            // the same value, as the flags are the same for the whole build.
            TreeItem *group = space->findOrAddChild(modelText("Qorm Proxy Files"));
            group->setCheckState(state);
            auto *proxy = new ProxyItem(group, QString(), entry);
            proxy->setCheckState(state);
            group->appendChild(proxy);
        }
        const int metadataState = stateOf(flags, DeleteMetadataFlag);
        TreeItem *metadataGroup = space->findOrAddChild(modelText("Qorm Metadata"));
        metadataGroup->setCheckState(metadataState);
        auto *metadata = new MetaDataItem(metadataGroup, QString(), entry);
        metadata->setCheckState(metadataState);
        metadataGroup->appendChild(metadata);
        if (!(status & OnlineStatusBit))
            return;
        const int onlineState = stateOf(flags, DeleteOnlineFlag);
        TreeItem *online = space->findOrAddChild(modelText("Online Storage"));
        online->setCheckState(onlineState);
        const QString name = entry.getName();
        for (const DeleteLocationRecord &record : gathering.onlineRecords) {
            if (record.entry != entry || record.mediaSpace != space->name())
                continue;
            // Type and space are already the two levels above, so only the label is added here
            // instead of the full path from pathOf.
            TreeItem *label = online->findOrAddChild(record.label);
            if (!label->childNamed(name))
                addFileItem(label, record, onlineState);
            if (!(status & ArchivedStatusBit))
                continue;
            const int backupState = stateOf(flags, DeleteBackupsFlag);
            TreeItem *backups = space->findOrAddChild(modelText("Backups"));
            backups->setCheckState(backupState);
            for (const DeleteLocationRecord &backup : gathering.backupRecords) {
                if (backup.entry != entry)
                    continue;
                TreeItem *backupLabel = backups->findOrAddChild(backup.label);
                if (!backupLabel->childNamed(name))
                    addBackupItem(backupLabel, backup, backupState);
            }
        }
    }
};

// Leaves the model without an arrangement. rowCount then gives 0 and index() an invalid index, so
// the model acts as an empty tree, and deleteConfig returns an empty list.
AssetDeleteModel::AssetDeleteModel(QObject *parent)
    : QAbstractItemModel(parent)
{
}

AssetDeleteModel::AssetDeleteModel(
    const DeleteGathering &gathering, DeleteView view, DeleteFlags flags, QObject *parent)
    : QAbstractItemModel(parent)
{
    switch (view) {
    case TypeView:
        m_arrangement = std::make_unique<AssetDeleteTypeModelPrivate>(gathering);
        break;
    case LocationView:
        m_arrangement = std::make_unique<AssetDeleteLocationModelPrivate>(gathering);
        break;
    case NLEView:
        m_arrangement = std::make_unique<AssetDeleteNLEModelPrivate>(gathering);
        break;
    case ClipView:
        m_arrangement = std::make_unique<AssetDeleteClipModelPrivate>(gathering);
        break;
    // The fallback makes sure that an arrangement exists on every path before buildTree is called.
    default:
        qCWarning(lcLibrary) << "AssetDeleteModel: unsupported view type";
        m_arrangement = std::make_unique<AssetDeleteClipModelPrivate>(gathering);
        break;
    }
    // The tree is built before the constructor returns, when no view can be attached yet, so no
    // row insertion signals are needed.
    m_arrangement->buildTree(gathering.entries, flags);
}

// DeleteModel is complete only in this file, and destroying one through a smart pointer such as
// unique_ptr needs the complete type, so the destructor is defined here.
AssetDeleteModel::~AssetDeleteModel() = default;

namespace {

TreeItem *itemOf(const QModelIndex &index)
{
    // Both createIndex calls store a plain TreeItem pointer, which this cast relies on. Storing a
    // pointer to another type there would break every method that uses this one.
    return static_cast<TreeItem *>(index.internalPointer());
}

} // namespace

int AssetDeleteModel::columnCount(const QModelIndex &) const
{
    // The dataChanged ranges below end at column 2, the last of these three, and must change along
    // with this number.
    return 3;
}

QModelIndex AssetDeleteModel::index(int row, int column, const QModelIndex &parent) const
{
    // Only column 0 has children, the usual Qt convention for trees; rowCount keeps the same rule.
    if (!m_arrangement || (parent.isValid() && parent.column() != 0))
        return QModelIndex();
    TreeItem *parentItem = parent.isValid() && itemOf(parent) ? itemOf(parent) : &m_arrangement->root;
    if (row < 0 || row >= parentItem->children().size() || column < 0)
        return QModelIndex();
    return createIndex(row, column, parentItem->children().at(row));
}

QModelIndex AssetDeleteModel::parent(const QModelIndex &index) const
{
    if (!index.isValid() || !m_arrangement || !itemOf(index))
        return QModelIndex();
    TreeItem *parentItem = itemOf(index)->parent();
    // The root has no index of its own, so its children report an invalid parent, which Qt reads
    // as top level.
    if (!parentItem || parentItem == &m_arrangement->root)
        return QModelIndex();
    // The parent index uses column 0 to agree with index(), which accepts no other column as a
    // parent.
    return createIndex(parentItem->row(), 0, parentItem);
}

int AssetDeleteModel::rowCount(const QModelIndex &parent) const
{
    if (!m_arrangement || (parent.isValid() && parent.column() != 0))
        return 0;
    const TreeItem *item = parent.isValid() && itemOf(parent) ? itemOf(parent) : &m_arrangement->root;
    return int(item->children().size());
}

bool AssetDeleteModel::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

Qt::ItemFlags AssetDeleteModel::flags(const QModelIndex &index) const
{
    if (index.isValid() && itemOf(index))
        return itemOf(index)->flags(index);
    return QAbstractItemModel::flags(index);
}

QVariant AssetDeleteModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= columnCount() || !itemOf(index))
        return QVariant();
    return itemOf(index)->data(index, role);
}

bool AssetDeleteModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || !m_arrangement || role != Qt::CheckStateRole || !itemOf(index))
        return false;
    TreeItem *item = itemOf(index);
    // The item decides whether it takes the new state. If it refuses, nothing is announced.
    if (!item->setData(Qt::CheckStateRole, value))
        return false;
    // The row and its siblings, the ancestors (whose partial reading may change) and the
    // subtree (enabled or not) all show something new.
    const QModelIndex parentIndex = index.parent();
    // The changed row is one of these siblings, so the count is at least 1 and the last row is
    // valid.
    emit dataChanged(this->index(0, 0, parentIndex), this->index(rowCount(parentIndex) - 1, 2, parentIndex));
    for (QModelIndex up = parentIndex; up.isValid(); up = up.parent())
        emit dataChanged(up.siblingAtColumn(0), up.siblingAtColumn(2));
    // Moves to column 0 first, because rowCount is 0 for the other columns and a change made
    // through one of them would announce nothing below.
    announceSubtree(index.siblingAtColumn(0));
    return true;
}

// Sends one signal per group of siblings, going down level by level. The row of the given parent
// is not included, and an invalid index covers the whole tree.
void AssetDeleteModel::announceSubtree(const QModelIndex &parent)
{
    const int rows = rowCount(parent);
    // Ends the recursion at a leaf, and keeps the range below from ending at row -1.
    if (rows == 0)
        return;
    emit dataChanged(index(0, 0, parent), index(rows - 1, 2, parent));
    for (int row = 0; row < rows; ++row)
        announceSubtree(index(row, 0, parent));
}

QVariant AssetDeleteModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft);
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        switch (section) {
        case 0:
            return QString();
        case 1:
            return modelText("# Clips");
        case 2:
            return modelText("Size");
        default:
            return QVariant();
        }
    }
    return QAbstractItemModel::headerData(section, orientation, role);
}

namespace {

// Visits a row before its children and drops the whole subtree of an unchecked one, even if a row
// inside it is checked. A partly checked row is followed, so its checked descendants are still
// found.
void collect(const TreeItem *item, QList<AssetDeleteConfig> &configs)
{
    if (item->checkState() == Qt::Unchecked)
        return;
    item->addToConfig(configs);
    for (const TreeItem *child : item->children())
        collect(child, configs);
}

// Changes the descendants but not the item itself. Each level needs the state, since collect stops
// at the first unchecked row on the way down.
void setAll(TreeItem *item, int state)
{
    for (TreeItem *child : item->children()) {
        child->setCheckState(state);
        setAll(child, state);
    }
}

} // namespace

QList<AssetDeleteConfig> AssetDeleteModel::deleteConfig() const
{
    QList<AssetDeleteConfig> configs;
    if (!m_arrangement)
        return configs;
    // Starts below the root, so the root's own state has no say in what is collected.
    for (const TreeItem *child : m_arrangement->root.children())
        collect(child, configs);
    return configs;
}

void AssetDeleteModel::checkAll(bool checked)
{
    if (!m_arrangement)
        return;
    setAll(&m_arrangement->root, checked ? Qt::Checked : Qt::Unchecked);
    // setAll writes to the items directly and bypasses setData, so the view has to be told here.
    announceSubtree(QModelIndex());
}
