/*
 * Decodes one Motion-JPEG picture per decodeSomeData() call into a single picture that
 * initialize() allocates and later calls reuse. m_haveFrame links the calls: a successful decode
 * sets it, while frame(), a seek or the next decode clears it. A caller therefore has to fetch
 * each frame before passing in more data.
 */
#include "media/mainconcept/MainConceptMJPEGDecoder.h"
#include "LibraryLogging.h"

#include "media/codeckit/FrameLayout.h"
#include "media/codeckit/VideoDecoders.h"
#include "media/pictures/ColorTable.h"
#include "media/pictures/OwnedPicture.h"

#include <QDebug>

namespace Media {

MainConceptMJPEGDecoder::MainConceptMJPEGDecoder(const VideoEncoding &encoding)
    : VideoDecoder(encoding)
    , m_context(QStringLiteral("MainConceptMJPEGDecoder"), MainConceptContext::instanceText(this))
{
}

MainConceptMJPEGDecoder::~MainConceptMJPEGDecoder() = default;

int MainConceptMJPEGDecoder::initialize()
{
    const VideoEncoding encoding = this->encoding();
    const Maybe<FrameFormat::Dominance> dominance = encoding.dominance();
    const Maybe<FrameFormat::PhysicalDominance> physical = encoding.physicalDominance();
    m_picture.reset(new OwnedPicture(FrameFormat::PackingYUV422,
        dominance.isPresent() ? dominance.value() : FrameFormat::DominanceProgressive,
        physical.isPresent() ? physical.value() : FrameFormat::PhysicalDominanceUndefined, encoding.geometry(),
        ColorTable()));
    return 2;
}

int MainConceptMJPEGDecoder::decodeSomeData(Mem::ConstSection data, int &consumed, int &)
{
    // Cleared first, because the decode below writes over the picture that the flag announced.
    m_haveFrame = false;
    const FrameSize size = encoding().encodedSize();
    int result = -1;
    // Before initialize() there is no picture; result then stays -1 and the data is dropped as a
    // decode error.
    if (m_picture && !m_picture->picture().isNull()) {
        const Plane &plane = m_picture->picture().plane(0);
        // The size is clamped at 0 because a negative one would turn into a huge unsigned length:
        // -1 would become 4294967295.
        result = CodecKit::DecompressBuffer_MJPG(data.constUint8Ptr(), uint32_t(qMax(data.size(), 0)),
            plane.mem().uint8Ptr(), plane.fullBytesPerLine(), size.width(), size.height(), 0,
            CodecKit::makeFourcc("YUYV"), 0, nullptr);
    }
    // A picture that does not decode is dropped, so the reader goes on with the next.
    consumed = data.size();
    if (result == 1) {
        m_haveFrame = true;
        return 2;
    }
    qCWarning(lcLibrary) << "MainConceptMJPEGDecoder: decode error" << result;
    return 0;
}

bool MainConceptMJPEGDecoder::flush()
{
    // Pictures are decoded at once, so none are held back here.
    return true;
}

bool MainConceptMJPEGDecoder::haveFrame() const
{
    return m_haveFrame;
}

Picture MainConceptMJPEGDecoder::frame()
{
    // Fetching the frame clears the flag, so a decoded picture is announced only once.
    m_haveFrame = false;
    return m_picture ? m_picture->picture() : Picture();
}

void MainConceptMJPEGDecoder::notifySeeked()
{
    m_haveFrame = false;
}

} // namespace Media
