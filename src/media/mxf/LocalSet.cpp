/*
 * Answers typed questions about a parsed local set by looking up the tag's range and having the
 * parser decode the bytes there. The accessors go through find(), so a set without a parser and a
 * missing tag look the same to the caller: an empty Maybe for the integers and bool, a
 * default-built value for the rest. No decoded value is kept in the set, so asking again goes to
 * the parser again.
 */
#include "media/mxf/LocalSet.h"

#include "media/mxf/Parser.h"

#include "LibraryLogging.h"

namespace Mxf {

void LocalSet::addEntry(TwoByteTag tag, DeviceSection section)
{
    // The check must come before the insert, because QMap::insert() overwrites an existing tag's
    // value silently.
    if (m_entries.contains(tag))
        qCWarning(lcLibrary) << "Mxf::LocalSet: replacing value for tag" << tag;
    m_entries.insert(tag, section);
}

// On false the section argument is left as it was, so callers test the result before using it.
bool LocalSet::find(TwoByteTag tag, DeviceSection &section) const
{
    // Entries can be added to a set that has no parser; refusing here keeps the accessors from
    // calling through a null pointer.
    if (!m_parser)
        return false;
    const auto it = m_entries.constFind(tag);
    if (it == m_entries.constEnd())
        return false;
    section = it.value();
    return true;
}

// Decode is a pointer to a Parser member function that takes a section. The definition can stay in
// this source file because the accessors that use it are compiled here too.
template<typename T, typename Decode>
Maybe<T> LocalSet::integer(TwoByteTag tag, Decode decode) const
{
    DeviceSection section;
    if (!find(tag, section))
        return Maybe<T>();
    // No length is checked here: the decoder gets the range as stored, even a zero-length one.
    return Maybe<T>((m_parser->*decode)(section));
}

Maybe<bool> LocalSet::valueAsBool(TwoByteTag tag) const
{
    return integer<bool>(tag, &Parser::boolFromSection);
}

Maybe<qint8> LocalSet::valueAsInt8(TwoByteTag tag) const
{
    return integer<qint8>(tag, &Parser::int8FromSection);
}

Maybe<quint8> LocalSet::valueAsUInt8(TwoByteTag tag) const
{
    return integer<quint8>(tag, &Parser::uint8FromSection);
}

Maybe<qint16> LocalSet::valueAsInt16(TwoByteTag tag) const
{
    return integer<qint16>(tag, &Parser::int16FromSection);
}

Maybe<quint16> LocalSet::valueAsUInt16(TwoByteTag tag) const
{
    return integer<quint16>(tag, &Parser::uint16FromSection);
}

Maybe<qint32> LocalSet::valueAsInt32(TwoByteTag tag) const
{
    return integer<qint32>(tag, &Parser::int32FromSection);
}

Maybe<quint32> LocalSet::valueAsUInt32(TwoByteTag tag) const
{
    return integer<quint32>(tag, &Parser::uint32FromSection);
}

Maybe<qint64> LocalSet::valueAsInt64(TwoByteTag tag) const
{
    return integer<qint64>(tag, &Parser::int64FromSection);
}

Key LocalSet::valueAsKey(TwoByteTag tag) const
{
    DeviceSection section;
    // A 12-byte value is turned away before anything is read, and without the warning that
    // fromSixteenByteArray() gives for a wrong size.
    if (!find(tag, section) || section.length() != 16)
        return Key();
    return Key::fromSixteenByteArray(m_parser->contentsOfSection(section));
}

QUuid LocalSet::valueAsUuid(TwoByteTag tag) const
{
    DeviceSection section;
    return find(tag, section) ? m_parser->parseUuid(section) : QUuid();
}

UMID LocalSet::valueAsUMID(TwoByteTag tag) const
{
    DeviceSection section;
    return find(tag, section) ? m_parser->parseUMID(section) : UMID();
}

QString LocalSet::valueAsStringUtf16(TwoByteTag tag) const
{
    DeviceSection section;
    return find(tag, section) ? m_parser->parseStringUtf16(section) : QString();
}

QDateTime LocalSet::valueAsTimestamp(TwoByteTag tag) const
{
    DeviceSection section;
    return find(tag, section) ? m_parser->parseTimestamp(section) : QDateTime();
}

QByteArray LocalSet::valueData(TwoByteTag tag) const
{
    DeviceSection section;
    return find(tag, section) ? m_parser->contentsOfSection(section) : QByteArray();
}

QList<qint32> LocalSet::valueAsInt32Array(TwoByteTag tag) const
{
    DeviceSection section;
    return find(tag, section) ? m_parser->parseInt32Array(section) : QList<qint32>();
}

QList<QUuid> LocalSet::valueAsUuidArray(TwoByteTag tag) const
{
    DeviceSection section;
    return find(tag, section) ? m_parser->parseUuidArray(section) : QList<QUuid>();
}

QList<DeltaEntry> LocalSet::valueAsDeltaEntryArray(TwoByteTag tag) const
{
    DeviceSection section;
    return find(tag, section) ? m_parser->parseDeltaEntryArray(section) : QList<DeltaEntry>();
}

QVector<IndexEntry> LocalSet::valueAsIndexEntryArray(TwoByteTag tag, int sliceCount) const
{
    DeviceSection section;
    // The layout of an index entry depends on the slice count, which the caller must supply; the
    // set does not look it up.
    return find(tag, section) ? m_parser->parseIndexEntryArray(sliceCount, section) : QVector<IndexEntry>();
}

} // namespace Mxf
