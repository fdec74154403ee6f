/*
 * Shows the store's clips and sequences as a tree for Qt's item views, grouped by media space and
 * directory, by project, by attached device or by local directory. Store signals drive it: an
 * added entry is routed to one or more parents, missing group nodes are made on the way, and a row
 * is added for each place the entry shows. Model indexes carry a pointer to their node, so nodes
 * change only between Qt's begin and end calls. Projects are fetched in the background, so
 * sequence entries wait in a list until the answer comes. Group nodes go when their last child
 * does. A clear drops the tree and makes project answers still on their way stale.
 */
#include "model/browser/MediaMetaDataDirectoryModel.h"
#include "LibraryLogging.h"
#include "interchange/devices/Device.h"
#include "interchange/devices/DevicesMonitor.h"
#include "model/browser/EntryValues.h"
#include "model/entries/AssetEntry.h"
#include "model/stores/AssetDataStore.h"
#include "model/undo/QormSignals.h"
#include "model/users/User.h"
#include "services/metadata/QormAPI.h"
#include "util/thread/BackgroundCall.h"

#include <QHash>
#include <QMimeData>
#include <QPixmap>
#include <QSet>
#include <QSize>
#include <QTextDocument>

#include <functional>

namespace {

const char *const modelContext = "MediaMetaDataDirectoryModel";
// The clip status bit of a file that is on this computer.
const int localStatus = 0x4;

using Match = std::function<bool(const DirectoryModelNode *)>;

// The tree's one search rule: the start node, else its first matching child, else the same search
// in each child's subtree in turn.
DirectoryModelNode *findNode(DirectoryModelNode *start, const Match &matches)
{
    // Example: with a start node whose children are A and B, the order is start, A, B, then A's
    // subtree, then B's. A match among the direct children thus wins over a deeper one under an
    // earlier sibling. A null result means that no node of the subtree matches.
    if (matches(start))
        return start;
    for (DirectoryModelNode *child : qAsConst(start->children)) {
        if (matches(child))
            return child;
    }
    for (DirectoryModelNode *child : qAsConst(start->children)) {
        if (DirectoryModelNode *found = findNode(child, matches))
            return found;
    }
    return nullptr;
}

// A directory one level below the node. Directories of one chain are each other's children, so
// the walk looks no further: a deeper search would find a directory of the same path in another
// media space, or the node itself for a folder named like its parent.
DirectoryModelNode *childDirectory(DirectoryModelNode *node, const QStringList &path)
{
    for (DirectoryModelNode *child : qAsConst(node->children)) {
        // An entry node is passed over, so a clip's row is never taken for a folder.
        if (!child->entry && child->path == path)
            return child;
    }
    return nullptr;
}

// The text of a device row: the device's name and its user name joined by a dash, as in "Card -
// Anna".
QString deviceName(const Device *device)
{
    return device->info().name + QStringLiteral(" - ") + device->userName();
}

} // namespace

// Deleting a node takes its whole subtree with it and unlinks it from its parent. It tells no
// view, so callers put it between the model's begin and end calls.
DirectoryModelNode::~DirectoryModelNode()
{
    if (parent)
        parent->children.removeOne(this);
    parent = nullptr;
    // Each child's destructor removes that child from this node's list, so the loop runs over a
    // copy; looping over the list itself would change it underfoot.
    const QList<DirectoryModelNode *> own = children;
    for (DirectoryModelNode *child : own)
        delete child;
}

// A node stores no kind; it follows from which field is filled, tested in this order. An entry
// comes first, so a clip's row is an EntryNode whatever else is set. A node with nothing filled
// counts as the root.
DirectoryModelNode::Kind DirectoryModelNode::kind() const
{
    if (entry)
        return EntryNode;
    if (!mediaSpace.name().isEmpty())
        return MediaSpaceNode;
    if (project.isValid())
        return ProjectNode;
    if (device)
        return DeviceNode;
    if (!path.isEmpty())
        return DirectoryNode;
    return RootNode;
}

// Searches the parent's list each time, so the result stays right after siblings are added or
// removed, at a cost that grows with their number.
int DirectoryModelNode::row() const
{
    return parent ? parent->children.indexOf(const_cast<DirectoryModelNode *>(this)) : 0;
}

// The tree and the two flags; destroying it destroys the tree.
class MediaMetaDataDirectoryModel::MediaMetaDataDirectoryModelPrivate : public QObject
{
public:
    explicit MediaMetaDataDirectoryModelPrivate(QObject *parent)
        : QObject(parent)
    {
        // The flag lets indexOfNode give the root the invalid index, and lets the clean-up of
        // empty parents stop there.
        root->root = true;
    }
    ~MediaMetaDataDirectoryModelPrivate() override { delete root; }

    DirectoryModelNode *root = new DirectoryModelNode;
    bool clearing = false;
    // Set with the first firstEntryAdded signal and not reset by a clear, so that signal is sent
    // once at most.
    bool firstEntryAdded = false;
    // Sequence entries waiting for their project's record, by project id, in the order they
    // came; one request per project runs at a time, and its answer places them all.
    QHash<int, QList<AssetEntry *>> waitingForProject;
    // Counts clears: a project that comes after one is not placed.
    int clearSerial = 0;
};

// The private object is a QObject child of the model, so Qt deletes it, and the tree with it, when
// the model goes; the destructor has nothing to do.
MediaMetaDataDirectoryModel::MediaMetaDataDirectoryModel(QObject *parent)
    : MediaMetaDataModel(parent)
    , d(new MediaMetaDataDirectoryModelPrivate(this))
{
    // Connected by name: Qt looks up both strings at run time, so renaming the slot still compiles
    // but breaks the connection. The signal's int is dropped.
    connect(QormSignals::instance(), SIGNAL(signalTemplateChanged(int)), this, SLOT(onTemplateChanged()));
    // A device node must not outlive its device, which is deleted right after this signal.
    connect(DevicesMonitor::instance(), &DevicesMonitor::deviceRemoved, this,
        &MediaMetaDataDirectoryModel::onDeviceRemoved);
    // Builds the custom columns once at the start, without waiting for a first template change.
    onTemplateChanged();
}

MediaMetaDataDirectoryModel::~MediaMetaDataDirectoryModel() = default;

// The details and directory views get the full set of columns; other view modes show one. Column
// counts, headers and thumbnails all depend on this answer.
bool MediaMetaDataDirectoryModel::showsAllColumns() const
{
    return viewMode() == DetailsViewMode || viewMode() == DirectoryViewMode;
}

DirectoryModelNode *MediaMetaDataDirectoryModel::rootNode() const
{
    return d->root;
}

// Turns an index back into the node that createIndex stored in it. The model check matters: an
// index of another model holds a pointer of some other meaning, which the cast would misread. Null
// for an invalid index, so the root is reached through rootNode().
DirectoryModelNode *MediaMetaDataDirectoryModel::nodeOf(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<DirectoryModelNode *>(index.internalPointer());
}

DirectoryModelNode *MediaMetaDataDirectoryModel::entryNodeOf(const QModelIndex &index) const
{
    DirectoryModelNode *node = nodeOf(index);
    return node && node->entry ? node : nullptr;
}

// Null for group rows as well as for invalid indexes.
AssetEntry *MediaMetaDataDirectoryModel::entryOf(const QModelIndex &index) const
{
    DirectoryModelNode *node = entryNodeOf(index);
    return node ? node->entry : nullptr;
}

// Gives the node's index in column 0, the only column that has children. The root maps to the
// invalid index, which is how Qt names the top level, so the result can go straight to
// beginInsertRows and beginRemoveRows.
QModelIndex MediaMetaDataDirectoryModel::indexOfNode(DirectoryModelNode *node) const
{
    if (!node || node->root || !node->parent)
        return {};
    return createIndex(node->row(), 0, node);
}

QModelIndex MediaMetaDataDirectoryModel::index(int row, int column, const QModelIndex &parent) const
{
    DirectoryModelNode *node = rootNode();
    if (parent.isValid()) {
        if (parent.column() != 0)
            return {};
        if (DirectoryModelNode *own = nodeOf(parent))
            node = own;
    }
    if (row < 0 || row >= node->children.size() || column < 0)
        return {};
    return createIndex(row, column, node->children.at(row));
}

QModelIndex MediaMetaDataDirectoryModel::parent(const QModelIndex &child) const
{
    DirectoryModelNode *node = nodeOf(child);
    if (!node)
        return {};
    return indexOfNode(node->parent);
}

int MediaMetaDataDirectoryModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return rootNode()->children.size();
    // Only column 0 has children.
    if (parent.column() != 0)
        return 0;
    DirectoryModelNode *node = nodeOf(parent);
    return node ? node->children.size() : 0;
}

bool MediaMetaDataDirectoryModel::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

int MediaMetaDataDirectoryModel::columnCount(const QModelIndex &) const
{
    return fixedColumnCount() + customColumnCount();
}

int MediaMetaDataDirectoryModel::fixedColumnCount() const
{
    return showsAllColumns() ? int(FixedColumnCount) : 1;
}

int MediaMetaDataDirectoryModel::customColumnCount() const
{
    return showsAllColumns() ? m_customColumns.size() : 0;
}

Qt::ItemFlags MediaMetaDataDirectoryModel::flags(const QModelIndex &index) const
{
    // Only rows are dragged; the empty space below them takes drops.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return QAbstractItemModel::flags(index) | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

// The tree can't be edited through the model interface: this and the two methods below refuse, and
// rows change only through the store's and devices' signals and arriving projects.
bool MediaMetaDataDirectoryModel::setData(const QModelIndex &, const QVariant &, int)
{
    return false;
}

bool MediaMetaDataDirectoryModel::insertRows(int, int, const QModelIndex &)
{
    return false;
}

bool MediaMetaDataDirectoryModel::removeRows(int, int, const QModelIndex &)
{
    return false;
}

// Returns false only for a drop that has URLs and lacks the clip id list; anything else returns
// true, null data included. No row is added here in either case.
bool MediaMetaDataDirectoryModel::dropMimeData(const QMimeData *data, Qt::DropAction, int, int, const QModelIndex &)
{
    return !(data && !data->hasFormat(QStringLiteral("application/clip.id.list")) && data->hasUrls());
}

QVariant MediaMetaDataDirectoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!showsAllColumns() || orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return columnTitle(modelContext, section);
}

void MediaMetaDataDirectoryModel::setStore(AssetDataStore *store)
{
    // Without this, the former store would go on adding and removing rows in this tree.
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (!store)
        return;
    connect(store, &AssetDataStore::dataChanged, this, &MediaMetaDataDirectoryModel::onDataChanged);
    connect(store, &AssetDataStore::entryAdded, this, &MediaMetaDataDirectoryModel::onEntryAdded);
    connect(store, &AssetDataStore::entryRemoved, this, &MediaMetaDataDirectoryModel::onEntryRemoved);
    connect(store, &AssetDataStore::beginClear, this, &MediaMetaDataDirectoryModel::onBeginClear);
    connect(store, &AssetDataStore::endClear, this, &MediaMetaDataDirectoryModel::onEndClear);
    followStoreSettings();
    // Entries that are already in the store send no entryAdded signal, so they are put through the
    // same slot by hand.
    const QList<AssetEntry *> entries = store->entries();
    for (AssetEntry *entry : entries)
        onEntryAdded(entry);
}

// One entry can have several rows, one for each of its locations. The copy carries the location of
// the row asked about, so the caller can tell them apart; the store's entry stays as it is. A
// group row gives a default entry.
AssetEntry MediaMetaDataDirectoryModel::entry(const QModelIndex &index) const
{
    DirectoryModelNode *node = entryNodeOf(index);
    if (!node)
        return AssetEntry();
    AssetEntry copy(*node->entry);
    copy.location = node->location;
    return copy;
}

QString MediaMetaDataDirectoryModel::displayName(const QModelIndex &index) const
{
    DirectoryModelNode *node = nodeOf(index);
    if (!node)
        return {};
    switch (node->kind()) {
    case DirectoryModelNode::EntryNode:
        return node->entry->getName();
    case DirectoryModelNode::MediaSpaceNode:
        return node->mediaSpace.name();
    case DirectoryModelNode::ProjectNode:
        return node->project.name();
    case DirectoryModelNode::DeviceNode:
        return deviceName(node->device);
    case DirectoryModelNode::DirectoryNode:
        // Can't fail on an empty list, as kind() answers DirectoryNode only for a non-empty path.
        // The path {"a", "b"} shows as "b".
        return node->path.last();
    case DirectoryModelNode::RootNode:
        break;
    }
    return {};
}

qint64 MediaMetaDataDirectoryModel::fileSize(const QModelIndex &index) const
{
    // As in the getters below down to backups(), a group row hands a null entry to EntryValues;
    // nothing is gathered from the rows beneath it.
    return EntryValues::fileSize(entryOf(index));
}

QDateTime MediaMetaDataDirectoryModel::captured(const QModelIndex &index) const
{
    return EntryValues::captured(entryOf(index));
}

QDateTime MediaMetaDataDirectoryModel::modified(const QModelIndex &index) const
{
    return EntryValues::modified(entryOf(index));
}

QString MediaMetaDataDirectoryModel::videoCodec(const QModelIndex &index) const
{
    return EntryValues::videoCodec(entryOf(index));
}

QString MediaMetaDataDirectoryModel::mediaSpace(const QModelIndex &index) const
{
    return EntryValues::mediaSpace(entryOf(index));
}

QString MediaMetaDataDirectoryModel::directory(const QModelIndex &index) const
{
    return EntryValues::directory(entryOf(index));
}

QString MediaMetaDataDirectoryModel::fileName(const QModelIndex &index) const
{
    return EntryValues::fileName(entryOf(index));
}

int MediaMetaDataDirectoryModel::frameWidth(const QModelIndex &index) const
{
    return EntryValues::frameWidth(entryOf(index));
}

int MediaMetaDataDirectoryModel::frameHeight(const QModelIndex &index) const
{
    return EntryValues::frameHeight(entryOf(index));
}

Media::AspectRatio MediaMetaDataDirectoryModel::displayAspectRatio(const QModelIndex &index) const
{
    return EntryValues::displayAspectRatio(entryOf(index));
}

Media::Timecode MediaMetaDataDirectoryModel::timecodeStart(const QModelIndex &index) const
{
    return EntryValues::timecodeStart(entryOf(index));
}

Media::Timecode MediaMetaDataDirectoryModel::timecodeEnd(const QModelIndex &index) const
{
    return EntryValues::timecodeEnd(entryOf(index));
}

Media::Timecode MediaMetaDataDirectoryModel::duration(const QModelIndex &index) const
{
    return EntryValues::duration(entryOf(index));
}

int MediaMetaDataDirectoryModel::status(const QModelIndex &index) const
{
    return EntryValues::status(entryOf(index));
}

QString MediaMetaDataDirectoryModel::extension(const QModelIndex &index) const
{
    return EntryValues::extension(entryOf(index));
}

QString MediaMetaDataDirectoryModel::comments(const QModelIndex &index) const
{
    return EntryValues::comments(entryOf(index));
}

QString MediaMetaDataDirectoryModel::scene(const QModelIndex &index) const
{
    return EntryValues::scene(entryOf(index));
}

QString MediaMetaDataDirectoryModel::take(const QModelIndex &index) const
{
    return EntryValues::take(entryOf(index));
}

QString MediaMetaDataDirectoryModel::tape(const QModelIndex &index) const
{
    return EntryValues::tape(entryOf(index));
}

QString MediaMetaDataDirectoryModel::project(const QModelIndex &index) const
{
    return EntryValues::project(entryOf(index));
}

QStringList MediaMetaDataDirectoryModel::backups(const QModelIndex &index) const
{
    return EntryValues::backups(entryOf(index));
}

Search::SortDescription MediaMetaDataDirectoryModel::columnDescription(int column) const
{
    return sortDescriptionOf(column);
}

// Custom columns follow the fixed ones without a gap. With N fixed columns, columns 0 to N - 1 are
// fixed and column N is the first custom one. N is 1 in the views that show one column.
bool MediaMetaDataDirectoryModel::isCustomColumn(int column) const
{
    return column >= fixedColumnCount();
}

bool MediaMetaDataDirectoryModel::isCustomColumn(const QModelIndex &index) const
{
    return index.row() >= 0 && index.column() >= 0 && index.model() == this && isCustomColumn(index.column());
}

int MediaMetaDataDirectoryModel::customColumn(const QString &key) const
{
    return customColumnOf(key, fixedColumnCount());
}

CustomModelField MediaMetaDataDirectoryModel::customData(const QModelIndex &index) const
{
    if (!isCustomColumn(index))
        return {};
    // The custom fields are numbered from 0, so the fixed columns are subtracted: with N fixed
    // columns, column N + 2 is field 2.
    return customField(index.column() - fixedColumnCount(), modelContext);
}

void MediaMetaDataDirectoryModel::onTemplateChanged()
{
    // Views of one column have no custom columns to be told about.
    rebuildCustomColumns("FileModel", FixedColumnCount, showsAllColumns());
}

QVariant MediaMetaDataDirectoryModel::data(const QModelIndex &index, int role) const
{
    // The upper bound on the column guards against indexes made while a view with more columns was
    // active.
    if (!m_store || index.row() < 0 || index.column() < 0 || index.column() >= columnCount())
        return {};
    DirectoryModelNode *node = nodeOf(index);
    if (!node)
        return {};
    return nodeData(node, index.column(), role);
}

// Answers each role for a node of any kind. Group rows have a null entry, so every use of the
// entry depends on the kind being EntryNode.
QVariant MediaMetaDataDirectoryModel::nodeData(DirectoryModelNode *node, int column, int role) const
{
    const DirectoryModelNode::Kind kind = node->kind();
    AssetEntry *entry = node->entry;
    switch (role) {
    case Qt::DisplayRole:
        if (kind == DirectoryModelNode::EntryNode) {
            // A row placed by location shows the file name at that location, which may differ
            // between the rows of one entry. Rows under projects, devices and local directories
            // carry a default location and take the entry's own value when that location is not
            // valid.
            if (column == FileNameColumn && node->location.isValid())
                return node->location.baseName();
            return displayRole(entry, column);
        }
        if (column != 0)
            return QString();
        if (kind == DirectoryModelNode::RootNode)
            return QStringLiteral("ROOT");
        return displayName(createIndex(node->row(), 0, node));
    case Qt::DecorationRole:
        if (column != 0)
            return {};
        switch (kind) {
        case DirectoryModelNode::EntryNode:
            return entryThumb(entry, showsAllColumns());
        case DirectoryModelNode::MediaSpaceNode:
            return Storage::MediaSpaceStore::instance()->getStatusIcon(node->mediaSpace.mediaSpaceUUID());
        case DirectoryModelNode::ProjectNode:
            return QPixmap(QStringLiteral(":/sequences/sequences"));
        case DirectoryModelNode::DeviceNode:
            return QPixmap(QStringLiteral(":/icons/device"));
        case DirectoryModelNode::DirectoryNode:
            if (viewMode() == DirectoryViewMode)
                return QPixmap(QStringLiteral(":/dir/empty_folder"));
            return {};
        case DirectoryModelNode::RootNode:
            return {};
        }
        return {};
    case Qt::ToolTipRole:
        if (kind == DirectoryModelNode::EntryNode) {
            // Rich text: every inserted value is escaped.
            return tr("<qt><p style='white-space:pre'>Path: %1<br>Last modified: %2</p></qt>")
                .arg(tooltipPathLines(entry), entry->modified().toLocalTime().toString(Qt::TextDate).toHtmlEscaped());
        }
        if (kind == DirectoryModelNode::DeviceNode) {
            const DeviceInfo &info = node->device->info();
            QStringList parts;
            if (!info.model.isEmpty())
                parts << tr("Model: %1").arg(info.model);
            if (!info.serial.isEmpty())
                parts << tr("Serial: %1").arg(info.serial);
            if (!info.disc.isEmpty())
                parts << tr("Disc: %1").arg(info.disc);
            const QString text = parts.join(QStringLiteral(". "));
            // Plain text, but a card's texts that look like markup would be shown as rich text:
            // then the same text goes escaped, so it still reads as written.
            if (Qt::mightBeRichText(text))
                return Qt::convertFromPlainText(text);
            return text;
        }
        return QString();
    case Qt::SizeHintRole:
        // Rows without children are 32 high and rows with children 24, so a group's hint changes
        // when it gains its first child.
        return QSize(100, node->children.isEmpty() ? 32 : 24);
    case Qt::TextAlignmentRole:
        return int(columnAlignment(column));
    case LocalFilePathRole:
        if (kind == DirectoryModelNode::EntryNode && entry->clip)
            return entry->clip->absoluteLocalFilePath();
        return QString();
    case StatusRole:
        return kind == DirectoryModelNode::EntryNode ? uint(entry->status()) : 0u;
    case ColourRole:
        if (kind == DirectoryModelNode::EntryNode)
            return entry->color;
        return {};
    case LogEntryRole:
        // A logEntryID of -1 means that the entry has no log entry.
        return kind == DirectoryModelNode::EntryNode && entry->logEntryID != -1;
    case ExtensionRole:
        return kind == DirectoryModelNode::EntryNode ? entry->extension() : QString();
    default:
        return {};
    }
}

// Appends the node as the parent's last child and hands it over to the parent, which deletes it
// with itself. The row number is taken before the append, and beginInsertRows comes before the
// list changes, as Qt requires; otherwise views and proxies would hold wrong rows.
DirectoryModelNode *MediaMetaDataDirectoryModel::addNode(DirectoryModelNode *parent, DirectoryModelNode *node)
{
    const int row = parent->children.size();
    beginInsertRows(indexOfNode(parent), row, row);
    parent->children.append(node);
    node->parent = parent;
    endInsertRows();
    return node;
}

// Adds one row for the entry; the entry still belongs to the store. Callers outside the media
// space branch pass a default location.
void MediaMetaDataDirectoryModel::addEntryNode(
    DirectoryModelNode *parent, AssetEntry *entry, const Qorm::LocationData &location)
{
    auto *node = new DirectoryModelNode;
    node->entry = entry;
    node->location = location;
    announceChanged(addNode(parent, node));
}

// Covers the whole row, from column 0 to the last column of the current view mode. Both indexes
// must be of the same row and parent, as Qt expects of dataChanged.
void MediaMetaDataDirectoryModel::announceChanged(DirectoryModelNode *node)
{
    const int row = node->row();
    emit dataChanged(createIndex(row, 0, node), createIndex(row, columnCount() - 1, node));
}

void MediaMetaDataDirectoryModel::noteFirstEntry()
{
    d->firstEntryAdded = true;
    emit firstEntryAdded();
}

// Places an entry everywhere it belongs. A sequence goes under its project, anything else under
// each of its media space locations; either one also gets a local row if its clip is on this
// computer.
void MediaMetaDataDirectoryModel::onEntryAdded(AssetEntry *entry)
{
    if (d->clearing || !entry)
        return;
    if (entry->sequence) {
        addEntryToProject(entry);
    } else {
        const Qorm::FileLocationData file = entry->primaryFileLocationData();
        // If the store is tied to one media space, locations in other spaces are skipped; a null
        // id lets all of them through.
        const QUuid storeSpace = m_store ? m_store->mediaSpaceUUID() : QUuid();
        // Shared by the three calls below, so a location id found in more than one list gives a
        // single row. The earlier list wins: id 7 among both the current and the archive locations
        // is placed from the current ones.
        QSet<int> taken;
        const auto place = [&](const QList<Qorm::LocationData> &locations) {
            for (const Qorm::LocationData &location : locations) {
                if (!storeSpace.isNull() && storeSpace != location.mediaSpaceUUID())
                    continue;
                if (taken.contains(location.mediaSpaceLocationID()))
                    continue;
                taken.insert(location.mediaSpaceLocationID());
                addEntryAtLocation(entry, location);
            }
        };
        place(file.mediaSpaceLocations());
        place(file.goneMediaSpaceLocations());
        place(file.archiveMediaSpaceLocations());
    }
    if (entry->clip && (entry->clip->status() & localStatus))
        addEntryAtLocalPath(entry, entry->clip->absoluteLocalFilePath());
}

void MediaMetaDataDirectoryModel::addEntryToProject(AssetEntry *entry)
{
    // An entry without a positive project id gets no project row and starts no request.
    if (!entry || !entry->sequence || entry->projectID <= 0)
        return;
    const int id = entry->projectID;
    DirectoryModelNode *projectNode = findNode(
        rootNode(), [id](const DirectoryModelNode *node) { return node->project.databaseProjectID() == id; });
    if (!projectNode) {
        // The project's record comes from the metadata service in the background; the entry
        // shows under it once it has.
        QList<AssetEntry *> &waiting = d->waitingForProject[id];
        // Must be read before the entry is appended. A non-empty list means that a request is
        // already running; read afterwards, the list would never be empty and no request would
        // ever start.
        const bool asked = !waiting.isEmpty();
        if (!waiting.contains(entry))
            waiting.append(entry);
        if (!asked)
            fetchProject(id);
        return;
    }
    addEntryNode(projectNode, entry, Qorm::LocationData());
}

// The user name and the clear count are read here and copied into the calls, so the background
// part touches nothing of the model. The count comes back with the answer, to tell whether a clear
// happened in between.
void MediaMetaDataDirectoryModel::fetchProject(int projectID)
{
    const QString user = User::current().userName();
    const int serial = d->clearSerial;
    Thread::runInBackground(
        d, [projectID, user] { return getProjectData(projectID, user); },
        [this, projectID, serial](const Qorm::ProjectData &project) { projectArrived(projectID, serial, project); });
}

void MediaMetaDataDirectoryModel::projectArrived(int projectID, int serial, const Qorm::ProjectData &project)
{
    // A clear since the request has emptied the lists, and any entries waiting now belong to a
    // newer request, so this answer must leave them alone.
    if (serial != d->clearSerial)
        return;
    // Takes the list out of the hash, so an entry of this project that arrives later starts a
    // request of its own if the project still has no node.
    QList<AssetEntry *> waiting = d->waitingForProject.take(projectID);
    if (!m_store || waiting.isEmpty())
        return;
    // Each failed answer drops one entry, so the retries end: with three entries waiting and no
    // valid project, three requests are made in all. The rest goes back into the hash before the
    // next request, so that newcomers join it and don't start a second one.
    if (!project.isValid()) {
        // Not one the user sees: as when each entry asks in turn, the next one asks again.
        waiting.removeFirst();
        if (!waiting.isEmpty()) {
            d->waitingForProject.insert(projectID, waiting);
            fetchProject(projectID);
        }
        return;
    }
    for (AssetEntry *entry : waiting) {
        // The entry may have changed project while it waited, and the store is asked whether it
        // still has it before the row is made.
        if (!m_store->holds(entry) || entry->projectID != projectID)
            continue;
        // Searched for each entry: the first one placed creates the project node and the others
        // find it. As this comes after the check above, a project whose entries are all skipped
        // leaves no empty row.
        DirectoryModelNode *projectNode = findNode(rootNode(),
            [projectID](const DirectoryModelNode *node) { return node->project.databaseProjectID() == projectID; });
        if (!projectNode) {
            auto *node = new DirectoryModelNode;
            node->project = project;
            projectNode = addNode(rootNode(), node);
        }
        addEntryNode(projectNode, entry, Qorm::LocationData());
    }
}

// Builds the chain from media space to directories to entry, reusing the nodes that exist. With an
// empty user path the entry sits right under the media space.
void MediaMetaDataDirectoryModel::addEntryAtLocation(AssetEntry *entry, const Qorm::LocationData &location)
{
    if (!entry)
        return;
    // Empty parts are skipped, so "/a//b/" gives "a" and "b", the same chain as "a/b".
    const QStringList components
        = location.userDirPath(User::current().userName()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QUuid uuid = location.mediaSpaceUUID();
    DirectoryModelNode *spaceNode = findNode(
        rootNode(), [&uuid](const DirectoryModelNode *node) { return node->mediaSpace.mediaSpaceUUID() == uuid; });
    if (!spaceNode) {
        auto *node = new DirectoryModelNode;
        node->mediaSpace.setMediaSpaceUUID(uuid);
        node->mediaSpace.setName(location.mediaSpaceName());
        node->mediaSpace.clearDirty();
        spaceNode = addNode(rootNode(), node);
    }
    DirectoryModelNode *target = spaceNode;
    for (int k = 1; k <= components.size(); ++k) {
        // Directory nodes here hold the whole path from the media space down: for "a/b" the first
        // level has {"a"} and the second {"a", "b"}.
        const QStringList path = components.mid(0, k);
        DirectoryModelNode *level = childDirectory(target, path);
        if (!level) {
            auto *node = new DirectoryModelNode;
            node->path = path;
            level = addNode(target, node);
        }
        target = level;
    }
    addEntryNode(target, entry, location);
    // Only a store tied to one media space reports its first entry from here.
    if (!d->firstEntryAdded && m_store && !m_store->mediaSpaceUUID().isNull())
        noteFirstEntry();
}

// Adds the row for the file on this computer. A file on a known device goes right under the
// device's node, with no directories between; any other file goes under a chain of directories
// that starts at the root.
void MediaMetaDataDirectoryModel::addEntryAtLocalPath(AssetEntry *entry, const QString &path)
{
    if (!entry)
        return;
    Device *device = DevicesMonitor::instance()->deviceContainingAbsolutePath(path);
    DirectoryModelNode *target = nullptr;
    if (device) {
        target = findNode(rootNode(), [device](const DirectoryModelNode *node) { return node->device == device; });
        if (!target) {
            auto *node = new DirectoryModelNode;
            node->device = device;
            target = addNode(rootNode(), node);
        }
    } else {
        QStringList components = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        // The last component is the file name, so a directory needs at least two. "/clip.mov" has
        // one and gets no local row.
        if (components.size() < 2)
            return;
        components.removeLast();
        target = rootNode();
        for (const QString &component : qAsConst(components)) {
            // Unlike the directories under a media space, a local one holds only its own name:
            // "/a/b/clip.mov" gives {"a"} and, below it, {"b"}. childDirectory compares whole
            // paths, so the two forms must not be mixed within one chain.
            const QStringList own {component};
            DirectoryModelNode *level = childDirectory(target, own);
            if (!level) {
                auto *node = new DirectoryModelNode;
                node->path = own;
                level = addNode(target, node);
            }
            target = level;
        }
    }
    addEntryNode(target, entry, Qorm::LocationData());
    // A store that spans media spaces reports a first entry only for a file outside any device; a
    // store of one space reports it for both.
    const bool storeOfOneSpace = m_store && !m_store->mediaSpaceUUID().isNull();
    if (!d->firstEntryAdded && (storeOfOneSpace || !device))
        noteFirstEntry();
}

// The row is the entry's position in the store, not in this tree, so the entry is fetched first
// and its node is then found by pointer. An entry that has no node yet, such as one waiting for
// its project, is passed over.
void MediaMetaDataDirectoryModel::onDataChanged(int row)
{
    if (d->clearing || !m_store || row < 0 || row >= m_store->count())
        return;
    AssetEntry *entry = m_store->entry(row);
    DirectoryModelNode *node
        = findNode(rootNode(), [entry](const DirectoryModelNode *candidate) { return candidate->entry == entry; });
    if (node)
        announceChanged(node);
}

// Deletes the node with its subtree; the node's destructor takes it out of the parent's list. Row
// and parent index are worked out while it is still linked, and the pointer must not be used
// afterwards.
void MediaMetaDataDirectoryModel::removeNode(DirectoryModelNode *node)
{
    const int row = node->row();
    beginRemoveRows(indexOfNode(node->parent), row, row);
    delete node;
    endRemoveRows();
}

void MediaMetaDataDirectoryModel::onEntryRemoved(AssetEntry *entry)
{
    if (d->clearing || !entry)
        return;
    // A waiting entry has no row yet, but its pointer must not stay in the lists once the store
    // has let go of it.
    for (QList<AssetEntry *> &waiting : d->waitingForProject)
        waiting.removeAll(entry);
    const Match showsEntry = [entry](const DirectoryModelNode *node) { return node->entry == entry; };
    // An entry can have several rows, so the search starts over after each removal until none is
    // left.
    while (DirectoryModelNode *node = findNode(rootNode(), showsEntry)) {
        // Parents left empty go too, up to the root.
        while (node) {
            DirectoryModelNode *parent = node->parent;
            // Decided before the node is deleted, while the parent still counts it: a size of 1
            // means that the parent is about to become empty. For space > a > b > clip with no
            // siblings, the clip goes first, then b, a and the space; if a holds another folder, a
            // and the space stay.
            DirectoryModelNode *next = !parent->root && parent->children.size() == 1 ? parent : nullptr;
            removeNode(node);
            node = next;
        }
    }
}

// Takes the device's node out with all the rows under it. Rows of the same entries elsewhere in
// the tree stay.
void MediaMetaDataDirectoryModel::onDeviceRemoved(Device *device)
{
    if (!device)
        return;
    while (DirectoryModelNode *node
        = findNode(rootNode(), [device](const DirectoryModelNode *candidate) { return candidate->device == device; }))
        removeNode(node);
}

// Opens a model reset that onEndClear closes, so the two must come as a pair. The root node itself
// survives and only its children go.
void MediaMetaDataDirectoryModel::onBeginClear()
{
    d->waitingForProject.clear();
    // Makes the answers of requests already running stale; projectArrived compares this count with
    // the one it was sent with.
    ++d->clearSerial;
    beginResetModel();
    // A copy, as each deleted child removes itself from the root's own list.
    const QList<DirectoryModelNode *> children = rootNode()->children;
    for (DirectoryModelNode *child : children)
        delete child;
    // Until onEndClear, the slots for added, removed and changed entries return at once, so no row
    // signal falls inside the reset.
    d->clearing = true;
}

// The flag is dropped before the reset ends, so an entry added in answer to the reset signal is
// placed and not ignored.
void MediaMetaDataDirectoryModel::onEndClear()
{
    d->clearing = false;
    endResetModel();
}

// Looks up a project for the current user. The form below takes the name as a value, which lets
// fetchProject read the user before the background work starts.
Qorm::ProjectData getProjectData(int projectID)
{
    return getProjectData(projectID, User::current().userName());
}

Qorm::ProjectData getProjectData(int projectID, const QString &userName)
{
    // Asks for all of the user's projects and picks one by id. If none has it, a default record
    // comes back, which callers detect with isValid().
    const QList<Qorm::ProjectData> projects = QormAPI::getProjects(userName);
    for (const Qorm::ProjectData &project : projects) {
        if (project.databaseProjectID() == projectID)
            return project;
    }
    return Qorm::ProjectData();
}
