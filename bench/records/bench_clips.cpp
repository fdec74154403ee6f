// 10,000 clips (one video and eight audio essences over two files, two online locations each)
// to JSON text and back through the records (toJSON and JSON::VariantToJSON; JSON::JSONToVariant
// and fromJSON), beside nlohmann-json doing the same work: building its document from the same
// records inside the timed loop and writing it, and parsing the text into clip records. The
// set-up checks that both write the same bytes and that the clips either side reads back write
// them again.
#include "PeerRatios.h"

#include "records/assets/ClipData.h"
#include "util/json/JSON.h"
#include "util/resourcefiles/ResourceLocation.h"
#include "util/uuid/Uuid.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

using Qorm::ClipData;

namespace {

// Clips per list, and the item count of an iteration: report multiplies it by the iterations, so
// the rates stay right if it is changed here alone.
constexpr int clipCount = 10000;
const Media::FrameRate pal(25, 1, false);

// Gives a file record with two online locations. Size, hash and location ids all derive from the
// id, so two files never share them as long as their ids differ.
Qorm::FileLocationData mediaFile(int id, const QString &name)
{
    // The hash is "2:" and the id as 32 zero-padded hex digits: id 26 gives 30 zeros and then
    // "1a".
    Qorm::FileData file(Util::FileType::mxfopatom(), 100000000LL + id,
        QStringLiteral("2:%1").arg(id, 32, 16, QLatin1Char('0')).toLatin1(),
        QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC), QDateTime(QDate(2026, 1, 2), QTime(4, 5, 6), Qt::UTC),
        false);
    file.setFileID(id);
    file.assetData().setAssetID(id);
    Qorm::FileLocationData location(file);
    const QUuid space(QStringLiteral("{00000000-0000-0000-0000-0000000000aa}"));
    // Location ids are id * 2 + copy: file 3 gets 6 and 7, file 4 gets 8 and 9, so no two files
    // collide.
    for (int copy = 0; copy < 2; ++copy) {
        location.addMediaSpaceLocation(Qorm::LocationData(id, id * 2 + copy, QStringLiteral("News %1").arg(copy), space,
            QString(), QStringLiteral("/Volumes/News%1/Avid MediaFiles/MXF/1/%2").arg(copy).arg(name), false,
            QDateTime(), QVariant()));
    }
    return location;
}

// Builds a clip whose values depend on i alone, so each run writes the same text. The ids are
// spaced by what a clip uses: two files (2 * i + 1 and 2 * i + 2) and nine essences (from 9 * i +
// 1). Clip 0 has files 1 and 2 and essences 1 to 9, clip 1 has files 3 and 4 and essences 10 to
// 18. More essences per clip need a wider spacing.
ClipData makeClip(int i)
{
    const Qorm::FileLocationData videoFile = mediaFile(2 * i + 1, QStringLiteral("clip%1V.mxf").arg(i));
    const Qorm::FileLocationData audioFile = mediaFile(2 * i + 2, QStringLiteral("clip%1A.mxf").arg(i));
    ClipData clip;
    clip.setClipID(i + 1);
    clip.assetData().setAssetID(100000 + i);
    clip.assetData().setClipID(i + 1);
    clip.assetData().setComments(QStringLiteral("Interview %1").arg(i));
    clip.metaData().setClipName(QStringLiteral("Take %1").arg(i));
    clip.capture().setProject(QStringLiteral("News"));

    Qorm::VideoEssenceData video;
    video.setEssenceID(9 * i + 1);
    video.setFileLocationData(videoFile);
    video.setClipID(i + 1);
    video.setFrameSize(Media::FrameSize(1920, 1080));
    video.setFrameRate(pal);
    // 900000 frames at 25 fps are 36000 seconds, so clip 0 starts at 10:00:00:00 and each later
    // clip one frame after the one before. The end lies 1500 frames on, a minute, which agrees
    // with the 2880000 samples at 48000 Hz below.
    video.setTimecodeStart(Media::Timecode::fromFrameCount(900000 + i, pal));
    video.setTimecodeEnd(Media::Timecode::fromFrameCount(900000 + i + 1500, pal));
    clip.setVideoEssence({video});
    for (int channel = 1; channel <= 8; ++channel) {
        Qorm::AudioEssenceData audio(1, channel, 24, 48000, QStringLiteral("pcm24le"));
        audio.setEssenceID(9 * i + 1 + channel);
        // Channels 1 to 4 share the video's file and 5 to 8 the second one. This makes the writers
        // meet both cases: an essence that brings its file along and one that only names a file
        // already written.
        audio.setFileLocationData(channel <= 4 ? videoFile : audioFile);
        audio.setClipID(i + 1);
        audio.setSampleCount(Maybe<long long>(2880000));
        clip.audioEssence() << audio;
    }
    // mid(1, 36) takes the braces off the UUID's text: i = 255 gives
    // "000000ff-0001-0002-0304-05060708090a.mp4".
    clip.setProxyFile(i + 7,
        QStringLiteral("%1.mp4").arg(QUuid(quint32(i), 1, 2, 3, 4, 5, 6, 7, 8, 9, 10).toString().mid(1, 36)),
        Media::ProxyTypeStreaming);
    clip.setMobIDs(QStringLiteral("master-%1").arg(i), QString(), {QStringLiteral("v-%1").arg(i)}, {},
        {QStringLiteral("a-%1").arg(i)});
    clip.clearDirty();
    return clip;
}

// Made at the first call and kept for the whole run. The check in checked asks for the list before
// any timed loop starts, so making the clips is not timed.
const QList<ClipData> &clips()
{
    static const QList<ClipData> list = [] {
        QList<ClipData> made;
        made.reserve(clipCount);
        for (int i = 0; i < clipCount; ++i)
            made << makeClip(i);
        return made;
    }();
    return list;
}

// The records' writer: gathers all clips as variants first and writes them in one call. Both steps
// are timed. sameWork also uses it to compare what the two readers return.
QByteArray recordsToText(const QList<ClipData> &list)
{
    QVariantList json;
    json.reserve(list.size());
    for (const ClipData &clip : list)
        json.append(clip.toJSON(0));
    return JSON::VariantToJSON(json);
}

// The records' reader: parses the whole text into variants, then fills a fresh clip from each
// element, so nothing carries over from one clip to the next.
QList<ClipData> recordsFromText(const QByteArray &text)
{
    QList<ClipData> list;
    const QVariantList json = JSON::JSONToVariant(text).toList();
    list.reserve(json.size());
    for (const QVariant &element : json) {
        ClipData clip;
        clip.fromJSON(element);
        list.append(clip);
    }
    return list;
}

// The text that both readers are given, written once by the records. Its size is also the byte
// count in report.
const QByteArray &text()
{
    static const QByteArray bytes = recordsToText(clips());
    return bytes;
}

// ---- nlohmann-json, from and into the records

using Json = nlohmann::json;

std::string utf8(const QString &text)
{
    return text.toStdString();
}

// The value must be a string: get throws on a null. Keys that may be null therefore go through
// dateFrom, timecodeFrom or an is_null test first.
QString qtext(const Json &value)
{
    return QString::fromStdString(value.get<std::string>());
}

// An invalid date becomes null. Others are turned to UTC and written to the second, as in
// 2026-01-02T03:04:05Z; milliseconds are dropped.
Json dateOrNull(const QDateTime &date)
{
    return date.isValid() ? Json(utf8(date.toTimeSpec(Qt::UTC).toString(Qt::ISODate))) : Json();
}

// The rate is written with the timecode because timecodeFrom has no other source for it: it passes
// a default-constructed FrameRate.
Json timecodeOrNull(const Media::Timecode &timecode)
{
    return timecode.isNull() ? Json() : Json(utf8(timecode.toString(Media::Timecode::FormatWithRate)));
}

// Zero and negative ids count as not set: 7 is written as 7, 0 as null.
Json intOrNull(int value)
{
    return value > 0 ? Json(value) : Json();
}

// The order of the keys here does not matter: nlohmann::json keeps an object's keys sorted, so the
// output comes out in key order. The key names and the choice between null and an empty string do
// matter, as sameWork compares the bytes.
Json assetObject(const Qorm::AssetData &asset)
{
    Json object {{"asset_id", asset.assetID()}, {"asset_type", int(asset.assetType())},
        {"asset_type_text", utf8(Qorm::AssetData::typeToString(asset.assetType()))},
        {"asset_type_id", intOrNull(asset.databaseEntryIDOfContainedItem())}, {"comment", utf8(asset.comments())},
        {"thumbnail", utf8(asset.thumbnailID())},
        {"uuid", asset.uuid().isNull() ? Json() : Json(utf8(uuidToStrippedString(asset.uuid())))},
        {"last_modified", dateOrNull(asset.lastModified())}, {"revision", asset.revision()},
        {"nle_id", utf8(asset.nleID())}, {"asset_version", asset.version()}};
    return object;
}

Json fileObject(const Qorm::FileLocationData &location)
{
    const Qorm::FileData &file = location.fileData();
    Json locations = Json::array();
    for (const Qorm::LocationData &at : location.mediaSpaceLocations()) {
        // The braces become an object because every inner pair starts with a string; a pair
        // without a string in front would turn the whole into an array of arrays.
        locations.push_back({{"file_id", at.fileID()}, {"media_space_location_id", at.mediaSpaceLocationID()},
            {"media_space_name", utf8(at.mediaSpaceName())},
            {"media_space_uuid", utf8(uuidToStrippedString(at.mediaSpaceUUID()))},
            {"userpath", utf8(at.userFullPath())}, {"archive", at.isArchiveLocation()}});
    }
    // Two levels: "file" holds the file's own values and "locations" stands beside it. As
    // essenceObject stores this under "file" again, a file id is found at
    // essence["file"]["file"]["file_id"].
    return {{"file",
                {{"file_id", file.fileID()}, {"created", dateOrNull(file.created())},
                    {"modified", dateOrNull(file.modified())}, {"type", utf8(file.type().standardSuffix())},
                    {"filesize", file.fileSize()}, {"hash", file.hash().toStdString()},
                    {"is_placeholder", file.isPlaceholder()}}},
        {"locations", std::move(locations)}};
}

// The essence's own keys, and its file the first time a file is written.
Json essenceObject(const Qorm::TrackEssenceData &essence, const char *idKey, QSet<int> &writtenFiles)
{
    Json object {{idKey, essence.essenceID()}, {"file_id", essence.fileID()}, {"clip_id", essence.clipID()},
        {"channel", essence.channel()}, {"track", essence.track()}};
    // In clip 0 the video essence writes file 1, audio channels 1 to 4 give only its id, channel 5
    // writes file 2 and channels 6 to 8 give only that id: two file objects for nine essences.
    if (!writtenFiles.contains(essence.fileID())) {
        object["file"] = fileObject(essence.fileLocationData());
        writtenFiles.insert(essence.fileID());
    }
    return object;
}

// Builds the document of one clip with the same keys as the records' toJSON. A key added to or
// changed in the records has to follow here, or sameWork fails and the four benchmarks are
// skipped.
Json nlohmannClip(const ClipData &clip)
{
    Json object;
    object["asset"] = assetObject(clip.assetData());
    object["clip_id"] = clip.clipID();
    // One set per clip, shared by video and audio. It must start empty for each clip, since
    // nlohmannClipFrom also starts without known files and could not resolve an id written in an
    // earlier clip.
    QSet<int> writtenFiles;
    Json video = Json::array();
    for (const Qorm::VideoEssenceData &essence : clip.videoEssence()) {
        Json one = essenceObject(essence, "essence_id", writtenFiles);
        one["video_codec"] = utf8(essence.legacyCodecName());
        one["fourcc"] = utf8(essence.fourCC().toString());
        one["width"] = essence.frameSize().width();
        one["height"] = essence.frameSize().height();
        one["frame_rate"] = utf8(essence.frameRate().toRationalString());
        one["aspect_ratio"] = utf8(essence.displayAspectRatio().toString());
        one["timecode_start"] = timecodeOrNull(essence.timecodeStart());
        one["timecode_end"] = timecodeOrNull(essence.timecodeEnd());
        // Worked out from start and end for the text only; nlohmannClipFrom does not read it.
        one["timecode_duration"]
            = timecodeOrNull(Media::Timecode::inclusiveDuration(essence.timecodeStart(), essence.timecodeEnd()));
        one["data_rate"] = essence.dataRate();
        one["gop_length"] = essence.gopLength();
        one["encoding_id"] = intOrNull(essence.encodingID());
        one["dominance"] = utf8(Media::FrameFormat::dominanceAsString(essence.dominance()));
        one["is_image_sequence"] = essence.isImageSequence();
        video.push_back(std::move(one));
    }
    object["video"] = std::move(video);
    Json audio = Json::array();
    for (const Qorm::AudioEssenceData &essence : clip.audioEssence()) {
        Json one = essenceObject(essence, "essence_id", writtenFiles);
        one["bit_depth"] = essence.bitDepth();
        one["sample_rate"] = essence.sampleRate();
        one["compression"] = utf8(essence.compression());
        // Written without a null case: makeClip gives each audio essence a count, and the reader
        // expects a number.
        one["sample_count"] = essence.sampleCount().value();
        audio.push_back(std::move(one));
    }
    object["audio"] = std::move(audio);
    const Qorm::ClipMetaData &metaData = clip.metaData();
    // "modified" is the date of the first video essence's file, so the clip must have at least one
    // video essence: constFirst may not be called on an empty list.
    object["metadata"] = {{"clip_name", utf8(metaData.clipName())},
        {"clip_name_with_extension", utf8(metaData.clipNameExt())}, {"scene", utf8(metaData.scene())},
        {"take", utf8(metaData.take())}, {"captured", dateOrNull(metaData.captured())},
        {"timecode_in", timecodeOrNull(metaData.timecodeIn())},
        {"timecode_out", timecodeOrNull(metaData.timecodeOut())},
        {"timecode_start", timecodeOrNull(clip.timecodeStart())}, {"timecode_end", timecodeOrNull(clip.timecodeEnd())},
        {"modified", dateOrNull(clip.videoEssence().constFirst().fileData().modified())}};
    const Qorm::CaptureData &capture = clip.capture();
    object["capture"] = {{"project", utf8(capture.project())}, {"tape", utf8(capture.tape())},
        {"recording_id", utf8(uuidToStrippedString(capture.recordingID()))}, {"source", utf8(capture.source())}};
    object["proxy_id"] = clip.proxyFileID(Media::ProxyTypeStreaming);
    const QString proxyName = clip.proxyFileName(Media::ProxyTypeStreaming);
    object["proxy_filename"] = utf8(proxyName);
    // Derived from the file name. The reader takes only the name, and writing the clip again gives
    // the path anew.
    object["proxy_path"] = utf8(ResourceLocation::pathForFilename(ResourceLocation::ResourceTypeProxy, proxyName));
    object["proxy_has_index_file"] = clip.proxyHasIndexFile();
    // The status text and flags and the has_video, has_audio and has_data values below follow from
    // the rest of the clip. They are written but not read back by nlohmannClipFrom.
    const ClipData::ClipStatus status = clip.status();
    object["status_text"] = utf8(ClipData::statusToString(status));
    Json flags = Json::array();
    for (const QString &flag : ClipData::statusToInternalStringList(status))
        flags.push_back(utf8(flag));
    object["status_flags"] = std::move(flags);
    object["has_video"] = !clip.videoEssence().isEmpty();
    object["has_audio"] = !clip.audioEssence().isEmpty();
    object["has_data"] = !clip.dataEssence().isEmpty();
    object["has_index_file"] = clip.hasIndexFile();
    object["is_recording"] = clip.recording();
    Json mobIds {{"master", utf8(clip.masterMobID())}};
    Json videoTracks = Json::array(), audioTracks = Json::array();
    for (const QString &id : clip.videoTrackMobIDs())
        videoTracks.push_back(utf8(id));
    for (const QString &id : clip.audioTrackMobIDs())
        audioTracks.push_back(utf8(id));
    mobIds["video_tracks"] = std::move(videoTracks);
    mobIds["audio_tracks"] = std::move(audioTracks);
    object["mob_ids"] = std::move(mobIds);
    return object;
}

// Builds the complete array before writing it, both inside the timed loop. dump without arguments
// writes no indentation or line breaks, which the comparison with the records' text relies on. The
// copy into a QByteArray gives both writers the same result type and is timed too; its int size
// limits the text to 2 GiB.
QByteArray nlohmannToText(const QList<ClipData> &list)
{
    Json array = Json::array();
    for (const ClipData &clip : list)
        array.push_back(nlohmannClip(clip));
    const std::string text = array.dump();
    return QByteArray(text.data(), int(text.size()));
}

QDateTime dateFrom(const Json &value)
{
    return value.is_null() ? QDateTime() : QDateTime::fromString(qtext(value), Qt::ISODate);
}

Media::Timecode timecodeFrom(const Json &value)
{
    return value.is_null()
        ? Media::Timecode()
        : Media::Timecode::fromString(qtext(value), Media::Timecode::FormatWithRate, Media::FrameRate());
}

// Reads what fileObject wrote. All keys must be there, as operator[] on a const object does not
// add a missing key and has no defined result for one.
Qorm::FileLocationData fileFrom(const Json &object)
{
    const Json &file = object["file"];
    Qorm::FileData data(Util::FileType::fromSuffix(qtext(file["type"])), file["filesize"].get<long long>(),
        QByteArray::fromStdString(file["hash"].get<std::string>()), dateFrom(file["created"]),
        dateFrom(file["modified"]), file["is_placeholder"].get<bool>());
    data.setFileID(file["file_id"].get<int>());
    Qorm::FileLocationData location(data);
    for (const Json &at : object["locations"]) {
        location.addMediaSpaceLocation(
            Qorm::LocationData(at["file_id"].get<int>(), at["media_space_location_id"].get<int>(),
                qtext(at["media_space_name"]), QUuid(qtext(at["media_space_uuid"])), QString(), qtext(at["userpath"]),
                at["archive"].get<bool>(), QDateTime(), QVariant()));
    }
    return location;
}

// The same reading as the records' fromJSON, from nlohmann's values; files written once are
// shared by the essences that name them.
template<class Essence>
void essenceFrom(const Json &object, Essence &essence, QHash<int, Qorm::FileLocationData> &files)
{
    essence.setEssenceID(object["essence_id"].get<int>());
    const int fileId = object["file_id"].get<int>();
    if (object.contains("file"))
        files.insert(fileId, fileFrom(object["file"]));
    // An id not met before gives a default-constructed location, not an error. Essences must
    // therefore be read in the order they were written, video before audio: channel 1 names a file
    // that only the video essence carries.
    essence.setFileLocationData(files.value(fileId));
    essence.setClipID(object["clip_id"].get<int>());
    essence.setChannel(unsigned(object["channel"].get<int>()));
    essence.setTrack(object["track"].get<int>());
}

// Restores the values that makeClip sets and leaves out those that follow from others. Some keys
// that makeClip leaves alone, such as gop_length, are not read either: if it set one, the value
// would be lost here and sameWork would fail.
ClipData nlohmannClipFrom(const Json &object)
{
    ClipData clip;
    const Json &asset = object["asset"];
    clip.assetData().setAssetID(asset["asset_id"].get<int>());
    // intOrNull writes null for an id that is not set, and get<int> would throw on it.
    if (!asset["asset_type_id"].is_null())
        clip.assetData().setClipID(asset["asset_type_id"].get<int>());
    clip.assetData().setComments(qtext(asset["comment"]));
    clip.assetData().setThumbnailID(qtext(asset["thumbnail"]));
    clip.assetData().setRevision(asset["revision"].get<int>());
    clip.assetData().setNleId(qtext(asset["nle_id"]));
    clip.assetData().setVersion(asset["asset_version"].get<int>());
    clip.setClipID(object["clip_id"].get<int>());
    // Files met so far in this clip, by id; the counterpart of writtenFiles in nlohmannClip.
    QHash<int, Qorm::FileLocationData> files;
    QList<Qorm::VideoEssenceData> videos;
    for (const Json &one : object["video"]) {
        Qorm::VideoEssenceData video;
        essenceFrom(one, video, files);
        video.setFrameSize(Media::FrameSize(one["width"].get<int>(), one["height"].get<int>()));
        video.setFrameRate(Media::FrameRate::fromRationalString(qtext(one["frame_rate"])));
        video.setTimecodeStart(timecodeFrom(one["timecode_start"]));
        video.setTimecodeEnd(timecodeFrom(one["timecode_end"]));
        videos << video;
    }
    clip.setVideoEssence(videos);
    for (const Json &one : object["audio"]) {
        // Track comes before channel in this constructor, as in makeClip. essenceFrom then sets
        // both once more from the same keys.
        Qorm::AudioEssenceData audio(unsigned(one["track"].get<int>()), unsigned(one["channel"].get<int>()),
            unsigned(one["bit_depth"].get<int>()), unsigned(one["sample_rate"].get<int>()), qtext(one["compression"]));
        essenceFrom(one, audio, files);
        audio.setSampleCount(Maybe<long long>(one["sample_count"].get<long long>()));
        clip.audioEssence() << audio;
    }
    const Json &metaData = object["metadata"];
    clip.metaData().setClipName(qtext(metaData["clip_name"]));
    clip.metaData().setClipNameExt(qtext(metaData["clip_name_with_extension"]));
    clip.metaData().setScene(qtext(metaData["scene"]));
    clip.metaData().setTake(qtext(metaData["take"]));
    clip.metaData().setCaptured(dateFrom(metaData["captured"]));
    clip.metaData().setTimecodeIn(timecodeFrom(metaData["timecode_in"]));
    clip.metaData().setTimecodeOut(timecodeFrom(metaData["timecode_out"]));
    const Json &capture = object["capture"];
    clip.capture().setProject(qtext(capture["project"]));
    clip.capture().setTape(qtext(capture["tape"]));
    clip.capture().setRecordingID(QUuid(qtext(capture["recording_id"])));
    clip.capture().setSource(qtext(capture["source"]));
    clip.setProxyFile(object["proxy_id"].get<int>(), qtext(object["proxy_filename"]), Media::ProxyTypeStreaming);
    clip.setProxyHasIndexFile(object["proxy_has_index_file"].get<bool>());
    clip.setHasIndexFile(object["has_index_file"].get<bool>());
    clip.setRecording(object["is_recording"].get<bool>());
    const Json &mobIds = object["mob_ids"];
    QStringList videoTracks, audioTracks;
    for (const Json &id : mobIds["video_tracks"])
        videoTracks << qtext(id);
    for (const Json &id : mobIds["audio_tracks"])
        audioTracks << qtext(id);
    // The second and fourth arguments have no key in the text. They stay empty, as makeClip passes
    // them empty too.
    clip.setMobIDs(qtext(mobIds["master"]), QString(), videoTracks, {}, audioTracks);
    return clip;
}

// Parses straight from the array's memory into a full document, then makes the records from it.
// Both steps are timed, as the two steps of recordsFromText are. Text that is not JSON makes parse
// throw.
QList<ClipData> nlohmannFromText(const QByteArray &text)
{
    const Json array = Json::parse(text.constData(), text.constData() + text.size());
    QList<ClipData> list;
    list.reserve(int(array.size()));
    for (const Json &object : array)
        list.append(nlohmannClipFrom(object));
    return list;
}

// Both writers give the same bytes; the clips either reader reads write them again.
bool sameWork()
{
    const QByteArray &ours = text();
    if (nlohmannToText(clips()) != ours) {
        std::fprintf(stderr, "nlohmann writes other bytes than the records\n");
        return false;
    }
    // Both results are written by recordsToText, so a difference comes from a reader. Only what
    // reaches the text is compared. A mismatch here prints no line of its own; it shows as the
    // error that checked sets.
    return recordsToText(recordsFromText(ours)) == ours && recordsToText(nlohmannFromText(ours)) == ours;
}

// The check runs once, at the first call, and its result holds for the later ones; the library may
// call a benchmark function several times while it looks for the number of iterations. The call
// must stay in front of the timed loop: it also builds the clips and the text. On false the caller
// returns without reporting.
bool checked(benchmark::State &state)
{
    static const bool same = sameWork();
    if (!same)
        state.SkipWithError("the writers or readers do not do the same work");
    return same;
}

// Readers and writers count the same bytes, the size of text(), so the rates of all four can be
// compared directly.
void report(benchmark::State &state)
{
    state.SetItemsProcessed(state.iterations() * clipCount);
    state.SetBytesProcessed(state.iterations() * text().size());
}

void BM_ClipsToJSONText(benchmark::State &state)
{
    if (!checked(state))
        return;
    // DoNotOptimize keeps the unused result from being optimised away. The result is destroyed
    // within the iteration, so freeing it is timed as well, here and in the three loops below.
    for (auto _ : state)
        benchmark::DoNotOptimize(recordsToText(clips()));
    report(state);
}

void BM_ClipsNlohmannToText(benchmark::State &state)
{
    if (!checked(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmannToText(clips()));
    report(state);
}

void BM_ClipsFromJSONText(benchmark::State &state)
{
    if (!checked(state))
        return;
    // text() only returns the stored bytes here, as sameWork has already had them written.
    for (auto _ : state)
        benchmark::DoNotOptimize(recordsFromText(text()));
    report(state);
}

void BM_ClipsNlohmannFromText(benchmark::State &state)
{
    if (!checked(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmannFromText(text()));
    report(state);
}

} // namespace

// Timed by CPU time, the library's default, as the work runs on the calling thread and waits for
// nothing.
BENCHMARK(BM_ClipsToJSONText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipsNlohmannToText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipsFromJSONText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipsNlohmannFromText)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Each pair names the records' benchmark first and its nlohmann peer second. The names are
    // those of the functions registered above, so renaming a function means changing its text here
    // as well.
    return Bench::runWithPeers(argc, argv,
        {{"BM_ClipsToJSONText", "BM_ClipsNlohmannToText"}, {"BM_ClipsFromJSONText", "BM_ClipsNlohmannFromText"}});
}
