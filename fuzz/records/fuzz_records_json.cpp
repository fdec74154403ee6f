// Feeds fuzzed JSON text to the records' readers, as a service reply would reach them. The
// first byte picks the record. Whatever a record read, it writes JSON that reads back to a
// record writing the same JSON again, in the full and in the dirty-only form.
#include "RecordFuzzing.h"
#include "records/base/RecordClock.h"
#include "records/base/SiteData.h"
#include "records/base/VendorData.h"
#include "records/logentries/LogEntryCommentThreadData.h"
#include "records/logentries/LogEntryData.h"
#include "records/logentries/Marker.h"
#include "util/json/JSON.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

QDateTime fixedNow()
{
    return QDateTime(QDate(2022, 1, 2), QTime(3, 4, 5), Qt::UTC);
}

template<typename Record>
void fuzzRecord(const QVariant &value)
{
    RecordFuzzing::jsonRoundTrip<Record>(value, {1, 8, 0x21});
}

void fuzzVendorList(const QVariant &value)
{
    const QList<Qorm::VendorData> list
        = Qorm::vendorDataListFromJSON(value.toMap().value(QStringLiteral("vendor_data")));
    const QVariantList written = Qorm::vendorDataListToJSON(list);
    RecordFuzzing::check(written.size() == list.size());
    QString error;
    Qorm::VendorData::isValid(list, error);
    JSON::VariantToJSON(written);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(RecordFuzzing::quiet);
    // Vendor data stamps missing times with "now"; a fixed clock keeps runs repeatable.
    RecordClock::setNowFunction(fixedNow);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QVariant value = JSON::JSONToVariant(fuzzBytes(data, size, 1));
    switch (data[0] % 6) {
    case 0:
        fuzzRecord<Qorm::LogEntryData>(value);
        break;
    case 1:
        fuzzRecord<Qorm::OldCaptureMarker>(value);
        break;
    case 2:
        fuzzRecord<Qorm::LogEntryCommentThreadData>(value);
        break;
    case 3:
        fuzzRecord<Qorm::SiteData>(value);
        break;
    case 4:
        fuzzRecord<Qorm::VendorData>(value);
        break;
    default:
        fuzzVendorList(value);
        break;
    }
    return 0;
}
