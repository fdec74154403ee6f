/*
 * Turns asset collections, their members and asset history events into variant maps for exchange,
 * and back. A collection marks the fields that change, and a DirtyOnly toJSON writes from those
 * marks; members and events have no marks and write what they hold. The collection calls the
 * member's own toJSON and fromJSON for each element of its list, and reading a list replaces the
 * old one. Event types travel as texts from one table, which the two conversion functions at
 * namespace level share.
 */
#include "records/assets/AssetCollectionData.h"

#include "LibraryLogging.h"
#include "util/uuid/Uuid.h"

#include <QDebug>

namespace Qorm {

namespace {

const QString assetIdKey = QStringLiteral("asset_id");
const QString typeKey = QStringLiteral("type");
const QString nameKey = QStringLiteral("name");
const QString collectionIdKey = QStringLiteral("asset_collection_id");
const QString collectionUuidKey = QStringLiteral("asset_collection_uuid");
const QString membersKey = QStringLiteral("members");
const QString eventIdKey = QStringLiteral("event_id");
const QString eventUuidKey = QStringLiteral("event_uuid");
const QString eventTypeKey = QStringLiteral("event_type");
const QString timeKey = QStringLiteral("time");
const QString userKey = QStringLiteral("user");
const QString commentKey = QStringLiteral("comment");
const QString commentsKey = QStringLiteral("comments");

// Indexed by value; value 6 has no text.
const char *const eventTypeTexts[] = {"unknown", "scan", "ingest", "upload", "sync_create", "transcode_create", nullptr,
    "comment", "sync_update", "import", "sent_to_site", "deleted", "copied", "moved", "marker_added", "marker_updated",
    "marker_deleted", "log_entry_added", "log_entry_updated", "log_entry_deleted", "project_added", "project_updated",
    "project_deleted", "project_contents_deleted", "project_entry_added", "project_entry_deleted", "transcode",
    "playout", "download", "proxy_download", "sync_read", "backedup", "restored", "partial_restore", "drag_and_drop"};
// Bounds both lookups. A new event type needs its text at the index equal to its value, or it is
// written as "unknown" and cannot be read back.
constexpr int eventTypeCount = int(sizeof(eventTypeTexts) / sizeof(eventTypeTexts[0]));

} // namespace

AssetCollectionMember::AssetCollectionMember(int assetId, AssetDataType type, QString name)
    : m_assetId(assetId)
    , m_assetType(type)
    , m_name(std::move(name))
{
}

// Copies the asset's ID and type as they are now; a later change to the asset does not reach the
// member.
AssetCollectionMember::AssetCollectionMember(const AssetData &asset, QString name)
    : AssetCollectionMember(asset.assetID(), asset.assetType(), std::move(name))
{
}

bool AssetCollectionMember::operator==(const AssetCollectionMember &other) const
{
    // The type counts here but not in removeMember, so two members that differ only by type are
    // unequal, yet passing one to removeMember can remove the other.
    return m_assetId == other.m_assetId && m_assetType == other.m_assetType && m_name == other.m_name;
}

QVariant AssetCollectionMember::toJSON(int) const
{
    QVariantMap map;
    // -1 stands for no ID and is left out; 0 is written like other IDs.
    if (m_assetId != -1)
        map.insert(assetIdKey, m_assetId);
    if (m_assetType != UnknownAssetType)
        map.insert(typeKey, AssetData::typeToString(m_assetType));
    if (!m_name.isEmpty())
        map.insert(nameKey, m_name);
    return map;
}

bool AssetCollectionMember::fromJSON(const QVariant &value)
{
    // A value that is not a map converts to an empty one, so it also reads successfully, leaving
    // the ID at -1 and the type and name as they were.
    const QVariantMap map = value.toMap();
    m_assetId = SystemData::fromMapOrNUll(map, assetIdKey);
    // A text that stringToType does not know overwrites the type with UnknownAssetType, which
    // toJSON then leaves out.
    if (map.contains(typeKey))
        m_assetType = AssetData::stringToType(map.value(typeKey).toString());
    if (map.contains(nameKey))
        m_name = map.value(nameKey).toString();
    return true;
}

void AssetCollectionData::setUuid(QUuid uuid)
{
    if (m_uuid == uuid)
        return;
    // The warning does not stop the change. A first UUID and a reset to null pass silently; one
    // UUID taking the place of another is logged and still stored.
    if (!m_uuid.isNull() && !uuid.isNull())
        qCWarning(lcLibrary) << "AssetCollectionData::setUuid replacing non-null uuid";
    m_uuid = uuid;
    markDirty(AssetCollectionUuid);
}

void AssetCollectionData::addMember(const AssetCollectionMember &member)
{
    m_members.append(member);
    // There is one mark for the whole list, so the next DirtyOnly write sends all members and not
    // just the added one.
    markDirty(AssetCollectionMembers);
}

void AssetCollectionData::removeMember(const AssetCollectionMember &member)
{
    for (int i = 0; i < m_members.size(); ++i) {
        if (m_members.at(i).assetID() == member.assetID() && m_members.at(i).name() == member.name()) {
            // Returning straight after the removal limits the call to one member and ends the loop
            // before the index is used on the shortened list. If asset 7 is listed twice as "a",
            // one of the two stays.
            m_members.removeAt(i);
            markDirty(AssetCollectionMembers);
            return;
        }
    }
    // Nothing was removed, so the list is not marked and the call causes no update of the members.
    qCWarning(lcLibrary) << "Qorm::AssetCollectionData::removeMember: could not find member to remove"
                         << member.assetID() << member.name();
}

bool AssetCollectionData::containsAsset(int assetId) const
{
    // Compares the ID alone: an asset listed under two names is still found after one of them is
    // removed, and -1 finds members without an ID.
    return std::any_of(m_members.cbegin(), m_members.cend(),
        [assetId](const AssetCollectionMember &member) { return member.assetID() == assetId; });
}

QVariant AssetCollectionData::toJSON(int flags) const
{
    QVariantMap map;
    // Depends on no mark, so that an update also tells which collection it belongs to.
    if (m_id != -1)
        map.insert(collectionIdKey, m_id);
    // A null UUID is written as an explicit null value instead of being left out, so that an
    // update can carry the reset of a marked UUID.
    if (writesField(flags, AssetCollectionUuid))
        map.insert(collectionUuidKey, m_uuid.isNull() ? nullValue() : QVariant(uuidToStrippedString(m_uuid)));
    if (writesField(flags, AssetCollectionName) && !m_name.isEmpty())
        map.insert(nameKey, m_name);
    // The full form sends no empty list; an update with the members marked must, or the removal
    // of the last member would never be stored.
    if (writesField(flags, AssetCollectionMembers, !m_members.isEmpty())) {
        QVariantList members;
        for (const AssetCollectionMember &member : m_members)
            members << member.toJSON(flags);
        map.insert(membersKey, members);
    }
    return map;
}

bool AssetCollectionData::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    m_id = fromMapOrNUll(map, collectionIdKey);
    readField(map, collectionUuidKey, AssetCollectionUuid, [this](const QVariant &v) { m_uuid = QUuid(v.toString()); });
    readField(map, nameKey, AssetCollectionName, [this](const QVariant &v) { m_name = v.toString(); });
    readField(map, membersKey, AssetCollectionMembers, [this](const QVariant &v) {
        // The list read replaces the present one instead of being added to it; an empty list under
        // the key therefore empties the collection.
        m_members.clear();
        for (const QVariant &element : v.toList()) {
            // Each element needs a fresh member: the member's fromJSON keeps the type and name
            // when their keys are absent, so a reused one would carry over those of the element
            // before.
            AssetCollectionMember member;
            member.fromJSON(element);
            m_members.append(member);
        }
    });
    return true;
}

QString assetEventTypeToString(AssetEventType type)
{
    const int value = int(type);
    // The bounds must be tested before the table is indexed, and the last test catches the gap. 7
    // gives "comment", while 6, 35 and negative values fall through to the warning.
    // AssetEventUnknown has a text of its own and gives no warning.
    if (value >= 0 && value < eventTypeCount && eventTypeTexts[value])
        return QString::fromLatin1(eventTypeTexts[value]);
    qCWarning(lcLibrary) << "unknown type of asset event" << value;
    return QStringLiteral("unknown");
}

AssetEventType assetEventTypeFromString(const QString &text)
{
    for (int value = 0; value < eventTypeCount; ++value) {
        // The index found is the type's value: "ingest" matches at 2, which is AssetEventIngest.
        // The null test passes over the gap at 6, which an empty text would otherwise equal.
        if (eventTypeTexts[value] && text == QLatin1String(eventTypeTexts[value]))
            return AssetEventType(value);
    }
    qCWarning(lcLibrary) << "assetEventTypeFromString:unknown type" << text;
    return AssetEventUnknown;
}

// No event ID or linked asset is known here, so both are -1; toJSON leaves the event ID out until
// setEventID or fromJSON supplies one.
AssetEventData::AssetEventData(
    AssetEventType type, int assetId, QString user, QString name, QString comments, QDateTime time)
    : AssetEventData(-1, createRandomUuid(), assetId, -1, type,
        time.isNull() ? QDateTime::currentDateTimeUtc() : std::move(time), std::move(user), std::move(name),
        std::move(comments))
{
}

AssetEventData::AssetEventData(
    AssetEventType type, int assetId, int linkedAssetId, QString user, QString name, QString comments)
    : AssetEventData(-1, createRandomUuid(), assetId, linkedAssetId, type, QDateTime::currentDateTimeUtc(),
        std::move(user), std::move(name), std::move(comments))
{
}

// Takes all values as given. Unlike in the two constructors above, a null UUID or time stays null,
// and toJSON then omits its key.
AssetEventData::AssetEventData(int eventId, QUuid uuid, int assetId, int linkedAssetId, AssetEventType type,
    QDateTime time, QString user, QString name, QString comments)
    : m_eventId(eventId)
    , m_uuid(uuid)
    , m_assetId(assetId)
    , m_linkedAssetId(linkedAssetId)
    , m_eventType(type)
    , m_eventTime(std::move(time))
    , m_user(std::move(user))
    , m_name(std::move(name))
    , m_comments(std::move(comments))
{
}

AssetEventData::~AssetEventData() = default;

QVariant AssetEventData::toJSON(int) const
{
    QVariantMap map;
    if (m_eventId != -1)
        map.insert(eventIdKey, m_eventId);
    if (!m_uuid.isNull())
        map.insert(eventUuidKey, uuidToStrippedString(m_uuid));
    map.insert(eventTypeKey, assetEventTypeToString(m_eventType));
    if (!m_eventTime.isNull())
        map.insert(timeKey, SystemData::dateToStringOrNull(m_eventTime));
    if (m_assetId != -1)
        map.insert(assetIdKey, m_assetId);
    // These three are written even when empty, unlike the IDs, the UUID and the time, so fromJSON
    // on the other side replaces older texts with empty ones.
    map.insert(userKey, m_user);
    map.insert(commentKey, m_comments);
    map.insert(nameKey, m_name);
    return map;
}

bool AssetEventData::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    m_eventId = SystemData::fromMapOrNUll(map, eventIdKey);
    if (map.contains(eventUuidKey))
        m_uuid = QUuid(map.value(eventUuidKey).toString());
    m_assetId = SystemData::fromMapOrNUll(map, assetIdKey);
    // Read without a test for the key: an absent type is looked up as an empty text, which warns
    // and gives AssetEventUnknown, and isValid is then false.
    m_eventType = assetEventTypeFromString(map.value(eventTypeKey).toString());
    if (map.contains(timeKey)) {
        bool ok = false;
        const QDateTime time = SystemData::dateFromString(map.value(timeKey).toString(), &ok);
        if (ok)
            m_eventTime = time;
    }
    if (map.contains(userKey))
        m_user = map.value(userKey).toString();
    if (map.contains(commentKey))
        m_comments = map.value(commentKey).toString();
    if (map.contains(nameKey))
        m_name = map.value(nameKey).toString();
    // Read after "comment", so this spelling wins when a map holds both.
    if (map.contains(commentsKey)) {
        qCWarning(lcLibrary) << "AssetEventData::fromJSON: use 'comment' rather than 'comments'";
        m_comments = map.value(commentsKey).toString();
    }
    return true;
}

QDebug operator<<(QDebug debug, const AssetEventData &event)
{
    debug << "AssetEventa: Type:" << assetEventTypeToString(event.eventType()) << "User:" << event.user()
          << "Time:" << event.eventTime().toString(Qt::ISODate);
    return debug;
}

} // namespace Qorm
