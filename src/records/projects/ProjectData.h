#pragma once

#include "records/base/SystemData.h"
#include "records/base/VendorData.h"
#include "util/core/Maybe.h"

#include <QImage>
#include <QStringList>

namespace Qorm {

// Field numbers of a project; the database layer names columns by them. 7 covers both the
// thumbnail's name and the picture to upload.
enum ProjectField {
    ProjectName = 1,
    ProjectOwner = 2,
    ProjectPublic = 3,
    ProjectMembers = 4,
    ProjectReadOnly = 5,
    ProjectEditors = 6,
    ProjectThumbnail = 7,
    ProjectDescription = 8,
    ProjectCreatedDate = 9,
    ProjectLastModified = 10,
    ProjectDeletedDate = 11,
    ProjectUserGroupMembers = 12,
    ProjectUserGroupEditors = 13,
    ProjectInheritedMembers = 14,
    ProjectInheritedEditors = 15,
    ProjectVendorData = 16
};

// One project of the asset database with its access lists and the answers to who may see and
// change it. Every name list is kept sorted and without repeats, so setting the same names in
// another order changes nothing. The inherited lists are optional: absent is not the same as
// present and empty.
class ProjectData : public SystemData
{
public:
    ProjectData() = default;
    explicit ProjectData(const QString &name);
    ProjectData(const QString &name, int databaseProjectID);

    QString name() const { return m_name; }
    int databaseProjectID() const { return m_databaseProjectID; }
    QString owner() const { return m_owner; }
    bool isPublic() const { return m_isPublic; }
    const QStringList &members() const { return m_members; }
    const QStringList &userGroupMembers() const { return m_userGroupMembers; }
    const Maybe<QStringList> &inheritedMembers() const { return m_inheritedMembers; }
    bool isReadOnly() const { return m_isReadOnly; }
    QStringList editors() const { return m_editors; }
    const QStringList &userGroupEditors() const { return m_userGroupEditors; }
    const Maybe<QStringList> &inheritedEditors() const { return m_inheritedEditors; }
    QString thumbnailID() const { return m_thumbnailID; }
    QString description() const { return m_description; }
    QImage image() const { return m_image; }
    QUuid uuid() const { return m_uuid; }
    int clipsCount() const { return m_clipsCount; }
    int sequencesCount() const { return m_sequencesCount; }
    int imagesCount() const { return m_imagesCount; }
    int filesCount() const { return m_filesCount; }
    QDateTime createdDate() const { return m_createdDate; }
    QDateTime lastModified() const { return m_lastModified; }
    QDateTime deletedDate() const { return m_deletedDate; }
    QList<VendorData> vendorData() const { return m_vendorData; }

    // Never mark.
    void setDatabaseProjectID(int id) { m_databaseProjectID = id; }
    void setUuid(const QUuid &uuid) { m_uuid = uuid; }
    void setClipsCount(int count) { m_clipsCount = count; }
    void setSequencesCount(int count) { m_sequencesCount = count; }
    void setImagesCount(int count) { m_imagesCount = count; }
    void setFilesCount(int count) { m_filesCount = count; }

    // Mark their field when the value changes.
    void setName(const QString &name) { setField(m_name, name, ProjectName); }
    void setOwner(const QString &owner) { setField(m_owner, owner, ProjectOwner); }
    void setPublic(bool isPublic) { setField(m_isPublic, isPublic, ProjectPublic); }
    void setReadOnly(bool readOnly) { setField(m_isReadOnly, readOnly, ProjectReadOnly); }
    void setThumbnailID(const QString &id) { setField(m_thumbnailID, id, ProjectThumbnail); }
    void setDescription(const QString &text) { setField(m_description, text, ProjectDescription); }
    void setCreatedDate(const QDateTime &date) { setField(m_createdDate, date, ProjectCreatedDate); }
    void setLastModified(const QDateTime &date) { setField(m_lastModified, date, ProjectLastModified); }
    void setDeletedDate(const QDateTime &date) { setField(m_deletedDate, date, ProjectDeletedDate); }
    void setMembers(const QStringList &names) { setField(m_members, normalised(names), ProjectMembers); }
    void setEditors(const QStringList &names) { setField(m_editors, normalised(names), ProjectEditors); }
    void setUserGroupMembers(const QStringList &names)
    {
        setField(m_userGroupMembers, normalised(names), ProjectUserGroupMembers);
    }
    void setUserGroupEditors(const QStringList &names)
    {
        setField(m_userGroupEditors, normalised(names), ProjectUserGroupEditors);
    }
    // An absent list becomes present, also with an empty list.
    void setInheritedMembers(const QStringList &names)
    {
        setField(m_inheritedMembers, Maybe<QStringList>(normalised(names)), ProjectInheritedMembers);
    }
    void setInheritedEditors(const QStringList &names)
    {
        setField(m_inheritedEditors, Maybe<QStringList>(normalised(names)), ProjectInheritedEditors);
    }
    void setVendorData(const QList<VendorData> &list) { setField(m_vendorData, list, ProjectVendorData); }
    // The picture to upload as the thumbnail; marks every time, the picture is not compared.
    void setImage(const QImage &image);

    bool isValid() const { return m_databaseProjectID > 0 && !m_uuid.isNull(); }

    // Names compare exactly, letter case included.
    bool projectIsVisibleToUser(const QString &user) const;
    bool projectIsVisibleToUserGroup(const QString &group) const;
    bool isReadOnlyToUser(const QString &user) const;
    bool isReadOnlyToUserGroup(const QString &group) const;

    // Owner, public, members, read-only or editors marked (not the group or inherited lists).
    bool permissionsHaveChanged() const;
    // Name, thumbnail or description marked.
    bool metadataHasChanged() const;

    QVariant toJSON(int flags) const override;
    // Resets every field it knows and reads it back when its key is there. A missing
    // "project_id" reads as -1 (no project) so that an update does not send 0; the counts
    // read as -1. Never fails.
    bool fromJSON(const QVariant &value) override;

    // Sorted ascending, repeats removed.
    static QStringList normalised(const QStringList &names);

private:
    QString m_name;
    int m_databaseProjectID = -1;
    QString m_owner;
    bool m_isPublic = false;
    QStringList m_members;
    QStringList m_userGroupMembers;
    Maybe<QStringList> m_inheritedMembers;
    bool m_isReadOnly = false;
    QStringList m_editors;
    QStringList m_userGroupEditors;
    Maybe<QStringList> m_inheritedEditors;
    QString m_thumbnailID;
    QString m_description;
    QImage m_image;
    QUuid m_uuid;
    int m_clipsCount = -1;
    int m_sequencesCount = -1;
    int m_imagesCount = -1;
    int m_filesCount = -1;
    QDateTime m_createdDate;
    QDateTime m_lastModified;
    QDateTime m_deletedDate;
    QList<VendorData> m_vendorData;
};

} // namespace Qorm
