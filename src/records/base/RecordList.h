#pragma once

#include "records/base/SystemData.h"

#include <QList>
#include <QVariantList>

namespace Qorm {

// The JSON list forms of records, for the keys that hold several records of one kind.

// Each record's toJSON with the flags, in list order.
template<typename Record>
QVariantList recordListToJSON(const QList<Record> &records, int flags = 0)
{
    QVariantList list;
    list.reserve(records.size());
    for (const Record &record : records)
        list.append(record.toJSON(flags));
    return list;
}

// An array gives one record per element, in order; a missing key or JSON null gives no
// record (rather than one default record that an update would then send back); any other
// value is read as one record. A record is kept when read (by default its fromJSON) succeeds.
template<typename Record, typename Read>
QList<Record> recordListFromJSON(const QVariant &value, Read read)
{
    QList<Record> records;
    if (SystemData::isNullValue(value))
        return records;
    const auto take = [&records, &read](const QVariant &element) {
        Record record;
        if (read(record, element))
            records.append(record);
    };
    if (value.userType() == QMetaType::QVariantList) {
        const QVariantList elements = value.toList();
        for (const QVariant &element : elements)
            take(element);
    } else {
        take(value);
    }
    return records;
}

template<typename Record>
QList<Record> recordListFromJSON(const QVariant &value)
{
    return recordListFromJSON<Record>(
        value, [](Record &record, const QVariant &element) { return record.fromJSON(element); });
}

} // namespace Qorm
