#pragma once

#include "model/browser/MediaMetaDataModel.h"
#include "model/storage/MediaSpaceStore.h"
#include "records/assets/LocationData.h"
#include "records/projects/ProjectData.h"

#include <QList>
#include <QStringList>

class AssetEntry;
class Device;

// One node of the directory tree. Every node has every member; which of them are set tells its
// kind. A node owns its children, not its entry or device.
class DirectoryModelNode
{
public:
    // In the order the kinds are told apart.
    enum Kind { EntryNode, MediaSpaceNode, ProjectNode, DeviceNode, DirectoryNode, RootNode };

    DirectoryModelNode() = default;
    // Leaves its parent's children, then destroys its own subtree.
    ~DirectoryModelNode();
    DirectoryModelNode(const DirectoryModelNode &) = delete;
    DirectoryModelNode &operator=(const DirectoryModelNode &) = delete;

    Kind kind() const;
    // The position among the parent's children; 0 for the root.
    int row() const;

    // Only the UUID and name are set, in a media-space node.
    Storage::MediaSpaceWithState mediaSpace;
    Qorm::ProjectData project;
    // A media-space directory holds the whole path from its media space, a local one its own
    // component.
    QStringList path;
    AssetEntry *entry = nullptr;
    QList<DirectoryModelNode *> children;
    DirectoryModelNode *parent = nullptr;
    bool root = false;
    Device *device = nullptr;
    // The location that placed an entry node under a media space; empty elsewhere.
    Qorm::LocationData location;
};

// The tree model of the browser's directory view: a store's entries under the media space and
// directories of each of their locations, under the project of a project sequence, under the
// device holding their local file, or under the local folders of that file. An entry can show in
// several places. The tree follows the store's added and removed entries, not its row order.
class MediaMetaDataDirectoryModel : public MediaMetaDataModel
{
    Q_OBJECT

public:
    explicit MediaMetaDataDirectoryModel(QObject *parent = nullptr);
    ~MediaMetaDataDirectoryModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // The tree is the store's: nothing is edited, inserted or removed through the model.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // A drop changes nothing; false only for URLs without clip ids.
    bool dropMimeData(
        const QMimeData *data, Qt::DropAction action, int row, int column, const QModelIndex &parent) override;
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Connects the store's entry signals and places the entries it already holds.
    void setStore(AssetDataStore *store) override;
    // The node's entry carrying the node's location (empty off a media space).
    AssetEntry entry(const QModelIndex &index) const override;
    QString displayName(const QModelIndex &index) const override;
    qint64 fileSize(const QModelIndex &index) const override;
    QDateTime captured(const QModelIndex &index) const override;
    QDateTime modified(const QModelIndex &index) const override;
    QString videoCodec(const QModelIndex &index) const override;
    QString mediaSpace(const QModelIndex &index) const override;
    QString directory(const QModelIndex &index) const override;
    QString fileName(const QModelIndex &index) const override;
    int frameWidth(const QModelIndex &index) const override;
    int frameHeight(const QModelIndex &index) const override;
    Media::AspectRatio displayAspectRatio(const QModelIndex &index) const override;
    Media::Timecode timecodeStart(const QModelIndex &index) const override;
    Media::Timecode timecodeEnd(const QModelIndex &index) const override;
    Media::Timecode duration(const QModelIndex &index) const override;
    int status(const QModelIndex &index) const override;
    QString extension(const QModelIndex &index) const override;
    QString comments(const QModelIndex &index) const override;
    QString scene(const QModelIndex &index) const override;
    QString take(const QModelIndex &index) const override;
    QString tape(const QModelIndex &index) const override;
    QString project(const QModelIndex &index) const override;
    QStringList backups(const QModelIndex &index) const override;
    // Custom columns are numbered from FixedColumnCount in every view mode.
    Search::SortDescription columnDescription(int column) const override;

    // The details and directory views show every column; the others one.
    int fixedColumnCount() const;
    int customColumnCount() const;
    bool isCustomColumn(int column) const;
    bool isCustomColumn(const QModelIndex &index) const;
    // The column of the custom field with that key; -1 when none.
    int customColumn(const QString &key) const;
    CustomModelField customData(const QModelIndex &index) const;
    void updateCustomColumns() { }

    // The three ways of placing an entry in the tree. Under a project not yet in the tree the
    // entry shows once the project's record has come.
    void addEntryToProject(AssetEntry *entry);
    void addEntryAtLocation(AssetEntry *entry, const Qorm::LocationData &location);
    void addEntryAtLocalPath(AssetEntry *entry, const QString &path);

private:
    void fetchProject(int projectID);
    void projectArrived(int projectID, int serial, const Qorm::ProjectData &project);

public slots:
    void onDataChanged(int row);
    void onEntryAdded(AssetEntry *entry);
    void onEntryRemoved(AssetEntry *entry);
    void onBeginClear();
    void onEndClear();
    void onTemplateChanged();

private:
    class MediaMetaDataDirectoryModelPrivate;

    bool showsAllColumns() const;
    DirectoryModelNode *rootNode() const;
    // The index's node when the index is of this model; null otherwise.
    DirectoryModelNode *nodeOf(const QModelIndex &index) const;
    DirectoryModelNode *entryNodeOf(const QModelIndex &index) const;
    AssetEntry *entryOf(const QModelIndex &index) const;
    QModelIndex indexOfNode(DirectoryModelNode *node) const;
    DirectoryModelNode *addNode(DirectoryModelNode *parent, DirectoryModelNode *node);
    void addEntryNode(DirectoryModelNode *parent, AssetEntry *entry, const Qorm::LocationData &location);
    void announceChanged(DirectoryModelNode *node);
    void removeNode(DirectoryModelNode *node);
    void onDeviceRemoved(Device *device);
    QVariant nodeData(DirectoryModelNode *node, int column, int role) const;
    void noteFirstEntry();

    MediaMetaDataDirectoryModelPrivate *d;
};

// The project of that id among those visible to the current user; an empty, invalid project when
// there is none. Asks the metadata service and waits for its answer.
Qorm::ProjectData getProjectData(int projectID);
// The same for that user: for any thread.
Qorm::ProjectData getProjectData(int projectID, const QString &userName);
