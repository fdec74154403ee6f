#pragma once

#include "records/base/SystemData.h"
#include "records/base/VendorData.h"

namespace Qorm {

// Field numbers of a folder.
enum FolderField {
    FolderName = 0,
    FolderParentFolderID = 1,
    FolderJSONData = 2,
    FolderVendorData = 3,
    FolderMulticamSyncMethod = 4
};

// One folder of a project. A field that holds a value is written in both forms; the update
// form adds the emptied fields that are marked, so that the receiver learns they were cleared.
class FolderData : public SystemData
{
public:
    FolderData() = default;

    QString name() const { return m_name; }
    void setName(const QString &name) { setField(m_name, name, FolderName); }
    int projectID() const { return m_projectID; }
    void setProjectID(int id) { m_projectID = id; }
    int databaseFolderID() const { return m_databaseFolderID; }
    void setDatabaseFolderID(int id) { m_databaseFolderID = id; }
    QUuid uuid() const { return m_uuid; }
    void setUuid(const QUuid &uuid) { m_uuid = uuid; }
    int childItems() const { return m_childItems; }
    void setChildItems(int count) { m_childItems = count; }
    // -1: the top level of the project.
    int parentFolderID() const { return m_parentFolderID; }
    void setParentFolderID(int id) { setField(m_parentFolderID, id, FolderParentFolderID); }
    QVariant jsonData() const { return m_jsonData; }
    void setJSONData(const QVariant &data) { setField(m_jsonData, data, FolderJSONData); }
    QString multicamSyncMethod() const { return m_multicamSyncMethod; }
    void setMulticamSyncMethod(const QString &method)
    {
        setField(m_multicamSyncMethod, method, FolderMulticamSyncMethod);
    }
    QList<VendorData> vendorData() const { return m_vendorData; }
    void setVendorData(const QList<VendorData> &list) { setField(m_vendorData, list, FolderVendorData); }

    bool isValid() const { return m_databaseFolderID > 0 && m_projectID > 0 && !m_uuid.isNull(); }

    QVariant toJSON(int flags) const override;
    // Missing keys leave the project, folder and parent ids and the name alone; the other
    // fields are reset first. Never fails.
    bool fromJSON(const QVariant &value) override;

private:
    QString m_name;
    int m_projectID = -1;
    int m_databaseFolderID = -1;
    int m_parentFolderID = -1;
    QUuid m_uuid;
    QVariant m_jsonData;
    QString m_multicamSyncMethod;
    int m_childItems = -1;
    QList<VendorData> m_vendorData;
};

// A folder named by its path inside the project, as sent to create a folder by path.
class AbsoluteFolderData : public FolderData
{
public:
    AbsoluteFolderData() = default;

    QString path() const { return name(); }
    void setPath(const QString &path) { setName(path); }

    // "project_id" and "path" only.
    QVariant toJSON(int flags) const override;
    // Reads "project_id" and "path", clears the UUID, leaves the rest. Never fails.
    bool fromJSON(const QVariant &value) override;
};

} // namespace Qorm
