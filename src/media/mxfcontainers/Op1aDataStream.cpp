/*
 * Passes its arguments to MxfDataStream, which does the actual work.
 */
#include "media/mxfcontainers/Op1aDataStream.h"

namespace Media {

Op1aDataStream::Op1aDataStream(Mxf::PacketReader *packetReader, int component)
    : MxfDataStream(packetReader, component)
{
}

} // namespace Media
