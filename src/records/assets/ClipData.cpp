/*
 * Gathers a clip's video, audio and data essences with their files, its metadata, capture, proxies
 * and related clips, and derives name, type, timecodes, size and status from them. Several
 * essences can lie in one file, so the walks over distinct files take each file ID once, and
 * toJSON asks for the file only with the first essence that uses it. fromJSON reverses this: it
 * remembers the files while reading all three essence lists and then hands them to the essences
 * that came without one. Where one file has to speak for the whole clip, the first video essence
 * supplies it, or else the first audio essence.
 */
#include "records/assets/ClipData.h"

#include "LibraryLogging.h"
#include "util/core/Rational.h"
#include "util/files/FileSize.h"
#include "util/resourcefiles/ResourceLocation.h"

namespace Qorm {

namespace {

const QString clipIdKey = QStringLiteral("clip_id");
const QString videoKey = QStringLiteral("video");
const QString audioKey = QStringLiteral("audio");
const QString dataKey = QStringLiteral("data");
const QString metadataKey = QStringLiteral("metadata");
const QString captureKey = QStringLiteral("capture");
const QString timecodeStartKey = QStringLiteral("timecode_start");
const QString timecodeEndKey = QStringLiteral("timecode_end");
const QString modifiedKey = QStringLiteral("modified");
const QString proxyIdKey = QStringLiteral("proxy_id");
const QString proxyFileNameKey = QStringLiteral("proxy_filename");
const QString proxyPathKey = QStringLiteral("proxy_path");
const QString proxyHasIndexFileKey = QStringLiteral("proxy_has_index_file");
const QString aafFileNameKey = QStringLiteral("aaf_filename");
const QString aafPathKey = QStringLiteral("aaf_path");
const QString parentClipIdKey = QStringLiteral("parent_clip_id");
const QString childClipIdsKey = QStringLiteral("child_clip_ids");
const QString virtualParentClipIdKey = QStringLiteral("virtual_parent_clip_id");
const QString virtualChildClipIdsKey = QStringLiteral("virtual_child_clip_ids");
const QString statusTextKey = QStringLiteral("status_text");
const QString statusFlagsKey = QStringLiteral("status_flags");
const QString hasVideoKey = QStringLiteral("has_video");
const QString hasAudioKey = QStringLiteral("has_audio");
const QString hasDataKey = QStringLiteral("has_data");
const QString hasIndexFileKey = QStringLiteral("has_index_file");
const QString isRecordingKey = QStringLiteral("is_recording");
const QString queuedProxyKey = QStringLiteral("queued_proxy");
const QString creatingProxyKey = QStringLiteral("creating_proxy");
const QString mobIdsKey = QStringLiteral("mob_ids");
const QString masterMobIdKey = QStringLiteral("master");
const QString tapeMobIdKey = QStringLiteral("tape");
const QString videoTracksKey = QStringLiteral("video_tracks");
const QString dataTracksKey = QStringLiteral("data_tracks");
const QString audioTracksKey = QStringLiteral("audio_tracks");
const QString displayAspectRatioKey = QStringLiteral("display_aspect_ratio");
const QString displayFrameRateKey = QStringLiteral("display_frame_rate");
const QString displayVideoSizeKey = QStringLiteral("display_video_size");
const QString displayVideoCodecKey = QStringLiteral("display_video_codec");
const QString displayStandardKey = QStringLiteral("display_standard");
const QString displayAudioKey = QStringLiteral("display_audio");
const QString displayFileSizeKey = QStringLiteral("display_filesize");
const QString displayNameKey = QStringLiteral("display_name");
const QString displayFileTypeKey = QStringLiteral("display_filetype");

// Audio-only clips count time in hundredths of a second.
const Media::FrameRate audioOnlyRate(100, 1, false);

// The ID inside the nested file record, as opposed to the essence's own fileID(). The walks over
// distinct files use it as their key, and primaryFileID falls back on it.
int fileRecordID(const EssenceData &essence)
{
    return essence.fileLocationData().fileData().fileID();
}

QVariantList intsToJSON(const QList<int> &ids)
{
    QVariantList list;
    list.reserve(ids.size());
    for (int id : ids)
        list << id;
    return list;
}

QList<int> intsFromJSON(const QVariant &value)
{
    QList<int> ids;
    for (const QVariant &id : value.toList())
        ids << id.toInt();
    return ids;
}

QStringList textsFromJSON(const QVariant &value)
{
    QStringList texts;
    for (const QVariant &text : value.toList())
        texts << text.toString();
    return texts;
}

// Writes each essence, leaving out the file of one already written.
template<typename Essence>
void essencesToJSON(
    QVariantMap &map, const QString &key, const QList<Essence> &essences, int flags, QSet<int> &writtenFiles)
{
    // No key at all for an empty list; essencesFromJSON takes an absent key as a reason to leave
    // its list as it is.
    if (essences.isEmpty())
        return;
    QVariantList list;
    list.reserve(essences.size());
    for (const Essence &essence : essences) {
        const int fileId = essence.fileID();
        // With essences of files 7, 7 and 9, the first and third get the caller's flags and the
        // second gets NoFile as well. The set comes from the caller and spans all three lists, so
        // an audio track in the video's file is also written without it.
        list << essence.toJSON(writtenFiles.contains(fileId) ? flags | SystemData::NoFile : flags);
        // An ID of 0 or below identifies no particular file. Remembering it would make later
        // essences without an ID lose their file, although it may be a different one.
        if (fileId > 0)
            writtenFiles.insert(fileId);
    }
    map.insert(key, list);
}

// Reads the list under the key, when present, remembering the first location of each file.
template<typename Essence>
void essencesFromJSON(
    const QVariantMap &map, const QString &key, QList<Essence> &essences, QHash<int, FileLocationData> &filesRead)
{
    const auto it = map.constFind(key);
    if (it == map.constEnd())
        return;
    // The essences are built from scratch in a separate list that replaces the old one at the end,
    // so nothing of an earlier essence carries over. A key that is present with an empty list
    // empties the member.
    QList<Essence> read;
    for (const QVariant &element : it.value().toList()) {
        Essence essence;
        essence.fromJSON(element);
        // Only a file with a positive ID and a valid location can be lent to other essences. The
        // first one read for an ID wins, which fits essencesToJSON, where the first essence
        // carries the file.
        if (essence.fileID() > 0 && essence.fileLocationData().isValid() && !filesRead.contains(essence.fileID()))
            filesRead.insert(essence.fileID(), essence.fileLocationData());
        read << essence;
    }
    essences = read;
}

// Essences written without their file take the one read with an earlier essence.
template<typename Essence>
void shareFiles(QList<Essence> &essences, const QHash<int, FileLocationData> &filesRead)
{
    for (Essence &essence : essences) {
        // An essence that brought its own valid file keeps it, even if another location was
        // remembered under the same ID.
        if (essence.fileData().isValid())
            continue;
        const auto it = filesRead.constFind(essence.fileID());
        if (it != filesRead.constEnd())
            essence.setFileLocationData(it.value());
    }
}

// The essence of the same channel takes the file ID and, when it exists here, the local file.
void takeOverFile(EssenceData &found, const EssenceData &essence)
{
    // An ID of -1 means the new essence knows no file row; the one already found is then kept.
    if (essence.fileID() != -1)
        found.setFileID(essence.fileID());
    const QFileInfo localFile = essence.fileLocationData().localFile();
    if (localFile.exists()) {
        // Size and hash describe the local file, so they are taken over together with it or not at
        // all.
        found.fileLocationData().setLocalFile(localFile);
        found.fileData().setFileSize(essence.fileData().fileSize());
        found.fileData().setHash(essence.fileData().hash());
    }
}

// Gives the first essence with the channel, or nullptr. The pointer leads into the list and is
// good only until the list is next changed; the callers append only when nothing was found.
template<typename Essence>
Essence *findChannel(QList<Essence> &essences, int channel)
{
    for (Essence &candidate : essences) {
        if (candidate.channel() == channel)
            return &candidate;
    }
    return nullptr;
}

} // namespace

// Matches by channel. An unknown channel is appended while there is room; at maxAudioEssences the
// essence is dropped with a warning and the clip stays as it was. A known channel is updated in
// place, so whatever is not copied below, such as its essence ID, remains.
void ClipData::addOrReplaceAudioEssence(const AudioEssenceData &essence)
{
    AudioEssenceData *found = findChannel(m_audioEssences, essence.channel());
    if (!found) {
        if (m_audioEssences.size() < maxAudioEssences)
            m_audioEssences.append(essence);
        else
            qCWarning(lcLibrary) << "Clip::addAudioEssenceInfo: audio tracks is too large for clip:" << m_clipId;
        return;
    }
    takeOverFile(*found, essence);
    // Going through the setters, instead of assigning the whole essence, marks just the values
    // that differ once the found essence has a database row.
    found->setSampleRate(unsigned(essence.sampleRate()));
    found->setBitDepth(unsigned(essence.bitDepth()));
    found->setCompression(essence.compression());
}

// Works like addOrReplaceAudioEssence with its own limit, but a known channel takes over nothing
// beyond the file.
void ClipData::addOrReplaceDataEssence(const DataEssenceData &essence)
{
    DataEssenceData *found = findChannel(m_dataEssences, essence.channel());
    if (!found) {
        if (m_dataEssences.size() < maxDataEssences)
            m_dataEssences.append(essence);
        else
            qCWarning(lcLibrary) << "Clip::addDataEssenceInfo: data tracks is too large for clip:" << m_clipId;
        return;
    }
    takeOverFile(*found, essence);
}

int ClipData::proxyFileID(const Media::ProxyType &type) const
{
    const auto it = m_proxyFiles.constFind(type);
    // The iterator is dereferenced only in the last branch, after both the type and the end of the
    // container have been ruled out.
    return type == Media::ProxyTypeNone || it == m_proxyFiles.constEnd() ? -1 : it->fileID;
}

QString ClipData::proxyFileName(const Media::ProxyType &type) const
{
    const auto it = m_proxyFiles.constFind(type);
    return type == Media::ProxyTypeNone || it == m_proxyFiles.constEnd() ? QString() : it->fileName;
}

void ClipData::setProxyFile(int fileID, const QString &fileName, const Media::ProxyType &type)
{
    // Nothing is stored under ProxyTypeNone, in keeping with the two getters, which answer -1 and
    // an empty name for it.
    if (type == Media::ProxyTypeNone)
        return;
    m_proxyFiles.insert(type, ProxyFileEntry {fileID, fileName});
}

void ClipData::setMobIDs(const QString &masterMobID, const QString &tapeMobID, const QStringList &videoTrackMobIDs,
    const QStringList &dataTrackMobIDs, const QStringList &audioTrackMobIDs)
{
    m_masterMobId = masterMobID;
    m_tapeMobId = tapeMobID;
    m_videoTrackMobIds = videoTrackMobIDs;
    m_dataTrackMobIds = dataTrackMobIDs;
    m_audioTrackMobIds = audioTrackMobIDs;
}

// Video goes before audio, and data essences do not count: a clip with nothing else gives nullptr,
// which every caller has to handle. The pointer leads into a member list and must not be kept
// across a change to it.
const TrackEssenceData *ClipData::primaryEssence() const
{
    if (!m_videoEssences.isEmpty())
        return &m_videoEssences.constFirst();
    if (!m_audioEssences.isEmpty())
        return &m_audioEssences.constFirst();
    return nullptr;
}

const FileLocationData &ClipData::primaryFileLocationData() const
{
    // Read-only: every clip without essences hands out the same record.
    static const FileLocationData none;
    const TrackEssenceData *primary = primaryEssence();
    return primary ? primary->fileLocationData() : none;
}

const AssetData &ClipData::primaryFileAssetData() const
{
    // A static, because the returned reference has to outlive the call. Its asset ID is -1, so
    // isValid() is false for a clip without a primary essence.
    static const AssetData none;
    const TrackEssenceData *primary = primaryEssence();
    return primary ? primary->fileData().assetData() : none;
}

int ClipData::primaryFileID() const
{
    const TrackEssenceData *primary = primaryEssence();
    if (!primary)
        return -1;
    // Both 0 and -1 count as unset in the essence's own ID. The file record's ID is then returned
    // unchecked, so callers still have to test for a positive number.
    return primary->fileID() > 0 ? primary->fileID() : fileRecordID(*primary);
}

QString ClipData::fileName() const
{
    const TrackEssenceData *primary = primaryEssence();
    return primary ? primary->fileLocationData().fileName() : QString();
}

QString ClipData::filePath() const
{
    const TrackEssenceData *primary = primaryEssence();
    return primary ? primary->fileLocationData().filePath() : QString();
}

// Goes from direct evidence to weaker hints: the type recorded with a video file, then with an
// audio file, then the suffix of the primary file's name, and last the codec name of the first
// video essence. The result is a null type when none of them tells.
Util::FileType ClipData::fileType() const
{
    for (const VideoEssenceData &essence : m_videoEssences) {
        if (!essence.fileData().type().isNull())
            return essence.fileData().type();
    }
    for (const AudioEssenceData &essence : m_audioEssences) {
        if (!essence.fileData().type().isNull())
            return essence.fileData().type();
    }
    const QString name = fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        // Uses what follows the last dot, in lower case: "A001.C002.MOV" is looked up as "mov". A
        // suffix that yields a null type does not end the search; the codec name is tried next.
        const Util::FileType type = Util::FileType::fromSuffix(name.mid(dot + 1).toLower());
        if (!type.isNull())
            return type;
    }
    // The last hint comes from a video essence, and constFirst below needs a list that is not
    // empty.
    if (m_videoEssences.isEmpty())
        return Util::FileType();
    const QString codec = m_videoEssences.constFirst().legacyCodecName().toLower();
    // The order of these tests decides when a name contains several of the words: one with both
    // "avid" and "mov" counts as mxfopatom.
    if (codec.contains(QLatin1String("mxf")) || codec.contains(QLatin1String("avid")))
        return Util::FileType::mxfopatom();
    if (codec.contains(QLatin1String("mov")) || codec.contains(QLatin1String("fcp")))
        return Util::FileType::mov();
    if (codec.contains(QLatin1String("avi")))
        return Util::FileType::avi();
    return Util::FileType();
}

Wrapper ClipData::wrapper() const
{
    const Util::FileType type = fileType();
    const std::pair<Util::FileType, Wrapper> wrappers[] = {{Util::FileType::mxf(), MXF},
        {Util::FileType::mov(), QuickTime}, {Util::FileType::mp4(), MP4}, {Util::FileType::avi(), AVI},
        {Util::FileType::mxfop1a(), MXFOp1a}, {Util::FileType::mxfopatom(), MXFOpAtom}};
    for (const auto &candidate : wrappers) {
        if (type == candidate.first)
            return candidate.second;
    }
    // Reached when the type equals none in the table, so callers get a value in every case.
    return Other;
}

QString ClipData::clipNameWithExtension() const
{
    const QString name = m_metaData.clipName();
    // A clip without a name of its own goes by its primary file's name, taken as it is, without
    // adding a suffix.
    if (name.isEmpty())
        return fileName();
    const QString suffix = fileType().standardSuffix();
    // Keeps a suffix from being added twice: "Interview" of type "mxf" becomes "Interview.mxf",
    // and that name stays unchanged. endsWith is also true for an empty suffix, so no lone dot is
    // appended then.
    if (name.endsWith(suffix))
        return name;
    return name + QLatin1Char('.') + suffix;
}

// Calls take with the first essence of each file whose ID is not yet in taken, and enters the ID
// before the call. The caller owns the set: passing the same one through several lists makes a
// file shared between them count once.
template<typename Essence, typename Take>
void ClipData::walkDistinctFiles(const QList<Essence> &essences, QSet<int> &taken, Take take)
{
    for (const Essence &essence : essences) {
        const int id = fileRecordID(essence);
        if (taken.contains(id))
            continue;
        taken.insert(id);
        take(essence);
    }
}

// One set serves all three lists in the order video, audio, data, so a file shared between them is
// represented by its video essence if it has one.
template<typename Take>
void ClipData::walkAllDistinctFiles(Take take) const
{
    QSet<int> taken;
    walkDistinctFiles(m_videoEssences, taken, take);
    walkDistinctFiles(m_audioEssences, taken, take);
    walkDistinctFiles(m_dataEssences, taken, take);
}

QList<FileLocationData> ClipData::videoOnlyFileInfo() const
{
    QList<FileLocationData> infos;
    QSet<int> taken;
    walkDistinctFiles(m_videoEssences, taken, [&infos](const EssenceData &e) { infos << e.fileLocationData(); });
    return infos;
}

QList<FileLocationData> ClipData::audioOnlyFileInfos() const
{
    QList<FileLocationData> infos;
    QSet<int> taken;
    // This walk collects nothing; it only enters the video's files in the set, so that the next
    // walk passes over them. With video in file 5 and audio in files 5 and 6, just file 6 is
    // listed.
    walkDistinctFiles(m_videoEssences, taken, [](const EssenceData &) {});
    walkDistinctFiles(m_audioEssences, taken, [&infos](const EssenceData &e) { infos << e.fileLocationData(); });
    return infos;
}

QList<FileLocationData> ClipData::dataOnlyFileInfos() const
{
    QList<FileLocationData> infos;
    QSet<int> taken;
    // Only the video's files are excluded. A file shared by audio and data tracks but not by video
    // appears both here and in audioOnlyFileInfos.
    walkDistinctFiles(m_videoEssences, taken, [](const EssenceData &) {});
    walkDistinctFiles(m_dataEssences, taken, [&infos](const EssenceData &e) { infos << e.fileLocationData(); });
    return infos;
}

QList<LocationData> ClipData::allFilesOnlineMediaSpaceLocations() const
{
    QList<LocationData> locations;
    walkAllDistinctFiles(
        [&locations](const EssenceData &e) { locations << e.fileLocationData().mediaSpaceLocations(); });
    return locations;
}

QList<LocationData> ClipData::allFilesOfflineMediaSpaceLocations() const
{
    QList<LocationData> locations;
    walkAllDistinctFiles(
        [&locations](const EssenceData &e) { locations << e.fileLocationData().goneMediaSpaceLocations(); });
    return locations;
}

QList<LocationData> ClipData::allFilesArchiveMediaSpaceLocations() const
{
    QList<LocationData> locations;
    walkAllDistinctFiles(
        [&locations](const EssenceData &e) { locations << e.fileLocationData().archiveMediaSpaceLocations(); });
    return locations;
}

QList<BackupLocationData> ClipData::allFilesBackupLocations() const
{
    QList<BackupLocationData> backups;
    walkAllDistinctFiles([&backups](const EssenceData &e) { backups << e.fileLocationData().backupLocations(); });
    return backups;
}

QList<LocationData> ClipData::primaryFilesOnlineMediaSpaceLocations() const
{
    QList<LocationData> locations;
    // Goes through essences, not distinct files, unlike the allFiles methods: two tracks in one
    // file add its locations twice. Audio is consulted only when there is no video, and data
    // essences are left out.
    if (!m_videoEssences.isEmpty()) {
        for (const VideoEssenceData &essence : m_videoEssences)
            locations << essence.fileLocationData().mediaSpaceLocations();
    } else {
        for (const AudioEssenceData &essence : m_audioEssences)
            locations << essence.fileLocationData().mediaSpaceLocations();
    }
    return locations;
}

QSet<int> ClipData::fileIDs() const
{
    QSet<int> ids;
    walkAllDistinctFiles([&ids](const EssenceData &e) { ids.insert(fileRecordID(e)); });
    return ids;
}

Media::Timecode ClipData::timecodeStart() const
{
    if (!m_videoEssences.isEmpty())
        return m_videoEssences.constFirst().timecodeStart();
    // Audio has no start timecode of its own here, so the clip begins at 0 in hundredths of a
    // second, whatever the metadata says. The metadata's in point serves clips with neither video
    // nor audio.
    if (!m_audioEssences.isEmpty())
        return Media::Timecode::fromFrameCount(0, audioOnlyRate);
    const Media::Timecode in = m_metaData.timecodeIn();
    return in.isValid() ? in : Media::Timecode();
}

Media::Timecode ClipData::timecodeEnd() const
{
    if (!m_videoEssences.isEmpty())
        return m_videoEssences.constFirst().timecodeEnd();
    if (!m_audioEssences.isEmpty()) {
        const AudioEssenceData &audio = m_audioEssences.constFirst();
        // Converts samples to hundredths of a second: 72000 samples at 48000 per second give 72000
        // * 100 / 48000 = 150, or 1.5 seconds. Dividing first would cut that down to 100. The rate
        // is checked because dividing by 0 must not happen; without a usable count or rate, the
        // metadata's out point is tried.
        if (audio.sampleCount().isPresent() && audio.sampleRate() != 0)
            return Media::Timecode::fromFrameCount(
                audio.sampleCount().value() * 100 / qint64(audio.sampleRate()), audioOnlyRate);
    }
    const Media::Timecode out = m_metaData.timecodeOut();
    return out.isValid() ? out : Media::Timecode();
}

Media::TimecodePeriod ClipData::timecodePeriod() const
{
    return Media::TimecodePeriod(timecodeStart(), timecodeEnd());
}

qint64 ClipData::clipSize() const
{
    // For an image sequence the recorded file size is taken as the size of one frame: 1000 bytes
    // over 250 inclusive frames make 250000. The cast comes before the product so that it is
    // computed in 64 bits. Other essences add nothing in this case.
    if (!m_videoEssences.isEmpty() && m_videoEssences.constFirst().isImageSequence())
        return qint64(m_videoEssences.constFirst().fileData().fileSize()) * timecodePeriod().totalInclusiveFrames();
    qint64 size = 0;
    // Distinct files only, so a file holding both picture and sound is counted once.
    walkAllDistinctFiles([&size](const EssenceData &e) { size += e.fileData().fileSize(); });
    return size;
}

ClipData::ClipStatus ClipData::status() const
{
    ClipStatus status = 0;
    bool first = true;
    const auto combine = [&status, &first](const EssenceData &essence) {
        const unsigned int fileStatus = essence.fileLocationData().status();
        // A file flag survives only if the file of every essence has it: 0b011 and 0b110 leave
        // 0b010. The first essence has to set the starting value, because combining with the
        // initial 0 would always give 0. A clip without essences keeps 0.
        status = first ? fileStatus : status & fileStatus;
        first = false;
    };
    for (const VideoEssenceData &essence : m_videoEssences)
        combine(essence);
    for (const AudioEssenceData &essence : m_audioEssences)
        combine(essence);
    for (const DataEssenceData &essence : m_dataEssences)
        combine(essence);

    // The clip's own flags are added after the files have been combined; any earlier, the
    // combining could remove them again. A proxy entry counts by its file name, not by its ID.
    if (!proxyFileName(Media::ProxyTypeStreaming).isEmpty())
        status |= FileData::FileHasProxy;
    if (!proxyFileName(Media::ProxyTypeEditing).isEmpty())
        status |= FileData::FileEditingProxy;
    if (m_queuedProxy)
        status |= ClipQueuedProxy;
    if (m_creatingProxy)
        status |= ClipCreatingProxy;
    if (m_recording)
        status |= ClipRecording;
    if (m_parentClipId > 0)
        status |= ClipSubClip;
    if (!m_childClips.isEmpty())
        status |= ClipMasterClip;
    if (m_virtualParentClipId > 0)
        status |= ClipVirtualSubClip;
    if (!m_virtualChildClips.isEmpty())
        status |= ClipVirtualMasterClip;
    return status;
}

QStringList ClipData::statusToStringList(ClipStatus status)
{
    // While a clip is recording, its file states, relations and proxy jobs are not listed; the
    // text is "Recording", with "Proxy" added if there is one.
    if (status & ClipRecording) {
        QStringList texts {QStringLiteral("Recording")};
        if (status & FileData::FileHasProxy)
            texts << QStringLiteral("Proxy");
        return texts;
    }
    QStringList texts = FileData::statusToStringList(FileData::FileStatus(status));
    if (status & ClipSubClip)
        texts << QStringLiteral("Sub clip");
    if (status & ClipMasterClip)
        texts << QStringLiteral("Source clip");
    if (status & ClipVirtualSubClip)
        texts << QStringLiteral("Virtual Sub clip");
    if (status & ClipVirtualMasterClip)
        texts << QStringLiteral("Virtual Source clip");
    // Removed from the file texts as soon as a proxy is queued or being created, since both
    // statements together would contradict each other. removeAll compares whole texts, so this
    // wording has to equal the one to be removed.
    const QString noProxy = QStringLiteral("No Proxy");
    if (status & ClipQueuedProxy) {
        texts.removeAll(noProxy);
        texts << QStringLiteral("Queued Proxy");
    }
    if (status & ClipCreatingProxy) {
        texts.removeAll(noProxy);
        texts << QStringLiteral("Creating Proxy");
    }
    return texts;
}

QString ClipData::statusToString(ClipStatus status)
{
    return statusToStringList(status).join(QStringLiteral(", "));
}

QStringList ClipData::statusToInternalStringList(ClipStatus status)
{
    QStringList texts;
    if (status & FileData::FileHasProxy)
        texts << QStringLiteral("proxy");
    if (status & FileData::FileEditingProxy)
        texts << QStringLiteral("editing_proxy");
    if (status & ClipRecording) {
        // The two proxy texts above come before this early return, so a recording clip still
        // reports them; file states, relations and proxy jobs are left out.
        texts << QStringLiteral("recording");
        return texts;
    }
    texts << FileData::statusToInternalStringList(FileData::FileStatus(status));
    const std::pair<ClipStatusFlag, const char *> clipTexts[]
        = {{ClipSubClip, "subclip"}, {ClipMasterClip, "masterclip"}, {ClipVirtualSubClip, "virtual_subclip"},
            {ClipVirtualMasterClip, "virtual_masterclip"}, {ClipQueuedProxy, "queued_proxy"},
            {ClipCreatingProxy, "proxy_creating"}};
    for (const auto &text : clipTexts) {
        if (status & text.first)
            texts << QString::fromLatin1(text.second);
    }
    return texts;
}

void ClipData::innerClearDirty()
{
    // The asset keeps its marks apart from the clip's, so clearing the clip's alone would leave it
    // looking changed.
    assetData().clearDirty();
    // The essences' files carry the marks that matter; clear them with their essences.
    const auto clearEssence = [](EssenceData &essence) {
        essence.clearDirty();
        essence.fileLocationData().clearDirty();
    };
    for (VideoEssenceData &essence : m_videoEssences)
        clearEssence(essence);
    for (AudioEssenceData &essence : m_audioEssences)
        clearEssence(essence);
    for (DataEssenceData &essence : m_dataEssences)
        clearEssence(essence);
    m_metaData.clearDirty();
    m_capture.clearDirty();
}

void ClipData::detachFromDatabase()
{
    m_clipId = -1;
    assetData().detachFromDatabase();
    m_metaData.detachFromDatabase();
    for (VideoEssenceData &essence : m_videoEssences)
        essence.detachFromDatabase();
    for (DataEssenceData &essence : m_dataEssences)
        essence.detachFromDatabase();
    for (AudioEssenceData &essence : m_audioEssences)
        essence.detachFromDatabase();
    // The entries go as a whole, file names included, so status() no longer derives a proxy flag
    // from them.
    m_proxyFiles.clear();
    m_capture.detachFromDatabase();
    // Relations consist of other clips' database IDs and mean nothing once detached. The AAF file
    // name and the mob IDs are not touched.
    m_parentClipId = -1;
    m_virtualParentClipId = -1;
    m_childClips.clear();
    m_virtualChildClips.clear();
}

QVariant ClipData::toJSON(int flags) const
{
    QVariantMap map;
    if (!(flags & NoAsset))
        assetToJSON(map, flags);
    map.insert(clipIdKey, m_clipId);

    // Has to be one set for all three calls, so that a file already written with a video essence
    // is not repeated with the audio or data essences.
    QSet<int> writtenFiles;
    essencesToJSON(map, videoKey, m_videoEssences, flags, writtenFiles);
    essencesToJSON(map, audioKey, m_audioEssences, flags, writtenFiles);
    essencesToJSON(map, dataKey, m_dataEssences, flags, writtenFiles);

    // Metadata and capture receive 0 in place of the caller's flags, so a request for changed
    // fields alone does not reach these two records.
    QVariantMap metaData = m_metaData.toJSON(0).toMap();
    if (!dirtyOnly(flags)) {
        // Start, end and modification time are computed from the clip as a whole rather than held
        // by the metadata record, so they are added to its map here and left out when only changes
        // are wanted.
        metaData.insert(timecodeStartKey, timecodeToJSON(timecodeStart()));
        metaData.insert(timecodeEndKey, timecodeToJSON(timecodeEnd()));
        if (!m_videoEssences.isEmpty())
            metaData.insert(modifiedKey, dateToStringOrNull(m_videoEssences.constFirst().fileData().modified()));
        else if (!m_audioEssences.isEmpty())
            metaData.insert(modifiedKey, dateToStringOrNull(m_audioEssences.constFirst().fileData().modified()));
    }
    map.insert(metadataKey, metaData);
    map.insert(captureKey, m_capture.toJSON(0));

    // Only the streaming proxy is written by ID and name; an editing proxy shows merely through
    // the status entries. ID and name are tested separately, so either can appear without the
    // other.
    const int proxyId = proxyFileID(Media::ProxyTypeStreaming);
    if (proxyId > 0)
        map.insert(proxyIdKey, proxyId);
    const QString proxyName = proxyFileName(Media::ProxyTypeStreaming);
    if (!proxyName.isEmpty()) {
        map.insert(proxyFileNameKey, proxyName);
        // The path is worked out anew from the name at each writing. fromJSON reads only the name,
        // and the same holds for the AAF file below.
        map.insert(proxyPathKey, ResourceLocation::pathForFilename(ResourceLocation::ResourceTypeProxy, proxyName));
        map.insert(proxyHasIndexFileKey, m_proxyHasIndexFile);
    }
    if (!m_aafFile.isEmpty()) {
        map.insert(aafFileNameKey, m_aafFile);
        map.insert(aafPathKey, ResourceLocation::pathForFilename(ResourceLocation::ResourceTypeAAF, m_aafFile));
    }

    if (m_parentClipId > 0)
        map.insert(parentClipIdKey, m_parentClipId);
    if (!m_childClips.isEmpty())
        map.insert(childClipIdsKey, intsToJSON(m_childClips));
    if (m_virtualParentClipId > 0)
        map.insert(virtualParentClipIdKey, m_virtualParentClipId);
    if (!m_virtualChildClips.isEmpty())
        map.insert(virtualChildClipIdsKey, intsToJSON(m_virtualChildClips));

    // For readers of the map only: fromJSON ignores both entries, and status() computes the flags
    // again from what was read.
    const ClipStatus clipStatus = status();
    map.insert(statusTextKey, statusToString(clipStatus));
    map.insert(statusFlagsKey, statusToInternalStringList(clipStatus));

    map.insert(hasVideoKey, !m_videoEssences.isEmpty());
    map.insert(hasAudioKey, !m_audioEssences.isEmpty());
    map.insert(hasDataKey, !m_dataEssences.isEmpty());
    map.insert(hasIndexFileKey, m_hasIndexFile);
    map.insert(isRecordingKey, m_recording);
    // Written only when true; fromJSON takes an absent key as false, for this flag and the next.
    if (m_queuedProxy)
        map.insert(queuedProxyKey, true);
    if (m_creatingProxy)
        map.insert(creatingProxyKey, true);

    const bool display = flags & DisplayText;
    if (display && !m_videoEssences.isEmpty()) {
        const Media::AspectRatio ratio = m_videoEssences.constFirst().displayAspectRatioOrFrameShape();
        if (ratio.isValid())
            map.insert(displayAspectRatioKey, ratio.toString());
    }

    // Track mob IDs count too: clips travel in full form, so what is left out here is lost.
    if (!m_masterMobId.isEmpty() || !m_tapeMobId.isEmpty() || !m_videoTrackMobIds.isEmpty()
        || !m_dataTrackMobIds.isEmpty() || !m_audioTrackMobIds.isEmpty()) {
        QVariantMap mobIds;
        if (!m_masterMobId.isEmpty())
            mobIds.insert(masterMobIdKey, m_masterMobId);
        if (!m_tapeMobId.isEmpty())
            mobIds.insert(tapeMobIdKey, m_tapeMobId);
        if (!m_videoTrackMobIds.isEmpty())
            mobIds.insert(videoTracksKey, m_videoTrackMobIds);
        if (!m_dataTrackMobIds.isEmpty())
            mobIds.insert(dataTracksKey, m_dataTrackMobIds);
        if (!m_audioTrackMobIds.isEmpty())
            mobIds.insert(audioTracksKey, m_audioTrackMobIds);
        map.insert(mobIdsKey, mobIds);
    }

    if (display) {
        if (!m_videoEssences.isEmpty()) {
            const VideoEssenceData &video = m_videoEssences.constFirst();
            map.insert(displayFrameRateKey, video.timecodeStart().frameRate().toString());
            map.insert(displayVideoSizeKey,
                QStringLiteral("%1 x %2").arg(video.frameSize().width()).arg(video.frameSize().height()));
            map.insert(displayVideoCodecKey, video.encoding().userName());
            // A copy, so filling in a packing for the text leaves the essence unchanged. A format
            // whose packing is invalid is shown as YUV422.
            Media::FrameFormat format = video.frameFormat();
            if (format.pixelPacking() == Media::FrameFormat::PackingInvalid)
                format.setPixelPacking(Media::FrameFormat::PackingYUV422);
            map.insert(displayStandardKey, format.toString());
        }
        if (!m_audioEssences.isEmpty()) {
            const AudioEssenceData &audio = m_audioEssences.constFirst();
            // Built from the number of audio essences, not from their channel numbers: one gives
            // "A1", four give "A1-A4".
            const QString channels = m_audioEssences.size() == 1 ? QStringLiteral("A1")
                                                                 : QStringLiteral("A1-A%1").arg(m_audioEssences.size());
            // The sample rate is shown in kHz with three decimals: 44100 becomes "44.100".
            // Dividing by 1000.0 keeps the fraction that integer division would lose.
            map.insert(displayAudioKey,
                QStringLiteral("%1, %2 bit, %3, %4 kHz")
                    .arg(channels)
                    .arg(audio.bitDepth())
                    .arg(audio.encoding().shortName())
                    .arg(QString::number(audio.sampleRate() / 1000.0, 'f', 3)));
        }
        // The size is raised to at least 0 before the conversion, because a negative number would
        // turn into a huge unsigned one.
        map.insert(displayFileSizeKey, FileSize::toString(quint64(qMax<qint64>(clipSize(), 0)), FileSize::Base1024, 2));
        map.insert(displayNameKey, m_metaData.clipName());
        // Uses only the type recorded with the primary file; unlike fileType(), it does not fall
        // back on the file name or the codec.
        map.insert(displayFileTypeKey, primaryFileLocationData().fileData().type().standardSuffix());
    }
    return map;
}

bool ClipData::fromJSON(const QVariant &value)
{
    // The asset's result is passed on; everything else is read either way.
    const bool assetRead = assetFromJSON(value);
    const QVariantMap map = value.toMap();
    m_clipId = fromMapOrNUll(map, clipIdKey);

    // Files are looked up by ID across all three lists, and sharing starts only after the last
    // list has been read. An essence therefore finds its file whichever list brought it.
    QHash<int, FileLocationData> filesRead;
    essencesFromJSON(map, videoKey, m_videoEssences, filesRead);
    essencesFromJSON(map, audioKey, m_audioEssences, filesRead);
    essencesFromJSON(map, dataKey, m_dataEssences, filesRead);
    if (!filesRead.isEmpty()) {
        shareFiles(m_videoEssences, filesRead);
        shareFiles(m_audioEssences, filesRead);
        shareFiles(m_dataEssences, filesRead);
    }

    m_metaData.fromJSON(map.value(metadataKey));
    // An absent key passes on an invalid value, which CaptureData reads as an empty map; the
    // capture's source, for one, is then emptied.
    m_capture.fromJSON(map.value(captureKey));

    // An entry is stored even if the map names no proxy. Its empty name then counts as no proxy in
    // status() and keeps toJSON from writing a name or path. An editing proxy set earlier stays.
    setProxyFile(fromMapOrNUll(map, proxyIdKey), map.value(proxyFileNameKey).toString(), Media::ProxyTypeStreaming);
    m_aafFile = map.value(aafFileNameKey).toString();

    // These flags are assigned whether or not their keys are present, so an object that is read
    // again does not keep a flag from before.
    m_proxyHasIndexFile = map.value(proxyHasIndexFileKey, false).toBool();
    m_recording = map.value(isRecordingKey, false).toBool();
    m_queuedProxy = map.value(queuedProxyKey, false).toBool();
    m_creatingProxy = map.value(creatingProxyKey, false).toBool();
    m_hasIndexFile = map.value(hasIndexFileKey, false).toBool();

    m_parentClipId = fromMapOrNUll(map, parentClipIdKey);
    // An absent list reads as empty, which matches toJSON leaving empty lists out; earlier
    // children are dropped.
    m_childClips = intsFromJSON(map.value(childClipIdsKey));
    m_virtualParentClipId = fromMapOrNUll(map, virtualParentClipIdKey);
    m_virtualChildClips = intsFromJSON(map.value(virtualChildClipIdsKey));

    // Without the "mob_ids" entry this is an empty map, and the call below then empties all five
    // mob ID fields.
    const QVariantMap mobIds = map.value(mobIdsKey).toMap();
    setMobIDs(mobIds.value(masterMobIdKey).toString(), mobIds.value(tapeMobIdKey).toString(),
        textsFromJSON(mobIds.value(videoTracksKey)), textsFromJSON(mobIds.value(dataTracksKey)),
        textsFromJSON(mobIds.value(audioTracksKey)));
    return assetRead;
}

} // namespace Qorm
