#pragma once

#include "records/base/OwnerData.h"
#include "records/base/SystemData.h"
#include "records/projects/FolderData.h"

#include <QList>
#include <QMetaType>

namespace Qorm {

// The kinds of item a project entry holds; the numbers are stored.
enum ProjectEntryType {
    EntryTypeNone = 0,
    EntryTypeSequence = 1,
    EntryTypeCapture = 2,
    EntryTypeProjectClip = 3,
    EntryTypeLogEntry = 4,
    EntryTypeFile = 5,
    EntryTypeImage = 6,
    EntryTypeFolder = 7,
    EntryTypeUnknown = 8,
    EntryTypeSharedResource = 9
};

// Field numbers of a project entry; a folder entry's folder keeps its own.
enum ProjectEntryField { ProjectEntryParentFolderID = 0, ProjectEntryLastModified = 1 };

// One entry of a project: a folder, or a reference to one item placed in the project. One
// contained-item id serves every item kind; the entry type says which. In a built tree an
// entry holds the entries below it, and a copy carries its whole subtree.
class ProjectEntryData : public SystemData
{
public:
    ProjectEntryData() = default;
    ProjectEntryData(const ProjectEntryData &) = default;
    ProjectEntryData &operator=(const ProjectEntryData &) = default;
    ProjectEntryData(ProjectEntryData &&) = default;
    ProjectEntryData &operator=(ProjectEntryData &&) = default;
    // Takes a deep subtree apart level by level, so that its end does not recurse once per level.
    ~ProjectEntryData() override;

    bool isValid() const;
    QUuid uuid() const { return m_uuid; }
    void setUuid(const QUuid &uuid) { m_uuid = uuid; }
    int databaseEntryID() const { return m_databaseEntryID; }
    void setDatabaseEntryID(int id) { m_databaseEntryID = id; }
    int projectID() const { return m_projectID; }
    // A folder entry's folder takes the project too.
    void setProjectID(int id);
    int parentFolderID() const { return m_parentFolderID; }
    // Marks when it changes; a folder entry's folder takes the parent too (and marks its own).
    void setParentFolderID(int id);

    void setSequenceID(int id) { setItem(EntryTypeSequence, id); }
    void setCaptureID(int id) { setItem(EntryTypeCapture, id); }
    void setClipEntryID(int id) { setItem(EntryTypeProjectClip, id); }
    void setLogEntryID(int id) { setItem(EntryTypeLogEntry, id); }
    void setFileID(int id) { setItem(EntryTypeFile, id); }
    void setImageID(int id) { setItem(EntryTypeImage, id); }
    // Each reader gives the contained-item id, whatever the entry type.
    int sequenceID() const { return m_containedItemID; }
    int captureID() const { return m_containedItemID; }
    int clipEntryID() const { return m_containedItemID; }
    int logEntryID() const { return m_containedItemID; }
    int fileID() const { return m_containedItemID; }
    int imageID() const { return m_containedItemID; }
    int databaseEntryIDOfContainedItem() const { return m_containedItemID; }
    bool hasValidItem() const { return m_containedItemID != -1; }
    bool isSequenceEntry() const { return m_entryType == EntryTypeSequence; }
    bool isCaptureEntry() const { return m_entryType == EntryTypeCapture; }
    bool isClipEntry() const { return m_entryType == EntryTypeProjectClip; }
    bool isLogEntry() const { return m_entryType == EntryTypeLogEntry; }
    bool isFileEntry() const { return m_entryType == EntryTypeFile; }
    bool isImageEntry() const { return m_entryType == EntryTypeImage; }
    bool isFolderEntry() const { return m_entryType == EntryTypeFolder; }

    // Makes an entry of no kind a shared-resource entry; stores the id in any case.
    void setSharedResource(int id);
    int sharedResourceID() const { return m_sharedResourceID; }
    bool hasSharedResource() const { return m_sharedResourceID > 0; }

    void setFolder(const FolderData &folder);
    FolderData folder() const { return m_folder; }
    FolderData &folder() { return m_folder; }
    ProjectEntryType entryType() const { return m_entryType; }
    void setClipDatabaseID(const int &id) { m_clipDatabaseID = id; }
    int clipDatabaseID() const { return m_clipDatabaseID; }
    QDateTime lastModified() const { return m_lastModified; }
    void setLastModified(const QDateTime &time) { setField(m_lastModified, time, ProjectEntryLastModified); }
    OwnerData owner() const { return m_owner; }
    // The owner of a sequence entry's sequence; no field, so it never marks.
    void setOwner(const OwnerData &owner) { m_owner = owner; }

    QVariant toJSON(int flags) const override;
    // Replaces the children with those read; a missing "owner_id" is no owner. Never fails.
    bool fromJSON(const QVariant &value) override;

    // The entries below this one, filled by fromJSON and the tree functions.
    QList<ProjectEntryData> children;

private:
    void setItem(ProjectEntryType type, int id);
    // The entry's own keys, without its children.
    QVariantMap ownJSON(int flags) const;
    void readOwnJSON(const QVariantMap &map);

    OwnerData m_owner;
    int m_databaseEntryID = -1;
    int m_projectID = -1;
    int m_parentFolderID = -1;
    FolderData m_folder;
    int m_containedItemID = -1;
    ProjectEntryType m_entryType = EntryTypeNone;
    QUuid m_uuid;
    int m_sharedResourceID = -1;
    int m_clipDatabaseID = -1;
    QDateTime m_lastModified;
};

// Appends a copy of entry below the first folder entry of parent's subtree, depth first,
// whose folder id is entry's parent folder id. False, nothing changed, when there is none.
bool addToTree(ProjectEntryData &parent, ProjectEntryData &entry);

// The tree of a project from its flat list of entries: a root of no kind holding the top-level
// entries. Orphans, folders that name each other as parents and longer loops are repaired,
// logged and put at the top level; no entry is dropped.
ProjectEntryData buildProjectTree(const QList<ProjectEntryData> &entries);

} // namespace Qorm

Q_DECLARE_METATYPE(Qorm::ProjectEntryData)
