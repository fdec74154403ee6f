#pragma once

#include "media/core/Timecode.h"
#include "media/core/TimecodePeriod.h"
#include "media/streams/ProxyQuality.h"
#include "records/assets/AssetData.h"
#include "records/assets/AudioEssenceData.h"
#include "records/assets/CaptureData.h"
#include "records/assets/ClipMetaData.h"
#include "records/assets/DataEssenceData.h"
#include "records/assets/VideoEssenceData.h"
#include "util/filetypes/FileType.h"
#include "util/qorm/Wrapper.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QStringList>

namespace Qorm {

// One clip of the asset database: its asset, metadata, capture, the video, audio and data
// essences with their files, its proxies and AAF file, its links to parent and child clips and
// the mob IDs that name it in AAF interchange. The clip tracks no changes of its own: its
// setters mark nothing and its JSON is the full form whatever the flags. The marks live in the
// records it holds, and clearing the clip clears them.
class ClipData : public SystemData, public AssetSystemData
{
public:
    // The clip's own status bits beside the file status bits of FileData::FileStatus.
    enum ClipStatusFlag : unsigned int {
        ClipRecording = 0x20,
        ClipSubClip = 0x40,
        ClipMasterClip = 0x80,
        ClipVirtualSubClip = 0x200,
        ClipVirtualMasterClip = 0x400,
        ClipQueuedProxy = 0x800,
        ClipCreatingProxy = 0x1000
    };
    // File and clip status bits together.
    using ClipStatus = unsigned int;

    struct ProxyFileEntry
    {
        int fileID = -1;
        QString fileName;
    };

    // More essences of a kind than a clip can hold; a further channel is dropped with a warning.
    static constexpr int maxAudioEssences = 25;
    static constexpr int maxDataEssences = 2;

    ClipData() = default;

    int clipID() const { return m_clipId; }
    void setClipID(int id) { m_clipId = id; }
    bool isValid() const { return m_clipId != -1; }

    const ClipMetaData &metaData() const { return m_metaData; }
    ClipMetaData &metaData() { return m_metaData; }
    void setMetaData(const ClipMetaData &metaData) { m_metaData = metaData; }
    const CaptureData &capture() const { return m_capture; }
    CaptureData &capture() { return m_capture; }
    void setCapture(const CaptureData &capture) { m_capture = capture; }

    const QList<VideoEssenceData> &videoEssence() const { return m_videoEssences; }
    QList<VideoEssenceData> &videoEssence() { return m_videoEssences; }
    void setVideoEssence(const QList<VideoEssenceData> &essences) { m_videoEssences = essences; }
    const QList<AudioEssenceData> &audioEssence() const { return m_audioEssences; }
    QList<AudioEssenceData> &audioEssence() { return m_audioEssences; }
    void setAudioEssence(const QList<AudioEssenceData> &essences) { m_audioEssences = essences; }
    // Updates the essence of the same channel from one found in a local file, or appends it.
    void addOrReplaceAudioEssence(const AudioEssenceData &essence);
    const QList<DataEssenceData> &dataEssence() const { return m_dataEssences; }
    QList<DataEssenceData> &dataEssence() { return m_dataEssences; }
    void setDataEssence(const QList<DataEssenceData> &essences) { m_dataEssences = essences; }
    void addOrReplaceDataEssence(const DataEssenceData &essence);

    QMap<Media::ProxyType, ProxyFileEntry> proxyFiles() const { return m_proxyFiles; }
    // -1, or empty, for a type without an entry.
    int proxyFileID(const Media::ProxyType &type) const;
    QString proxyFileName(const Media::ProxyType &type) const;
    // Ignores the type "none".
    void setProxyFile(int fileID, const QString &fileName, const Media::ProxyType &type);

    int parentClipID() const { return m_parentClipId; }
    void setParentClipID(int id) { m_parentClipId = id; }
    QList<int> childClips() const { return m_childClips; }
    void setChildClips(QList<int> ids) { m_childClips = std::move(ids); }
    int virtualParentClipID() const { return m_virtualParentClipId; }
    void setVirtualParentClipID(int id) { m_virtualParentClipId = id; }
    QList<int> virtualChildClips() const { return m_virtualChildClips; }
    void setVirtualChildClips(QList<int> ids) { m_virtualChildClips = std::move(ids); }

    bool hasIndexFile() const { return m_hasIndexFile; }
    void setHasIndexFile(bool hasIndexFile) { m_hasIndexFile = hasIndexFile; }
    bool proxyHasIndexFile() const { return m_proxyHasIndexFile; }
    void setProxyHasIndexFile(bool hasIndexFile) { m_proxyHasIndexFile = hasIndexFile; }
    bool recording() const { return m_recording; }
    void setRecording(bool recording) { m_recording = recording; }
    void setQueuedProxy(bool queued) { m_queuedProxy = queued; }
    void setCreatingProxy(bool creating) { m_creatingProxy = creating; }

    void setMobIDs(const QString &masterMobID, const QString &tapeMobID, const QStringList &videoTrackMobIDs,
        const QStringList &dataTrackMobIDs, const QStringList &audioTrackMobIDs);
    QString masterMobID() const { return m_masterMobId; }
    QString tapeMobID() const { return m_tapeMobId; }
    QStringList videoTrackMobIDs() const { return m_videoTrackMobIds; }
    QStringList dataTrackMobIDs() const { return m_dataTrackMobIds; }
    QStringList audioTrackMobIDs() const { return m_audioTrackMobIds; }

    QString aafFile() const { return m_aafFile; }
    void setAafFile(const QString &fileName) { m_aafFile = fileName; }

    // The primary file is that of the first video essence, else of the first audio essence.
    // Without one the references are to shared empty records.
    const AssetData &primaryFileAssetData() const;
    const FileLocationData &primaryFileLocationData() const;
    int primaryFileID() const;
    QString fileName() const;
    QString filePath() const;

    // The recorded type of a video or audio file, else the primary file name's suffix, else a
    // guess from the video codec name.
    Util::FileType fileType() const;
    Wrapper wrapper() const;
    // The clip name with the file type's suffix, unless it already ends with it.
    QString clipNameWithExtension() const;

    // Each file once. The audio and data lists leave out the video essences' files.
    QList<FileLocationData> videoOnlyFileInfo() const;
    QList<FileLocationData> audioOnlyFileInfos() const;
    QList<FileLocationData> dataOnlyFileInfos() const;

    // The locations of every file of the clip, each file once.
    QList<LocationData> allFilesOnlineMediaSpaceLocations() const;
    QList<LocationData> allFilesOfflineMediaSpaceLocations() const;
    QList<LocationData> allFilesArchiveMediaSpaceLocations() const;
    QList<BackupLocationData> allFilesBackupLocations() const;
    // The online locations of every video essence's file (else every audio essence's), a shared
    // file as often as it is shared.
    QList<LocationData> primaryFilesOnlineMediaSpaceLocations() const;

    QSet<int> fileIDs() const;

    // From the first video essence; an audio-only clip counts in hundredths of a second from 0;
    // else the metadata's in and out points.
    Media::Timecode timecodeStart() const;
    Media::Timecode timecodeEnd() const;
    Media::TimecodePeriod timecodePeriod() const;

    // Bytes of every file once; an image sequence's frame size times its frames.
    qint64 clipSize() const;

    // The file bits every essence's file has, and the clip's own bits.
    ClipStatus status() const;
    static QStringList statusToStringList(ClipStatus status);
    // The display texts joined by ", ".
    static QString statusToString(ClipStatus status);
    static QStringList statusToInternalStringList(ClipStatus status);

    // Forgets the database IDs of the clip and the records it holds, its proxies and its links.
    // The essences, AAF name, mob IDs and flags stay.
    void detachFromDatabase();

    // The full form whatever the flags; a file shared by several essences is written once.
    QVariant toJSON(int flags) const override;
    // Essences that arrive without their file take it from an earlier essence of the same file.
    // Marks nothing of the clip's own. The result is the embedded asset's reading.
    bool fromJSON(const QVariant &value) override;

protected:
    void innerClearDirty() override;

private:
    const TrackEssenceData *primaryEssence() const;
    // Appends what the walk takes of each essence whose file was not taken before.
    template<typename Essence, typename Take>
    static void walkDistinctFiles(const QList<Essence> &essences, QSet<int> &taken, Take take);
    template<typename Take>
    void walkAllDistinctFiles(Take take) const;

    int m_clipId = -1;
    ClipMetaData m_metaData;
    QList<VideoEssenceData> m_videoEssences;
    QList<AudioEssenceData> m_audioEssences;
    QList<DataEssenceData> m_dataEssences;
    CaptureData m_capture;
    QMap<Media::ProxyType, ProxyFileEntry> m_proxyFiles;
    int m_parentClipId = -1;
    QList<int> m_childClips;
    int m_virtualParentClipId = -1;
    QList<int> m_virtualChildClips;
    bool m_hasIndexFile = false;
    bool m_proxyHasIndexFile = false;
    bool m_recording = false;
    bool m_queuedProxy = false;
    bool m_creatingProxy = false;
    QString m_masterMobId;
    QString m_tapeMobId;
    QStringList m_videoTrackMobIds;
    QStringList m_dataTrackMobIds;
    QStringList m_audioTrackMobIds;
    QString m_aafFile;
};

} // namespace Qorm
