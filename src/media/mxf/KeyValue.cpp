/*
 * Reads an item's value on demand by handing the stored range to the parser that found the item;
 * without a parser the value operations answer a default-built result.
 */
#include "media/mxf/KeyValue.h"

#include "media/mxf/Parser.h"

namespace Mxf {

QByteArray KeyValue::valueData() const
{
    return m_parser ? m_parser->contentsOfSection(m_value) : QByteArray();
}

LocalSet KeyValue::valueAsLocalSet() const
{
    return m_parser ? m_parser->parseLocalSet(m_value) : LocalSet();
}

PartitionPack KeyValue::valueAsPartitionPack() const
{
    // The partition parser also gets the whole item's length, key and length field included, which
    // the value's range alone cannot tell.
    return m_parser ? m_parser->parsePartitionPack(totalLength(), m_value) : PartitionPack();
}

RandomIndexPack KeyValue::valueAsRandomIndexPack() const
{
    return m_parser ? m_parser->parseRandomIndexPack(m_value) : RandomIndexPack();
}

QDebug operator<<(QDebug debug, const KeyValue &item)
{
    // The offset is padded to twelve hex digits, so 4096 prints as @0x000000001000.
    debug << item.key() << item.valueLength() << "bytes"
          << qPrintable(QStringLiteral("@0x%1").arg(item.valueOffset(), 12, 16, QLatin1Char('0')));
    return debug;
}

} // namespace Mxf
