// The value decoders of the parser: local sets, integers, byte ranges, UUIDs, UMIDs, strings,
// timestamps, arrays and the two packs.
#include "media/mxf/Parser.h"
#include "media/mxf/Utf16Strings.h"

#include "LibraryLogging.h"

#include <QIODevice>
#include <QTime>

#include <limits>

namespace Mxf {

namespace {

// What one byte array can hold, with room for its header.
constexpr long long largestRead = std::numeric_limits<int>::max() - 64;

// Shifts the value up eight bits for each byte, so the first byte ends up highest: 00 00 01 02
// gives 258. A count of 0 gives 0; the 64-bit value has room for eight bytes.
quint64 bigEndian(const unsigned char *bytes, int count)
{
    quint64 value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | bytes[i];
    return value;
}

// The cast to unsigned matters: a plain char of 0x80 or more may be negative and would set all the
// higher bits when combined.
quint64 bigEndian(const char *bytes, int count)
{
    return bigEndian(reinterpret_cast<const unsigned char *>(bytes), count);
}

// Reads six bytes without a check of its own; both callers make sure that at least six are there.
DeltaEntry decodeDeltaEntry(const char *bytes)
{
    return DeltaEntry(static_cast<qint8>(bytes[0]), static_cast<unsigned char>(bytes[1]),
        static_cast<qint32>(bigEndian(bytes + 2, 4)));
}

// The bytes an index entry needs for a slice count (of at least 1).
long long indexEntrySize(int sliceCount)
{
    // The first slice has no stored offset, so slice counts 0 and 1 both need 11 bytes, and three
    // slices need 7 + 12 = 19. The long long factor keeps a large count from overflowing int.
    return 7 + 4LL * qMax(1, sliceCount);
}

// The caller must hand over at least indexEntrySize(sliceCount) bytes, as nothing is checked here.
IndexEntry decodeIndexEntry(const char *bytes, int sliceCount)
{
    QVarLengthArray<unsigned int, 3> sliceOffsets;
    // Reads one offset fewer than there are slices: for three slices they lie at bytes 11 and 15,
    // and the entry ends at 19. For a count of 1 or less the loop does not run.
    for (int j = 0; j + 1 < sliceCount; ++j)
        sliceOffsets.append(static_cast<unsigned int>(bigEndian(bytes + 11 + 4 * j, 4)));
    return IndexEntry(static_cast<qint8>(bytes[0]), static_cast<qint8>(bytes[1]), static_cast<unsigned char>(bytes[2]),
        static_cast<qint64>(bigEndian(bytes + 3, 8)), sliceOffsets.constData(), sliceOffsets.size());
}

} // namespace

// Walks the entries, each a two-byte tag, a two-byte length and the value, and notes only where
// each value lies. The values themselves are not read here.
LocalSet Parser::parseLocalSet(const DeviceSection &section)
{
    LocalSet set(this);
    const long long length = section.length();
    long long p = 0;
    while (p < length) {
        // An entry is never read from the bytes behind its set.
        if (length - p < 4) {
            // One to three bytes cannot hold an entry header; they are left out and the entries
            // found so far stay valid.
            qCWarning(lcLibrary) << "Mxf::Parser::parseLocalSet:" << length - p << "bytes after the last entry";
            break;
        }
        unsigned char header[4];
        // A header that cannot be read gives up the whole set, including entries already
        // collected, so a caller does not get half a set from here.
        if (!seekTo(section.start() + p) || readHere(reinterpret_cast<char *>(header), 4) != 4)
            return LocalSet();
        p += 4;
        const TwoByteTag tag(header[0], header[1]);
        // The length 0xFFFF takes whatever is left of the set. Any other length is cut to what is
        // left: in a set of 20 bytes, a first value claiming 30 gets 16, as its header took 4.
        long long valueLength = header[2] << 8 | header[3];
        if (valueLength == 0xFFFF) {
            valueLength = length - p;
        } else if (valueLength > length - p) {
            qCWarning(lcLibrary) << "Mxf::Parser::parseLocalSet: value of tag" << tag << "runs"
                                 << valueLength - (length - p) << "bytes past the end of its set";
            valueLength = length - p;
        }
        // The length now fits the set, so p cannot pass its end. An empty value is still entered,
        // and the four header bytes keep the loop moving.
        set.addEntry(tag, DeviceSection(section.start() + p, valueLength));
        p += valueLength;
    }
    return set;
}

// Shared by the integer decoders. A range longer than the width is read from its tail: six bytes
// at offset 10 with width 4 are read from offset 12. The width must not exceed 8, the size of the
// buffer below.
quint64 Parser::unsignedFromSection(const DeviceSection &section, int width, const char *longerMessage)
{
    long long start = section.start();
    long long length = section.length();
    if (length > width) {
        qCWarning(lcLibrary) << longerMessage;
        start = section.end() - width;
        length = width;
    }
    if (!seekTo(start)) {
        qCWarning(lcLibrary) << "failed to seek";
        return 0;
    }
    if (length <= 0)
        return 0;
    unsigned char bytes[8] = {};
    const qint64 got = readHere(reinterpret_cast<char *>(bytes), length);
    // A value cut short by the end of the file keeps its leading bytes.
    for (qint64 missing = got; missing < length; ++missing)
        qCWarning(lcLibrary) << "failed to read char";
    // Decodes the full length, not the count read, so missing bytes act as trailing zeros: a
    // four-byte value of which only 12 34 could be read becomes 0x12340000.
    return bigEndian(bytes, int(length));
}

// Any set bit counts as true. Of a longer range only the last byte decides, so 01 00 is false.
bool Parser::boolFromSection(const DeviceSection &section)
{
    return unsignedFromSection(section, 1, "int8FromSection - longer than 1 byte") != 0;
}

qint8 Parser::int8FromSection(const DeviceSection &section)
{
    return static_cast<qint8>(unsignedFromSection(section, 1, "int8FromSection - longer than 1 byte"));
}

quint8 Parser::uint8FromSection(const DeviceSection &section)
{
    return static_cast<quint8>(unsignedFromSection(section, 1, "int8FromSection - longer than 1 byte"));
}

// The signed forms decode as unsigned and then cast, which keeps the bits: FF FE gives -2. A
// shorter range is not sign-extended, so a single FF gives 255 here.
qint16 Parser::int16FromSection(const DeviceSection &section)
{
    return static_cast<qint16>(uint16FromSection(section));
}

quint16 Parser::uint16FromSection(const DeviceSection &section)
{
    return static_cast<quint16>(unsignedFromSection(section, 2, "uint16FromSection - longer than 2 bytes"));
}

qint32 Parser::int32FromSection(const DeviceSection &section)
{
    return static_cast<qint32>(uint32FromSection(section));
}

quint32 Parser::uint32FromSection(const DeviceSection &section)
{
    return static_cast<quint32>(unsignedFromSection(section, 4, "int32FromSection - longer than 4 bytes"));
}

qint64 Parser::int64FromSection(const DeviceSection &section)
{
    return static_cast<qint64>(unsignedFromSection(section, 8, "int64FromSection - longer than 8 bytes"));
}

// Gives all the bytes or none. An empty result stands for an empty range as well as for a failure,
// so callers compare its size with the one they need.
QByteArray Parser::contentsOfSection(const DeviceSection &section)
{
    if (!seekTo(section.start())) {
        qCWarning(lcLibrary) << "failed to seek";
        return QByteArray();
    }
    const long long length = section.length();
    if (length == 0)
        return QByteArray();
    // Nothing is allocated for bytes the device does not hold.
    if (length < 0 || length > largestRead || !holds(section.start() + length)) {
        qCWarning(lcLibrary) << "failed to read" << length << "bytes";
        return QByteArray();
    }
    // The conversion to int fits because longer ranges were refused above. The bytes may start
    // uninitialized since the array is returned only when the read has filled it completely.
    QByteArray bytes(int(length), Qt::Uninitialized);
    if (readHere(bytes.data(), length) != length) {
        qCWarning(lcLibrary) << "failed to read" << length << "bytes";
        return QByteArray();
    }
    return bytes;
}

// The size test also catches a failed read, which arrives here as an empty array and ends as the
// null UUID.
QUuid Parser::parseUuid(const DeviceSection &section)
{
    const QByteArray bytes = contentsOfSection(section);
    if (bytes.size() != 16) {
        qCWarning(lcLibrary) << "Mxf::Parser: unexpected size of uuid value";
        return QUuid();
    }
    return QUuid::fromRfc4122(bytes);
}

UMID Parser::parseUMID(const DeviceSection &section)
{
    // Tested on the range rather than on the bytes, so a value of the wrong size is not read at
    // all.
    if (section.length() != 32) {
        qCWarning(lcLibrary) << "Mxf::Parser: unexpected size of umid value";
        return UMID();
    }
    return UMID(contentsOfSection(section));
}

// The string header, when there is one, decides the byte order and is cut off before decoding.
// Without a header the bytes are taken as big-endian from the first one.
QString Parser::parseStringUtf16(const DeviceSection &section)
{
    const QByteArray bytes = contentsOfSection(section);
    if (looksLikeAStringHeaderForLittleEndian(bytes))
        return parseStringFromLittleEndianUtf16(bytes.mid(stringHeaderSize()));
    if (looksLikeAStringHeaderForBigEndian(bytes))
        return parseStringFromBigEndianUtf16(bytes.mid(stringHeaderSize()));
    return parseStringFromBigEndianUtf16(bytes);
}

QDateTime Parser::parseTimestamp(const DeviceSection &section)
{
    if (section.length() != 8) {
        qCWarning(lcLibrary) << "Mxf::Parser: unexpected size of timestamp value";
        return QDateTime();
    }
    const QByteArray bytes = contentsOfSection(section);
    // Eight zero bytes: a timestamp that was never set.
    if (bytes.size() != 8 || bytes.count('\0') == 8)
        return QDateTime();
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.constData());
    // The year takes two bytes, then month and day one each: 07 E4 02 1D is 29 February 2020.
    const QDate date(b[0] << 8 | b[1], b[2], b[3]);
    const QTime time(b[4], b[5], b[6]);
    // The date-time type would take an invalid time of a valid day as its midnight.
    if (!time.isValid())
        return QDateTime();
    // The last byte counts steps of 4 ms, so 25 adds 100 ms. It is added afterwards because it can
    // pass a full second: 255 adds 1020 ms.
    return QDateTime(date, time, Qt::UTC).addMSecs(4 * b[7]);
}

// The header is a four-byte element count and a four-byte element length. The outputs mean
// something only when this returns true; count and length may have been written before a later
// check fails.
bool Parser::arrayElements(const DeviceSection &section, const char *name, int requiredLength, QByteArray &elements,
    quint32 &count, quint32 &length)
{
    if (!seekTo(section.start())) {
        qCWarning(lcLibrary) << "failed to seek";
        return false;
    }
    if (section.length() < 8) {
        qCWarning(lcLibrary).noquote() << name + QStringLiteral(": section too small");
        return false;
    }
    const QByteArray header = contentsOfSection(DeviceSection(section.start(), 8));
    if (header.size() != 8)
        return false;
    count = static_cast<quint32>(bigEndian(header.constData(), 4));
    length = static_cast<quint32>(bigEndian(header.constData() + 4, 4));
    if (requiredLength > 0 && length != quint32(requiredLength)) {
        qCWarning(lcLibrary).noquote() << name + QStringLiteral(": bad entry size") << length << requiredLength;
        return false;
    }
    // Not negative, because ranges under 8 bytes were refused above; the unsigned comparisons
    // below depend on that.
    const long long space = section.length() - 8;
    // Multiplied in 64 bits, where two 32-bit factors always fit. In 32 bits, 0x10000 elements of
    // 0x10000 bytes would come out as 0 and pass the check.
    const quint64 needed = quint64(count) * length;
    // Elements of no bytes fit any count: such an array is refused, not counted out.
    if (needed > quint64(space) || (length == 0 && count > 0)) {
        qCWarning(lcLibrary).noquote() << name + QStringLiteral(": bad entry count/size") << count << length << space;
        return false;
    }
    // Spare bytes are only warned about: three elements of 12 bytes in a space of 40 are decoded
    // and the last 4 bytes ignored.
    if (needed < quint64(space))
        qCWarning(lcLibrary).noquote() << name + QStringLiteral(": excess space past entries") << count << length
                                       << space;
    // An array with a count of 0 passes too: no bytes are needed and none are returned.
    elements = contentsOfSection(DeviceSection(section.start() + 8, static_cast<long long>(needed)));
    return quint64(elements.size()) == needed;
}

// Decodes in place from one buffer. Elements lie the stated length apart, so those longer than the
// decoder needs are read from their front and the rest is skipped. Any failure gives an empty
// list.
template<typename List, typename Decode>
List Parser::decodeArray(
    const DeviceSection &section, const char *name, int requiredLength, long long shortestElement, Decode decode)
{
    QByteArray elements;
    quint32 count = 0;
    quint32 length = 0;
    List list;
    // An element too short for its kind fails the whole array, without a further message.
    if (!arrayElements(section, name, requiredLength, elements, count, length)
        || (count > 0 && length < shortestElement))
        return list;
    // The count fits an int here: every element has at least one byte, and all of them were read
    // into one byte array.
    list.reserve(int(count));
    for (quint32 k = 0; k < count; ++k)
        list << decode(elements.constData() + qint64(k) * length, length);
    return list;
}

QList<qint32> Parser::parseInt32Array(const DeviceSection &section)
{
    return decodeArray<QList<qint32>>(section, "parseInt32Array", 4, 4,
        [](const char *element, quint32) { return static_cast<qint32>(bigEndian(element, 4)); });
}

// Takes any element length and lets the decoder judge it, so a wrong length gives null UUIDs
// instead of an empty list: three elements of 8 bytes give three nulls.
QList<QUuid> Parser::parseUuidArray(const DeviceSection &section)
{
    return decodeArray<QList<QUuid>>(section, "parseUuidArray", 0, 0, [](const char *element, quint32 length) {
        if (length != 16) {
            qCWarning(lcLibrary) << "Mxf::Parser: unexpected size of uuid value";
            return QUuid();
        }
        // Wraps the bytes without copying them, which holds because the element buffer outlives
        // this call.
        return QUuid::fromRfc4122(QByteArray::fromRawData(element, 16));
    });
}

QList<DeltaEntry> Parser::parseDeltaEntryArray(const DeviceSection &section)
{
    return decodeArray<QList<DeltaEntry>>(
        section, "parseDeltaEntryArray", 0, 6, [](const char *element, quint32) { return decodeDeltaEntry(element); });
}

// The flag tells a failed read from an entry that happens to equal the default one. Bytes after
// the sixth are ignored.
DeltaEntry Parser::parseDeltaEntry(const DeviceSection &section, bool &ok)
{
    ok = false;
    if (section.length() < 6)
        return DeltaEntry();
    const QByteArray bytes = contentsOfSection(DeviceSection(section.start(), 6));
    if (bytes.size() != 6)
        return DeltaEntry();
    ok = true;
    return decodeDeltaEntry(bytes.constData());
}

// The slice count must be the one the table was written with. For two slices an element needs 15
// bytes, so a table with 11-byte elements gives an empty vector.
QVector<IndexEntry> Parser::parseIndexEntryArray(int sliceCount, const DeviceSection &section)
{
    return decodeArray<QVector<IndexEntry>>(section, "parseIndexEntryArray", 0, indexEntrySize(sliceCount),
        [sliceCount](const char *element, quint32) { return decodeIndexEntry(element, sliceCount); });
}

IndexEntry Parser::parseIndexEntry(int sliceCount, const DeviceSection &section, bool &ok)
{
    ok = false;
    const long long size = indexEntrySize(sliceCount);
    if (section.length() < size)
        return IndexEntry();
    const QByteArray bytes = contentsOfSection(DeviceSection(section.start(), size));
    if (bytes.size() != size)
        return IndexEntry();
    ok = true;
    return decodeIndexEntry(bytes.constData(), sliceCount);
}

PartitionPack Parser::parsePartitionPack(long long packKlvSize, const DeviceSection &section)
{
    // The fixed fields, whatever the value's length; bytes past the device read as 0.
    const auto field = [&](long long offset, long long size) { return DeviceSection(section.start() + offset, size); };
    // Each call seeks to its own field, so the order in which the compiler evaluates the arguments
    // does not matter.
    return PartitionPack(uint16FromSection(field(0, 2)), uint16FromSection(field(2, 2)), int32FromSection(field(4, 4)),
        int64FromSection(field(8, 8)), int64FromSection(field(16, 8)), int64FromSection(field(24, 8)),
        int64FromSection(field(32, 8)), int64FromSection(field(40, 8)), int32FromSection(field(48, 4)),
        int64FromSection(field(52, 8)), int32FromSection(field(60, 4)), packKlvSize);
}

// Entries take 12 bytes each and the pack ends with its four-byte length, the one
// randomIndexPack() starts from. Three entries therefore make 40 bytes, and 40 % 12 is 4.
RandomIndexPack Parser::parseRandomIndexPack(const DeviceSection &section)
{
    RandomIndexPack pack;
    if (section.length() % 12 != 4) {
        qCWarning(lcLibrary) << "Mxf::Parser: unexpected size of random index pack";
        return pack;
    }
    // The entries in one read: a pack the device does not hold gives no entries.
    const long long entriesLength = section.length() - 4;
    const QByteArray bytes = contentsOfSection(DeviceSection(section.start(), entriesLength));
    if (bytes.size() != entriesLength)
        return pack;
    for (int i = 0; i + 12 <= bytes.size(); i += 12)
        pack.addPartition(static_cast<qint32>(bigEndian(bytes.constData() + i, 4)),
            static_cast<qint64>(bigEndian(bytes.constData() + i + 4, 8)));
    return pack;
}

} // namespace Mxf
