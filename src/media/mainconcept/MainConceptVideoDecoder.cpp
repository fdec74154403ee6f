/*
 * Runs the kit's decoder as a push-and-poll loop: feedDecoder() copies bytes in,
 * handleDecoderState() asks what they led to, and a finished picture goes through m_outFrame into
 * m_queue. frame() moves pictures on from there to m_current and then to m_spare, whose memory the
 * next copy may take over. initialize() has to come first, as the other kit calls go through
 * bufstream(), which throws without a stream. At the end of the data flush() draws out the
 * pictures the kit still holds, while notifySeeked() throws them away.
 */
#include "media/mainconcept/MainConceptVideoDecoder.h"
#include "LibraryLogging.h"

#include "media/codeckit/ParallelTasks.h"
#include "media/mainconcept/MainConceptBufStream.h"
#include "media/mainconcept/MainConceptFrame.h"
#include "media/pictures/Bands.h"
#include "media/pictures/ColorTable.h"
#include "media/pictures/OwnedPicture.h"
#include "media/pictures/utils/PictureUtils.h"
#include "util/core/QormError.h"

#include <QDebug>

#include <cstdlib>

namespace Media {

namespace {

const char *const SourceName = "mainconcept/MediaMainConceptVideoDecoder";

// Whether a copy of source made in owned comes out as the source's own clone would.
bool sameLayout(const OwnedPicture &owned, const Picture &source)
{
    // Source pictures with a palette do not qualify, so they take the clone path.
    const Picture &picture = owned.picture();
    return !picture.isNull() && picture.pixelPacking() == source.pixelPacking()
        && picture.dominance() == source.dominance() && picture.physicalDominance() == source.physicalDominance()
        && picture.geometry() == source.geometry() && source.palette().isEmpty();
}

} // namespace

MainConceptVideoDecoder::MainConceptVideoDecoder(const QString &name, const VideoEncoding &encoding)
    : VideoDecoder(encoding)
    , m_context(name, MainConceptContext::instanceText(this))
{
    // The kit's independent pieces of work (the bands of a "v210" packing) on the pictures'
    // thread pool.
    static const bool poolInstalled = (CodecKit::setTaskRunner(&Bands::runEach), true);
    // The static's initialiser installs the runner once per process, when the first decoder is
    // constructed; the variable has no other use.
    Q_UNUSED(poolInstalled);
}

MainConceptVideoDecoder::~MainConceptVideoDecoder()
{
    // The kit decoder goes before the context whose record it holds.
    m_current.reset();
    m_spare.reset();
    m_queue.clear();
    m_outFrame.reset();
    m_bufStream.reset();
}

int MainConceptVideoDecoder::initialize()
{
    CodecKit::bufstream *stream = openInVideoStream();
    if (!stream)
        Exceptions::throwError(
            QStringLiteral("MainConceptVideoDecoder: Failed to create video stream"), __LINE__, SourceName);
    // The old wrapper goes before the new one is made, but only after the new kit stream has
    // opened, so a failed opening leaves the old wrapper in place.
    m_bufStream.reset();
    m_bufStream.reset(new MainConceptBufStream(stream));
    m_bufStream->fullInit(decoderParseOptions());
    if (!preAllocateFrame())
        Exceptions::throwError(QStringLiteral("MainConceptVideoDecoder: Decoder failed to pre-allocate output frame"),
            __LINE__, SourceName);
    return needsPreload() ? 1 : 2;
}

bool MainConceptVideoDecoder::preAllocateFrame()
{
    // The default output is 8-bit planar 4:2:2, taken as progressive when the encoding names no
    // dominance. The old frame is freed first so that two full frames are not held at once.
    const VideoEncoding encoding = this->encoding();
    const Maybe<FrameFormat::Dominance> dominance = encoding.dominance();
    const Maybe<FrameFormat::PhysicalDominance> physical = encoding.physicalDominance();
    m_outFrame.reset();
    m_outFrame.reset(new MainConceptFrame(FrameFormat::PackingYUV422P,
        dominance.isPresent() ? dominance.value() : FrameFormat::DominanceProgressive,
        physical.isPresent() ? physical.value() : FrameFormat::PhysicalDominanceUndefined, outGeometry(), BitDepth8,
        true, ColorTable()));
    return true;
}

// These options go to fullInit() both at opening and after a seek, so an override has to give an
// answer that suits both.
unsigned long MainConceptVideoDecoder::decoderParseOptions() const
{
    return 0;
}

void MainConceptVideoDecoder::cacheDecodedPicture(const MainConceptFrame &frame)
{
    // The picture handed out before the current one has expired: its block takes the copy, as a
    // new block of that size would come as fresh pages from the system, each one zeroed.
    if (m_spare && sameLayout(*m_spare, frame.picture())) {
        PictureUtils::copy(m_spare->picture(), frame.picture());
        // The move leaves m_spare null, so one block cannot be queued twice.
        m_queue.push_back(std::move(m_spare));
        return;
    }
    m_spare.reset();
    // A copy is needed because the kit writes the next picture into the same output frame.
    m_queue.push_back(frame.clone());
}

bool MainConceptVideoDecoder::needsPreload() const
{
    return false;
}

MainConceptBufStream &MainConceptVideoDecoder::bufstream() const
{
    if (!m_bufStream)
        Exceptions::throwAssertion(__LINE__, SourceName);
    return *m_bufStream;
}

FrameGeometry MainConceptVideoDecoder::outGeometry() const
{
    const FrameGeometry geometry = encoding().geometry();
    const FrameSize size = geometry.fullSize();
    // Adds one line to an odd height: 1079 + 1 gives 1080, while 1080 + 0 stays 1080.
    return geometry.withFullSize(size.withHeight(size.height() + (size.height() & 1)));
}

bool MainConceptVideoDecoder::prepareOutputFrame()
{
    return m_outFrame != nullptr;
}

bool MainConceptVideoDecoder::fetchPicture()
{
    return m_outFrame && bufstream().getPic(*m_outFrame->frame()) == 0;
}

int MainConceptVideoDecoder::decodeSomeData(Mem::ConstSection data, int &consumed, int &errors)
{
    // Called for its check alone: an uninitialised decoder throws here even for empty data, which
    // feedDecoder() would answer with 1 before touching the stream.
    bufstream();
    return feedDecoder(data, consumed, errors);
}

int MainConceptVideoDecoder::feedDecoder(Mem::ConstSection data, int &consumed, int &errors)
{
    consumed = 0;
    errors = 0;
    const int size = data.size();
    if (size <= 0)
        return 1;
    MainConceptBufStream &stream = bufstream();
    // copyBytes() takes a non-const pointer, hence the cast.
    char *bytes = const_cast<char *>(data.constCharPtr());
    int result = 1;
    while (consumed < size) {
        const unsigned int taken = stream.copyBytes(bytes + consumed, size - consumed);
        if (taken == 0 || taken > unsigned(size - consumed)) {
            // A kit that takes nothing would hold the loop for ever: the rest counts as lost.
            qCWarning(lcLibrary).nospace().noquote() << m_context.name << "::feedDecoder: the decoder took " << taken
                                                     << " of " << size - consumed << " bytes; dropping them";
            consumed = size;
            ++errors;
            return 0;
        }
        consumed += int(taken);
        // The state is handled after each partial copy. If the kit takes 600 and then 400 bytes of
        // a 1000-byte packet, this runs twice, and an error in the first step shows only in
        // errors, since result keeps the last step's status.
        result = handleDecoderState();
        if (result == 0)
            ++errors;
    }
    return result;
}

// Polls until the kit answers 0 or something decisive happens. An error ends the poll before any
// picture is fetched, and one queued picture ends it too, so a call queues at most one.
int MainConceptVideoDecoder::handleDecoderState()
{
    MainConceptBufStream &stream = bufstream();
    unsigned int state = stream.getCleanParseState();
    while (state != 0) {
        if (state & CodecKit::PIC_ERROR_FLAG) {
            qCWarning(lcLibrary)
                << "MainConceptVideoDecoder::handleDecoderState Decoding error, the stream might have errors";
            return 0;
        }
        const unsigned int ready = CodecKit::PIC_DECODED_FLAG | CodecKit::PIC_FULL_FLAG | CodecKit::PIC_VALID_FLAG;
        // All three flags must be set together. If the fetch fails, for instance because there is
        // no output frame yet, polling simply goes on.
        if ((state & ready) == ready && fetchPicture()) {
            cacheDecodedPicture(*m_outFrame);
            return 2;
        }
        state = stream.getCleanParseState();
    }
    return 1;
}

bool MainConceptVideoDecoder::flush()
{
    MainConceptBufStream &stream = bufstream();
    int count = 0;
    for (;;) {
        const unsigned int more = stream.flush();
        // The fetch comes before the test of more, so a picture delivered by the last flush step
        // is still queued. prepareOutputFrame() runs first because fetchPicture() fails without a
        // frame.
        if (prepareOutputFrame() && fetchPicture()) {
            cacheDecodedPicture(*m_outFrame);
            ++count;
        }
        if (more == 0)
            break;
    }
    qCDebug(lcLibrary).noquote()
        << QStringLiteral("MainConceptVideoDecoder::flush Flushed a total of %1 pictures from the decoder").arg(count);
    return true;
}

bool MainConceptVideoDecoder::haveFrame() const
{
    return !m_queue.empty();
}

Picture MainConceptVideoDecoder::frame()
{
    if (!m_outFrame || m_queue.empty()) {
        qCWarning(lcLibrary) << "No valid frame available, returning empty picture";
        return Picture();
    }
    // The order of the moves matters: the current picture becomes the spare before the queue's
    // front replaces it. With A and B queued, the second call returns B and leaves A's block to be
    // overwritten by the next cached picture.
    m_spare = std::move(m_current);
    m_current = std::move(m_queue.front());
    m_queue.pop_front();
    return m_current->picture();
}

void MainConceptVideoDecoder::notifySeeked()
{
    MainConceptBufStream &stream = bufstream();
    qCDebug(lcLibrary) << "MainConceptVideoDecoder: decoder was notified about a seek";
    // Empties the kit without fetching, so pictures from before the seek are lost on purpose. The
    // queue and both held pictures go as well, which ends the validity of a picture handed out
    // earlier; the output frame is kept.
    while (stream.flush() != 0) { }
    stream.fullInit(decoderParseOptions());
    m_queue.clear();
    m_current.reset();
    m_spare.reset();
}

} // namespace Media

// The three functions must stay on one allocator, since a block from one is resized or freed by
// the others.
void *hevc_mmalloc(void *, size_t size)
{
    return std::malloc(size);
}

void hevc_mfree(void *, void *pointer)
{
    std::free(pointer);
}

void *hevc_mrealloc(void *, void *pointer, size_t size)
{
    return std::realloc(pointer, size);
}
