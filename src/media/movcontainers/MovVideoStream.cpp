/*
 * Delivers a video track's frames in the form a decoder takes and answers for its encoding, rates
 * and frame positions. init() first settles m_encoding, reading the first frame where the track's
 * description is not enough, and then chooses the packet transformer by it: byte stream rewriting
 * for H.264 and HEVC, the null transformer for the rest. Later reads go through MovStream, which
 * asks here for each frame's section and passes the packet to that transformer. init() must
 * therefore succeed before frames of those two codecs are read.
 */
#include "media/movcontainers/MovVideoStream.h"

#include "media/codeckit/Vc3Header.h"
#include "media/core/FourCC.h"
#include "media/core/FrameGeometry.h"
#include "media/decoders/Mpeg2.h"
#include "media/mov/MovEncoding.h"
#include "media/mov/VideoTrack.h"
#include "media/movcontainers/MovAvcToH264ByteStream.h"
#include "media/movcontainers/MovHevcToH265ByteStream.h"
#include "media/readers/Packet.h"

#include "LibraryLogging.h"

#include <cmath>
#include <limits>

namespace Media {

namespace {

// A rate as a fraction, or 0/1 when its terms do not fit.
Rational fraction(double numerator, int denominator)
{
    // Converting a double outside the range of int is undefined, so such values, infinities and
    // NaN are turned away before the cast.
    if (!std::isfinite(numerator) || numerator < 0 || numerator > std::numeric_limits<int>::max())
        return Rational(0, 1, false);
    return Rational(int(numerator), denominator, true);
}

bool isWholeDuration(double duration)
{
    // The upper bound lets callers cast the duration to int: 1001.0 passes, 1001.5 does not.
    return std::ceil(duration) == duration && duration <= std::numeric_limits<int>::max();
}

} // namespace

MovVideoStream::MovVideoStream(QIODevice *device, Mov::VideoTrack *track)
    : MovStream(device)
    , m_track(track)
    , m_transformer(new NullPacketTransformer)
{
}

MovVideoStream::~MovVideoStream() = default;

bool MovVideoStream::setPreferredBitDepth(BitDepth depth)
{
    m_preferredBitDepth = depth;
    return true;
}

bool MovVideoStream::init()
{
    // The order matters: the second step chooses the transformer by the m_encoding that the first
    // one sets.
    return initEncoding() && initCodecSpecific();
}

VideoEncoding MovVideoStream::findEncoding()
{
    const QByteArray code = m_track->fourcc();
    const FourCC fourcc(code.constData());
    // The mp4v code covers both MPEG-4 Part 2 and MPEG-2, so the profile has to decide before the
    // table is asked.
    if (fourcc == FourCC::MPEG4())
        return findEncodingInMp4v();
    // The table tells the DNxHR encodings apart only by an "ARES" resolution id; ffmpeg writes
    // none, and each frame's header names its own.
    if (fourcc == FourCC::DNXHR() && !m_track->hasResolutionId()) {
        // Null means that the header was unreadable or its compression id unknown. A warning has
        // then been given, and the table lookup below serves as the fallback.
        const VideoEncoding fromFrame = findDnxhrEncodingInFirstFrame();
        if (!fromFrame.isNull())
            return fromFrame;
    }
    return MovEncoding::find(
        fourcc, m_track->bitsPerSample(), m_track->frameSize(), frameRate(), m_track->version(), m_allowUnsafe);
}

QByteArray MovVideoStream::decoderConfiguration() const
{
    // H.264 and HEVC give an empty array here: their configuration goes to the transformer in
    // initCodecSpecific().
    if (m_encoding.type() != VideoEncoding::TypeMpeg4 || !m_track->esDescriptor())
        return QByteArray();
    return m_track->esDescriptor()->decoderSpecificInfo();
}

VideoEncoding MovVideoStream::findDnxhrEncodingInFirstFrame()
{
    const Binary::Section first = m_track->findFrame(0);
    const qint64 size = qMin<qint64>(first.size(), qint64(CodecKit::Vc3HeaderBytes));
    // Reads straight from the device, past the packet buffer and without moving the stream
    // position, so frame 0 is still the first one delivered. A frame shorter than the header is
    // read at its own size, which readVc3Header() is told.
    const std::unique_ptr<OwnedPacket> packet(
        first.isNull() ? nullptr : readFromDevice(Binary::Section(first.start(), size)));
    CodecKit::Vc3Header header;
    const Mem::ConstSection bytes = packet ? packet->data() : Mem::ConstSection();
    if (!packet || !CodecKit::readVc3Header(bytes.constUint8Ptr(), size_t(bytes.size()), &header)) {
        qCWarning(lcLibrary) << "Media::MovVideoStream: DNxHR without an ARES atom, and its first frame has no"
                             << "readable header: the encoding is the table's guess";
        return VideoEncoding();
    }
    const VideoEncoding found = VideoEncoding::dnxhrForCompressionId(int(header.compressionId), int(header.bitDepth));
    if (found.isNull())
        qCWarning(lcLibrary) << "Media::MovVideoStream: DNxHR frame of unknown compression id" << header.compressionId
                             << "at" << header.bitDepth << "bits - the encoding is the table's guess";
    return found;
}

VideoEncoding MovVideoStream::findEncodingInMp4v()
{
    const Maybe<quint8> profile = m_track->mpeg4ObjectProfileIndication();
    if (!profile) {
        qCWarning(lcLibrary) << "Media::MovEncoding: no profile for mp4v";
        return VideoEncoding();
    }
    const int value = profile.value();
    // MPEG-4 Part 2; then MPEG-2 video, Simple to High profile.
    if (value >= 0x20 && value <= 0x23)
        return findMpeg4Part2Encoding();
    if (value >= 0x60 && value <= 0x64)
        return findXdcamExEncoding();
    qCWarning(lcLibrary) << "Media::MovEncoding: don't know profile" << value;
    return VideoEncoding();
}

VideoEncoding MovVideoStream::findMpeg4Part2Encoding()
{
    if (m_allowUnsafe)
        return VideoEncoding::mpeg4();
    qCWarning(lcLibrary) << "Media::MovEncoding: won't do arbitrary mpeg4 part 2";
    return VideoEncoding();
}

// Tells the XDCAM variants apart by the track's size and by whether the first picture is
// progressive, since the profile alone does not name one.
VideoEncoding MovVideoStream::findXdcamExEncoding()
{
    const FrameSize size(m_track->width(), m_track->height());
    // The first picture stays buffered for the decoder.
    const Mem::ConstSection first = getData();
    if (first.size() <= 0)
        return VideoEncoding();
    const Mpeg2 picture(first);
    if (!picture.isValid())
        return VideoEncoding();
    // Only the progressive flag is asked: an interlaced picture counts as top field first whatever
    // its own field order.
    const FrameFormat::Dominance dominance
        = picture.isProgressive() ? FrameFormat::DominanceProgressive : FrameFormat::DominanceTopFieldFirst;
    const VideoEncoding candidates[] = {VideoEncoding::xdcamHdExSpCbr1080i(), VideoEncoding::xdcamHdExSpCbr1080p(),
        VideoEncoding::xdcamExHqVbr1080i(), VideoEncoding::xdcamExHqVbr1080p(), VideoEncoding::xdcamExHqVbr720p()};
    // The first match wins, so the order of the list decides between candidates of equal size and
    // dominance.
    for (const VideoEncoding &candidate : candidates) {
        if (candidate.encodedSize() == size && candidate.dominance() == Maybe<FrameFormat::Dominance>(dominance))
            return candidate;
    }
    qCWarning(lcLibrary) << "MovEncoding: no mpeg2 encoding known for" << size << dominance;
    return VideoEncoding();
}

bool MovVideoStream::initEncoding()
{
    VideoEncoding encoding = findEncoding();
    if (encoding.isNull())
        return false;
    const FrameSize trackSize(m_track->width(), m_track->height());
    // The track's size only fills a gap. A complete encoding keeps its own geometry, and a
    // difference is merely logged.
    if (!encoding.isComplete())
        encoding.setGeometry(FrameGeometry::simple(trackSize), false);
    else if (encoding.encodedSize() != trackSize)
        qCWarning(lcLibrary) << "Media::MovVideoStream: encoding size" << encoding.encodedSize()
                             << "doesn't match size from track" << trackSize;

    const Maybe<FrameFormat::Dominance> temporal = m_track->temporalDominance();
    const Maybe<FrameFormat::PhysicalDominance> physical = m_track->physicalDominance();
    // Dominance follows the same rule: the encoding's own value stands, and the track's is used
    // when there is none. The physical dominance is taken over only together with the temporal
    // one.
    if (encoding.dominance() && temporal) {
        if (encoding.dominance().value() != temporal.value())
            qCWarning(lcLibrary) << "Media::MovVideoStream: encoding dominance" << encoding.dominance().value()
                                 << "doesn't match dominance from track" << temporal.value();
    } else if (temporal) {
        encoding.setDominance(temporal.value(), false);
        if (physical)
            encoding.setPhysicalDominance(physical.value(), false);
    }
    // A depth of 8 counts as no preference and leaves the encoding as it was found.
    if (m_preferredBitDepth != BitDepth8)
        encoding.setPreferredBitDepth(m_preferredBitDepth);
    const Maybe<FrameFormat::Orientation> orientation = m_track->getOrientation();
    if (orientation)
        encoding.setOrientation(orientation.value());
    m_encoding = encoding;
    return true;
}

bool MovVideoStream::initCodecSpecific()
{
    // Held locally until its init() accepts the record, so a failure leaves the previous
    // transformer in place.
    std::unique_ptr<MovAtomToByteStream> transformer;
    const QByteArray config = m_track->decoderSpecificConfig();
    if (m_encoding.type() == VideoEncoding::TypeH264) {
        // The record gives the size of the NAL unit lengths and the parameter sets; without it the
        // samples cannot be split into units.
        if (config.isEmpty()) {
            qCWarning(lcLibrary) << "MovVideoStream: h264/avc with no avcC data";
            return false;
        }
        transformer.reset(new MovAvcToH264ByteStream);
    } else if (m_encoding.type() == VideoEncoding::TypeHEVC) {
        if (config.isEmpty()) {
            qCWarning(lcLibrary) << "MovVideoStream: hevc/h265 with no hvcC data";
            return false;
        }
        transformer.reset(new MovHevcToH265ByteStream);
    } else {
        // The null transformer from the constructor stays in use.
        return true;
    }
    if (!transformer->init(config))
        return false;
    m_transformer = std::move(transformer);
    return true;
}

ColorTable MovVideoStream::colorTable() const
{
    return m_track->colorTable();
}

int MovVideoStream::displayDelta(int frame) const
{
    return m_track->haveDisplayDeltas() ? int(m_track->displayDelta(frame)) : 0;
}

Binary::Section MovVideoStream::movFindMoreData(int &count)
{
    const Binary::Section frame = m_track->findFrame(int(movPos()));
    count = frame.isNull() ? 0 : 1;
    return frame;
}

qint64 MovVideoStream::movSampleCount() const
{
    return m_track->frameCount();
}

AbstractPacket *MovVideoStream::movTransformPacket(OwnedPacket *packet) const
{
    // MovStream advances the position only after this call, so movPos() is still the index of this
    // packet's frame. The HEVC transformer relies on that to recognise sample 0.
    return m_transformer->transform(int(movPos()), packet);
}

FrameRate MovVideoStream::frameRate() const
{
    const double duration = m_track->frameDuration();
    const int timescale = m_track->timescale();
    // Written as a negated comparison so that a NaN duration fails as well.
    if (!(duration > 0) || !std::isfinite(duration) || timescale <= 0)
        return FrameRate();
    Rational rate;
    // A whole duration gives an exact fraction: timescale 24000 and duration 1001 make 24000/1001.
    // Otherwise the rate comes from the track's fps() and is matched by range, so 23.976 gives the
    // same fraction.
    if (isWholeDuration(duration)) {
        rate = standardizeFps(Rational(timescale, int(duration), true));
    } else {
        const double fps = m_track->fps();
        if (!(fps > 0) || !std::isfinite(fps))
            return FrameRate();
        rate = standardizeFps(fps);
    }
    return FrameRate(rate.numerator(), rate.denominator(), false);
}

FrameRate MovVideoStream::frameRate(const int &frame) const
{
    return m_track->frameRate(frame);
}

FrameRate MovVideoStream::avgFrameRate()
{
    const double duration = m_track->frameDuration();
    const int timescale = m_track->timescale();
    if (!(duration > 0) || !std::isfinite(duration) || timescale <= 0)
        return FrameRate();
    Rational rate;
    if (isWholeDuration(duration)) {
        rate = Rational(timescale, int(duration), true);
    } else {
        const double fps = m_track->fps();
        if (!(fps > 0) || !std::isfinite(fps))
            return FrameRate();
        // Unlike frameRate(), this does not snap by range: 12.5 becomes 12500/1000, and only the
        // exact fractions in the Rational overload are replaced. A value of 29.98 thus stays in
        // thousandths here, while frameRate() makes it 30000/1001.
        const int m = multiple(fps);
        rate = fraction(fps * m, m);
    }
    rate = standardizeFps(rate);
    return FrameRate(rate.numerator(), rate.denominator(), false);
}

bool MovVideoStream::vfr() const
{
    return m_track->isVFR();
}

long long MovVideoStream::getFramePosInUnits(int frame)
{
    if (vfr())
        return m_track->getFramePosInUnits(frame);
    // At a fixed rate a frame lasts as many units as the denominator: at 30000/1001 frame 10
    // starts at unit 10010. The cast comes before the product, so large frame numbers do not
    // overflow an int.
    return (long long)frame * frameRate().denominator();
}

int MovVideoStream::getFramePosFromUnit(long long units)
{
    if (vfr())
        return m_track->getFramePosFromUnit(units);
    const int denominator = frameRate().denominator();
    // An unknown rate may bring a denominator that cannot be divided by; the answer is then frame
    // 0.
    if (denominator <= 0)
        return 0;
    // Any unit within a frame gives that frame: 10500 / 1001 is 10. The division rounds towards
    // zero, so -500 also gives frame 0.
    const long long frame = units / denominator;
    return int(qBound<long long>(std::numeric_limits<int>::min(), frame, std::numeric_limits<int>::max()));
}

Maybe<int> MovVideoStream::gopStartToDecode(int frame, bool assumeLongGop)
{
    if (!m_track->haveSyncInfo()) {
        // With no sync samples to go by, decoding starts a fixed span earlier, or at frame 0 when
        // the span would reach before it.
        if (assumeLongGop)
            return frame > LongGopSpan ? frame - LongGopSpan : 0;
        // Every frame of a track without sync samples is one.
        if (frame >= 0)
            return frame;
    } else if (frame >= 0) {
        // Going back from the frame, a sync sample ends the search at once, a partial sync
        // sample the second time one is met.
        const Maybe<int> sync = m_track->syncFrameAtOrBefore(frame, 2);
        const Maybe<int> firstPartial = m_track->syncFrameAtOrBefore(frame, 1);
        // The second search starts one frame before the first hit, or it would find the same
        // sample again. A first hit at frame 0 has nothing before it.
        const Maybe<int> secondPartial = firstPartial && firstPartial.value() > 0
            ? m_track->syncFrameAtOrBefore(firstPartial.value() - 1, 1)
            : Maybe<int>();
        // The later of the two starts wins, as it leaves fewer frames to decode. For frame 30 with
        // a sync sample at 0 and partial ones at 12 and 24, the answer is 12; with a sync sample
        // at 20 it is 20. A single partial sample with no sync sample gives no start.
        if (sync && (!secondPartial || sync.value() > secondPartial.value()))
            return sync;
        if (secondPartial)
            return secondPartial;
    }
    qCWarning(lcLibrary) << "MovContainer: didn't find a sync sample before" << frame;
    return Maybe<int>();
}

int MovVideoStream::gopStartAtOrAfter(int frame)
{
    // Every frame counts as a start then, so the number comes back without a range check.
    if (!m_track->haveSyncInfo())
        return frame;
    const int count = frameCount();
    // The frame count is the answer for "no further start", so asking at the end is not worth a
    // warning. A frame past the end is warned about and returned unchanged.
    if (frame == count)
        return count;
    if (frame < count) {
        const Maybe<int> found = m_track->anySyncFrameAtOrAfter(frame);
        return found ? found.value() : count;
    }
    qCWarning(lcLibrary) << "MovContainer: didn't find a sync sample after" << frame;
    return frame;
}

int MovVideoStream::firstShownFrame(int frame) const
{
    if (frame < 0 || frame >= int(movSampleCount()) || !m_track->haveDisplayDeltas())
        return frame;
    // Frame 0's delta is taken off so that display positions count from it. With deltas 1, 3, 0, 0
    // the frames 0 to 3 are shown at 0, 3, 1 and 2.
    const qint64 shown = qint64(frame) + m_track->displayDelta(frame) - m_track->displayDelta(0);
    // Deltas come from the file, so the result is kept within the track's frames.
    return int(qBound<qint64>(0, shown, movSampleCount() - 1));
}

int MovVideoStream::multiple(double value) const
{
    // The factor keeps about five digits: 23.976 takes 1000 and 9.5 takes 10000. Below 10000 the
    // product stays under 100000, well within the int that fraction() needs.
    const double whole = std::trunc(value);
    if (whole < 10)
        return 10000;
    if (whole < 100)
        return 1000;
    if (whole < 1000)
        return 100;
    if (whole < 10000)
        return 10;
    return 1;
}

Rational MovVideoStream::standardizeFps(double fps) const
{
    // The ranges must come before the whole number test: 23.985 lies only 0.015 below 24 and would
    // otherwise become 24.
    if (fps > 23.95 && fps < 23.99)
        return Rational(24000, 1001, false);
    if (fps > 29.95 && fps < 29.99)
        return Rational(30000, 1001, false);
    if (fps > 59.92 && fps < 59.99)
        return Rational(60000, 1001, false);
    if (fps > 60.01 && fps < 60.09)
        return Rational(60000, 1000, true);
    const double below = fps - std::floor(fps);
    const double above = std::ceil(fps) - fps;
    // Rates within 0.02 of a whole number become that number: 25.01 and 24.99 both give 25/1. For
    // an exact whole both distances are 0, and rounding up leaves it as it is.
    if (qMin(below, above) < 0.02)
        return fraction(below < above ? std::floor(fps) : std::ceil(fps), 1);
    // What is left keeps its decimals, as 12.5 does in 12500/1000; digits beyond the factor are
    // cut off, not rounded.
    const int m = multiple(fps);
    return fraction(fps * m, m);
}

Rational MovVideoStream::standardizeFps(Rational rate) const
{
    // Fractions are matched exactly here, not by range: 1199/50 is 23.98 and 2997/125 is 23.976,
    // two decimal spellings of one rate. A fraction that is not listed, such as 25/1 or the 0/1 of
    // fraction(), comes back unchanged.
    if (rate == Rational(1199, 50, true) || rate == Rational(2997, 125, true))
        return Rational(24000, 1001, false);
    if (rate == Rational(2997, 100, true))
        return Rational(30000, 1001, false);
    // 90000/1501 is about 59.96, a 90 kHz frame duration rounded to whole ticks; 90000/1498 below
    // is about 60.08 and counts as 60.
    if (rate == Rational(5994, 100, true) || rate == Rational(90000, 1501, true))
        return Rational(60000, 1001, false);
    if (rate == Rational(90000, 1498, true))
        return Rational(60000, 1000, true);
    return rate;
}

} // namespace Media
