#include "records/projects/ProjectEntryData.h"
#include "LibraryLogging.h"

#include "util/uuid/Uuid.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace Qorm {

namespace {

const QString EntryIdKey = QStringLiteral("project_entry_id");
const QString ProjectIdKey = QStringLiteral("project_id");
const QString ParentKey = QStringLiteral("parent_folder_id");
const QString SharedResourceKey = QStringLiteral("shared_resource_id");
const QString ProjectClipKey = QStringLiteral("project_clip_id");
const QString ClipKey = QStringLiteral("clip_id");
const QString FolderKey = QStringLiteral("folder");
const QString OwnerIdKey = QStringLiteral("owner_id");
const QString OwnerNameKey = QStringLiteral("owner_name");
const QString ChildrenKey = QStringLiteral("children");
const QString UuidKey = QStringLiteral("project_entry_uuid");
const QString LastModifiedKey = QStringLiteral("last_modified");

// The item keys that hold the contained-item id as such, in the order they are tried.
const std::pair<ProjectEntryType, QString> &itemKey(int i)
{
    static const std::pair<ProjectEntryType, QString> keys[] = {{EntryTypeSequence, QStringLiteral("sequence_id")},
        {EntryTypeCapture, QStringLiteral("capture_id")}, {EntryTypeLogEntry, QStringLiteral("log_entry_id")},
        {EntryTypeFile, QStringLiteral("file_id")}, {EntryTypeImage, QStringLiteral("image_id")}};
    return keys[i];
}
const int PlainItemKeys = 5;

QString plainItemKey(ProjectEntryType type)
{
    for (int i = 0; i < PlainItemKeys; ++i)
        if (itemKey(i).first == type)
            return itemKey(i).second;
    return QString();
}

} // namespace

ProjectEntryData::~ProjectEntryData()
{
    // Children held by this entry alone are moved onto a stack and emptied before they end, so
    // no level ends the next; a list shared with a copy only loses a reference.
    if (children.isEmpty() || !children.isDetached())
        return;
    std::vector<ProjectEntryData> stack;
    const auto takeChildren = [&stack](QList<ProjectEntryData> &list) {
        if (!list.isDetached())
            return;
        for (ProjectEntryData &child : list)
            stack.push_back(std::move(child));
        list.clear();
    };
    takeChildren(children);
    while (!stack.empty()) {
        ProjectEntryData entry = std::move(stack.back());
        stack.pop_back();
        takeChildren(entry.children);
    }
}

bool ProjectEntryData::isValid() const
{
    switch (m_entryType) {
    case EntryTypeNone:
        return false;
    case EntryTypeFolder:
        return m_folder.databaseFolderID() != -1;
    default:
        return !m_uuid.isNull() && m_databaseEntryID != -1;
    }
}

void ProjectEntryData::setProjectID(int id)
{
    m_projectID = id;
    if (isFolderEntry())
        m_folder.setProjectID(id);
}

void ProjectEntryData::setParentFolderID(int id)
{
    setField(m_parentFolderID, id, ProjectEntryParentFolderID);
    if (isFolderEntry())
        m_folder.setParentFolderID(id);
}

void ProjectEntryData::setSharedResource(int id)
{
    if (m_entryType == EntryTypeNone)
        m_entryType = EntryTypeSharedResource;
    m_sharedResourceID = id;
}

void ProjectEntryData::setFolder(const FolderData &folder)
{
    m_entryType = EntryTypeFolder;
    m_folder = folder;
}

void ProjectEntryData::setItem(ProjectEntryType type, int id)
{
    m_entryType = type;
    m_containedItemID = id;
}

QVariantMap ProjectEntryData::ownJSON(int flags) const
{
    QVariantMap map;
    if (!isFolderEntry() && m_databaseEntryID != -1)
        map.insert(EntryIdKey, m_databaseEntryID);
    map.insert(ProjectIdKey, toIntOrNull(m_projectID));
    if (!dirtyOnly(flags) || isDirty(ProjectEntryParentFolderID))
        map.insert(ParentKey, toIntOrNull(m_parentFolderID));
    switch (m_entryType) {
    case EntryTypeProjectClip:
        if (m_clipDatabaseID > 0)
            map.insert(ClipKey, m_clipDatabaseID);
        if (m_containedItemID > 0)
            map.insert(ProjectClipKey, m_containedItemID);
        break;
    case EntryTypeFolder:
        map.insert(FolderKey, m_folder.toJSON(0));
        break;
    default: {
        const QString key = plainItemKey(m_entryType);
        if (!key.isEmpty())
            map.insert(key, m_containedItemID);
    }
    }
    // A shared-resource entry names its resource even as 0, so that it reads back as one.
    if (m_sharedResourceID > 0 || (m_entryType == EntryTypeSharedResource && m_sharedResourceID == 0))
        map.insert(SharedResourceKey, m_sharedResourceID);
    if (m_owner.isValid()) {
        map.insert(OwnerIdKey, toIntOrNull(m_owner.ownerID()));
        if (!m_owner.name().isEmpty())
            map.insert(OwnerNameKey, m_owner.name());
    }
    if (!m_uuid.isNull())
        map.insert(UuidKey, uuidToStrippedString(m_uuid));
    if (m_lastModified.isValid())
        map.insert(LastModifiedKey, dateToStringOrNull(m_lastModified));
    return map;
}

QVariant ProjectEntryData::toJSON(int flags) const
{
    // Depth first with a stack of its own, children before their parent: a tree may be
    // thousands of levels deep.
    struct Level
    {
        const ProjectEntryData *entry;
        int next;
        QVariantList written;
    };
    std::vector<Level> stack;
    stack.push_back({this, 0, {}});
    QVariantMap result;
    while (!stack.empty()) {
        Level &level = stack.back();
        if (level.next < level.entry->children.size()) {
            const ProjectEntryData *child = &level.entry->children.at(level.next++);
            stack.push_back({child, 0, {}});
            continue;
        }
        QVariantMap map = level.entry->ownJSON(flags);
        if (!level.written.isEmpty())
            map.insert(ChildrenKey, level.written);
        stack.pop_back();
        if (stack.empty())
            result = map;
        else
            stack.back().written.append(map);
    }
    return result;
}

void ProjectEntryData::readOwnJSON(const QVariantMap &map)
{
    m_projectID = fromMapOrNUll(map, ProjectIdKey);
    m_entryType = EntryTypeNone;
    // Any kind of entry may carry a shared resource; it names the kind only when no item does.
    const bool sharedResource = map.contains(SharedResourceKey);
    if (sharedResource)
        m_sharedResourceID = fromMapOrNUll(map, SharedResourceKey);
    readField(map, ParentKey, ProjectEntryParentFolderID,
        [&](const QVariant &) { m_parentFolderID = fromMapOrNUll(map, ParentKey); });

    // The item keys in their order; the first that sets a type ends the search. A key with a
    // negative id leaves it in the contained-item id and the search goes on.
    const auto tryPlainKey = [&](int i) {
        if (m_entryType != EntryTypeNone || !map.contains(itemKey(i).second))
            return;
        m_containedItemID = fromMapOrNUll(map, itemKey(i).second);
        if (m_containedItemID >= 0)
            m_entryType = itemKey(i).first;
    };
    tryPlainKey(0);
    tryPlainKey(1);
    tryPlainKey(2);
    if (m_entryType == EntryTypeNone) {
        if (map.contains(ProjectClipKey)) {
            m_containedItemID = fromMapOrNUll(map, ProjectClipKey);
            if (m_containedItemID >= 0) {
                m_entryType = EntryTypeProjectClip;
                m_clipDatabaseID = fromMapOrNUll(map, ClipKey);
            }
        } else if (map.contains(ClipKey)) {
            m_containedItemID = -1;
            m_clipDatabaseID = fromMapOrNUll(map, ClipKey);
            if (m_clipDatabaseID > 0)
                m_entryType = EntryTypeProjectClip;
        }
    }
    tryPlainKey(3);
    tryPlainKey(4);
    if (m_entryType == EntryTypeNone) {
        if (map.contains(FolderKey)) {
            m_entryType = EntryTypeFolder;
            m_folder.fromJSON(map.value(FolderKey));
        } else if (sharedResource && m_sharedResourceID >= 0) {
            m_entryType = EntryTypeSharedResource;
        } else {
            m_entryType = EntryTypeUnknown;
        }
    }

    if (!isFolderEntry() && map.contains(EntryIdKey))
        m_databaseEntryID = map.value(EntryIdKey).toInt();
    if (map.contains(OwnerIdKey))
        m_owner = OwnerData(map.value(OwnerNameKey).toString(), fromMapOrNUll(map, OwnerIdKey));
    m_uuid = QUuid(map.value(UuidKey).toString());
    m_lastModified = QDateTime();
    if (map.contains(LastModifiedKey)) {
        bool ok = false;
        const QDateTime time = dateFromString(map.value(LastModifiedKey).toString(), &ok);
        if (ok) {
            m_lastModified = time;
            markDirty(ProjectEntryLastModified);
        }
    }
}

bool ProjectEntryData::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    readOwnJSON(map);
    // Read again into the same record, the children replace those held rather than doubling.
    // Level by level with a list of its own: a tree may be thousands of levels deep.
    std::vector<std::pair<ProjectEntryData *, QVariantList>> pending;
    if (map.contains(ChildrenKey))
        pending.emplace_back(this, map.value(ChildrenKey).toList());
    while (!pending.empty()) {
        ProjectEntryData *entry = pending.back().first;
        const QVariantList elements = std::move(pending.back().second);
        pending.pop_back();
        entry->children.clear();
        entry->children.reserve(elements.size());
        for (const QVariant &element : elements) {
            ProjectEntryData child;
            child.readOwnJSON(element.toMap());
            entry->children.append(child);
        }
        // The list is complete and held alone: its entries stay where they are while their own
        // children are read.
        for (int i = 0; i < elements.size(); ++i) {
            const QVariantMap childMap = elements.at(i).toMap();
            if (childMap.contains(ChildrenKey))
                pending.emplace_back(&entry->children[i], childMap.value(ChildrenKey).toList());
        }
    }
    return true;
}

bool addToTree(ProjectEntryData &parent, ProjectEntryData &entry)
{
    // Depth first, in list order, with a stack of its own: trees can be deep.
    std::vector<ProjectEntryData *> stack {&parent};
    while (!stack.empty()) {
        ProjectEntryData *node = stack.back();
        stack.pop_back();
        if (node->isFolderEntry() && node->folder().databaseFolderID() == entry.parentFolderID()) {
            node->children.append(entry);
            return true;
        }
        for (int i = node->children.size() - 1; i >= 0; --i)
            stack.push_back(&node->children[i]);
    }
    return false;
}

namespace {

// The tree while it is built: entries in a table, each with its parent's row and its
// children's rows in order, and the folder rows by folder id. Entries that arrive with
// children of their own are taken apart into rows too, so that their folders adopt entries.
class TreeTable
{
public:
    // Room for the rows up front: an entry's move may throw, so growing would copy every row.
    TreeTable(const ProjectEntryData &root, int capacity)
    {
        m_rows.reserve(size_t(capacity) + 1);
        m_rows.push_back({root, -1, {}});
    }

    // Appends the entry and its own subtree below the row.
    void place(int parentRow, const ProjectEntryData &entry)
    {
        std::vector<std::pair<int, ProjectEntryData>> pending {{parentRow, entry}};
        while (!pending.empty()) {
            std::pair<int, ProjectEntryData> next = std::move(pending.back());
            pending.pop_back();
            const int row = int(m_rows.size());
            QList<ProjectEntryData> children;
            children.swap(next.second.children);
            m_rows.push_back({std::move(next.second), next.first, {}});
            m_rows[next.first].children.push_back(row);
            if (m_rows[row].entry.isFolderEntry())
                m_folderRows[m_rows[row].entry.folder().databaseFolderID()].push_back(row);
            for (int i = children.size() - 1; i >= 0; --i)
                pending.emplace_back(row, children.at(i));
        }
    }

    // The folder row that addToTree would find for the folder id: among several folders of one
    // id, the first in depth-first order. -1 when there is none.
    int folderRow(int folderID) const
    {
        const auto it = m_folderRows.constFind(folderID);
        if (it == m_folderRows.constEnd())
            return -1;
        int best = it->front();
        for (size_t i = 1; i < it->size(); ++i)
            if (comesFirst((*it)[i], best))
                best = (*it)[i];
        return best;
    }

    // The root with every row nested below its parent, built from the last rows up.
    ProjectEntryData take()
    {
        std::vector<int> order {0};
        for (size_t i = 0; i < order.size(); ++i)
            for (int child : m_rows[order[i]].children)
                order.push_back(child);
        for (auto row = order.rbegin(); row != order.rend(); ++row) {
            Row &node = m_rows[*row];
            node.entry.children.reserve(int(node.children.size()));
            for (int child : node.children)
                node.entry.children.append(std::move(m_rows[child].entry));
        }
        return std::move(m_rows[0].entry);
    }

private:
    struct Row
    {
        ProjectEntryData entry;
        int parent;
        std::vector<int> children;
    };

    // The child positions from the root down to the row.
    std::vector<int> path(int row) const
    {
        std::vector<int> positions;
        for (int parent = m_rows[row].parent; parent != -1; row = parent, parent = m_rows[row].parent) {
            const std::vector<int> &siblings = m_rows[parent].children;
            positions.push_back(int(std::find(siblings.begin(), siblings.end(), row) - siblings.begin()));
        }
        return {positions.rbegin(), positions.rend()};
    }

    // Depth-first order is the order of the paths, an ancestor before its descendants.
    bool comesFirst(int a, int b) const { return path(a) < path(b); }

    std::vector<Row> m_rows;
    QHash<int, std::vector<int>> m_folderRows;
};

} // namespace

ProjectEntryData buildProjectTree(const QList<ProjectEntryData> &entries)
{
    if (entries.isEmpty())
        return ProjectEntryData();

    ProjectEntryData root;
    root.setProjectID(entries.first().projectID());
    root.setUuid(entries.first().uuid());

    // Folder census, before any repair.
    QSet<int> knownFolders;
    QSet<QPair<int, int>> folderLinks;
    for (const ProjectEntryData &entry : entries) {
        if (!entry.isFolderEntry())
            continue;
        knownFolders.insert(entry.folder().databaseFolderID());
        folderLinks.insert(qMakePair(entry.folder().parentFolderID(), entry.folder().databaseFolderID()));
    }

    TreeTable table(root, entries.size());
    std::vector<ProjectEntryData> pendingFolders;
    std::vector<ProjectEntryData> pendingItems;
    for (ProjectEntryData entry : entries) {
        if (entry.parentFolderID() != -1 && !knownFolders.contains(entry.parentFolderID())) {
            qCWarning(lcLibrary) << "orphaned project entry:" << entry.databaseEntryID();
            entry.setParentFolderID(-1);
        }
        if (entry.isFolderEntry()
            && folderLinks.contains(qMakePair(entry.folder().databaseFolderID(), entry.folder().parentFolderID()))) {
            qCWarning(lcLibrary) << "inverted project entry:" << entry.databaseEntryID()
                                 << entry.folder().parentFolderID() << entry.folder().databaseFolderID();
            entry.setParentFolderID(-1);
        }
        if (entry.parentFolderID() == -1)
            table.place(0, entry);
        else if (entry.isFolderEntry())
            pendingFolders.push_back(std::move(entry));
        else
            pendingItems.push_back(std::move(entry));
    }

    // The pending folders are taken in turn; one whose parent is not in the tree yet goes to
    // the back of the queue, and after as many failures in a row as there were folders (plus
    // one) the rest form loops or hang below them. Rotating keeps the queue's cyclic order, so
    // the turns are followed by position: the next folder placed is the first whose parent is
    // in the tree, at or after the current position, and failures can only run out when no
    // such folder is left.
    const int folderCount = int(pendingFolders.size());
    QHash<int, std::vector<int>> waitingForParent;
    std::set<int> ready;
    std::set<int> remaining;
    for (int position = 0; position < folderCount; ++position) {
        remaining.insert(position);
        const int parent = pendingFolders[position].parentFolderID();
        if (table.folderRow(parent) != -1)
            ready.insert(position);
        else
            waitingForParent[parent].push_back(position);
    }
    int current = 0;
    while (!ready.empty()) {
        auto next = ready.lower_bound(current);
        if (next == ready.end())
            next = ready.begin();
        const int position = *next;
        ready.erase(next);
        remaining.erase(position);
        const ProjectEntryData &folder = pendingFolders[position];
        table.place(table.folderRow(folder.parentFolderID()), folder);
        const auto waiting = waitingForParent.find(folder.folder().databaseFolderID());
        if (waiting != waitingForParent.end()) {
            ready.insert(waiting->begin(), waiting->end());
            waitingForParent.erase(waiting);
        }
        current = position + 1;
    }
    if (!remaining.empty()) {
        // The queue gave up after folderCount + 1 turns from the current position.
        std::vector<int> order(remaining.begin(), remaining.end());
        const auto first = std::lower_bound(order.begin(), order.end(), current);
        std::rotate(order.begin(), first, order.end());
        std::rotate(order.begin(), order.begin() + (folderCount + 1) % int(order.size()), order.end());
        qCDebug(lcLibrary) << "orphaned folders:" << order.size();
        for (int position : order) {
            ProjectEntryData &folder = pendingFolders[position];
            folder.setParentFolderID(-1);
            table.place(0, folder);
        }
    }

    // Every folder is in the tree now, and every pending item names one of them.
    for (const ProjectEntryData &item : pendingItems) {
        const int row = table.folderRow(item.parentFolderID());
        table.place(row == -1 ? 0 : row, item);
    }
    return table.take();
}

} // namespace Qorm
