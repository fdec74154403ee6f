#pragma once

#include "media/mxf/DeviceSection.h"
#include "media/mxf/IndexEntries.h"
#include "media/mxf/Key.h"
#include "media/mxf/KeyValue.h"
#include "media/mxf/LocalSet.h"
#include "media/mxf/PartitionPack.h"
#include "media/mxf/RandomIndexPack.h"
#include "media/mxf/UMID.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>
#include <QVector>

class QIODevice;

namespace Mxf {

// Reads an MXF file on a random-access device as KLV items, and decodes values on demand.
// Every length, count and offset that comes from the file is checked against what the device
// holds before it is used to read or allocate, so a damaged or hostile file costs no more than
// its own size. Reads go through a window of the device's bytes, so that walking items and
// decoding values costs no seek or read per field; the window holds only bytes the device
// gave, so a file being recorded is read further as it grows. The device forms (parseKLV,
// parseKey, parseLength, searchToNextKey) start where the device stands and leave it where
// they stopped; nothing else keeps or restores the device position.
class Parser
{
public:
    // The device is not owned; it must stay open and outlive the parser.
    explicit Parser(QIODevice *device);
    virtual ~Parser();

    // The first item, behind any run-in.
    KeyValue firstKeyValue();
    // The item at the next key start; a damaged stretch is crossed by scanning for a key.
    KeyValue nextKeyValue();
    KeyValue keyValueAt(long long offset);
    // As keyValueAt, but KLV fill (its exact key) is crossed.
    KeyValue keyValueAtNoFiller(long long offset);
    // The item whose distance from the end the last four bytes of the device give.
    KeyValue randomIndexPack();
    void setNextKeyStart(const long long &offset) { m_nextKeyStart = offset; }
    long long nextKeyStart() const { return m_nextKeyStart; }
    // The device offset of the listed key nearest the end of the device, or -1.
    long long reverseFindKey(QList<Key> keys);
    // The offset of the first key-shaped bytes; 0 when none are found.
    long long runIn();

    KeyValue nextKeyValueInner(bool skipFill);
    // One item at the device position, or the null item.
    KeyValue parseKLV();
    Key parseKey();
    // The BER length at the device position; -1 when it cannot be read or is 2^63 or more.
    long long parseLength();
    // Scans forward from the device position; true with the device standing at a key.
    bool searchToNextKey();

    LocalSet parseLocalSet(const DeviceSection &section);

    // Big-endian integers of the last W bytes of the range (W the type's width); a shorter
    // range gives its bytes zero-extended, missing bytes count as 0.
    bool boolFromSection(const DeviceSection &section);
    qint8 int8FromSection(const DeviceSection &section);
    quint8 uint8FromSection(const DeviceSection &section);
    qint16 int16FromSection(const DeviceSection &section);
    quint16 uint16FromSection(const DeviceSection &section);
    qint32 int32FromSection(const DeviceSection &section);
    quint32 uint32FromSection(const DeviceSection &section);
    qint64 int64FromSection(const DeviceSection &section);

    // The range's bytes in one read; empty when the device does not hold all of them.
    QByteArray contentsOfSection(const DeviceSection &section);
    QUuid parseUuid(const DeviceSection &section);
    UMID parseUMID(const DeviceSection &section);
    QString parseStringUtf16(const DeviceSection &section);
    QDateTime parseTimestamp(const DeviceSection &section);

    QList<qint32> parseInt32Array(const DeviceSection &section);
    QList<QUuid> parseUuidArray(const DeviceSection &section);
    QList<DeltaEntry> parseDeltaEntryArray(const DeviceSection &section);
    DeltaEntry parseDeltaEntry(const DeviceSection &section, bool &ok);
    // A vector: a table lists an entry per edit unit, thousands of them.
    QVector<IndexEntry> parseIndexEntryArray(int sliceCount, const DeviceSection &section);
    IndexEntry parseIndexEntry(int sliceCount, const DeviceSection &section, bool &ok);

    PartitionPack parsePartitionPack(long long packKlvSize, const DeviceSection &section);
    RandomIndexPack parseRandomIndexPack(const DeviceSection &section);

private:
    Parser(const Parser &) = delete;
    Parser &operator=(const Parser &) = delete;

    enum class KeyFailure { None, Short, NotAKey };
    // These read at the parser's own position, m_pos, and move it on.
    KeyValue parseKLV(KeyFailure &failure);
    Key parseKey(KeyFailure &failure);
    long long readLength();
    bool scanToNextKey();
    // Up to length bytes from the offset, fewer where the device ends or fails; the count.
    qint64 readAt(long long offset, char *data, qint64 length);
    // readAt at the parser's position, which moves on by the count.
    qint64 readHere(char *data, qint64 length);
    // Makes the window start at the offset and hold up to its capacity; the bytes it already
    // holds from there are kept, so that reading on through a file reads it in order.
    void fillWindow(long long offset, qint64 wanted);
    // Moves the device to the offset unless it stands there already.
    bool positionDevice(long long offset);
    // Whether the device holds bytes up to end; asks the device again only when the size it
    // gave before is too small, since a file being recorded grows.
    bool holds(long long end);
    // Moves the parser's position to an offset from 0 up to the end of the device.
    bool seekTo(long long offset);
    // Up to W bytes of an integer value in one read, big-endian, missing bytes as 0.
    quint64 unsignedFromSection(const DeviceSection &section, int width, const char *longerMessage);
    // The bytes of an array's elements after its header, or false when the header is bad
    // or the device does not hold the elements. A required length of 0 takes any.
    bool arrayElements(const DeviceSection &section, const char *name, int requiredLength, QByteArray &elements,
        quint32 &count, quint32 &length);
    // The elements of an array, each decoded from its bytes and its length.
    template<typename List, typename Decode>
    List decodeArray(
        const DeviceSection &section, const char *name, int requiredLength, long long shortestElement, Decode decode);

    QIODevice *m_device;
    long long m_knownSize = 0;
    long long m_pos = 0;
    QByteArray m_window;
    long long m_windowStart = 0;
    int m_windowLength = 0;
    long long m_nextKeyStart = 0;
    long long m_runIn = -1;
};

} // namespace Mxf
