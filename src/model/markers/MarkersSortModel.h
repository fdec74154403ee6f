#pragma once

#include "model/sequences/Sequence.h"

#include <QSortFilterProxyModel>

namespace Markers {

class MarkersModel;

// The markers table's order over a MarkersModel: rows numbered as shown, times ordered within
// the shown sequence's period (so that a recording past midnight sorts in recording order),
// colours by hue, comments as text.
class MarkersSortModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit MarkersSortModel(QObject *parent = nullptr);
    ~MarkersSortModel() override;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Written by the panel whenever it hands the model a sequence.
    Qorm::SequencePtr sequence;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};

} // namespace Markers
