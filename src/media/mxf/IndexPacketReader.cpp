/*
 * Passes packet requests straight on to an initialised index, holding no state but the pointer to
 * it.
 */
#include "media/mxf/IndexPacketReader.h"

#include "media/mxf/Index.h"

namespace Mxf {

int IndexPacketReader::componentCount() const
{
    return m_index->componentCount();
}

int IndexPacketReader::frameCount() const
{
    return m_index->frameCount();
}

Maybe<int> IndexPacketReader::constantPacketSize() const
{
    // The index's constant count covers a whole edit unit, so it is a packet's size only when a
    // single component fills that unit.
    if (m_index->componentCount() != 1)
        return Maybe<int>();
    return m_index->constantEditUnitByteCount();
}

Key IndexPacketReader::getComponentKey(int component)
{
    return m_index->getComponentKey(component);
}

QByteArray IndexPacketReader::getPacket(int component, int frame)
{
    return m_index->getPacket(component, frame);
}

int IndexPacketReader::displayOffset(int frame) const
{
    return m_index->displayOffset(frame);
}

bool IndexPacketReader::isKeyFrame(int frame) const
{
    return m_index->isKeyFrame(frame);
}

} // namespace Mxf
