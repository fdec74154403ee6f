/*
 * Compares and filters source rows for the browser views, and keeps the requested sort alive while
 * the source's columns change. A comparison starts in lessThan, which maps the sorted column
 * through columnToColumn and picks a typed comparison for it. Names, status ties and columns with
 * no case of their own end in nameLess, which settles equal names by the rows' ClipPlace. sort
 * records the requested column and order, the two column handlers shift the column, and keepSort
 * hands both back to the proxy when it has lost them.
 */
#include "model/browser/MediaMetaDataSortModel.h"
#include "model/entries/AssetEntry.h"

#include <iterator>

namespace {

using Model = MediaMetaDataModel;

// Must match no case in lessThan, so that a column that shows nothing fixed sorts by name there.
const int noColumn = 99;

// The fixed columns that the capture view's nine columns show.
const int captureColumns[]
    = {Model::NameColumn, Model::SizeColumn, Model::ResolutionColumn, Model::ModifiedColumn, Model::FileTypeColumn,
        Model::CodecColumn, Model::TimecodeStartColumn, Model::TimecodeEndColumn, Model::StatusColumn};

bool localeLess(const QString &left, const QString &right)
{
    return QString::localeAwareCompare(left, right) < 0;
}

// The colon text of a timecode shows dashes for these.
bool showsDashes(const Media::Timecode &t)
{
    return t.hours() < 0 || t.minutes() < 0 || t.seconds() < 0 || t.frames() < 0 || t.frameRate().isNull();
}

bool twoDigitFields(const Media::Timecode &t)
{
    return t.hours() <= 99 && t.minutes() <= 99 && t.seconds() <= 99 && t.frames() <= 99;
}

// The order of the colon texts ("%02d:%02d:%02d:%02d", dashes when unset), without writing the
// texts out for the usual two-digit fields: their text order is the order of the fields.
bool colonTextLess(const Media::Timecode &left, const Media::Timecode &right)
{
    const bool leftDashes = showsDashes(left);
    const bool rightDashes = showsDashes(right);
    if (leftDashes || rightDashes)
        return leftDashes && !rightDashes; // '-' comes before every digit
    // A third digit breaks the match between text order and field order: "100:00:00:00" comes
    // before "99:00:00:00" as text, though 100 is the larger hour.
    if (!twoDigitFields(left) || !twoDigitFields(right))
        return left.toString(Media::Timecode::FormatColon) < right.toString(Media::Timecode::FormatColon);
    if (left.hours() != right.hours())
        return left.hours() < right.hours();
    if (left.minutes() != right.minutes())
        return left.minutes() < right.minutes();
    if (left.seconds() != right.seconds())
        return left.seconds() < right.seconds();
    return left.frames() < right.frames();
}

qint64 area(int width, int height)
{
    // The cast comes before the multiplication because the product can exceed an int: 65536 by
    // 65536 is 4294967296. A missing side gives 0, so rows without a frame size come first in
    // ascending order.
    return width > 0 && height > 0 ? qint64(width) * height : 0;
}

// Where a log entry or capture marker lies in its clip: its in-point's distance from the clip's
// start, counted forward round the clock at the clip's rate, so that an entry after midnight in
// a clip that started before it still comes late. Each row has its own key: rows of different
// clips and rates compare by time, and every other row has none.
struct ClipPlace
{
    bool marked = false;
    qint64 frames = 0;
    // Frames per second as a fraction, for example 30000/1001; 1/1 stands unless a valid rate is
    // found.
    int numerator = 1;
    int denominator = 1;
};

ClipPlace placeOf(const AssetEntry &entry)
{
    ClipPlace place;
    if (entry.logEntryID == -1 && entry.markerID == -1)
        return place;
    // Set before the in-point is looked at: an entry without one keeps 0 frames at rate 1/1, and
    // so sorts after the whole rows, level with an entry at its clip's very start.
    place.marked = true;
    Media::Timecode in = entry.inTime;
    if (in.isNull())
        return place;
    const Media::Timecode start = entry.clip ? entry.clip->timecodeStart() : Media::Timecode();
    Media::FrameRate rate = in.frameRate();
    if (!start.isNull()) {
        rate = start.frameRate();
        if (in.frameRate() != rate)
            in = in.toFrameRate(rate, true);
        // An in-point past midnight gives a negative difference, which the trip through a timecode
        // turns into a forward distance. At 25 fps, a start of 23:59:00:00 is frame 2158500 and an
        // in-point of 00:01:00:00 is frame 1500; the difference of -2157000 plus the day's 2160000
        // frames gives 3000, or two minutes.
        place.frames = Media::Timecode::fromFrameCount(in.totalFrames() - start.totalFrames(), rate).totalFrames();
    } else {
        place.frames = in.totalFrames();
    }
    if (rate.isValid()) {
        place.numerator = rate.numerator();
        place.denominator = rate.denominator();
    }
    return place;
}

bool operator<(const ClipPlace &left, const ClipPlace &right)
{
    // Whole rows before the log entries and markers of the same name.
    if (left.marked != right.marked)
        return right.marked;
    if (!left.marked)
        return false;
    // Frame counts compare directly at one rate. Otherwise both sides are cross-multiplied, which
    // avoids the rounding of a division; __int128 leaves room for the three factors. 50 frames at
    // 25/1 against 60 at 30000/1001 gives 50 * 1 * 30000 = 1500000 and 60 * 1001 * 25 = 1501500,
    // so the left one, at 2 seconds, comes before the right one, at 2.002.
    if (left.numerator == right.numerator && left.denominator == right.denominator)
        return left.frames < right.frames;
    // frames / (numerator / denominator) seconds on each side.
    return __int128(left.frames) * left.denominator * right.numerator
        < __int128(right.frames) * right.denominator * left.numerator;
}

bool nameLess(const Model *model, const QModelIndex &left, const QModelIndex &right)
{
    const int order = QString::localeAwareCompare(model->displayName(left), model->displayName(right));
    if (order != 0)
        return order < 0;
    return placeOf(model->entry(left)) < placeOf(model->entry(right));
}

} // namespace

int columnToColumn(MediaMetaDataModel::ViewMode mode, int column)
{
    switch (mode) {
    case Model::DetailsViewMode:
    case Model::IconViewMode:
    case Model::ListViewMode:
        return column >= 0 && column < Model::FixedColumnCount ? column : noColumn;
    case Model::CaptureViewMode:
        // Capture column 3, for example, gives ModifiedColumn, while 9 and -1 give noColumn.
        return column >= 0 && column < int(std::size(captureColumns)) ? captureColumns[column] : noColumn;
    default:
        return noColumn;
    }
}

MediaMetaDataSortModel::MediaMetaDataSortModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);
}

void MediaMetaDataSortModel::setSourceModel(QAbstractItemModel *model)
{
    // sourceModel() still gives the old model here, so this must come before the base call. If the
    // same model is set again, a connection left in place would run twice and shift m_sortColumn
    // twice for one change.
    if (QAbstractItemModel *previous = sourceModel()) {
        disconnect(previous, &QAbstractItemModel::columnsInserted, this, &MediaMetaDataSortModel::columnsInserted);
        disconnect(previous, &QAbstractItemModel::columnsRemoved, this, &MediaMetaDataSortModel::columnsRemoved);
    }
    if (auto *previous = qobject_cast<Model *>(sourceModel()))
        disconnect(previous, &Model::excludeSubclipsChanged, this, &MediaMetaDataSortModel::invalidateFilter);
    QSortFilterProxyModel::setSourceModel(model);
    // After the proxy's own handlers, which these mend.
    if (model) {
        connect(model, &QAbstractItemModel::columnsInserted, this, &MediaMetaDataSortModel::columnsInserted);
        connect(model, &QAbstractItemModel::columnsRemoved, this, &MediaMetaDataSortModel::columnsRemoved);
    }
    if (auto *browser = qobject_cast<Model *>(model))
        connect(browser, &Model::excludeSubclipsChanged, this, &MediaMetaDataSortModel::invalidateFilter);
}

void MediaMetaDataSortModel::sort(int column, Qt::SortOrder order)
{
    m_sortColumn = column;
    m_sortOrder = order;
    QSortFilterProxyModel::sort(column, order);
}

void MediaMetaDataSortModel::columnsInserted(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid())
        return;
    // A sort on column 5 moves to 7 when columns 3 and 4 are inserted. With no sort, -1 lies below
    // any first and stays.
    if (m_sortColumn >= first)
        m_sortColumn += last - first + 1;
    keepSort();
}

void MediaMetaDataSortModel::columnsRemoved(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid())
        return;
    // With columns 2 and 3 removed, a sort on 5 moves to 3. With 4 to 6 removed, its own column is
    // gone, and -1 stops keepSort from asking for one.
    if (m_sortColumn > last)
        m_sortColumn -= last - first + 1;
    else if (m_sortColumn >= first)
        m_sortColumn = -1;
    keepSort();
}

void MediaMetaDataSortModel::keepSort()
{
    if (m_sortColumn >= 0 && (sortColumn() != m_sortColumn || sortOrder() != m_sortOrder))
        QSortFilterProxyModel::sort(m_sortColumn, m_sortOrder);
}

bool MediaMetaDataSortModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const auto *model = qobject_cast<const Model *>(sourceModel());
    if (!model || !model->excludeSubclips())
        return true;
    return !model->entry(model->index(sourceRow, 0, sourceParent)).isSubclip();
}

// Gives the ascending order only; the proxy swaps the two arguments for a descending sort. The
// indexes belong to the source model, so they can go straight to its getters.
bool MediaMetaDataSortModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    if (!left.isValid() || !right.isValid())
        return false;
    const auto *m = qobject_cast<const Model *>(sourceModel());
    if (!m)
        return QSortFilterProxyModel::lessThan(left, right);
    const int column = sortColumn();
    // Columns past the fixed ones are treated alike in each view mode. They are tested before
    // columnToColumn, which would turn them into noColumn and so sort them by name.
    if (column >= Model::FixedColumnCount)
        return localeLess(left.data(Qt::DisplayRole).toString(), right.data(Qt::DisplayRole).toString());
    switch (columnToColumn(m->viewMode(), column)) {
    case Model::SizeColumn:
        return m->fileSize(left) < m->fileSize(right);
    case Model::ResolutionColumn:
        return area(m->frameWidth(left), m->frameHeight(left)) < area(m->frameWidth(right), m->frameHeight(right));
    case Model::CapturedColumn:
        return m->captured(left) < m->captured(right);
    case Model::ModifiedColumn:
        return m->modified(left) < m->modified(right);
    case Model::FileTypeColumn:
        return m->extension(left) < m->extension(right);
    case Model::CodecColumn:
        return m->videoCodec(left) < m->videoCodec(right);
    case Model::FrameRateColumn:
        return m->timecodeStart(left).frameRate().fps() < m->timecodeStart(right).frameRate().fps();
    case Model::TimecodeStartColumn:
        return colonTextLess(m->timecodeStart(left), m->timecodeStart(right));
    case Model::TimecodeEndColumn:
        return colonTextLess(m->timecodeEnd(left), m->timecodeEnd(right));
    case Model::DurationColumn:
        return colonTextLess(m->duration(left), m->duration(right));
    case Model::MediaSpaceColumn:
        return localeLess(m->mediaSpace(left), m->mediaSpace(right));
    case Model::DirectoryColumn:
        return localeLess(m->directory(left), m->directory(right));
    case Model::FileNameColumn:
        return localeLess(m->fileName(left), m->fileName(right));
    case Model::StatusColumn: {
        const int leftStatus = m->status(left);
        const int rightStatus = m->status(right);
        if (leftStatus != rightStatus)
            return leftStatus < rightStatus;
        return nameLess(m, left, right);
    }
    case Model::AspectRatioColumn:
        return m->displayAspectRatio(left).ratio() < m->displayAspectRatio(right).ratio();
    case Model::CommentColumn:
        return localeLess(m->comments(left), m->comments(right));
    case Model::SceneColumn:
        return localeLess(m->scene(left), m->scene(right));
    case Model::TakeColumn:
        return localeLess(m->take(left), m->take(right));
    case Model::TapeColumn:
        return localeLess(m->tape(left), m->tape(right));
    case Model::ProjectColumn:
        return localeLess(m->project(left), m->project(right));
    case Model::BackupsColumn:
        return localeLess(m->backups(left).join(QLatin1Char(',')), m->backups(right).join(QLatin1Char(',')));
    default:
        return nameLess(m, left, right);
    }
}
