#pragma once

#include "media/core/Timecode.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

class QDataStream;
class QDebug;

// One capture running on an ingest server, as the server lists it. Usable only when both the
// server id and the job id are set; the server is asked about a capture by its job id.
class CaptureDescription
{
public:
    // Every key, always.
    QVariant toJSON() const;
    // Starts from the default and reads every key: an absent "channel" or "capture_id" gives 0,
    // anything unreadable the value of an absent key.
    static CaptureDescription fromJSON(const QVariant &value);

    bool isValid() const { return !serverId.isNull() && !jobId.isNull(); }

    bool operator==(const CaptureDescription &other) const;
    bool operator!=(const CaptureDescription &other) const { return !(*this == other); }

    QStringList sourceNames;
    QUuid serverId;
    qint32 channel = -1;
    QUuid jobId;
    qint32 captureId = -1;
    QString clipName;
    Media::Timecode start;
};

using CaptureDescriptionList = QList<CaptureDescription>;

// The fields in their order, in Qt's standard forms. Lists are read without trusting their
// counts: room is made as elements arrive.
QDataStream &operator<<(QDataStream &stream, const CaptureDescription &description);
QDataStream &operator>>(QDataStream &stream, CaptureDescription &description);
QDataStream &operator>>(QDataStream &stream, CaptureDescriptionList &descriptions);
QDebug operator<<(QDebug debug, const CaptureDescription &description);

Q_DECLARE_METATYPE(CaptureDescription)
Q_DECLARE_METATYPE(CaptureDescriptionList)
