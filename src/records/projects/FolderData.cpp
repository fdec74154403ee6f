/*
 * Turns folder records into variant maps for JSON and back. Writing leaves out unset values, and
 * the marks kept by the base class let the update form name emptied fields too. Reading either
 * keeps or resets a field whose key is missing, depending on the field. The path variant reuses
 * the name field and its mark for the path, and replaces both conversions instead of extending
 * them.
 */
#include "records/projects/FolderData.h"

#include "util/uuid/Uuid.h"

namespace Qorm {

namespace {
const QString ProjectIdKey = QStringLiteral("project_id");
const QString FolderIdKey = QStringLiteral("project_folder_id");
const QString ParentKey = QStringLiteral("parent_folder_id");
const QString NameKey = QStringLiteral("name");
const QString PathKey = QStringLiteral("path");
const QString MulticamKey = QStringLiteral("multicam_sync_method");
const QString VendorDataListKey = QStringLiteral("vendor_data");
const QString JSONMetadataKey = QStringLiteral("json_metadata");
const QString UuidKey = QStringLiteral("project_folder_uuid");
const QString ItemsKey = QStringLiteral("items");

// Guards the read so that a missing key keeps the number already in the field; an unguarded read
// would overwrite it.
void readId(const QVariantMap &map, const QString &key, int &field)
{
    if (map.contains(key))
        field = SystemData::fromMapOrNUll(map, key);
}
} // namespace

QVariant FolderData::toJSON(int flags) const
{
    // An empty value goes only in the update form, when its field is marked.
    const auto clearedAndMarked = [&](int field) { return dirtyOnly(flags) && isDirty(field); };
    QVariantMap map;
    if (m_projectID != -1)
        map.insert(ProjectIdKey, m_projectID);
    if (m_databaseFolderID != -1)
        map.insert(FolderIdKey, m_databaseFolderID);
    // Moving a folder from parent 12 to the top level sets -1 and marks the field: the update form
    // then sends null, while the full form has no parent key.
    if (m_parentFolderID != -1)
        map.insert(ParentKey, toIntOrNull(m_parentFolderID));
    else if (clearedAndMarked(FolderParentFolderID))
        map.insert(ParentKey, nullValue());
    // A cleared name goes out as an empty string, never as a null QString.
    if (!m_name.isEmpty() || clearedAndMarked(FolderName))
        map.insert(NameKey, m_name.isNull() ? QString(QLatin1String("")) : m_name);
    if (!m_multicamSyncMethod.isEmpty() || clearedAndMarked(FolderMulticamSyncMethod))
        map.insert(MulticamKey, m_multicamSyncMethod.isNull() ? QString(QLatin1String("")) : m_multicamSyncMethod);
    if (!m_vendorData.isEmpty() || clearedAndMarked(FolderVendorData))
        map.insert(VendorDataListKey, vendorDataListToJSON(m_vendorData));
    if (!isNullValue(m_jsonData))
        map.insert(JSONMetadataKey, m_jsonData);
    else if (clearedAndMarked(FolderJSONData))
        map.insert(JSONMetadataKey, nullValue());
    if (!m_uuid.isNull())
        map.insert(UuidKey, uuidToStrippedString(m_uuid));
    // A count of 0 is a real answer and is written; only -1, not known, is left out.
    if (m_childItems != -1)
        map.insert(ItemsKey, m_childItems);
    return map;
}

bool FolderData::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    readId(map, ProjectIdKey, m_projectID);
    readId(map, FolderIdKey, m_databaseFolderID);
    readField(map, ParentKey, FolderParentFolderID,
        [&](const QVariant &) { m_parentFolderID = fromMapOrNUll(map, ParentKey); });
    // Reset before the read, so that an object used a second time does not keep metadata from the
    // earlier map.
    m_jsonData = QVariant();
    readField(map, JSONMetadataKey, FolderJSONData, [this](const QVariant &v) { m_jsonData = v; });
    m_multicamSyncMethod.clear();
    readField(
        map, MulticamKey, FolderMulticamSyncMethod, [this](const QVariant &v) { m_multicamSyncMethod = v.toString(); });
    m_vendorData.clear();
    readField(map, VendorDataListKey, FolderVendorData,
        [this](const QVariant &v) { m_vendorData = vendorDataListFromJSON(v); });
    readField(map, NameKey, FolderName, [this](const QVariant &v) { m_name = v.toString(); });
    // A missing key yields an empty text and so a null UUID, which makes isValid() false.
    m_uuid = QUuid(map.value(UuidKey).toString());
    // readId() alone would keep the old count, so it is set to unknown first.
    m_childItems = -1;
    readId(map, ItemsKey, m_childItems);
    return true;
}

// Does not call the base version, so a folder id, parent or metadata held by the object is not
// sent.
QVariant AbsoluteFolderData::toJSON(int flags) const
{
    QVariantMap map;
    if (projectID() != -1)
        map.insert(ProjectIdKey, projectID());
    if (!path().isEmpty() || (dirtyOnly(flags) && isDirty(FolderName)))
        map.insert(PathKey, path().isNull() ? QString(QLatin1String("")) : path());
    return map;
}

bool AbsoluteFolderData::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    if (map.contains(ProjectIdKey))
        setProjectID(fromMapOrNUll(map, ProjectIdKey));
    readField(map, PathKey, FolderName, [this](const QVariant &v) { setName(v.toString()); });
    // The path form carries no UUID, and one left from earlier use could belong to another folder.
    setUuid(QUuid());
    return true;
}

} // namespace Qorm
