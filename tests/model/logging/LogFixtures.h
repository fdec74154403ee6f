#pragma once

#include "media/core/FrameRate.h"
#include "media/core/Timecode.h"
#include "model/sequences/Sequence.h"
#include "records/assets/ClipData.h"
#include "records/assets/FileLocationData.h"

#include <QList>
#include <QString>
#include <QStringList>

// Timecodes and logging sequences the logging tests build their tables from.
namespace LogFixtures {

inline const Media::FrameRate rate25(25, 1, false);

// "10:00:00:00" at 25 fps; an empty text gives the null timecode.
inline Media::Timecode tc(const QString &text)
{
    if (text.isEmpty())
        return Media::Timecode();
    const QStringList parts = text.split(QLatin1Char(':'));
    return Media::Timecode(parts.at(0).toInt(), parts.at(1).toInt(), parts.at(2).toInt(), parts.at(3).toInt(), rate25);
}

// A logging sequence of the capture with the given start and end (an empty end: still recording).
inline Qorm::SequencePtr loggingSequence(const QString &start, const QString &end, int captureID = 7)
{
    Qorm::SequencePtr sequence(new Qorm::Sequence(QList<int> {captureID}, Qorm::Sequence::SEQUENCE_LOGGING));
    sequence->setTimecodeStart(tc(start));
    if (!end.isEmpty())
        sequence->setTimecodeEnd(tc(end));
    return sequence;
}

// A capture of camera 7 from 10:00 to 10:10 in one clip of that name.
inline Qorm::SequencePtr captureOfClip(const QString &name)
{
    Qorm::ClipData record;
    record.setClipID(11);
    record.assetData().setAssetID(1011);
    record.metaData().setClipName(name);
    record.capture().setCaptureID(7);
    Qorm::FileData file;
    file.setFileID(2011);
    Qorm::VideoEssenceData video;
    video.setFileLocationData(Qorm::FileLocationData(file));
    video.setFrameRate(rate25);
    video.setTimecodeStart(tc("10:00:00:00"));
    video.setTimecodeEnd(tc("10:10:00:00"));
    record.setVideoEssence({video});
    return Qorm::SequencePtr(new Qorm::Sequence(
        QList<Qorm::ClipPtr> {Qorm::ClipPtr(new Qorm::Clip(record, false))}, Qorm::Sequence::SEQUENCE_CAPTURE));
}

} // namespace LogFixtures
