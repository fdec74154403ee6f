#pragma once

#include "records/base/CustomSystemData.h"

#include <QColor>
#include <QMetaType>

namespace Qorm {

// Field numbers of markers, shared with the database layer; 0 names no field.
enum MarkerField { MarkerTime = 1, MarkerComment = 2, MarkerColor = 3, MarkerUser = 4, MarkerModified = 5 };

// One point in time on a capture with a colour, comment, user, modification time and custom
// fields. Concrete markers name the JSON key of their database ID in their constructors.
class BaseMarker : public CustomSystemData
{
public:
    // Neither constructor marks a field.
    BaseMarker() = default;
    BaseMarker(const Media::Timecode &time, const QString &comment, const QColor &color);

    Media::Timecode time() const { return m_time; }
    void setTime(const Media::Timecode &time);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    QString comment() const { return m_comment; }
    void setComment(const QString &comment);
    QString user() const { return m_user; }
    void setUser(const QString &user);
    QDateTime modified() const { return m_modified; }
    void setModified(const QDateTime &modified);
    int databaseEntryID() const { return m_databaseEntryId; }
    void setDatabaseEntryID(int id) { m_databaseEntryId = id; }
    QUuid uuid() const { return m_uuid; }
    void setUuid(const QUuid &uuid) { m_uuid = uuid; }

    // Stored in the database: an ID and a UUID.
    bool isValid() const { return m_databaseEntryId > 0 && !m_uuid.isNull(); }

    // The ID and UUID keys are written whenever set, also in the dirty-only form.
    QMap<QString, QVariant> innerToJSON(int flags) const;
    // The ID and UUID are always replaced; other absent keys leave their fields alone. The
    // result is that of reading the custom fields.
    bool innerFromJSON(const QMap<QString, QVariant> &map);

protected:
    // The JSON key of the database ID.
    QString m_idKey;

private:
    Media::Timecode m_time;
    QColor m_color;
    QString m_comment;
    QString m_user;
    QDateTime m_modified;
    int m_databaseEntryId = -1;
    QUuid m_uuid;
};

// A marker set on a capture, kept in the capture-marker table.
class OldCaptureMarker : public BaseMarker
{
public:
    OldCaptureMarker();
    OldCaptureMarker(const Media::Timecode &time, const QString &comment, const QColor &color);

    int captureID() const { return m_captureId; }
    void setCaptureID(int id) { m_captureId = id; }

    // "capture_id" is written whenever set, also in the dirty-only form.
    QVariant toJSON(int flags) const override;
    bool fromJSON(const QVariant &value) override;
    // Unmarks colour, comment, time and custom fields that equal other's; user and
    // modification time keep their marks.
    void flattenDirtyFields(const OldCaptureMarker &other);

private:
    int m_captureId = -1;
};

} // namespace Qorm

Q_DECLARE_METATYPE(Qorm::OldCaptureMarker)
