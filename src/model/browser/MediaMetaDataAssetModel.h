#pragma once

#include "model/browser/MediaMetaDataModel.h"

#include <QPixmap>

// The flat browser model: one row per entry of a store, in the store's order, the fixed columns
// and then one column per asset field of the current template. Used by the details, icon and
// list views.
class MediaMetaDataAssetModel : public MediaMetaDataModel
{
    Q_OBJECT

public:
    explicit MediaMetaDataAssetModel(QObject *parent = nullptr);
    ~MediaMetaDataAssetModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // The rows are the store's: nothing is edited here.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Accepts drops without changing anything, but refuses plain file URLs.
    bool dropMimeData(
        const QMimeData *data, Qt::DropAction action, int row, int column, const QModelIndex &parent) override;
    // Removes the whole range through the store, or nothing when the range is not all inside it.
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void setStore(AssetDataStore *store) override;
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
    Search::SortDescription columnDescription(int column) const override;

    int fixedColumnCount() const { return FixedColumnCount; }
    int customColumnCount() const { return m_customColumns.size(); }
    bool isCustomColumn(int column) const { return column >= FixedColumnCount; }
    bool isCustomColumn(const QModelIndex &index) const;
    // The column of the first custom field with that key, or -1.
    int customColumn(const QString &key) const;
    CustomModelField customData(const QModelIndex &index) const;
    void updateCustomColumns() { }

    using MediaMetaDataModel::displayRole;
    QVariant displayRole(int row, int column) const;
    // The row's picture without waiting (see entryThumb).
    QPixmap thumbnail(int row) const;

private slots:
    void onBeginInsert(int row);
    void onEndInsert();
    void onBeginRemove(int row);
    void onEndRemove();
    void onDataChanged(int row);
    void onTemplateChanged();
    void onBeginClear();
    void onEndClear();

private:
    // The store's entry behind an index of this model, or null.
    AssetEntry *rowEntry(const QModelIndex &index) const;
    AssetEntry *rowEntry(int row) const;
    QString toolTip(AssetEntry *entry) const;
};
