#pragma once

#include "media/mxf/DeviceSection.h"
#include "media/mxf/Key.h"
#include "media/mxf/LocalSet.h"
#include "media/mxf/PartitionPack.h"
#include "media/mxf/RandomIndexPack.h"

#include <QByteArray>
#include <QDebug>

namespace Mxf {

class Parser;

// One KLV item where it lies: its key and the range of its value, not the value's bytes. Its
// value operations read through the parser that found it, so the item is usable only while
// that parser's file lives. On the null item they give empty or zeroed results.
class KeyValue
{
public:
    KeyValue() = default;
    KeyValue(Parser *parser, long long keyOffset, const Key &key, const DeviceSection &value)
        : m_parser(parser)
        , m_keyOffset(keyOffset)
        , m_key(key)
        , m_value(value)
    {
    }

    bool isNull() const { return m_parser == nullptr; }
    Key key() const { return m_key; }
    long long keyOffset() const { return m_keyOffset; }
    long long valueOffset() const { return m_value.start(); }
    long long valueLength() const { return m_value.length(); }
    DeviceSection valueSection() const { return m_value; }
    // Key, length field and value together.
    long long totalLength() const { return m_value.end() - m_keyOffset; }

    QByteArray valueData() const;
    LocalSet valueAsLocalSet() const;
    PartitionPack valueAsPartitionPack() const;
    RandomIndexPack valueAsRandomIndexPack() const;

private:
    Parser *m_parser = nullptr;
    long long m_keyOffset = 0;
    Key m_key;
    DeviceSection m_value;
};

QDebug operator<<(QDebug debug, const KeyValue &item);

} // namespace Mxf
