/*
 * Matches the clips of an AAF reading to master clips in the database and returns them with the
 * AAF's names, markers, subclips and metadata applied. The path runs from a mob id or file name to
 * file ids, from there to a clip id, and through the metadata client to the clip itself. Clips
 * that cannot be matched are left out of the result. Positions in the AAF count in its edit rate
 * and are rescaled to the clip's own frame rate before they become timecodes. The changes are made
 * to local copies, which the caller receives.
 */
#include "interchange/assetio/AAFImport.h"
#include "LibraryLogging.h"

#include "database/aaf/AafLinks.h"
#include "database/clips/Clip.h"
#include "database/files/FileData.h"
#include "records/aafimport/EditUnits.h"
#include "records/logentries/LogEntryData.h"
#include "records/logentries/Marker.h"
#include "records/metadata/CustomMetaDataFieldData.h"
#include "services/metadata/JSONClient.h"

#include <QImage>
#include <QSet>

#include <memory>
#include <optional>

namespace AssetIO::AAF {

namespace {

// Works on a copy, because addFrames() changes the timecode it is called on.
Media::Timecode advanced(const Media::Timecode &start, qint64 frames)
{
    Media::Timecode time(start);
    time.addFrames(frames);
    return time;
}

QString fileNameOf(const QString &locator)
{
    // Either separator may occur, whatever the platform. For D:\media\a.mxf the last slash is at
    // -1 and the last backslash at 8, so the name starts at 9: a.mxf. Without a separator, -1 + 1
    // = 0 keeps the whole text.
    const int slash = qMax(locator.lastIndexOf(QLatin1Char('/')), locator.lastIndexOf(QLatin1Char('\\')));
    return locator.mid(slash + 1);
}

} // namespace

AAFLookups AAFLookups::database()
{
    // The importer reaches the database through these four functions alone, so another set can
    // take their place.
    AAFLookups lookups;
    lookups.filesOfMobId = [](const QString &mobId) { return Aaf::SQL::getFileIdFromMobId(mobId); };
    lookups.filesOfTapeMobId = [](const QString &mobId) { return Aaf::SQL::getFileIdFromTapeMobId(mobId); };
    lookups.filesOfName = [](const QString &name) { return SQL::FileData::fileIdForFilename(name); };
    lookups.clipOfFile = [](int fileId) { return SQL::Clip::clipIdForAudioOrVideoEssenceFile(fileId); };
    return lookups;
}

// Without a client the importer finds no clips: the lookups return early with empty results.
AAFImporter::AAFImporter()
    : AAFImporter(nullptr)
{
}

AAFImporter::AAFImporter(Metadata::JSONClient *client)
    : AAFImporter(client, AAFLookups::database())
{
}

// The functions are called without a check, and calling an empty std::function throws, so the ones
// that are used must be set.
AAFImporter::AAFImporter(Metadata::JSONClient *client, AAFLookups lookups)
    : m_client(client)
    , m_lookups(std::move(lookups))
{
}

// The first file decides: for files 7 and 9, the clip of 7 is returned. No file, or a first id
// that is not positive, gives -1.
int AAFImporter::clipIdOfFiles(const QList<int> &fileIds) const
{
    if (fileIds.isEmpty() || fileIds.constFirst() <= 0)
        return -1;
    return m_lookups.clipOfFile(fileIds.constFirst());
}

// Tries the mob id first and falls back on the file name when that finds no files. A null clip, a
// missing client, an ambiguous name or no match gives a default ClipData, which callers detect
// with isValid().
Qorm::ClipData AAFImporter::getQormClip(AafImport::AafQormData::AafQormClip *clip)
{
    if (!clip)
        return Qorm::ClipData();
    if (!m_client) {
        qCWarning(lcLibrary) << "AAFImporter: no metadata client to fetch the clip of" << clip->mobId;
        return Qorm::ClipData();
    }
    QList<int> fileIds = clip->mobId.isEmpty() ? QList<int>() : m_lookups.filesOfMobId(clip->mobId);
    // The fallback looks at the first locator of the first track and at no others.
    if (fileIds.isEmpty() && !clip->tracks.isEmpty() && clip->tracks.constFirst()
        && !clip->tracks.constFirst()->locators.isEmpty()) {
        const QString fileName = fileNameOf(clip->tracks.constFirst()->locators.constFirst());
        if (!fileName.isEmpty())
            fileIds = m_lookups.filesOfName(fileName);
        // One file lies in as many locations as it has copies; it is still one file.
        QList<int> distinct;
        // Ids 12, 12, 12 become the single id 12 and are matched; 12, 12, 15 become 12 and 15,
        // which is ambiguous. The mob id's files do not pass through here, so several of those are
        // allowed.
        for (int id : qAsConst(fileIds)) {
            if (!distinct.contains(id))
                distinct.append(id);
        }
        fileIds = distinct;
        // Different files of the same name cannot tell which one the AAF means.
        if (fileIds.size() > 1) {
            QStringList ids;
            for (int id : qAsConst(fileIds))
                ids.append(QString::number(id));
            qCWarning(lcLibrary).noquote() << "AAFImporter: several files are named" << fileName << "(file ids"
                                           << ids.join(QStringLiteral(", ")) + "), none is matched to" << clip->name;
            return Qorm::ClipData();
        }
    }
    const int clipId = clipIdOfFiles(fileIds);
    if (clipId <= 0)
        return Qorm::ClipData();
    return m_client->getClip(clipId);
}

// Unlike getQormClip(), this follows all files found for the tape, so one tape can yield many
// clips. They come in the order of their first file.
QList<Qorm::ClipData> AAFImporter::getQormClipsFromTapeSourceID(const QString &sourceMobId)
{
    QList<Qorm::ClipData> clips;
    if (!m_client) {
        qCWarning(lcLibrary) << "AAFImporter: no metadata client to fetch the clips of" << sourceMobId;
        return clips;
    }
    if (sourceMobId.isEmpty())
        return clips;
    QSet<int> seen;
    const QList<int> fileIds = m_lookups.filesOfTapeMobId(sourceMobId);
    for (int fileId : fileIds) {
        if (fileId <= 0)
            continue;
        const int clipId = m_lookups.clipOfFile(fileId);
        // Several files can belong to one clip: if files 3 and 4 both lead to clip 8, it is
        // fetched and listed once.
        if (clipId <= 0 || seen.contains(clipId))
            continue;
        // Marked before the fetch, so a clip that turns out invalid is not asked for again.
        seen.insert(clipId);
        const Qorm::ClipData clip = m_client->getClip(clipId);
        if (clip.isValid())
            clips.append(clip);
    }
    return clips;
}

QList<ClipExport> AAFImporter::clipDataFromAAF(AafImport::AafQormData *data)
{
    QList<ClipExport> result;
    if (!data)
        return result;
    const Media::FrameRate editRate = data->getEditRate();
    // Fetched for the first matched clip that has metadata, then reused for the rest. The optional
    // tells "not fetched yet" from a fetched but empty list.
    std::optional<QList<Qorm::CustomMetaDataFieldData>> fields;

    for (AafImport::AafQormData::AafQormClip *aafClip : data->getClips()) {
        if (!aafClip)
            continue;
        Qorm::ClipData clip = getQormClip(aafClip);
        if (!clip.isValid())
            continue;
        // The AAF's name replaces the stored one, though a clip name among the metadata below can
        // still override it.
        clip.metaData().setClipName(aafClip->name);

        const Media::Timecode start = clip.timecodeStart();
        const Media::FrameRate clipRate = start.frameRate();
        const int captureId = clip.capture().captureID();

        QList<Qorm::OldCaptureMarker> markers;
        for (const AafImport::AafQormData::AafQormMarker *aafMarker : data->getMarkers(aafClip->sourceMobId)) {
            if (!aafMarker)
                continue;
            // Marker positions count from the clip's start. With an edit rate of 25 and a clip
            // rate of 50, position 100 lands 200 frames after the start timecode.
            const Media::Timecode time
                = advanced(start, AafImport::unitsAtRate(aafMarker->position, editRate, clipRate));
            Qorm::OldCaptureMarker marker(time, aafMarker->comment, aafMarker->color);
            marker.setCaptureID(captureId);
            markers.append(marker);
        }

        QList<Qorm::LogEntryData> logEntries;
        const QString thumbnailId = clip.assetData().thumbnailID();
        // Fetched at the first subclip and shared by the others, so a clip without subclips costs
        // no request.
        std::optional<QImage> thumbnail;
        for (const AafImport::AafQormData::AafQormSubClip *subClip : data->getSubClips()) {
            // The reading keeps the subclips of all clips in one list; they are told apart by
            // pointer, so two clips of the same name do not mix.
            if (!subClip || subClip->clip != aafClip)
                continue;
            // The end is rescaled itself, so rounding does not add up over the length.
            const qint64 in = AafImport::unitsAtRate(subClip->startTime, editRate, clipRate);
            // From 25 to 50 frames per second, a start of 100 and a length of 50 give in 200 and
            // out 300.
            const qint64 out = AafImport::unitsAtRate(subClip->startTime + subClip->length, editRate, clipRate);
            if (!thumbnail)
                thumbnail = thumbnailId.isEmpty() ? QImage() : m_client->getThumbnailImage(thumbnailId);
            Qorm::LogEntryData entry(
                *thumbnail, subClip->name, advanced(start, in), advanced(start, out), QString(), 3);
            entry.setThumbnailID(thumbnailId);
            entry.setThumbnail(*thumbnail);
            entry.setCaptureID(captureId);
            logEntries.append(entry);
        }

        // Only the values the AAF supplies change; the clip's other custom values stay.
        if (!aafClip->metadata.isEmpty()) {
            // A copy, unlike metaData() and capture(), which are changed in place below. It has to
            // be handed back with setAssetData() after the loop, or the comments and custom values
            // would be lost.
            Qorm::AssetData asset = clip.assetData();
            if (!fields)
                fields = m_client->allCustomMetaDataFields();
            for (auto it = aafClip->metadata.constBegin(); it != aafClip->metadata.constEnd(); ++it) {
                const QString &key = it.key();
                // Built-in fields are found whatever the key's case, as the key is lowercased for
                // this lookup.
                switch (aafMetaDataKeyToField(key.toLower())) {
                case Qorm::FieldClipName:
                    clip.metaData().setClipName(it.value());
                    break;
                case Qorm::FieldScene:
                    clip.metaData().setScene(it.value());
                    break;
                case Qorm::FieldTake:
                    clip.metaData().setTake(it.value());
                    break;
                case Qorm::FieldProject:
                    clip.capture().setProject(it.value());
                    break;
                case Qorm::FieldTape:
                    clip.capture().setTape(it.value());
                    break;
                case Qorm::FieldComments:
                    asset.setComments(it.value());
                    break;
                // A key that is no built-in field may name a custom one. Here the original
                // spelling is compared, case included, so a key "mood" does not set a field named
                // "Mood".
                case Qorm::FieldNone:
                    for (const Qorm::CustomMetaDataFieldData &field : qAsConst(*fields)) {
                        if (field.name() != key)
                            continue;
                        QVariant value(it.value());
                        // The AAF supplies text, which must fit the field's type; if it does not,
                        // the clip keeps its earlier value and the import goes on.
                        if (Qorm::CustomMetaDataFieldData::conformValueToType(value, field.type()))
                            asset.setCustomData(field.name(), value);
                        else
                            qCWarning(lcLibrary).noquote() << "Couldn't set custom metadata value " + key;
                    }
                    break;
                // These are fields the lookup knows but the import does not carry over.
                default:
                    qCWarning(lcLibrary).noquote() << "Unhandled Metadata field " + key;
                    break;
                }
            }
            clip.setAssetData(asset);
        }

        result.append(ClipExport {clip, logEntries, markers});
    }
    return result;
}

QList<ClipExport> AAFImporter::clipDataFromAAF(const QByteArray &data)
{
    if (!m_client)
        return {};
    // Owned here, and it must live until the other overload returns, since that one works on
    // pointers into the reading.
    const std::unique_ptr<AafImport::AafQormData> reading(m_client->readAafData(data));
    if (!reading)
        return {};
    return clipDataFromAAF(reading.get());
}

// Does not change the key's case itself; the importer passes it in lower case.
Qorm::Field aafMetaDataKeyToField(const QString &key)
{
    return Qorm::messageKeyToField(key);
}

// Returns an empty list for any input, so a caller cannot tell this from an AAF without matching
// clips except by the log.
QList<ClipExport> AAFLocalImporter::clipDataFromAAF(const QByteArray &data)
{
    Q_UNUSED(data)
    qCWarning(lcLibrary) << "AAFLocalImporter:  AAF SDK not available!";
    return {};
}

} // namespace AssetIO::AAF
