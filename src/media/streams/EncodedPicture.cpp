/*
 * Builds the record of one compressed picture and prints a summary of it, giving the size of the
 * data rather than its bytes.
 */
#include "media/streams/EncodedPicture.h"

#include <QDebug>

namespace Media {

EncodedPicture::EncodedPicture(
    int displayDelta, FrameType frameType, HeaderFlags headerFlags, const Mem::ConstSection &data)
    : m_frameType(frameType)
    , m_headerFlags(headerFlags)
    , m_displayDelta(displayDelta)
    , m_data(data)
{
}

QDebug operator<<(QDebug debug, const EncodedPicture &picture)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "EncodedPicture(";
    if (picture.isNull())
        debug << "null";
    else
        debug << picture.data().size() << " bytes";
    // The type appears as its number: a B picture of 900 bytes starts "EncodedPicture(900 bytes,
    // type 2".
    debug << ", type " << int(picture.frameType()) << ", flags " << picture.headerFlags() << ", delta "
          << picture.displayDelta() << ')';
    return debug;
}

} // namespace Media
