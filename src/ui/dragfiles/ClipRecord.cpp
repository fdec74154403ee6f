/*
 * Builds the record from which the interchange XML of a clip is written. createFCPClipData()
 * gathers audio layout, path, codec, timecodes and metadata from the clip, and two sets of rules
 * then adjust the record in place. The codec rules run only when the lookup by encoding gives no
 * code; the custom field rules run for each record. What depends on the receiving application
 * comes from the DragContext, so the same clip can give different records.
 */
#include "ui/dragfiles/ClipRecord.h"

#include "LibraryLogging.h"

#include "interchange/nle/NLE.h"
#include "media/mov/MovEncoding.h"
#include "model/mounts/MountUtils.h"

#include <QMap>

namespace DragFiles {

using NLE::FCP::InterchangeFormat::FCPClipData;

namespace {

// The codes editing applications read for the generic DV, DNxHD and IMX codes of the files.
void applyCodecRules(FCPClipData &record, const Qorm::VideoEssenceData &video, int wholeFps)
{
    const QString code = record.fourCC.toString().toLower();
    const int height = video.frameSize().height();
    // Any code with this prefix becomes the one DNxHD code, whatever the frame rate or size.
    if (code.startsWith(QLatin1String("dnx"))) {
        record.fourCC = Media::FourCC::AVID_DNXHD();
        return;
    }
    if (code == QLatin1String("dvh1")) {
        // At 25 and 30 fps the height decides: 25 fps gives the 720p code at height 720 and the
        // PAL code at 1080. At 50 and 60 fps the 720p codes are used without asking. Any other
        // rate, such as 24, keeps the code of the file.
        if (wholeFps == 25)
            swapFourCC(
                record, "dvh1", height == 720 ? Media::FourCC::DV_100_720P25_720P50() : Media::FourCC::DV_100_PAL());
        else if (wholeFps == 30)
            swapFourCC(
                record, "dvh1", height == 720 ? Media::FourCC::DV_100_720P30_720P60() : Media::FourCC::DV_100_NTSC());
        else if (wholeFps == 50)
            swapFourCC(record, "dvh1", Media::FourCC::DV_100_720P25_720P50());
        else if (wholeFps == 60)
            swapFourCC(record, "dvh1", Media::FourCC::DV_100_720P30_720P60());
        return;
    }
    const struct
    {
        const char *code;
        Media::FourCC ntsc;
        Media::FourCC pal;
    } dv[] = {
        {"dvsd", Media::FourCC::DV_25_NTSC_CONSUMER(), Media::FourCC::DV_25_PAL_CONSUMER()},
        {"dv25", Media::FourCC::DV_25_NTSC_PRO(), Media::FourCC::DV_25_PAL_PRO()},
        {"dv50", Media::FourCC::DV_50_NTSC(), Media::FourCC::DV_50_PAL()},
    };
    // The 30 fps column is NTSC and the 25 fps one PAL; at other rates the code stays. A matching
    // row ends the function either way, so the IMX rules below never see a DV code.
    for (const auto &row : dv) {
        if (code != QLatin1String(row.code))
            continue;
        if (wholeFps == 30)
            swapFourCC(record, row.code, row.ntsc);
        else if (wholeFps == 25)
            swapFourCC(record, row.code, row.pal);
        return;
    }
    if (record.fourCC != Media::FourCC("GIMX"))
        return;
    const int rate = video.dataRate();
    // The data rate in kbps picks the place in both tables below, which must therefore stay in the
    // order 30, 40, 50: a rate of 40000 gives 1 and so IMX_40_NTSC or IMX_40_PAL. Any other rate
    // gives -1 and leaves before the tables are indexed.
    const int index = rate == 30000 ? 0 : rate == 40000 ? 1 : rate == 50000 ? 2 : -1;
    if (index < 0) {
        qCWarning(lcLibrary) << "unknown bitrate for IMX:" << rate << "kbps";
        return;
    }
    const Media::FourCC ntsc[]
        = {Media::FourCC::IMX_30_NTSC(), Media::FourCC::IMX_40_NTSC(), Media::FourCC::IMX_50_NTSC()};
    const Media::FourCC pal[] = {Media::FourCC::IMX_30_PAL(), Media::FourCC::IMX_40_PAL(), Media::FourCC::IMX_50_PAL()};
    if (wholeFps == 30)
        swapFourCC(record, "GIMX", ntsc[index]);
    else if (wholeFps == 25)
        swapFourCC(record, "GIMX", pal[index]);
    else
        qCWarning(lcLibrary) << "unknown framerate for IMX:" << wholeFps;
}

// Works in two ways. Final Cut Pro X gets the definitions by name with their values; for other
// targets the mapping, if there is one, says which members of the record a field fills.
void applyCustomRules(FCPClipData &record, const Qorm::ClipPtr &clip,
    const QList<Qorm::CustomMetaDataFieldData> &definitions, const DragContext &context)
{
    const bool finalCutX = context.editor == NLE::FinalCutNLE && context.fcpVersion == NLE::FCP::FCPX;
    const Maybe<Qorm::MetadataMapping> &mapping = context.fcpMapping;
    const Qorm::AssetData &asset = clip->assetData();
    for (const Qorm::CustomMetaDataFieldData &definition : definitions) {
        // Tested before the mapping, which this road does not need. Unset values are passed on
        // too.
        if (finalCutX) {
            record.custom.append({definition.name(), asset.customData(definition.key())});
            continue;
        }
        if (!mapping)
            continue;
        const Qorm::MetadataFieldMapping &field = mapping.value().fieldForCustomMetadataField(definition.name());
        const QString match = field.match();
        // A field with no mapping or no target is left out of the record.
        if (!field.isValid() || match.isEmpty())
            continue;
        const QVariant value = asset.customData(definition.key());
        // An unset value must not blank what the record already holds.
        if (value.isNull())
            continue;
        const QString text = value.toString();
        // The targets are searched for inside the match text, so one field can fill several
        // members. When two definitions name the same target, the later one in the list wins.
        if (match.contains(QLatin1String("lognote")))
            record.logNote = text;
        if (match.contains(QLatin1String("good"))) {
            // Sets "not good" apart from "never said", which a false value alone could not show.
            record.hasGood = true;
            record.good = value.toBool();
        }
        if (match.contains(QLatin1String("label2")))
            record.label2 = text;
        QString *comments[]
            = {&record.masterComment1, &record.masterComment2, &record.masterComment3, &record.masterComment4};
        for (int i = 0; i < 4; ++i) {
            // The names count from 1 and the array from 0: "mastercomment3" fills comments[2],
            // which is masterComment3.
            if (match.contains(QStringLiteral("mastercomment%1").arg(i + 1)))
                *comments[i] = text;
        }
        if (match.contains(QLatin1String("clipcommenta")))
            record.commentA = text;
        if (match.contains(QLatin1String("clipcommentb")))
            record.commentB = text;
    }
}

} // namespace

// Does nothing unless the record still holds the given code, so a code already replaced is not
// replaced again.
void swapFourCC(FCPClipData &record, const char *code, const Media::FourCC &replacement)
{
    if (record.fourCC != Media::FourCC(code))
        return;
    qCDebug(lcLibrary) << "swapped" << code << "with" << replacement.toString();
    record.fourCC = replacement;
}

FCPClipData createFCPClipData(
    const Qorm::ClipPtr &clip, const QList<Qorm::CustomMetaDataFieldData> &definitions, const DragContext &context)
{
    const Qorm::VideoEssenceData video = clip->videoEssenceData();
    const Media::FrameFormat frameFormat = video.frameFormat();
    const NLE::NLEType editor = context.editor;

    Media::AudioInfoExtended audio;
    const QList<Qorm::AudioEssenceData> essences = clip->audioEssenceData();
    if (editor == NLE::PremiereNLE) {
        // Premiere Pro takes tracks of several channels: the tracks once each, the channels of one.
        QMap<int, QList<int>> channelsByTrack;
        for (const Qorm::AudioEssenceData &essence : essences) {
            qCDebug(lcLibrary) << "createFCPClipData:" << clip->displayName() << "track:" << essence.track()
                               << "channel:" << essence.channel();
            channelsByTrack[essence.track()].append(essence.channel());
        }
        // Channels 1 and 2 on each of tracks 1 and 2 give the tracks 1, 2 and a channel count of
        // 2. The count is that of the lowest track and stands for them all. Without audio the info
        // keeps its defaults, and first() is not called on an empty map.
        if (!channelsByTrack.isEmpty()) {
            audio.setTracks(channelsByTrack.keys());
            audio.setChannelCount(channelsByTrack.first().size());
            audio.setBitsPerSample(quint32(clip->audioBitDepth()));
            audio.setFrequency(quint32(clip->audioSampleRate()));
        }
    } else {
        // One entry for each essence here, so a track with two channels is listed twice.
        QList<int> tracks;
        for (const Qorm::AudioEssenceData &essence : essences) {
            qCDebug(lcLibrary) << "createFCPClipData:" << clip->displayName() << "track:" << essence.track()
                               << "channel:" << essence.channel();
            tracks.append(essence.track());
        }
        audio.setTracks(tracks);
        audio.setChannelCount(clip->audioTracks());
        audio.setBitsPerSample(quint32(clip->audioBitDepth()));
        audio.setFrequency(quint32(clip->audioSampleRate()));
    }

    const QString path = MountUtils::resolvedFilePath(clip, MountUtils::ConstructExpected);
    // Only logged: the record is still made, with an empty path.
    if (path.isEmpty())
        qCDebug(lcLibrary) << "createSubClip: could not resolve file path for" << clip->clipName();

    FCPClipData record;
    record.path = path;
    // All three names start out equal. Callers replace clipName alone, so masterName and
    // fallbackName go on naming the source clip.
    record.masterName = record.clipName = record.fallbackName = clip->clipName(Qorm::Clip::UseFileName);
    // A clip whose encoding nobody recorded has no row to look up: its own code stands.
    if (!video.encoding().isNull())
        record.fourCC = Media::MovEncoding::find(video.encoding(), video.frameRate());
    if (editor == NLE::PremiereNLE)
        record.forPremiere = true;
    // The rules see only the file's own code; one found by the encoding is taken as it is. The
    // whole frame rate they need comes from the clip's start timecode.
    if (record.fourCC.isNull()) {
        record.fourCC = video.fourCC();
        applyCodecRules(record, video, clip->timecodeStart().frameRate().nearestWholeFps());
    }
    record.frameFormat = frameFormat;
    record.audioInfo = audio;
    record.masterStart = clip->timecodeStart();
    record.masterEnd = clip->timecodeEnd();
    record.description = clip->assetData().comments();
    const Qorm::ClipData data = clip->clipData();
    record.scene = data.metaData().scene();
    record.take = data.metaData().take();
    record.reel = data.capture().tape();
    applyCustomRules(record, clip, definitions, context);

    const int width = video.frameSize().width();
    const bool sixteenByNine = video.displayAspectRatio() == Media::AspectRatio(Media::AspectRatio::Display16_9);
    // Only pictures up to 720 wide can be anamorphic, either because they display as 16:9 or
    // because the context says so. A 1280 wide 16:9 clip is not, whatever the context says.
    record.anamorphic = (width <= 720 && sixteenByNine) || (context.anamorphic && width <= 720);
    record.clipId = clip->clipID();
    return record;
}

// Takes the context current at the time of the call; a read on a worker passes the one kept from
// the start of the drag instead.
FCPClipData createFCPClipData(const Qorm::ClipPtr &clip, const QList<Qorm::CustomMetaDataFieldData> &definitions)
{
    return createFCPClipData(clip, definitions, DragContext::current());
}

} // namespace DragFiles
