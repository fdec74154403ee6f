// Steps through fuzzed bytes as an MXF file: the first four bytes choose an offset, the rest is
// the file. Every item must lie where the file can hold it and every step must move forward;
// reading values must never ask for more than the device holds, and each value's range prints.
#include "FuzzSupport.h"
#include "media/mxf/File.h"
#include "media/mxf/KeyValue.h"

#include <QBuffer>
#include <QDebug>

#include <cstdint>

namespace {

void checkItem(const Mxf::KeyValue &item, long long size)
{
    if (item.isNull())
        return;
    check(item.keyOffset() >= 0 && item.keyOffset() + 17 <= size);
    check(item.valueOffset() > item.keyOffset() && item.valueLength() >= 0);
    const QByteArray value = item.valueData();
    check(value.isEmpty() || (value.size() == item.valueLength() && item.valueSection().end() <= size));
    const Mxf::RandomIndexPack pack = item.valueAsRandomIndexPack();
    check(pack.partitionCount() <= size / 12);
    item.valueAsPartitionPack();
    // The value's range as the logs write it.
    QString text;
    QDebug(&text) << item.valueSection();
    check(text.contains(QLatin1String(" bytes ")));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    const quint32 choice = quint32(data[0]) << 24 | quint32(data[1]) << 16 | quint32(data[2]) << 8 | data[3];
    QByteArray bytes = fuzzBytes(data, size, 4);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    Mxf::File file(&buffer);
    const long long fileSize = bytes.size();

    long long last = -1;
    int count = 0;
    for (Mxf::KeyValue item = file.firstKeyValue(); !item.isNull(); item = file.nextKeyValue()) {
        check(item.keyOffset() > last);
        last = item.keyOffset();
        checkItem(item, fileSize);
        check(++count <= fileSize / 17 + 1);
    }
    const long long offset = fileSize == 0 ? 0 : choice % quint32(fileSize + 1);
    checkItem(file.keyValueAt(offset), fileSize);
    checkItem(file.nextKeyValue(), fileSize);
    checkItem(file.keyValueAtNoFiller(offset), fileSize);
    checkItem(file.randomIndexPack(), fileSize);
    const long long found = file.reverseFindKey({Mxf::Key::randomIndexPack(), Mxf::Key::closedCompleteFooter()});
    check(found == -1 || (found >= 0 && found + 16 <= fileSize));
    const QByteArray range = file.data(offset, choice >> 8);
    check(range.isEmpty() || offset + range.size() <= fileSize);
    return 0;
}
