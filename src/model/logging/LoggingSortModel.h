#pragma once

#include "LoggingModel.h"

#include "media/core/TimecodePeriod.h"
#include "model/sequences/Sequence.h"

#include <QList>
#include <QMap>
#include <QSortFilterProxyModel>
#include <QString>
#include <QVariant>

namespace Logging {

// One term of the selective filter: an exact term must equal the cell's text, the others are
// contained in it, ignoring case.
struct FilterValue
{
    QVariant value;
    bool exact = false;
};

// The logging table's sorting and filtering over a LoggingModel: row numbers as shown, header
// titles, two kinds of filter, and in, out and mark times ordered within the period of the
// shown sequences, so that a recording past midnight sorts in recording order. The shown order
// is written into the entries' sort keys when column sorting is switched off (resetSortIndices),
// so that the table keeps the order last seen; re-sorts and row changes write none, so that a
// change of one row costs no pass over the others.
class LoggingSortModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit LoggingSortModel(QObject *parent = nullptr);
    ~LoggingSortModel() override;

    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Does not re-sort by itself.
    void setPeriodFromSequences(const QList<Qorm::SequencePtr> &sequences);
    // The source rows that pass that plain filter, in source order.
    QList<int> matchingRows(const QMap<Logging::Column, QVariant> &filter) const;

    // Set by the panel, which invalidates the model after changing a filter.
    QMap<Logging::Column, QString> sectionTitles;
    QMap<Logging::Column, QVariant> filter;
    QMap<Logging::Column, Logging::FilterValue> selectiveFilter;
    bool selective = false;
    Media::TimecodePeriod period;

public slots:
    // Writes each shown row's position into its entry's sort key; nothing while the sort keys
    // order the table.
    void resetSortIndices();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    LoggingModel *loggingModel() const;
    // Announces the numbers of the shown rows [first, last] as changed.
    void numbersChanged(const QModelIndex &parent, int first, int last);
    QVariant cell(int sourceRow, int column, const QModelIndex &sourceParent) const;
    bool matchesFilter(
        int sourceRow, const QModelIndex &sourceParent, const QMap<Logging::Column, QVariant> &terms) const;
    bool matchesSelectiveFilter(
        int sourceRow, const QModelIndex &sourceParent, const QMap<Logging::Column, Logging::FilterValue> &terms) const;
};

} // namespace Logging
