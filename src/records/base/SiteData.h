#pragma once

#include "records/base/SystemData.h"

#include <QColor>
#include <QList>
#include <QMetaType>

namespace Qorm {

// Field numbers of a site; the database layer names its columns by them. 5 names no field,
// and 0 (the ID) is never marked by the record.
enum SiteDataField {
    SiteDataDatabaseId = 0,
    SiteDataUuid = 1,
    SiteDataName = 2,
    SiteDataLabel = 3,
    SiteDataColor = 4,
    SiteDataIsLocal = 6,
    SiteDataGatewayWanAddress = 7,
    SiteDataGatewayLanAddress = 8,
    SiteDataDeleted = 9,
    SiteDataConnected = 10,
    SiteDataStorageEnabled = 11
};

// One location of the system with servers of its own, which other sites reach through its
// gateway. Whether a site is the local one is data that arrives with the record, not a
// computation. Setters store and mark only a changed value.
class SiteData : public SystemData
{
public:
    SiteData() = default;

    int databaseId() const { return m_databaseId; }
    // Never marks.
    void setDatabaseId(const int &id) { m_databaseId = id; }
    QUuid uuid() const { return m_uuid; }
    // Warns before replacing a non-null UUID with another one, and replaces it all the same.
    void setUuid(const QUuid &uuid);
    QString name() const { return m_name; }
    void setName(const QString &name);
    QString label() const { return m_label; }
    void setLabel(const QString &label);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    QString gatewayLanAddress() const { return m_gatewayLanAddress; }
    void setGatewayLanAddress(const QString &address);
    QString gatewayWanAddress() const { return m_gatewayWanAddress; }
    void setGatewayWanAddress(const QString &address);
    bool isLocal() const { return m_isLocal; }
    void setIsLocal(bool local);
    // Null while the site exists.
    QDateTime deleted() const { return m_deleted; }
    void setDeleted(const QDateTime &deleted);
    bool connected() const { return m_connected; }
    void setConnected(bool connected);
    bool storageEnabled() const { return m_storageEnabled; }
    void setStorageEnabled(bool enabled);

    // A database row and a UUID.
    bool isValid() const { return m_databaseId > 0 && !m_uuid.isNull(); }
    // The LAN address up to its first ":".
    QString hostName() const;
    // Back to no database row; marks nothing.
    void detachFromDatabase() { m_databaseId = -1; }

    // "site_id" and "uuid" are written whenever set, also in the dirty-only form.
    QVariant toJSON(int flags) const override;
    // Resets the fields it reads unless stated otherwise and marks those whose keys are there.
    bool fromJSON(const QVariant &value) override;

private:
    int m_databaseId = -1;
    QUuid m_uuid;
    QString m_name;
    QString m_label;
    QColor m_color;
    QString m_gatewayLanAddress;
    QString m_gatewayWanAddress;
    bool m_isLocal = false;
    QDateTime m_deleted;
    bool m_connected = false;
    bool m_storageEnabled = true;
};

// Lookups over lists of sites. They return copies (an empty, invalid site when nothing
// matches) and do not check their key: a null UUID finds the first site without one.
SiteData findSite(const SiteData &site, const QList<SiteData> &sites);
SiteData findSite(const QUuid &uuid, const QList<SiteData> &sites);
SiteData findSite(const int &databaseId, const QList<SiteData> &sites);
// Removes the first site with the UUID and returns it.
SiteData takeSite(const QUuid &uuid, QList<SiteData> &sites);
SiteData findLocalSite(const QList<SiteData> &sites);
// The first list after each site took the database ID, colour, connected and storage flags of
// its valid counterpart (same UUID) in the second.
QList<SiteData> combineSiteMetadata(QList<SiteData> sites, QList<SiteData> databaseSites);
bool sortbyUUID(const SiteData &a, const SiteData &b);
void sortSitesByUuid(QList<SiteData> &sites);

} // namespace Qorm

Q_DECLARE_METATYPE(Qorm::SiteData)
