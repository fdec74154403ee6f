#pragma once

#include "records/mediaspaces/MediaSpaceData.h"
#include "util/files/DiskInfo.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QList>
#include <QMap>
#include <QSortFilterProxyModel>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QUuid>

#include <functional>

// One node of the media-space tree: the hidden root, a group of spaces of one kind, or a space.
class MediaSpaceItem
{
public:
    enum Status { QueuedForScan = 1, Scanning = 2, QueuedForProxies = 4, CreatingProxies = 8 };

    // A group node of that type and structure type.
    MediaSpaceItem(
        MediaSpaceItem *parent, Qorm::MediaSpaceType type, Qorm::MediaSpaceData::MediaSpaceStructureType structureType);
    // A space node.
    MediaSpaceItem(MediaSpaceItem *parent, const Qorm::MediaSpaceData &space);
    virtual ~MediaSpaceItem();

    MediaSpaceItem(const MediaSpaceItem &) = delete;
    MediaSpaceItem &operator=(const MediaSpaceItem &) = delete;

    // Copies the record and derives the usage and the not-mounting flag from it.
    void update(const Qorm::MediaSpaceData &space);
    int row() const;

    MediaSpaceItem *parent = nullptr;
    QList<MediaSpaceItem *> children;
    Qorm::MediaSpaceData space;
    DiskInfo usage;
    bool group = false;
    int status = 0;
    bool notMounting = false;
};

// The media spaces the user may see, in two columns (name, status words), grouped by kind of
// space when asked. A refresh reads the storage service's cached list and the mounted drives;
// it rebuilds the tree (inside a model reset) only when the set of spaces or the grouping
// changed, and otherwise changes rows in place, announcing them. It never waits on a server.
// GUI thread only.
class MediaSpacesModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    // Where a refresh reads the spaces and the mounted drives; the storage service and the
    // drives of this computer unless a test gives others.
    using SpaceSource = std::function<QList<Qorm::MediaSpaceData>()>;
    using DriveSource = std::function<QMap<QString, QDir>()>;

    explicit MediaSpacesModel(QObject *parent = nullptr);
    ~MediaSpacesModel() override;

    void setSources(SpaceSource spaces, DriveSource drives);
    void refresh();
    // The index of the space node with the space's UUID beneath the node, depth first.
    QModelIndex findIndex(MediaSpaceItem *node, const Qorm::MediaSpaceData &space) const;
    MediaSpaceItem *root() const { return m_root; }
    MediaSpaceItem *itemOf(const QModelIndex &index) const;
    // The status of a space by the name lists.
    int statusOf(const Qorm::MediaSpaceData &space) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(
        int section, Qt::Orientation orientation, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Set directly by the browser.
    bool enabled = false;
    bool groupSpaces = true;
    bool rebuildRequested = false;
    QStringList queuedScans;
    QStringList runningScans;
    QStringList queuedProxies;
    QStringList runningProxies;
    QList<int> spaceIDs;

signals:
    void updateSelection();

private:
    MediaSpaceItem *groupFor(const Qorm::MediaSpaceData &space);
    QString toolTip(const MediaSpaceItem *item) const;
    QVariant statusText(const MediaSpaceItem *item) const;

    QString m_headerText;
    MediaSpaceItem *m_root;
    QMap<QUuid, MediaSpaceItem *> m_items;
    SpaceSource m_spaces;
    DriveSource m_drives;
};

// Filters the media-space tree by a text ("name" or "group:name", each part matched anywhere,
// ignoring case), by whether the user can mount a space and by browse-only access.
class FilteredMediaSpacesModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setFilter(const QString &text, bool online, bool assetGroups);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool filterAcceptsColumn(int sourceColumn, const QModelIndex &sourceParent) const override;

private:
    bool accepts(const MediaSpaceItem *item, const QString &prefix) const;

    QString m_groupPrefix;
    QString m_nameText;
    bool m_online = true;
    bool m_assetGroups = true;
};

// The group label of a record: its structure type's user text for its type.
QString mediaSpaceGroupLabel(const Qorm::MediaSpaceData &space);

// Paints every cell of the media-space tree as rich text beside its status icon.

QStyledItemDelegate *createMediaSpacesModelItemDelegate(QObject *parent);
