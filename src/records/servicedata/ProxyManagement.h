#pragma once

#include "records/servicedata/TimeInterval.h"

#include <QDate>
#include <QMap>
#include <QPair>
#include <QStringList>
#include <QTime>
#include <QUuid>
#include <QVariant>

class QDataStream;

// The configuration of the scheduled proxy clean-up: which proxies to delete (archived,
// offline, unknown, older than an age limit), within or outside which media spaces, and when.
// Exchanged as JSON with the admin service and in its data-stream form over RPC.
struct ProxyManagementConfig
{
    bool valid = false;
    bool enabled = false;
    bool deleteArchived = false;
    bool deleteOffline = false;
    bool deleteUnknown = true;
    bool deleteOld = false;
    qint32 maximumAgeInDays = 90;
    bool excludeMediaSpaces = false;
    QStringList mediaSpaces;
    bool scheduled = false;
    QTime startTime;
    QDate startDate;
    TimeInterval repeat;
    // Travels in the data-stream form only.
    bool buildDetails = true;

    // Every field but buildDetails as a read starts from: the age limit becomes -1.
    void clear();
    // Every key is read, an absent one as false, 0 or empty; never fails.
    bool fromJSON(const QVariant &value);
    QVariant toJSON() const;

    // Everything but the valid flag; the intervals by their text forms.
    bool operator==(const ProxyManagementConfig &other) const;
    bool operator!=(const ProxyManagementConfig &other) const { return !(*this == other); }
};

QDataStream &operator<<(QDataStream &stream, const ProxyManagementConfig &config);
QDataStream &operator>>(QDataStream &stream, ProxyManagementConfig &config);

// What a proxy scan found to delete, and how many proxies each media space holds.
struct ProxyManagementResults
{
    using MediaSpace = QPair<QString, QUuid>; // name, UUID

    qint32 offlineProxyFilesToDelete = 0;
    qint32 onlineProxyFilesToDelete = 0;
    qint32 archivedProxyFilesToDelete = 0;
    qint32 unknownProxyFilesToDelete = 0;
    // Ordered by name, then UUID.
    QMap<MediaSpace, qint32> details;

    // Reads the four counts; the details stay as they were. Never fails.
    bool fromJSON(const QVariant &value);
    QVariant toJSON() const;
};

Q_DECLARE_METATYPE(ProxyManagementConfig)
