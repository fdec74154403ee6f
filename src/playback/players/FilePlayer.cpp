/*
 * Turns transport commands for a file into speeds and absolute timecodes for the widget, which
 * does the playing. No play state is stored: state() works it out from the widget and the input
 * whenever asked. A derived player sets the frame range and rate, and exchanges inputs while the
 * widget is detached. Single pictures are read apart from playback, by a temporary second reader
 * in the background, and are answered by signal.
 */
#include "playback/players/FilePlayer.h"
#include "LibraryLogging.h"

#include "playback/inputs/MediaInput.h"
#include "playback/players/StateChangeEvent.h"
#include "util/thread/BackgroundCall.h"

#include <QDebug>

#include <memory>

FilePlayer::FilePlayer(MediaPlayerWidget *widget, QObject *parent)
    : ControlInterface(widget, parent)
{
}

FilePlayer::~FilePlayer()
{
    qCDebug(lcLibrary) << "FilePlayer DTOR";
}

PreviewInterface::State FilePlayer::state() const
{
    if (!isPlaying())
        return haveInput() ? Stopped : Invalid;
    // Speed 2 is fast forwarding, -1 rewinding, and 0.5 still counts as playing.
    const double now = speed();
    if (now > 1.0)
        return FastForwarding;
    if (now < 0.0)
        return Rewinding;
    return Playing;
}

// Gives up a background opening and hands its input, if there is one yet, to the caller, who then
// owns it. Flag and pointer change under one lock, so the other side cannot see one without the
// other.
MediaInput *FilePlayer::endOpening(BackgroundOpening &opening)
{
    if (widget())
        widget()->unsetCursor();
    MediaInput *input = nullptr;
    QMutexLocker lock(&opening.mutex);
    opening.abandoned = true;
    std::swap(input, opening.input);
    return input;
}

void FilePlayer::swapInput(MediaInput *input)
{
    MediaPlayerWidget *shown = widget();
    // The input may be deleted below, so the player thread has to let go of this control first. A
    // widget that shows another control is left alone, both here and at the end.
    const bool attached = shown && shown->controlInterface() == this;
    if (attached)
        shown->setControlInterface(nullptr);
    setInputWithoutDelayFilter(input);
    if (attached)
        shown->setControlInterface(this);
}

bool FilePlayer::isPlaying() const
{
    return widget() && widget()->isPlaying();
}

double FilePlayer::speed() const
{
    return widget() ? widget()->speed() : 0.0;
}

Media::FrameRate FilePlayer::frameRate() const
{
    return m_frameRate;
}

bool FilePlayer::isIngest() const
{
    return false;
}

void FilePlayer::toStart()
{
    if (!haveInput())
        return;
    // An in point outside the clip is ignored: with frames 100 to 149 and an in point of 0, the
    // jump goes to 100.
    const qint64 target = inFrame() < startFrame() || inFrame() > endFrame() ? startFrame() : inFrame();
    jumpTo(target);
}

void FilePlayer::toEnd()
{
    if (!haveInput())
        return;
    const qint64 target = outFrame() < startFrame() || outFrame() > endFrame() ? endFrame() : outFrame();
    jumpTo(target);
}

void FilePlayer::rewind()
{
    if (!haveInput() || !widget())
        return;
    const int now = widgetSpeed();
    // Repeated calls give -1, -2, -4, -8 and then -2 again; this initial value is the wrap. From
    // standstill or forward play it starts at -1.
    int next = -2;
    if (now >= 0)
        next = -1;
    else if (now >= -4)
        next = 2 * now;
    widget()->setSpeed(next);
}

void FilePlayer::forward()
{
    if (!haveInput() || !widget())
        return;
    const int now = widgetSpeed();
    // Repeated calls give 2, 4, 8 and then 2 again. Normal speed, standstill and rewinding all go
    // to 2.
    widget()->setSpeed(now < 2 || now == 8 ? 2 : 2 * now);
}

void FilePlayer::framesBack(int n)
{
    if (!haveInput())
        return;
    // Counted from the picture shown and held at the clip's start: 10 back from 105 in a clip
    // starting at 100 gives 100.
    jumpTo(qMax(startFrame(), currentFrame() - n));
}

void FilePlayer::framesForward(int n)
{
    if (!haveInput())
        return;
    jumpTo(qMin(currentFrame() + n, endFrame()));
}

void FilePlayer::stop()
{
    if (widget())
        widget()->stopLoop();
}

void FilePlayer::play()
{
    if (haveInput() && widget())
        widget()->setSpeed(1);
}

void FilePlayer::shuttle(double speed)
{
    if (widget())
        widget()->setSpeed(speed);
}

void FilePlayer::jog(int speed)
{
    if (widget())
        widget()->setSpeed(speed);
}

void FilePlayer::seek(const Media::Timecode &time)
{
    // Unlike jumpTo(), this does not suspend playback.
    if (widget())
        widget()->setCurrentTimecode(time);
}

void FilePlayer::reset()
{
    ControlInterface::reset();
    // The rate belongs to the input just dropped; without this, frameRate() would go on reporting
    // it.
    m_frameRate = Media::FrameRate();
}

void FilePlayer::readPicture(const Media::Timecode &time)
{
    // Failures are answered too, with a null image and the time asked for. This answer is emitted
    // before the call returns, so connect to pictureRead() first.
    if (time.isNull() || !haveInput()) {
        emit pictureRead(time, QImage());
        return;
    }
    readInputPicture(input(), time.totalFrames() - startFrame(), time);
}

void FilePlayer::readInputPicture(const FrameInput *source, qint64 position, const Media::Timecode &time)
{
    const auto *media = dynamic_cast<const MediaInput *>(source);
    // The cast gives null for a null source or another kind of input. The bound also makes the
    // narrowing to int below lossless.
    if (!media || position < 0 || position >= media->frameCount()) {
        emit pictureRead(time, QImage());
        return;
    }
    // Copied out now, because the input may be replaced or deleted while the background work runs.
    const QUrl url = media->mediaUrl();
    const bool proxy = media->isProxy();
    const int at = int(position);
    Thread::readPictureInBackground(
        this,
        [url, proxy, at] {
            // The player thread reads the input itself: this reader is another on the same bytes
            // (a proxy's come through the block cache), made, read and dropped here.
            const std::unique_ptr<MediaInput> reader(
                proxy ? MediaInput::createProxyInput(url) : MediaInput::createLocalInput(url, {}));
            if (!reader->init() || !reader->seek(at))
                return QImage();
            const Media::Picture picture = reader->getFrame().picture();
            if (picture.isNull())
                return QImage();
            QImage image = picture.convertDisplayToQImage();
            // As the display shows it: at its own aspect ratio.
            const Media::AspectRatio ratio = picture.displayAspectRatio();
            if (!image.isNull() && ratio.isValid()) {
                // The height stays and the width follows: a display ratio of 16:9 at height 576
                // gives 1024. Other ratios multiply the width, so 720 at 16:15 gives 768.
                const int width = ratio.type() == Media::AspectRatio::Display ? qRound(image.height() * ratio.ratio())
                                                                              : qRound(image.width() * ratio.ratio());
                if (width > 0 && width != image.width())
                    image = image.scaled(width, image.height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            }
            return image;
        },
        [this, time](const QImage &image) { emit pictureRead(time, image); });
}

void FilePlayer::customEvent(QEvent *event)
{
    if (event->type() != StateChangeEvent::eventType)
        return;
    // The input learns the new speed before listeners hear of the state. Both are read from the
    // widget now, not from the event.
    setInputSpeed(speed());
    emit stateChanged(state());
}

void FilePlayer::setRange(qint64 first, qint64 duration, const Media::FrameRate &rate)
{
    // Duration and start come first because endFrame() needs both: start 90000 and 250 frames put
    // the out point at 90249.
    setDuration(duration);
    setStartFrame(first);
    m_frameRate = rate;
    setInFrame(first);
    setOutFrame(endFrame());
}

// Takes an absolute frame and relies on the rate from setRange(). Playback is suspended before the
// new time is set.
void FilePlayer::jumpTo(qint64 frame)
{
    if (!widget())
        return;
    widget()->setPlaybackSuspended(true);
    widget()->setCurrentTimecode(Media::Timecode::fromFrameCount(frame, m_frameRate));
}

int FilePlayer::widgetSpeed() const
{
    // Drops the fraction towards zero, so -0.5 counts as standstill in rewind() and 1.5 as normal
    // speed in forward().
    return int(speed());
}
