/*
 * Turns the raw value of a primer pack into a map from 16-byte label to local tag. Two 32-bit
 * numbers, the entry count and the entry size, open the value, and the entries start at byte 8. A
 * wrong entry size gives an empty primer; a count that is too large is cut to the entries present.
 */
#include "media/mxf/Primer.h"

#include "media/mxf/KeyValue.h"

#include "LibraryLogging.h"

#include <QtEndian>

namespace Mxf {

namespace {

// A big-endian 32-bit field of the value; bytes past its end count as 0.
quint32 field(const QByteArray &bytes, int offset)
{
    quint32 value = 0;
    for (int i = offset; i < offset + 4; ++i)
        value = value << 8 | (i < bytes.size() ? static_cast<unsigned char>(bytes.at(i)) : 0u);
    return value;
}

} // namespace

Primer Primer::fromData(const KeyValue &item)
{
    const QByteArray bytes = item.valueData();
    // Read as signed, so a count of 0x80000000 or more turns negative and ends in the empty primer
    // below.
    const qint32 count = static_cast<qint32>(field(bytes, 0));
    const quint32 itemLength = field(bytes, 4);
    Primer primer;
    if (itemLength != 18) {
        qCWarning(lcLibrary) << "Primer::fromData: bad entry size:" << itemLength;
        return primer;
    }
    if (count <= 0)
        return primer;
    // The 8 leading bytes come off first: a 62-byte value has room for (62 - 8) / 18 = 3 entries,
    // whatever the count claims.
    const int whole = qMax(0, (bytes.size() - 8) / 18);
    if (count > whole)
        qCWarning(lcLibrary) << "Primer::fromData: item count" << count << "but room for" << whole;
    for (int k = 0; k < qMin(count, whole); ++k) {
        // Two bytes of tag, then sixteen of label. A label listed twice keeps its later tag, since
        // insert() replaces.
        const char *entry = bytes.constData() + 8 + 18 * k;
        primer.m_tags.insert(Key::fromSixteenChars(entry + 2), TwoByteTag(qFromBigEndian<quint16>(entry)));
    }
    return primer;
}

} // namespace Mxf
