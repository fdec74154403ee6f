#include "LoggingSortModel.h"

#include "LibraryLogging.h"
#include "media/core/TimecodePeriodOrder.h"

namespace Logging {

namespace {

// The sequence's recording as a period; while it is still recording (start known, end not) the
// whole day from its start, so that times after midnight still follow the times before it.
Media::TimecodePeriod recordingPeriod(const Qorm::SequencePtr &sequence)
{
    const Media::Timecode start = sequence->timecodeStart();
    const Media::Timecode end = sequence->timecodeEnd();
    if (start.isValid() && end.isNull())
        return Media::TimecodePeriod(start, start - 1);
    return Media::TimecodePeriod(start, end);
}

} // namespace

LoggingSortModel::LoggingSortModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);
    // A row shown or hidden renumbers the rows after it (ascending) or before it (descending).
    connect(this, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &parent, int first, int last) {
        if (sortOrder() == Qt::AscendingOrder)
            numbersChanged(parent, last + 1, rowCount(parent) - 1);
        else
            numbersChanged(parent, 0, first - 1);
    });
    connect(this, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &parent, int first, int) {
        if (sortOrder() == Qt::AscendingOrder)
            numbersChanged(parent, first, rowCount(parent) - 1);
        else
            numbersChanged(parent, 0, first - 1);
    });
}

LoggingSortModel::~LoggingSortModel() = default;

LoggingModel *LoggingSortModel::loggingModel() const
{
    return qobject_cast<LoggingModel *>(sourceModel());
}

void LoggingSortModel::numbersChanged(const QModelIndex &parent, int first, int last)
{
    if (first > last || columnCount(parent) <= ColumnNumber)
        return;
    emit dataChanged(
        index(first, ColumnNumber, parent), index(last, ColumnNumber, parent), {Qt::DisplayRole, Qt::UserRole});
}

QVariant LoggingSortModel::data(const QModelIndex &index, int role) const
{
    if (index.isValid() && index.column() == ColumnNumber && (role == Qt::DisplayRole || role == Qt::UserRole)) {
        // Counted as shown, so that each entry keeps its number when the order turns round.
        const int number = sortOrder() == Qt::AscendingOrder ? index.row() + 1 : rowCount(index.parent()) - index.row();
        return QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'));
    }
    return QSortFilterProxyModel::data(index, role);
}

QVariant LoggingSortModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        const auto title = sectionTitles.constFind(Column(section));
        if (title != sectionTitles.constEnd())
            return title.value();
    }
    return QSortFilterProxyModel::headerData(section, orientation, role);
}

QVariant LoggingSortModel::cell(int sourceRow, int column, const QModelIndex &sourceParent) const
{
    const QAbstractItemModel *source = sourceModel();
    if (!source)
        return QVariant();
    return source->data(source->index(sourceRow, column, sourceParent), Qt::UserRole);
}

bool LoggingSortModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (selective)
        return matchesSelectiveFilter(sourceRow, sourceParent, selectiveFilter);
    return matchesFilter(sourceRow, sourceParent, filter);
}

bool LoggingSortModel::matchesFilter(
    int sourceRow, const QModelIndex &sourceParent, const QMap<Column, QVariant> &terms) const
{
    for (auto term = terms.constBegin(); term != terms.constEnd(); ++term) {
        const QVariant value = cell(sourceRow, term.key(), sourceParent);
        if (term.key() == ColumnComment) {
            if (!value.toString().contains(term.value().toString(), Qt::CaseInsensitive))
                return false;
        } else if (value != term.value()) {
            return false;
        }
    }
    return true;
}

bool LoggingSortModel::matchesSelectiveFilter(
    int sourceRow, const QModelIndex &sourceParent, const QMap<Column, FilterValue> &terms) const
{
    // Exact terms combine with "and", contains-terms with "or", the two groups with "and".
    bool anyContains = false;
    bool containsMatched = false;
    for (auto term = terms.constBegin(); term != terms.constEnd(); ++term) {
        const QString text = cell(sourceRow, term.key(), sourceParent).toString();
        const QString wanted = term.value().value.toString();
        if (term.value().exact) {
            if (text != wanted)
                return false;
        } else {
            anyContains = true;
            if (!containsMatched && text.contains(wanted, Qt::CaseInsensitive))
                containsMatched = true;
        }
    }
    return !anyContains || containsMatched;
}

bool LoggingSortModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    if (!left.isValid() || !right.isValid())
        return false;
    if (!period.isValid())
        return QSortFilterProxyModel::lessThan(left, right);
    const LoggingModel *model = loggingModel();
    const LogListEntry *l = model ? model->entry(left) : nullptr;
    const LogListEntry *r = model ? model->entry(right) : nullptr;
    if (!l || !r)
        return QSortFilterProxyModel::lessThan(left, right);

    // Times outside the period still get a defined order (timeLessInPeriod), and without a
    // warning per comparison: sorting compares every pair many times.
    switch (sortColumn()) {
    case ColumnNumber:
    case ColumnThumb:
    case ColumnIn:
        return Media::timeLessInPeriod(period, l->in(), r->in());
    case ColumnName:
        return QString::localeAwareCompare(
                   left.data(Qt::DisplayRole).toString(), right.data(Qt::DisplayRole).toString())
            < 0;
    case ColumnOut:
        return Media::timeLessInPeriod(period, l->out(), r->out());
    case ColumnMark:
        return Media::timeLessInPeriod(period, l->mark(), r->mark());
    case ColumnComment:
        return l->comments() < r->comments();
    case ColumnRating:
        return l->rating() < r->rating();
    default:
        return QSortFilterProxyModel::lessThan(left, right);
    }
}

void LoggingSortModel::setPeriodFromSequences(const QList<Qorm::SequencePtr> &sequences)
{
    period = Media::TimecodePeriod();
    for (const Qorm::SequencePtr &sequence : sequences) {
        if (!sequence || !sequence->isValid())
            continue;
        const Media::TimecodePeriod recording = recordingPeriod(sequence);
        if (period.isNull()) {
            period = recording;
            continue;
        }
        const Media::TimecodePeriod united = period.unite(recording);
        if (united.isValid())
            period = united;
    }
    qCDebug(lcLibrary) << "Unified period for sequences:" << period.toString();
}

QList<int> LoggingSortModel::matchingRows(const QMap<Column, QVariant> &terms) const
{
    QList<int> rows;
    const QAbstractItemModel *source = sourceModel();
    if (!source)
        return rows;
    const int count = source->rowCount();
    for (int row = 0; row < count; ++row) {
        if (matchesFilter(row, QModelIndex(), terms))
            rows << row;
    }
    return rows;
}

void LoggingSortModel::resetSortIndices()
{
    if (sortRole() == SortRole)
        return;
    const LoggingModel *model = loggingModel();
    if (!model)
        return;
    const int count = rowCount();
    for (int row = 0; row < count; ++row) {
        if (LogListEntry *shown = model->entry(mapToSource(index(row, 0))))
            shown->setSort(row);
    }
}

} // namespace Logging
