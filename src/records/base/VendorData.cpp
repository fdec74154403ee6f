/*
 * Keeps one vendor key and value, marks what the setters change, checks lists before storage and
 * converts items to and from JSON. The marks made by the setters and by fromJSON live in the base
 * class, and toJSON consults them to choose the keys of the dirty-only form. Lower-casing happens
 * in setVendor alone; the constructors and fromJSON keep the vendor text as given. Reading
 * replaces the whole content instead of merging into it.
 */
#include "records/base/VendorData.h"

#include "records/base/RecordClock.h"
#include "records/base/RecordList.h"

#include <QDebug>
#include <QPair>
#include <QSet>

namespace Qorm {

namespace {

// toJSON and fromJSON share these names, so changing one alters both what is written and what is
// recognised on reading.
const QString idKey = QStringLiteral("vendor_data_id");
const QString vendorKey = QStringLiteral("vendor");
const QString keyKey = QStringLiteral("key");
const QString valueKey = QStringLiteral("value");
const QString firstSeenKey = QStringLiteral("first_seen");
const QString lastSeenKey = QStringLiteral("last_seen");

} // namespace

// The times are cut to whole seconds because the JSON form has no milliseconds and operator==
// compares the times: 10:00:00.700 kept as it is would differ from its own copy read back as
// 10:00:00.
VendorData::VendorData(const QString &vendor, const QString &key, const QVariant &value, const QDateTime &firstSeen,
    const QDateTime &lastSeen)
    : m_vendor(vendor)
    , m_key(key)
    , m_value(value)
    , m_firstSeen(stripMilliseconds(firstSeen))
    , m_lastSeen(stripMilliseconds(lastSeen))
{
}

// The times stay invalid and the ID stays -1, so toJSON leaves all three out until they are set.
VendorData::VendorData(const QString &vendor, const QString &key, const QVariant &value)
    : m_vendor(vendor)
    , m_key(key)
    , m_value(value)
{
}

VendorData VendorData::avidData(
    const QString &key, const QVariant &value, const QDateTime &firstSeen, const QDateTime &lastSeen)
{
    // The vendor text is in lower case already, since the constructor does not convert it.
    return VendorData(QStringLiteral("avid"), key, value, firstSeen, lastSeen);
}

void VendorData::setVendor(const QString &vendor)
{
    if (m_vendor == vendor)
        return;
    m_vendor = vendor.toLower();
    markDirty(VendorDataVendor);
}

void VendorData::setKey(const QString &key)
{
    setField(m_key, key, VendorDataKey);
}

void VendorData::setValue(const QVariant &value)
{
    setField(m_value, value, VendorDataValue);
}

void VendorData::setFirstSeen(const QDateTime &time)
{
    // QDateTime compares instants, so the same moment in another time zone counts as unchanged and
    // the stored zone stays.
    if (m_firstSeen == time)
        return;
    m_firstSeen = stripMilliseconds(time);
    markDirty(VendorDataFirstSeen);
}

void VendorData::setLastSeen(const QDateTime &time)
{
    if (m_lastSeen == time)
        return;
    m_lastSeen = stripMilliseconds(time);
    markDirty(VendorDataLastSeen);
}

bool VendorData::operator==(const VendorData &other) const
{
    // The ID takes part, so a new item with ID -1 differs from its stored row even when everything
    // else matches.
    return m_vendor == other.m_vendor && m_key == other.m_key && m_value == other.m_value
        && m_databaseId == other.m_databaseId && m_firstSeen == other.m_firstSeen && m_lastSeen == other.m_lastSeen;
}

// An item lacking both vendor and key is reported for its vendor, as that check comes first. A
// list that passes, an empty one included, leaves error untouched.
bool VendorData::isValid(const QList<VendorData> &list, QString &error)
{
    QSet<QPair<QString, QString>> seen;
    for (const VendorData &item : list) {
        if (item.vendor().isEmpty()) {
            error = QStringLiteral("Invalid vendor data list. Empty vendor");
            return false;
        }
        if (item.key().isEmpty()) {
            error = QStringLiteral("Invalid vendor data list. Empty key");
            return false;
        }
        const QPair<QString, QString> pair(item.vendor(), item.key());
        if (seen.contains(pair)) {
            error = QStringLiteral("Invalid vendor data list. Duplicate vendor, key pair. Vendor: %1 Key: %2")
                        .arg(item.vendor(), item.key());
            return false;
        }
        seen.insert(pair);
    }
    return true;
}

QVariant VendorData::toJSON(int flags) const
{
    QVariantMap map;
    // Added before the return below, so that an item without marks still says which row it is; -1
    // stands for no ID.
    if (m_databaseId != -1)
        map.insert(idKey, m_databaseId);
    if (dirtyOnly(flags) && dirty().isEmpty())
        return map;
    if (writesField(flags, VendorDataVendor))
        map.insert(vendorKey, m_vendor);
    if (writesField(flags, VendorDataKey))
        map.insert(keyKey, m_key);
    if (writesField(flags, VendorDataValue))
        map.insert(valueKey, m_value);
    // A marked time that is not valid is not written either.
    if (m_lastSeen.isValid() && writesField(flags, VendorDataLastSeen))
        map.insert(lastSeenKey, dateToStringOrNull(m_lastSeen));
    if (m_firstSeen.isValid() && writesField(flags, VendorDataFirstSeen))
        map.insert(firstSeenKey, dateToStringOrNull(m_firstSeen));
    return map;
}

bool VendorData::fromJSON(const QVariant &value)
{
    // A value that is no map gives an empty one: the ID becomes -1, the texts are emptied and the
    // times take their defaults.
    const QVariantMap map = value.toMap();
    m_databaseId = fromMapOrNUll(map, idKey);

    m_vendor.clear();
    readField(map, vendorKey, VendorDataVendor, [this](const QVariant &v) { m_vendor = v.toString(); });
    m_key.clear();
    readField(map, keyKey, VendorDataKey, [this](const QVariant &v) { m_key = v.toString(); });
    m_value = QVariant();
    // The value is read as text, whatever its JSON type: the number 5 becomes "5".
    readField(map, valueKey, VendorDataValue, [this](const QVariant &v) { m_value = v.toString(); });

    // A time whose text does not parse keeps the default; an empty text reads as no time.
    const auto readTime = [&](const QString &key, QDateTime &time, int field) {
        if (map.contains(key) && dateFromStringInto(map.value(key).toString(), time)) {
            time = stripMilliseconds(time);
            markDirty(field);
        }
    };
    // First seen has to be read before last seen, which takes it as its default. With only
    // "first_seen" given, both times are equal but only the first is marked.
    m_firstSeen = RecordClock::nowUtc();
    readTime(firstSeenKey, m_firstSeen, VendorDataFirstSeen);
    m_lastSeen = m_firstSeen;
    readTime(lastSeenKey, m_lastSeen, VendorDataLastSeen);
    return true;
}

QDebug operator<<(QDebug debug, const VendorData &data)
{
    debug << "VendorData: ID:" << data.databaseID() << "Vendor:" << data.vendor() << "Key : " << data.key()
          << "Value : " << data.value() << "First seen : " << data.firstSeen() << "Last seen : " << data.lastSeen();
    return debug;
}

QVariantList vendorDataListToJSON(const QList<VendorData> &list)
{
    // 0 sets no flag, so the marks have no influence on what is written.
    return recordListToJSON(list, 0);
}

QList<VendorData> vendorDataListFromJSON(const QVariant &value)
{
    return recordListFromJSON<VendorData>(value);
}

} // namespace Qorm
