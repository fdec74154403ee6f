#pragma once

#include "records/assets/AssetData.h"

#include <QList>

class QDebug;

namespace Qorm {

// One asset of a collection, with the name it is shown by.
class AssetCollectionMember
{
public:
    AssetCollectionMember() = default;
    AssetCollectionMember(int assetId, AssetDataType type, QString name);
    AssetCollectionMember(const AssetData &asset, QString name);

    int assetID() const { return m_assetId; }
    AssetDataType assetType() const { return m_assetType; }
    QString name() const { return m_name; }

    bool operator==(const AssetCollectionMember &other) const;

    // Only the keys that hold a value; the flags change nothing.
    QVariant toJSON(int flags) const;
    // Absent "type" and "name" keep their values; an absent "asset_id" reads as -1.
    bool fromJSON(const QVariant &value);

private:
    int m_assetId = -1;
    AssetDataType m_assetType = UnknownAssetType;
    QString m_name;
};

enum AssetCollectionDataField { AssetCollectionUuid = 1, AssetCollectionName = 2, AssetCollectionMembers = 3 };

// A named group of assets.
class AssetCollectionData : public SystemData
{
public:
    AssetCollectionData() = default;

    int id() const { return m_id; }
    void setId(int id) { m_id = id; }
    // 0 is a database ID like any other.
    bool isValid() const { return m_id != -1; }
    QUuid uuid() const { return m_uuid; }
    void setUuid(QUuid uuid);
    QString name() const { return m_name; }
    void setName(const QString &name) { setField(m_name, name, AssetCollectionName); }

    const QList<AssetCollectionMember> &members() const { return m_members; }
    // Appends, duplicates included.
    void addMember(const AssetCollectionMember &member);
    // The first member of the same asset ID and name, whatever its type.
    void removeMember(const AssetCollectionMember &member);
    bool containsAsset(int assetId) const;

    // Only DirtyOnly matters. A marked member list is written even when empty, so removing the
    // last member reaches the server.
    QVariant toJSON(int flags) const override;
    // Marks each key read; absent "members" keep the members.
    bool fromJSON(const QVariant &value) override;

private:
    int m_id = -1;
    QUuid m_uuid;
    QString m_name;
    QList<AssetCollectionMember> m_members;
};

enum AssetEventType {
    AssetEventUnknown = 0,
    AssetEventScan = 1,
    AssetEventIngest = 2,
    AssetEventUpload = 3,
    AssetEventSyncCreate = 4,
    AssetEventTranscodeCreate = 5,
    AssetEventComment = 7,
    AssetEventSyncUpdate = 8,
    AssetEventImport = 9,
    AssetEventSentToSite = 10,
    AssetEventDeleted = 11,
    AssetEventCopied = 12,
    AssetEventMoved = 13,
    AssetEventMarkerAdded = 14,
    AssetEventMarkerUpdated = 15,
    AssetEventMarkerDeleted = 16,
    AssetEventLogEntryAdded = 17,
    AssetEventLogEntryUpdated = 18,
    AssetEventLogEntryDeleted = 19,
    AssetEventProjectAdded = 20,
    AssetEventProjectUpdated = 21,
    AssetEventProjectDeleted = 22,
    AssetEventProjectContentsDeleted = 23,
    AssetEventProjectEntryAdded = 24,
    AssetEventProjectEntryDeleted = 25,
    AssetEventTranscode = 26,
    AssetEventPlayout = 27,
    AssetEventDownload = 28,
    AssetEventProxyDownload = 29,
    AssetEventSyncRead = 30,
    AssetEventBackedUp = 31,
    AssetEventRestored = 32,
    AssetEventPartialRestore = 33,
    AssetEventDragAndDrop = 34
};

// "unknown" with a warning for values without a text.
QString assetEventTypeToString(AssetEventType type);
// Case-sensitive; unknown texts give AssetEventUnknown with a warning.
AssetEventType assetEventTypeFromString(const QString &text);

// One entry of an asset's history: what happened to it, when and by whom.
class AssetEventData
{
public:
    AssetEventData() = default;
    // A new event with a random UUID; a null time becomes now.
    AssetEventData(AssetEventType type, int assetId, QString user, QString name, QString comments, QDateTime time);
    // A new event of now, with a random UUID.
    AssetEventData(AssetEventType type, int assetId, int linkedAssetId, QString user, QString name, QString comments);
    AssetEventData(int eventId, QUuid uuid, int assetId, int linkedAssetId, AssetEventType type, QDateTime time,
        QString user, QString name, QString comments);
    AssetEventData(const AssetEventData &) = default;
    AssetEventData &operator=(const AssetEventData &) = default;
    virtual ~AssetEventData();

    int eventID() const { return m_eventId; }
    void setEventID(int id) { m_eventId = id; }
    QUuid uuid() const { return m_uuid; }
    int assetID() const { return m_assetId; }
    // Never exchanged.
    int linkedAssetID() const { return m_linkedAssetId; }
    AssetEventType eventType() const { return m_eventType; }
    QDateTime eventTime() const { return m_eventTime; }
    QString user() const { return m_user; }
    QString name() const { return m_name; }
    QString comments() const { return m_comments; }
    bool isValid() const { return m_eventType != AssetEventUnknown; }

    // The flags change nothing.
    virtual QVariant toJSON(int flags) const;
    // A time that does not parse keeps the previous one.
    virtual bool fromJSON(const QVariant &value);

private:
    int m_eventId = -1;
    QUuid m_uuid;
    int m_assetId = -1;
    int m_linkedAssetId = -1;
    AssetEventType m_eventType = AssetEventUnknown;
    QDateTime m_eventTime;
    QString m_user;
    QString m_name;
    QString m_comments;
};

QDebug operator<<(QDebug debug, const AssetEventData &event);

} // namespace Qorm
