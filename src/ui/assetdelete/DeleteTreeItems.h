#pragma once

#include "model/entries/AssetEntry.h"
#include "records/assets/BackupLocationData.h"
#include "records/assets/LocationData.h"
#include "ui/assetdelete/AssetDelete.h"

#include <QImage>
#include <QList>
#include <QModelIndex>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QVariant>

// The rows of the advanced delete tree. Only the delete model and its gathering use them.
namespace AssetDeleteTree {

enum ItemKind {
    RootKind = 0,
    ClipKind = 1,
    ProxyKind = 3,
    MetaDataKind = 5,
    FileKind = 7,
    DiskBackupKind = 9,
    TapeBackupKind = 10,
    GroupKind = 14,
};

// One row with a check box. Owns its children; a change of its check state never touches theirs:
// an unchecked row disables its subtree and keeps it out of the collection, and the states below
// come back when it is checked again.
class TreeItem
{
public:
    TreeItem(TreeItem *parent, const QString &name, const QPixmap &picture, int kind);
    TreeItem(TreeItem *parent, const QString &name, const QImage &picture, int kind);
    TreeItem(const TreeItem &) = delete;
    TreeItem &operator=(const TreeItem &) = delete;
    virtual ~TreeItem();

    virtual void addToConfig(QList<AssetDeleteConfig> &configs) const;
    virtual Qt::ItemFlags flags(const QModelIndex &index) const;
    virtual QVariant data(const QModelIndex &index, int role) const;
    virtual bool setData(int role, const QVariant &value);

    void appendChild(TreeItem *child);
    TreeItem *childNamed(const QString &name) const;
    // The child of that name, or a new group of it.
    TreeItem *findOrAddChild(const QString &name);
    void setIcon(const QPixmap &pixmap);

    int clipCount() const;
    bool hasSize() const;
    qint64 size() const;
    bool hasUncheckedDescendant() const;

    TreeItem *parent() const { return m_parent; }
    QString name() const { return m_name; }
    QPixmap icon() const { return m_icon; }
    const QList<TreeItem *> &children() const { return m_children; }
    int kind() const { return m_kind; }
    int checkState() const { return m_checkState; }
    void setCheckState(int state) { m_checkState = state; }
    const AssetEntry &entry() const { return m_entry; }
    // The row among the parent's children; 0 for the root.
    int row() const;

protected:
    // The configuration of this item's asset, appended when there is none.
    AssetDeleteConfig &configOf(QList<AssetDeleteConfig> &configs) const;

    AssetEntry m_entry;

private:
    TreeItem *m_parent = nullptr;
    QString m_name;
    QPixmap m_icon;
    QList<TreeItem *> m_children;
    int m_kind = GroupKind;
    int m_checkState = Qt::Checked;
};

class ClipsRootItem : public TreeItem
{
public:
    ClipsRootItem();
};

// An asset's own row. Its picture is the thumbnail the entry already holds: fetching one would
// block the thread that builds the tree.
class ClipItem : public TreeItem
{
public:
    ClipItem(TreeItem *parent, const AssetEntry &entry);
    void addToConfig(QList<AssetDeleteConfig> &configs) const override;
};

class ProxyItem : public TreeItem
{
public:
    // An empty name names the item after its asset; any other gives the fixed name.
    ProxyItem(TreeItem *parent, const QString &name, const AssetEntry &entry);
    void addToConfig(QList<AssetDeleteConfig> &configs) const override;
};

class MetaDataItem : public TreeItem
{
public:
    MetaDataItem(TreeItem *parent, const QString &name, const AssetEntry &entry);
    void addToConfig(QList<AssetDeleteConfig> &configs) const override;
};

class FileItem : public TreeItem
{
public:
    FileItem(TreeItem *parent, const AssetEntry &entry, const QList<Qorm::LocationData> &locations);
    void addToConfig(QList<AssetDeleteConfig> &configs) const override;
    const QList<Qorm::LocationData> &locations() const { return m_locations; }

private:
    QList<Qorm::LocationData> m_locations;
};

class DiskBackupItem : public TreeItem
{
public:
    DiskBackupItem(TreeItem *parent, const AssetEntry &entry, const QList<Qorm::BackupLocationData> &backups);
    void addToConfig(QList<AssetDeleteConfig> &configs) const override;
    const QList<Qorm::BackupLocationData> &backups() const { return m_backups; }

private:
    QList<Qorm::BackupLocationData> m_backups;
};

class TapeBackupItem : public TreeItem
{
public:
    // texts: the label, structure type and media space of the record it stands for.
    TapeBackupItem(TreeItem *parent, const AssetEntry &entry, const QList<Qorm::BackupLocationData> &backups,
        const QStringList &texts);
    void addToConfig(QList<AssetDeleteConfig> &configs) const override;
    const QList<Qorm::BackupLocationData> &backups() const { return m_backups; }
    const QStringList &texts() const { return m_texts; }

private:
    QList<Qorm::BackupLocationData> m_backups;
    QStringList m_texts;
};

class ArbitraryItem : public TreeItem
{
public:
    ArbitraryItem(TreeItem *parent, const QString &name);
};

} // namespace AssetDeleteTree
