/*
 * Stores a log entry and moves it between three forms: the record in memory, a JSON map and a
 * binary data stream. The setters mark what they change, and toJSON uses those marks to write
 * either the full record or just the changes, while flattenDirtyFields drops marks whose values
 * match another copy. The stream form is separate: it has a fixed field order and ignores marks.
 * One table translates entry sources to and from their text names for the JSON code and for
 * callers. The free functions at the end convert or shift an entry's times through the ordinary
 * setters, so such changes are marked too.
 */
#include "records/logentries/LogEntryData.h"
#include "LibraryLogging.h"
#include "util/images/UtilImage.h"

#include "util/resourcefiles/ResourceLocation.h"
#include "util/uuid/Uuid.h"

#include <QDataStream>
#include <QDebug>

namespace Qorm {

namespace {

const QString logEntryIdKey = QStringLiteral("log_entry_id");
const QString logEntryUuidKey = QStringLiteral("log_entry_uuid");
const QString captureIdKey = QStringLiteral("capture_id");
const QString thumbnailKey = QStringLiteral("thumbnail");
// Only toJSON uses this key. fromJSON ignores the path, which can be worked out again from the
// thumbnail ID.
const QString thumbnailPathKey = QStringLiteral("thumbnail_path");
const QString inTimeKey = QStringLiteral("in_time");
const QString markTimeKey = QStringLiteral("mark_time");
const QString outTimeKey = QStringLiteral("out_time");
const QString createdDateKey = QStringLiteral("created_date");
const QString commentKey = QStringLiteral("comment");
const QString ratingKey = QStringLiteral("rating");
const QString nameKey = QStringLiteral("name");
const QString userKey = QStringLiteral("user");
const QString approvedKey = QStringLiteral("approved");
const QString eventKey = QStringLiteral("event");
const QString colorKey = QStringLiteral("color");
const QString sourceKey = QStringLiteral("source");
const QString sourceMetadataKey = QStringLiteral("source_metadata");

// A thumbnail read from a data stream is refused beyond this size, so that a few bytes of
// image header cannot make the reader allocate gigabytes.
const int maximumThumbnailSide = 8192;

struct SourceName
{
    LogEntrySource source;
    const char *name;
};

// The single table behind all the source conversions below. A new source needs a row here, or it
// is written as "unknown" and left out of allLogEntrySources. Row order is also the order in which
// lists of sources and names come out.
const SourceName sourceNames[] = {
    {LogEntrySourceUser, "user"},
    {LogEntrySourceQC, "qc"},
    {LogEntrySourceIngest, "ingest"},
    {LogEntrySourceImport, "import"},
    {LogEntrySourceAudioMetadata, "audio_metadata"},
    {LogEntrySourceVideoMetadata, "video_metadata"},
    {LogEntrySourceReviewApprove, "review_approve"},
};

// The image as QImage's own stream operator reads it (a marker for a null image, then PNG
// bytes), with its chunks and size checked before anything is allocated for it.
QImage readThumbnail(QDataStream &stream)
{
    // At 4 bytes a pixel this bound comes to 8192 x 8192 x 4 = 268,435,456 bytes, or 256 MiB.
    return UtilImage::readStreamedImage(stream, QSize(maximumThumbnailSide, maximumThumbnailSide));
}

} // namespace

// Matches one whole value, not bits: a combination such as user and qc (1 | 2 = 3) equals no row
// and gives "unknown". Sets go through logEntrySourcesToInternalStrings instead.
QString logEntrySourceToInternalString(LogEntrySource source)
{
    for (const SourceName &entry : sourceNames) {
        if (entry.source == source)
            return QString::fromLatin1(entry.name);
    }
    return QStringLiteral("unknown");
}

// The match is case-sensitive, so "QC" finds nothing. "unknown" has no row either and gives 0,
// which the function above turns back into "unknown", so an unrecognised source stays unrecognised
// over a round trip.
LogEntrySource logEntrySourceFromInternalString(const QString &name)
{
    for (const SourceName &entry : sourceNames) {
        if (name == QLatin1String(entry.name))
            return entry.source;
    }
    return LogEntrySource(0);
}

QList<LogEntrySource> allLogEntrySources()
{
    QList<LogEntrySource> sources;
    for (const SourceName &entry : sourceNames)
        sources << entry.source;
    return sources;
}

QStringList logEntrySourcesToInternalStrings(QFlags<LogEntrySource> sources)
{
    QStringList names;
    // Walks the table rather than the set, so the names come in table order and bits without a row
    // are dropped: review_approve and qc (64 | 2) give "qc", "review_approve".
    for (const SourceName &entry : sourceNames) {
        if (sources.testFlag(entry.source))
            names << QString::fromLatin1(entry.name);
    }
    return names;
}

QFlags<LogEntrySource> logEntrySourcesFromInternalStrings(const QStringList &names)
{
    QFlags<LogEntrySource> sources;
    for (const QString &name : names) {
        const LogEntrySource source = logEntrySourceFromInternalString(name);
        if (source == LogEntrySource(0))
            qCWarning(lcLibrary) << "Qorm::logEntrySourcesFromInternalStrings: unknown source:" << name;
        // An unknown name needs no skip, because OR with 0 changes nothing: "qc", "ingest", "foo"
        // give 2 | 4 | 0 = 6 and one warning. Repeated names collapse into one bit.
        sources |= source;
    }
    return sources;
}

LogEntryData::LogEntryData(const QImage &thumbnail, const QString &name, const Media::Timecode &inTime,
    const Media::Timecode &outTime, const QString &comment, int rating)
    : m_thumbnail(thumbnail)
    , m_inTime(inTime)
    , m_outTime(outTime)
    , m_comment(comment)
    , m_rating(rating)
    , m_name(name)
{
}

// The out time, mark time and name keep their defaults, as do the rating of 3 and the user source.
LogEntryData::LogEntryData(const Media::Timecode &inTime, const QString &comment, const QColor &color)
    : m_inTime(inTime)
    , m_comment(comment)
    , m_color(color)
{
}

LogEntryData::LogEntryData(const Media::Timecode &inTime, const Media::Timecode &outTime, const QString &name,
    const QString &comment, const QColor &color)
    : m_inTime(inTime)
    , m_outTime(outTime)
    , m_comment(comment)
    , m_name(name)
    , m_color(color)
{
}

// Does not touch the thumbnail ID. toJSON writes that ID and never the image, so the mark set here
// sends whatever ID the entry holds by then; the caller sets it with setThumbnailID.
void LogEntryData::setThumbnail(const QImage &thumbnail)
{
    setField(m_thumbnail, thumbnail, LogEntryFieldThumbnail);
}

void LogEntryData::setInTime(const Media::Timecode &time)
{
    setField(m_inTime, time, LogEntryFieldInTime);
}

void LogEntryData::setMarkTime(const Media::Timecode &time)
{
    setField(m_markTime, time, LogEntryFieldMarkTime);
}

void LogEntryData::setOutTime(const Media::Timecode &time)
{
    setField(m_outTime, time, LogEntryFieldOutTime);
}

void LogEntryData::setCreatedDate(const QDateTime &date)
{
    setField(m_createdDate, date, LogEntryFieldCreatedDate);
}

void LogEntryData::setComment(const QString &comment)
{
    setField(m_comment, comment, LogEntryFieldComment);
}

void LogEntryData::setRating(int rating)
{
    // Limited before the comparison with the stored value: 0 becomes 1 and 9 becomes 5, so
    // setRating(9) on an entry already rated 5 changes and marks nothing.
    setField(m_rating, qBound(1, rating, 5), LogEntryFieldRating);
}

// Shares the member and field number of setRating, so code that reads rating() cannot count on 1
// to 5.
void LogEntryData::setSportsRating(int rating)
{
    setField(m_rating, rating, LogEntryFieldRating);
}

void LogEntryData::setName(const QString &name, bool markChanged)
{
    // An equal name returns before the mark, so markChanged cannot force a name into a dirty-only
    // write. A name changed without a mark goes out in the full form, or when an earlier mark is
    // still set.
    if (m_name == name)
        return;
    m_name = name;
    if (markChanged)
        markDirty(LogEntryFieldName);
}

void LogEntryData::setUser(const QString &user)
{
    setField(m_user, user, LogEntryFieldUser);
}

void LogEntryData::setEvent(const QString &event)
{
    setField(m_event, event, LogEntryFieldEvent);
}

void LogEntryData::setColor(const QColor &color)
{
    setField(m_color, color, LogEntryFieldColor);
}

void LogEntryData::setSource(LogEntrySource source)
{
    setField(m_source, source, LogEntryFieldSource);
}

void LogEntryData::setSourceMetadata(const QVariant &metadata)
{
    setField(m_sourceMetadata, metadata, LogEntryFieldSourceMetadata);
}

void LogEntryData::setApproved(bool approved)
{
    setField(m_approved, approved, LogEntryFieldApproved);
}

// The IDs start at -1 and the UUID starts null, so a newly constructed entry is not valid until
// all three are set.
bool LogEntryData::isValid() const
{
    return m_databaseEntryId > 0 && m_captureId > 0 && !m_uuid.isNull();
}

QVariant LogEntryData::toJSON(int flags) const
{
    QVariantMap map;
    // Only -1 counts as unset here; an ID of 0 is written although isValid rejects it.
    if (m_databaseEntryId != -1)
        map.insert(logEntryIdKey, m_databaseEntryId);
    if (!m_uuid.isNull())
        map.insert(logEntryUuidKey, uuidToStrippedString(m_uuid));
    if (m_captureId != -1)
        map.insert(captureIdKey, m_captureId);

    // The identifying keys above stay outside this test, so a dirty-only map still says which
    // entry it belongs to even when no field is marked.
    if (!dirtyOnly(flags) || !dirty().isEmpty()) {
        if (writesField(flags, LogEntryFieldThumbnail)) {
            map.insert(thumbnailKey, m_thumbnailId);
            // An empty ID is still written under its own key, but there is no file to build a path
            // for.
            if (!m_thumbnailId.isEmpty())
                map.insert(thumbnailPathKey,
                    ResourceLocation::pathForFilename(ResourceLocation::ResourceTypeImages, m_thumbnailId));
        }
        // Fields that can be empty also tell writesField whether they hold a value. Rating,
        // approval and source pass no such test, as they hold a meaningful value from the start.
        if (writesField(flags, LogEntryFieldInTime, !m_inTime.isNull()))
            map.insert(inTimeKey, timecodeToJSON(m_inTime));
        if (writesField(flags, LogEntryFieldMarkTime, !m_markTime.isNull()))
            map.insert(markTimeKey, timecodeToJSON(m_markTime));
        if (writesField(flags, LogEntryFieldOutTime, !m_outTime.isNull()))
            map.insert(outTimeKey, timecodeToJSON(m_outTime));
        if (writesField(flags, LogEntryFieldCreatedDate, !m_createdDate.isNull()))
            map.insert(createdDateKey, dateToStringOrNull(m_createdDate));
        if (writesField(flags, LogEntryFieldComment, !m_comment.isEmpty()))
            map.insert(commentKey, m_comment);
        if (writesField(flags, LogEntryFieldRating))
            map.insert(ratingKey, m_rating);
        if (writesField(flags, LogEntryFieldName, !m_name.isEmpty()))
            map.insert(nameKey, m_name);
        if (writesField(flags, LogEntryFieldUser, !m_user.isEmpty()))
            map.insert(userKey, m_user);
        if (writesField(flags, LogEntryFieldApproved))
            map.insert(approvedKey, m_approved);
        if (writesField(flags, LogEntryFieldEvent, !m_event.isEmpty()))
            map.insert(eventKey, m_event);
        if (writesField(flags, LogEntryFieldColor, m_color.isValid()))
            map.insert(colorKey, colorToStringOrNull(m_color));
        if (writesField(flags, LogEntryFieldSource))
            map.insert(sourceKey, logEntrySourceToInternalString(m_source));
        if (writesField(flags, LogEntryFieldSourceMetadata, !m_sourceMetadata.isNull()))
            map.insert(sourceMetadataKey, m_sourceMetadata);
    }
    // Custom fields are handled outside the block above, so they get their turn even when no
    // numbered field is marked.
    return customToJSON(map, flags);
}

// Nothing here clears earlier marks, unlike LogEntryCommentThreadData::fromJSON, so the marks set
// by reading add to those already there. A value that is not a map is read as an empty one.
bool LogEntryData::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    readField(map, logEntryIdKey, -1, [this](const QVariant &v) { m_databaseEntryId = v.toInt(); });
    readField(map, captureIdKey, -1, [this](const QVariant &v) { m_captureId = v.toInt(); });
    readField(map, thumbnailKey, LogEntryFieldThumbnail, [this](const QVariant &v) { m_thumbnailId = v.toString(); });
    readField(map, inTimeKey, LogEntryFieldInTime, [this](const QVariant &v) { m_inTime = timecodeFromJSON(v); });
    readField(map, markTimeKey, LogEntryFieldMarkTime, [this](const QVariant &v) { m_markTime = timecodeFromJSON(v); });
    readField(map, outTimeKey, LogEntryFieldOutTime, [this](const QVariant &v) { m_outTime = timecodeFromJSON(v); });
    readField(map, createdDateKey, LogEntryFieldCreatedDate,
        [this](const QVariant &v) { m_createdDate = dateFromString(v.toString()); });
    readField(map, commentKey, LogEntryFieldComment, [this](const QVariant &v) { m_comment = v.toString(); });
    // A null would convert to 0; skipping it keeps the rating held so far, 3 in a new entry. A
    // number that is present is stored as it comes, without the limit of setRating.
    if (!isNullValue(map.value(ratingKey)))
        readField(map, ratingKey, LogEntryFieldRating, [this](const QVariant &v) { m_rating = v.toInt(); });
    readField(map, nameKey, LogEntryFieldName, [this](const QVariant &v) { m_name = v.toString(); });
    readField(map, userKey, LogEntryFieldUser, [this](const QVariant &v) { m_user = v.toString(); });
    // Guarded like the rating: a null would otherwise read as 0 and withdraw an approval.
    if (!isNullValue(map.value(approvedKey)))
        readField(map, approvedKey, LogEntryFieldApproved, [this](const QVariant &v) { m_approved = v.toInt() != 0; });
    readField(map, eventKey, LogEntryFieldEvent, [this](const QVariant &v) { m_event = v.toString(); });
    // Text that names no colour gives an invalid QColor, which stands for no colour.
    readField(map, colorKey, LogEntryFieldColor, [this](const QVariant &v) { m_color = QColor(v.toString()); });
    readField(map, sourceKey, LogEntryFieldSource,
        [this](const QVariant &v) { m_source = logEntrySourceFromInternalString(v.toString()); });
    readField(map, sourceMetadataKey, LogEntryFieldSourceMetadata, [this](const QVariant &v) { m_sourceMetadata = v; });
    // Runs without checking for the key, so a map that lacks it, or holds text that is no UUID,
    // leaves a null UUID and an entry that isValid rejects. Reading a partial map into an existing
    // entry therefore needs the UUID in it.
    m_uuid = QUuid(map.value(logEntryUuidKey).toString());
    return customFromJSON(map);
}

void LogEntryData::flattenDirtyFields(const LogEntryData &other)
{
    // Works in one direction: an equal value loses its mark, but a differing value that was never
    // marked does not gain one.
    const auto flatten = [this](bool same, int field) {
        if (same)
            clearDirty(field);
    };
    flatten(m_inTime == other.m_inTime, LogEntryFieldInTime);
    flatten(m_markTime == other.m_markTime, LogEntryFieldMarkTime);
    flatten(m_outTime == other.m_outTime, LogEntryFieldOutTime);
    flatten(m_createdDate == other.m_createdDate, LogEntryFieldCreatedDate);
    flatten(m_comment == other.m_comment, LogEntryFieldComment);
    flatten(m_rating == other.m_rating, LogEntryFieldRating);
    flatten(m_name == other.m_name, LogEntryFieldName);
    // Compared by ID and not by pixels, so the mark of a replaced image survives only if the ID
    // differs too.
    flatten(m_thumbnailId == other.m_thumbnailId, LogEntryFieldThumbnail);
    flatten(m_color == other.m_color, LogEntryFieldColor);
    flatten(m_source == other.m_source, LogEntryFieldSource);
    flatten(m_sourceMetadata == other.m_sourceMetadata, LogEntryFieldSourceMetadata);
    flatten(m_event == other.m_event, LogEntryFieldEvent);
    flattenDirtyCustomFields(other.customData());
}

// Mark time, created date, user, approval, thumbnail and the identifiers do not count, so an entry
// can be equivalent to another that is stored under a different ID.
bool LogEntryData::equivalentTo(const LogEntryData &other) const
{
    return m_inTime == other.m_inTime && m_outTime == other.m_outTime && m_name == other.m_name
        && m_comment == other.m_comment && m_rating == other.m_rating && m_event == other.m_event
        && m_color == other.m_color && m_source == other.m_source && m_sourceMetadata == other.m_sourceMetadata
        && customData() == other.customData();
}

QDataStream &LogEntryData::fromDataStream(QDataStream &stream)
{
    qint32 databaseEntryId = 0;
    qint32 captureId = 0;
    // Everything is read into locals first, in exactly the order toDataStream writes; the members
    // are assigned only after the status check.
    stream >> databaseEntryId >> captureId;
    QImage thumbnail = readThumbnail(stream);
    Media::Timecode inTime;
    Media::Timecode markTime;
    Media::Timecode outTime;
    QString comment;
    qint32 rating = 0;
    QString name;
    QString user;
    stream >> inTime >> markTime >> outTime >> comment >> rating >> name >> user;
    // A stream that failed part-way leaves the record as it was.
    if (stream.status() != QDataStream::Ok)
        return stream;
    m_databaseEntryId = databaseEntryId;
    m_captureId = captureId;
    m_thumbnail = thumbnail;
    m_inTime = inTime;
    m_markTime = markTime;
    m_outTime = outTime;
    m_comment = comment;
    m_rating = rating;
    m_name = name;
    m_user = user;
    return stream;
}

// The form carries no version number or field count, so a change of order or type here must be
// matched in fromDataStream and makes data already stored unreadable. The qint32 casts fix the
// width of the integers at 4 bytes whatever the size of int.
void LogEntryData::toDataStream(QDataStream &stream) const
{
    stream << qint32(m_databaseEntryId) << qint32(m_captureId) << m_thumbnail << m_inTime << m_markTime << m_outTime
           << m_comment << qint32(m_rating) << m_name << m_user;
}

QDataStream &operator<<(QDataStream &stream, const LogEntryData &entry)
{
    entry.toDataStream(stream);
    return stream;
}

// Returns the stream even after a failed read, so callers have to check its status before they use
// the entry.
QDataStream &operator>>(QDataStream &stream, LogEntryData &entry)
{
    return entry.fromDataStream(stream);
}

namespace {

// Replaces each valid time with what change makes of it, marking the fields that change.
template<typename Change>
void changeTimes(LogEntryData &entry, Change change)
{
    // Each time is copied out, tested and set on its own, so an entry without a mark time does not
    // gain one through a conversion or shift.
    const Media::Timecode inTime = entry.inTime();
    if (inTime.isValid())
        entry.setInTime(change(inTime));
    const Media::Timecode outTime = entry.outTime();
    if (outTime.isValid())
        entry.setOutTime(change(outTime));
    const Media::Timecode markTime = entry.markTime();
    if (markTime.isValid())
        entry.setMarkTime(change(markTime));
}

} // namespace

void conformLogEntryToFrameRate(LogEntryData &entry, const Media::FrameRate &rate)
{
    changeTimes(entry, [&rate](const Media::Timecode &time) { return time.toFrameRate(rate, false); });
}

void conformLogEntriesToFrameRate(QList<LogEntryData> &entries, const Media::FrameRate &rate)
{
    // The entries change in place. QList shares its data until written to, so a copy of the list
    // taken earlier keeps the old times.
    for (LogEntryData &entry : entries)
        conformLogEntryToFrameRate(entry, rate);
}

// In and out times move together, so the span keeps its length: an offset of 10 seconds turns
// 10:00:00:00 to 10:00:05:00 into 10:00:10:00 to 10:00:15:00.
void adjustLogEntryBy(LogEntryData &entry, const Media::Timecode &offset)
{
    changeTimes(entry, [&offset](const Media::Timecode &time) { return offset + time; });
}

void adjustLogEntriesBy(QList<LogEntryData> &entries, const Media::Timecode &offset)
{
    // Leaving early also spares a shared list the deep copy that the loop below would cause.
    if (offset.totalFrames() == 0)
        return;
    for (LogEntryData &entry : entries)
        adjustLogEntryBy(entry, offset);
}

} // namespace Qorm
