#pragma once

#include "media/mxf/DeviceSection.h"
#include "media/mxf/IndexEntries.h"
#include "media/mxf/Key.h"
#include "media/mxf/TwoByteTag.h"
#include "media/mxf/UMID.h"
#include "util/core/Maybe.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>
#include <QVector>

namespace Mxf {

class Parser;

// One parsed local set: where each tag's value lies in the device. Values are read when an
// accessor asks, through the parser, which must outlive the set. A tag present with a
// zero-length value counts as present.
class LocalSet
{
public:
    // The empty set of a failed parse: it has no parser and every accessor answers absent.
    LocalSet() = default;
    explicit LocalSet(Parser *parser)
        : m_parser(parser)
    {
    }

    Parser *parser() const { return m_parser; }
    // A tag seen again replaces the earlier range, with a warning.
    void addEntry(TwoByteTag tag, DeviceSection section);
    QList<TwoByteTag> tags() const { return m_entries.keys(); }
    // The tag's range; the null section when absent.
    DeviceSection section(TwoByteTag tag) const { return m_entries.value(tag); }

    Maybe<bool> valueAsBool(TwoByteTag tag) const;
    Maybe<qint8> valueAsInt8(TwoByteTag tag) const;
    Maybe<quint8> valueAsUInt8(TwoByteTag tag) const;
    Maybe<qint16> valueAsInt16(TwoByteTag tag) const;
    Maybe<quint16> valueAsUInt16(TwoByteTag tag) const;
    Maybe<qint32> valueAsInt32(TwoByteTag tag) const;
    Maybe<quint32> valueAsUInt32(TwoByteTag tag) const;
    Maybe<qint64> valueAsInt64(TwoByteTag tag) const;
    // The null key unless the value has exactly 16 bytes.
    Key valueAsKey(TwoByteTag tag) const;
    QUuid valueAsUuid(TwoByteTag tag) const;
    UMID valueAsUMID(TwoByteTag tag) const;
    // The null string when absent.
    QString valueAsStringUtf16(TwoByteTag tag) const;
    QDateTime valueAsTimestamp(TwoByteTag tag) const;
    QByteArray valueData(TwoByteTag tag) const;
    QList<qint32> valueAsInt32Array(TwoByteTag tag) const;
    QList<QUuid> valueAsUuidArray(TwoByteTag tag) const;
    QList<DeltaEntry> valueAsDeltaEntryArray(TwoByteTag tag) const;
    QVector<IndexEntry> valueAsIndexEntryArray(TwoByteTag tag, int sliceCount) const;

private:
    // The tag's range, when the set has a parser and holds the tag.
    bool find(TwoByteTag tag, DeviceSection &section) const;
    template<typename T, typename Decode>
    Maybe<T> integer(TwoByteTag tag, Decode decode) const;

    Parser *m_parser = nullptr;
    QMap<TwoByteTag, DeviceSection> m_entries;
};

} // namespace Mxf
