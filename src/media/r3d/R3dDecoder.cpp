/*
 * Copies packets of finished pixels into one picture that initialize() allocates; until then every
 * packet is refused. decodeSomeData() raises the ready flag for a packet of exactly the right
 * size, and frame() lowers it again as it hands the picture out. Later packets are written into
 * the same picture.
 */
#include "media/r3d/R3dDecoder.h"
#include "LibraryLogging.h"

#include <QDebug>

namespace Media {

R3dDecoder::R3dDecoder(const VideoEncoding &encoding)
    : VideoDecoder(encoding)
{
}

R3dDecoder::~R3dDecoder() = default;

int R3dDecoder::initialize()
{
    const VideoEncoding encoding = containerEncoding();
    m_picture = std::make_unique<OwnedPicture>(FrameFormat::PackingBGR,
        encoding.dominance() ? encoding.dominance().value() : FrameFormat::DominanceProgressive,
        encoding.physicalDominance() ? encoding.physicalDominance().value() : FrameFormat::PhysicalDominanceUndefined,
        encoding.geometry(), ColorTable());
    return 2;
}

bool R3dDecoder::setPreferredSize(DecimationFactor)
{
    // Accepted: the container has already sized the frames.
    return true;
}

int R3dDecoder::decodeSomeData(Mem::ConstSection data, int &bytesUsed, int &)
{
    // Cleared before any check, so that a refused packet does not leave an earlier frame reported
    // as ready.
    m_haveFrame = false;
    bytesUsed = data.size();
    if (!m_picture)
        return DecodeFailed;
    const Plane &plane = m_picture->picture().plane(0);
    // A picture 1920 pixels wide and 1080 high has 5760 valid bytes in a line and so takes only
    // packets of 6220800 bytes.
    const int lineBytes = plane.validBytesPerLine();
    const int lines = plane.lineCount();
    // The picture's lines may be padded; the packet's follow each other directly.
    if (lineBytes <= 0 || qint64(data.size()) != qint64(lineBytes) * lines) {
        qCWarning(lcLibrary) << "R3dDecoder: packet of" << data.size() << "bytes does not fit a picture of" << lines
                             << "lines of" << lineBytes << "bytes";
        return DecodeFailed;
    }
    Plane::copy(plane, Plane(data.castToNonConst(), lineBytes, lineBytes));
    m_haveFrame = true;
    return DecodeFrameReady;
}

Picture R3dDecoder::frame()
{
    m_haveFrame = false;
    return m_picture ? m_picture->picture() : Picture();
}

} // namespace Media
