#pragma once

#include "media/core/Timecode.h"
#include "records/base/SystemData.h"

#include <QImage>

namespace Qorm {

// Field numbers of a sequence entry; the database layer names columns by them. 7 (sequence id)
// is never marked by the record.
enum SequenceEntryField {
    SequenceEntryClipID = 1,
    SequenceEntryStart = 2,
    SequenceEntryEnd = 3,
    SequenceEntryName = 4,
    SequenceEntryComment = 5,
    SequenceEntryThumbnail = 6,
    SequenceEntrySequenceID = 7,
    SequenceEntryIndexInSequence = 8
};

// One range of a clip placed at an index of a sequence. The JSON keys of its own id and UUID
// are fields, so that the project clip entry reads and writes the same form under its keys;
// a copy keeps them.
class SequenceEntryData : public SystemData
{
public:
    SequenceEntryData() = default;
    // Marks nothing and does not compare start and end; warns about a clip id below 1.
    SequenceEntryData(int clipID, const Media::Timecode &start, const Media::Timecode &end, const QString &name,
        const QString &thumbnailID, const QString &comment);

    int databaseEntryID() const { return m_databaseEntryID; }
    void setDatabaseEntryID(int id) { m_databaseEntryID = id; }
    int databaseEntryIDbeforeClone() const { return m_databaseEntryIDBeforeClone; }
    void setDatabaseEntryIDbeforeClone(int id) { m_databaseEntryIDBeforeClone = id; }
    int clipID() const { return m_clipID; }
    void setClipID(int id) { setField(m_clipID, id, SequenceEntryClipID); }
    Media::Timecode start() const { return m_start; }
    // Warns when the start lies after a set end, and keeps it all the same.
    void setStart(const Media::Timecode &start);
    Media::Timecode end() const { return m_end; }
    // Warns when the end lies before a set start, and keeps it all the same.
    void setEnd(const Media::Timecode &end);
    QString name() const { return m_name; }
    void setName(const QString &name) { setField(m_name, name, SequenceEntryName); }
    const QString &comment() const { return m_comment; }
    void setComment(const QString &comment) { setField(m_comment, comment, SequenceEntryComment); }
    QString thumbnailID() const { return m_thumbnailID; }
    void setThumbnailID(const QString &id) { setField(m_thumbnailID, id, SequenceEntryThumbnail); }
    QImage thumbnail() const { return m_thumbnail; }
    // Marks the thumbnail's field when the picture differs (by cache key).
    void setThumbnail(const QImage &image);
    int sequenceID() const { return m_sequenceID; }
    void setSequenceID(int id) { m_sequenceID = id; }
    int indexInSequence() const { return m_indexInSequence; }
    // Sets both together; marks the index's field when either changes.
    void setIndexInSequence(int sequenceID, int index);
    QUuid uuid() const { return m_uuid; }
    void setUuid(const QUuid &uuid) { m_uuid = uuid; }

    virtual bool isValid() const;

    QVariant toJSON(int flags) const override;
    // Absent keys leave their fields alone, except the UUID, which is reset. Never fails.
    bool fromJSON(const QVariant &value) override;

protected:
    // The keys of the database entry id and the UUID.
    void setIdKeys(const QString &idKey, const QString &uuidKey);

private:
    int m_databaseEntryID = -1;
    int m_databaseEntryIDBeforeClone = -1;
    int m_clipID = -1;
    Media::Timecode m_start;
    Media::Timecode m_end;
    QString m_name;
    QString m_thumbnailID;
    QImage m_thumbnail;
    QString m_comment;
    int m_sequenceID = -1;
    int m_indexInSequence = -1;
    QString m_idKey = QStringLiteral("sequence_entry_id");
    QString m_uuidKey = QStringLiteral("sequence_entry_uuid");
    QUuid m_uuid;
};

} // namespace Qorm
