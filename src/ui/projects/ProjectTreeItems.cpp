/*
 * Supplies the rows of the project tree and the changes that can be made to them. A change is a
 * Write in two halves: send makes the service request from copied data and may run off the GUI
 * thread, and apply then brings the item in line. Records for the service are built from an item's
 * place in the tree, so a moved row reports its new parent. Entries cache their icons; when a
 * picture arrives or an asset changes, the cache is dropped and changed is emitted, which leads to
 * a fresh icon call.
 */
#include "ui/projects/ProjectTreeItems.h"

#include "LibraryLogging.h"

#include "database/core/Field.h"
#include "media/core/TimecodePeriod.h"
#include "model/assets/Thumbnail.h"
#include "model/assets/ThumbnailFetcher.h"
#include "model/projects/Projects.h"
#include "model/users/User.h"
#include "records/projects/SequenceData.h"
#include "services/messages/SystemMessageHandler.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/QormAPI.h"
#include "ui/sessions/AdminServer.h"
#include "util/core/RichText.h"
#include "util/http/Credentials.h"
#include "util/images/UtilPixmap.h"
#include "util/qorm/Wrapper.h"
#include "util/settings/Settings.h"
#include "util/thread/BackgroundCall.h"

#include <QCoreApplication>
#include <QPen>
#include <QSize>

#include <memory>

namespace ProjectTree {

namespace {

// Items are numbered across every model of the process; used from the GUI thread only.
int itemCounter = 0;

constexpr Qt::ItemFlags Flags33 = Qt::ItemIsSelectable | Qt::ItemIsEnabled; // 33
constexpr Qt::ItemFlags Flags41 = Qt::ItemIsSelectable | Qt::ItemIsDropEnabled | Qt::ItemIsEnabled; // 41
constexpr Qt::ItemFlags Flags45 = Flags41 | Qt::ItemIsDragEnabled; // 45
constexpr Qt::ItemFlags Flags47 = Flags45 | Qt::ItemIsEditable; // 47

// The pixmaps load at the first call, so a GUI application must exist by then. Any colour but
// green and red gives the yellow one.
const QPixmap &padlock(const QString &colour)
{
    static QPixmap green(QStringLiteral(":/padlock/green"));
    static QPixmap red(QStringLiteral(":/padlock/red"));
    static QPixmap yellow(QStringLiteral(":/padlock/yellow"));
    if (colour == QLatin1String("green"))
        return green;
    if (colour == QLatin1String("red"))
        return red;
    return yellow;
}

// False unless the setting is stored. It is read anew at each call, so a change shows at the next
// icon or tooltip.
bool mixedContainersAllowed()
{
    static const Settings::Key key("mediabrowser/sequence-allow-mixed-containers");
    return Settings::instance()->value(key, false).toBool();
}

// Depth first: an item is tried before its children, and of several matches the first in tree
// order wins. An item of type T that fails the match still has its subtree searched. Contents not
// loaded yet are not in the tree and so are not found.
template<typename T, typename Match>
T *findFirst(TreeItem *from, Match match)
{
    if (!from)
        return nullptr;
    if (T *item = qobject_cast<T *>(from)) {
        if (match(item))
            return item;
    }
    for (TreeItem *child : from->children()) {
        if (T *found = findFirst<T>(child, match))
            return found;
    }
    return nullptr;
}

// A sequence's entry stored just now is shown before its id is read back: its id, not read yet
// (or its read failed), is found by its sequence's.
bool idToBeRead(const Qorm::ProjectEntryData &data)
{
    // Entry id -1 with sequence 12 gives true. With a sequence id below 1 the sequence is not
    // stored either, so there is nothing to look the entry up by.
    return data.databaseEntryID() <= 0 && data.isSequenceEntry() && data.sequenceID() >= 1;
}

// A write that needs the id reads it first, off the GUI thread.
bool withStoredId(Qorm::ProjectEntryData &data)
{
    if (!idToBeRead(data))
        return true;
    // This waits for the service. Several entries may hold the sequence; the first one is taken.
    const QList<Qorm::ProjectEntryData> holders = QormAPI::getSequenceProjectEntries(data.sequenceID());
    // The caller's send fails on this, so no request goes out with an id that was never read.
    if (holders.isEmpty())
        return false;
    data.setDatabaseEntryID(holders.first().databaseEntryID());
    return true;
}

} // namespace

// Finding the id by name may take a request, which is why the writes below call this inside send
// and not while they build the Write.
Qorm::OwnerData currentUserOwner()
{
    const QString name = User::current().userName();
    return Qorm::OwnerData(name, Qorm::Projects::idFromOwner(name));
}

// Without an admin server instance nobody counts as an administrator.
bool currentUserIsAdministrator()
{
    Admin::Server *server = Admin::Server::instance();
    return server && server->isAdministrator();
}

// --- TreeItem

TreeItem::TreeItem(TreeItem *parent, int kind, bool fetched)
    : m_parent(parent)
    , m_kind(kind)
    , m_fetched(fetched)
    , m_number(++itemCounter)
{
}

// An item owns its children and deletes them with itself. The list is emptied first, so nothing
// that runs during a child's destruction can reach a deleted sibling through it. The item does not
// take itself out of its parent's list: whoever deletes a single row must do that before.
TreeItem::~TreeItem()
{
    const QList<TreeItem *> children = m_children;
    m_children.clear();
    for (TreeItem *child : children)
        delete child;
}

// A linear search through the siblings. The constructor sets the parent without adding the item to
// its children, so until that is done the row is -1; an item without a parent gives 0.
int TreeItem::row() const
{
    return m_parent ? m_parent->m_children.indexOf(const_cast<TreeItem *>(this)) : 0;
}

// The search starts at the parent, so an item never finds itself, and the nearest match wins: for
// an entry in folder B inside folder A, the folder is B.
TreeItem *TreeItem::ancestorOfKind(int kind) const
{
    for (TreeItem *item = m_parent; item; item = item->m_parent) {
        if (item->m_kind == kind)
            return item;
    }
    return nullptr;
}

Qt::ItemFlags TreeItem::flags(int) const
{
    return Flags33;
}

// Serves column 0 from the virtual name and icon. An item without a picture gives neither a
// decoration nor a size.
QVariant TreeItem::data(int column, int role) const
{
    if (column != 0)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return name();
    case Qt::DecorationRole: {
        const QPixmap picture = icon();
        return picture.isNull() ? QVariant() : QVariant(picture);
    }
    case Qt::SizeHintRole: {
        // The view opens the row on a double click inside this area.
        const QPixmap picture = icon();
        return picture.isNull() ? QVariant() : QVariant(picture.size());
    }
    default:
        return {};
    }
}

// Nothing can be changed by default; a subclass accepts the columns it knows and passes the others
// down to here.
TreeItem::Write TreeItem::dataWrite(int, const QVariant &, int)
{
    return Write::refused();
}

// Being read-only is inherited: the question climbs until an override answers true or the root is
// reached, which gives false.
bool TreeItem::isReadOnly() const
{
    return m_parent ? m_parent->isReadOnly() : false;
}

bool TreeItem::canRemove() const
{
    return !isReadOnly();
}

// Accepted with neither send nor apply: the service has nothing to delete and the row may simply
// leave.
TreeItem::Write TreeItem::removal()
{
    Write write;
    write.accepted = true;
    return write;
}

// Walks the subtree so that stored project ids match the project now above them. Overrides set
// their own id and then call this, or the walk would stop at them.
void TreeItem::updateProjectIDs()
{
    for (TreeItem *child : m_children)
        child->updateProjectIDs();
}

// --- root and project

ProjectsRootItem::ProjectsRootItem()
    : TreeItem(nullptr, RootKind, true)
    , m_icon(QStringLiteral(":/sequences/sequences"))
{
}

Qt::ItemFlags ProjectsRootItem::flags(int) const
{
    return Flags33;
}

ProjectItem::ProjectItem(TreeItem *parent, const Qorm::ProjectData &project)
    : TreeItem(parent, ProjectKind, false)
    , m_project(project)
    , m_icon(QStringLiteral(":/sequences/sequences"))
{
}

Qt::ItemFlags ProjectItem::flags(int) const
{
    return Flags45;
}

bool ProjectItem::isReadOnly() const
{
    // A project outside a tree counts as writable, before its record is looked at.
    if (!parentItem())
        return false;
    if (m_project.isReadOnlyToUser(User::current().userName()))
        return true;
    return parentItem()->isReadOnly();
}

namespace {

// Entries add to the items of this level, and folders become nested structures through their own
// folderStructure. A log entry can add several items. Only children already loaded are included,
// so a caller that needs the whole subtree must have it fetched first.
Qorm::Projects::FolderStructure structureOf(const TreeItem *item, const QString &name)
{
    Qorm::Projects::FolderStructure structure;
    structure.name = name;
    for (TreeItem *child : item->children()) {
        if (child->kind() == EntryKind)
            structure.items += child->folderStructureEntries();
        else if (child->kind() == FolderKind)
            structure.subFolders.append(child->folderStructure());
    }
    return structure;
}

} // namespace

Qorm::Projects::FolderStructure ProjectItem::folderStructure() const
{
    return structureOf(this, m_project.name());
}

// --- folder

FolderItem::FolderItem(TreeItem *parent, const Qorm::FolderData &folder, bool fetched)
    : TreeItem(parent, FolderKind, fetched)
    , m_folder(folder)
    , m_icon(QStringLiteral(":/sequences/folder"))
{
}

// The parent comes from the tree and not from the stored record: the id of the nearest enclosing
// folder, or -1 directly under a project.
Qorm::FolderData FolderItem::folderData() const
{
    Qorm::FolderData data = m_folder;
    auto *folder = qobject_cast<FolderItem *>(ancestorOfKind(FolderKind));
    data.setParentFolderID(folder ? folder->m_folder.databaseFolderID() : -1);
    if (auto *project = qobject_cast<ProjectItem *>(ancestorOfKind(ProjectKind)))
        data.setProjectID(project->project().databaseProjectID());
    // Filling in the place is no edit. With the marks cleared, what a caller sets next is the only
    // change the record carries.
    data.clearDirty();
    return data;
}

Qt::ItemFlags FolderItem::flags(int column) const
{
    // A read-only folder loses dragging and renaming but keeps the drop flag; a writable one can
    // be renamed in column 0.
    if (isReadOnly())
        return Flags41;
    return column == 0 ? Flags47 : Flags45;
}

TreeItem::Write FolderItem::dataWrite(int column, const QVariant &value, int)
{
    if (column != 0)
        return Write::refused();
    Qorm::FolderData data = folderData();
    const QString name = value.toString();
    data.setName(name);
    Write write;
    write.accepted = true;
    // send holds its own copy of the record, so it does not touch the item from another thread.
    write.send = [data]() mutable { return QormAPI::updateProjectFolder(data); };
    // apply uses the item itself, so it must run while the item exists and on the thread that owns
    // it. The service has the name by then, hence no dirty mark stays.
    write.apply = [this, name] {
        m_folder.setName(name);
        m_folder.clearDirty();
    };
    return write;
}

bool FolderItem::canRemove() const
{
    return children().isEmpty();
}

TreeItem::Write FolderItem::removal()
{
    // Asked again although canRemove checks the same, since rows may have been added in between.
    if (!children().isEmpty())
        return Write::refused();
    // -1 marks a folder without a stored id, so there is no record the service could delete.
    if (m_folder.databaseFolderID() == -1) {
        qCWarning(lcLibrary) << "ProjectModel::removeRows: can't remove folder row - invalid folder id";
        return Write::refused();
    }
    Qorm::FolderData data = folderData();
    Write write;
    write.accepted = true;
    write.send = [data]() mutable { return QormAPI::deleteProjectFolder(data); };
    return write;
}

// To be called once the folder hangs under its new parent, since folderData reads the parent from
// the tree. There is no apply: the tree already shows the result.
TreeItem::Write FolderItem::parentWrite()
{
    Qorm::FolderData data = folderData();
    const int parent = data.parentFolderID();
    // folderData returns a record without dirty marks and with the parent already set. The detour
    // through -2 makes the second call a real change of value, as in 7, -2, 7, so that the parent
    // counts as changed.
    data.setParentFolderID(-2);
    data.setParentFolderID(parent);
    Write write;
    write.accepted = true;
    write.send = [data]() mutable { return QormAPI::updateProjectFolder(data); };
    return write;
}

// The folder comes before its children, because entryRecord of an entry inside takes the project
// id from the folder.
void FolderItem::updateProjectIDs()
{
    if (auto *project = qobject_cast<ProjectItem *>(ancestorOfKind(ProjectKind)))
        m_folder.setProjectID(project->project().databaseProjectID());
    TreeItem::updateProjectIDs();
}

Qorm::Projects::FolderStructure FolderItem::folderStructure() const
{
    return structureOf(this, m_folder.name());
}

// Takes over a name that is stored already: nothing is sent, and clearing the dirty mark keeps it
// from looking like an unsent edit.
void FolderItem::rename(const QString &name)
{
    m_folder.setName(name);
    m_folder.clearDirty();
}

// --- entries

EntryItemBase::EntryItemBase(TreeItem *parent, const Qorm::ProjectEntryData &entry)
    : TreeItem(parent, EntryKind, true)
    , m_entry(entry)
{
}

// Adds the current user as owner, with the id lookup made during the call. The writes start from
// entryRecord instead and leave that lookup to send.
Qorm::ProjectEntryData EntryItemBase::projectEntryData() const
{
    Qorm::ProjectEntryData data = entryRecord();
    data.setOwner(currentUserOwner());
    return data;
}

// The record as it stands in the tree, without its children. An enclosing folder wins over the
// project, and its stored project id is used: after a move to another project updateProjectIDs has
// to run before a record is built. An item without a parent keeps the ids it was made with.
Qorm::ProjectEntryData EntryItemBase::entryRecord() const
{
    Qorm::ProjectEntryData data = m_entry;
    data.children.clear();
    if (!parentItem())
        return data;
    if (auto *folder = qobject_cast<FolderItem *>(ancestorOfKind(FolderKind))) {
        data.setParentFolderID(folder->folder().databaseFolderID());
        data.setProjectID(folder->folder().projectID());
    } else if (auto *project = qobject_cast<ProjectItem *>(ancestorOfKind(ProjectKind))) {
        data.setParentFolderID(-1);
        data.setProjectID(project->project().databaseProjectID());
    }
    return data;
}

// Owners stand for locks, and here sequence entries alone report one; other entries give an
// invalid owner.
Qorm::OwnerData EntryItemBase::owner() const
{
    return m_entry.isSequenceEntry() ? m_entry.owner() : Qorm::OwnerData();
}

void EntryItemBase::setOwner(const Qorm::OwnerData &owner)
{
    m_entry.setOwner(owner);
}

QVariant EntryItemBase::data(int column, int role) const
{
    if (m_entry.isSequenceEntry()) {
        const Qorm::OwnerData &lock = m_entry.owner();
        const bool mine = lock.isValid() && lock.name() == User::current().userName();
        // Column 4 names the holder when it is someone else; for a free sequence or the user's own
        // lock it stays empty.
        if (column == 4 && (role == Qt::DisplayRole || role == Qt::EditRole) && lock.isValid() && !mine)
            return lock.name();
        if (column == 3) {
            switch (role) {
            case Qt::DisplayRole:
                return {};
            case Qt::DecorationRole:
                // Yellow is a free sequence, green the user's own lock and red another user's.
                return padlock(!lock.isValid() ? QStringLiteral("yellow")
                        : mine                 ? QStringLiteral("green")
                                               : QStringLiteral("red"));
            case Qt::SizeHintRole:
                // This size is also the click area: ProjectModelItemDelegate::editorEvent takes
                // its width and ignores clicks on a row that has none.
                return QSize(20, 20);
            default:
                break;
            }
        }
    }
    return TreeItem::data(column, role);
}

// Toggles the lock whatever value is passed: a valid owner means release, none means acquire. The
// choice is made from the owner known now, not when send runs.
TreeItem::Write EntryItemBase::dataWrite(int column, const QVariant &, int)
{
    if (column != 3 || !m_entry.isSequenceEntry())
        return Write::refused();
    const QString me = User::current().userName();
    Qorm::SequenceData sequence;
    sequence.setSequenceID(entryRecord().sequenceID());
    const Qorm::OwnerData lock = m_entry.owner();
    Write write;
    write.accepted = true;
    if (lock.isValid()) {
        // The holder may release a lock, and so may an administrator; anyone else is refused
        // before a request is made.
        if (lock.name() != me && !currentUserIsAdministrator())
            return Write::refused();
        write.send = [sequence]() mutable { return QormAPI::releaseSequence(sequence); };
        // setOwner is virtual, so for a sequence row the sequence object learns of the change too.
        write.apply = [this] { setOwner(Qorm::OwnerData()); };
    } else {
        // The owner's id is looked up with the request, off the GUI thread.
        auto owner = std::make_shared<Qorm::OwnerData>();
        // The shared pointer carries the looked-up owner from send to apply. apply may read it
        // only after send has returned.
        write.send = [sequence, me, owner]() mutable {
            *owner = currentUserOwner();
            return QormAPI::acquireSequence(sequence, me);
        };
        write.apply = [this, owner] { setOwner(*owner); };
    }
    return write;
}

bool EntryItemBase::isReadOnly() const
{
    // A sequence entry is writable only while the current user holds its lock, so a free sequence
    // is read-only as well. With the lock held, or for other entries, the parent decides.
    if (m_entry.isSequenceEntry()) {
        const Qorm::OwnerData &lock = m_entry.owner();
        if (!lock.isValid() || lock.name() != User::current().userName())
            return true;
    }
    return parentItem() ? parentItem()->isReadOnly() : false;
}

TreeItem::Write EntryItemBase::removal()
{
    Qorm::ProjectEntryData data = entryRecord();
    Write write;
    write.accepted = true;
    // A false from here means the entry was not deleted. The id and the owner are looked up here
    // because both can mean waiting for the service.
    write.send = [data]() mutable {
        if (!withStoredId(data))
            return false;
        data.setOwner(currentUserOwner());
        return QormAPI::deleteProjectEntry(data);
    };
    return write;
}

// Like the folder's, this reads the new place from the tree, so the entry must have been moved
// before the call.
TreeItem::Write EntryItemBase::parentWrite()
{
    Write write;
    write.accepted = true;
    // With no project above there is no place to store, and the move is accepted without a
    // request.
    if (!qobject_cast<ProjectItem *>(ancestorOfKind(ProjectKind)))
        return write;
    Qorm::ProjectEntryData data = entryRecord();
    // Neither an id nor a sequence to find it by: the service has no entry to update, so the move
    // stays in the tree.
    if (data.databaseEntryID() <= 0 && !idToBeRead(data))
        return write;
    write.send = [data]() mutable {
        if (!withStoredId(data))
            return false;
        data.setOwner(currentUserOwner());
        const int parent = data.parentFolderID();
        // The parent is set twice for the same reason as in FolderItem::parentWrite.
        data.setParentFolderID(-2);
        data.setParentFolderID(parent);
        return QormAPI::updateProjectEntry(data);
    };
    return write;
}

void EntryItemBase::updateProjectIDs()
{
    if (auto *project = qobject_cast<ProjectItem *>(ancestorOfKind(ProjectKind)))
        m_entry.setProjectID(project->project().databaseProjectID());
    TreeItem::updateProjectIDs();
}

// One item for one entry by default; LogEntryItem overrides this, since it can hold several
// assets.
QList<Qorm::Projects::FolderStructureItem> EntryItemBase::folderStructureEntries() const
{
    return {folderStructureEntry()};
}

// Sends the new name out as a system message. The callers do this in apply, after send has
// succeeded where there is one, so a refused rename is not announced.
void EntryItemBase::announceRename(const QString &name) const
{
    const Qorm::ProjectEntryData data = entryRecord();
    QVariantMap map;
    map.insert(QStringLiteral("project_id"), data.projectID());
    map.insert(QStringLiteral("project_entry_id"), data.databaseEntryID());
    map.insert(QStringLiteral("name"), name);
    SystemMessageHandler::instance()->sendMessage(SystemMessage(QStringLiteral("project:entry:renamed"), map));
}

// For entries without a lock column to edit: the name alone is editable, and only while the row is
// writable.
Qt::ItemFlags EntryItemBase::entryFlags(int column) const
{
    return column == 0 && !isReadOnly() ? Flags47 : Flags45;
}

// A writable row can be edited in its name and lock columns. On a read-only one the lock column
// keeps the edit flag for an administrator, who may release another user's lock. The delegate's
// click handling calls setData without looking at this flag.
Qt::ItemFlags EntryItemBase::lockableFlags(int column) const
{
    if (!isReadOnly())
        return column == 0 || column == 3 ? Flags47 : Flags45;
    if (column == 3)
        return currentUserIsAdministrator() ? Flags47 : Flags45;
    return Flags45;
}

QPixmap EntryItemBase::bordered(QPixmap pixmap)
{
    UtilPixmap::addBorder(&pixmap, QPen(QColor(135, 135, 135), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    return pixmap;
}

QPixmap EntryItemBase::thumbnailPlaceholder()
{
    return bordered(MediaMetaData::Thumbnail::scaleForIcon(QImage()));
}

// Gives the picture once it is settled and returns true, even when it is null because the fetch
// failed. False means it is still coming: thumbnailSettled then emits changed, and the next icon
// call finds it here. The state goes from not asked, through fetching, to settled, so repeated
// calls while a view paints make one request.
bool EntryItemBase::storedThumbnail(const QString &thumbnailID, QImage *picture) const
{
    using MediaMetaData::ThumbnailFetcher;
    // Read to fit the icon, not at the document's size.
    const QSize box = MediaMetaData::Thumbnail::iconSize();
    // There is room for one id at a time. Asking for another forgets the first, which then has to
    // come from the fetcher's cache again.
    if (thumbnailID != m_thumbnailID) {
        m_thumbnailID = thumbnailID;
        m_thumbnail = QImage();
        m_thumbnailState = ThumbnailNotAsked;
    }
    if (m_thumbnailState == ThumbnailNotAsked) {
        const QImage kept = ThumbnailFetcher::cached(thumbnailID, box);
        if (!kept.isNull()) {
            m_thumbnail = kept;
            m_thumbnailState = ThumbnailSettled;
        }
    }
    if (m_thumbnailState == ThumbnailNotAsked) {
        ThumbnailFetcher *fetcher = ThumbnailFetcher::instance();
        // icon() is const, but the connections need a QObject that can change. With the item as
        // receiver they end when it is deleted.
        auto *self = const_cast<EntryItemBase *>(this);
        // Set, and the signals connected, before the request, so that an answer cannot be missed
        // and a second call does not ask again.
        m_thumbnailState = ThumbnailFetching;
        connect(fetcher, &ThumbnailFetcher::arrived, self, [self, thumbnailID, box, fetcher](const QString &id) {
            // The fetcher's signals cover all ids, and this item may have moved on to another
            // picture since it asked.
            if (id != thumbnailID || self->m_thumbnailID != thumbnailID)
                return;
            // A smaller one, fetched for another view, is asked for again at this size.
            if (ThumbnailFetcher::cached(id, box).isNull()) {
                // If this request is under way the item keeps waiting for the next arrival; if
                // not, it settles for what the cache gives, which may be null.
                fetcher->request(id, box);
                if (fetcher->isFetching(id))
                    return;
            }
            self->thumbnailSettled(ThumbnailFetcher::cached(id, box));
        });
        connect(fetcher, &ThumbnailFetcher::failed, self, [self, thumbnailID](const QString &id) {
            if (id == thumbnailID && self->m_thumbnailID == thumbnailID)
                self->thumbnailSettled(QImage());
        });
        fetcher->request(thumbnailID, box);
        // Failed a moment ago: the fetcher does not ask again yet, and nothing will come.
        if (!fetcher->isFetching(thumbnailID)) {
            // No signal will answer this request, so the connections go at once; otherwise they
            // would pile up with later attempts.
            disconnect(fetcher, nullptr, self, nullptr);
            m_thumbnail = ThumbnailFetcher::cached(thumbnailID, box);
            m_thumbnailState = ThumbnailSettled;
        }
    }
    if (m_thumbnailState != ThumbnailSettled)
        return false;
    *picture = m_thumbnail;
    return true;
}

bool EntryItemBase::assetPicture(const Qorm::Asset &asset, QImage *picture) const
{
    QString missing;
    *picture = asset.thumbnailAtHand(&missing);
    return missing.isEmpty() || storedThumbnail(missing, picture);
}

void EntryItemBase::thumbnailSettled(const QImage &picture)
{
    // Drops all connections from the fetcher to this item, including ones made for an earlier id.
    disconnect(MediaMetaData::ThumbnailFetcher::instance(), nullptr, this, nullptr);
    m_thumbnail = picture;
    m_thumbnailState = ThumbnailSettled;
    m_iconCache = QPixmap();
    // Comes last, because listeners may call icon() straight away and must find the settled state
    // and an empty icon cache.
    emit changed();
}

// --- sequence

SequenceItem::SequenceItem(
    TreeItem *parent, const Qorm::ProjectEntryData &entry, const Qorm::SequencePtr &sequence, bool created)
    : EntryItemBase(parent, entry)
    , m_sequence(sequence)
    , m_normalIcon(QStringLiteral(":/sequences/sequence_empty"))
{
    m_warningIcon = UtilPixmap::colorize(m_normalIcon, Qt::red, 0.8);
    // A row can exist without its sequence: its name is then empty, and renaming and removal are
    // refused.
    if (!m_sequence)
        return;
    // Validity is followed for a created sequence too, since that is how the entry learns its ids
    // once the sequence is stored.
    connect(m_sequence.data(), &Qorm::Sequence::validChanged, this, &SequenceItem::onSequenceValidChanged);
    connect(m_sequence.data(), &Qorm::Sequence::entryChanged, this, &SequenceItem::onSequenceChanged);
    if (created)
        return;
    connect(m_sequence.data(), &Qorm::Sequence::nameChanged, this, &SequenceItem::onSequenceNameChanged);
    connect(m_sequence.data(), &Qorm::Sequence::entryAdded, this, &SequenceItem::onSequenceChanged);
    connect(m_sequence.data(), &Qorm::Sequence::entryRemoved, this, &SequenceItem::onSequenceChanged);
}

Qt::ItemFlags SequenceItem::flags(int column) const
{
    return lockableFlags(column);
}

// Needs a sequence; data() checks for one before the call. Each problem found adds a line, and an
// empty text means there was none.
QString SequenceItem::tooltip() const
{
    QStringList messages;
    if (m_sequence->size() >= 1) {
        QStringList offline;
        if (!m_sequence->allFilesAreOnline(&offline))
            messages << QCoreApplication::translate("QObject", "One or more files are Offline (%1).")
                            .arg(offline.join(QStringLiteral(", ")));
    }
    // Rates and file types can only differ between two entries or more. With a single entry just
    // the offline check applies.
    if (m_sequence->size() >= 2) {
        QList<Media::FrameRate> rates;
        if (!m_sequence->hasAAFData() && !m_sequence->frameRatesMatch(&rates)) {
            QStringList texts;
            for (const Media::FrameRate &rate : rates)
                texts << rate.toString();
            messages << QCoreApplication::translate("QObject", "Mixed frame rates in sequence (%1).")
                            .arg(texts.join(QStringLiteral(", ")));
        }
        QSet<Qorm::Wrapper> wrappers;
        if (!mixedContainersAllowed() && !m_sequence->fileTypesAreConsistent(&wrappers)) {
            messages << QCoreApplication::translate("QObject", "Mixed file types in sequence (%1).")
                            .arg(Qorm::extensions(wrappers).join(QStringLiteral(", ")));
        }
    }
    return messages.join(QCoreApplication::translate("QObject", "\n"));
}

QVariant SequenceItem::data(int column, int role) const
{
    if (column == 0 && role == Qt::ToolTipRole && m_sequence) {
        // The offline files' names come from outside: shown as written.
        const QString text = tooltip();
        if (!text.isEmpty())
            return RichText::fromPlain(text);
    }
    return EntryItemBase::data(column, role);
}

TreeItem::Write SequenceItem::dataWrite(int column, const QVariant &value, int role)
{
    if (column != 0)
        return EntryItemBase::dataWrite(column, value, role);
    if (!m_sequence)
        return Write::refused();
    // The sequence stores its own name.
    const QString name = value.toString();
    // There is no send: the whole rename happens in apply.
    Write write;
    write.accepted = true;
    write.apply = [this, name] {
        m_sequence->setName(name, true);
        announceRename(name);
    };
    return write;
}

TreeItem::Write SequenceItem::removal()
{
    if (!m_sequence)
        return Write::refused();
    Write write = EntryItemBase::removal();
    // Captures the sequence and not the item, because the row leaves once its entry is deleted.
    // For the same reason the background call belongs to the application object.
    write.apply = [sequence = m_sequence] {
        if (!sequence || !sequence->isValid())
            return;
        // The stored sequence goes after its entry, off the GUI thread. The sequence is held
        // until the removal has ended and let go on the GUI thread, which owns it.
        Qorm::Sequence *removed = sequence.data();
        Thread::runInBackground(
            QCoreApplication::instance(), [removed] { return removed->removeFromDatabase(); },
            [held = sequence](bool done) {
                if (!done)
                    qCWarning(lcLibrary) << "ProjectModel: the sequence of a removed entry could not be deleted"
                                         << held->db_id();
            });
    };
    return write;
}

Qorm::Projects::FolderStructureItem SequenceItem::folderStructureEntry() const
{
    Qorm::Projects::FolderStructureItem item;
    item.sequence = m_sequence;
    return item;
}

AssetEntry SequenceItem::assetEntry() const
{
    return AssetEntry(m_sequence, entryRecord().projectID());
}

QPixmap SequenceItem::icon() const
{
    if (!m_sequence)
        return m_normalIcon;
    // Checked before the size, as a single offline entry is enough for a warning. The remaining
    // checks compare entries and need at least two.
    if (!m_sequence->allFilesAreOnline())
        return m_warningIcon;
    if (m_sequence->size() < 2)
        return m_normalIcon;
    if (!m_sequence->frameRatesMatch())
        return m_warningIcon;
    if (mixedContainersAllowed())
        return m_normalIcon;
    return m_sequence->fileTypesAreConsistent() ? m_normalIcon : m_warningIcon;
}

QString SequenceItem::name() const
{
    return m_sequence ? m_sequence->name() : QString();
}

// The entry and the sequence object each keep an owner; changing both here keeps them in
// agreement.
void SequenceItem::setOwner(const Qorm::OwnerData &owner)
{
    EntryItemBase::setOwner(owner);
    if (m_sequence)
        m_sequence->setOwner(owner.name());
}

void SequenceItem::rename(const QString &name)
{
    // False, where dataWrite passes true: the name comes from the service and is not to be stored
    // again.
    if (m_sequence)
        m_sequence->setName(name, false);
}

void SequenceItem::onSequenceNameChanged(const QString &)
{
    emit changed();
}

// Fills in ids after the sequence is stored. If it gets id 57, an entry whose sequence id is still
// -1 takes 57, and the entry that holds 57 is then looked up for the entry's own id. changed is
// emitted at once and again when the lookup ends.
void SequenceItem::onSequenceValidChanged(bool)
{
    // sender() is set only during a signal, so a direct call of this slot does nothing.
    auto *sequence = qobject_cast<Qorm::Sequence *>(sender());
    if (!sequence)
        return;
    const int sequenceId = sequence->db_id();
    if (m_entry.databaseEntryIDOfContainedItem() == -1 && sequenceId != -1)
        m_entry.setSequenceID(sequenceId);
    // A sequence stored just now: the entry that holds it is read off the GUI thread.
    if (m_entry.databaseEntryID() <= 0 && sequenceId >= 1 && !m_readingHolder) {
        // Keeps further validity changes from starting a second lookup while one is under way.
        m_readingHolder = true;
        Thread::runInBackground(
            this, [sequenceId] { return QormAPI::getSequenceProjectEntries(sequenceId); },
            [this, sequenceId](const QList<Qorm::ProjectEntryData> &entries) {
                m_readingHolder = false;
                // Checked again, because the entry may have received an id or another sequence
                // during the lookup.
                if (!entries.isEmpty() && m_entry.databaseEntryID() <= 0
                    && m_entry.databaseEntryIDOfContainedItem() == sequenceId)
                    m_entry.setDatabaseEntryID(entries.first().databaseEntryID());
                emit changed();
            });
    }
    emit changed();
}

void SequenceItem::onSequenceChanged()
{
    qDebug() << "ProjectModel::onSequenceChanged" << name();
    emit changed();
}

// --- shared resource

SharedResouceItem::SharedResouceItem(
    TreeItem *parent, const Qorm::ProjectEntryData &entry, const Qorm::SharedResourceData &resource)
    : EntryItemBase(parent, entry)
    , m_resource(resource)
{
}

Qt::ItemFlags SharedResouceItem::flags(int column) const
{
    return lockableFlags(column);
}

TreeItem::Write SharedResouceItem::dataWrite(int column, const QVariant &value, int role)
{
    if (column != 0)
        return EntryItemBase::dataWrite(column, value, role);
    auto changed = std::make_shared<Qorm::SharedResourceData>(m_resource);
    changed->setName(value.toString());
    Write write;
    write.accepted = true;
    // Setting the same name leaves the copy without a change, so no request is made and apply
    // alone runs.
    if (changed->isDirty()) {
        // The credentials are copied while the Write is built, and the client is created inside
        // send, on the thread that uses it.
        const Credentials credentials = User::current().credentials();
        write.send = [changed, credentials] {
            Metadata::JSONClient client(credentials);
            return client.updateSharedResource(*changed);
        };
    }
    write.apply = [this, changed] { m_resource = *changed; };
    return write;
}

TreeItem::Write SharedResouceItem::removal()
{
    if (!m_resource.isValid())
        return Write::refused();
    Write write = EntryItemBase::removal();
    Qorm::SharedResourceData resource = m_resource;
    const Credentials credentials = User::current().credentials();
    // Wraps the entry's own send and runs it first. If that fails, the resource is left alone and
    // the row stays.
    write.send = [entry = write.send, resource, credentials]() mutable {
        if (!entry())
            return false;
        // The entry is gone: so is the row, whatever happens to the resource itself.
        Metadata::JSONClient client(credentials);
        if (!client.deleteSharedResource(resource))
            qCWarning(lcLibrary) << "ProjectModel: the shared resource of a removed entry could not be deleted";
        return true;
    };
    return write;
}

// A stored picture's icon: the blank picture for one the service does not have, the empty frame
// when the fetch failed in another way.
QPixmap SharedResouceItem::icon() const
{
    // A resource without a stored thumbnail returns the empty cache, and so has no decoration.
    if (!m_iconCache.isNull() || m_resource.thumbnailID().isEmpty())
        return m_iconCache;
    QImage picture;
    // The placeholder is not cached, so the picture can replace it at the next call after it has
    // settled.
    if (!storedThumbnail(m_resource.thumbnailID(), &picture))
        return thumbnailPlaceholder();
    m_iconCache = bordered(MediaMetaData::Thumbnail::scaleForIcon(picture));
    return m_iconCache;
}

QString SharedResouceItem::name() const
{
    return m_resource.isValid() ? m_resource.name() : QString();
}

void SharedResouceItem::rename(const QString &name)
{
    m_resource.setName(name);
    // Later edits copy this record and ask isDirty, so a mark left here would send a request for
    // an unchanged name.
    m_resource.clearDirty();
}

// --- log entry

LogEntryItem::LogEntryItem(TreeItem *parent, const Qorm::ProjectEntryData &entry, const Qorm::LogEntryData &logEntry,
    const QList<AssetEntry> &assets)
    : EntryItemBase(parent, entry)
    , m_logEntry(logEntry)
    , m_assets(assets)
{
}

Qt::ItemFlags LogEntryItem::flags(int column) const
{
    return entryFlags(column);
}

QVariant LogEntryItem::data(int column, int role) const
{
    // ProjectModelItemDelegate picks its picture from the UserRole value and writes the
    // DisplayRole text beside it.
    if (column == 1 && (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::UserRole))
        return m_logEntry.rating();
    return EntryItemBase::data(column, role);
}

TreeItem::Write LogEntryItem::dataWrite(int column, const QVariant &value, int role)
{
    if (column != 0)
        return EntryItemBase::dataWrite(column, value, role);
    // Renamed on a copy: a rename the service refuses leaves the row's name as it was.
    const QString name = value.toString();
    auto changed = std::make_shared<Qorm::LogEntryData>(m_logEntry);
    changed->setName(name, true);
    Write write;
    write.accepted = true;
    write.send = [changed] { return QormAPI::updateLogEntry(*changed); };
    write.apply = [this, changed, name] {
        m_logEntry = *changed;
        announceRename(name);
    };
    return write;
}

// One item per asset, with that asset's own range; an entry without assets adds none.
QList<Qorm::Projects::FolderStructureItem> LogEntryItem::folderStructureEntries() const
{
    QList<Qorm::Projects::FolderStructureItem> items;
    for (const AssetEntry &asset : m_assets) {
        Qorm::Projects::FolderStructureItem item;
        item.clip = asset.clip;
        item.in = asset.timecodeStart();
        item.out = asset.timecodeEnd();
        items.append(item);
    }
    return items;
}

AssetEntry LogEntryItem::assetEntry() const
{
    // The first asset stands for the entry. Without one, an entry with no clip is built from the
    // log entry's own name, times and thumbnail.
    if (!m_assets.isEmpty())
        return m_assets.first();
    return AssetEntry(Qorm::ClipPtr(), m_logEntry.databaseEntryID(), m_logEntry.name(), m_logEntry.inTime(),
        m_logEntry.outTime(), m_logEntry.comment(), m_logEntry.thumbnailID());
}

QPixmap LogEntryItem::icon() const
{
    if (!m_iconCache.isNull() || m_logEntry.thumbnailID().isEmpty())
        return m_iconCache;
    QImage picture;
    if (!storedThumbnail(m_logEntry.thumbnailID(), &picture))
        return thumbnailPlaceholder();
    m_iconCache = bordered(MediaMetaData::Thumbnail::scaleForIcon(picture));
    // Drawn on the finished icon, after scaling and border, so the cached pixmap already includes
    // the handles.
    MediaMetaData::Thumbnail::addSubClipHandles(&m_iconCache, 1.0);
    return m_iconCache;
}

void LogEntryItem::rename(const QString &name)
{
    m_logEntry.setName(name, false);
}

// --- project clip

ClipEntryItem::ClipEntryItem(TreeItem *parent, const Qorm::ProjectEntryData &entry,
    const Qorm::ProjectClipEntryData &clipEntry, const Qorm::ClipPtr &clip)
    : EntryItemBase(parent, entry)
    , m_clipEntry(clipEntry)
    , m_clip(clip)
{
    // The slot is given by its text, so a changed name or parameter type still compiles and fails
    // only when the connection is made.
    if (m_clip)
        m_clip->connectValueChanged(this, SLOT(onClipChanged(Qorm::Field)));
}

Qt::ItemFlags ClipEntryItem::flags(int column) const
{
    return entryFlags(column);
}

QVariant ClipEntryItem::data(int column, int role) const
{
    if (column == 0 && role == Qt::ToolTipRole)
        return QStringLiteral("%1 - %2").arg(m_clipEntry.start().toString(Media::Timecode::FormatDisplay),
            m_clipEntry.end().toString(Media::Timecode::FormatDisplay));
    return EntryItemBase::data(column, role);
}

TreeItem::Write ClipEntryItem::dataWrite(int column, const QVariant &value, int role)
{
    if (column != 0)
        return EntryItemBase::dataWrite(column, value, role);
    const QString name = value.toString();
    Write write;
    write.accepted = true;
    // An unchanged name is accepted with nothing to send, apply or announce.
    if (name == m_clipEntry.name())
        return write;
    // A refused rename leaves the row, and announces nothing.
    auto changed = std::make_shared<Qorm::ProjectClipEntryData>(m_clipEntry);
    changed->setName(name);
    write.send = [changed] { return QormAPI::updateProjectClipEntry(*changed); };
    write.apply = [this, changed, name] {
        m_clipEntry = *changed;
        announceRename(name);
    };
    return write;
}

Qorm::Projects::FolderStructureItem ClipEntryItem::folderStructureEntry() const
{
    Qorm::Projects::FolderStructureItem item;
    item.name = m_clipEntry.name();
    item.clip = m_clip;
    item.in = m_clipEntry.start();
    item.out = m_clipEntry.end();
    return item;
}

AssetEntry ClipEntryItem::assetEntry() const
{
    // Starts from the whole clip, then narrows it to the range and name this entry stores.
    AssetEntry asset(m_clip);
    asset.inTime = m_clipEntry.start();
    asset.outTime = m_clipEntry.end();
    asset.name = m_clipEntry.name();
    return asset;
}

QPixmap ClipEntryItem::icon() const
{
    if (!m_iconCache.isNull())
        return m_iconCache;
    // The order of choice is the entry's own picture, its stored thumbnail, the clip's picture,
    // and last the icon of the file type.
    QImage picture = m_clipEntry.thumbnail();
    bool coming = false;
    // The entry's own picture, fetched off the GUI thread: the listing never waits for it. When
    // none came (the fetcher keeps that), the clip's stands in.
    if (picture.isNull() && !m_clipEntry.thumbnailID().isEmpty())
        coming = !storedThumbnail(m_clipEntry.thumbnailID(), &picture);
    // While the entry's own picture is coming the clip is not asked, since that would replace the
    // id storedThumbnail is waiting for.
    if (!coming && picture.isNull() && m_clip)
        coming = !assetPicture(*m_clip, &picture);
    QPixmap icon = picture.isNull() && m_clip ? MediaMetaData::Thumbnail::forFileType(m_clip->fileType())
                                              : MediaMetaData::Thumbnail::scaleForIcon(picture);
    icon = bordered(icon);
    // The status belongs to the clip, while the entry covers a range of it, so a range that is
    // online adds its own bits. Status 0 becomes 1; status 128 becomes 129 and then 385.
    int flags = m_clip ? m_clip->status() : 0;
    if (m_clip && m_clip->isPeriodOnline(Media::TimecodePeriod(m_clipEntry.start(), m_clipEntry.end()))) {
        flags |= 1;
        if (flags & 128)
            flags |= 256;
    }
    const QPixmap shown = MediaMetaData::Thumbnail::addStatusIcons(icon, flags, QColor(), false, false, 0);
    // Drawn afresh once the picture has come.
    if (!coming)
        m_iconCache = shown;
    return shown;
}

// The entry's own name comes first, then that of a valid clip; with neither the row has an empty
// name.
QString ClipEntryItem::name() const
{
    if (!m_clipEntry.name().isEmpty())
        return m_clipEntry.name();
    if (m_clip && m_clip->isValid())
        return m_clip->clipName(Qorm::Clip::UseFileName);
    return QString();
}

void ClipEntryItem::rename(const QString &name)
{
    m_clipEntry.setName(name);
    // Clears the mark of the name alone, so other unsent changes in the record keep theirs.
    m_clipEntry.clearDirty(Qorm::SequenceEntryName);
}

namespace {

// Names the fields after which a cached icon is redrawn. Other changes, and a missing or invalid
// asset, leave the row as it is.
bool dropsIcon(const Qorm::Asset *asset, Qorm::Field field)
{
    return asset && asset->isValid()
        && (field == Qorm::FieldThumbnail || field == Qorm::FieldValid || field == Qorm::FieldStatus);
}

} // namespace

void ClipEntryItem::onClipChanged(Qorm::Field field)
{
    if (!dropsIcon(m_clip.data(), field))
        return;
    // Emptied before changed is emitted, or a listener asking for the icon would get the old one
    // again.
    m_iconCache = QPixmap();
    emit changed();
}

// --- image and file

ImageEntryItem::ImageEntryItem(
    TreeItem *parent, const Qorm::ProjectEntryData &entry, const QExplicitlySharedDataPointer<Qorm::Image> &image)
    : EntryItemBase(parent, entry)
    , m_image(image)
{
    if (m_image)
        connect(m_image.data(), &Qorm::Asset::valueChanged, this, &ImageEntryItem::onImageChanged);
}

AssetEntry ImageEntryItem::assetEntry() const
{
    return AssetEntry(m_image);
}

QPixmap ImageEntryItem::icon() const
{
    if (!m_iconCache.isNull() || !m_image)
        return m_iconCache;
    QImage picture;
    const bool coming = !assetPicture(*m_image, &picture);
    // The file type's icon is shown both while the picture is coming and when there is none; it is
    // kept only in the second case.
    QPixmap icon = picture.isNull()
        ? MediaMetaData::Thumbnail::forFileType(m_image->fileLocationData().fileData().type())
        : MediaMetaData::Thumbnail::scaleForIcon(picture);
    const QPixmap shown
        = MediaMetaData::Thumbnail::addStatusIcons(bordered(icon), m_image->status(), QColor(), false, false, 0);
    // Drawn afresh once the picture has come.
    if (!coming)
        m_iconCache = shown;
    return shown;
}

QString ImageEntryItem::name() const
{
    return m_image ? m_image->displayName() : QString();
}

void ImageEntryItem::onImageChanged(Qorm::Field field)
{
    if (!dropsIcon(m_image.data(), field))
        return;
    m_iconCache = QPixmap();
    emit changed();
}

FileEntryItem::FileEntryItem(
    TreeItem *parent, const Qorm::ProjectEntryData &entry, const QExplicitlySharedDataPointer<Qorm::File> &file)
    : EntryItemBase(parent, entry)
    , m_file(file)
{
    if (m_file)
        connect(m_file.data(), &Qorm::Asset::valueChanged, this, &FileEntryItem::onFileChanged);
}

AssetEntry FileEntryItem::assetEntry() const
{
    return AssetEntry(m_file);
}

QPixmap FileEntryItem::icon() const
{
    if (!m_iconCache.isNull() || !m_file)
        return m_iconCache;
    // A file row asks for no picture: the type's icon is at hand, so the result is cached at the
    // first call.
    const QPixmap icon = MediaMetaData::Thumbnail::forFileType(m_file->fileLocationData().fileData().type());
    m_iconCache = MediaMetaData::Thumbnail::addStatusIcons(bordered(icon), m_file->status(), QColor(), false, false, 0);
    return m_iconCache;
}

QString FileEntryItem::name() const
{
    return m_file ? m_file->displayName() : QString();
}

void FileEntryItem::onFileChanged(Qorm::Field field)
{
    if (!dropsIcon(m_file.data(), field))
        return;
    m_iconCache = QPixmap();
    emit changed();
}

// --- lookups

ProjectItem *findProjectByName(TreeItem *from, const QString &name)
{
    // The comparison is exact, including case. Of projects with equal names the first in the tree
    // is returned.
    return findFirst<ProjectItem>(from, [&](ProjectItem *item) { return item->project().name() == name; });
}

ProjectItem *findProjectByID(TreeItem *from, int projectId)
{
    return findFirst<ProjectItem>(
        from, [&](ProjectItem *item) { return item->project().databaseProjectID() == projectId; });
}

// A sequence not stored yet has id -1, so a lookup makes sense only with a stored id. Rows without
// a sequence are passed over.
SequenceItem *findSequenceItem(TreeItem *from, int sequenceId)
{
    return findFirst<SequenceItem>(
        from, [&](SequenceItem *item) { return item->sequence() && item->sequence()->db_id() == sequenceId; });
}

FolderItem *findFolderItem(TreeItem *from, int folderId)
{
    return findFirst<FolderItem>(from, [&](FolderItem *item) { return item->folder().databaseFolderID() == folderId; });
}

// Compares the id held in the row, so an entry stored just now is not found until
// onSequenceValidChanged has filled its id in.
EntryItemBase *findEntryItem(TreeItem *from, int entryId)
{
    return findFirst<EntryItemBase>(
        from, [&](EntryItemBase *item) { return item->entry().databaseEntryID() == entryId; });
}

// Numbers are unique within the process, so a number taken from another model's tree gives null
// here.
TreeItem *findItemByNumber(TreeItem *from, int number)
{
    return findFirst<TreeItem>(from, [&](TreeItem *item) { return item->number() == number; });
}

} // namespace ProjectTree
