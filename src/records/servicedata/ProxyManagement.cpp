/*
 * Moves the proxy clean-up configuration between its struct, its JSON map and its data stream, and
 * does the same for scan results in JSON only. Reading a configuration from JSON begins with
 * clear(), so nothing of the previous one remains except buildDetails, which the JSON form does
 * not carry. The start is kept as a separate date and time without a time zone, and both JSON
 * directions take care that the clock time is not shifted. The stream operators write and read the
 * raw fields in one fixed order and must be changed together.
 */
#include "records/servicedata/ProxyManagement.h"

#include "util/core/DataStreamLists.h"
#include "util/uuid/Uuid.h"

#include <QDataStream>
#include <QDateTime>

namespace {

// Each key is shared by the reading and the writing side, so a rename here changes both at once.
const QString validKey = QStringLiteral("valid");
const QString enabledKey = QStringLiteral("enabled");
const QString deleteArchivedKey = QStringLiteral("delete_archived");
const QString deleteOfflineKey = QStringLiteral("delete_offline");
const QString deleteUnknownKey = QStringLiteral("delete_unknown");
const QString deleteOldKey = QStringLiteral("delete_old");
const QString maximumAgeKey = QStringLiteral("maximum_age_in_days");
const QString excludeKey = QStringLiteral("exclude_mediaspaces");
const QString mediaSpacesKey = QStringLiteral("mediaspaces");
const QString scheduledKey = QStringLiteral("scheduled");
const QString dateTimeKey = QStringLiteral("date_time");
const QString repeatKey = QStringLiteral("repeat");

const QString offlineKey = QStringLiteral("offline_proxy_files_to_delete");
const QString onlineKey = QStringLiteral("online_proxy_files_to_delete");
const QString archivedKey = QStringLiteral("archived_proxy_files_to_delete");
const QString unknownKey = QStringLiteral("unknown_proxy_files_to_delete");
const QString detailsKey = QStringLiteral("details");
const QString nameKey = QStringLiteral("media_space_name");
const QString uuidKey = QStringLiteral("media_space_uuid");
const QString countKey = QStringLiteral("proxy_count");

// The lambda runs once while the program's static objects are set up. Registering the stream
// operators besides the type lets Qt save and load a configuration held in a QVariant.
const int proxyManagementConfigMetaTypeId = [] {
    qRegisterMetaTypeStreamOperators<ProxyManagementConfig>("ProxyManagementConfig");
    return qRegisterMetaType<ProxyManagementConfig>("ProxyManagementConfig");
}();

// The date and time as written. A text without an offset is read as UTC, which has no
// daylight-saving gaps: read as local time, 02:30 on a night the clocks skip that hour would
// come back moved or invalid.
QDateTime startFromText(const QString &text)
{
    // The appended Z makes a plain text such as "...T02:30:00" parse as 02:30 UTC, and the caller
    // then takes the date and time out of it unchanged. If that form does not parse, the text is
    // tried as it stands. An empty text fails both ways and gives an invalid result.
    const QDateTime asUtc = QDateTime::fromString(text + QLatin1Char('Z'), Qt::ISODate);
    return asUtc.isValid() ? asUtc : QDateTime::fromString(text, Qt::ISODate);
}

} // namespace

void ProxyManagementConfig::clear()
{
    // Refers to the registration constant, which nothing else reads. The lines that follow save
    // buildDetails, because assigning a fresh object would reset it to true.
    Q_UNUSED(proxyManagementConfigMetaTypeId)
    const bool keptBuildDetails = buildDetails;
    *this = ProxyManagementConfig();
    // A default-constructed configuration has 90 days here; a cleared one has -1 instead. The
    // other fields take their defaults, so deleteUnknown is true again.
    maximumAgeInDays = -1;
    buildDetails = keptBuildDetails;
}

bool ProxyManagementConfig::fromJSON(const QVariant &value)
{
    // Needed before the reads below: media spaces are appended to the list, and the start date and
    // time are set only when a valid start is found.
    clear();
    const QVariantMap map = value.toMap();
    // An absent flag reads as false, which also turns off deleteUnknown although clear() has just
    // set it to true.
    valid = map.value(validKey).toBool();
    enabled = map.value(enabledKey).toBool();
    deleteArchived = map.value(deleteArchivedKey).toBool();
    deleteOffline = map.value(deleteOfflineKey).toBool();
    deleteUnknown = map.value(deleteUnknownKey).toBool();
    deleteOld = map.value(deleteOldKey).toBool();
    // An absent age limit gives 0, so the -1 from clear() does not survive this line.
    maximumAgeInDays = map.value(maximumAgeKey).toInt();
    excludeMediaSpaces = map.value(excludeKey).toBool();
    const QVariantList spaces = map.value(mediaSpacesKey).toList();
    for (const QVariant &space : spaces)
        mediaSpaces << space.toString();
    scheduled = map.value(scheduledKey).toBool();
    const QDateTime start = startFromText(map.value(dateTimeKey).toString());
    // Only the parts are kept, so the UTC label used for parsing is dropped and the written clock
    // time remains.
    if (start.isValid()) {
        startTime = start.time();
        startDate = start.date();
    }
    // An absent or malformed text leaves a null interval, which toJSON() writes as an empty text.
    repeat.fromString(map.value(repeatKey).toString());
    return true;
}

QVariant ProxyManagementConfig::toJSON() const
{
    QVariantMap map;
    map.insert(validKey, valid);
    map.insert(enabledKey, enabled);
    map.insert(deleteArchivedKey, deleteArchived);
    map.insert(deleteOfflineKey, deleteOffline);
    map.insert(deleteUnknownKey, deleteUnknown);
    map.insert(deleteOldKey, deleteOld);
    map.insert(maximumAgeKey, maximumAgeInDays);
    map.insert(excludeKey, excludeMediaSpaces);
    // Leaving the key out loses nothing, since fromJSON() reads an absent list as empty.
    if (!mediaSpaces.isEmpty())
        map.insert(mediaSpacesKey, mediaSpaces);
    map.insert(scheduledKey, scheduled);
    // Written from the parts, as local time without an offset; a date without a time is
    // midnight. No QDateTime on the way, which would move a time in a daylight-saving gap.
    QString start;
    // Without a valid date the text stays empty, and a start time set on its own is not written.
    // Fractions of a second are cut.
    if (startDate.isValid())
        start = startDate.toString(Qt::ISODate) + QLatin1Char('T')
            + (startTime.isValid() ? startTime : QTime(0, 0)).toString(QStringLiteral("HH:mm:ss"));
    map.insert(dateTimeKey, start);
    map.insert(repeatKey, repeat.toString());
    return map;
}

// Comparing the intervals as text makes any two null ones equal, whichever of their parts are
// negative, because each gives an empty text.
bool ProxyManagementConfig::operator==(const ProxyManagementConfig &other) const
{
    return enabled == other.enabled && deleteArchived == other.deleteArchived && deleteOffline == other.deleteOffline
        && deleteUnknown == other.deleteUnknown && deleteOld == other.deleteOld
        && maximumAgeInDays == other.maximumAgeInDays && excludeMediaSpaces == other.excludeMediaSpaces
        && mediaSpaces == other.mediaSpaces && scheduled == other.scheduled && startTime == other.startTime
        && startDate == other.startDate && repeat.toString() == other.repeat.toString()
        && buildDetails == other.buildDetails;
}

// The stream carries neither names nor a version number, so this order of fields and their types
// are the format. Adding or moving one needs the same change in the reading operator and on the
// other end.
QDataStream &operator<<(QDataStream &stream, const ProxyManagementConfig &config)
{
    stream << config.valid << config.enabled << config.deleteArchived << config.deleteOffline << config.deleteUnknown
           << config.deleteOld << config.maximumAgeInDays << config.excludeMediaSpaces << config.mediaSpaces
           << config.scheduled << config.startTime << config.startDate << config.repeat << config.buildDetails;
    return stream;
}

// QDataStream reports a short or damaged input through its status and not through this return
// value, so the caller has to check the stream before using the configuration.
QDataStream &operator>>(QDataStream &stream, ProxyManagementConfig &config)
{
    stream >> config.valid >> config.enabled >> config.deleteArchived >> config.deleteOffline >> config.deleteUnknown
        >> config.deleteOld >> config.maximumAgeInDays >> config.excludeMediaSpaces;
    // The configuration comes over remote calls: a count from the wire must reserve nothing.
    readCheckedList(stream, static_cast<QList<QString> &>(config.mediaSpaces));
    // buildDetails is restored here and compared by operator==, although the JSON form leaves it
    // out.
    stream >> config.scheduled >> config.startTime >> config.startDate >> config.repeat >> config.buildDetails;
    return stream;
}

bool ProxyManagementResults::fromJSON(const QVariant &value)
{
    // An absent count becomes 0 and does not keep its former value.
    const QVariantMap map = value.toMap();
    offlineProxyFilesToDelete = map.value(offlineKey).toInt();
    onlineProxyFilesToDelete = map.value(onlineKey).toInt();
    archivedProxyFilesToDelete = map.value(archivedKey).toInt();
    unknownProxyFilesToDelete = map.value(unknownKey).toInt();
    return true;
}

QVariant ProxyManagementResults::toJSON() const
{
    QVariantMap map;
    map.insert(offlineKey, offlineProxyFilesToDelete);
    map.insert(onlineKey, onlineProxyFilesToDelete);
    map.insert(archivedKey, archivedProxyFilesToDelete);
    map.insert(unknownKey, unknownProxyFilesToDelete);
    QVariantList list;
    // The map's key order becomes the list order. Two media spaces that share a name but differ in
    // UUID stay separate entries.
    for (auto it = details.constBegin(); it != details.constEnd(); ++it) {
        QVariantMap detail;
        detail.insert(nameKey, it.key().first);
        detail.insert(uuidKey, uuidToStrippedString(it.key().second));
        detail.insert(countKey, it.value());
        list << detail;
    }
    map.insert(detailsKey, list);
    return map;
}
