/*
 * Copies each packet unchanged into a single picture that initialize allocates, so initialize has
 * to run before decodeSomeData can deliver anything. A frame is announced only after a full copy,
 * and frame() hands it out once.
 */
#include "media/decoders/ImageSeqDecoder.h"
#include "LibraryLogging.h"

#include <QDebug>

namespace Media {

ImageSeqDecoder::ImageSeqDecoder(const VideoEncoding &encoding)
    : VideoDecoder(encoding)
{
}

ImageSeqDecoder::~ImageSeqDecoder() = default;

int ImageSeqDecoder::initialize()
{
    const VideoEncoding encoding = containerEncoding();
    m_picture = std::make_unique<OwnedPicture>(encoding.pixelPacking(),
        encoding.dominance() ? encoding.dominance().value() : FrameFormat::DominanceProgressive,
        encoding.physicalDominance() ? encoding.physicalDominance().value() : FrameFormat::PhysicalDominanceUndefined,
        encoding.geometry(), ColorTable());
    return 2;
}

int ImageSeqDecoder::decodeSomeData(Mem::ConstSection data, int &bytesUsed, int &)
{
    m_haveFrame = false;
    if (!m_picture)
        return 0;
    // Set ahead of the size check, so that a refused packet also counts as used.
    bytesUsed = data.size();
    const Mem::Section target = m_picture->mem();
    if (data.size() != target.size()) {
        // The picture would keep the previous image, which must not go out as a new frame.
        qCWarning(lcLibrary) << "ImageSeqDecoder: packet of" << data.size() << "bytes for a picture of"
                             << target.size();
        return 0;
    }
    target.setFrom(data);
    m_haveFrame = true;
    return 2;
}

Picture ImageSeqDecoder::frame()
{
    // Clears only the flag; the picture stays allocated and the next packet overwrites its
    // contents.
    m_haveFrame = false;
    return m_picture ? m_picture->picture() : Picture();
}

} // namespace Media
