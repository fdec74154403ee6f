#include "interchange/nle/FCPData.h"

#include "LibraryLogging.h"

#include "media/core/TimecodePeriod.h"

namespace NLE::FCP::InterchangeFormat {

namespace {

Media::Timecode framesBetween(const Media::Timecode &from, const Media::Timecode &to)
{
    const Media::TimecodePeriod period(from, to);
    return Media::Timecode::fromFrameCount(period.totalFrames(), period.frameRate());
}

Media::Timecode zeroAtOneFps()
{
    return Media::Timecode(Media::FrameRate(1, 1, false));
}

} // namespace

bool FCPClipData::isValid() const
{
    if (masterStart.isNull() || masterEnd.isNull())
        return false;
    return isMaster || (!subIn.isNull() && !subOut.isNull());
}

bool FCPClipData::isSubClip() const
{
    if (isMaster)
        return false;
    return masterStart != subIn || masterEnd != subOut;
}

Media::Timecode FCPClipData::start() const
{
    return isMaster ? masterStart : subIn;
}

Media::Timecode FCPClipData::end() const
{
    return isMaster ? masterEnd : subOut;
}

Media::Timecode FCPClipData::duration() const
{
    return framesBetween(start(), end());
}

Media::Timecode FCPClipData::masterDuration() const
{
    return framesBetween(masterStart, masterEnd);
}

QString FCPClipData::name() const
{
    return clipName.isEmpty() ? fallbackName : clipName;
}

QVariant FCPClipData::value(const QString &key) const
{
    if (key == QLatin1String("lognote"))
        return logNote;
    if (key == QLatin1String("good"))
        return hasGood ? QVariant(good) : QVariant();
    if (key == QLatin1String("label2"))
        return label2;
    if (key == QLatin1String("mastercomment1"))
        return masterComment1;
    if (key == QLatin1String("mastercomment2"))
        return masterComment2;
    if (key == QLatin1String("mastercomment3"))
        return masterComment3;
    if (key == QLatin1String("mastercomment4"))
        return masterComment4;
    if (key == QLatin1String("clipcommenta"))
        return commentA;
    if (key == QLatin1String("clipcommentb"))
        return commentB;
    return QVariant();
}

Media::Timecode FCPMultiClipData::start() const
{
    if (clips.isEmpty())
        return zeroAtOneFps();
    return clips.first().start();
}

Media::Timecode FCPMultiClipData::duration() const
{
    if (clips.isEmpty())
        return zeroAtOneFps();
    Media::Timecode longest = clips.first().duration();
    for (const FCPClipData &clip : clips) {
        const Media::Timecode length = clip.duration();
        if (length.totalFrames() > longest.totalFrames())
            longest = length;
    }
    return longest;
}

Media::Timecode FCPMultiClipSequenceData::duration() const
{
    if (multiClips.isEmpty()) {
        qCDebug(lcLibrary) << "FCPMultiClipSequenceData::duration() - no clips in sequence";
        return Media::Timecode();
    }
    qint64 frames = 0;
    for (const FCPMultiClipData &multiClip : multiClips) {
        if (multiClip.clips.isEmpty()) {
            qCDebug(lcLibrary) << "FCPMultiClipSequenceData::duration() - empty clip in sequence";
            return Media::Timecode();
        }
        const FCPClipData &first = multiClip.clips.first();
        frames += Media::TimecodePeriod(first.start(), first.end()).totalInclusiveFrames();
    }
    return Media::Timecode::fromFrameCount(frames, multiClips.first().clips.first().masterStart.frameRate());
}

FCPSequenceData FCPMultiClipSequenceData::flatten() const
{
    FCPSequenceData sequence;
    for (const FCPMultiClipData &multiClip : multiClips) {
        if (multiClip.clips.isEmpty()) {
            qCDebug(lcLibrary) << "FCPMultiClipSequenceData::flatten() - empty clip in sequence";
            return FCPSequenceData();
        }
        sequence.clips.append(multiClip.clips.first());
    }
    sequence.name = name;
    sequence.forPremiere = forPremiere;
    return sequence;
}

} // namespace NLE::FCP::InterchangeFormat

namespace NLE::FCP {

QMap<int, int> getAudioTrackFreq(const InterchangeFormat::FCPClipData &clip)
{
    QMap<int, int> counts;
    for (int track : clip.audioInfo.tracks())
        ++counts[track];
    return counts;
}

void debugClip(const InterchangeFormat::FCPClipData &clip)
{
    qCDebug(lcLibrary) << "Clip - "
                       << "\nclipName:" << clip.clipName << "\ndescription:" << clip.description
                       << "\ncommentA:" << clip.commentA << "\ncommentB:" << clip.commentB << "\nscene" << clip.scene
                       << "\ntake" << clip.take << "\nmasterComment1" << clip.masterComment1 << "\nmasterComment2"
                       << clip.masterComment2 << "\nmasterComment3" << clip.masterComment3 << "\nmasterComment4"
                       << clip.masterComment4 << "\nangle" << clip.angle << "\nreel" << clip.reel << "\nlabel2"
                       << clip.label2 << "\nlogNote" << clip.logNote;
}

} // namespace NLE::FCP
