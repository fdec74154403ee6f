#pragma once

#include "records/base/SystemData.h"

#include <QList>
#include <QMetaType>

class QDebug;

namespace Qorm {

// Field numbers of a vendor-data item; 0 (the ID) is never marked by the record.
enum VendorDataField {
    VendorDataDatabaseId = 0,
    VendorDataVendor = 1,
    VendorDataKey = 2,
    VendorDataValue = 3,
    VendorDataFirstSeen = 4,
    VendorDataLastSeen = 5
};

// One key and value that an outside vendor keeps on a project, folder or asset, with the
// times it was first and last seen. Times set through the record have whole seconds.
class VendorData : public SystemData
{
public:
    // None of the constructors marks anything.
    VendorData() = default;
    VendorData(const QString &vendor, const QString &key, const QVariant &value, const QDateTime &firstSeen,
        const QDateTime &lastSeen);
    VendorData(const QString &vendor, const QString &key, const QVariant &value);
    static VendorData avidData(
        const QString &key, const QVariant &value, const QDateTime &firstSeen, const QDateTime &lastSeen);

    int databaseID() const { return m_databaseId; }
    // Never marks.
    void setDatabaseID(const int &id) { m_databaseId = id; }
    QString vendor() const { return m_vendor; }
    // Stores the text in lower case; marks whenever the given text differs from the stored
    // one, letter case included.
    void setVendor(const QString &vendor);
    QString key() const { return m_key; }
    void setKey(const QString &key);
    QVariant value() const { return m_value; }
    void setValue(const QVariant &value);
    QDateTime firstSeen() const { return m_firstSeen; }
    // Stores the time without milliseconds; marks whenever the given time differs from the
    // stored one.
    void setFirstSeen(const QDateTime &time);
    QDateTime lastSeen() const { return m_lastSeen; }
    void setLastSeen(const QDateTime &time);

    // A database row.
    bool isValid() const { return m_databaseId > 0; }
    // Every field compared, the marks not.
    bool operator==(const VendorData &other) const;
    bool operator!=(const VendorData &other) const { return !(*this == other); }

    // Checks a list before it is stored: every item has a vendor and a key, and no (vendor,
    // key) pair comes twice (case-sensitive). On failure the first problem goes to error.
    static bool isValid(const QList<VendorData> &list, QString &error);

    // "vendor_data_id" is written whenever set, also in the dirty-only form.
    QVariant toJSON(int flags) const override;
    // Never fails. The times default to now (RecordClock) when their keys are missing or
    // do not parse.
    bool fromJSON(const QVariant &value) override;

private:
    int m_databaseId = -1;
    QString m_vendor;
    QString m_key;
    QVariant m_value;
    QDateTime m_firstSeen;
    QDateTime m_lastSeen;
};

QDebug operator<<(QDebug debug, const VendorData &data);

// The "vendor_data" list of projects, folders and assets: each item's full form in order.
QVariantList vendorDataListToJSON(const QList<VendorData> &list);
// An array gives one item per element; a single object one item; a missing key or JSON null
// no item.
QList<VendorData> vendorDataListFromJSON(const QVariant &value);

} // namespace Qorm

Q_DECLARE_METATYPE(Qorm::VendorData)
