/*
 * Changes one clip range through setters that store a value and mark its field, and turns the
 * range into a JSON map and back. The marks steer what toJSON() writes for the clip, the times,
 * the texts and the thumbnail id, while ids that are set are written regardless, so that a partial
 * map still tells which entry it belongs to. The picture itself stays out of the JSON. Times that
 * contradict each other are logged and kept, so callers must not assume that the start lies before
 * the end.
 */
#include "records/projects/SequenceEntryData.h"
#include "LibraryLogging.h"

#include "util/resourcefiles/ResourceLocation.h"
#include "util/uuid/Uuid.h"

namespace Qorm {

namespace {
const QString ClipKey = QStringLiteral("clip_id");
const QString StartKey = QStringLiteral("start");
const QString EndKey = QStringLiteral("end");
const QString NameKey = QStringLiteral("name");
const QString CommentKey = QStringLiteral("comment");
// Accepted when reading only; toJSON() writes the comment under the key above.
const QString OldCommentKey = QStringLiteral("comments");
const QString ThumbnailKey = QStringLiteral("thumbnail");
const QString ThumbnailPathKey = QStringLiteral("thumbnail_path");
const QString SequenceIdKey = QStringLiteral("sequence_id");
const QString IndexKey = QStringLiteral("sequence_index");
} // namespace

SequenceEntryData::SequenceEntryData(int clipID, const Media::Timecode &start, const Media::Timecode &end,
    const QString &name, const QString &thumbnailID, const QString &comment)
    : m_clipID(clipID)
    , m_start(start)
    , m_end(end)
    , m_name(name)
    , m_thumbnailID(thumbnailID)
    , m_comment(comment)
{
    // The entry is built all the same, but isValid() stays false until a clip id above 0 is set.
    if (clipID < 1)
        qCWarning(lcLibrary) << "invalid clip for sequence entry";
}

void SequenceEntryData::setStart(const Media::Timecode &start)
{
    if (start == m_start)
        return;
    // A null end is not compared. Moving a range later, say from 10-20 s to 30-40 s, warns when
    // the start is set first, because 30 lies after the old end 20; setting the end first avoids
    // it.
    if (!m_end.isNull() && start > m_end)
        qCWarning(lcLibrary) << "SequenceEntry: start time set after end time: end:"
                             << m_end.toString(Media::Timecode::FormatColon)
                             << "new start:" << start.toString(Media::Timecode::FormatColon);
    m_start = start;
    markDirty(SequenceEntryStart);
}

void SequenceEntryData::setEnd(const Media::Timecode &end)
{
    if (end == m_end)
        return;
    // The mirror case: moving from 30-40 s to 10-20 s warns when the end goes first, as 20 lies
    // before the old start 30.
    if (!m_start.isNull() && end < m_start)
        qCWarning(lcLibrary) << "SequenceEntry: end time set before start time: start:"
                             << m_start.toString(Media::Timecode::FormatColon)
                             << "new end:" << end.toString(Media::Timecode::FormatColon);
    m_end = end;
    markDirty(SequenceEntryEnd);
}

void SequenceEntryData::setThumbnail(const QImage &image)
{
    // Copies of a QImage that share their data have the same key. The same file loaded twice gives
    // two keys, so equal pixels can still mark the field.
    if (image.cacheKey() == m_thumbnail.cacheKey())
        return;
    m_thumbnail = image;
    // This is also the field of the thumbnail id: toJSON() then writes the id held at that time,
    // not the picture.
    markDirty(SequenceEntryThumbnail);
}

void SequenceEntryData::setIndexInSequence(int sequenceID, int index)
{
    // Both are compared, since index 2 in another sequence is a new placement although the index
    // is the same.
    if (sequenceID == m_sequenceID && index == m_indexInSequence)
        return;
    m_sequenceID = sequenceID;
    m_indexInSequence = index;
    markDirty(SequenceEntryIndexInSequence);
}

bool SequenceEntryData::isValid() const
{
    return m_databaseEntryID > 0 && m_clipID > 0 && !m_uuid.isNull();
}

// Call this before reading: fromJSON() looks the ids up under the keys held at that moment.
void SequenceEntryData::setIdKeys(const QString &idKey, const QString &uuidKey)
{
    m_idKey = idKey;
    m_uuidKey = uuidKey;
}

QVariant SequenceEntryData::toJSON(int flags) const
{
    QVariantMap map;
    if (m_databaseEntryID != -1)
        map.insert(m_idKey, m_databaseEntryID);
    if (!m_uuid.isNull())
        map.insert(m_uuidKey, uuidToStrippedString(m_uuid));
    if (writesField(flags, SequenceEntryClipID))
        map.insert(ClipKey, m_clipID);
    if (writesField(flags, SequenceEntryStart))
        map.insert(StartKey, timecodeToJSON(m_start));
    if (writesField(flags, SequenceEntryEnd))
        map.insert(EndKey, timecodeToJSON(m_end));
    // A null text is replaced so that the map holds a non-null string; the comment and the
    // thumbnail id are treated alike.
    if (writesField(flags, SequenceEntryName))
        map.insert(NameKey, m_name.isNull() ? QString(QLatin1String("")) : m_name);
    if (writesField(flags, SequenceEntryComment))
        map.insert(CommentKey, m_comment.isNull() ? QString(QLatin1String("")) : m_comment);
    if (writesField(flags, SequenceEntryThumbnail)) {
        map.insert(ThumbnailKey, m_thumbnailID.isNull() ? QString(QLatin1String("")) : m_thumbnailID);
        // Derived from the id for the reader's use; fromJSON() does not read it back.
        if (!m_thumbnailID.isEmpty())
            map.insert(ThumbnailPathKey,
                ResourceLocation::pathForFilename(ResourceLocation::ResourceTypeImages, m_thumbnailID));
    }
    if (m_sequenceID != -1)
        map.insert(SequenceIdKey, m_sequenceID);
    // A marked index is written even when it is -1. A whole write includes it once the index or
    // the sequence id is set, so an entry that was never placed gives no key.
    if (isDirty(SequenceEntryIndexInSequence) || (!dirtyOnly(flags) && (m_indexInSequence != -1 || m_sequenceID != -1)))
        map.insert(IndexKey, m_indexInSequence);
    return map;
}

bool SequenceEntryData::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    readField(map, m_idKey, -1, [this](const QVariant &v) { m_databaseEntryID = v.toInt(); });
    // Read without a check for the key, so a partial map without it leaves the entry invalid until
    // a UUID is set again.
    m_uuid = QUuid(map.value(m_uuidKey).toString());
    readField(map, ClipKey, SequenceEntryClipID, [this](const QVariant &v) { m_clipID = v.toInt(); });
    readField(map, StartKey, SequenceEntryStart, [this](const QVariant &v) { m_start = timecodeFromJSON(v); });
    readField(map, EndKey, SequenceEntryEnd, [this](const QVariant &v) { m_end = timecodeFromJSON(v); });
    readField(map, NameKey, SequenceEntryName, [this](const QVariant &v) { m_name = v.toString(); });
    readField(map, CommentKey, SequenceEntryComment, [this](const QVariant &v) { m_comment = v.toString(); });
    // Runs after the current key, so the old key wins when a map holds both.
    readField(map, OldCommentKey, SequenceEntryComment, [this](const QVariant &v) {
        qCWarning(lcLibrary) << "SequenceEntryData::fromJSON: use 'comment' rather than 'comments'";
        m_comment = v.toString();
    });
    readField(map, ThumbnailKey, SequenceEntryThumbnail, [this](const QVariant &v) { m_thumbnailID = v.toString(); });
    readField(map, SequenceIdKey, -1, [this](const QVariant &v) { m_sequenceID = v.toInt(); });
    readField(
        map, IndexKey, SequenceEntryIndexInSequence, [this](const QVariant &v) { m_indexInSequence = v.toInt(); });
    return true;
}

} // namespace Qorm
