/*
 * Shows projects, folders and entries as a tree that is read from the metadata service level by
 * level, writes the user's changes back and follows those of other clients. Reads go through
 * beginLoad(), writes through startWrite(), and messages from the bus through handleMessage() to
 * the update methods. Most service calls run on background threads, and their answers look the row
 * up again before touching it, because rows can go or move in between. The state they share is the
 * item tree under rootItem and the records of which items are being read, written or could not be
 * read. Views stay in step through the begin, end and dataChanged calls around each change.
 */
#include "ui/projects/ProjectModel.h"

#include "LibraryLogging.h"

#include "database/core/DatabaseUtil.h"
#include "media/core/TimecodePeriod.h"
#include "model/browser/BrowserDragData.h"
#include "model/browser/MediaMetaDataModel.h"
#include "model/dragexport/DragUtil.h"
#include "model/logging/LogDragPayloads.h"
#include "model/projects/Projects.h"
#include "model/users/User.h"
#include "records/projects/SequenceData.h"
#include "services/messages/SystemMessageHandler.h"
#include "services/messages/SystemMessageHandlerInterface.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/QormAPI.h"
#include "ui/projects/ProjectTreeItems.h"
#include "ui/sequences/SequenceDrops.h"
#include "util/core/GrowingPause.h"
#include "util/core/RichText.h"
#include "util/http/Credentials.h"
#include "util/settings/Settings.h"
#include "util/thread/BackgroundCall.h"

#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <memory>

using namespace ProjectTree;

namespace {

// Sets the link to the parent and the parent's list together, and announces nothing: that is the
// caller's part. With three children, row 1 puts the item between the first and the second, while
// row 3 or more appends it.
void insertChild(TreeItem *parent, TreeItem *item, int row)
{
    item->setParentItem(parent);
    if (row >= parent->children().size())
        parent->children().append(item);
    else
        parent->children().insert(row, item);
}

// The service's records an entry's row is made from, besides the entry itself: read apart from
// the row, so that a folder's contents can be read on a background thread. The pictures are
// not among them: the rows fetch those as they are drawn.
struct EntryDetails
{
    // loadEntryDetails() fills what the entry's type needs; the other members stay as constructed.
    Qorm::ProjectClipEntryData clipEntry;
    Qorm::LogEntryData logEntry;
    QList<AssetEntry> assets;
    Qorm::SharedResourceData resource;
};

// Declared ahead because the methods of ProjectModelPrivate use it before its definition.
EntryDetails loadEntryDetails(const Qorm::ProjectEntryData &entry, const Credentials &credentials);

// One level of a project or folder, with the details of every entry in it.
struct FolderLoad
{
    QList<Qorm::ProjectEntryData> contents;
    // Keyed by the id of the project entry itself, not by that of the clip or log entry it holds.
    QHash<int, EntryDetails> details;
    // The contents could not be read (not: there are none), and why.
    bool failed = false;
    QString why;
    // This flag and the next choose the wording in contentsNotRead(); with neither set, the
    // service counts as not reached.
    bool refused = false;
    // The service answered with something other than the contents.
    bool answered = false;
};

// The contents of a project or folder: what the service answered, or why it could not be read.
FolderLoad readContents(int projectId, int folderId)
{
    // Runs on a worker for beginLoad() and on the calling thread for fetchNow(). The calls that
    // ask how the request went speak of the latest one, so no other request may come between it
    // and them.
    FolderLoad result;
    result.contents = QormAPI::client()->getProjectContentsAsListForFolder(projectId, folderId);
    // A project or folder the service does not know (any more) holds nothing: that is its answer.
    if (QormAPI::lastRequestFailed() && QormAPI::client_()->getHttpStatusCode() != 404) {
        // Whatever came before the failure is dropped, so that part of a listing is not taken for
        // the whole.
        result.contents.clear();
        result.failed = true;
        result.why = QormAPI::lastFailureText();
        result.refused = QormAPI::lastFailureWasRefusal();
        result.answered = QormAPI::lastFailureWasOtherAnswer();
    }
    return result;
}

// Read again after this pause, doubled after each failure up to the longest.
int firstRereadPause = 2000;
// In milliseconds: pauses of 2, 4, 8, 16 and 32 seconds, then 60. setRereadPauses() can replace
// both values; a model hands them to its timer when it is constructed.
int longestRereadPause = 60000;

} // namespace

// The model's state and its background work: the item tree, the reads and writes under way, and
// the queues of deletions and creations. It is a QObject child of the model and the context of the
// background calls.
class ProjectModel::ProjectModelPrivate : public QObject, public SystemMessageHandlerInterface
{
    Q_OBJECT
    Q_INTERFACES(SystemMessageHandlerInterface)

public:
    explicit ProjectModelPrivate(ProjectModel *owner)
        : QObject(owner)
        , rootItem(new ProjectsRootItem)
        , model(owner)
    {
        SystemMessageHandler::instance()->installMessageHandler(this);
        connect(reread.timer(), &QTimer::timeout, this, &ProjectModelPrivate::readUnreadAgain);
    }

    ~ProjectModelPrivate() override
    {
        // Taken off the bus first, so that no message reaches a tree that is being deleted.
        SystemMessageHandler::instance()->uninstallMessageHandler(this);
        delete rootItem;
    }

    bool handleMessage(const QString &name, const QVariant &value) override;
    // Takes the item's row out of the tree, announced; the caller deletes it.
    void unlink(TreeItem *item)
    {
        // The item must be in the tree. Its parent and row are read before the link is cut, since
        // neither could be found afterwards.
        TreeItem *parent = item->parentItem();
        const int row = item->row();
        model->beginRemoveRows(indexOf(parent), row, row);
        parent->children().removeAt(row);
        item->setParentItem(nullptr);
        model->endRemoveRows();
    }

    // An invalid index stands for the top level and gives the root, so the result is not null. The
    // index must be one of this model's, whose internal pointer is the item.
    TreeItem *itemOf(const QModelIndex &index) const
    {
        if (index.row() < 0 || index.column() < 0 || !index.model() || !index.internalPointer())
            return rootItem;
        return static_cast<TreeItem *>(index.internalPointer());
    }

    // The reverse of itemOf(): null and the root give the invalid index, which is Qt's sign for
    // the top level.
    QModelIndex indexOf(TreeItem *item, int column = 0) const
    {
        if (!item || item == rootItem)
            return QModelIndex();
        return model->createIndex(item->row(), column, item);
    }

    // With details, the entries' rows are made from them and nothing is asked of the service.
    void addWithChildren(
        const Qorm::ProjectEntryData &entry, bool notify, const QHash<int, EntryDetails> *details = nullptr)
    {
        // Adds the entry and then its children, since these look up their folder by id. A folder
        // added here is marked as not read, and rows are refused under such a folder; its contents
        // come when it is expanded.
        if (entry.isFolderEntry()) {
            model->addFolder(entry.folder(), notify, false);
        } else if (entry.entryType() != Qorm::EntryTypeNone && entry.entryType() != Qorm::EntryTypeUnknown) {
            // Without details, addEntry() reads them on a background thread and the row follows
            // later.
            if (!details)
                model->addEntry(entry, false, notify);
            else if (TreeItem *parent = entryParent(entry))
                insertEntry(parent, entry, details->value(entry.databaseEntryID()), notify);
        }
        for (const Qorm::ProjectEntryData &child : entry.children)
            addWithChildren(child, notify, details);
    }

    // The row an entry goes under, or null when it has no place (or was merged into its
    // sequence's row).
    TreeItem *entryParent(const Qorm::ProjectEntryData &entry);
    void insertEntry(TreeItem *parent, const Qorm::ProjectEntryData &entry, const EntryDetails &details, bool notify);
    // Reads the entry's records on a background thread, then inserts its row, announced, where
    // it then belongs (counted among the remote reads meanwhile).
    void readDetailsAndInsert(const Qorm::ProjectEntryData &entry);

    // The project's id and the folder's (-1 for the top) whose contents the item shows; false
    // for rows without contents.
    bool contentsOf(TreeItem *item, int &projectId, int &folderId) const;
    // Reads the item's contents on a background thread; the rows follow by queued call, unless
    // the item is gone or loading again by then.
    void beginLoad(TreeItem *item);
    bool inTree(TreeItem *item) const
    {
        // The climb from an unlinked item ends at null instead of the root. A QPointer alone would
        // not tell this, because an unlinked item still exists until it is deleted. A null item
        // gives false too.
        while (item && item != rootItem)
            item = item->parentItem();
        return item == rootItem;
    }

    void connectItem(TreeItem *item) { connect(item, &TreeItem::changed, model, &ProjectModel::onItemChanged); }

    // Columns 0 to 4 are all five of columnCount().
    void rowChanged(TreeItem *item) { emit model->dataChanged(indexOf(item, 0), indexOf(item, 4)); }

    // Puts the item back at its row under the parent, announced.
    void moveBack(TreeItem *item, TreeItem *parent, int row)
    {
        unlink(item);
        // The parent may have lost rows since the move. An old row of 5 under a parent that now
        // has 3 children becomes 3, the end.
        row = qBound(0, row, parent->children().size());
        model->beginInsertRows(indexOf(parent), row, row);
        insertChild(parent, item, row);
        model->endInsertRows();
    }

    // The folder record entries dropped on the item are placed under: the folder itself, or the
    // top of the project. Invalid (folder id -2) for anything else.
    bool destination(TreeItem *item, Qorm::FolderData &folder) const;

public slots:
    void importAAF();

public:
    // The hidden top of the tree, whose children are the projects. It has no index of its own.
    ProjectsRootItem *rootItem;
    ProjectModel *model;
    // Items whose contents are being read, with the number of the read they wait for.
    QHash<TreeItem *, quint64> loading;
    // Numbers the reads, starting at 1. An answer counts only while its number is still the one
    // recorded for the item.
    quint64 loads = 0;
    // Projects and folders whose contents could not be read, with what the user is told. They
    // keep what they show, present themselves as not read, and are read again after a pause
    // until the service answers.
    struct Unread
    {
        // Becomes null when the item is deleted, so a record that outlives its row does no harm.
        QPointer<TreeItem> item;
        QString text;
    };
    QList<Unread> unread;
    // One timer serves all the unread items: when it fires, readUnreadAgain() goes through the
    // whole list.
    Util::GrowingPause reread {firstRereadPause, longestRereadPause};
    bool isUnread(const TreeItem *item) const
    {
        return std::any_of(unread.cbegin(), unread.cend(), [item](const Unread &u) { return u.item == item; });
    }
    void contentsNotRead(TreeItem *item, const FolderLoad &result);
    void contentsRead(TreeItem *item);
    void readUnreadAgain();
    // Rows with a write under way, with the word their name shows meanwhile.
    QHash<TreeItem *, QString> writing;
    // Rows to delete one after another, each checked again at its turn; whether one is under way.
    struct Removal
    {
        // Follows the row while others are added or removed, and becomes invalid when the row
        // itself goes.
        QPersistentModelIndex index;
        bool onlyWhenEmpty;
    };
    QList<Removal> removals;
    bool removing = false;
    // Sends the write on a background thread with the row showing the word; on the answer the
    // change is applied, unless the row is gone, and then done(item or null, succeeded).
    void startWrite(
        TreeItem *item, const QString &word, const TreeItem::Write &write, std::function<void(TreeItem *, bool)> done);
    void removeNext();
    // Entries dropped into a project or folder, and rows moved by a drag, sent one after
    // another in the order of the drop; whether one is under way.
    QList<std::function<void()>> creations;
    bool creating = false;
    // Runs the job at once when none is under way. A job has to call createNext() at its end, also
    // when it gives up; otherwise the queue stands still and writesUnderWay() stays true.
    void queueCreation(std::function<void()> job)
    {
        creations.append(std::move(job));
        if (!creating)
            createNext();
    }
    void createNext()
    {
        creating = !creations.isEmpty();
        // The job is taken off the list before it runs, so one that calls createNext() right away
        // finds the job after it.
        if (creating)
            creations.takeFirst()();
    }
    // Creates the entry (and first its clip entry, when one is given) on a background thread,
    // after the creations before it; the row follows under the target, or its contents when
    // withContents and the target has not been read.
    void createEntry(TreeItem *target, const Qorm::ProjectEntryData &record,
        const std::shared_ptr<Qorm::ProjectClipEntryData> &clipEntry, bool withContents);
    // Records of other clients' additions still being read.
    int remoteReads = 0;
    // The caller lowers the counter first; the signal goes out when no other read is left.
    void remoteReadDone()
    {
        if (remoteReads == 0)
            emit model->remoteUpdatesSettled();
    }
    // The file and the project of a dropped AAF, kept from dropFile() until importAAF() runs from
    // the event loop.
    QString aafFile;
    Qorm::ProjectData aafProject;
    // After an import into the project: its rows already read are read again.
    void readAgain(int projectId);
};

namespace {

// One asset entry per chunk clip of the capture that the log entry's period overlaps; chunks
// lie end to end, one frame apart.
QList<AssetEntry> captureChunkEntries(const Qorm::LogEntryData &logEntry)
{
    QList<AssetEntry> assets;
    // The part of the capture that the log entry marks.
    const Media::TimecodePeriod wanted(logEntry.inTime(), logEntry.outTime());
    // The map puts the chunks in the order of their index, whatever order the service lists them
    // in.
    QMap<int, Qorm::ClipData> chunks;
    for (const Qorm::ClipData &clip : QormAPI::getCaptureClips(logEntry.captureID()))
        chunks.insert(clip.capture().chunkGroupIndex(), clip);
    Media::TimecodePeriod running;
    bool first = true;
    for (const Qorm::ClipData &clip : chunks) {
        const Media::TimecodePeriod own = clip.timecodePeriod();
        // The first chunk keeps its own timecode and the later ones are laid behind it. When the
        // first ends at frame 99 and totalFrames() of the second is 50, the second gets the period
        // from 100 to 150.
        if (first) {
            running = own;
            first = false;
        } else {
            const Media::Timecode start = running.end() + 1;
            running = Media::TimecodePeriod(start, start + int(own.totalFrames()));
        }
        const Media::TimecodePeriod overlap = running.intersect(wanted);
        // The chunk lies wholly outside the marked part.
        if (overlap.isNull())
            continue;
        // The clip is the chunk's and the range is the overlap; name, comment and picture come
        // from the log entry.
        AssetEntry asset(Qorm::Clip::getClip(clip), logEntry.databaseEntryID(), logEntry.name(), overlap.start(),
            overlap.end(), logEntry.comment(), logEntry.thumbnailID());
        qDebug() << "LogEntryItem - Asset" << asset.name << overlap.start().toString(Media::Timecode::FormatColon)
                 << overlap.end().toString(Media::Timecode::FormatColon);
        assets.append(asset);
    }
    return assets;
}

} // namespace

ProjectModel::ProjectModel(QObject *parent)
    : QAbstractItemModel(parent)
    , d(new ProjectModelPrivate(this))
{
}

ProjectModel::ProjectModel(const QList<Qorm::ProjectData> &projects, QObject *parent)
    : ProjectModel(parent)
{
    // The projects are taken as given, in their order and without the check for duplicates that
    // addProject() makes.
    for (const Qorm::ProjectData &project : projects)
        innerAddProject(project);
}

ProjectModel::~ProjectModel() = default;

void ProjectModel::innerAddProject(const Qorm::ProjectData &project)
{
    const int row = d->rootItem->children().size();
    beginInsertRows(QModelIndex(), row, row);
    auto *item = new ProjectItem(d->rootItem, project);
    d->rootItem->children().append(item);
    d->connectItem(item);
    endInsertRows();
    d->rowChanged(item);
}

void ProjectModel::addProject(const Qorm::ProjectData &project)
{
    // Compared by name: a project whose name is already shown is not added a second time.
    if (findProjectByName(d->rootItem, project.name()))
        return;
    innerAddProject(project);
}

namespace {

// By id where the record has one: a name may have changed, or be another project's by now.
ProjectItem *findProject(TreeItem *root, const Qorm::ProjectData &project)
{
    if (project.databaseProjectID() > 0)
        return findProjectByID(root, project.databaseProjectID());
    return findProjectByName(root, project.name());
}

} // namespace

void ProjectModel::removeProject(const Qorm::ProjectData &project)
{
    ProjectItem *item = findProject(d->rootItem, project);
    if (!item)
        return;
    const QModelIndex index = d->indexOf(item);
    // Goes through removeRows(), so the item and the service can refuse, and the row then stays.
    removeRows(index.row(), 1, index.parent());
}

void ProjectModel::updateProject(const Qorm::ProjectData &project)
{
    // Found by id and not by name, since the name may be what has changed. A project that is not
    // shown is ignored.
    ProjectItem *item = findProjectByID(d->rootItem, project.databaseProjectID());
    if (!item)
        return;
    item->project() = project;
    d->rowChanged(item);
}

QList<Qorm::ProjectData> ProjectModel::projects() const
{
    QList<Qorm::ProjectData> list;
    for (TreeItem *child : d->rootItem->children()) {
        if (auto *project = qobject_cast<ProjectItem *>(child))
            list.append(project->project());
    }
    return list;
}

QModelIndex ProjectModel::projectIndex(const Qorm::ProjectData &project) const
{
    // A project that is not in the tree gives the invalid index.
    return d->indexOf(findProject(d->rootItem, project));
}

Qorm::ProjectData ProjectModel::projectForIndex(const QModelIndex &index) const
{
    TreeItem *item = d->itemOf(index);
    // Climbs from an entry or a folder to its project. The result is made from the project's name
    // alone; projects() returns the full records.
    while (item && item->kind() != ProjectKind)
        item = item->parentItem();
    if (auto *project = qobject_cast<ProjectItem *>(item))
        return Qorm::ProjectData(project->project().name());
    return Qorm::ProjectData();
}

void ProjectModel::forceFetchMore(const QModelIndex &index)
{
    // Reads on the calling thread, also when a background read is under way or the last one
    // failed. Contents that were read are not read again.
    if (canFetchMore(index) || isLoading(index) || isUnread(index))
        fetchNow(index);
}

void ProjectModel::addEntryWithChildren(const Qorm::ProjectEntryData &entry)
{
    d->addWithChildren(entry, false);
}

void ProjectModel::addFolder(const Qorm::FolderData &folder, bool notify, bool fetched)
{
    qDebug() << "addFolder:" << folder.name() << folder.databaseFolderID() << "parent:" << folder.parentFolderID();
    ProjectItem *project = findProjectByID(d->rootItem, folder.projectID());
    // An unknown project or a folder already shown is passed over. A folder created here and then
    // announced on the bus therefore gets one row.
    if (!project || findFolderItem(project, folder.databaseFolderID()))
        return;
    TreeItem *parent = project;
    // A parent id of -1 means the top of the project.
    if (folder.parentFolderID() != -1)
        parent = findFolderItem(project, folder.parentFolderID());
    // A parent that has not been read shows the folder once it is. Adding it now would leave the
    // parent with just this one child.
    if (!parent || !parent->isFetched())
        return;
    // Folders stand before entries: the new one goes behind the last folder. Two folders and three
    // entries give row 2.
    int row = 0;
    for (int i = 0; i < parent->children().size(); ++i) {
        if (parent->children().at(i)->kind() == FolderKind)
            row = i + 1;
    }
    if (notify)
        beginInsertRows(d->indexOf(parent), row, row);
    auto *item = new FolderItem(parent, folder, fetched);
    insertChild(parent, item, row);
    d->connectItem(item);
    if (notify) {
        endInsertRows();
        d->rowChanged(item);
    }
}

// Neither flag is used: the row comes after a background read and is announced then. The place is
// looked up first to spare the read for an entry that has none, and again when the answer comes.
void ProjectModel::addEntry(const Qorm::ProjectEntryData &entry, bool, bool)
{
    if (d->entryParent(entry))
        d->readDetailsAndInsert(entry);
}

void ProjectModel::ProjectModelPrivate::readDetailsAndInsert(const Qorm::ProjectEntryData &entry)
{
    // The records on a background thread; the row finds its place again on the answer, so a
    // project or folder gone by then takes nothing. Views may have counted the rows meanwhile:
    // the row is announced.
    ++remoteReads;
    // Taken before the worker starts; the worker makes a client of its own with them.
    const Credentials credentials = User::current().credentials();
    Thread::runInBackground(
        this, [entry, credentials] { return loadEntryDetails(entry, credentials); },
        [this, entry](const EntryDetails &details) {
            --remoteReads;
            if (TreeItem *parent = entryParent(entry))
                insertEntry(parent, entry, details, true);
            remoteReadDone();
        });
}

// More than a lookup: when the entry's sequence is already shown, that row takes over the entry's
// record here. Null then means that there is nothing to insert.
TreeItem *ProjectModel::ProjectModelPrivate::entryParent(const Qorm::ProjectEntryData &entry)
{
    qDebug() << "addEntry:" << entry.entryType() << entry.databaseEntryID() << "parent:" << entry.parentFolderID();
    ProjectItem *project = findProjectByID(rootItem, entry.projectID());
    // The entry already has its row, for instance because it was created here before its message
    // came.
    if (!project || findEntryItem(project, entry.databaseEntryID()))
        return nullptr;
    if (entry.isSequenceEntry()) {
        // addSequence() may have made this row before the entry's id was known; with the record it
        // learns the id.
        if (SequenceItem *existing = findSequenceItem(project, entry.sequenceID())) {
            existing->setEntry(entry);
            return nullptr;
        }
    }
    // insertEntry() can make rows for just these types, and its default branch counts on the
    // others being stopped here.
    switch (entry.entryType()) {
    case Qorm::EntryTypeSequence:
    case Qorm::EntryTypeProjectClip:
    case Qorm::EntryTypeLogEntry:
    case Qorm::EntryTypeFile:
    case Qorm::EntryTypeImage:
    case Qorm::EntryTypeSharedResource:
        break;
    default:
        qCWarning(lcLibrary) << "project entry type not supported";
        return nullptr;
    }
    TreeItem *parent = project;
    if (entry.parentFolderID() != -1)
        parent = findFolderItem(project, entry.parentFolderID());
    // Either the folder is not in the tree, or it has not been read and will bring the entry when
    // it is.
    if (!parent || !parent->isFetched())
        return nullptr;
    return parent;
}

namespace {

// Makes the requests that an entry's row depends on, on the thread it is called from. Sequences,
// files and images need none here: insertEntry() asks for their records asynchronously.
EntryDetails loadEntryDetails(const Qorm::ProjectEntryData &entry, const Credentials &credentials)
{
    EntryDetails details;
    switch (entry.entryType()) {
    case Qorm::EntryTypeProjectClip:
        // Its picture is the row's to fetch, on the picture pool when it is drawn: the listing
        // never waits on the files service.
        details.clipEntry = QormAPI::getProjectClipEntry(entry.databaseEntryIDOfContainedItem());
        break;
    case Qorm::EntryTypeLogEntry:
        details.logEntry = QormAPI::getLogEntry(entry.databaseEntryIDOfContainedItem(), false);
        // A log entry stored without a capture has capture id 0: there are no chunks to ask for.
        if (details.logEntry.captureID() >= 1)
            details.assets = captureChunkEntries(details.logEntry);
        break;
    case Qorm::EntryTypeSharedResource: {
        // Shared resources are read with a client made here from the given credentials, instead of
        // the common one.
        Metadata::JSONClient client(credentials);
        details.resource = client.getSharedResource(entry.sharedResourceID());
        break;
    }
    default:
        break;
    }
    return details;
}

// Goes through the entry and everything below it. Folders have no details themselves, and an entry
// that occurs twice is read once.
void loadDetailsOf(const Qorm::ProjectEntryData &entry, const Credentials &credentials, FolderLoad &load)
{
    if (!entry.isFolderEntry() && entry.entryType() != Qorm::EntryTypeNone
        && entry.entryType() != Qorm::EntryTypeUnknown && !load.details.contains(entry.databaseEntryID()))
        load.details.insert(entry.databaseEntryID(), loadEntryDetails(entry, credentials));
    for (const Qorm::ProjectEntryData &child : entry.children)
        loadDetailsOf(child, credentials, load);
}

} // namespace

// Makes the item for the entry's type and appends it. The entry must have passed entryParent(),
// which finds the parent and stops duplicates and other types.
void ProjectModel::ProjectModelPrivate::insertEntry(
    TreeItem *parent, const Qorm::ProjectEntryData &entry, const EntryDetails &details, bool notify)
{
    const int row = parent->children().size();
    if (notify)
        model->beginInsertRows(indexOf(parent), row, row);
    // The item keeps the record without its children, which get rows of their own.
    Qorm::ProjectEntryData copy = entry;
    copy.children.clear();
    EntryItemBase *item = nullptr;
    switch (entry.entryType()) {
    case Qorm::EntryTypeSequence:
        // Asked for asynchronously, as are the clip, file and image below, so that the GUI thread
        // does not wait for the service.
        item = new SequenceItem(
            parent, copy, Qorm::Sequence::getSequence(entry.sequenceID(), Qorm::Asset::Asynchronous));
        break;
    case Qorm::EntryTypeProjectClip: {
        Qorm::ClipPtr clip = Qorm::Clip::getClip(details.clipEntry.clipID(), Qorm::Asset::Asynchronous);
        if (clip)
            clip->refresh(false);
        item = new ClipEntryItem(parent, copy, details.clipEntry, clip);
        break;
    }
    case Qorm::EntryTypeLogEntry:
        item = new LogEntryItem(parent, copy, details.logEntry, details.assets);
        break;
    case Qorm::EntryTypeFile:
        item = new FileEntryItem(parent, copy, Qorm::File::getFile(entry.fileID(), Qorm::Asset::Asynchronous));
        break;
    case Qorm::EntryTypeImage:
        item = new ImageEntryItem(parent, copy, Qorm::Image::getImage(entry.imageID(), Qorm::Asset::Asynchronous));
        break;
    default:
        // What is left is a shared resource, since entryParent() lets no other type through.
        item = new SharedResouceItem(parent, copy, details.resource);
        break;
    }
    insertChild(parent, item, row);
    connectItem(item);
    if (notify) {
        model->endInsertRows();
        rowChanged(item);
    }
}

AssetEntry ProjectModel::entry(const QModelIndex &index) const
{
    return d->itemOf(index)->assetEntry();
}

QList<AssetEntry> ProjectModel::entries(const QModelIndex &index) const
{
    return d->itemOf(index)->assetEntries();
}

int ProjectModel::itemType(const QModelIndex &index) const
{
    return d->itemOf(index)->kind();
}

Qorm::Projects::FolderStructure ProjectModel::itemContents(const QModelIndex &index) const
{
    TreeItem *item = d->itemOf(index);
    // A project or folder returns its whole structure and an entry just its own items. The top
    // level gives an empty one.
    if (item->kind() == ProjectKind || item->kind() == FolderKind)
        return item->folderStructure();
    Qorm::Projects::FolderStructure structure;
    if (item->kind() == EntryKind)
        structure.items = item->folderStructureEntries();
    return structure;
}

QModelIndex ProjectModel::findEntry(const AssetEntry &entry) const
{
    ProjectItem *project = findProjectByID(d->rootItem, entry.projectID);
    // Only sequences can be found this way; an entry without one gives the invalid index.
    if (!project || !entry.sequence)
        return QModelIndex();
    return d->indexOf(findSequenceItem(project, entry.sequence->db_id()));
}

bool ProjectModel::isReadOnly(const QModelIndex &index) const
{
    return d->itemOf(index)->isReadOnly();
}

namespace {

// Decides whether the filter keeps a row. A project or folder stays when its name matches or when
// something below it stays; an entry needs a matching name and its kind switched on. With the text
// "news", a folder Archive is kept for a sequence "Evening News" inside it. Rows that have not
// been read do not count.
bool shown(TreeItem *item, const QString &text, bool sequences, bool clips, bool files)
{
    const bool matches = text.isEmpty() || item->name().contains(text, Qt::CaseInsensitive);
    switch (item->kind()) {
    case ProjectKind:
    case FolderKind:
        if (matches)
            return true;
        for (TreeItem *child : item->children()) {
            if (shown(child, text, sequences, clips, files))
                return true;
        }
        return false;
    case EntryKind: {
        const AssetEntry asset = item->assetEntry();
        if (asset.hasValidSequence() && sequences && matches)
            return true;
        if ((asset.hasValidClip() || asset.hasValidLogEntry()) && clips && matches)
            return true;
        if ((asset.hasValidImage() || asset.hasValidFile()) && files && matches)
            return true;
        // A shared resource stays whatever the text and the switches say.
        return item->isSharedResource();
    }
    default:
        return false;
    }
}

} // namespace

bool ProjectModel::shouldDisplay(
    const QModelIndex &index, const QString &text, const bool &sequences, const bool &clips, const bool &files) const
{
    return shown(d->itemOf(index), text, sequences, clips, files);
}

QModelIndex ProjectModel::index(int row, int column, const QModelIndex &parent) const
{
    // Rows hang under column 0 only, as rowCount() and hasChildren() also have it.
    if (parent.isValid() && parent.column() != 0)
        return QModelIndex();
    if (column < 0 || column >= 5)
        return QModelIndex();
    TreeItem *item = d->itemOf(parent);
    if (row < 0 || row >= item->children().size() || !item->children().at(row))
        return QModelIndex();
    // The item travels in the index's internal pointer, from which itemOf() gets it back.
    return createIndex(row, column, item->children().at(row));
}

QModelIndex ProjectModel::parent(const QModelIndex &index) const
{
    if (!index.isValid())
        return QModelIndex();
    TreeItem *parent = d->itemOf(index)->parentItem();
    // Projects are the top level, so their parent is the invalid index and not one of the root.
    if (!parent || parent == d->rootItem)
        return QModelIndex();
    return d->indexOf(parent);
}

int ProjectModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return d->itemOf(parent)->children().size();
}

int ProjectModel::columnCount(const QModelIndex &) const
{
    return 5;
}

bool ProjectModel::hasChildren(const QModelIndex &parent) const
{
    // Only column 0 holds rows: index() gives none under another column.
    if (parent.isValid() && parent.column() != 0)
        return false;
    // Contents not read yet count as children, so that a view offers to expand the row, which
    // leads to fetchMore().
    TreeItem *item = d->itemOf(parent);
    // Contents that could not be read are not known to be none.
    return !item->children().isEmpty() || !item->isFetched() || d->isUnread(item);
}

QVariant ProjectModel::data(const QModelIndex &index, int role) const
{
    if (index.column() >= columnCount() || !index.internalPointer())
        return QVariant();
    TreeItem *item = d->itemOf(index);
    if (role == IsFolderRole)
        return bool(qobject_cast<FolderItem *>(item));
    // The states are tested in this order: loading, not read, writing. An item that failed and is
    // being read again therefore shows "News (loading…)" rather than the failure.
    if (role == Qt::DisplayRole && index.column() == 0 && d->loading.contains(item))
        return tr("%1 (loading…)").arg(item->data(0, role).toString());
    if (index.column() == 0 && d->isUnread(item)) {
        if (role == Qt::DisplayRole)
            return tr("%1 (could not be read)").arg(item->data(0, role).toString());
        if (role == Qt::ToolTipRole) {
            for (const ProjectModelPrivate::Unread &u : qAsConst(d->unread)) {
                // It names the project or folder and quotes the service: shown as written.
                if (u.item == item)
                    return RichText::fromPlain(u.text);
            }
        }
    }
    if (role == Qt::DisplayRole && index.column() == 0 && d->writing.contains(item))
        return QStringLiteral("%1 (%2)").arg(item->data(0, role).toString(), d->writing.value(item));
    return item->data(index.column(), role);
}

// True means that the change was accepted, not yet that it is stored. writeFinished() reports the
// outcome.
bool ProjectModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    // A cleared value (what a view writes over rows it thinks a drag moved away) or a blank name
    // would go to the service as a rename to nothing.
    if (!value.isValid() || (index.column() == 0 && value.toString().trimmed().isEmpty()))
        return false;
    TreeItem *item = d->itemOf(index);
    // One write at a time on a row.
    if (d->writing.contains(item))
        return false;
    // The item describes the change without making it: whether it is accepted, what to send from a
    // worker, and what to apply here afterwards.
    const TreeItem::Write write = item->dataWrite(index.column(), value, role);
    if (!write.accepted)
        return false;
    const int column = index.column();
    // Nothing to send: the change concerns this client alone and is made at once.
    if (!write.send) {
        if (write.apply)
            write.apply();
        emit dataChanged(index, index);
        return true;
    }
    // The change is sent on a background thread; the row keeps its value until the service
    // has taken it, and keeps it for good when the service refuses.
    d->startWrite(item, tr("saving…"), write, [this, column](TreeItem *written, bool succeeded) {
        // The index is made anew from the item, because rows may have moved while the service was
        // answering.
        if (written && succeeded) {
            const QModelIndex cell = d->indexOf(written, column);
            emit dataChanged(cell, cell);
        }
    });
    return true;
}

void ProjectModel::ProjectModelPrivate::startWrite(
    TreeItem *item, const QString &word, const TreeItem::Write &write, std::function<void(TreeItem *, bool)> done)
{
    // Recorded before the row is announced as changed, so that data() already adds the word when
    // the view asks again.
    writing.insert(item, word);
    rowChanged(item);
    // Tells in the answer whether the item still exists. The plain pointer captured next to it
    // serves as the key for the writing record, which has to go even when the item is gone.
    QPointer<TreeItem> target(item);
    Thread::runInBackground(this, write.send, [this, target, item, apply = write.apply, done](bool succeeded) {
        // Released before anything else, so that the row is repainted without the word and done()
        // may start another write on it.
        writing.remove(item);
        // The item may have been deleted, or taken out of the tree, while the service was
        // answering.
        TreeItem *alive = target && inTree(target.data()) ? target.data() : nullptr;
        if (alive) {
            if (succeeded && apply)
                apply();
            if (!succeeded)
                qCWarning(lcLibrary) << "ProjectModel: the service refused the change of" << alive->name();
            rowChanged(alive);
        }
        // Carries the invalid index and false when the row is gone.
        emit model->writeFinished(indexOf(alive), alive && succeeded);
        // Called last and in every outcome: the queues of deletions and creations move on from
        // here, and done() may delete the item.
        done(alive, succeeded);
    });
}

// Puts the row in the queue that removeNext() works off, one request at a time. Unlike
// removeRows(), it does not wait for the service.
void ProjectModel::removeLater(const QModelIndex &index, bool onlyWhenEmpty)
{
    if (!index.isValid() || index.model() != this)
        return;
    // A row with a change or deletion under way, or one waiting its turn, takes no second.
    const QModelIndex row = index.siblingAtColumn(0);
    if (d->writing.contains(d->itemOf(row)))
        return;
    // Asking twice for the same row, or for two cells of one row, gives one deletion.
    for (const ProjectModelPrivate::Removal &waiting : qAsConst(d->removals)) {
        if (waiting.index == row)
            return;
    }
    d->removals.append({QPersistentModelIndex(row), onlyWhenEmpty});
    if (!d->removing)
        d->removeNext();
}

bool ProjectModel::writesUnderWay() const
{
    // The queues count as well as the request now running, so the answer is false only once
    // everything asked for has been sent and answered.
    return !d->writing.isEmpty() || d->removing || !d->removals.isEmpty() || d->creating;
}

void ProjectModel::ProjectModelPrivate::createEntry(TreeItem *target, const Qorm::ProjectEntryData &record,
    const std::shared_ptr<Qorm::ProjectClipEntryData> &clipEntry, bool withContents)
{
    // The job may wait behind others, and the target may be deleted before its turn.
    QPointer<TreeItem> place(target);
    queueCreation([this, place, record, clipEntry, withContents] {
        // The target is gone: nothing is created, but the turn is passed on.
        if (!place || !inTree(place.data())) {
            createNext();
            return;
        }
        // Noted before the worker starts: the details are read just for a target whose rows are
        // known.
        const bool fetched = place->isFetched();
        // Shared between the worker, which writes ids and records into it, and the answer, which
        // reads them.
        auto stored = std::make_shared<Qorm::ProjectEntryData>(record);
        auto details = std::make_shared<EntryDetails>();
        const Credentials credentials = User::current().credentials();
        TreeItem::Write write;
        write.accepted = true;
        write.send = [stored, clipEntry, details, fetched, credentials] {
            if (clipEntry) {
                // The clip entry comes first, because the project entry has to carry its id.
                if (!QormAPI::createProjectClipEntry(*clipEntry))
                    return false;
                stored->setClipEntryID(clipEntry->databaseEntryID());
            }
            if (stored->entryType() == Qorm::EntryTypeNone || !QormAPI::createProjectEntry(*stored)) {
                // A clip entry no project entry names would stay on the service for good.
                if (clipEntry && !QormAPI::deleteProjectClipEntry(*clipEntry))
                    qCWarning(lcLibrary) << "ProjectModel::dropEntry: the unused clip entry could not be deleted";
                return false;
            }
            // The new row needs the same records as one from a listing. For a target that has not
            // been read they come with its contents.
            if (fetched)
                *details = loadEntryDetails(*stored, credentials);
            return true;
        };
        startWrite(place.data(), tr("adding…"), write,
            [this, stored, details, fetched, withContents](TreeItem *alive, bool created) {
                if (alive && created) {
                    // The row is inserted when the target was read before the request and still
                    // is. A target that has not been read is read now if withContents is set, and
                    // then brings the new entry along; otherwise it stays as it is.
                    if (fetched && alive->isFetched()) {
                        // Asked again, because the bus may have brought the same entry while the
                        // details were being read.
                        if (TreeItem *parent = entryParent(*stored))
                            insertEntry(parent, *stored, *details, true);
                    } else if (withContents && !alive->isFetched()) {
                        beginLoad(alive);
                    }
                }
                // Passed on after a refusal too, or the rest of the drop would stay unsent.
                createNext();
            });
    });
}

bool ProjectModel::isWriting(const QModelIndex &index) const
{
    return d->writing.contains(d->itemOf(index));
}

// Works off the queue until a deletion needs the service, sends that one and returns; its answer
// calls this again. Rows that can go without a request are taken out within the loop.
void ProjectModel::ProjectModelPrivate::removeNext()
{
    removing = false;
    while (!removals.isEmpty()) {
        const Removal next = removals.takeFirst();
        // The row went away while it waited, for instance together with its folder.
        if (!next.index.isValid())
            continue;
        const QModelIndex index = next.index;
        TreeItem *item = itemOf(index);
        // Tested at the row's turn, since deletions before it may have emptied the folder.
        // hasChildren() is also true for a folder that has not been read, so such a folder is
        // kept.
        if (next.onlyWhenEmpty && model->hasChildren(index)) {
            qDebug() << "folder still has children:" << index.data().toString();
            continue;
        }
        // The row may have started a write, or have become locked, since it was put in the queue.
        if (writing.contains(item) || !item->canRemove())
            continue;
        const TreeItem::Write write = item->removal();
        if (!write.accepted)
            continue;
        if (!write.send) {
            if (write.apply)
                write.apply();
            unlink(item);
            delete item;
            continue;
        }
        // Set before the request goes out, so that removeLater() just adds to the queue from now
        // on.
        removing = true;
        qDebug() << "removing row" << index.row() << index.data().toString();
        startWrite(item, tr("deleting…"), write, [this](TreeItem *removed, bool succeeded) {
            // A row the service refused to delete stays.
            if (removed && succeeded) {
                // Taken out with its announcement first and deleted afterwards, so that no view
                // holds an index of a deleted item.
                unlink(removed);
                delete removed;
            }
            removeNext();
        });
        return;
    }
}

QVariant ProjectModel::headerData(int, Qt::Orientation, int) const
{
    return QVariant();
}

bool ProjectModel::insertRows(int, int, const QModelIndex &)
{
    return false;
}

// Deletes one row on the calling thread and waits for the service's answer, in contrast to
// removeLater().
bool ProjectModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (count != 1) {
        qDebug() << "ProjectModel::removeRows: multi row removal not currently supported";
        return false;
    }
    TreeItem *parentItem = d->itemOf(parent);
    if (row < 0 || row >= parentItem->children().size())
        return false;
    TreeItem *child = parentItem->children().at(row);
    if (!child->canRemove())
        return false;
    // The service is asked first: a row it refuses to delete stays in the tree.
    if (!child->removeFromServer())
        return false;
    // Announced only after the service has agreed, because a removal that views were told of
    // cannot be called off.
    beginRemoveRows(parent, row, row);
    parentItem->children().removeAt(row);
    delete child;
    endRemoveRows();
    return true;
}

bool ProjectModel::ProjectModelPrivate::contentsOf(TreeItem *item, int &projectId, int &folderId) const
{
    if (auto *folder = qobject_cast<FolderItem *>(item)) {
        // The service is asked by project and folder together, so the folder's project is looked
        // up above it.
        auto *project = qobject_cast<ProjectItem *>(folder->ancestorOfKind(ProjectKind));
        projectId = project ? project->project().databaseProjectID() : -1;
        folderId = folder->folder().databaseFolderID();
        return true;
    }
    if (auto *project = qobject_cast<ProjectItem *>(item)) {
        projectId = project->project().databaseProjectID();
        folderId = -1;
        return true;
    }
    return false;
}

// Reads in three steps: the item is marked as loading, a worker reads the listing with its
// details, and the answer adds the rows. An item already being read is left alone, and so is one
// without contents.
void ProjectModel::ProjectModelPrivate::beginLoad(TreeItem *item)
{
    int projectId = -1;
    int folderId = -1;
    if (loading.contains(item) || !contentsOf(item, projectId, folderId))
        return;
    qDebug() << "Fetch more:" << projectId << folderId;
    // Set before the answer comes. canFetchMore() then stops views from asking again, and
    // addFolder() and entryParent() accept rows under the item.
    item->setFetched(true);
    const quint64 load = ++loads;
    // The number tells this read from a later one for the same item.
    loading.insert(item, load);
    const QModelIndex index = indexOf(item);
    emit model->dataChanged(index, index);
    emit model->loadingChanged(index, true);
    QPointer<TreeItem> target(item);
    const Credentials credentials = User::current().credentials();
    Thread::runInBackground(
        this,
        [projectId, folderId, credentials] {
            FolderLoad result = readContents(projectId, folderId);
            // The details are read on the worker too, so the answer can make its rows without
            // asking the service for them.
            for (const Qorm::ProjectEntryData &entry : result.contents)
                loadDetailsOf(entry, credentials, result);
            return result;
        },
        [this, target, item, load](const FolderLoad &result) {
            // When read 4 has been replaced by read 5, the record holds 5 and the answer of 4 is
            // dropped. After fetchNow() there is no record, value() gives 0, and no read has that
            // number.
            if (loading.value(item) != load)
                return; // read again since
            loading.remove(item);
            // The row went away: nothing to add to.
            if (!target || !inTree(target.data()))
                return;
            if (result.failed) {
                // The rows already shown stay, and the item is put down to be read again.
                contentsNotRead(target.data(), result);
                const QModelIndex index = indexOf(target.data());
                emit model->dataChanged(index, index);
                emit model->loadingChanged(index, false);
                return;
            }
            contentsRead(target.data());
            qDebug() << "  items:" << result.contents.size();
            // Each addition is announced: views and proxies that already counted the rows
            // follow it.
            for (const Qorm::ProjectEntryData &entry : result.contents)
                addWithChildren(entry, true, &result.details);
            // Made anew after the rows went in, since the item's own row may have changed during
            // the read.
            const QModelIndex index = indexOf(target.data());
            emit model->dataChanged(index, index);
            emit model->loadingChanged(index, false);
        });
}

void ProjectModel::fetchMore(const QModelIndex &parent)
{
    // Returns before the rows are there; loadingChanged() tells when the read ends.
    d->beginLoad(d->itemOf(parent));
}

bool ProjectModel::isLoading(const QModelIndex &index) const
{
    return d->loading.contains(d->itemOf(index));
}

bool ProjectModel::loadsUnderWay() const
{
    // Covers the contents being read and the records of other clients' additions.
    return !d->loading.isEmpty() || d->remoteReads > 0;
}

// The same read as beginLoad(), but on the calling thread: when it returns, the rows are in the
// tree or the failure is recorded.
void ProjectModel::fetchNow(const QModelIndex &parent)
{
    TreeItem *item = d->itemOf(parent);
    int projectId = -1;
    int folderId = -1;
    if (!d->contentsOf(item, projectId, folderId))
        return;
    // A read in flight for the item is superseded by this one.
    d->loading.remove(item);
    item->setFetched(true);
    FolderLoad result = readContents(projectId, folderId);
    // The item still counts as fetched, so views do not ask again by themselves; the timer does.
    if (result.failed) {
        d->contentsNotRead(item, result);
        d->rowChanged(item);
        return;
    }
    const Credentials credentials = User::current().credentials();
    for (const Qorm::ProjectEntryData &entry : result.contents)
        loadDetailsOf(entry, credentials, result);
    d->contentsRead(item);
    for (const Qorm::ProjectEntryData &entry : result.contents)
        d->addWithChildren(entry, true, &result.details);
}

void ProjectModel::ProjectModelPrivate::contentsNotRead(TreeItem *item, const FolderLoad &result)
{
    const QString name = item->name();
    QString text;
    // Three wordings for three causes: the service refused, it answered something else, or it was
    // not reached.
    if (result.refused)
        text = ProjectModel::tr("The contents of %1 could not be read: the metadata service refused them (%2). They "
                                "are read again once it answers.");
    else if (result.answered)
        text = ProjectModel::tr(
            "The contents of %1 could not be read: %2. They are read again once the service gives them.");
    else
        text = ProjectModel::tr("The contents of %1 could not be read: the metadata service cannot be reached (%2). "
                                "They are read again once it answers.");
    // Both places are filled in one call, so a %2 inside a project's name is not taken for a place
    // to fill.
    text = text.arg(name, result.why);
    qCWarning(lcLibrary).noquote() << text;
    // An item has one record: a further failure just replaces its text.
    auto found = std::find_if(unread.begin(), unread.end(), [item](const Unread &u) { return u.item == item; });
    if (found != unread.end())
        found->text = text;
    else
        unread.append({item, text});
    // A pause already under way is left as it is and covers this item as well.
    reread.startUnlessWaiting();
    emit model->readFailuresChanged();
}

void ProjectModel::ProjectModelPrivate::contentsRead(TreeItem *item)
{
    const int before = unread.size();
    unread.erase(
        std::remove_if(unread.begin(), unread.end(), [item](const Unread &u) { return u.item == item; }), unread.end());
    // Once nothing is left unread, the next failure begins with the short pause again.
    if (unread.isEmpty())
        reread.reset();
    if (unread.size() != before)
        emit model->readFailuresChanged();
}

// Runs when the pause is over. An item keeps its record until contentsRead() takes it off; a
// further failure goes through contentsNotRead(), which starts the next pause.
void ProjectModel::ProjectModelPrivate::readUnreadAgain()
{
    QList<TreeItem *> again;
    for (const Unread &u : qAsConst(unread)) {
        if (u.item && inTree(u.item.data()))
            again << u.item.data();
    }
    // Rows gone meanwhile are read no more.
    const int before = unread.size();
    unread.erase(std::remove_if(unread.begin(), unread.end(),
                     [&again](const Unread &u) { return !u.item || !again.contains(u.item.data()); }),
        unread.end());
    if (unread.size() != before)
        emit model->readFailuresChanged();
    // An item that is being read at this moment is passed over by beginLoad().
    for (TreeItem *item : qAsConst(again))
        beginLoad(item);
}

QStringList ProjectModel::readFailures() const
{
    QStringList texts;
    for (const ProjectModelPrivate::Unread &u : qAsConst(d->unread)) {
        // An item that was deleted or taken out of the tree may still have its record until the
        // next pause ends; it is left out here.
        if (u.item && d->inTree(u.item.data()))
            texts << u.text;
    }
    return texts;
}

bool ProjectModel::isUnread(const QModelIndex &index) const
{
    return d->isUnread(d->itemOf(index));
}

void ProjectModel::setRereadPauses(int firstMs, int longestMs)
{
    // Neither pause is negative, and the longest is not shorter than the first: 500 and 100 become
    // 500 and 500. Models that exist already have their timers and are not changed.
    firstRereadPause = qMax(0, firstMs);
    longestRereadPause = qMax(firstRereadPause, longestMs);
}

bool ProjectModel::canFetchMore(const QModelIndex &parent) const
{
    TreeItem *item = d->itemOf(parent);
    // False also for an item whose read failed, since it counts as fetched; forceFetchMore() or
    // the timer reads it again.
    return item && !item->isFetched();
}

Qt::ItemFlags ProjectModel::flags(const QModelIndex &index) const
{
    if (index.model() && index.row() >= 0 && index.column() >= 0)
        return d->itemOf(index)->flags(index.column());
    return QAbstractItemModel::flags(index);
}

void ProjectModel::onItemChanged()
{
    // The item is found as the sender of the signal, so this does nothing when it is called
    // directly.
    auto *item = qobject_cast<TreeItem *>(sender());
    if (!item)
        return;
    qDebug() << "ProjectModel::onItemChanged";
    d->rowChanged(item);
}

// --- creations

namespace {

// Null for the top level, which lies under no project, and for a null item.
ProjectItem *projectAtOrAbove(TreeItem *item)
{
    while (item && item->kind() != ProjectKind)
        item = item->parentItem();
    return qobject_cast<ProjectItem *>(item);
}

} // namespace

// True means that the request was sent. The row appears once the service has created the folder.
bool ProjectModel::createFolder(const QModelIndex &index)
{
    TreeItem *item = d->itemOf(index);
    ProjectItem *project = projectAtOrAbove(item);
    if (!item || !project)
        return false;
    Qorm::FolderData folder;
    folder.setName(tr("Untitled"));
    folder.setProjectID(project->project().databaseProjectID());
    auto *parentFolder = qobject_cast<FolderItem *>(item);
    // On a folder the new one goes inside it; on another row it goes to the top of the project,
    // which is -1.
    folder.setParentFolderID(parentFolder ? parentFolder->folder().databaseFolderID() : -1);
    if (d->writing.contains(item))
        return false;
    // Created on a background thread, the row it goes under reading "(adding…)" meanwhile; the
    // new row follows, or the contents of a row not read yet.
    auto record = std::make_shared<Qorm::FolderData>(folder);
    TreeItem::Write write;
    write.accepted = true;
    write.send = [record] { return QormAPI::createProjectFolder(*record); };
    // startWrite() calls this only after success and while the row is still in the tree, so the
    // plain item pointer is good here.
    write.apply = [this, item, record] {
        // The new folder is added as already read, since it has nothing in it yet.
        if (item->isFetched())
            addFolder(*record, true, true);
        else
            d->beginLoad(item);
    };
    d->startWrite(item, tr("adding…"), write, [](TreeItem *, bool) {});
    return true;
}

bool ProjectModel::removeFolder(const QModelIndex &index)
{
    return removeRows(index.row(), 1, index.parent());
}

// When this returns true, done() is called once the outcome is known, with the new row's index or
// with the invalid one. When it returns false, nothing was sent and done() is not called.
bool ProjectModel::createSequence(const QModelIndex &index, std::function<void(const QModelIndex &)> done)
{
    TreeItem *item = d->itemOf(index);
    ProjectItem *project = projectAtOrAbove(item);
    if (!project || d->writing.contains(item))
        return false;
    Qorm::SequenceData sequence;
    sequence.setName(QStringLiteral("New Sequence"));
    sequence.setProjectID(project->project().databaseProjectID());
    auto *folder = qobject_cast<FolderItem *>(item);
    const int folderId = folder ? folder->folder().databaseFolderID() : -1;
    // Created, and for a row already read the new entry's holders read too, on a background
    // thread, the row it goes under reading "(adding…)" meanwhile.
    const bool fetched = item->isFetched();
    auto record = std::make_shared<Qorm::SequenceData>(sequence);
    // The project entries that hold the new sequence. addSequence() takes the row's entry id from
    // the first of them.
    auto holders = std::make_shared<QList<Qorm::ProjectEntryData>>();
    TreeItem::Write write;
    write.accepted = true;
    write.send = [record, holders, folderId, fetched] {
        if (!QormAPI::client()->createSequence(*record, folderId)) {
            qCWarning(lcLibrary) << "Failed to create new sequence";
            return false;
        }
        if (fetched)
            *holders = QormAPI::getSequenceProjectEntries(record->sequenceID());
        return true;
    };
    d->startWrite(item, tr("adding…"), write, [this, record, holders, fetched, done](TreeItem *parent, bool created) {
        if (!parent || !created) {
            if (done)
                done(QModelIndex());
            return;
        }
        const int id = record->sequenceID();
        const QModelIndex parentIndex = d->indexOf(parent);
        // The row was read before the request and still is: the sequence is added to it directly.
        if (fetched && parent->isFetched()) {
            const QModelIndex row = addSequence(
                parentIndex, Qorm::SequencePtr(new Qorm::Sequence(Qorm::Sequence::SEQUENCE_DATABASE, id)), *holders);
            if (done)
                done(row);
            return;
        }
        // The row's contents, the new sequence among them, are read first.
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = connect(this, &ProjectModel::loadingChanged, this,
            [this, connection, target = QPersistentModelIndex(parentIndex), id, done](
                const QModelIndex &index, bool loading) {
                // Other rows may finish loading first, and this one reports the start of its read
                // too. The persistent index still finds the row if it has moved.
                if (loading || index != target)
                    return;
                // One answer is enough: later reads of this row must not call done() again.
                disconnect(*connection);
                ProjectItem *project = projectAtOrAbove(d->itemOf(index));
                // After a failed read the sequence is not found, and done() gets the invalid
                // index.
                if (done)
                    done(project ? d->indexOf(findSequenceItem(project, id)) : QModelIndex());
            });
        parent->setFetched(false);
        d->beginLoad(parent);
    });
    return true;
}

QModelIndex ProjectModel::addSequence(const QModelIndex &index, const Qorm::SequencePtr &sequence)
{
    if (!sequence || !projectAtOrAbove(d->itemOf(index)))
        return QModelIndex();
    // Asks for the holders on the calling thread; createSequence() reads them on its worker and
    // uses the other overload.
    return addSequence(index, sequence, QormAPI::getSequenceProjectEntries(sequence->db_id()));
}

QModelIndex ProjectModel::addSequence(
    const QModelIndex &index, const Qorm::SequencePtr &sequence, const QList<Qorm::ProjectEntryData> &holders)
{
    TreeItem *parent = d->itemOf(index);
    ProjectItem *project = projectAtOrAbove(parent);
    if (!project || !sequence)
        return QModelIndex();
    const int row = parent->children().size();
    beginInsertRows(d->indexOf(parent), row, row);
    Qorm::ProjectEntryData entry;
    entry.setSequenceID(sequence->db_id());
    entry.setProjectID(sequence->projectID());
    // Without a holder the row has the entry id -1. entryParent() gives it the real record when
    // the entry arrives later.
    entry.setDatabaseEntryID(holders.isEmpty() ? -1 : holders.first().databaseEntryID());
    // The record describes what the service already has, so it must not count as changed.
    entry.clearDirty();
    auto *item = new SequenceItem(parent, entry, sequence, true);
    sequence->setOwner(User::current().userName());
    d->connectItem(item);
    sequence->setProject(project->name());
    parent->children().append(item);
    endInsertRows();
    d->rowChanged(item);
    return d->indexOf(item);
}

// Puts the row in at once and stores its entry afterwards, so the index returned can be used
// before the service has answered.
QModelIndex ProjectModel::addSharedResource(const QModelIndex &index, const Qorm::SharedResourceData &resource)
{
    TreeItem *parent = d->itemOf(index);
    if (!projectAtOrAbove(parent))
        return QModelIndex();
    const int row = parent->children().size();
    beginInsertRows(d->indexOf(parent), row, row);
    Qorm::ProjectEntryData entry;
    entry.setSharedResource(resource.databaseID());
    entry.clearDirty();
    auto *item = new SharedResouceItem(parent, entry, resource);
    d->connectItem(item);
    parent->children().append(item);
    endInsertRows();
    if (ProjectItem *project = qobject_cast<ProjectItem *>(item->ancestorOfKind(ProjectKind))) {
        Qorm::ProjectEntryData record = item->entryRecord();
        record.setProjectID(project->project().databaseProjectID());
        // Stored only when the entry has no id yet and does hold something.
        if (!Database::Util::isValidDatabaseID(record.databaseEntryID())
            && (record.hasValidItem() || record.sharedResourceID() > 0)) {
            // Stored off the GUI thread; the row learns its entry id from the answer.
            QPointer<SharedResouceItem> added(item);
            Thread::runInBackground(
                d,
                [record]() mutable {
                    record.setOwner(currentUserOwner());
                    return QormAPI::createProjectEntry(record) ? record.databaseEntryID() : -1;
                },
                [this, added](int entryId) {
                    // A refused request comes back as -1 and leaves the row without an entry id.
                    if (!Database::Util::isValidDatabaseID(entryId) || !added || !d->inTree(added.data()))
                        return;
                    // The record is read from the row again, and just its id is set, so that
                    // changes made to it in the meantime are kept.
                    Qorm::ProjectEntryData stored = added->entry();
                    stored.setDatabaseEntryID(entryId);
                    added->setEntry(stored);
                    d->rowChanged(added.data());
                });
        }
    }
    d->rowChanged(item);
    return d->indexOf(item);
}

// --- remote updates

bool ProjectModel::ProjectModelPrivate::handleMessage(const QString &name, const QVariant &value)
{
    using Database::Util::isValidDatabaseID;
    const QVariantMap map = value.toMap();
    // A key that is missing, or not a number, reads as 0.
    const auto number = [&map](const char *key) { return map.value(QLatin1String(key)).toInt(); };
    // These two come before the test of the prefix below, since their names do not begin with
    // "project:".
    if (name == QLatin1String("sequence:lock") || name == QLatin1String("sequence:release")) {
        const int sequenceId = number("sequence_id");
        const int projectId = number("project_id");
        const QString owner = map.value(QStringLiteral("owner_name")).toString();
        if (isValidDatabaseID(sequenceId) && isValidDatabaseID(projectId)) {
            model->updateSequenceOwner(
                name == QLatin1String("sequence:lock") ? SequenceLock : SequenceRelease, projectId, sequenceId, owner);
            return true;
        }
        qCWarning(lcLibrary) << "ProjectModel::handleMessage: lock/release - unexpected arguments" << map;
        return false;
    }
    // Messages on other subjects are left to the other handlers.
    if (!name.startsWith(QLatin1String("project:")))
        return false;
    const int projectId = number("project_id");
    // Every project message handled below has to name its project.
    if (!isValidDatabaseID(projectId)) {
        qCWarning(lcLibrary) << "ProjectModel::handleMessage: add entry - unexpected message values - no 'project_id'"
                             << map;
        return false;
    }
    if (name == QLatin1String("project:entry:lock")) {
        const int entryId = number("project_entry_id");
        const QString owner = map.value(QStringLiteral("owner_name")).toString();
        if (isValidDatabaseID(entryId) && !owner.isEmpty()) {
            model->updateOwner(entryId, owner);
            return true;
        }
        qCWarning(lcLibrary) << "ProjectModel::handleMessage: lock/release - unexpected arguments" << map;
        return false;
    }
    if (name == QLatin1String("project:entry:release")) {
        // A release is the same change as a lock, with no owner.
        model->updateOwner(number("project_entry_id"), QString());
        return true;
    }
    if (name == QLatin1String("project:folder:removed")) {
        const int folderId = number("project_folder_id");
        if (isValidDatabaseID(folderId)) {
            model->updateRemoveFolder(folderId);
            return true;
        }
        qCWarning(lcLibrary) << "ProjectModel::handleMessage: remove folder - bad folder id" << value;
        return false;
    }
    if (name == QLatin1String("project:folder:added")) {
        const int folderId = number("project_folder_id");
        if (!isValidDatabaseID(folderId)) {
            qCWarning(lcLibrary) << "ProjectModel::handleMessage: add folder - bad folder id" << value;
            return false;
        }
        model->updateAddFolder(projectId, folderId);
    }
    if (name == QLatin1String("project:folder:moved"))
        model->updateMoveFolder(number("project_folder_id"), number("parent_folder_id"), projectId);
    if (name == QLatin1String("project:folder:renamed"))
        model->updateRenameFolder(number("project_folder_id"), map.value(QStringLiteral("name")).toString());
    if (name == QLatin1String("project:entry:removed")) {
        if (!map.contains(QStringLiteral("project_entry_id"))) {
            qCWarning(lcLibrary) << "ProjectModel::handleMessage: remove entry - 'project_entry_id' not found";
            return false;
        }
        const int entryId = number("project_entry_id");
        if (isValidDatabaseID(entryId)) {
            model->updateRemoveEntry(entryId);
            return true;
        }
        qCWarning(lcLibrary) << "ProjectModel::handleMessage: remove entry - bad folder id" << entryId;
        return false;
    }
    if (name == QLatin1String("project:entry:added")) {
        const int entryId = number("project_entry_id");
        if (isValidDatabaseID(entryId)) {
            model->updateAddEntry(projectId, entryId);
            return true;
        }
        qCWarning(lcLibrary) << "ProjectModel::handleMessage: add entry - unexpected message values" << map;
        return false;
    }
    if (name == QLatin1String("project:entry:moved")) {
        const int entryId = number("project_entry_id");
        if (isValidDatabaseID(entryId)) {
            model->updateMoveEntry(entryId, number("parent_folder_id"), projectId);
            return true;
        }
        qCWarning(lcLibrary) << "ProjectModel::handleMessage: move entry - unexpected message values" << map;
        return false;
    }
    if (name == QLatin1String("project:entry:renamed"))
        model->updateRenameEntry(projectId, number("project_entry_id"), map.value(QStringLiteral("name")).toString());
    return false;
}

void ProjectModel::updateAddFolder(int projectId, int folderId)
{
    ProjectItem *project = findProjectByID(d->rootItem, projectId);
    // A folder created by this client is already shown when its own message arrives.
    if (!project || findFolderItem(project, folderId))
        return;
    // The record is read on a background thread; addFolder finds its place again on the answer,
    // so a project or parent gone by then takes nothing.
    ++d->remoteReads;
    Thread::runInBackground(
        d, [folderId] { return QormAPI::getProjectFolder(folderId); },
        [this](const Qorm::FolderData &folder) {
            --d->remoteReads;
            // Added as already read, so that entries and folders announced under it later find a
            // place.
            addFolder(folder, true, true);
            d->remoteReadDone();
        });
}

void ProjectModel::updateAddEntry(int projectId, int entryId)
{
    ProjectItem *project = findProjectByID(d->rootItem, projectId);
    if (!project || findEntryItem(project, entryId))
        return;
    // The entry first, then, once it has a place in the tree, its records: the same reads as
    // before, each on a background thread.
    ++d->remoteReads;
    Thread::runInBackground(
        d, [entryId] { return QormAPI::getProjectEntry(entryId); },
        [this](const Qorm::ProjectEntryData &entry) {
            // No place for a row: the project or folder is gone or not read, or an existing
            // sequence row has taken the record.
            if (!d->entryParent(entry)) {
                --d->remoteReads;
                d->remoteReadDone();
                return;
            }
            // Counted from here by the read of its records.
            --d->remoteReads;
            // This raises the counter again at once. No signal goes out in between, so the model
            // does not report itself settled halfway.
            d->readDetailsAndInsert(entry);
        });
}

void ProjectModel::updateRemoveFolder(int folderId)
{
    // The service has already deleted the folder, so only the row goes and no request is made. One
    // that is not shown is ignored.
    if (FolderItem *item = findFolderItem(d->rootItem, folderId)) {
        d->unlink(item);
        delete item;
    }
}

void ProjectModel::updateRemoveEntry(int entryId)
{
    if (EntryItemBase *item = findEntryItem(d->rootItem, entryId)) {
        d->unlink(item);
        delete item;
    }
}

void ProjectModel::updateMoveFolder(int folderId, int parentFolderId, int projectId)
{
    FolderItem *item = findFolderItem(d->rootItem, folderId);
    ProjectItem *project = findProjectByID(d->rootItem, projectId);
    qDebug() << "moving folder:" << folderId << "to" << parentFolderId;
    // A move has three outcomes here. Item and project both shown: the row moves. Project not
    // shown: the row goes. Item not shown: it is read and added as if it were new.
    if (item && project) {
        TreeItem *target
            = parentFolderId == -1 ? static_cast<TreeItem *>(project) : findFolderItem(d->rootItem, parentFolderId);
        // False when the row is already there, as after a move made by this client; the ids are
        // then left alone.
        if (target && reparentItem(item->number(), target->number()))
            item->updateProjectIDs();
    } else if (item) {
        updateRemoveFolder(folderId);
    } else if (project) {
        updateAddFolder(projectId, folderId);
    }
}

void ProjectModel::updateMoveEntry(int entryId, int parentFolderId, int projectId)
{
    EntryItemBase *item = findEntryItem(d->rootItem, entryId);
    ProjectItem *project = findProjectByID(d->rootItem, projectId);
    qDebug() << "moving entry:" << entryId << "to" << parentFolderId;
    // The same three outcomes as for a folder.
    if (item && project) {
        TreeItem *target
            = parentFolderId == -1 ? static_cast<TreeItem *>(project) : findFolderItem(d->rootItem, parentFolderId);
        if (target && reparentItem(item->number(), target->number()))
            item->updateProjectIDs();
    } else if (item) {
        updateRemoveEntry(entryId);
    } else if (project) {
        updateAddEntry(projectId, entryId);
    }
}

// Moves a row within the tree and tells the service nothing. Both items are given by their item
// numbers, and a move to the parent the row already has is refused.
bool ProjectModel::reparentItem(int itemNumber, int parentNumber)
{
    TreeItem *item = findItemByNumber(d->rootItem, itemNumber);
    TreeItem *parent = findItemByNumber(d->rootItem, parentNumber);
    if (!item || !parent || item == d->rootItem || parent == item || parent == item->parentItem())
        return false;
    // A folder moved into its own subtree would leave the tree with a loop cut off from the root.
    for (TreeItem *above = parent->parentItem(); above; above = above->parentItem()) {
        if (above == item) {
            qCWarning(lcLibrary) << "ProjectModel::reparentItem: refused - the new parent lies inside the item";
            return false;
        }
    }
    d->unlink(item);
    int row = 0;
    // Worked out after the unlink, which may have shifted the new parent's own row. The item goes
    // right behind the last folder, entries included.
    for (int i = 0; i < parent->children().size(); ++i) {
        if (parent->children().at(i)->kind() == FolderKind)
            row = i + 1;
    }
    beginInsertRows(d->indexOf(parent), row, row);
    insertChild(parent, item, row);
    endInsertRows();
    return true;
}

void ProjectModel::updateRenameFolder(int folderId, const QString &name)
{
    FolderItem *item = findFolderItem(d->rootItem, folderId);
    // The name is already the one shown, as after a rename made here: the view need not be told.
    if (!item || item->folder().name() == name)
        return;
    item->folder().setName(name);
    d->rowChanged(item);
}

void ProjectModel::updateRenameEntry(int projectId, int entryId, const QString &name)
{
    ProjectItem *project = findProjectByID(d->rootItem, projectId);
    // Looked for within the named project only.
    EntryItemBase *item = project ? findEntryItem(project, entryId) : nullptr;
    if (!item)
        return;
    item->rename(name);
    d->rowChanged(item);
}

void ProjectModel::updateOwner(int entryId, const QString &ownerName)
{
    EntryItemBase *item = findEntryItem(d->rootItem, entryId);
    // Unchanged owners are passed over, which also spares the lookup below.
    if (!item || item->entry().owner().name() == ownerName)
        return;
    // No owner, no id to look up: the release shows at once.
    if (ownerName.isEmpty()) {
        item->setOwner(Qorm::OwnerData());
        d->rowChanged(item);
        return;
    }
    // The owner's id comes from the database, on a background thread; the entry is found again
    // by its id on the answer.
    ++d->remoteReads;
    Thread::runInBackground(
        d, [ownerName] { return Qorm::OwnerData(ownerName, Qorm::Projects::idFromOwner(ownerName)); },
        [this, entryId](const Qorm::OwnerData &owner) {
            --d->remoteReads;
            if (EntryItemBase *found = findEntryItem(d->rootItem, entryId)) {
                found->setOwner(owner);
                d->rowChanged(found);
            }
            d->remoteReadDone();
        });
}

void ProjectModel::updateSequenceOwner(SequenceLockType, int projectId, int sequenceId, const QString &ownerName)
{
    ProjectItem *project = findProjectByID(d->rootItem, projectId);
    SequenceItem *item = project ? findSequenceItem(project, sequenceId) : nullptr;
    if (!item)
        return;
    // The message names the sequence, but the owner is kept with the entry that holds it.
    updateOwner(item->entry().databaseEntryID(), ownerName);
}

// --- drag and drop

namespace {

ProjectModel::AafImport &aafImporter()
{
    // One function for the whole program, shared by all models; it is empty until setAafImport()
    // is called.
    static ProjectModel::AafImport import;
    return import;
}

const Settings::Key &mixedContainersKey()
{
    static const Settings::Key key("mediabrowser/sequence-allow-mixed-containers");
    return key;
}

bool isPlace(const TreeItem *item)
{
    return item && (item->kind() == ProjectKind || item->kind() == FolderKind);
}

QString treeDump(const TreeItem *item, int depth = 0)
{
    // Two spaces for each level. Only rows that were read appear, as the dump asks the service for
    // nothing.
    QString text = QString(depth * 2, QLatin1Char(' ')) + item->name() + QLatin1Char('\n');
    for (const TreeItem *child : item->children())
        text += treeDump(child, depth + 1);
    return text;
}

} // namespace

bool ProjectModel::ProjectModelPrivate::destination(TreeItem *item, Qorm::FolderData &folder) const
{
    if (auto *folderItem = qobject_cast<FolderItem *>(item)) {
        qDebug() << "Dropped on a folder:" << folderItem->folder().name();
        folder = folderItem->folderData();
        return true;
    }
    if (auto *projectItem = qobject_cast<ProjectItem *>(item)) {
        const Qorm::ProjectData project = projectItem->project();
        // A project without a valid record has no id under which an entry could be stored.
        if (!project.isValid())
            return false;
        qDebug() << "Dropped on a project:" << project.name();
        folder = Qorm::FolderData();
        folder.setParentFolderID(-1);
        folder.setProjectID(project.databaseProjectID());
        return true;
    }
    return false;
}

void ProjectModel::ProjectModelPrivate::importAAF()
{
    if (!aafProject.isValid() || aafFile.isEmpty())
        return;
    const AafImport &import = aafImporter();
    // Without an import function the drop has no effect beyond the warning.
    if (!import) {
        qCWarning(lcLibrary) << "ProjectModel: no AAF import to run for" << aafFile;
        return;
    }
    // Copied before the dialog opens: another drop during its event loop may replace the project.
    const int projectId = aafProject.databaseProjectID();
    // The dialog runs its own event loop, in which the view may let go of this model.
    const QPointer<ProjectModelPrivate> self(this);
    import(aafFile, aafProject);
    if (self)
        self->readAgain(projectId);
}

void ProjectModel::ProjectModelPrivate::readAgain(int projectId)
{
    // A project not read yet shows everything once opened; rows already read take in what is
    // new (rows already there are kept), each read on a background thread as on an expansion.
    ProjectItem *project = findProjectByID(rootItem, projectId);
    if (!project || !project->isFetched())
        return;
    QList<TreeItem *> places {project};
    // Counted by index because the list grows while it is walked: each folder found is searched
    // for its own folders in turn. Folders that were not read are left out and show the new
    // contents when they are expanded.
    for (int i = 0; i < places.size(); ++i) {
        for (TreeItem *child : places.at(i)->children()) {
            if (child->kind() == FolderKind && child->isFetched())
                places.append(child);
        }
    }
    for (TreeItem *place : places) {
        // A read begun before the import ended may miss what it made: this one replaces it.
        loading.remove(place);
        beginLoad(place);
    }
}

void ProjectModel::setAafImport(AafImport import)
{
    // Meant to be called before a file is dropped, since importAAF() looks the function up when it
    // runs.
    aafImporter() = std::move(import);
}

QStringList ProjectModel::mimeTypes() const
{
    // Qt's default canDropMimeData() takes a drag when it carries one of these, so a format that
    // dropMimeData() is to read has to be listed here.
    return {QStringLiteral("text/uri-list"), QStringLiteral("application/clip.id.list"),
        QStringLiteral("application/image.id.list"), QStringLiteral("application/file.id.list"),
        QLatin1String(Logging::DragMime::ClipMarkInOut), QLatin1String(Logging::DragMime::SequenceEntryList),
        QLatin1String(Logging::DragMime::LogEntryList), QLatin1String(Logging::DragMime::ItemNumbers)};
}

Qt::DropActions ProjectModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

QMimeData *ProjectModel::mimeData(const QModelIndexList &indexes) const
{
    auto *data = new BrowserDragData;
    QList<AssetEntry> assets;
    QList<int> numbers;
    Qorm::Projects::FolderStructure root;
    for (const QModelIndex &index : indexes) {
        // A view hands over one index for each cell of a selected row; column 0 stands for the
        // row, which is thus counted once.
        if (index.row() < 0 || index.column() != 0 || index.model() != this)
            continue;
        TreeItem *item = d->itemOf(index);
        if (!item)
            continue;
        numbers << item->number();
        // Projects and folders go out with their structure, entries as single assets.
        if (isPlace(item)) {
            root.subFolders << item->folderStructure();
        } else if (item->kind() == EntryKind) {
            for (const AssetEntry &asset : item->assetEntries()) {
                // An entry with nothing behind it, or with an empty sequence, offers other views
                // nothing to place. Its number is still carried, so the row can be moved within
                // this tree.
                if (asset.clip || asset.image || asset.file || (asset.sequence && asset.sequence->size() > 0))
                    assets << asset;
            }
        }
    }
    // The files and the entries' lists come once read on workers; the rows' numbers at once.
    MediaMetaDataModel::startDrag(data, assets, &root);
    if (!numbers.isEmpty())
        SequenceDrops::writeItemNumbers(data, numbers);
    return data;
}

// Reads the drag in a fixed order: rows of this tree, then entries, images and files of the
// library, and files from the desktop only when there was nothing of the kind. True means that
// something was accepted; the service's answers come later.
bool ProjectModel::dropMimeData(const QMimeData *data, Qt::DropAction, int row, int, const QModelIndex &parent)
{
    qDebug() << "ProjectModel::dropMimeData";
    TreeItem *target = d->itemOf(parent);
    if (!data || !target || target->isReadOnly())
        return false;

    // Rows of this tree move; their item numbers mean nothing to another process, which the
    // reader tells by the drag's token. A drag of rows is a move only: what it also carries for
    // other views is not placed again.
    if (data->hasFormat(QLatin1String(Logging::DragMime::ItemNumbers)) && SequenceDrops::isOwnDrop(data)) {
        const QList<int> numbers = SequenceDrops::readItemNumbers(data);
        qDebug() << "Item ids:" << numbers;
        bool moved = false;
        for (int number : numbers) {
            TreeItem *item = findItemByNumber(d->rootItem, number);
            // Skipped: rows gone since the drag began, read-only ones, ones already under the
            // target, and ones with a write under way. A target that is neither project nor folder
            // takes no rows.
            if (!item || item->isReadOnly() || item->parentItem() == target || !isPlace(target)
                || d->writing.contains(item))
                continue;
            // Remembered in case the service refuses the move and the row has to go back.
            TreeItem *oldParent = item->parentItem();
            const int oldRow = item->row();
            // The target's other rows are read in the background; the moved row is not added twice.
            if (!target->isFetched())
                d->beginLoad(target);
            if (!reparentItem(item->number(), target->number()))
                continue;
            item->updateProjectIDs();
            // Taken after the ids have been updated, so that the write is made from the item in
            // its new place.
            const TreeItem::Write write = item->parentWrite();
            moved = true;
            if (!write.send)
                continue;
            // The row moves at once and reads "(saving…)" until the service has the new parent;
            // the rows of a drag are stored one after another.
            d->queueCreation(
                [this, moving = QPointer<TreeItem>(item), write, oldParent = QPointer<TreeItem>(oldParent), oldRow] {
                    // The row was deleted while it waited: there is nothing to store, but the turn
                    // is passed on.
                    if (!moving || !d->inTree(moving.data())) {
                        d->createNext();
                        return;
                    }
                    d->startWrite(
                        moving.data(), tr("saving…"), write, [this, oldParent, oldRow](TreeItem *item, bool succeeded) {
                            if (item && !succeeded) {
                                // The service keeps the row where it was; so does the tree.
                                qCWarning(lcLibrary)
                                    << "ProjectModel::dropMimeData: the move was refused, the row goes back";
                                if (oldParent && d->inTree(oldParent.data())) {
                                    d->moveBack(item, oldParent.data(), oldRow);
                                    item->updateProjectIDs();
                                }
                            }
                            // The next row of the drag is sent whether this one was taken or not.
                            d->createNext();
                        });
                });
        }
        return moved;
    }

    const bool onPlace = isPlace(target);
    // A project or folder keeps a log entry as one item, so one entry for each is enough. A
    // sequence needs an entry for every clip that the log entry spans.
    QList<Qorm::SequenceEntry> entries
        = SequenceDrops::readEntries(data, onPlace ? SequenceDrops::FirstOfEachLogEntry : SequenceDrops::EveryLogEntry);
    QList<AssetEntry> assets;
    if (data->hasFormat(QStringLiteral("application/image.id.list"))) {
        const QList<int> ids = DragUtil::getIntListFromMimeData(data, QStringLiteral("application/image.id.list"));
        qDebug() << "Image ids:" << ids;
        for (int id : ids) {
            // An id that gives no image is passed over and the others are still placed.
            if (const auto image = Qorm::Image::getImage(id, Qorm::Asset::Asynchronous))
                assets << AssetEntry(image);
        }
    }
    if (data->hasFormat(QStringLiteral("application/file.id.list"))) {
        const QList<int> ids = DragUtil::getIntListFromMimeData(data, QStringLiteral("application/file.id.list"));
        qDebug() << "File ids:" << ids;
        for (int id : ids) {
            if (const auto file = Qorm::File::getFile(id, Qorm::Asset::Asynchronous))
                assets << AssetEntry(file);
        }
    }

    if (entries.isEmpty() && assets.isEmpty()) {
        if (!data->hasUrls())
            return false;
        qDebug() << "urls " << data->urls();
        bool dropped = false;
        for (const QUrl &url : data->urls()) {
            qDebug() << "url " << url.toLocalFile();
            // The call stands before the ||. The other way round, the first file accepted would
            // keep the rest from being tried.
            dropped = dropFile(parent, url.toLocalFile()) || dropped;
        }
        return dropped;
    }

    qDebug().noquote() << "Dropped" << entries.size() << "entries on:" << treeDump(target) << "row:" << row;
    bool dropped = false;
    // As with the files, the call comes first so that every entry is tried.
    for (const Qorm::SequenceEntry &entry : qAsConst(entries))
        dropped = dropEntry(parent, entry, row) || dropped;
    for (const AssetEntry &asset : qAsConst(assets))
        dropped = dropEntry(parent, asset, row) || dropped;
    return dropped;
}

bool ProjectModel::dropEntry(const QModelIndex &parent, Qorm::SequenceEntry entry, int row)
{
    TreeItem *target = d->itemOf(parent);
    if (auto *sequenceItem = qobject_cast<SequenceItem *>(target)) {
        const Qorm::SequencePtr sequence = sequenceItem->sequence();
        if (!sequence)
            return false;
        qDebug() << "Dropped on a sequence:" << sequence->name();
        // An entry dropped on the sequence it is already in is not inserted again, unless Ctrl is
        // held to ask for a copy.
        if (entry.id() != -1 && sequence->entryByID(entry.id()).id() == entry.id()
            && !(SequenceDrops::modifiers() & Qt::ControlModifier))
            return false;
        // Row -1 means on the item itself and appends: position 4 in a sequence of 4. Row 2 gives
        // position 3.
        const int position = row == -1 ? sequence->size() : row + 1;
        QString reason;
        const bool mixed = Settings::instance()->value(mixedContainersKey(), false).toBool();
        // The sequence has the last word on whether the clip fits; the setting decides whether
        // different containers may be mixed.
        if (!sequence->canAddEntry(entry.clip(), mixed, reason))
            return false;
        return sequence->insertEntry(entry, position) >= 0;
    }
    Qorm::FolderData folder;
    if (!isPlace(target) || !d->destination(target, folder))
        return false;
    // The entry already has a project entry behind it, so no second one is made.
    if (entry.databaseEntryID() != -1)
        return false;
    Qorm::ProjectEntryData record;
    std::shared_ptr<Qorm::ProjectClipEntryData> clipEntry;
    // A log entry is stored by its id. Any other clip first needs a clip entry with its range,
    // name and comment, which createEntry() stores ahead of the project entry.
    if (Database::Util::isValidDatabaseID(entry.logEntryID())) {
        record.setLogEntryID(entry.logEntryID());
    } else {
        const Qorm::ClipPtr clip = entry.clip();
        if (!clip || !clip->isValid())
            return false;
        clipEntry = std::make_shared<Qorm::ProjectClipEntryData>(
            clip->clipID(), entry.start(), entry.end(), entry.name(), QString(), entry.comment());
    }
    record.setParentFolderID(folder.databaseFolderID());
    record.setProjectID(folder.projectID());
    // Sent on a background thread: true when sent, the row following.
    d->createEntry(target, record, clipEntry, true);
    return true;
}

bool ProjectModel::dropEntry(const QModelIndex &parent, const AssetEntry &asset, int)
{
    TreeItem *target = d->itemOf(parent);
    Qorm::FolderData folder;
    if (!isPlace(target) || !d->destination(target, folder))
        return false;
    Qorm::ProjectEntryData record;
    if (asset.image)
        record.setImageID(asset.image->imageID());
    else if (asset.file)
        record.setFileID(asset.file->fileID());
    record.setParentFolderID(folder.databaseFolderID());
    record.setProjectID(folder.projectID());
    // The asset held neither an image nor a file, so there is nothing to store.
    if (record.entryType() == Qorm::EntryTypeNone)
        return false;
    // Without withContents, a target that has not been read stays closed and shows the entry when
    // it is expanded.
    d->createEntry(target, record, nullptr, false);
    return true;
}

bool ProjectModel::dropFile(const QModelIndex &parent, const QString &path)
{
    // The ending alone decides, in any letter case: edit.AAF passes, edit.mov does not.
    if (QFileInfo(path).suffix().compare(QLatin1String("aaf"), Qt::CaseInsensitive) != 0)
        return false;
    if (auto *project = qobject_cast<ProjectItem *>(d->itemOf(parent))) {
        d->aafFile = path;
        d->aafProject = project->project();
        // Put off until the event loop runs again, so that the drop is finished before the import
        // opens its dialog.
        QTimer::singleShot(0, d, &ProjectModelPrivate::importAAF);
    }
    return true;
}

#include "ProjectModel.moc"
