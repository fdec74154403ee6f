/*
 * Holds the access rules of a project and its conversion to and from a variant map. Setters and
 * reading both pass name lists through the same sorting, so that stored lists can be compared
 * directly. The marks set by the setters steer what an update sends and answer whether permissions
 * or metadata changed. Reading resets each field before looking for its key, so one object can be
 * filled repeatedly without mixing two projects.
 */
#include "records/projects/ProjectData.h"

#include "util/resourcefiles/ResourceLocation.h"
#include "util/uuid/Uuid.h"

#include <algorithm>

namespace Qorm {

namespace {

const QString IdKey = QStringLiteral("project_id");
const QString UuidKey = QStringLiteral("project_uuid");
const QString NameKey = QStringLiteral("name");
const QString OwnerKey = QStringLiteral("owner_name");
const QString ReadOnlyKey = QStringLiteral("is_readonly");
const QString EditorsKey = QStringLiteral("editors");
const QString PublicKey = QStringLiteral("is_public");
const QString MembersKey = QStringLiteral("members");
const QString UserGroupMembersKey = QStringLiteral("user_group_members");
const QString InheritedMembersKey = QStringLiteral("inherited_members");
const QString UserGroupEditorsKey = QStringLiteral("user_group_editors");
const QString InheritedEditorsKey = QStringLiteral("inherited_editors");
const QString DescriptionKey = QStringLiteral("description");
const QString ThumbnailKey = QStringLiteral("thumbnail");
const QString ThumbnailPathKey = QStringLiteral("thumbnail_path");
const QString CreatedKey = QStringLiteral("created_date");
const QString LastModifiedKey = QStringLiteral("last_modified");
const QString DeletedKey = QStringLiteral("deleted_date");
const QString ClipsCountKey = QStringLiteral("clips_count");
const QString SequencesCountKey = QStringLiteral("sequences_count");
const QString ImagesCountKey = QStringLiteral("images_count");
const QString FilesCountKey = QStringLiteral("files_count");
const QString VendorDataListKey = QStringLiteral("vendor_data");

QDateTime readDate(const QVariant &value)
{
    return SystemData::dateFromString(value.toString());
}

} // namespace

// The name is set directly, not through setName(), so constructing a project does not mark it as
// changed.
ProjectData::ProjectData(const QString &name)
    : m_name(name)
{
}

ProjectData::ProjectData(const QString &name, int databaseProjectID)
    : m_name(name)
    , m_databaseProjectID(databaseProjectID)
{
}

QStringList ProjectData::normalised(const QStringList &names)
{
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end());
    // std::unique drops only neighbouring repeats, so the sort has to come first: b, a, b becomes
    // a, b, b and then a, b. Names that differ in letter case are both kept.
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    return sorted;
}

void ProjectData::setImage(const QImage &image)
{
    m_image = image;
    // Shares the mark of the thumbnail's name, so a new picture counts as a metadata change. The
    // picture itself is not part of the JSON form.
    markDirty(ProjectThumbnail);
}

bool ProjectData::projectIsVisibleToUser(const QString &user) const
{
    // Tested before the deletion date, so the owner still sees a deleted project. A project
    // without an owner is open to everyone.
    if (m_isPublic || m_owner.isEmpty() || m_owner == user)
        return true;
    // From here on access comes only from the member lists, and a deleted project is hidden from
    // those users.
    if (m_deletedDate.isValid())
        return false;
    if (m_members.contains(user))
        return true;
    // An absent inherited list grants nothing; its presence is checked before its value is read.
    return m_inheritedMembers.isPresent() && m_inheritedMembers.value().contains(user);
}

bool ProjectData::projectIsVisibleToUserGroup(const QString &group) const
{
    // The owner is a user name, so it is not compared with the group; the inherited lists are not
    // consulted for groups either.
    if (m_isPublic || m_owner.isEmpty())
        return true;
    if (m_deletedDate.isValid())
        return false;
    return m_userGroupMembers.contains(group);
}

bool ProjectData::isReadOnlyToUser(const QString &user) const
{
    // Without the read-only flag everyone may write. With it, the owner and the editors still may,
    // but a missing owner opens nothing here, unlike in the visibility tests.
    if (!m_isReadOnly || m_owner == user || m_editors.contains(user))
        return false;
    return !(m_inheritedEditors.isPresent() && m_inheritedEditors.value().contains(user));
}

bool ProjectData::isReadOnlyToUserGroup(const QString &group) const
{
    // Groups have only their own editor list as an exception; neither the owner nor the inherited
    // editors count.
    return m_isReadOnly && !m_userGroupEditors.contains(group);
}

bool ProjectData::permissionsHaveChanged() const
{
    for (int field : {ProjectOwner, ProjectPublic, ProjectMembers, ProjectReadOnly, ProjectEditors})
        if (isDirty(field))
            return true;
    return false;
}

bool ProjectData::metadataHasChanged() const
{
    return isDirty(ProjectName) || isDirty(ProjectThumbnail) || isDirty(ProjectDescription);
}

QVariant ProjectData::toJSON(int flags) const
{
    const bool dirty = dirtyOnly(flags);
    QVariantMap map;
    // The id and UUID do not depend on marks, so an update also tells which project it is for.
    if (m_databaseProjectID != -1)
        map.insert(IdKey, m_databaseProjectID);
    if (!m_uuid.isNull())
        map.insert(UuidKey, uuidToStrippedString(m_uuid));
    if (writesField(flags, ProjectName))
        map.insert(NameKey, m_name);
    if (writesField(flags, ProjectOwner))
        map.insert(OwnerKey, m_owner);
    if (writesField(flags, ProjectReadOnly))
        map.insert(ReadOnlyKey, m_isReadOnly);
    if (writesField(flags, ProjectPublic))
        map.insert(PublicKey, m_isPublic);

    // A list is written when it holds names, or when marked so that a cleared one is sent.
    const auto writeList = [&](const QString &key, const QStringList &list, int field) {
        if (writesField(flags, field, !list.isEmpty() || isDirty(field)))
            map.insert(key, list);
    };
    writeList(EditorsKey, m_editors, ProjectEditors);
    writeList(MembersKey, m_members, ProjectMembers);
    writeList(UserGroupMembersKey, m_userGroupMembers, ProjectUserGroupMembers);
    writeList(UserGroupEditorsKey, m_userGroupEditors, ProjectUserGroupEditors);
    // Keeps absent and empty apart: a list that is present but empty passes the test, while an
    // absent, unmarked one leaves no key, and fromJSON() restores the same difference.
    const auto writeOptionalList = [&](const QString &key, const Maybe<QStringList> &list, int field) {
        if (writesField(flags, field, list.isPresent() || isDirty(field)))
            map.insert(key, list.value());
    };
    writeOptionalList(InheritedMembersKey, m_inheritedMembers, ProjectInheritedMembers);
    writeOptionalList(InheritedEditorsKey, m_inheritedEditors, ProjectInheritedEditors);

    if (writesField(flags, ProjectDescription))
        map.insert(DescriptionKey, m_description);
    if (writesField(flags, ProjectThumbnail)) {
        // The name is written even when empty, so that removing a thumbnail reaches the receiver;
        // a path is built only when there is a name to build it from.
        map.insert(ThumbnailKey, m_thumbnailID);
        if (!m_thumbnailID.isEmpty())
            map.insert(ThumbnailPathKey,
                ResourceLocation::pathForFilename(ResourceLocation::ResourceTypeImages, m_thumbnailID));
    }
    const auto writeDate = [&](const QString &key, const QDateTime &date, int field) {
        if (date.isValid() && writesField(flags, field))
            map.insert(key, dateToStringOrNull(date));
    };
    writeDate(CreatedKey, m_createdDate, ProjectCreatedDate);
    writeDate(LastModifiedKey, m_lastModified, ProjectLastModified);
    writeDate(DeletedKey, m_deletedDate, ProjectDeletedDate);
    // The counts have no field numbers, so no mark could select them for an update; they go in the
    // full form only.
    if (!dirty) {
        const auto writeCount = [&](const QString &key, int count) {
            // Skips both 0 and the unknown -1, so a count of 0 written here reads back as -1.
            if (count > 0)
                map.insert(key, count);
        };
        writeCount(ClipsCountKey, m_clipsCount);
        writeCount(SequencesCountKey, m_sequencesCount);
        writeCount(ImagesCountKey, m_imagesCount);
        writeCount(FilesCountKey, m_filesCount);
    }
    // A non-empty list goes in either form; an emptied one only when marked.
    if (!m_vendorData.isEmpty() || (dirty && isDirty(ProjectVendorData)))
        map.insert(VendorDataListKey, vendorDataListToJSON(m_vendorData));
    return map;
}

bool ProjectData::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    m_databaseProjectID = fromMapOrNUll(map, IdKey);

    // The helpers below share one pattern: empty the member directly, then let readField() fill it
    // if the key is there. The reset sits outside the callback because a missing key must still
    // empty the field.
    const auto readText = [&](const QString &key, QString &field, int number) {
        field.clear();
        readField(map, key, number, [&field](const QVariant &v) { field = v.toString(); });
    };
    // A missing flag reads as false: not public, not read-only.
    const auto readBool = [&](const QString &key, bool &field, int number) {
        field = false;
        readField(map, key, number, [&field](const QVariant &v) { field = v.toBool(); });
    };
    const auto readList = [&](const QString &key, QStringList &field, int number) {
        field.clear();
        // Sorted here as in the setters. Names received as b, a are stored as a, b, so a later
        // setMembers() with b, a finds no change and marks nothing.
        readField(map, key, number, [&field](const QVariant &v) { field = normalised(v.toStringList()); });
    };
    const auto readOptionalList = [&](const QString &key, Maybe<QStringList> &field, int number) {
        // clear() makes the list absent, and set() makes it present even when the received list is
        // empty.
        field.clear();
        readField(map, key, number, [&field](const QVariant &v) { field.set(normalised(v.toStringList())); });
    };
    const auto readDateField = [&](const QString &key, QDateTime &field, int number) {
        // An invalid date stands for no date. For the deletion date this means not deleted, which
        // is what the visibility tests check.
        field = QDateTime();
        readField(map, key, number, [&field](const QVariant &v) { field = readDate(v); });
    };
    readText(NameKey, m_name, ProjectName);
    readText(OwnerKey, m_owner, ProjectOwner);
    readBool(ReadOnlyKey, m_isReadOnly, ProjectReadOnly);
    readList(EditorsKey, m_editors, ProjectEditors);
    readBool(PublicKey, m_isPublic, ProjectPublic);
    readList(MembersKey, m_members, ProjectMembers);
    readList(UserGroupMembersKey, m_userGroupMembers, ProjectUserGroupMembers);
    readOptionalList(InheritedMembersKey, m_inheritedMembers, ProjectInheritedMembers);
    readList(UserGroupEditorsKey, m_userGroupEditors, ProjectUserGroupEditors);
    readOptionalList(InheritedEditorsKey, m_inheritedEditors, ProjectInheritedEditors);
    readText(DescriptionKey, m_description, ProjectDescription);
    // Only the name is read back. The thumbnail path is derived from it when writing, and a
    // picture set by setImage() stays as it was.
    readText(ThumbnailKey, m_thumbnailID, ProjectThumbnail);
    readDateField(CreatedKey, m_createdDate, ProjectCreatedDate);
    readDateField(LastModifiedKey, m_lastModified, ProjectLastModified);
    readDateField(DeletedKey, m_deletedDate, ProjectDeletedDate);

    // A missing or unreadable UUID becomes null, and isValid() is then false whatever the id.
    m_uuid = QUuid(map.value(UuidKey).toString());
    const auto readCount = [&](const QString &key, int &field) {
        // Starts from -1 so that a count that was not sent differs from a received 0.
        field = -1;
        readField(map, key, -1, [&field](const QVariant &v) { field = v.toInt(); });
    };
    readCount(ClipsCountKey, m_clipsCount);
    readCount(SequencesCountKey, m_sequencesCount);
    readCount(ImagesCountKey, m_imagesCount);
    readCount(FilesCountKey, m_filesCount);

    // Emptied first, so that entries from an earlier read do not survive a missing key.
    m_vendorData.clear();
    readField(map, VendorDataListKey, ProjectVendorData,
        [this](const QVariant &v) { m_vendorData = vendorDataListFromJSON(v); });
    return true;
}

} // namespace Qorm
