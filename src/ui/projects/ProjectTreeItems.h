#pragma once

// The nodes behind the project model: one invisible root, one item per project, folder and
// project entry. Private to the model's implementation; tests reach them through the model.

#include "model/assets/Clip.h"
#include "model/assets/File.h"
#include "model/assets/Image.h"
#include "model/entries/AssetEntry.h"
#include "model/projects/FolderStructure.h"
#include "model/sequences/Sequence.h"
#include "records/assets/SharedResourceData.h"
#include "records/base/OwnerData.h"
#include "records/logentries/LogEntryData.h"
#include "records/projects/FolderData.h"
#include "records/projects/ProjectClipEntryData.h"
#include "records/projects/ProjectData.h"
#include "records/projects/ProjectEntryData.h"

#include <QList>
#include <QObject>

#include <QPixmap>
#include <QVariant>
#include <functional>

namespace ProjectTree {

enum Kind { RootKind = 1, ProjectKind = 2, EntryKind = 3, FolderKind = 4 };

// The logged-in user's owner record: name and owner id.
Qorm::OwnerData currentUserOwner();
bool currentUserIsAdministrator();

class TreeItem : public QObject
{
    Q_OBJECT

public:
    // A change on the service: send() runs on a background thread and touches only its own
    // copies; after it succeeded, apply() puts the change into the item, on the GUI thread.
    // Without a send the change needs no request. Not accepted: refused at once.
    struct Write
    {
        bool accepted = false;
        std::function<bool()> send;
        std::function<void()> apply;
        static Write refused() { return Write(); }
        // Run here and now, waiting for the service.
        bool runNow() const
        {
            if (!accepted || (send && !send()))
                return false;
            if (apply)
                apply();
            return true;
        }
    };

    TreeItem(TreeItem *parent, int kind, bool fetched);
    ~TreeItem() override;

    TreeItem *parentItem() const { return m_parent; }
    void setParentItem(TreeItem *parent) { m_parent = parent; }
    QList<TreeItem *> &children() { return m_children; }
    const QList<TreeItem *> &children() const { return m_children; }
    int row() const;
    int kind() const { return m_kind; }
    bool isFetched() const { return m_fetched; }
    void setFetched(bool fetched) { m_fetched = fetched; }
    int number() const { return m_number; }
    // The nearest ancestor (itself excluded) of that kind.
    TreeItem *ancestorOfKind(int kind) const;

    virtual Qt::ItemFlags flags(int column) const;
    virtual QVariant data(int column, int role) const;
    // The write that a new value of the cell makes.
    virtual Write dataWrite(int column, const QVariant &value, int role);
    bool setData(int column, const QVariant &value, int role) { return dataWrite(column, value, role).runNow(); }
    virtual bool isReadOnly() const;
    virtual bool canRemove() const;
    // The deletion of the item's record; accepted without a send for rows the service has none of.
    virtual Write removal();
    bool removeFromServer() { return removal().runNow(); }
    // Writes the new parent to the service; false when it refused.
    virtual Write parentWrite()
    {
        Write write;
        write.accepted = true;
        return write;
    }
    bool storeParent() { return parentWrite().runNow(); }
    virtual void updateProjectIDs();
    virtual Qorm::Projects::FolderStructure folderStructure() const { return {}; }
    virtual QList<Qorm::Projects::FolderStructureItem> folderStructureEntries() const { return {}; }
    virtual AssetEntry assetEntry() const { return AssetEntry(); }
    virtual QList<AssetEntry> assetEntries() const { return {assetEntry()}; }
    virtual bool isSharedResource() const { return false; }
    virtual QPixmap icon() const { return QPixmap(); }
    virtual QString name() const { return QString(); }
    // A name another client gave; nothing is sent.
    virtual void rename(const QString &) { }

signals:
    void changed();

private:
    TreeItem *m_parent;
    QList<TreeItem *> m_children;
    int m_kind;
    bool m_fetched;
    int m_number;
};

class ProjectsRootItem : public TreeItem
{
    Q_OBJECT
public:
    ProjectsRootItem();
    Qt::ItemFlags flags(int column) const override;
    QPixmap icon() const override { return m_icon; }
    QString name() const override { return QStringLiteral("Projects"); }

private:
    QPixmap m_icon;
};

class ProjectItem : public TreeItem
{
    Q_OBJECT
public:
    ProjectItem(TreeItem *parent, const Qorm::ProjectData &project);
    Qorm::ProjectData &project() { return m_project; }
    const Qorm::ProjectData &project() const { return m_project; }
    Qt::ItemFlags flags(int column) const override;
    bool isReadOnly() const override;
    Qorm::Projects::FolderStructure folderStructure() const override;
    QPixmap icon() const override { return m_icon; }
    QString name() const override { return m_project.name(); }

private:
    Qorm::ProjectData m_project;
    QPixmap m_icon;
};

class FolderItem : public TreeItem
{
    Q_OBJECT
public:
    FolderItem(TreeItem *parent, const Qorm::FolderData &folder, bool fetched);
    const Qorm::FolderData &folder() const { return m_folder; }
    Qorm::FolderData &folder() { return m_folder; }
    // The record as the service should see it: parent and project from the tree, no marks.
    Qorm::FolderData folderData() const;
    Qt::ItemFlags flags(int column) const override;
    Write dataWrite(int column, const QVariant &value, int role) override;
    bool canRemove() const override;
    Write removal() override;
    Write parentWrite() override;
    void updateProjectIDs() override;
    Qorm::Projects::FolderStructure folderStructure() const override;
    QPixmap icon() const override { return m_icon; }
    QString name() const override { return m_folder.name(); }
    void rename(const QString &name) override;

private:
    Qorm::FolderData m_folder;
    QPixmap m_icon;
};

class EntryItemBase : public TreeItem
{
    Q_OBJECT
public:
    EntryItemBase(TreeItem *parent, const Qorm::ProjectEntryData &entry);
    const Qorm::ProjectEntryData &entry() const { return m_entry; }
    void setEntry(const Qorm::ProjectEntryData &entry) { m_entry = entry; }
    // The record as the service should see it: owner, parent folder and project from the tree.
    // The record for the service, with the current user as owner (looked up in the database).
    Qorm::ProjectEntryData projectEntryData() const;
    // The same without the owner.
    Qorm::ProjectEntryData entryRecord() const;
    Qorm::OwnerData owner() const;
    virtual void setOwner(const Qorm::OwnerData &owner);

    QVariant data(int column, int role) const override;
    Write dataWrite(int column, const QVariant &value, int role) override;
    bool isReadOnly() const override;
    Write removal() override;
    Write parentWrite() override;
    void updateProjectIDs() override;
    QList<Qorm::Projects::FolderStructureItem> folderStructureEntries() const override;
    virtual Qorm::Projects::FolderStructureItem folderStructureEntry() const { return {}; }

protected:
    // Sends "project:entry:renamed" for this entry.
    void announceRename(const QString &name) const;
    Qt::ItemFlags entryFlags(int column) const;
    Qt::ItemFlags lockableFlags(int column) const;
    static QPixmap bordered(QPixmap pixmap);
    // The picture stored under that id, fetched off the GUI thread (a paint never waits on the
    // service) to fit the icon (MediaMetaData::Thumbnail::iconSize): false while it is on its way,
    // the fetch started on the first call; once settled the picture, null when it could not be
    // had, and not asked for again. The row is announced as changed when it comes.
    bool storedThumbnail(const QString &thumbnailID, QImage *picture) const;
    // What a stored picture's icon shows until it has come: the empty frame.
    static QPixmap thumbnailPlaceholder();
    // The asset's picture (Qorm::Asset::thumbnailAtHand), else the one stored under its id as
    // storedThumbnail gives it: false while that is on its way, the row's placeholder showing.
    bool assetPicture(const Qorm::Asset &asset, QImage *picture) const;

    Qorm::ProjectEntryData m_entry;
    mutable QPixmap m_iconCache;

private:
    void thumbnailSettled(const QImage &picture);

    enum ThumbnailState { ThumbnailNotAsked, ThumbnailFetching, ThumbnailSettled };
    mutable ThumbnailState m_thumbnailState = ThumbnailNotAsked;
    mutable QString m_thumbnailID;
    mutable QImage m_thumbnail;
};

class SequenceItem : public EntryItemBase
{
    Q_OBJECT
public:
    // A sequence the user just created follows only its validity and its entries' changes.
    SequenceItem(
        TreeItem *parent, const Qorm::ProjectEntryData &entry, const Qorm::SequencePtr &sequence, bool created = false);
    const Qorm::SequencePtr &sequence() const { return m_sequence; }
    Qt::ItemFlags flags(int column) const override;
    QVariant data(int column, int role) const override;
    Write dataWrite(int column, const QVariant &value, int role) override;
    Write removal() override;
    Qorm::Projects::FolderStructureItem folderStructureEntry() const override;
    AssetEntry assetEntry() const override;
    QPixmap icon() const override;
    QString name() const override;
    void setOwner(const Qorm::OwnerData &owner) override;
    void rename(const QString &name) override;

private slots:
    void onSequenceNameChanged(const QString &name);
    void onSequenceValidChanged(bool valid);
    void onSequenceChanged();

private:
    QString tooltip() const;

    Qorm::SequencePtr m_sequence;
    // The read of the entry that holds a newly stored sequence is under way.
    bool m_readingHolder = false;
    QPixmap m_normalIcon;
    QPixmap m_warningIcon;
};

class SharedResouceItem : public EntryItemBase
{
    Q_OBJECT
public:
    SharedResouceItem(TreeItem *parent, const Qorm::ProjectEntryData &entry, const Qorm::SharedResourceData &resource);
    const Qorm::SharedResourceData &resource() const { return m_resource; }
    Qt::ItemFlags flags(int column) const override;
    Write dataWrite(int column, const QVariant &value, int role) override;
    Write removal() override;
    bool isSharedResource() const override { return true; }
    QPixmap icon() const override;
    QString name() const override;
    void rename(const QString &name) override;

private:
    Qorm::SharedResourceData m_resource;
};

class LogEntryItem : public EntryItemBase
{
    Q_OBJECT
public:
    LogEntryItem(TreeItem *parent, const Qorm::ProjectEntryData &entry, const Qorm::LogEntryData &logEntry,
        const QList<AssetEntry> &assets);
    const Qorm::LogEntryData &logEntry() const { return m_logEntry; }
    Qt::ItemFlags flags(int column) const override;
    QVariant data(int column, int role) const override;
    Write dataWrite(int column, const QVariant &value, int role) override;
    QList<Qorm::Projects::FolderStructureItem> folderStructureEntries() const override;
    AssetEntry assetEntry() const override;
    QList<AssetEntry> assetEntries() const override { return m_assets; }
    QPixmap icon() const override;
    QString name() const override { return m_logEntry.name(); }
    void rename(const QString &name) override;

private:
    Qorm::LogEntryData m_logEntry;
    QList<AssetEntry> m_assets;
};

class ClipEntryItem : public EntryItemBase
{
    Q_OBJECT
public:
    ClipEntryItem(TreeItem *parent, const Qorm::ProjectEntryData &entry, const Qorm::ProjectClipEntryData &clipEntry,
        const Qorm::ClipPtr &clip);
    const Qorm::ProjectClipEntryData &clipEntry() const { return m_clipEntry; }
    Qt::ItemFlags flags(int column) const override;
    QVariant data(int column, int role) const override;
    Write dataWrite(int column, const QVariant &value, int role) override;
    Qorm::Projects::FolderStructureItem folderStructureEntry() const override;
    AssetEntry assetEntry() const override;
    QPixmap icon() const override;
    QString name() const override;
    void rename(const QString &name) override;

private slots:
    void onClipChanged(Qorm::Field field);

private:
    Qorm::ProjectClipEntryData m_clipEntry;
    Qorm::ClipPtr m_clip;
};

class ImageEntryItem : public EntryItemBase
{
    Q_OBJECT
public:
    ImageEntryItem(
        TreeItem *parent, const Qorm::ProjectEntryData &entry, const QExplicitlySharedDataPointer<Qorm::Image> &image);
    Qt::ItemFlags flags(int column) const override { return entryFlags(column); }
    AssetEntry assetEntry() const override;
    QPixmap icon() const override;
    QString name() const override;

private slots:
    void onImageChanged(Qorm::Field field);

private:
    QExplicitlySharedDataPointer<Qorm::Image> m_image;
};

class FileEntryItem : public EntryItemBase
{
    Q_OBJECT
public:
    FileEntryItem(
        TreeItem *parent, const Qorm::ProjectEntryData &entry, const QExplicitlySharedDataPointer<Qorm::File> &file);
    Qt::ItemFlags flags(int column) const override { return entryFlags(column); }
    AssetEntry assetEntry() const override;
    QPixmap icon() const override;
    QString name() const override;

private slots:
    void onFileChanged(Qorm::Field field);

private:
    QExplicitlySharedDataPointer<Qorm::File> m_file;
};

// Depth-first, pre-order from the item itself; the first match or null.
ProjectItem *findProjectByName(TreeItem *from, const QString &name);
ProjectItem *findProjectByID(TreeItem *from, int projectId);
SequenceItem *findSequenceItem(TreeItem *from, int sequenceId);
FolderItem *findFolderItem(TreeItem *from, int folderId);
EntryItemBase *findEntryItem(TreeItem *from, int entryId);
TreeItem *findItemByNumber(TreeItem *from, int number);

} // namespace ProjectTree
