// Drives byte readers, sub-readers and bit readers over fuzzed bytes with fuzzed calls, and
// checks every result against the bytes themselves: no read may reach outside its range.
#include "FuzzSupport.h"
#include "util/binary/BitReader.h"
#include "util/binary/Reader.h"
#include "util/mem/BlockRef.h"

#include <QBuffer>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

const size_t maxReaders = 16;

// A count from the whole 64-bit range now and then, small ones mostly.
qint64 fuzzedCount(FuzzedDataProvider &input)
{
    switch (input.ConsumeIntegralInRange(0, 3)) {
    case 0:
        return input.ConsumeIntegral<qint64>();
    case 1:
        return input.ConsumeIntegralInRange<qint64>(-4, 4);
    default:
        return input.ConsumeIntegralInRange<qint64>(0, 64);
    }
}

// A position plus a fuzzed count, held at the ends of the 64-bit range instead of overflowing.
qint64 offsetBy(qint64 position, qint64 count)
{
    qint64 result = 0;
    if (__builtin_add_overflow(position, count, &result))
        return count > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return result;
}

// The section lies inside the parent's range, or the device's for a top-level reader.
void checkReader(const Binary::Reader &reader)
{
    const Binary::Section section = reader.section();
    check(section.start() >= 0 && section.size() >= 0);
    check(reader.absolutePos() >= section.start() && reader.absolutePos() <= section.end());
}

template<typename T>
void checkValue(const Maybe<T> &value, const QByteArray &device, qint64 before, const Binary::Reader &reader)
{
    const qint64 width = sizeof(T);
    if (!value) {
        check(value.value() == T(0));
        return;
    }
    check(reader.absolutePos() == before + width);
    check(before + width <= reader.section().end());
    T expected = 0;
    for (qint64 i = 0; i < width; ++i) {
        const qint64 index = reader.byteOrder() == Binary::Reader::BigEndian ? before + i : before + width - 1 - i;
        expected = T((quint64(expected) << 8) | quint8(device.at(int(index))));
    }
    check(value.value() == expected);
}

void runBitReader(FuzzedDataProvider &input, const QByteArray &device)
{
    QByteArray copy = device;
    const Mem::BlockRef block = Mem::BlockRef::unowned(copy.data(), copy.size());
    const Mem::ConstSection section
        = block.constSection().subsection(input.ConsumeIntegral<qint32>(), input.ConsumeIntegral<qint32>());
    check(section.span().start() >= 0 && section.span().end() <= copy.size());
    const QByteArray bytes = section.copyToByteArray();
    const qint64 totalBits = qint64(bytes.size()) * 8;
    const auto bitAt = [&](qint64 bit) { return (quint8(bytes.at(int(bit / 8))) >> (7 - bit % 8)) & 1; };

    Binary::BitReader reader(section);
    for (int op = 0; op < 64 && input.remaining_bytes() > 0; ++op) {
        const qint64 before = reader.bitPos();
        check(before >= 0 && before <= totalBits);
        const int bits = input.ConsumeIntegralInRange(-2, 70);
        switch (input.ConsumeIntegralInRange(0, 4)) {
        case 0: {
            const Maybe<quint64> value = reader.getInUnsigned64(bits);
            if (value && bits > 0) {
                check(reader.bitPos() == before + bits);
                quint64 expected = 0;
                for (qint64 bit = before; bit < before + bits; ++bit)
                    expected = (expected << 1) | bitAt(bit);
                check(value.value() == expected);
            } else if (!value) {
                check(before + bits > totalBits);
            }
            break;
        }
        case 1: {
            const Maybe<quint32> value = reader.getInUnsigned(bits);
            check(value || before + bits > totalBits);
            break;
        }
        case 2:
            check(reader.skipBits(bits) == (bits <= 0 || before + bits <= totalBits));
            break;
        case 3:
            reader.getNextByteIfNeeded();
            break;
        default: {
            const QByteArray pattern = QByteArray::fromStdString(input.ConsumeRandomLengthString(4));
            if (reader.findByteAligned(pattern) && !pattern.isEmpty()) {
                const qint64 end = reader.bytePos();
                check(end >= pattern.size() && bytes.mid(int(end - pattern.size()), pattern.size()) == pattern);
            }
            break;
        }
        }
        check(reader.bitPos() >= 0 && reader.bitPos() <= totalBits);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const QByteArray device = QByteArray::fromStdString(
        input.ConsumeBytesAsString(input.ConsumeIntegralInRange<size_t>(0, input.remaining_bytes())));
    QByteArray deviceBytes = device;
    QBuffer buffer(&deviceBytes);
    buffer.open(QIODevice::ReadOnly);

    if (input.ConsumeBool()) {
        runBitReader(input, device);
        return 0;
    }

    const auto order = input.ConsumeBool() ? Binary::Reader::BigEndian : Binary::Reader::LittleEndian;
    std::vector<Binary::Reader> readers;
    readers.reserve(maxReaders); // references into it stay valid while it grows
    if (input.ConsumeBool()) {
        readers.emplace_back(order, &buffer);
    } else {
        // A range that may reach past the device, or be nonsense.
        readers.emplace_back(order, &buffer, fuzzedCount(input), fuzzedCount(input));
    }
    const Binary::Section top = readers.front().section();

    while (input.remaining_bytes() > 0) {
        Binary::Reader &reader = readers.at(input.ConsumeIntegralInRange<size_t>(0, readers.size() - 1));
        const qint64 before = reader.absolutePos();
        const Binary::Section section = reader.section();
        switch (input.ConsumeIntegralInRange(0, 13)) {
        case 0:
            checkValue(reader.readUint8(), device, before, reader);
            break;
        case 1:
            checkValue(reader.readUint16(), device, before, reader);
            break;
        case 2:
            checkValue(reader.readUint32(), device, before, reader);
            break;
        case 3:
            checkValue(reader.readUint64(), device, before, reader);
            break;
        case 4:
            checkValue(reader.readInt32(), device, before, reader);
            break;
        case 5:
            reader.readDouble64();
            break;
        case 6: {
            const qint64 count = fuzzedCount(input);
            const QByteArray bytes = reader.readBytes(count);
            if (bytes.isNull()) {
                check(reader.absolutePos() == before);
            } else {
                check(bytes.size() == count && before + count <= section.end());
                check(bytes == device.mid(int(before), int(count)));
                check(reader.absolutePos() == before + count);
            }
            break;
        }
        case 7: {
            const qint64 count = fuzzedCount(input);
            check(reader.skipBytes(count) == (count >= 0 && count <= section.end() - before));
            break;
        }
        case 8:
            reader.seekInSection(fuzzedCount(input));
            break;
        case 9:
        case 10: {
            const Binary::Reader sub = input.ConsumeBool()
                ? reader.subReader(offsetBy(before, fuzzedCount(input)), fuzzedCount(input))
                : reader.remainderReader();
            check(sub.section().start() >= section.start() && sub.section().end() <= section.end());
            if (readers.size() < maxReaders)
                readers.push_back(sub);
            break;
        }
        case 11:
            if (reader.expandBy(fuzzedCount(input)))
                check(reader.section().end() <= device.size());
            break;
        case 12: {
            const QByteArray pattern = QByteArray::fromStdString(input.ConsumeRandomLengthString(4));
            if (reader.find(pattern) && !pattern.isEmpty()) {
                const qint64 end = reader.absolutePos();
                check(
                    end - pattern.size() >= before && device.mid(int(end - pattern.size()), pattern.size()) == pattern);
            }
            break;
        }
        default:
            if (readers.size() < maxReaders)
                readers.push_back(reader);
            break;
        }
        checkReader(reader);
        // Only expandBy grows a section, and only up to the device's end.
        check(reader.section().start() >= top.start());
        check(reader.section().end() <= qMax<qint64>(top.end(), device.size()));
    }
    return 0;
}
