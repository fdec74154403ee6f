#pragma once

// The item model behind every project tree: the projects a user may see, their folders and
// the entries placed in them, five columns under every parent. Contents load one level at a
// time, when a view first expands a project or folder.

#include "model/entries/AssetEntry.h"
#include "model/projects/FolderStructure.h"
#include "model/sequences/Sequence.h"
#include "records/assets/SharedResourceData.h"
#include "records/projects/FolderData.h"
#include "records/projects/ProjectData.h"
#include "records/projects/ProjectEntryData.h"

#include <QAbstractItemModel>
#include <QList>

#include <functional>

class ProjectModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    // Role 257: whether the row is a folder (the sort proxy keeps folders first).
    static constexpr int IsFolderRole = Qt::UserRole + 1;

    explicit ProjectModel(QObject *parent = nullptr);
    // No name check, unlike addProject.
    explicit ProjectModel(const QList<Qorm::ProjectData> &projects, QObject *parent = nullptr);
    ~ProjectModel() override;

    void addProject(const Qorm::ProjectData &project);
    void innerAddProject(const Qorm::ProjectData &project);
    void removeProject(const Qorm::ProjectData &project);
    void updateProject(const Qorm::ProjectData &project);
    QList<Qorm::ProjectData> projects() const;
    QModelIndex projectIndex(const Qorm::ProjectData &project) const;
    // A record holding the project's name alone, for any row inside it.
    Qorm::ProjectData projectForIndex(const QModelIndex &index) const;

    // Reads the contents now, waiting for the service, in place of a read still under way.
    void forceFetchMore(const QModelIndex &index);
    // Whether the contents of the project or folder are being read (the rows follow).
    bool isLoading(const QModelIndex &index) const;
    // Whether any read of contents, or of the records of an entry added (addEntry, or by another
    // client), has not answered yet.
    bool loadsUnderWay() const;
    // Projects and folders whose contents the service did not give: they keep the rows they
    // show, their names say so, and they are read again after a pause (doubled after each
    // failure, up to the longest) until it answers. What the user is told of each, and whether
    // the row is one. Tests shorten the pauses (for every model).
    QStringList readFailures() const;
    bool isUnread(const QModelIndex &index) const;
    static void setRereadPauses(int firstMs, int longestMs);
    // The entries' rows follow once their records are read on a background thread (addEntry).
    void addEntryWithChildren(const Qorm::ProjectEntryData &entry);
    void addFolder(const Qorm::FolderData &folder, bool notify, bool fetched);
    // Reads the entry's records (its clip entry, log entry or shared resource) on a background
    // thread; the row follows under its parent, always announced, unless it has no place there
    // by then.
    void addEntry(const Qorm::ProjectEntryData &entry, bool flag, bool notify);

    // Creations on the service, their rows added under the index's own item. createFolder
    // sends on a background thread (true when sent; writeFinished tells the outcome).
    bool createFolder(const QModelIndex &index);
    bool removeFolder(const QModelIndex &index);
    // Sends on a background thread: false when refused at once; else done(the new row, or an
    // invalid index when the service refused or the row went away) follows.
    bool createSequence(const QModelIndex &index, std::function<void(const QModelIndex &)> done = {});
    // Reads the sequence's project entries first, waiting for the service.
    QModelIndex addSequence(const QModelIndex &index, const QExplicitlySharedDataPointer<Qorm::Sequence> &sequence);
    // With the project entries already read.
    QModelIndex addSequence(const QModelIndex &index, const QExplicitlySharedDataPointer<Qorm::Sequence> &sequence,
        const QList<Qorm::ProjectEntryData> &holders);
    QModelIndex addSharedResource(const QModelIndex &index, const Qorm::SharedResourceData &resource);

    AssetEntry entry(const QModelIndex &index) const;
    QList<AssetEntry> entries(const QModelIndex &index) const;
    int itemType(const QModelIndex &index) const;
    Qorm::Projects::FolderStructure itemContents(const QModelIndex &index) const;
    QModelIndex findEntry(const AssetEntry &entry) const;
    bool isReadOnly(const QModelIndex &index) const;
    bool shouldDisplay(const QModelIndex &index, const QString &text, const bool &sequences, const bool &clips,
        const bool &files) const;

    // Changes other clients announced (never written back to the service). Added folders and
    // entries are read on a background thread; their rows follow.
    enum SequenceLockType { SequenceLock, SequenceRelease };
    void updateAddFolder(int projectId, int folderId);
    void updateAddEntry(int projectId, int entryId);
    void updateRemoveFolder(int folderId);
    void updateRemoveEntry(int entryId);
    void updateMoveFolder(int folderId, int parentFolderId, int projectId);
    void updateMoveEntry(int entryId, int parentFolderId, int projectId);
    // False, nothing moved, when the new parent is the item, its parent already, or lies
    // inside the item's subtree.
    bool reparentItem(int itemNumber, int parentNumber);
    void updateRenameFolder(int folderId, const QString &name);
    void updateRenameEntry(int projectId, int entryId, const QString &name);
    void updateOwner(int entryId, const QString &ownerName);
    void updateSequenceOwner(SequenceLockType type, int projectId, int sequenceId, const QString &ownerName);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Sends the change on a background thread, the name reading "(saving…)" meanwhile: true when
    // sent (or needing no request), false when refused at once or while the row's last change
    // is under way. writeFinished tells the outcome.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    // Waits for the service; views delete through removeLater.
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    // Deletes the row on the service on a background thread, after the deletions asked for
    // before it, the row reading "(deleting…)" meanwhile; it leaves the tree once the service
    // has deleted it. With onlyWhenEmpty a row that has children by its turn stays.
    void removeLater(const QModelIndex &index, bool onlyWhenEmpty = false);
    // Whether a change or deletion has been sent and not answered, or waits its turn.
    bool writesUnderWay() const;
    bool isWriting(const QModelIndex &index) const;
    // Reads the contents on a background thread; while they are read the row's name says
    // "(loading…)", and a reply for a row since removed is dropped.
    void fetchMore(const QModelIndex &parent) override;
    bool canFetchMore(const QModelIndex &parent) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Drags out of the tree carry the media browser's formats and the rows' item numbers;
    // drops place clips, images, files and ranges as entries, or move rows of this tree.
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool dropMimeData(
        const QMimeData *data, Qt::DropAction action, int row, int column, const QModelIndex &parent) override;
    Qt::DropActions supportedDropActions() const override;
    // Into a sequence (after the row, -1: at the end), or as a new entry of a project or folder:
    // that one is created on a background thread after the creations before it, true meaning
    // sent. Rows of this tree dropped on a place move at once and go back if the service
    // refuses.
    bool dropEntry(const QModelIndex &parent, Qorm::SequenceEntry entry, int row);
    bool dropEntry(const QModelIndex &parent, const AssetEntry &entry, int row);
    // True for every AAF file; onto a project it starts the import once the drop is over.
    bool dropFile(const QModelIndex &parent, const QString &path);

    // What imports a dropped AAF file into a project; without one the drop only logs. Once it
    // returns, the project's rows already read are read again, so what it made shows.
    using AafImport = std::function<void(const QString &file, const Qorm::ProjectData &project)>;
    static void setAafImport(AafImport import);

signals:
    // A read of the index's contents started (true) or its rows have been added (false).
    void loadingChanged(const QModelIndex &index, bool loading);
    // The records of the entries added (addEntry, or by other clients) have all been read and
    // placed.
    void remoteUpdatesSettled();
    // readFailures() changed.
    void readFailuresChanged();
    // A change or deletion was answered (before a deleted row leaves); the index is invalid when
    // the row has gone meanwhile.
    void writeFinished(const QModelIndex &index, bool succeeded);

private slots:
    void onItemChanged();

private:
    void fetchNow(const QModelIndex &parent);

    class ProjectModelPrivate;
    ProjectModelPrivate *d;
};
