/*
 * Translates an output to a JSON map and back, and decides when two outputs count as equal. In the
 * map a missing key means "not set": toJSON leaves out unset values, and fromJSON first resets the
 * record so that missing keys end up at their defaults. The own fields are handled here key by
 * key, and the record base then adds or reads the custom fields on the same map. A new own field
 * therefore needs a line in toJSON, in fromJSON and in operator==.
 */
#include "records/ingestjobs/JobOutputData.h"

#include "JobJsonValues.h"
#include "util/core/BitArrays.h"

#include <QVariantMap>

namespace Ingest {

namespace {

const QString formatKey = QStringLiteral("format");
const QString containerKey = QStringLiteral("container");
const QString codecKey = QStringLiteral("codec");
const QString frameRateKey = QStringLiteral("frame_rate");
const QString audioChannelsKey = QStringLiteral("audio_channels");
const QString captureDataKey = QStringLiteral("capture_data");
const QString clipnameKey = QStringLiteral("clipname");
const QString clipsKey = QStringLiteral("clips");
const QString clipnameTokensKey = QStringLiteral("clipname_tokens");
const QString sceneKey = QStringLiteral("scene");
const QString takeKey = QStringLiteral("take");
const QString tapeKey = QStringLiteral("tape");
const QString projectKey = QStringLiteral("project");
const QString commentKey = QStringLiteral("comment");
const QString chunkLengthKey = QStringLiteral("chunk_length_seconds");
const QString creationDateKey = QStringLiteral("creation_date");
const QString locationsKey = QStringLiteral("locations");
const QString startTimecodeKey = QStringLiteral("start_timecode");
const QString stopTimecodeKey = QStringLiteral("stop_timecode");
const QString widescreenKey = QStringLiteral("widescreen");
const QString croppingRectKey = QStringLiteral("cropping_rect");
const QString parentClipIdKey = QStringLiteral("parent_clip_id");
const QString tapeSourceIdKey = QStringLiteral("tape_source_id");
const QString projectIdKey = QStringLiteral("project_id");
const QString projectFolderIdKey = QStringLiteral("project_folder_id");
const QString projectEntryIdKey = QStringLiteral("project_entry_id");
const QString partialRewrapKey = QStringLiteral("partial_rewrap");

// Leaving out empty text loses nothing on the way back, because an absent key is read as an empty
// string or leaves the cleared one in place.
void insertText(QVariantMap &map, const QString &key, const QString &text)
{
    if (!text.isEmpty())
        map.insert(key, text);
}

// Ids count from 1. The default -1 and a 0 both mean "none" and produce no key.
void insertId(QVariantMap &map, const QString &key, int id)
{
    if (id > 0)
        map.insert(key, id);
}

// Keeps three states apart: without the key the flag stays as it was, which is unset after
// clear(), while a key holding false makes it present and false.
void readFlag(const QVariantMap &map, const QString &key, Maybe<bool> &flag)
{
    if (map.contains(key))
        flag.set(map.value(key).toBool());
}

// Without the key the old value stays, so an id keeps its -1 rather than turning into 0. A key
// whose value is not a number does give 0, since toInt() falls back to that.
void readInt(const QVariantMap &map, const QString &key, int &value)
{
    if (map.contains(key))
        value = map.value(key).toInt();
}

} // namespace

QVariant JobOutputData::toJSON(int flags) const
{
    QVariantMap map;
    if (!format.isNull())
        map.insert(formatKey, uuidToStrippedString(format));
    // Other is the default and stands for no container, so it is expressed by the missing key. The
    // name goes out in lower case.
    if (container != Qorm::Other)
        map.insert(containerKey, Qorm::wrapperToName(container).toLower());
    insertText(map, codecKey, codec);
    if (!frameRate.isNull())
        map.insert(frameRateKey, frameRate.toRationalString());
    // Presence decides here, not content: a bit array that was set is written even when no bit in
    // it is on. The same holds for the flags below, where a present false is written as false.
    if (audioChannels.isPresent())
        map.insert(audioChannelsKey, bitArrayAsUserString(audioChannels.value()));
    if (captureData.isPresent())
        map.insert(captureDataKey, captureData.value());
    insertText(map, clipnameKey, clipname);
    if (!clips.isEmpty()) {
        QVariantList list;
        for (const JobOutputClipData &clip : clips)
            list << clip.toJSON();
        map.insert(clipsKey, list);
    }
    if (!clipnameTokens.isEmpty())
        map.insert(clipnameTokensKey, clipnameTokens.toJSON());
    insertText(map, sceneKey, scene);
    insertText(map, takeKey, take);
    insertText(map, tapeKey, tape);
    insertText(map, projectKey, project);
    insertText(map, commentKey, comment);
    // 0 is the default and means that no chunk length was set, so only lengths from 1 second up
    // are written.
    if (chunkLengthSeconds > 0)
        map.insert(chunkLengthKey, chunkLengthSeconds);
    if (creationDate.isValid())
        map.insert(creationDateKey, Qorm::SystemData::dateToStringOrNull(creationDate));
    if (!locations.isEmpty()) {
        QVariantList list;
        for (const JobOutputLocationData &location : locations)
            list << location.toJSON();
        map.insert(locationsKey, list);
    }
    if (!startTimecode.isNull())
        map.insert(startTimecodeKey, JobJson::timecodeText(startTimecode));
    if (!stopTimecode.isNull())
        map.insert(stopTimecodeKey, JobJson::timecodeText(stopTimecode));
    if (widescreen.isPresent())
        map.insert(widescreenKey, widescreen.value());
    if (croppingRect.isPresent()) {
        // JSON has no rectangle type, so a copy of the value is converted in place before it goes
        // into the map. fromJSON does the reverse and has to name QVariant::Rect to get the type
        // back.
        QVariant rect = croppingRect.value();
        Qorm::SystemData::variantToJSONFriendly(rect);
        map.insert(croppingRectKey, rect);
    }
    insertId(map, parentClipIdKey, parentClipID);
    insertText(map, tapeSourceIdKey, tapeSourceID);
    insertId(map, projectIdKey, projectID);
    insertId(map, projectFolderIdKey, projectFolderID);
    insertId(map, projectEntryIdKey, projectEntryID);
    if (partialRewrap.isPresent())
        map.insert(partialRewrapKey, partialRewrap.value());
    // Comes last, when the own keys are already in the map. The flags are used nowhere else in
    // this method, so a request for dirty fields only still carries each own field that is set.
    return customToJSON(map, flags);
}

bool JobOutputData::fromJSON(const QVariant &value)
{
    // Without this, a value that the new map no longer mentions would survive from an earlier
    // read. What clear() spares behaves differently: a parent clip id of 12 stays 12 when the map
    // has no "parent_clip_id", whereas a chunk length of 60 drops to 0.
    clear();
    const QVariantMap map = value.toMap();
    if (map.contains(formatKey))
        format = JobJson::uuidFrom(map.value(formatKey));
    if (map.contains(containerKey))
        container = Qorm::wrapperFromInternalName(map.value(containerKey).toString());
    if (map.contains(codecKey))
        codec = map.value(codecKey).toString();
    if (map.contains(frameRateKey))
        frameRate = Media::FrameRate::fromRationalString(map.value(frameRateKey).toString());
    if (map.contains(audioChannelsKey))
        audioChannels.set(bitArrayFromUserString(map.value(audioChannelsKey).toString()));
    readFlag(map, captureDataKey, captureData);
    // Needs no test for the key: a missing one gives an empty string, which is what clear() left.
    // The same goes for the project, tape, scene, take and comment texts below.
    clipname = map.value(clipnameKey).toString();
    if (map.contains(clipsKey)) {
        // A single clip may come as the bare map.
        for (const QVariant &element : JobJson::listOrSingle(map.value(clipsKey))) {
            // Must be a new object for each element. JobOutputClipData::fromJSON keeps the old
            // name when the map has none, so a reused clip would hand its name on to the next
            // unnamed one.
            JobOutputClipData clip;
            if (clip.fromJSON(element))
                clips << clip;
        }
    }
    if (map.contains(clipnameTokensKey))
        clipnameTokens.fromJSON(map.value(clipnameTokensKey));
    project = map.value(projectKey).toString();
    tape = map.value(tapeKey).toString();
    scene = map.value(sceneKey).toString();
    take = map.value(takeKey).toString();
    comment = map.value(commentKey).toString();
    creationDate = Qorm::SystemData::dateFromString(map.value(creationDateKey).toString());
    readInt(map, chunkLengthKey, chunkLengthSeconds);
    if (map.contains(locationsKey)) {
        locations.clear();
        // Only a real list is read here. toList() on a bare map gives an empty list, so a single
        // location has to come wrapped in a list, unlike a single clip.
        for (const QVariant &element : map.value(locationsKey).toList()) {
            JobOutputLocationData location;
            if (location.fromJSON(element))
                locations << location;
        }
    }
    // A missing key arrives as empty text and gives the null timecode, so no test for the key is
    // needed.
    startTimecode = JobJson::timecodeFrom(map.value(startTimecodeKey));
    stopTimecode = JobJson::timecodeFrom(map.value(stopTimecodeKey));
    readFlag(map, widescreenKey, widescreen);
    if (map.contains(croppingRectKey)) {
        QVariant rect = map.value(croppingRectKey);
        // Converts in place and needs the target type, because the JSON form alone does not say
        // that it was a rectangle.
        Qorm::SystemData::variantFromJSONFriendly(QVariant::Rect, rect);
        croppingRect.set(rect.toRect());
    }
    readInt(map, parentClipIdKey, parentClipID);
    if (map.contains(tapeSourceIdKey))
        tapeSourceID = map.value(tapeSourceIdKey).toString();
    readInt(map, projectIdKey, projectID);
    readInt(map, projectFolderIdKey, projectFolderID);
    readInt(map, projectEntryIdKey, projectEntryID);
    readFlag(map, partialRewrapKey, partialRewrap);
    // Gets the whole map, own keys included, after the own fields have been filled.
    customFromJSON(map);
    return true;
}

void JobOutputData::clear()
{
    // Builds a default output, copies into it what must survive, then assigns it over this one. A
    // newly added field is thus reset without further work, and one that should be kept needs its
    // own copy line here.
    JobOutputData fresh;
    // The database id is not part of the JSON, so a read could not restore it once lost, and the
    // job's clip update would no longer find this output.
    fresh.databaseID = databaseID;
    fresh.parentClipID = parentClipID;
    fresh.tapeSourceID = tapeSourceID;
    // Only the own fields: the record base keeps its custom fields and marks.
    static_cast<Qorm::CustomSystemData &>(fresh) = static_cast<const Qorm::CustomSystemData &>(*this);
    *this = fresh;
}

// Lists the fields by hand, so a field missing from it can change without the outputs becoming
// unequal. Clips are compared with their own operator, which means a renamed clip alone leaves two
// outputs equal.
bool JobOutputData::operator==(const JobOutputData &other) const
{
    return format == other.format && frameRate == other.frameRate && container == other.container
        && codec == other.codec && audioChannels == other.audioChannels && captureData == other.captureData
        && startTimecode == other.startTimecode && stopTimecode == other.stopTimecode
        && chunkLengthSeconds == other.chunkLengthSeconds && locations == other.locations && clipname == other.clipname
        && clips == other.clips && clipnameTokens == other.clipnameTokens && project == other.project
        && tape == other.tape && scene == other.scene && take == other.take && comment == other.comment
        && creationDate == other.creationDate && projectID == other.projectID
        && projectFolderID == other.projectFolderID && projectEntryID == other.projectEntryID
        && widescreen == other.widescreen && croppingRect == other.croppingRect && partialRewrap == other.partialRewrap;
}

} // namespace Ingest
