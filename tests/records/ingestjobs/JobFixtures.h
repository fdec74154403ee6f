/*
 * Builds job records from fixed values, so that each call gives the same job again and a test can
 * compare its JSON with a stored text. Small builders for timecodes, dates, file lists, locations
 * and clips feed the output and source builders; channels() joins those into two channels, and
 * fullJob() puts the channels under a job with its schedule, sequence, times and events. A nested
 * record is filled first and handed to its parent afterwards. Tests take a whole job or just one
 * of the pieces.
 */
#pragma once

// A job with every record and key of its JSON form filled, as golden/job-full.json writes it
// out by hand, and the pieces it is made of.

#include "records/ingestjobs/JobData.h"
#include "records/naming/StringToken.h"

#include <QBitArray>
#include <QRect>
#include <QUrl>

namespace JobFixtures {

// At 25 frames a second the frame number runs from 0 to 24, so 10:59:59:24 in fullJob() is the
// last frame before 11:00:00:00.
inline const Media::FrameRate rate25 {25, 1, false};
// progressReadOnlyWithState() spells this id out again in its JSON text, so the two have to change
// together.
inline const QUuid jobId {QStringLiteral("{10111213-1415-1617-1819-1a1b1c1d1e1f}")};
// The two server ids differ in their last byte alone, so a comparison of less than the whole id
// would mix them up.
inline const QUuid serverA {QStringLiteral("{01020304-0506-0708-090a-0b0c0d0e0f10}")};
inline const QUuid serverB {QStringLiteral("{01020304-0506-0708-090a-0b0c0d0e0f11}")};
inline const QUuid inputA {QStringLiteral("{20212223-2425-2627-2829-2a2b2c2d2e2f}")};
inline const QUuid formatId {QStringLiteral("{40414243-4445-4647-4849-4a4b4c4d4e4f}")};
inline const QUuid spaceId {QStringLiteral("{50515253-5455-5657-5859-5a5b5c5d5e5f}")};

inline Media::Timecode tc(int hours, int minutes, int seconds, int frames)
{
    return Media::Timecode(hours, minutes, seconds, frames, rate25);
}

// UTC keeps the written text independent of the time zone of the machine that runs the tests.
inline QDateTime utc(int day, int hour)
{
    return QDateTime(QDate(2026, 12, day), QTime(hour, 0), Qt::UTC);
}

inline Media::ClipFiles files(const QString &path)
{
    Media::ClipFiles clipFiles;
    clipFiles.setPrimary(QUrl(path));
    return clipFiles;
}

inline Ingest::JobOutputLocationData location()
{
    Ingest::JobOutputLocationData location;
    location.setMediaSpaceID(spaceId);
    location.setMediaSpaceDatabaseID(3);
    location.setMediaSpaceName(QStringLiteral("Media"));
    location.setDirectory(QStringLiteral("shows/morning"));
    location.setFilename(QStringLiteral("show.mov"));
    location.setUpdatePMR(true);
    return location;
}

// Each clip runs from 10:00:00:00 to 10:10:00:00, so clips differ by id and name only.
// updateOutputClip() relies on that start time to see that a rename leaves it alone.
inline Ingest::JobOutputClipData outputClip(int id, const QString &name)
{
    Ingest::JobOutputClipData clip;
    clip.setClipID(id);
    clip.setClipName(name);
    clip.setStartTimecode(tc(10, 0, 0, 0));
    clip.setEndTimecode(tc(10, 10, 0, 0));
    return clip;
}

// Every field away from its default, and one custom field.
inline Ingest::JobOutputData fullOutput()
{
    Ingest::JobOutputData output;
    output.setFormat(formatId);
    output.container = Qorm::QuickTime;
    output.codec = QStringLiteral("ProRes 422");
    output.frameRate = rate25;
    // Four bits start out clear and two are set, so the length of the array and the number of set
    // bits differ and a mix-up of the two would show.
    QBitArray channels(4);
    channels.setBit(0);
    channels.setBit(1);
    output.audioChannels.set(channels);
    output.captureData.set(true);
    output.setClipname(QStringLiteral("Show"));
    output.clips << outputClip(41, QStringLiteral("Show_001"));
    output.clipnameTokens << StringToken(StringToken::FixedText, QStringLiteral("Show"), {}, QString());
    output.scene = QStringLiteral("1");
    output.take = QStringLiteral("2");
    output.tape = QStringLiteral("T1");
    output.project = QStringLiteral("Morning");
    output.comment = QStringLiteral("live");
    output.chunkLengthSeconds = 600;
    output.creationDate = utc(30, 9);
    output.locations << location();
    output.startTimecode = tc(10, 0, 0, 0);
    output.stopTimecode = tc(11, 0, 0, 0);
    output.widescreen.set(true);
    output.croppingRect.set(QRect(0, 0, 1920, 1080));
    output.parentClipID = 5;
    output.tapeSourceID = QStringLiteral("TS");
    output.projectID = 8;
    output.projectFolderID = 9;
    output.projectEntryID = 10;
    // Set to false on purpose, next to two flags set to true, so both values occur in the JSON.
    output.partialRewrap.set(false);
    output.setCustomData(QStringLiteral("Reporter"), QStringLiteral("Kim"));
    return output;
}

// Leaves clips, locations and the database id alone, so that callers add what their case needs:
// channels() adds a clip and a location, jobWithOutput() a database id.
inline Ingest::JobOutputData proxyOutput()
{
    Ingest::JobOutputData output;
    output.container = Qorm::MP4;
    output.codec = QStringLiteral("H.264");
    output.setClipname(QStringLiteral("Show proxy"));
    return output;
}

inline Ingest::JobSourceClipData sourceClip()
{
    Ingest::JobSourceClipData clip(files(QStringLiteral("file:///media/a.mxf")));
    clip.setOriginalClipClientLocations(files(QStringLiteral("file:///Volumes/Media/a.mxf")));
    clip.setOriginalClipProxyClientLocations(files(QStringLiteral("file:///Volumes/Proxies/a.mp4")));
    clip.setStartTimecode(tc(9, 0, 0, 0));
    // The trim points lie one and two seconds after the clip's start, which leaves 25 frames
    // between them.
    clip.setTrimIn(tc(9, 0, 1, 0));
    clip.setTrimOut(tc(9, 0, 2, 0));
    return clip;
}

// A live input on a known channel, and on a new channel a file ingest and black.
inline QList<Ingest::JobChannelData> channels()
{
    Ingest::JobSourceData live(inputA, QStringLiteral("SDI 1"), Ingest::TimecodeSourceLTC, -1);
    live.setRouterInput(4);
    live.setDeviceName(QStringLiteral("deck"));
    // The full output goes in first, since fullJobRoundTrip() looks for the custom field in the
    // first output.
    live.addOutput(fullOutput());
    live.addOutput(proxyOutput());

    // This channel has position 2 but comes first in the list, while the second has position 0.
    // List order and position order differ, so sorting by position would show in the golden text.
    Ingest::JobChannelData known;
    known.setDatabaseID(7);
    known.setChannelPosition(2);
    known.setServerID(serverA);
    known.setChannelName(QStringLiteral("Channel 1"));
    known.setCustomName(QStringLiteral("Cam A"));
    known.addSource(live);

    Ingest::JobSourceData fileIngest({sourceClip()}, tc(10, 0, 0, 0));
    fileIngest.setSequenceID(12);
    Ingest::JobOutputData output = proxyOutput();
    output.clips << outputClip(42, QStringLiteral("a"));
    output.locations << location();
    fileIngest.addOutput(output);

    Ingest::JobSourceData black;
    black.setPlayout(true);
    black.setBlack(true);

    // Gets no database id, unlike the channel above.
    Ingest::JobChannelData fresh;
    fresh.setChannelPosition(0);
    fresh.setServerID(serverB);
    fresh.setChannelName(QStringLiteral("Channel 2"));
    fresh.addSource(fileIngest);
    fresh.addSource(black);
    return {known, fresh};
}

inline Ingest::JobEventData event(Ingest::JobEventData::Severity severity, const QString &key,
    const QString &description, const Media::Timecode &timecode, int hour)
{
    Ingest::JobEventData event(severity, key, description, QStringLiteral("ingest:capture"), timecode);
    event.setTime(utc(30, hour));
    return event;
}

inline Ingest::JobData fullJob()
{
    Ingest::JobData job;
    job.setJobID(jobId);
    job.setJobName(QStringLiteral("Morning show"));
    job.setThumbnailID(QStringLiteral("0123456789abcdef.jpg"));
    job.setUser(QStringLiteral("ann"));
    job.setPassword(QStringLiteral("s3cret"));
    job.setChannels(channels());
    job.setSchedule(Ingest::JobScheduleData(QDate(2027, 1, 4), TimeInterval(0, 0, 7, 0, 0, 0), 4));
    // schedule() gives access to the job's own schedule, so this changes the job. jobDiffTable()
    // expects the 1 to stay when a source says 3.
    job.schedule().setCurrentRepeat(1);
    Ingest::JobSequenceData sequence;
    sequence.setProjectId(5);
    sequence.setFolderId(6);
    sequence.setSequenceName(QStringLiteral("Cut"));
    // Without this id the cutting state, such as the current camera, would be left out of the
    // JSON.
    sequence.setSequenceId(12);
    sequence.setCurrentCamera(2);
    sequence.setSwitchTime(QStringLiteral("10:00:05:00"));
    sequence.setEntriesAdded(3);
    job.setSequenceData(sequence);
    job.setRequestedStartTimecode(tc(10, 0, 0, 0));
    job.setRequestedEndTimecode(tc(11, 0, 0, 0));
    // The actual span lies inside the requested one, five frames late at the start and one frame
    // early at the end, so swapping the two pairs would be noticed.
    job.setActualStartTimecode(tc(10, 0, 0, 5));
    job.setActualEndTimecode(tc(10, 59, 59, 24));
    job.setCurrentTimecode(tc(10, 30, 0, 0));
    // toJSON() writes the times, progress, capture id and events only for a job with a state, so
    // this call is what brings them into the golden text.
    job.setState(JobStateInProgress);
    job.setCreated(utc(30, 8));
    job.setStarted(utc(30, 10));
    job.setCompleted(utc(30, 11));
    job.setProgress(40);
    job.setCaptureDatabaseID(77);
    job.addEvent(event(Ingest::JobEventData::SeverityInfo, QStringLiteral("STARTED"), QStringLiteral("Started"),
        Media::Timecode(), 10));
    job.addEvent(event(Ingest::JobEventData::SeverityError, QStringLiteral("DROPPED_FRAME"),
        QStringLiteral("Dropped frame"), tc(10, 20, 0, 0), 10));
    job.setOrder(3);
    job.setAttempts(2);
    job.setCustomConfigurationName(QStringLiteral("Studio"));
    job.setCustomConfigurationId(9);
    job.setStoppedBy(QStringLiteral("bo"));
    return job;
}

} // namespace JobFixtures
