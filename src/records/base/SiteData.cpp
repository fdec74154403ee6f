#include "records/base/SiteData.h"
#include "LibraryLogging.h"

#include "util/uuid/Uuid.h"

#include <QDebug>

#include <algorithm>

namespace Qorm {

namespace {

const QString siteIdKey = QStringLiteral("site_id");
const QString uuidKey = QStringLiteral("uuid");
const QString nameKey = QStringLiteral("name");
const QString labelKey = QStringLiteral("label");
const QString colorKey = QStringLiteral("color");
const QString isLocalKey = QStringLiteral("is_local");
const QString lanAddressKey = QStringLiteral("gateway_lan_address");
const QString hostnameKey = QStringLiteral("hostname");
const QString wanAddressKey = QStringLiteral("gateway_wan_address");
const QString deletedKey = QStringLiteral("deleted");
const QString connectedKey = QStringLiteral("connected");
const QString storageKey = QStringLiteral("storage");

} // namespace

void SiteData::setUuid(const QUuid &uuid)
{
    if (m_uuid == uuid)
        return;
    if (!m_uuid.isNull())
        qCWarning(lcLibrary) << "SiteData::setUuid replacing non-null uuid";
    m_uuid = uuid;
    markDirty(SiteDataUuid);
}

void SiteData::setName(const QString &name)
{
    setField(m_name, name, SiteDataName);
}

void SiteData::setLabel(const QString &label)
{
    setField(m_label, label, SiteDataLabel);
}

void SiteData::setColor(const QColor &color)
{
    setField(m_color, color, SiteDataColor);
}

void SiteData::setGatewayLanAddress(const QString &address)
{
    setField(m_gatewayLanAddress, address, SiteDataGatewayLanAddress);
}

void SiteData::setGatewayWanAddress(const QString &address)
{
    setField(m_gatewayWanAddress, address, SiteDataGatewayWanAddress);
}

void SiteData::setIsLocal(bool local)
{
    setField(m_isLocal, local, SiteDataIsLocal);
}

void SiteData::setDeleted(const QDateTime &deleted)
{
    setField(m_deleted, deleted, SiteDataDeleted);
}

void SiteData::setConnected(bool connected)
{
    setField(m_connected, connected, SiteDataConnected);
}

void SiteData::setStorageEnabled(bool enabled)
{
    setField(m_storageEnabled, enabled, SiteDataStorageEnabled);
}

QString SiteData::hostName() const
{
    return m_gatewayLanAddress.section(QLatin1Char(':'), 0, 0);
}

QVariant SiteData::toJSON(int flags) const
{
    QVariantMap map;
    if (m_databaseId != -1)
        map.insert(siteIdKey, m_databaseId);
    if (!m_uuid.isNull())
        map.insert(uuidKey, uuidToStrippedString(m_uuid));
    if (dirtyOnly(flags) && dirty().isEmpty())
        return map;
    if (writesField(flags, SiteDataName))
        map.insert(nameKey, m_name);
    if (writesField(flags, SiteDataLabel))
        map.insert(labelKey, m_label);
    if (writesField(flags, SiteDataColor, m_color.isValid()))
        map.insert(colorKey, colorToStringOrNull(m_color));
    if (writesField(flags, SiteDataIsLocal))
        map.insert(isLocalKey, m_isLocal);
    // A marked address or time is written in either form, so that clearing it reaches the server.
    const auto markedOrSet = [&](int field, bool set) { return isDirty(field) || (!dirtyOnly(flags) && set); };
    if (markedOrSet(SiteDataGatewayLanAddress, !m_gatewayLanAddress.isEmpty())) {
        map.insert(lanAddressKey, m_gatewayLanAddress);
        map.insert(hostnameKey, m_gatewayLanAddress);
    }
    if (markedOrSet(SiteDataGatewayWanAddress, !m_gatewayWanAddress.isEmpty()))
        map.insert(wanAddressKey, m_gatewayWanAddress);
    if (markedOrSet(SiteDataDeleted, !m_deleted.isNull()))
        map.insert(deletedKey, dateToStringOrNull(m_deleted));
    if (writesField(flags, SiteDataConnected))
        map.insert(connectedKey, m_connected);
    if (writesField(flags, SiteDataStorageEnabled))
        map.insert(storageKey, m_storageEnabled);
    return map;
}

bool SiteData::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    m_databaseId = fromMapOrNUll(map, siteIdKey);

    m_uuid = QUuid();
    readField(map, uuidKey, SiteDataUuid, [this](const QVariant &v) { m_uuid = QUuid(v.toString()); });
    m_name.clear();
    readField(map, nameKey, SiteDataName, [this](const QVariant &v) { m_name = v.toString(); });
    m_label.clear();
    readField(map, labelKey, SiteDataLabel, [this](const QVariant &v) { m_label = v.toString(); });
    readField(map, colorKey, SiteDataColor, [this](const QVariant &v) { m_color = QColor(v.toString()); });
    m_isLocal = false;
    readField(map, isLocalKey, SiteDataIsLocal, [this](const QVariant &v) { m_isLocal = v.toBool(); });
    m_deleted = QDateTime();
    readField(
        map, deletedKey, SiteDataDeleted, [this](const QVariant &v) { m_deleted = dateFromString(v.toString()); });
    readField(map, lanAddressKey, SiteDataGatewayLanAddress,
        [this](const QVariant &v) { m_gatewayLanAddress = v.toString(); });
    readField(map, wanAddressKey, SiteDataGatewayWanAddress,
        [this](const QVariant &v) { m_gatewayWanAddress = v.toString(); });
    readField(
        map, hostnameKey, SiteDataGatewayLanAddress, [this](const QVariant &v) { m_gatewayLanAddress = v.toString(); });
    m_connected = false;
    readField(map, connectedKey, SiteDataConnected, [this](const QVariant &v) { m_connected = v.toBool(); });
    m_storageEnabled = true;
    readField(map, storageKey, SiteDataStorageEnabled, [this](const QVariant &v) { m_storageEnabled = v.toBool(); });
    return true;
}

SiteData findSite(const SiteData &site, const QList<SiteData> &sites)
{
    return findSite(site.uuid(), sites);
}

SiteData findSite(const QUuid &uuid, const QList<SiteData> &sites)
{
    for (const SiteData &site : sites) {
        if (site.uuid() == uuid)
            return site;
    }
    return SiteData();
}

SiteData findSite(const int &databaseId, const QList<SiteData> &sites)
{
    for (const SiteData &site : sites) {
        if (site.databaseId() == databaseId)
            return site;
    }
    return SiteData();
}

SiteData takeSite(const QUuid &uuid, QList<SiteData> &sites)
{
    for (int i = 0; i < sites.size(); ++i) {
        if (sites.at(i).uuid() == uuid)
            return sites.takeAt(i);
    }
    return SiteData();
}

SiteData findLocalSite(const QList<SiteData> &sites)
{
    for (const SiteData &site : sites) {
        if (site.isLocal())
            return site;
    }
    return SiteData();
}

QList<SiteData> combineSiteMetadata(QList<SiteData> sites, QList<SiteData> databaseSites)
{
    for (SiteData &site : sites) {
        const SiteData stored = findSite(site, databaseSites);
        if (!stored.isValid())
            continue;
        site.setDatabaseId(stored.databaseId());
        site.setColor(stored.color());
        site.setConnected(stored.connected());
        site.setStorageEnabled(stored.storageEnabled());
    }
    return sites;
}

bool sortbyUUID(const SiteData &a, const SiteData &b)
{
    return a.uuid() < b.uuid();
}

void sortSitesByUuid(QList<SiteData> &sites)
{
    std::sort(sites.begin(), sites.end(), sortbyUUID);
}

} // namespace Qorm
