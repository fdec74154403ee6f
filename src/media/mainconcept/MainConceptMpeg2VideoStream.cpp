/*
 * Works out a video stream's timing and encoding, and learns its GOPs by watching units go by.
 * Frames and 27 MHz times are converted into each other with the frame rate and the start time.
 * When a GOP is asked for that isn't in m_gops, the stream starts a search through the container
 * and pumps; afterGotPacket records what passes. A search leaves the streams in search mode, so
 * reading can go on only after a seek, which returns them to produce mode.
 */
#include "media/mainconcept/MainConceptMpeg2VideoStream.h"
#include "LibraryLogging.h"

#include "media/core/FrameGeometry.h"
#include "media/mainconcept/MainConceptMpeg2Container.h"

#include <QDebug>

#include <algorithm>

namespace Media {

namespace {

constexpr long long TicksPerSecond = 27000000;
// The largest number of units dropFrames will skip to reach a frame; a longer way counts as a
// failed seek.
constexpr int DropLimit = 200;

} // namespace

MainConceptMpeg2VideoStream::MainConceptMpeg2VideoStream(MainConceptMpeg2Container *container, int streamIndex)
    : MainConceptMpeg2Stream(container, streamIndex)
{
}

bool MainConceptMpeg2VideoStream::init(const CodecKit::mp2dmux_stream_format_s &format)
{
    const auto *video = static_cast<const CodecKit::mp2dmux_video_format_s *>(format.format);
    if (!video)
        return false;
    m_startTime = format.startTime;
    if (!initTimings(format.duration, video->frameTime))
        return false;
    if (!initEncoding(format.mediaType))
        return false;
    // Comes after initEncoding, which replaces m_encoding as a whole and would wipe out the
    // geometry.
    m_encoding.setGeometry(FrameGeometry::simple(video->width, video->height), false);
    return true;
}

// The frame time comes in units of 100 ns and the duration in 27 MHz ticks; both are turned into
// nanoseconds. calcRate must go first, as it refuses a frame time of zero, by which the code below
// divides.
bool MainConceptMpeg2VideoStream::initTimings(long long duration, long long frameTime)
{
    const long long frameDuration = frameTime * 100;
    m_frameRate = calcRate(frameDuration);
    if (m_frameRate.numerator() == 0)
        return false;
    const long long durationNs = duration * 1000 / 27;
    if (durationNs % frameDuration != 0)
        qCWarning(lcLibrary) << "MainConceptMpeg2VideoStream: frame time" << frameDuration
                             << "doesn't exactly divide duration" << durationNs;
    // Half a frame is added so that the division rounds to the nearest count. With a frame time of
    // 333667 and 9009000 ticks, 333666666 ns over 33366700 ns would be cut down to 9; with the
    // half frame it gives 10.
    const long long count = (durationNs + frameTime * 50) / frameDuration;
    if (count <= 0) {
        qCWarning(lcLibrary) << "MainConceptMpeg2VideoStream: didn't get a frame count";
        return false;
    }
    m_frameCount = int(std::min<long long>(count, 0x7fffffff));
    return true;
}

// Turns a frame duration into one of eight exact rates. A duration of 40000000 ns gives 25
// directly, while 33366700 ns gives 10000000/333667, a rounded value that the table maps to
// 30000/1001. Any other rate is refused with an empty Rational.
Rational MainConceptMpeg2VideoStream::calcRate(long long frameDuration)
{
    if (frameDuration > 1000000000LL) {
        qCWarning(lcLibrary) << "MainConceptMpeg2VideoStream: frame time too big" << frameDuration;
        return Rational();
    }
    if (frameDuration <= 0) {
        qCWarning(lcLibrary) << "MainConceptMpeg2VideoStream: can't handle frame rate" << Rational();
        return Rational();
    }
    Rational rate = Rational::make64(1000000000LL, frameDuration);
    static const struct
    {
        Rational from;
        Rational to;
    } replacements[] = {
        {Rational(1199, 50, true), Rational(24000, 1001, false)},
        {Rational(2997, 125, true), Rational(24000, 1001, false)},
        {Rational(2997, 100, true), Rational(30000, 1001, false)},
        {Rational(5994, 100, true), Rational(60000, 1001, false)},
        {Rational(10000000, 166833, true), Rational(60000, 1001, false)},
        {Rational(10000000, 333667, true), Rational(30000, 1001, false)},
        {Rational(10000000, 417083, true), Rational(24000, 1001, false)},
        {Rational(10000000, 417188, true), Rational(24000, 1001, false)},
        {Rational(10000000, 166667, true), Rational(60)},
        {Rational(10000000, 333333, true), Rational(30)},
        {Rational(10000000, 416667, true), Rational(24)},
    };
    // The table's fractions are reduced as the rate is, or 5994/100 and 10000000/417188 would
    // never match.
    for (const auto &replacement : replacements) {
        if (rate == replacement.from) {
            rate = replacement.to;
            break;
        }
    }
    static const Rational valid[] = {Rational(24000, 1001, false), Rational(24), Rational(25),
        Rational(30000, 1001, false), Rational(30), Rational(50), Rational(60000, 1001, false), Rational(60)};
    for (const Rational &candidate : valid) {
        if (rate == candidate)
            return rate;
    }
    qCWarning(lcLibrary) << "MainConceptMpeg2VideoStream: can't handle frame rate" << rate;
    return Rational();
}

bool MainConceptMpeg2VideoStream::initEncoding(CodecKit::mcmediatypes type)
{
    switch (type) {
    case CodecKit::mctMPEG1V:
        m_encoding = VideoEncoding::mpeg1();
        return true;
    case CodecKit::mctMPEG2V:
        m_encoding = VideoEncoding::miscMpeg2();
        return true;
    case CodecKit::mctH264:
        m_encoding = VideoEncoding::h264();
        return true;
    case CodecKit::mctHEVC:
        m_encoding = VideoEncoding::hevc();
        return true;
    default:
        qCWarning(lcLibrary) << "MainConceptMpeg2VideoStream: unexpected encoding";
        return false;
    }
}

long long MainConceptMpeg2VideoStream::frameTime27MHz() const
{
    if (m_frameRate.numerator() <= 0)
        return 0;
    return TicksPerSecond * m_frameRate.denominator() / m_frameRate.numerator();
}

// At 25 frames per second a frame lasts 1080000 ticks, so frame 12 of a stream starting at 0 is
// asked for at 12959000. Frame 0 gets no such shift, as nothing lies before the start.
long long MainConceptMpeg2VideoStream::pts27MHzFromFrameIndex(int frame) const
{
    const long long time = frame * frameTime27MHz() + m_startTime;
    // Asked for slightly early, so that rounding in the stream never lands on the next frame.
    return frame > 0 ? time - 1000 : time;
}

// Rounds to the nearest frame, which undoes the early shift: at 25 frames per second, 12959000
// plus half a frame, divided by 1080000, is 12 again.
int MainConceptMpeg2VideoStream::frameIndexFrom27MHz(long long time) const
{
    const long long frameTime = frameTime27MHz();
    if (frameTime <= 0)
        return 0;
    return int((time + frameTime / 2 - m_startTime) / frameTime);
}

// Builds GOPs from units in the order they arrive. A key unit closes the open GOP and starts the
// next; later units only widen its range. Positions 2, 0, 1, 5, 3, 4 with the key first give a GOP
// from 0 to 5 whose key is at 2.
void MainConceptMpeg2VideoStream::afterGotPacket(long long timeStamp, bool keyFrame)
{
    const int position = frameIndexFrom27MHz(timeStamp);
    if (keyFrame) {
        if (m_gopOpen)
            m_gops.insert(m_gop.firstPos, m_gop);
        m_gopOpen = true;
        m_gop = Gop {true, position, position, position};
    } else if (m_gopOpen) {
        m_gop.firstPos = std::min(m_gop.firstPos, position);
        m_gop.lastPos = std::max(m_gop.lastPos, position);
    } else if (position == 0) {
        // Without a key before them, units count only from position 0 on, as a GOP marked as
        // having no key. Elsewhere they are the rest of a GOP whose beginning went unseen.
        m_gopOpen = true;
        m_gop = Gop {false, 0, 0, 0};
    }
    // Units earlier than the place the seek reached don't count towards the drop.
    if (state() == Search && m_dropping && timeStamp >= m_dropFrom)
        ++m_dropped;
}

void MainConceptMpeg2VideoStream::discardOpenGop()
{
    m_gopOpen = false;
    m_gop = Gop();
}

// A GOP is normally recorded when the next key arrives, which never happens for the last one. It
// is accepted only if it reaches the final frame: of 250 frames, it must include 249.
void MainConceptMpeg2VideoStream::maybeAddLastGop()
{
    if (m_gopOpen && m_gop.lastPos >= m_frameCount - 1)
        m_gops.insert(m_gop.firstPos, m_gop);
}

const MainConceptMpeg2VideoStream::Gop *MainConceptMpeg2VideoStream::coveringGop(int frame) const
{
    // Finds the last GOP that starts at or before the frame, then checks its end. With GOPs 0 to
    // 11 and 24 to 35 known, frame 15 leads to the first, which ends too early, so the answer is
    // null.
    auto found = m_gops.upperBound(frame);
    if (found == m_gops.begin())
        return nullptr;
    --found;
    return found->lastPos >= frame ? &found.value() : nullptr;
}

// Seeks and pumps only if the GOP isn't known yet. On true, coveringGop(frame) is not null, which
// the callers rely on without testing. Once it has searched, the streams stay in search mode.
bool MainConceptMpeg2VideoStream::ensureHaveGopContaining(int frame)
{
    if (coveringGop(frame))
        return true;
    if (!container()->startSearch(pts27MHzFromFrameIndex(frame)))
        return false;
    while (!coveringGop(frame)) {
        if (!container()->pumpDemuxer()) {
            maybeAddLastGop();
            break;
        }
    }
    if (coveringGop(frame))
        return true;
    qCWarning(lcLibrary) << "MainConceptMpeg2Container: didn't get gop info for" << frame;
    return false;
}

// Gives the position of the key picture that a seek to the frame should aim at. A GOP without a
// key is accepted only for frame 0, where there is nothing earlier to start from.
Maybe<int> MainConceptMpeg2VideoStream::findSeekPosForPos(int frame)
{
    if (!ensureHaveGopContaining(frame))
        return Maybe<int>();
    const Gop *gop = coveringGop(frame);
    if (gop->key)
        return gop->keyPos;
    if (frame == 0)
        return 0;
    qCWarning(lcLibrary) << "MainConceptMpeg2VideoStream::seekPosForPos:"
                         << "partial gop but not at start";
    return Maybe<int>();
}

bool MainConceptMpeg2VideoStream::seek(int frame)
{
    const Maybe<int> position = findSeekPosForPos(frame);
    if (position.isPresent())
        return container()->doSeekForProduce(frame, pts27MHzFromFrameIndex(position.value()));
    // Even with no position found, the streams must leave search mode and empty their buffers, so
    // the seek is made to the frame itself and the failure still reported.
    container()->doSeekForProduce(frame, pts27MHzFromFrameIndex(frame));
    return false;
}

// Pumps past the units between the place reached and the frame. Reaching frame 10 on the way to 15
// means five units to drop; a count of 0 succeeds without pumping. The container must have put the
// stream in search mode first.
bool MainConceptMpeg2VideoStream::dropFrames(long long reachedTime, int frame)
{
    m_dropping = true;
    m_dropFrom = reachedTime;
    m_dropped = 0;
    const int from = frameIndexFrom27MHz(reachedTime);
    const int count = frame - from;
    bool result = true;
    if (count < 0 || count > DropLimit) {
        qCWarning(lcLibrary) << "MainConceptMpeg2VideoStream::dropFrames: bad drop from" << from << "to" << frame;
        result = false;
    } else {
        while (m_dropped < count) {
            if (!container()->pumpDemuxer()) {
                qCWarning(lcLibrary) << "MainConceptMpeg2VideoStream: failed before dropping" << count;
                result = false;
                break;
            }
        }
    }
    m_dropping = false;
    return result;
}

// Walks back to the nearest GOP whose key is not after the frame. If a GOP runs from 12 with its
// key at 14, frame 13 needs the GOP before it, so the walk goes on from 11.
Maybe<int> MainConceptMpeg2VideoStream::searchGopStartToDecode(int frame)
{
    for (int i = frame;; --i) {
        if (i < 0) {
            // The walk ran past the beginning: the frame comes before the first key, so the first
            // GOP is the answer if it has one.
            const Gop *first = coveringGop(0);
            if (first && first->key)
                return first->firstPos;
            return Maybe<int>();
        }
        if (!ensureHaveGopContaining(i))
            return Maybe<int>();
        const Gop *gop = coveringGop(i);
        if (gop->key && gop->keyPos <= frame)
            return gop->firstPos;
        // Every frame of this GOP answers alike.
        i = std::min(i, gop->firstPos);
    }
}

// Walks forward to the first GOP with a key that starts no earlier than the frame. With GOPs 0 to
// 11 and 12 to 23, frame 5 gives 12 and so does 12 itself; with none left the answer is the frame
// count.
int MainConceptMpeg2VideoStream::searchGopStartAtOrAfter(int frame)
{
    for (int i = frame; i < m_frameCount; ++i) {
        if (!ensureHaveGopContaining(i))
            return 0;
        const Gop *gop = coveringGop(i);
        if (gop->key && gop->firstPos >= frame)
            return gop->firstPos;
        // Every frame of this GOP answers alike.
        i = std::max(i, gop->lastPos);
    }
    return m_frameCount;
}

// The search may move the demultiplexer and end produce mode, so the packet position is noted
// before it and sought again afterwards. A stream already in search mode has no such position to
// return to and is left as the search leaves it.
Maybe<int> MainConceptMpeg2VideoStream::gopStartToDecode(int frame)
{
    if (state() == Search)
        return searchGopStartToDecode(frame);
    const int position = mcPacketPos();
    const Maybe<int> start = searchGopStartToDecode(frame);
    seek(position);
    return start;
}

int MainConceptMpeg2VideoStream::gopStartAtOrAfter(int frame)
{
    if (state() == Search)
        return searchGopStartAtOrAfter(frame);
    // Has to be read before the search, whose seeks move the shared demultiplexer.
    const int position = mcPacketPos();
    const int start = searchGopStartAtOrAfter(frame);
    seek(position);
    return start;
}

// Ends at frame 0 with empty buffers and in produce mode. The first seek is held to the last
// frame: at 25 frames per second, a stream of 250 frames goes to 25 and then 0, one of 10 frames
// to 9 and then 0.
void MainConceptMpeg2VideoStream::resetState()
{
    seek(std::min(m_frameRate.numerator(), m_frameCount - 1));
    seek(0);
}

} // namespace Media
