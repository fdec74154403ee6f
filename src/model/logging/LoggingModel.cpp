/*
 * Shows log entries to Qt views as a table, one row per entry, with the fixed columns first and
 * the custom columns after them. The entries, the custom columns and the data provider live in
 * m_impl, and the methods here work on that shared state. A view reads through data(), which looks
 * up the row's entry; an edit goes through setData(), which checks it, writes it into the entry
 * and then signals the changed cells. Those signals also schedule the journal. setSequences()
 * replaces the whole content inside a model reset, after running the pending timer work once.
 */
#include "LoggingModel.h"

#include "LibraryLogging.h"
#include "LogDataProviderInterface.h"
#include "LoggingModelPrivate.h"

#include "media/core/TimecodePeriod.h"
#include "model/assets/ThumbnailFetcher.h"
#include "model/markers/MarkerDefaults.h"
#include "util/core/RichText.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QStringList>

namespace Logging {

namespace {

// Custom columns start here: a view column minus FixedColumns is the position in
// m_impl->customColumns, and customColumn() adds it back.
const int FixedColumns = ColumnFirstCustom;

// Display text for a custom value. Lists are joined with bare commas, so the list 1, true becomes
// "1,true" and an empty list an empty string. Other values keep their own type, so that the view
// formats them. Editors get the value unjoined, see the end of data().
QVariant displayCustom(const QVariant &value)
{
    if (value.type() == QVariant::StringList)
        return value.toStringList().join(QLatin1Char(','));
    // A QVariantList is a type of its own, not caught by the string list test above. An element
    // without a text form leaves an empty place between its commas.
    if (value.type() == QVariant::List) {
        QStringList texts;
        const QVariantList list = value.toList();
        for (const QVariant &element : list)
            texts << element.toString();
        return texts.join(QLatin1Char(','));
    }
    return value;
}

// The colour for RatingColorRole. Rating 3 has no case of its own: it shares the default with 0,
// negative numbers and values above 5, so an unexpected rating still gets a colour.
QColor ratingColor(int rating)
{
    switch (rating) {
    case 1:
        return QColor(255, 0, 0);
    case 2:
        return QColor(255, 105, 0);
    case 4:
        return QColor(226, 255, 0);
    case 5:
        return QColor(78, 255, 0);
    default:
        return QColor(255, 170, 0);
    }
}

} // namespace

// Sets up the columns and the timer first and connects the journal last, so nothing done before
// the connections schedules it through these signals.
LoggingModel::LoggingModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_impl(new LoggingModelPrivate(this))
{
    m_impl->model = this;
    // Registered under its full name, so that the type can travel in queued signals that spell it
    // this way.
    qRegisterMetaType<Media::Timecode>("Media::Timecode");
    m_impl->updateCustomColumns();
    m_impl->resetTimer();
    connect(MediaMetaData::ThumbnailFetcher::instance(), &MediaMetaData::ThumbnailFetcher::arrived, this,
        &LoggingModel::showFetchedThumbnail);
    // Every change a view is told of is kept in the journal soon after.
    const auto changed = [this] { m_impl->scheduleJournal(); };
    // m_impl is the context object, so the connections end with it. A change to an entry that is
    // followed by none of these four signals does not reach the journal by this path.
    connect(this, &QAbstractItemModel::dataChanged, m_impl, changed);
    connect(this, &QAbstractItemModel::rowsInserted, m_impl, changed);
    connect(this, &QAbstractItemModel::rowsRemoved, m_impl, changed);
    connect(this, &QAbstractItemModel::modelReset, m_impl, changed);
    qCDebug(lcLibrary) << "LoggingModel CTOR impl:" << m_impl;
}

// The shutdown runs in the destructor body, while the model is still a complete LoggingModel;
// afterwards just the Qt base class is left.
LoggingModel::~LoggingModel()
{
    m_impl->shutdown(m_impl->shutdownWait);
}

LoggingModel::Unsent LoggingModel::unsent() const
{
    return m_impl->unsent();
}

LoggingModel::Unread LoggingModel::unread() const
{
    return m_impl->unread();
}

// False during loading even when the sequences already match, because the entries may not all be
// there yet. The lists are compared in order: the same sequences in another order count as
// different.
bool LoggingModel::hasRead(const QList<Qorm::SequencePtr> &sequences) const
{
    return !m_impl->isLoading() && m_impl->sequences == sequences;
}

// Empty when nothing is loading. Null sequences are skipped, so there can be fewer names than
// sequences.
QStringList LoggingModel::loadingNames() const
{
    QStringList names;
    if (!m_impl->isLoading())
        return names;
    for (const Qorm::SequencePtr &sequence : qAsConst(m_impl->sequences)) {
        if (sequence)
            names << sequence->name();
    }
    return names;
}

// Answers the fetcher's arrived signal by having the matching cells painted again; data() then
// asks for the picture once more. The walk does not stop at the first match, since several entries
// can share one thumbnail id.
void LoggingModel::showFetchedThumbnail(const QString &thumbnailID)
{
    for (int row = 0; row < m_impl->entries.size(); ++row) {
        const LogListEntry *logged = m_impl->entries.at(row);
        if (logged->thumbnailID() != thumbnailID)
            continue;
        const QModelIndex cell = index(row, ColumnThumb);
        emit dataChanged(cell, cell, {Qt::DecorationRole});
    }
}

void LoggingModel::setPictureSize(const QSize &size)
{
    // The new size is stored before the signal, because data() passes pictureSize to the fetcher
    // while the view repaints.
    const QSize before = m_impl->pictureSize;
    m_impl->pictureSize = size;
    // A larger picture than the one kept is asked for when the rows are painted again.
    if (MediaMetaData::ThumbnailFetcher::asksLarger(before, size) && !m_impl->entries.isEmpty())
        emit dataChanged(index(0, ColumnThumb), index(m_impl->entries.size() - 1, ColumnThumb), {Qt::DecorationRole});
}

QSize LoggingModel::pictureSize() const
{
    return m_impl->pictureSize;
}

void LoggingModel::setLoggingEntryTimeout(int milliseconds)
{
    m_impl->flushInterval = milliseconds;
    m_impl->resetTimer();
}

int LoggingModel::rowCount(const QModelIndex &parent) const
{
    // A table: rows have no children, or views would ask for rows under every cell.
    return parent.isValid() ? 0 : m_impl->entries.size();
}

// Depends on the custom columns, so their number must not change behind a view's back:
// setSequences() updates them between beginResetModel() and endResetModel().
int LoggingModel::columnCount(const QModelIndex &) const
{
    return FixedColumns + m_impl->customColumns.size();
}

QVariant LoggingModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case ColumnNumber:
        return tr("No.");
    case ColumnDatabaseID:
        return QVariant();
    case ColumnThumb:
        return tr("Thumb");
    case ColumnColor:
        return tr("Color");
    case ColumnName:
        return tr("Name");
    case ColumnIn:
        return tr("In");
    case ColumnOut:
        return tr("Out");
    case ColumnMark:
        return tr("Mark");
    case ColumnComment:
        return tr("Comment");
    case ColumnRating:
        return tr("Rating");
    case ColumnUser:
        return tr("User");
    case ColumnEvent:
        return tr("Event");
    default:
        break;
    }
    // A fixed column that has no case above arrives here with a negative position, which must not
    // be used on the list.
    const int custom = section - FixedColumns;
    if (custom < 0)
        return QVariant();
    if (custom >= m_impl->customColumns.size()) {
        qCWarning(lcLibrary) << "LoggingModel::headerData: no header for custom section" << custom;
        return QVariant();
    }
    return m_impl->customColumns.at(custom).name;
}

// Works in two steps: the first switch answers the roles that have their own meaning and returns,
// while the display and edit roles leave it and are answered by column in the second. The getters
// are called without a capture, so a ganged entry shows the values of its first record.
QVariant LoggingModel::data(const QModelIndex &index, int role) const
{
    // Alignment does not depend on the entry, so it is answered before the lookup.
    if (role == Qt::TextAlignmentRole) {
        if (index.column() == ColumnComment)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        return int(Qt::AlignCenter);
    }
    const LogListEntry *logged = entry(index);
    if (!logged)
        return QVariant();
    const int column = index.column();
    // Qt::UserRole gives the same value as the display role. The mapping has to come before the
    // switch, which has no case for it and would return nothing.
    if (role == Qt::UserRole)
        role = Qt::DisplayRole;

    switch (role) {
    case LocalIDRole:
        return logged->id();
    case SortRole:
        return logged->sort();
    case RatingColorRole:
        return ratingColor(logged->rating());
    case RatingRole:
        return logged->rating();
    case RowStatusRole:
        return m_impl->rowStatus(index.row());
    case Qt::DecorationRole:
        if (column == ColumnThumb) {
            // The empty frame shows until a missing picture has come in the background, fetched
            // to fit the row; the entry keeps it only when it was fetched as its own.
            const QImage picture = logged->thumbnail();
            // An empty id means there is nothing to ask for; the null picture is then returned as
            // it is.
            if (picture.isNull()) {
                const QString missing = logged->thumbnailToFetch();
                if (!missing.isEmpty())
                    return MediaMetaData::ThumbnailFetcher::instance()->picture(missing, m_impl->pictureSize);
            }
            return picture;
        }
        return QVariant();
    case Qt::ToolTipRole:
        if (column == ColumnThumb) {
            const Qorm::ClipPtr clip = m_impl->clipForEntry(logged);
            // Clip names come from other users, the server and cards: shown as written.
            if (clip && clip->isValid())
                return RichText::fromPlain(clip->clipName());
        } else if (column == ColumnComment && !logged->comments().isEmpty()) {
            // Other users write comments: their text is shown as text, never as markup.
            return QStringLiteral("<qt>%1</qt>").arg(logged->comments().toHtmlEscaped());
        }
        return QVariant();
    // Italics mark points that lie outside the clip's file. The In and Out cells each judge their
    // own point, the other cells both. With the in point inside and the out point outside, In
    // stays upright while Out and Name turn italic. Without a valid clip there is nothing to
    // compare with and the font is left to the view.
    case Qt::FontRole: {
        const Qorm::ClipPtr clip = m_impl->clipForEntry(logged);
        if (!clip || !clip->isValid())
            return QVariant();
        const bool inOutside = !timecodeIsInFile(logged->in(), clip);
        const bool outOutside = !timecodeIsInFile(logged->out(), clip);
        bool italic;
        if (column == ColumnIn)
            italic = inOutside;
        else if (column == ColumnOut)
            italic = outOutside;
        else
            italic = inOutside || outOutside;
        if (!italic)
            return QVariant();
        QFont font;
        font.setItalic(true);
        return font;
    }
    // The row number turns orange while the entry lacks an in or out point.
    case Qt::ForegroundRole:
        if (column == ColumnNumber && (logged->in().isNull() || logged->out().isNull()))
            return QColor(255, 128, 20);
        return QVariant();
    case Qt::CheckStateRole:
        // This test has to come first, because the column's position is then used without a range
        // check. A key the entry does not hold reads as an invalid value, hence unchecked.
        if (m_impl->itemIsCheckable(index)) {
            const CustomModelField &field = m_impl->customColumns.at(column - FixedColumns);
            return logged->customData().value(field.key).toBool() ? Qt::Checked : Qt::Unchecked;
        }
        return QVariant();
    case Qt::DisplayRole:
    case Qt::EditRole:
        break;
    default:
        return QVariant();
    }

    // The edit role hands an editor the raw value where the display role gives formatted text.
    // Columns that answer it with an empty value offer an editor nothing to start from.
    const bool edit = role == Qt::EditRole;
    switch (column) {
    case ColumnNumber:
        // Counted from 1 and padded to three digits: row 0 shows "001", row 11 "012". Longer
        // numbers are not cut.
        return edit ? QVariant() : QVariant(QStringLiteral("%1").arg(index.row() + 1, 3, 10, QLatin1Char('0')));
    case ColumnDatabaseID:
        if (edit)
            return QVariant();
        // Needs every record stored: a ganged entry with one record still unsent shows "-". Once
        // all are stored, the first record's id is shown, 37 as "0037".
        if (!logged->haveDatabaseID())
            return QStringLiteral("-");
        return QStringLiteral("%1").arg(logged->databaseID(), 4, 10, QLatin1Char('0'));
    case ColumnThumb:
        return QVariant();
    case ColumnColor:
        return edit ? QVariant() : QVariant(logged->color());
    case ColumnName:
        return logged->name();
    case ColumnIn:
    case ColumnOut: {
        const Media::Timecode point = column == ColumnIn ? logged->in() : logged->out();
        if (!edit)
            return point.toString(Media::Timecode::FormatDisplay);
        // An editor gets a null point through nullTimecodeWithFrameRate(), so that it has a frame
        // rate to work with; the display text above is made from the point itself.
        return QVariant::fromValue(point.isNull() ? m_impl->nullTimecodeWithFrameRate() : point);
    }
    case ColumnMark:
        return edit ? QVariant() : QVariant(logged->mark().toString(Media::Timecode::FormatDisplay));
    case ColumnComment:
        return logged->comments();
    case ColumnRating:
        return logged->rating();
    case ColumnUser:
        return edit ? QVariant() : QVariant(logged->user());
    case ColumnEvent:
        return edit ? QVariant() : QVariant(logged->event());
    default:
        break;
    }
    const int custom = column - FixedColumns;
    if (custom >= m_impl->customColumns.size()) {
        qCWarning(lcLibrary) << "LoggingModel::data: no data for custom section" << custom;
        return QVariant();
    }
    const CustomModelField &field = m_impl->customColumns.at(custom);
    // Boolean fields are shown by their check state, so they give no text beside the box.
    if (field.type == QVariant::Bool)
        return QVariant();
    const QVariant value = logged->customData().value(field.key);
    return edit ? value : displayCustom(value);
}

// Tells whether a point may be set in the index's column. Being inside the capture's period is
// tested first, then the order against the entry's other end. Without an entry or a valid period
// there is nothing to test against and the point fits. The mark, like other columns, is tested
// against the period alone.
LoggingModel::PointFit LoggingModel::pointFit(
    const QModelIndex &index, const Media::Timecode &point, Media::TimecodePeriod *period) const
{
    const LogListEntry *logged = entry(index);
    if (!logged)
        return PointFit::Fits;
    const Media::TimecodePeriod covered = m_impl->timecodePeriod(logged->captureID());
    // Handed out before any verdict, so that the caller can name the limits when the point is
    // refused. It stays untouched when there is no entry.
    if (period)
        *period = covered;
    if (!covered.isValid())
        return PointFit::Fits;
    if (!covered.contains(point))
        return PointFit::OutsideCapture;
    // The period compares the points, the earlier one given first. An other end that is not valid
    // sets no limit, so a new entry can get its points in either order.
    if (index.column() == ColumnIn && logged->out().isValid() && !covered.compare(point, logged->out()))
        return PointFit::NotBeforeOut;
    if (index.column() == ColumnOut && logged->in().isValid() && !covered.compare(logged->in(), point))
        return PointFit::NotAfterIn;
    return PointFit::Fits;
}

// Returns false before anything is written or signalled. The setters are called without a capture
// and so change every record of a ganged entry. first and last start as the edited cell, and some
// columns widen them to signal more of the row.
bool LoggingModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || m_impl->isReadOnly() || (role != Qt::EditRole && role != Qt::CheckStateRole))
        return false;
    LogListEntry *logged = entry(index);
    if (!logged)
        return false;
    const int row = index.row();
    const int column = index.column();
    QModelIndex first = index;
    QModelIndex last = index;

    // Logs a point outside the capture together with the period's limits. A point on the wrong
    // side of the other end is refused without a message; pointFit() gives the reason.
    const auto fits = [&](const Media::Timecode &point, const char *what) {
        Media::TimecodePeriod period;
        const PointFit fit = pointFit(index, point, &period);
        if (fit == PointFit::OutsideCapture) {
            qCWarning(lcLibrary).noquote()
                << QStringLiteral("LoggingModel::setData: invalid %1").arg(QLatin1String(what))
                << point.toString(Media::Timecode::FormatColon) << "is not in"
                << period.start().toString(Media::Timecode::FormatColon)
                << period.end().toString(Media::Timecode::FormatColon);
        }
        return fit == PointFit::Fits;
    };

    switch (column) {
    case ColumnThumb:
        logged->setThumbnail(value.value<QImage>());
        break;
    case ColumnColor:
        // Text such as "#ff0000" converts to a colour as well; a value that cannot convert sets an
        // invalid colour.
        logged->setColor(value.type() == QVariant::Color
                ? value.value<QColor>()
                : (value.canConvert<QColor>() ? value.value<QColor>() : QColor()));
        last = this->index(row, ColumnRating);
        break;
    case ColumnName:
        logged->setName(value.toString());
        break;
    case ColumnComment:
        logged->setComments(value.toString());
        break;
    case ColumnUser:
        logged->setUser(value.toString());
        break;
    case ColumnEvent:
        logged->setEvent(value.toString());
        break;
    case ColumnRating:
        logged->setRating(value.toInt());
        break;
    case ColumnIn: {
        const Media::Timecode point = value.value<Media::Timecode>();
        if (!fits(point, "inpoint"))
            return false;
        logged->setIn(point);
        // Signals the cells from the picture to the edited point, since cells other than In and
        // Out take their italics from both points.
        first = this->index(row, ColumnThumb);
        break;
    }
    case ColumnOut: {
        const Media::Timecode point = value.value<Media::Timecode>();
        if (!fits(point, "outpoint"))
            return false;
        logged->setOut(point);
        first = this->index(row, ColumnThumb);
        break;
    }
    case ColumnMark: {
        const Media::Timecode point = value.value<Media::Timecode>();
        if (!fits(point, "mark"))
            return false;
        logged->setMark(point);
        break;
    }
    case ColumnNumber:
    case ColumnDatabaseID:
        qCWarning(lcLibrary) << "Can't update this field " << column;
        return false;
    default: {
        const int custom = column - FixedColumns;
        if (custom >= m_impl->customColumns.size()) {
            qCWarning(lcLibrary) << "LoggingModel::setData: no header for custom section" << custom;
            return false;
        }
        const CustomModelField &field = m_impl->customColumns.at(custom);
        if (field.type == QVariant::Bool) {
            // A check box answers with a check state: Qt::Checked is 2, not a boolean.
            const bool truth = role == Qt::CheckStateRole ? value.toInt() == Qt::Checked : value.toBool();
            logged->setCustomData(field.key, QVariant(truth));
        } else {
            logged->setCustomData(field.key, value);
        }
        break;
    }
    }

    // A provider that prefers immediate updates has the timer's work done now. The entry must hold
    // the new value by then, and the views are told afterwards, so they read the state this
    // leaves.
    if (m_impl->dataProvider && m_impl->dataProvider->preferImmediateUpdates())
        m_impl->onTimeout();
    // No roles are named, so views refresh them all: one edit can change text, font, colour and
    // check state together.
    emit dataChanged(first, last);
    return true;
}

// An invalid index stands for the table itself. It alone gets the drop flag, so a drop goes to the
// table and not onto a cell, and not at all when the model is read-only.
Qt::ItemFlags LoggingModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    const bool readOnly = m_impl->isReadOnly();
    if (!index.isValid())
        return readOnly ? result : (result | Qt::ItemIsDropEnabled);
    const int column = index.column();
    switch (column) {
    case ColumnColor:
    case ColumnName:
    case ColumnIn:
    case ColumnOut:
    case ColumnComment:
        if (!readOnly)
            result |= Qt::ItemIsEditable;
        break;
    case ColumnRating:
        result |= Qt::ItemIsEditable;
        break;
    default:
        if (m_impl->isCustomColumn(column) && !readOnly) {
            result |= Qt::ItemIsEditable;
            if (m_impl->itemIsCheckable(index))
                result |= Qt::ItemIsUserCheckable;
        }
        break;
    }
    if (m_impl->rowIsDragable(index.row()))
        result |= Qt::ItemIsDragEnabled;
    return result;
}

// Appends a new entry built from the given one's name, points, comment, colour, rating and custom
// data; the given entry itself is not put in the list. Returns the new local id, or -1 when the
// model is read-only or has no sequence.
int LoggingModel::addEntry(const LogListEntry &given, int id)
{
    qCDebug(lcLibrary) << "LoggingModel[" << this << "]::insertRows";
    if (m_impl->isReadOnly())
        return -1;
    if (m_impl->sequences.isEmpty()) {
        // The panel never adds without a sequence: there is no capture to log the entry on.
        qCWarning(lcLibrary) << "LoggingModel::addEntry: no sequence to log on";
        return -1;
    }
    // A null comment takes the default text, while an empty one that is not null stays empty.
    // Likewise an invalid colour takes the default colour.
    const QString comment = given.comments().isNull() ? Markers::defaultMarkerText() : given.comments();
    const QColor color = given.color().isValid() ? given.color() : Markers::defaultMarkerColor();
    LogListEntry *created = m_impl->createEntry(
        QImage(), given.name(), given.in(), given.out(), comment, color, given.rating(), given.customData(), id);
    // The row is taken before appending: with five entries the new one becomes row 5. Qt needs
    // beginInsertRows() before the list grows.
    const int row = m_impl->entries.size();
    beginInsertRows(QModelIndex(), row, row);
    m_impl->appendEntry(created);
    if (m_impl->dataProvider && m_impl->dataProvider->preferImmediateUpdates())
        m_impl->onTimeout();
    endInsertRows();
    return created->id();
}

// Takes the local id, not the database id. Returns false when the model is read-only or no row has
// that id.
bool LoggingModel::removeEntry(int id)
{
    qCDebug(lcLibrary) << "LoggingModel[" << this << "]::removeEntry" << id;
    if (m_impl->isReadOnly())
        return false;
    const int row = m_impl->rowOfEntry(id);
    if (row < 0) {
        qCWarning(lcLibrary) << "can't remove entry - no entry with id: " << id;
        return false;
    }
    // Announced while the entry is still in the list, as Qt requires; it has to be gone by
    // endRemoveRows().
    beginRemoveRows(QModelIndex(), row, row);
    m_impl->deleteDatabaseEntry(m_impl->entries.at(row));
    endRemoveRows();
    // After the removal, row names the entry that followed, and the numbers from there on drop by
    // one: with row 3 removed, the entry shown as "005" becomes "004".
    m_impl->renumberFrom(row);
    return true;
}

// An index of another model, such as a proxy, gives null, because its row may stand for a
// different entry here. A row outside the list gives null too.
LogListEntry *LoggingModel::entry(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return m_impl->entries.value(index.row(), nullptr);
}

// An unknown id gives a negative row, for which value() returns the null default.
LogListEntry *LoggingModel::entry(int id) const
{
    return m_impl->entries.value(m_impl->rowOfEntry(id), nullptr);
}

// One record per entry in row order. An entry without a record of that capture adds an empty one,
// so a position in the result matches the row.
QList<Qorm::LogEntryData> LoggingModel::allEntries(int captureID) const
{
    QList<Qorm::LogEntryData> records;
    for (const LogListEntry *logged : qAsConst(m_impl->entries))
        records << logged->data(captureID);
    return records;
}

QModelIndex LoggingModel::indexForEntry(int id, int column) const
{
    const int row = m_impl->rowOfEntry(id);
    return row < 0 ? QModelIndex() : index(row, column);
}

QModelIndex LoggingModel::indexForEntryByDatabaseID(int databaseID, int column) const
{
    // The entry whose first record holds the id: the index finds it unless a ganged entry holds it
    // in another record.
    const int indexed = m_impl->rowOfDatabaseID(databaseID);
    // The indexed row is confirmed against the first record. With a ganged entry stored as 41 and
    // 42, a search for 42 may find its row, but databaseID() says 41, so the walk below looks for
    // an entry whose first record is 42.
    if (indexed >= 0 && m_impl->entries.at(indexed)->databaseID() == databaseID)
        return index(indexed, column);
    for (int row = 0; row < m_impl->entries.size(); ++row) {
        if (m_impl->entries.at(row)->databaseID() == databaseID)
            return index(row, column);
    }
    return QModelIndex();
}

// Both points must match. With several such entries the topmost one is returned, with none an
// invalid index.
QModelIndex LoggingModel::indexForEntry(const Media::Timecode &in, const Media::Timecode &out) const
{
    for (int row = 0; row < m_impl->entries.size(); ++row) {
        const LogListEntry *logged = m_impl->entries.at(row);
        if (logged->in() == in && logged->out() == out)
            return index(row, ColumnThumb);
    }
    return QModelIndex();
}

CustomModelField LoggingModel::customData(const QModelIndex &index) const
{
    if (!m_impl->isCustomColumn(index))
        return CustomModelField();
    const int custom = index.column() - FixedColumns;
    if (custom >= m_impl->customColumns.size()) {
        qCWarning(lcLibrary) << "LoggingModel::customData: no header for custom section" << custom;
        return CustomModelField();
    }
    return m_impl->customColumns.at(custom);
}

// Returns the view column, not the position in the list: the third custom field gives FixedColumns
// + 2. An unknown key gives -1; when a key occurs twice, the first counts.
int LoggingModel::customColumn(const QString &key) const
{
    for (int i = 0; i < m_impl->customColumns.size(); ++i) {
        if (m_impl->customColumns.at(i).key == key)
            return FixedColumns + i;
    }
    return -1;
}

void LoggingModel::refreshThumbnails()
{
    // With no entries the last cell would be in row -1, which is no valid index to signal.
    if (m_impl->entries.isEmpty())
        return;
    emit dataChanged(index(0, ColumnThumb), index(m_impl->entries.size() - 1, ColumnThumb));
}

void LoggingModel::updateCaptureFiles() { }

// Sends no signal; flags() and the editing methods ask isReadOnly() on each call.
void LoggingModel::setReadOnly(bool readOnly)
{
    m_impl->readOnly = readOnly;
}

void LoggingModel::setDragReorder(bool dragReorder)
{
    m_impl->dragReorder = dragReorder;
}

void LoggingModel::setLogDefaultValueInterface(LogDefaultValueProviderInterface *provider)
{
    m_impl->defaultValueProvider = provider;
}

// Replaces the provider; null leaves the model without one. The entries are synchronised in
// setSequences(), not here.
void LoggingModel::setLogDataProviderInterface(std::shared_ptr<LogDataProviderInterface> provider)
{
    // Without this, an old provider still held elsewhere would go on adding entries to this model.
    // It also keeps the slots from running twice when the same provider is set again.
    if (m_impl->dataProvider)
        disconnect(m_impl->dataProvider.get(), nullptr, m_impl, nullptr);
    m_impl->dataProvider = provider;
    if (!provider)
        return;
    provider->setCustomColumns(m_impl->customColumns);
    LogDataProviderInterface *given = provider.get();
    // Connected by name, so the signatures are matched at run time: the argument types must be
    // spelled as in the provider's signals, namespace included, or the connection fails with just
    // a warning.
    connect(given, SIGNAL(entryAdded(Logging::LogListEntry *)), m_impl, SLOT(onEntryAdded(Logging::LogListEntry *)));
    connect(
        given, SIGNAL(entryFetched(Logging::LogListEntry *)), m_impl, SLOT(onEntryFetched(Logging::LogListEntry *)));
    connect(given, SIGNAL(entryEdited(Logging::LogListEntry *)), m_impl, SLOT(onEntryEdited(Logging::LogListEntry *)));
    connect(given, SIGNAL(entryDeleted(int)), m_impl, SLOT(onEntryDeleted(int)));
}

void LoggingModel::setSequences(const QList<Qorm::SequencePtr> &sequences)
{
    // Runs before the reset, while the entries of the former sequences are still in place, so that
    // their pending changes are dealt with before the list is replaced.
    m_impl->onTimeout();
    beginResetModel();
    // Worked out afresh for each list: one database sequence among them is enough, and null
    // sequences are passed over.
    m_impl->storedSequenceShown = false;
    for (const Qorm::SequencePtr &sequence : sequences) {
        if (sequence && sequence->sequenceType() == Qorm::Sequence::SEQUENCE_DATABASE)
            m_impl->storedSequenceShown = true;
    }
    // The columns and the entries both change inside the reset, so that no view combines the old
    // column count with the new rows.
    m_impl->updateCustomColumns();
    m_impl->syncFromDataProvider(sequences);
    endResetModel();
}

} // namespace Logging
