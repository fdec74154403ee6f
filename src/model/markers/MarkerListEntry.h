#pragma once

#include "media/core/Timecode.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QVariant>

class QDebug;

namespace Qorm {
class OldCaptureMarker;
}

namespace Markers {

// One marker as a value, handed between the marker list, its commands, the timeline and the
// importers. Entries compare by their local id alone.
class MarkerListEntry
{
public:
    // An entry that names no marker: local id -1, dbID -1.
    MarkerListEntry();
    // An entry for a marker that already has a local id; takes no new id.
    explicit MarkerListEntry(int id);
    // A new marker with the next local id.
    MarkerListEntry(const Media::Timecode &time, const QString &comment, const QColor &color);
    // Comment, time, colour and custom values of the record with the next local id; the record's
    // database id is not taken over.
    explicit MarkerListEntry(const Qorm::OldCaptureMarker &marker);

    // Takes the next local id, stores it and returns it.
    int init();
    int id() const { return m_id; }

    QMap<QString, QVariant> customData() const { return m_customData; }
    // Invalid when the key is not there.
    QVariant customData(const QString &key) const { return m_customData.value(key); }
    void setCustomData(const QMap<QString, QVariant> &data) { m_customData = data; }
    void setCustomData(const QString &key, const QVariant &value) { m_customData.insert(key, value); }

    bool operator==(const MarkerListEntry &other) const { return m_id == other.m_id; }
    bool operator==(const MarkerListEntry *other) const { return other && m_id == other->m_id; }
    bool operator!=(const MarkerListEntry &other) const { return !(*this == other); }

    QString name;
    QString comment;
    Media::Timecode time;
    QColor color;
    QImage thumbnail;
    // The id of the marker's record in the metadata service; -1 when it has none.
    int dbID = -1;

private:
    int m_id = -1;
    QMap<QString, QVariant> m_customData;
};

QDebug operator<<(QDebug debug, const MarkerListEntry &entry);

} // namespace Markers

// The name by which signal and slot signatures write a list of entries.
namespace Markers {
typedef QList<MarkerListEntry> MarkerListEntryList;
}

Q_DECLARE_METATYPE(Markers::MarkerListEntry)
Q_DECLARE_METATYPE(Markers::MarkerListEntryList)
