#pragma once

#include "records/base/CustomSystemData.h"

#include <QColor>
#include <QFlags>
#include <QImage>
#include <QList>
#include <QStringList>

class QDataStream;

namespace Qorm {

// Who or what made a log entry; single bits, so that a set of sources is a QFlags.
enum LogEntrySource {
    LogEntrySourceUser = 1,
    LogEntrySourceQC = 2,
    LogEntrySourceIngest = 4,
    LogEntrySourceImport = 8,
    LogEntrySourceAudioMetadata = 16,
    LogEntrySourceVideoMetadata = 32,
    LogEntrySourceReviewApprove = 64
};
Q_DECLARE_FLAGS(LogEntrySources, LogEntrySource)

// Field numbers of a log entry, shared with the database layer; 0 and 1 name no field, 15 and
// 16 belong to the sequence marker built on this record.
enum LogEntryField {
    LogEntryFieldThumbnail = 2,
    LogEntryFieldInTime = 3,
    LogEntryFieldMarkTime = 4,
    LogEntryFieldOutTime = 5,
    LogEntryFieldCreatedDate = 6,
    LogEntryFieldComment = 7,
    LogEntryFieldRating = 8,
    LogEntryFieldName = 9,
    LogEntryFieldUser = 10,
    LogEntryFieldColor = 11,
    LogEntryFieldSource = 12,
    LogEntryFieldSourceMetadata = 13,
    LogEntryFieldEvent = 14,
    LogEntryFieldSequenceEntryID = 15,
    LogEntryFieldSequenceID = 16,
    LogEntryFieldApproved = 17
};

// The thumbnail id an entry carries while its picture is uploaded after it: a word to the
// service, which stores no id for it, and the name of no file.
inline const QString PendingThumbnailID = QStringLiteral("_pending_");

// The internal name of a source ("user", "qc", ...); "unknown" for anything else.
QString logEntrySourceToInternalString(LogEntrySource source);
// The source of exactly that name; 0 when none has it.
LogEntrySource logEntrySourceFromInternalString(const QString &name);
// The seven sources in the order of their values.
QList<LogEntrySource> allLogEntrySources();
QStringList logEntrySourcesToInternalStrings(QFlags<LogEntrySource> sources);
// Names that name no source are skipped with a warning.
QFlags<LogEntrySource> logEntrySourcesFromInternalStrings(const QStringList &names);

// One log entry: a span of a capture or clip (in, optional mark and out time) with a name,
// comment, rating, colour, user, event, approval, source, thumbnail and custom fields. The
// metadata service gets all fields when the entry is created and only the marked ones when it
// is updated. Times travel as timecode text with their rate (10:00:00:00:25/1).
//
// The sequence marker derives from this record: it overrides toJSON, fromJSON and isValid,
// replaces the ID and UUID keys of this record's map with its own, and uses field numbers 15
// and 16, so the keys and numbers here are fixed.
class LogEntryData : public CustomSystemData
{
public:
    // None of the constructors marks a field.
    LogEntryData() = default;
    // The rating is stored as given, without the 1 to 5 limit.
    LogEntryData(const QImage &thumbnail, const QString &name, const Media::Timecode &inTime,
        const Media::Timecode &outTime, const QString &comment, int rating);
    LogEntryData(const Media::Timecode &inTime, const QString &comment, const QColor &color);
    LogEntryData(const Media::Timecode &inTime, const Media::Timecode &outTime, const QString &name,
        const QString &comment, const QColor &color);

    int databaseEntryID() const { return m_databaseEntryId; }
    void setDatabaseEntryID(int id) { m_databaseEntryId = id; }
    int captureID() const { return m_captureId; }
    void setCaptureID(int id) { m_captureId = id; }
    // The thumbnail's file name among the image resources; the setter never marks.
    QString thumbnailID() const { return m_thumbnailId; }
    void setThumbnailID(const QString &id) { m_thumbnailId = id; }
    // The image itself travels apart from the JSON.
    QImage thumbnail() const { return m_thumbnail; }
    void setThumbnail(const QImage &thumbnail);
    void markThumbnailDirty() { markDirty(LogEntryFieldThumbnail); }
    Media::Timecode inTime() const { return m_inTime; }
    void setInTime(const Media::Timecode &time);
    Media::Timecode markTime() const { return m_markTime; }
    void setMarkTime(const Media::Timecode &time);
    Media::Timecode outTime() const { return m_outTime; }
    void setOutTime(const Media::Timecode &time);
    QDateTime createdDate() const { return m_createdDate; }
    void setCreatedDate(const QDateTime &date);
    QString comment() const { return m_comment; }
    void setComment(const QString &comment);
    int rating() const { return m_rating; }
    // Kept within 1 to 5.
    void setRating(int rating);
    // Any number.
    void setSportsRating(int rating);
    QString name() const { return m_name; }
    // Marks only when asked.
    void setName(const QString &name, bool markChanged);
    QString user() const { return m_user; }
    void setUser(const QString &user);
    QString event() const { return m_event; }
    void setEvent(const QString &event);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    LogEntrySource source() const { return m_source; }
    void setSource(LogEntrySource source);
    QVariant sourceMetadata() const { return m_sourceMetadata; }
    void setSourceMetadata(const QVariant &metadata);
    bool approved() const { return m_approved; }
    void setApproved(bool approved);
    QUuid uuid() const { return m_uuid; }
    void setUuid(const QUuid &uuid) { m_uuid = uuid; }

    // Stored in the database: an entry ID, a capture ID and a UUID.
    virtual bool isValid() const;

    // The ID, UUID and capture keys are written whenever set, also in the dirty-only form.
    QVariant toJSON(int flags) const override;
    // Sets and marks each field whose key is there; the UUID is always replaced. The result is
    // that of reading the custom fields.
    bool fromJSON(const QVariant &value) override;

    // Unmarks the fields that hold the same value as in other (user and approval excepted).
    void flattenDirtyFields(const LogEntryData &other);
    // Same span, name, comment, rating, event, colour, source, source metadata and custom fields.
    bool equivalentTo(const LogEntryData &other) const;

    // The data-stream form: IDs, thumbnail, times, comment, rating, name and user. Reading
    // leaves the other fields alone and marks nothing; a stream that ends early or holds an
    // image too large for a thumbnail leaves the stream's status set to a failure.
    QDataStream &fromDataStream(QDataStream &stream);
    void toDataStream(QDataStream &stream) const;

private:
    int m_databaseEntryId = -1;
    int m_captureId = -1;
    QString m_thumbnailId;
    QImage m_thumbnail;
    Media::Timecode m_inTime;
    Media::Timecode m_markTime;
    Media::Timecode m_outTime;
    QDateTime m_createdDate;
    QString m_comment;
    int m_rating = 3;
    QString m_name;
    QString m_user;
    QString m_event;
    QColor m_color;
    LogEntrySource m_source = LogEntrySourceUser;
    QVariant m_sourceMetadata;
    bool m_approved = false;
    QUuid m_uuid;
};

QDataStream &operator<<(QDataStream &stream, const LogEntryData &entry);
QDataStream &operator>>(QDataStream &stream, LogEntryData &entry);

// Brings the valid times onto another frame rate (frames scaled and truncated), marking those
// that change; an invalid rate makes them null.
void conformLogEntryToFrameRate(LogEntryData &entry, const Media::FrameRate &rate);
void conformLogEntriesToFrameRate(QList<LogEntryData> &entries, const Media::FrameRate &rate);
// Shifts the valid times by the offset, marking those that change. The list form does nothing
// for an offset of no frames.
void adjustLogEntryBy(LogEntryData &entry, const Media::Timecode &offset);
void adjustLogEntriesBy(QList<LogEntryData> &entries, const Media::Timecode &offset);

} // namespace Qorm

Q_DECLARE_OPERATORS_FOR_FLAGS(Qorm::LogEntrySources)
Q_DECLARE_METATYPE(Qorm::LogEntryData)
