#pragma once

// What the records' fuzz targets share: a silent message handler, an abort that the fuzzer
// reports, and the round trips every record reader must survive.

#include "FuzzSupport.h"
#include "util/json/JSON.h"

#include <QByteArray>
#include <QDataStream>
#include <QVariant>

#include <cstdlib>
#include <initializer_list>

namespace RecordFuzzing {

using ::check;
using ::quiet;
using ::readStream;
using ::streamed;

// Whatever the record read, it writes JSON under each of the flags; its full form reads back to
// a record writing the same JSON again; a copy's marks clear.
template<typename Record>
void jsonRoundTrip(const QVariant &value, std::initializer_list<int> flagSets)
{
    Record record;
    record.fromJSON(value);
    for (int flags : flagSets)
        JSON::VariantToJSON(record.toJSON(flags));
    const QByteArray written = JSON::VariantToJSON(record.toJSON(0));
    Record again;
    again.fromJSON(JSON::JSONToVariant(written));
    const QByteArray rewritten = JSON::VariantToJSON(again.toJSON(0));
    Record third;
    third.fromJSON(JSON::JSONToVariant(rewritten));
    check(JSON::VariantToJSON(third.toJSON(0)) == rewritten);
    Record copy = record;
    copy.clearDirty();
    check(!copy.isDirty());
}

// The JSON a record writes, whether its writer takes flags or not.
template<typename Record>
auto writtenJSON(const Record &record, int flags, int) -> decltype(record.toJSON(flags))
{
    return record.toJSON(flags);
}

template<typename Record>
QVariant writtenJSON(const Record &record, int, long)
{
    return record.toJSON();
}

// For records without change marks: whatever was read writes JSON (masked too, where the writer
// takes flags); after one more reading the JSON written no longer changes.
template<typename Record>
void plainRoundTrip(const QVariant &value, int maskFlag)
{
    Record record;
    record.fromJSON(value);
    JSON::VariantToJSON(writtenJSON(record, maskFlag, 0));
    const QByteArray written = JSON::VariantToJSON(writtenJSON(record, 0, 0));
    Record again;
    again.fromJSON(JSON::JSONToVariant(written));
    const QByteArray rewritten = JSON::VariantToJSON(writtenJSON(again, 0, 0));
    Record third;
    third.fromJSON(JSON::JSONToVariant(rewritten));
    check(JSON::VariantToJSON(writtenJSON(third, 0, 0)) == rewritten);
}

// A record read cleanly is written in a form that reads back cleanly and writes the same bytes.
template<typename Record>
void streamRoundTrip(const uint8_t *data, size_t size)
{
    Record record;
    if (!readStream(fuzzBytes(data, size), record))
        return;
    const QByteArray first = streamed(record);
    Record again;
    check(readStream(first, again));
    check(streamed(again) == first);
}

} // namespace RecordFuzzing
