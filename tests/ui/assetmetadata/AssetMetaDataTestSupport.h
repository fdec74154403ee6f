/*
 * Builds in-memory assets for the metadata tests. A ClipSpec holds what a test may vary; makeClip
 * copies it into a ClipData record with its essence lists and wraps that record in a Clip. Images,
 * files and sequences are made from fixed values, and makeEntry puts one asset of the wanted Kind
 * into an AssetEntry, the form the model takes. The ids of the parts are derived from the clip or
 * file id, so the same spec gives the same ids each time.
 */
#pragma once

// Live clips, images, files and sequences made from records, for the metadata model and panel.

#include "media/core/FrameRate.h"
#include "media/core/FrameSize.h"
#include "media/core/Timecode.h"
#include "model/assets/Clip.h"
#include "model/assets/File.h"
#include "model/assets/Image.h"
#include "model/entries/AssetEntry.h"
#include "model/sequences/Sequence.h"
#include "records/assets/ClipData.h"

#include <QList>
#include <QString>

namespace MetaDataTest {

// Kept an aggregate: tests fill it with braces in this member order. The first two are both ints,
// so swapping them would still compile.
struct Audio
{
    int bitDepth = 24;
    int sampleRate = 48000;
    QString compression = QStringLiteral("pcm24le");
};

struct ClipSpec
{
    // The root of the other ids: clip 40 has asset 1040, metadata 2040, capture 3040, video file
    // 400 and audio files 401 and 402.
    int clipId = 40;
    QString name = QStringLiteral("Interview");
    QString project = QStringLiteral("Doc");
    QString tape = QStringLiteral("T1");
    QString scene = QStringLiteral("12");
    QString take = QStringLiteral("3");
    QString comments = QStringLiteral("first take");
    QString owner = QStringLiteral("anna");
    bool video = true;
    Media::FrameSize size = Media::FrameSize(1920, 1080);
    Media::FrameRate rate = Media::FrameRate(Media::FrameRate::Rate25);
    // 0 leaves the record's encoding unset.
    int encodingId = 0;
    QList<Audio> audio = {Audio(), Audio()};
    int dataTracks = 0;
    // Seconds from 10:00:00:00.
    int start = 0;
    int end = 10;
    // Negative means no mark; 0 is a real mark, at 10:00:00:00.
    int markIn = -1;
    int markOut = -1;
};

// Seconds go straight into the seconds field and nothing here carries into minutes, so keep them
// below 60.
inline Media::Timecode timecode(const Media::FrameRate &rate, int seconds, int frames = 0)
{
    return Media::Timecode(10, 0, seconds, frames, rate);
}

// The file's asset id is its file id plus 5000, apart from the clip's own asset id: file 400 has
// asset 5400.
inline Qorm::FileLocationData fileRecord(int fileId, const QString &owner)
{
    Qorm::FileData file;
    file.setFileID(fileId);
    file.setOwner(owner);
    file.assetData().setAssetID(fileId + 5000);
    return Qorm::FileLocationData(file, {}, {}, {}, {});
}

inline Qorm::ClipPtr makeClip(const ClipSpec &spec)
{
    Qorm::ClipData record;
    record.setClipID(spec.clipId);
    record.assetData().setAssetID(spec.clipId + 1000);
    record.assetData().setComments(spec.comments);
    record.metaData().setMetaDataID(spec.clipId + 2000);
    record.capture().setCaptureID(spec.clipId + 3000);
    // A stored clip's metadata and capture records are named by their UUIDs when written.
    const auto storedUuid = [](int id) {
        // The id is padded with zeros to the twelve decimal digits of a UUID's last group: 2040
        // ends in 000000002040.
        return QUuid(QStringLiteral("{00000000-0000-4000-8000-%1}").arg(id, 12, 10, QLatin1Char('0')));
    };
    record.metaData().setUuid(storedUuid(spec.clipId + 2000));
    record.capture().setRecordingID(storedUuid(spec.clipId + 3000));
    record.metaData().setClipName(spec.name);
    record.metaData().setScene(spec.scene);
    record.metaData().setTake(spec.take);
    record.capture().setTape(spec.tape);
    record.capture().setProject(spec.project);
    if (spec.markIn >= 0)
        record.metaData().setTimecodeIn(timecode(spec.rate, spec.markIn));
    if (spec.markOut >= 0)
        record.metaData().setTimecodeOut(timecode(spec.rate, spec.markOut));
    if (spec.video) {
        Qorm::VideoEssenceData video;
        video.setFileLocationData(fileRecord(spec.clipId * 10, spec.owner));
        if (spec.encodingId)
            video.setEncodingID(spec.encodingId);
        video.setFrameSize(spec.size);
        video.setFrameRate(spec.rate);
        video.setTimecodeStart(timecode(spec.rate, spec.start));
        video.setTimecodeEnd(timecode(spec.rate, spec.end));
        record.setVideoEssence({video});
    }
    QList<Qorm::AudioEssenceData> audio;
    for (int i = 0; i < spec.audio.size(); ++i) {
        const Audio &track = spec.audio.at(i);
        Qorm::AudioEssenceData essence(i + 1, 1, track.bitDepth, track.sampleRate, track.compression);
        // Audio files follow the video file's number. With ten tracks, clip 40 would reach 410,
        // which is the video file of clip 41.
        essence.setFileLocationData(fileRecord(spec.clipId * 10 + i + 1, spec.owner));
        audio << essence;
    }
    record.setAudioEssence(audio);
    QList<Qorm::DataEssenceData> data;
    for (int i = 0; i < spec.dataTracks; ++i)
        data << Qorm::DataEssenceData(i + 1, 1);
    record.setDataEssence(data);
    // Comes after the last setter, so that filling the record does not count as an edit.
    record.clearDirty();
    return Qorm::ClipPtr(new Qorm::Clip(record, false));
}

inline Qorm::ClipPtr makeClip()
{
    return makeClip(ClipSpec());
}

inline Qorm::ImagePtr makeImage()
{
    Qorm::ImageEssenceData essence;
    essence.setFileLocationData(fileRecord(5, QStringLiteral("anna")));
    essence.setFrameSize(Media::FrameSize(4000, 3000));
    // Set on the image itself; its file record has asset 5005.
    essence.assetData().setAssetID(7005);
    return Qorm::ImagePtr(new Qorm::Image(essence));
}

inline Qorm::FilePtr makeFile()
{
    return Qorm::FilePtr(new Qorm::File(fileRecord(6, QStringLiteral("anna"))));
}

inline Qorm::SequencePtr makeSequence()
{
    return Qorm::SequencePtr(new Qorm::Sequence(QList<Qorm::ClipPtr> {makeClip()}, Qorm::Sequence::SEQUENCE_CAPTURE));
}

enum class Kind { Empty, VideoClip, AudioClip, Image, File, Sequence };

inline AssetEntry makeEntry(Kind kind)
{
    switch (kind) {
    case Kind::Empty:
        return AssetEntry();
    case Kind::VideoClip:
        return AssetEntry(makeClip());
    case Kind::AudioClip: {
        ClipSpec spec;
        // Both default audio tracks stay, still as files 401 and 402.
        spec.video = false;
        return AssetEntry(makeClip(spec));
    }
    case Kind::Image:
        return AssetEntry(makeImage());
    case Kind::File:
        return AssetEntry(makeFile());
    case Kind::Sequence:
        return AssetEntry(makeSequence(), -1);
    }
    // Reached only by a value outside the enumerators; it gives the function a return on each
    // path.
    return AssetEntry();
}

} // namespace MetaDataTest

// Lets Kind travel in a QVariant, as test data columns need. The macro has to stand outside the
// namespace.
Q_DECLARE_METATYPE(MetaDataTest::Kind)
