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
    // The sort stays as asked, also over columns the source adds or removes (a template read
    // later): rows that come after stand in its order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    // Qt's proxy forgets its sort when the source's columns change while it holds no rows; the
    // column asked for moves with the columns, and goes with its own.
    void columnsInserted(const QModelIndex &parent, int first, int last);
    void columnsRemoved(const QModelIndex &parent, int first, int last);
    void keepSort();

    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
