/*
 * Forwards reads of KLV items and byte ranges to a Parser built on the same device, which keeps
 * the parser's type out of the callers' view.
 */
#include "media/mxf/File.h"

#include "media/mxf/Parser.h"

#include <QIODevice>

namespace Mxf {

File::File(QIODevice *device)
    : m_fileSize(device->size())
    , m_parser(new Parser(device))
{
}

// Defined here, where Parser.h is included: the unique_ptr can only delete a complete type, and
// File.h merely declares Parser.
File::~File() = default;

KeyValue File::firstKeyValue()
{
    return m_parser->firstKeyValue();
}

KeyValue File::nextKeyValue()
{
    return m_parser->nextKeyValue();
}

KeyValue File::keyValueAt(long long offset)
{
    return m_parser->keyValueAt(offset);
}

KeyValue File::keyValueAtNoFiller(long long offset)
{
    return m_parser->keyValueAtNoFiller(offset);
}

KeyValue File::randomIndexPack()
{
    return m_parser->randomIndexPack();
}

QByteArray File::data(long long offset, long long length)
{
    return m_parser->contentsOfSection(DeviceSection(offset, length));
}

void File::setNextKeyStart(const long long &offset)
{
    m_parser->setNextKeyStart(offset);
}

long long File::reverseFindKey(QList<Key> keys)
{
    return m_parser->reverseFindKey(keys);
}

} // namespace Mxf
