// Reads fuzzed bytes as the value of a local set (after a first byte that chooses the slice
// count of index entries) with every accessor and array decoder, and as a primer pack. No entry
// may reach past its set, and no list may hold more elements than its bytes allow.
#include "FuzzSupport.h"
#include "media/mxf/File.h"
#include "media/mxf/KeyValue.h"
#include "media/mxf/LocalSet.h"
#include "media/mxf/Parser.h"
#include "media/mxf/Primer.h"

#include <QBuffer>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int sliceCount = data[0];
    QByteArray bytes = fuzzBytes(data, size, 1);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    Mxf::File file(&buffer);
    Mxf::Parser &parser = *file.parser();
    const Mxf::DeviceSection whole(0, bytes.size());
    const Mxf::LocalSet set = parser.parseLocalSet(whole);
    for (const Mxf::TwoByteTag &tag : set.tags()) {
        const Mxf::DeviceSection section = set.section(tag);
        check(section.start() >= 4 && section.length() >= 0 && section.end() <= whole.end());
        set.valueAsBool(tag);
        set.valueAsInt8(tag);
        set.valueAsUInt8(tag);
        set.valueAsInt16(tag);
        set.valueAsUInt16(tag);
        set.valueAsInt32(tag);
        set.valueAsUInt32(tag);
        set.valueAsInt64(tag);
        set.valueAsKey(tag);
        set.valueAsUuid(tag);
        set.valueAsUMID(tag).bytesAsHexString();
        set.valueAsStringUtf16(tag);
        set.valueAsTimestamp(tag);
        check(set.valueData(tag).size() == section.length());
        check(set.valueAsInt32Array(tag).size() <= section.length() / 4);
        check(set.valueAsUuidArray(tag).size() <= section.length());
        check(set.valueAsDeltaEntryArray(tag).size() <= section.length() / 6);
        const QVector<Mxf::IndexEntry> entries = set.valueAsIndexEntryArray(tag, sliceCount);
        check(entries.size() <= section.length() / 11);
        for (const Mxf::IndexEntry &entry : entries)
            check(entry.sliceOffsets().size() == qMax(0, sliceCount - 1));
    }
    const Mxf::Primer primer = Mxf::Primer::fromData(Mxf::KeyValue(&parser, 0, Mxf::Key::primer(), whole));
    check(primer.tags().size() <= bytes.size() / 18);
    return 0;
}
