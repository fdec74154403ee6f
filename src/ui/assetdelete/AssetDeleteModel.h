#pragma once

#include "ui/assetdelete/AssetDelete.h"
#include "ui/assetdelete/DeleteGathering.h"

#include <QAbstractItemModel>
#include <QList>

#include <memory>

// The checkable tree of what a deletion of some assets would remove, in one of four
// arrangements, and the delete records made from its ticks. Built from a gathering made
// elsewhere (DeleteGatherLoader), so that building it does not wait on any server.
class AssetDeleteModel : public QAbstractItemModel
{
public:
    class DeleteModel;
    class AssetDeleteClipModelPrivate;
    class AssetDeleteTypeModelPrivate;
    class AssetDeleteLocationModelPrivate;
    class AssetDeleteNLEModelPrivate;

    // No arrangement: an empty model.
    explicit AssetDeleteModel(QObject *parent = nullptr);
    // A view value other than the four arrangements gives the clip arrangement, with a warning.
    AssetDeleteModel(const DeleteGathering &gathering, DeleteView view, DeleteFlags flags, QObject *parent = nullptr);
    ~AssetDeleteModel() override;

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The records of the ticked rows, in the order their assets are first met.
    QList<AssetDeleteConfig> deleteConfig() const;
    void checkAll(bool checked);

private:
    void announceSubtree(const QModelIndex &parent);

    std::unique_ptr<DeleteModel> m_arrangement;
};
