/*
 * Paints black cards, with or without words, and plays them as a still input over m_period.
 * setClip and setSize each reset the player, install a new ImageInput and then apply the period,
 * while setPeriod changes the range alone.
 */
#include "playback/players/ImagePlayer.h"
#include "LibraryLogging.h"

#include "model/assets/Thumbnail.h"
#include "playback/inputs/ImageInput.h"
#include "records/assets/VideoEssenceData.h"

#include <QDebug>
#include <QPainter>

ImagePlayer::ImagePlayer(MediaPlayerWidget *widget, QObject *parent)
    : FilePlayer(widget, parent)
{
}

ImagePlayer::~ImagePlayer()
{
    qCDebug(lcLibrary) << "ImagePlayer DTOR";
}

QImage ImagePlayer::placeholder(const Media::FrameSize &size)
{
    const int divisor = size.width() < 1440 ? 2 : 4;
    // 1920x1080 gives 480x270 and 1280x720 gives 640x360. A zero or negative side gives a null
    // image, which is returned unpainted.
    QImage image(qMax(0, size.width() / divisor), qMax(0, size.height() / divisor), QImage::Format_RGB32);
    if (!image.isNull()) {
        QPainter painter(&image);
        painter.fillRect(image.rect(), Qt::black);
    }
    return image;
}

QString ImagePlayer::text(Words words)
{
    switch (words) {
    case Words::Opening:
        return tr("Opening...");
    case Words::ProxyUnreadable:
        return tr("The proxy file could not be opened\nTrying again...");
    case Words::MediaUnreadable:
        return tr("The media file could not be opened");
    case Words::NoProxy:
        break;
    }
    return tr("No proxy file");
}

// Needs a non-null clip; setClip checks that before it calls.
QImage ImagePlayer::placeholder(const Qorm::ClipPtr &clip, Words words)
{
    QImage image = placeholder(clip->videoEssenceData().frameSize());
    if (image.isNull())
        return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::white);
    // The recording bit wins over the words passed in, whatever other status bits are set.
    const bool capturing = clip->status() & MediaMetaData::Thumbnail::StatusRecording;
    painter.drawText(image.rect(), Qt::AlignCenter, capturing ? tr("Capture in progress") : text(words));
    return image;
}

void ImagePlayer::setClip(Qorm::ClipPtr clip)
{
    setClip(clip, Words::NoProxy);
}

void ImagePlayer::setClip(Qorm::ClipPtr clip, Words words)
{
    // Must come before the assignment, since reset() clears m_clip.
    reset();
    m_clip = clip;
    m_words = words;
    if (!clip || !clip->isValid()) {
        emit stateChanged(Invalid);
        return;
    }
    setInputWithoutDelayFilter(new ImageInput(placeholder(clip, words)));
    // Stored directly, because setPeriod would skip the range for a clip with the same times as
    // the one before.
    m_period = Media::TimecodePeriod(clip->timecodeStart(), clip->timecodeEnd());
    applyPeriod();
}

void ImagePlayer::setPeriod(Media::TimecodePeriod period)
{
    if (period == m_period)
        return;
    m_period = period;
    applyPeriod();
}

void ImagePlayer::setSize(Media::FrameSize size)
{
    if (size == m_size)
        return;
    reset();
    m_size = size;
    setInputWithoutDelayFilter(new ImageInput(placeholder(size)));
    applyPeriod();
}

// Period, size and words stay, which lets setSize lay its new picture over the time set earlier.
void ImagePlayer::reset()
{
    FilePlayer::reset();
    m_clip.reset();
}

void ImagePlayer::applyPeriod()
{
    const Media::Timecode start = m_period.start();
    setRange(start.totalFrames(), m_period.totalFrames(), start.frameRate());
}
