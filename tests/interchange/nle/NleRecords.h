#pragma once

// Interchange records for the writers' tests and benchmarks: clips at the rates and sizes the
// writers treat apart.
#include "interchange/nle/FCPData.h"

namespace NleRecords {

using namespace NLE::FCP::InterchangeFormat;

inline Media::FrameRate rate25()
{
    return Media::FrameRate(25, 1, false);
}

inline Media::FrameRate rate2997(bool drop)
{
    return Media::FrameRate(30000, 1001, drop);
}

inline Media::FrameFormat format(int width, int height, const Media::FrameRate &rate,
    Media::FrameFormat::Dominance dominance = Media::FrameFormat::DominanceProgressive)
{
    return Media::FrameFormat(dominance, Media::FrameFormat::PhysicalDominanceUndefined, rate, width, height,
        Media::AspectRatio(), Media::FrameFormat::PackingYUV422);
}

inline Media::AudioInfoExtended audio(int channels, const QList<int> &tracks = {})
{
    Media::AudioInfoExtended info(Media::AudioInfo(channels, 0, 48000, 24));
    info.setTracks(tracks);
    return info;
}

// The master clip "name" of the given frames from 10:00:00:00 at the rate, 1080p, two channels.
inline FCPClipData master(const QString &name, int id, int frames, const Media::FrameRate &rate = rate25())
{
    FCPClipData clip;
    clip.path = QStringLiteral("/Volumes/Media/%1.mov").arg(name);
    clip.masterName = name;
    clip.clipName = name;
    clip.fallbackName = name;
    clip.frameFormat = format(1920, 1080, rate);
    clip.audioInfo = audio(2, {1, 1});
    clip.masterStart = Media::Timecode(10, 0, 0, 0, rate);
    clip.masterEnd = Media::Timecode::fromFrameCount(clip.masterStart.totalFrames() + frames - 1, rate);
    clip.isMaster = true;
    clip.anamorphic = false;
    clip.clipId = id;
    return clip;
}

// The frames first .. last of a master, named as given.
inline FCPClipData subclip(FCPClipData clip, const QString &name, int first, int last)
{
    const Media::FrameRate rate = clip.masterStart.frameRate();
    clip.clipName = name;
    clip.isMaster = false;
    clip.subIn = Media::Timecode::fromFrameCount(clip.masterStart.totalFrames() + first, rate);
    clip.subOut = Media::Timecode::fromFrameCount(clip.masterStart.totalFrames() + last, rate);
    return clip;
}

inline FCPMarkerEntry marker(const Media::Timecode &in, const QString &name, const QColor &colour = QColor(),
    const Media::Timecode &out = Media::Timecode())
{
    FCPMarkerEntry entry;
    entry.in = in;
    entry.out = out;
    entry.colour = colour;
    entry.name = name;
    entry.comment = name + QStringLiteral(" note");
    return entry;
}

} // namespace NleRecords
