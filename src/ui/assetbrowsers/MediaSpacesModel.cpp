/*
 * Keeps the media spaces as a tree of items, either under groups by type and structure type or
 * directly under a hidden root. A refresh passes the drives and spaces through the shared store,
 * then resets the model if the set of IDs changed or a rebuild was requested, and otherwise
 * updates the items in place. Item status comes from lists of names that are filled from outside
 * before a refresh. The filter model reads the items straight from its source model, and the
 * delegate paints names and status texts as rich text.
 */
#include "ui/assetbrowsers/MediaSpacesModel.h"

#include "LibraryLogging.h"

#include "model/storage/MediaSpaceStore.h"
#include "model/storage/StorageServer.h"
#include "records/mediaspaces/MountPoint.h"
#include "util/files/FileSize.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QColor>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QSize>
#include <QStyledItemDelegate>
#include <QTextDocument>

#include <algorithm>

namespace {

const QColor warningColour(255, 128, 20);

QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

QString longDate(const QDateTime &time)
{
    return QLocale::system().toString(time.toLocalTime(), QLocale::LongFormat);
}

// The default drive source: the mount table with each path wrapped in a QDir, under the same keys.
QMap<QString, QDir> mountedDrivesHere()
{
    QMap<QString, QDir> drives;
    const QMap<QString, QString> mounted = Util::MountPoint::mountedDrives();
    for (auto it = mounted.cbegin(); it != mounted.cend(); ++it)
        drives.insert(it.key(), QDir(it.value()));
    return drives;
}

} // namespace

// This label is the text of a group row and also what the part of the filter before the colon is
// matched against, so a change of wording changes what users can filter by.
QString mediaSpaceGroupLabel(const Qorm::MediaSpaceData &space)
{
    return Qorm::MediaSpaceData::spaceStructureTypeAsUserString(space.type(), space.spaceStructureType());
}

// Makes a group row, whose record holds just the two types that groupFor compares. Both
// constructors append the item to its parent at once, so in a live model the call must stand
// between beginInsertRows and endInsertRows.
MediaSpaceItem::MediaSpaceItem(
    MediaSpaceItem *parentItem, Qorm::MediaSpaceType type, Qorm::MediaSpaceData::MediaSpaceStructureType structureType)
    : parent(parentItem)
    , group(true)
{
    space.setType(type);
    space.setSpaceStructureType(structureType);
    if (parent)
        parent->children << this;
}

MediaSpaceItem::MediaSpaceItem(MediaSpaceItem *parentItem, const Qorm::MediaSpaceData &record)
    : parent(parentItem)
{
    update(record);
    if (parent)
        parent->children << this;
}

// Takes itself out of the parent's list, then deletes its subtree. Each child's parent is cleared
// first, so that the child does not search and change this list while it is being taken down.
MediaSpaceItem::~MediaSpaceItem()
{
    if (parent)
        parent->children.removeOne(this);
    const QList<MediaSpaceItem *> own = children;
    for (MediaSpaceItem *child : own) {
        child->parent = nullptr;
        delete child;
    }
}

// Leaves status alone, so callers set it afterwards. A mount size of 0 gives a default DiskInfo
// instead of one built on a zero total. The flag for a failed mount is limited to third-party
// spaces.
void MediaSpaceItem::update(const Qorm::MediaSpaceData &record)
{
    space = record;
    usage
        = record.mountSizeInBytes() != 0 ? DiskInfo(record.mountSizeInBytes(), record.mountUsedInBytes()) : DiskInfo();
    notMounting = record.isThirdParty() && record.mountLastState() == QLatin1String("fail");
}

// A linear search among the siblings, so the row stays right after removals without being stored.
// The root has no parent and gives -1.
int MediaSpaceItem::row() const
{
    return parent ? parent->children.indexOf(const_cast<MediaSpaceItem *>(this)) : -1;
}

MediaSpacesModel::MediaSpacesModel(QObject *parent)
    : QAbstractItemModel(parent)
    , m_root(new MediaSpaceItem(nullptr, Qorm::MediaSpaceData()))
    , m_spaces([] { return Storage::Server::instance()->mediaSpaces(); })
    , m_drives(&mountedDrivesHere)
{
}

MediaSpacesModel::~MediaSpacesModel()
{
    delete m_root;
}

// Takes effect with the next refresh. Either function may be empty: without a drive source the
// store's drives are left as they are, and without a space source the list is empty.
void MediaSpacesModel::setSources(SpaceSource spaces, DriveSource drives)
{
    m_spaces = std::move(spaces);
    m_drives = std::move(drives);
}

// The model check matters because the pointer is cast unchecked: an index of the filter model
// carries a pointer of another kind. Such an index gives null here, so callers must map it to the
// source first.
MediaSpaceItem *MediaSpacesModel::itemOf(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<MediaSpaceItem *>(index.internalPointer());
}

// Running wins over queued, while scan and proxy states are independent. A space in runningScans,
// queuedScans and queuedProxies gets Scanning and QueuedForProxies. A removed space has no status,
// even if a list still names it.
int MediaSpacesModel::statusOf(const Qorm::MediaSpaceData &space) const
{
    if (space.removed().isValid())
        return 0;
    int status = 0;
    const QString name = space.name();
    if (runningScans.contains(name))
        status |= MediaSpaceItem::Scanning;
    else if (queuedScans.contains(name))
        status |= MediaSpaceItem::QueuedForScan;
    if (runningProxies.contains(name))
        status |= MediaSpaceItem::CreatingProxies;
    else if (queuedProxies.contains(name))
        status |= MediaSpaceItem::QueuedForProxies;
    return status;
}

// Null means that no such group exists yet and the caller has to make it.
MediaSpaceItem *MediaSpacesModel::groupFor(const Qorm::MediaSpaceData &space)
{
    for (MediaSpaceItem *child : qAsConst(m_root->children)) {
        if (child->group && child->space.type() == space.type()
            && child->space.spaceStructureType() == space.spaceStructureType())
            return child;
    }
    return nullptr;
}

// Runs in two modes. If the IDs differ from the last run or a rebuild was requested, the tree is
// torn down and filled inside a model reset; otherwise known items are updated with dataChanged
// and new ones inserted with row signals. Both modes share the loop below, which is why its
// signals depend on rebuild.
void MediaSpacesModel::refresh()
{
    Storage::MediaSpaceStore *store = Storage::MediaSpaceStore::instance();
    if (m_drives)
        store->setMountedDrives(m_drives());
    store->setMediaSpaces(m_spaces ? m_spaces() : QList<Qorm::MediaSpaceData>());
    QList<Qorm::MediaSpaceData> taking;
    const QList<Storage::MediaSpaceWithState> known = store->mediaSpaces();
    for (const Storage::MediaSpaceWithState &space : known) {
        // A valid record the user may not browse stays out; an invalid one is listed.
        if (space.isValid() && !space.isBrowseable())
            continue;
        taking << space;
    }
    QList<int> ids;
    for (const Qorm::MediaSpaceData &space : qAsConst(taking))
        ids << space.mediaSpaceID();
    // Sorted so that the order in which the store lists the spaces does not count: 7, 3 and 3, 7
    // both become 3, 7 and cause no reset.
    std::sort(ids.begin(), ids.end());
    const bool rebuild = ids != spaceIDs || rebuildRequested;
    rebuildRequested = false;

    // A rebuild is a reset, so that proxies and persistent indexes let go of the old nodes.
    if (rebuild) {
        beginResetModel();
        // Works on a copy because each deleted child removes itself from the root's own list.
        const QList<MediaSpaceItem *> old = m_root->children;
        for (MediaSpaceItem *child : old)
            delete child;
        // The map points to the items just deleted and must be emptied before the loop looks
        // anything up in it.
        m_items.clear();
    }
    spaceIDs = ids;
    for (const Qorm::MediaSpaceData &space : qAsConst(taking)) {
        // During a rebuild the map starts empty, so a hit there means the same UUID came twice:
        // the later record updates the first item and no second row appears.
        MediaSpaceItem *node = m_items.value(space.mediaSpaceUUID());
        if (node) {
            node->update(space);
            node->status = statusOf(space);
            if (!rebuild) {
                const QModelIndex first = createIndex(node->row(), 0, node);
                emit dataChanged(first, createIndex(node->row(), 1, node));
            }
            continue;
        }
        MediaSpaceItem *parent = m_root;
        if (groupSpaces) {
            parent = groupFor(space);
            if (!parent) {
                // Row signals must not be sent inside a reset. Outside one, the new item is
                // appended by its constructor, so its row is the list's size before the call.
                if (!rebuild)
                    beginInsertRows(QModelIndex(), m_root->children.size(), m_root->children.size());
                parent = new MediaSpaceItem(m_root, space.type(), space.spaceStructureType());
                if (!rebuild)
                    endInsertRows();
            }
        }
        // Taken after the group has been added, since its row is needed. The root has no index of
        // its own and is represented by the invalid one.
        const QModelIndex parentIndex = parent == m_root ? QModelIndex() : createIndex(parent->row(), 0, parent);
        if (!rebuild)
            beginInsertRows(parentIndex, parent->children.size(), parent->children.size());
        node = new MediaSpaceItem(parent, space);
        node->status = statusOf(space);
        m_items.insert(space.mediaSpaceUUID(), node);
        if (!rebuild)
            endInsertRows();
    }
    if (rebuild)
        endResetModel();
    // Sent after the reset has ended, because the receiver looks up rows through the filter model
    // and needs a finished tree.
    emit updateSelection();
}

// Searches depth first by UUID and returns an index in column 0. The start node itself is not
// compared, so a search of the whole tree starts with the root.
QModelIndex MediaSpacesModel::findIndex(MediaSpaceItem *node, const Qorm::MediaSpaceData &space) const
{
    if (!node)
        return QModelIndex();
    for (MediaSpaceItem *child : qAsConst(node->children)) {
        if (child->space.mediaSpaceUUID() == space.mediaSpaceUUID())
            return createIndex(child->row(), 0, child);
        const QModelIndex below = findIndex(child, space);
        if (below.isValid())
            return below;
    }
    return QModelIndex();
}

QModelIndex MediaSpacesModel::index(int row, int column, const QModelIndex &parent) const
{
    // Children hang under column 0 alone, as Qt's item views expect; rowCount keeps the same rule.
    if (parent.isValid() && parent.column() != 0)
        return QModelIndex();
    MediaSpaceItem *node = itemOf(parent);
    if (!node)
        node = m_root;
    if (row < 0 || row >= node->children.size() || column < 0 || column >= 2)
        return QModelIndex();
    return createIndex(row, column, node->children.at(row));
}

QModelIndex MediaSpacesModel::parent(const QModelIndex &index) const
{
    // Top-level items do have a parent item, the root, but it is not a row, so they must report an
    // invalid parent.
    MediaSpaceItem *node = itemOf(index);
    if (!node || !node->parent || node->parent == m_root)
        return QModelIndex();
    return createIndex(node->parent->row(), 0, node->parent);
}

int MediaSpacesModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    MediaSpaceItem *node = itemOf(parent);
    return (node ? node : m_root)->children.size();
}

int MediaSpacesModel::columnCount(const QModelIndex &) const
{
    return 2;
}

bool MediaSpacesModel::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

// Collects one line for each fact known about the space. Types without a case of their own add no
// line for their location but still get the dates, description and usage.
QString MediaSpacesModel::toolTip(const MediaSpaceItem *item) const
{
    // Every value from the server is escaped: names and descriptions are not markup.
    const Qorm::MediaSpaceData &space = item->space;
    QString lines;
    switch (space.type()) {
    case Qorm::SpaceTypeSmb:
        if (!space.smbCredentials().share.isEmpty())
            lines += tr("<qt>Share: //%1/%2</qt>")
                         .arg(escaped(space.smbCredentials().host.toString()), escaped(space.smbCredentials().share));
        else
            lines += tr("<qt>Share: not configured</qt>");
        if (space.mountLastState() == QLatin1String("fail"))
            lines += tr("<qt>Error: Unavailable - not mounting, check mount configuration</qt>");
        break;
    case Qorm::SpaceTypeS3:
        if (!space.awsCredentials().name.isEmpty())
            lines += tr("<qt>Bucket: %1 (%2)</qt>")
                         .arg(escaped(space.awsCredentials().name),
                             escaped(Aws::Region::toString(space.awsCredentials().credentials.region, true)));
        break;
    case Qorm::SpaceTypeGenericS3:
        if (!space.genericS3Credentials().bucket.isEmpty())
            lines
                += tr("<qt>Bucket: %1 (%2)</qt>")
                       .arg(escaped(space.genericS3Credentials().bucket), escaped(space.genericS3Credentials().region));
        break;
    default:
        break;
    }
    if (space.created().isValid()) {
        if (space.removed().isValid())
            lines += tr("<qt>Created: %1, Removed: %2</qt>")
                         .arg(escaped(longDate(space.created())), escaped(longDate(space.removed())));
        else
            lines += tr("<qt>Created: %1</qt>").arg(escaped(longDate(space.created())));
    }
    if (!space.description().isEmpty())
        lines += QStringLiteral("<qt>%1</qt>").arg(escaped(space.description()));
    if (item->usage.valid())
        lines += tr("<qt>Used %1 of %2</qt>")
                     .arg(FileSize::toString(item->usage.used, FileSize::Base1024, 2),
                         FileSize::toString(item->usage.total, FileSize::Base1024, 2));
    if (lines.isEmpty())
        return QString();
    return QStringLiteral("<qt>%1</qt>").arg(lines);
}

// Joins what applies with commas: an item that is scanning on a disk 97 percent full reads
// "scanning, 97% full" in italics. With nothing to say it returns an empty value, not an empty
// pair of tags, so the delegate draws no text.
QVariant MediaSpacesModel::statusText(const MediaSpaceItem *item) const
{
    QStringList words;
    if (item->status & MediaSpaceItem::Scanning)
        words << tr("scanning");
    if (item->status & MediaSpaceItem::QueuedForScan)
        words << tr("queued for scan");
    if (item->status & MediaSpaceItem::CreatingProxies)
        words << tr("creating proxies");
    else if (item->status & MediaSpaceItem::QueuedForProxies)
        words << tr("queued for proxy creation");
    if (item->notMounting)
        words << tr("not mounting");
    // At 95 percent nothing is added; at 96 the text reads "96% full".
    if (item->usage.valid() && item->usage.usagePercent >= 96)
        words << tr("%1% full").arg(item->usage.usagePercent);
    if (words.isEmpty())
        return QVariant();
    // arg() replaces the lowest-numbered marker, which here is %2 although there is no %1.
    return QStringLiteral("<i>%2</i>").arg(words.join(QStringLiteral(", ")));
}

QVariant MediaSpacesModel::data(const QModelIndex &index, int role) const
{
    const MediaSpaceItem *item = itemOf(index);
    if (!item)
        return QVariant();
    // Applies to both columns. With no tip the code goes on to the switches below, which return an
    // empty value for this role.
    if (role == Qt::ToolTipRole) {
        const QString tip = toolTip(item);
        if (!tip.isEmpty())
            return tip;
    }
    if (role == Qt::UserRole)
        return mediaSpaceGroupLabel(item->space);
    if (index.column() == 0) {
        switch (role) {
        case Qt::SizeHintRole:
            return QSize(100, 20);
        case Qt::DecorationRole:
            if (item->group)
                return QVariant();
            return Storage::MediaSpaceStore::instance()->getStatusIcon(item->space.mediaSpaceUUID());
        case Qt::DisplayRole:
            return item->group ? mediaSpaceGroupLabel(item->space) : item->space.name();
        default:
            return QVariant();
        }
    }
    if (index.column() == 1) {
        switch (role) {
        case Qt::ForegroundRole:
            // For whole percentages this is the same limit as in statusText, so the colour and the
            // words appear together; change both at once.
            if ((item->usage.valid() && item->usage.usagePercent > 95) || item->notMounting)
                return warningColour;
            return QVariant();
        case Qt::TextAlignmentRole:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        case Qt::DisplayRole:
            return statusText(item);
        default:
            return QVariant();
        }
    }
    return QVariant();
}

QVariant MediaSpacesModel::headerData(int section, Qt::Orientation, int role) const
{
    if (role == Qt::DisplayRole && section == 0)
        return m_headerText;
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignHCenter);
    return QVariant();
}

// Section, orientation and role are ignored: there is one text, and headerData shows it for
// section 0.
bool MediaSpacesModel::setHeaderData(int, Qt::Orientation, const QVariant &value, int)
{
    m_headerText = value.toString();
    emit headerDataChanged(Qt::Horizontal, 0, 0);
    return true;
}

// Until enabled is set, rows are visible but can be neither selected nor activated.
Qt::ItemFlags MediaSpacesModel::flags(const QModelIndex &index) const
{
    if (!enabled)
        return Qt::NoItemFlags;
    return QAbstractItemModel::flags(index);
}

// "smb:news" looks for "news" in groups whose label contains "smb"; "news" alone searches names in
// every group. "smb:" keeps its empty second part and so shows the whole group. Text with two or
// more colons sets no text filter at all.
void FilteredMediaSpacesModel::setFilter(const QString &text, bool online, bool assetGroups)
{
    const QStringList parts = text.split(QLatin1Char(':'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (parts.size() == 1) {
        m_groupPrefix.clear();
        m_nameText = parts.first();
    } else if (parts.size() == 2) {
        m_groupPrefix = parts.first();
        m_nameText = parts.last();
    } else {
        m_groupPrefix.clear();
        m_nameText.clear();
    }
    m_online = online;
    m_assetGroups = assetGroups;
    invalidateFilter();
}

// Needs a MediaSpacesModel directly below it; with another source, such as a second proxy in
// between, each row is rejected.
bool FilteredMediaSpacesModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    auto *model = qobject_cast<MediaSpacesModel *>(sourceModel());
    if (!model)
        return false;
    const QModelIndex index = model->index(sourceRow, 0, sourceParent);
    MediaSpaceItem *item = model->itemOf(index);
    if (!item)
        item = model->root();
    if (!item)
        return false;
    return accepts(item, m_groupPrefix);
}

bool FilteredMediaSpacesModel::filterAcceptsColumn(int, const QModelIndex &) const
{
    return true;
}

// Both levels pass through here. A space is tested against the prefix by the label of its own
// type, so the prefix also works when grouping is off and there are no group rows.
bool FilteredMediaSpacesModel::accepts(const MediaSpaceItem *item, const QString &prefix) const
{
    if (!prefix.isEmpty() && !mediaSpaceGroupLabel(item->space).contains(prefix, Qt::CaseInsensitive))
        return false;
    if (item->group) {
        // A group is shown if at least one of its spaces is, so no empty groups remain. The prefix
        // is left out for the children, as the group's label has already passed.
        for (const MediaSpaceItem *child : item->children) {
            if (accepts(child, QString()))
                return true;
        }
        return false;
    }
    // The two boxes add to each other: a space needs to meet just one that is ticked. With both
    // cleared no space passes, and the tree is empty.
    const bool online = m_online && item->space.userMountable();
    const bool browse = m_assetGroups && item->space.userAccessLevel() == Qorm::AccessBrowse;
    if (!online && !browse)
        return false;
    return m_nameText.isEmpty() || item->space.name().contains(m_nameText, Qt::CaseInsensitive);
}

namespace {

// Draws the text through a QTextDocument because the status texts contain markup, which the
// standard delegate would show as plain characters.
class MediaSpacesModelItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem copy(option);
        if (option.version >= 4 && option.type == QStyleOption::SO_ViewItem) {
            // Fills the copy with the index's text, font and state. The style's panel is drawn
            // before anything else, so that the selection lies behind the picture and the text.
            initStyleOption(&copy, index);
            QStyle *style = option.widget ? option.widget->style() : QApplication::style();
            style->drawPrimitive(QStyle::PE_PanelItemViewItem, &copy, painter, option.widget);
        }
        const int x = option.rect.left();
        const int y = option.rect.top();
        int textStart = x + 18;
        const QVariant decoration = index.data(Qt::DecorationRole);
        const QPixmap pixmap = decoration.value<QPixmap>();
        const QVariant foreground = index.data(Qt::ForegroundRole);
        QColor textColour;
        if (foreground.canConvert<QColor>())
            textColour = foreground.value<QColor>();
        // For an item at x = 100 the text starts at 104 without a picture, as in group rows and
        // the status column, and at 124 with one.
        if (pixmap.isNull()) {
            textStart = x + 4;
        } else {
            painter->drawPixmap(QRect(x, y, 26, 18), pixmap);
            textStart = x + 24;
        }
        if (copy.text.isEmpty())
            return;
        painter->save();
        if (copy.state & QStyle::State_Selected)
            painter->setPen(QColor(QStringLiteral("white")));
        // Comes after the white of a selected row on purpose: the warning colour wins, so it stays
        // visible under the selection.
        if (textColour.isValid())
            painter->setPen(textColour);
        QTextDocument document;
        // Column 0 holds a server-side name, never markup; column 1 is the model's own words.
        document.setHtml(index.column() == 0 ? copy.text.toHtmlEscaped() : copy.text);
        document.setDefaultFont(copy.font);
        painter->translate(textStart, y - 2);
        QAbstractTextDocumentLayout::PaintContext context;
        // The document layout takes its text colour from this palette and not from the painter's
        // pen, so the pen chosen above has to be handed over.
        context.palette.setColor(QPalette::Text, painter->pen().color());
        document.documentLayout()->draw(painter, context);
        painter->translate(-textStart, -(y - 2));
        painter->restore();
    }
};

} // namespace

// The parent given owns the delegate; setting a delegate on a view does not pass ownership.
QStyledItemDelegate *createMediaSpacesModelItemDelegate(QObject *parent)
{
    return new MediaSpacesModelItemDelegate(parent);
}
