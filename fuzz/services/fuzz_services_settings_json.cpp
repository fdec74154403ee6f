// Reads fuzzed JSON as the records the admin, metadata, ingest and scan services send about
// settings, channels, storage and work (the kind chosen by the first byte), as one record or
// each element of a list. Whatever was read writes JSON, and the form written twice is stable.
#include "FuzzSupport.h"
#include "records/base/SystemData.h"
#include "records/ingest/ChannelData.h"
#include "records/ingest/SubClipData.h"
#include "records/servicedata/ProxyManagement.h"
#include "records/servicedata/TimelineThumbnailsConfig.h"
#include "records/storage/BasicJob.h"
#include "records/storage/BitBucket.h"
#include "records/storage/ConnectTestResult.h"
#include "records/storage/EndPointData.h"
#include "services/records/Request.h"
#include "services/records/ServiceProperty.h"
#include "services/records/WorkJobState.h"
#include "util/json/JSON.h"

#include <QByteArray>
#include <QVariant>

#include <cstdint>
#include <type_traits>

namespace {

// The records of the record base and the properties take flags; the others do not.
template<typename Record>
QVariant written(const Record &record)
{
    // The branch not taken is dropped at compile time for each Record, so a type whose toJSON
    // takes no argument still compiles here. A flag-taking record outside both bases needs its own
    // case.
    if constexpr (std::is_base_of<Qorm::Property, Record>::value || std::is_base_of<Qorm::SystemData, Record>::value)
        return record.toJSON(0);
    else
        return record.toJSON();
}

template<typename Record>
bool read(Record &record, const QVariant &value)
{
    return record.fromJSON(value);
}

// An exact non-template match wins over the template above, so this record gets the error string
// its fromJSON wants. It has to stand before readRecord: lookup from inside that template would
// not find an overload declared later in this unnamed namespace.
bool read(Qorm::CodecData &record, const QVariant &value)
{
    QString error;
    return record.fromJSON(value, error);
}

bool read(Qorm::SourceData &record, const QVariant &value)
{
    QString error;
    return record.fromJSON(value, error);
}

// Written, read back and written again; a third pass writes the same bytes as the second.
template<typename Record>
void readRecord(const QVariant &value)
{
    Record record;
    // The result is ignored on purpose of the check below: a record that refused the value is
    // still written and read again, in whatever state the failed read left it.
    read(record, value);
    const QByteArray once = JSON::VariantToJSON(written(record));
    Record again;
    read(again, JSON::JSONToVariant(once));
    const QByteArray twice = JSON::VariantToJSON(written(again));
    Record third;
    read(third, JSON::JSONToVariant(twice));
    // The first form is not compared, so reading it back may still change it once; from the second
    // form on, the bytes must stay the same.
    check(JSON::VariantToJSON(written(third)) == twice);
}

template<typename Record>
void readReply(const QVariant &value)
{
    readRecord<Record>(value);
    // Anything that does not convert to a list gives an empty one, so an object is read once. A
    // list of two objects makes three reads: the list itself as a record, then each element. Lists
    // inside it are not opened further.
    const QVariantList list = value.toList();
    for (const QVariant &element : list)
        readRecord<Record>(element);
}

void readMaskedProperty(const QVariant &value)
{
    Qorm::ServiceProperty property;
    property.fromJSON(value);
    const QVariantMap masked = property.toJSON(Qorm::SystemData::MaskPasswords).toMap();
    if (property.isPassword()) {
        // A password's default may be left out of the masked form, but if the key is there it must
        // hold the mask.
        check(!masked.contains(QStringLiteral("default_value"))
            || masked.value(QStringLiteral("default_value")) == QStringLiteral("******"));
        // A value that is present must appear masked; leaving the key out fails here, unlike for
        // the default.
        check(!property.value().isPresent() || masked.value(QStringLiteral("value")) == QStringLiteral("******"));
    }
    // The results are dropped: these calls only have to cope with whatever options were read, and
    // the last with a value that need not be among them.
    property.optionStrings();
    property.optionUserStrings();
    property.optionUserString(value);
}

void readHash(const QByteArray &bytes)
{
    Velmorant::BitBucketAndSite pair;
    if (!pair.fromHash(QString::fromUtf8(bytes)))
        return;
    pair.label();
    Velmorant::BitBucketAndSite again;
    // The pair is compared, not the text, so a hash may be written differently from the input it
    // was read from.
    check(again.fromHash(pair.hash()));
    check(again == pair);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes = fuzzBytes(data, size, 1);
    const QVariant value = JSON::JSONToVariant(bytes);
    // The remainder runs from 0 to 17, and 17 falls to the default: a first byte of 20 picks case
    // 2, 35 the default. Changing the divisor gives saved inputs other readers.
    switch (data[0] % 18) {
    case 0:
        readReply<Qorm::Property>(value);
        break;
    case 1:
        readReply<Qorm::ServiceProperty>(value);
        break;
    case 2:
        readMaskedProperty(value);
        break;
    case 3:
        readReply<Qorm::ChannelDataExtended>(value);
        break;
    case 4:
        readReply<Qorm::ChannelUser>(value);
        break;
    case 5:
        readReply<Qorm::SubClipData>(value);
        break;
    case 6:
        readReply<Qorm::CodecData>(value);
        break;
    case 7:
        readReply<Qorm::SourceData>(value);
        break;
    case 8:
        readReply<Velmorant::BitBucketAndSite>(value);
        break;
    case 9:
        // This reader takes the raw bytes as text, not the parsed value.
        readHash(bytes);
        break;
    case 10:
        readReply<Velmorant::ObjectStorageBucket>(value);
        break;
    case 11:
        readReply<Qorm::EndPointData>(value);
        break;
    case 12:
        readReply<Transfer::ConnectTestResult>(value);
        break;
    case 13:
        readReply<Qorm::BasicJob>(value);
        break;
    case 14:
        readReply<ProxyManagementConfig>(value);
        break;
    case 15:
        readReply<ProxyManagementResults>(value);
        break;
    case 16:
        readReply<System::Util::TimelineThumbnailsConfig>(value);
        break;
    default: {
        readReply<Request>(value);
        // Each line reads one text form of the state and writes the other; an object or list
        // arrives as an empty string.
        WorkJobState::fromJSONValue(value.toString()).toDatabaseValue();
        WorkJobState::fromDatabaseValue(value.toString()).toJSONValue();
        break;
    }
    }
    return 0;
}
