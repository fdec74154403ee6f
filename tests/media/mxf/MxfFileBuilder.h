/*
 * Assembles complete MXF byte strings in memory so that tests know the place of each partition,
 * index segment and essence element. The free functions make single elements, index entries and
 * segments; FileBuilder collects partitions in call order through its chained methods, and build()
 * turns them into bytes. build() works in two passes, because the packs carry offsets that are
 * known only once the contents are laid out.
 */
#pragma once

// Whole MXF files built byte by byte: partitions with their packs linked to one another, index
// table segments and essence, for the index and the packet readers.

#include "media/mxf/Key.h"

#include "MxfTestSupport.h"

#include <QByteArray>
#include <QList>

namespace MxfTest {

// The two sound keys differ in their last byte alone, so only a comparison of the whole key tells
// the two sound elements apart.
const QByteArray pictureKey = hex("060e2b34010201010d01030115010500");
const QByteArray soundKey = hex("060e2b34010201010d01030116010300");
const QByteArray sound2Key = hex("060e2b34010201010d01030116010301");
const QByteArray systemItemKey = hex("060e2b34020501010d01030104010100");

inline QByteArray be16(quint16 value)
{
    return be32(value).right(2);
}

// An essence element value that names its frame and component.
inline QByteArray essenceValue(int frame, int component, int size)
{
    // The eight identifying bytes come first and a letter derived from both numbers pads the rest:
    // frame 1, component 2 gives (7 + 2) % 26 = 9, so 'j'. A size below 8 cuts into the component
    // number.
    QByteArray value = be32(quint32(frame)) + be32(quint32(component));
    value += QByteArray(qMax(0, size - value.size()), char('a' + (frame * 7 + component) % 26));
    return value.left(size);
}

// An element with a four-byte length: 21 bytes more than its value.
inline QByteArray element(const QByteArray &key, const QByteArray &value)
{
    return klv(key, value, 4);
}

// totalLength counts the 16-byte key and the 5-byte length too, so it has to be at least 21;
// fill(100) holds 79 zero bytes.
inline QByteArray fill(int totalLength)
{
    return element(Mxf::Key::klvFill().toByteArray(), QByteArray(totalLength - 21, '\0'));
}

inline QByteArray deltaEntry(qint8 posTableIndex, quint8 slice, quint32 delta)
{
    return QByteArray(1, char(posTableIndex)) + QByteArray(1, char(slice)) + be32(delta);
}

// Takes 11 bytes plus 4 for each slice offset.
inline QByteArray indexEntry(
    qint8 temporal, qint8 keyFrame, quint8 flags, quint64 offset, const QList<quint32> &slices = {})
{
    QByteArray bytes;
    bytes.append(char(temporal)).append(char(keyFrame)).append(char(flags));
    bytes += be64(offset);
    for (quint32 slice : slices)
        bytes += be32(slice);
    return bytes;
}

// An editUnitByteCount of 0 or an empty list leaves the matching entry out of the segment.
struct Segment
{
    qint64 start = 0;
    qint64 duration = 0;
    quint32 editUnitByteCount = 0;
    QList<QByteArray> deltas;
    QList<QByteArray> entries;
    quint32 rateNumerator = 25;
    quint32 rateDenominator = 1;
};

inline QByteArray segmentElement(const Segment &s)
{
    QByteArray value = entry(0x3C0A, QByteArray(16, 'i'))
        + entry(0x3F0B, be32(s.rateNumerator) + be32(s.rateDenominator)) + entry(0x3F0C, be64(quint64(s.start)))
        + entry(0x3F0D, be64(quint64(s.duration))) + entry(0x3F06, be32(2)) + entry(0x3F07, be32(1));
    if (s.editUnitByteCount != 0)
        value += entry(0x3F05, be32(s.editUnitByteCount));
    // The array states one element length, taken from the first item, so all items need the same
    // size. The entry's length field has 16 bits, which limits an array to 65527 bytes of items
    // after its 8-byte head.
    if (!s.deltas.isEmpty())
        value += entry(0x3F09, array(s.deltas.size(), s.deltas.constFirst().size(), s.deltas.join()));
    if (!s.entries.isEmpty())
        value += entry(0x3F0A, array(s.entries.size(), s.entries.constFirst().size(), s.entries.join()));
    return element(Mxf::Key::indexTableSegment().toByteArray(), value);
}

// Partitions in file order. Offsets in the packs count from the header, after any run-in: a
// Sony custom file's 8 bytes of run-in make them 8 bytes short of the device's offsets.
class FileBuilder
{
public:
    enum Kind { Header, Body, Footer };

    // The first essence element of a partition can be placed at a given file offset (by a fill
    // item after the index segments).
    FileBuilder &add(Kind kind, int bodySid, qint64 bodyOffset, const QList<Segment> &segments = {},
        const QByteArray &essence = {}, qint64 essenceAt = -1)
    {
        m_parts.append(Part {kind, bodySid, bodyOffset, segments, essence, essenceAt});
        return *this;
    }
    FileBuilder &header() { return add(Header, 0, 0); }
    FileBuilder &body(qint64 bodyOffset, const QByteArray &essence, const QList<Segment> &segments = {})
    {
        return add(Body, 1, bodyOffset, segments, essence);
    }
    FileBuilder &footer(const QList<Segment> &segments = {}) { return add(Footer, 0, 0, segments); }
    FileBuilder &runIn(const QByteArray &bytes)
    {
        m_runIn = bytes;
        return *this;
    }

    // Needs at least one part, and leaves the builder unchanged.
    QByteArray build() const
    {
        // Key, five-byte length and the 88 bytes of the value written below; a field added to the
        // pack has to be counted here too.
        const int packLength = 16 + 5 + 88;
        QList<QByteArray> contents;
        QList<qint64> offsets;
        qint64 at = m_runIn.size();
        for (const Part &part : m_parts) {
            offsets.append(at - m_runIn.size());
            QByteArray content;
            for (const Segment &segment : part.segments)
                content += segmentElement(segment);
            // essenceAt is a device offset, run-in included. With no run-in and no segments, 200
            // for the first part asks for a fill of 200 - 109 = 91 bytes; at least 21 must be left
            // for it.
            if (part.essenceAt >= 0)
                content += fill(int(part.essenceAt - (at + packLength + content.size())));
            content += part.essence;
            contents.append(content);
            at += packLength + content.size();
        }
        // Stays 0 in the packs unless the last part is a footer.
        const qint64 footer = m_parts.last().kind == Footer ? offsets.last() : 0;
        QByteArray bytes = m_runIn;
        for (int i = 0; i < m_parts.size(); ++i) {
            const Part &part = m_parts.at(i);
            const qint64 previous = i == 0 ? 0 : offsets.at(i - 1);
            // Tells only whether the part has index segments, not how long they are.
            const int indexBytes = part.segments.isEmpty() ? 0 : 1;
            const QByteArray value = be16(1) + be16(3) + be32(1) + be64(quint64(offsets.at(i)))
                + be64(quint64(previous)) + be64(quint64(footer)) + be64(0) + be64(indexBytes)
                + be32(indexBytes ? 1 : 0) + be64(quint64(part.bodyOffset)) + be32(quint32(part.bodySid))
                + hex("060e2b34040101010d01020101010900") + array(0, 16, {});
            const Mxf::Key key = part.kind == Header ? Mxf::Key::closedCompleteHeader()
                : part.kind == Body                  ? Mxf::Key::closedCompleteBody()
                                                     : Mxf::Key::closedCompleteFooter();
            bytes += element(key.toByteArray(), value) + contents.at(i);
        }
        return bytes;
    }

private:
    struct Part
    {
        Kind kind;
        int bodySid;
        qint64 bodyOffset;
        QList<Segment> segments;
        QByteArray essence;
        qint64 essenceAt;
    };
    QList<Part> m_parts;
    QByteArray m_runIn;
};

} // namespace MxfTest
