#pragma once

#include "model/browser/MediaMetaDataModel.h"

#include <QSortFilterProxyModel>

// The fixed column that a view mode's column shows, or 99 when it shows none.
int columnToColumn(MediaMetaDataModel::ViewMode mode, int column);

// The proxy between every browser view and its model: sorts by the rows' typed values (sizes as
// numbers, dates as dates, frame sizes by area), orders log entries of one name by where they
// lie in their clips, and hides subclips when the store excludes them.
class MediaMetaDataSortModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit MediaMetaDataSortModel(QObject *parent = nullptr);
    // Filters again when a browser model's store changes its exclude-subclips setting.
    void setSourceModel(QAbstractItemModel *model) override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};
