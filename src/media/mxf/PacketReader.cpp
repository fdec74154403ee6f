/*
 * Default answers for readers without GOP information: qFatal() ends the program, so the returns
 * after it are not reached.
 */
#include "media/mxf/PacketReader.h"

#include <QtGlobal>

namespace Mxf {

int PacketReader::displayOffset(int) const
{
    qFatal("PacketReader::displayOffset called");
    return 0;
}

bool PacketReader::isKeyFrame(int) const
{
    qFatal("PacketReader::isKeyFrame called");
    return false;
}

} // namespace Mxf
