/*
 * Writes clips, images, files and log entries as "qorm" documents and reads clips and the comments
 * and custom values of images and files back. The byte-level writers build a document with its
 * root and hand it to the element-level overloads, where clips and images write their files
 * through fileToXML. The DOM readers first walk the whole tree once, noting elements and numbered
 * text targets, and build the records afterwards from what the walk collected. Clip bytes go to
 * the streaming reader instead, while image and file bytes are parsed into a DOM. Free text is
 * escaped on writing and unescaped once on reading.
 */
#include "interchange/assetio/QormXMLAssets.h"
#include "LibraryLogging.h"

#include "interchange/assetio/QormXML.h"
#include "interchange/assetio/QormXMLEntries.h"
#include "interchange/assetio/QormXMLStream.h"
#include "media/streams/ProxyQuality.h"
#include "util/documents/XmlUtils.h"
#include "util/resourcefiles/ResourceLocation.h"
#include "util/uuid/Uuid.h"

#include <QDomDocument>
#include <QSet>

namespace AssetIO {

namespace {

// Files and images always have their proxy: "No Proxy" belongs to clips.
const unsigned int proxyPresentFlag = 8;

QDomDocument newDocument()
{
    // The document type carries the name "qorm". It shows up in the output of docToXMLData, which
    // the image writer uses, but not in that of qormDocumentBytes.
    return QDomDocument(QDomImplementation().createDocumentType(QStringLiteral("qorm"), QString(), QString()));
}

QString resourceUrl(ResourceLocation::ResourceType type, const QString &name)
{
    // Without this test an asset with no thumbnail or proxy would get the bare prefix and folder
    // as its URL. It also skips filesPrefix, which looks up the files host and warns when there is
    // none.
    if (name.isEmpty())
        return QString();
    return filesPrefix() + ResourceLocation::pathForFilename(type, name);
}

QDomElement textElement(QDomDocument &document, QDomNode &parent, const char *name, const QString &value)
{
    // Texts that come from users or from the system are escaped here, so a control character in a
    // comment cannot make the document unreadable. Numbers need no escaping and go through
    // numberElement.
    return XmlUtils::createTextContainingElement(document, parent, QLatin1String(name), escapeOwnXmlText(value));
}

QDomElement numberElement(QDomDocument &document, QDomNode &parent, const char *name, qint64 value)
{
    // The 64-bit parameter lets file sizes above 2 GB be written in full; widths, track counts and
    // the like are simply widened to it.
    return XmlUtils::createTextContainingElement(document, parent, QLatin1String(name), QString::number(value));
}

QDomElement timeElement(QDomDocument &document, QDomNode &parent, const char *name, const QDateTime &value)
{
    return XmlUtils::createTextContainingElement(document, parent, QLatin1String(name), value);
}

QString hashText(const QByteArray &hash)
{
    // The hash is text that may be padded with zero bytes. It is cut at the first of them: "ab12"
    // followed by two zero bytes gives "ab12", a hash that starts with a zero byte gives an empty
    // text, and one without a zero byte (indexOf gives -1) is taken whole.
    const int zero = hash.indexOf('\0');
    return QString::fromUtf8(zero >= 0 ? hash.left(zero) : hash);
}

void backupToXML(QDomDocument &document, QDomNode &parent, const Qorm::BackupLocationData &backup)
{
    QDomElement element = XmlUtils::createElement(document, parent, QStringLiteral("backup"));
    // Every backup type other than TapeBackup is written as "disk". The "tapes" element exists for
    // tape backups alone and holds the tape names in one text, such as "A1,A2".
    const bool tape = backup.backupType() == Qorm::TapeBackup;
    textElement(document, element, "type", tape ? QStringLiteral("tape") : QStringLiteral("disk"));
    textElement(document, element, "tag", backup.backupTag());
    textElement(document, element, "path", backup.backupPath());
    timeElement(document, element, "date", backup.backedUpAt());
    if (tape)
        textElement(document, element, "tapes", backup.backupTapes().join(QLatin1Char(',')));
}

// Appends the essence's file element once per file over the whole clip.
template<typename Essence>
void filesOnce(QDomDocument &document, QDomNode &parent, const QList<Essence> &essences, QSet<int> &written,
    const ExportOptions &fileOptions)
{
    // The set is shared by the video, audio and data parts of one clip, so a file that carries
    // several tracks appears at its first use. With the video in file 7 and four audio tracks in
    // files 7, 7, 8 and 8, the audio element gets file 8 once and file 7 not at all.
    for (const Essence &essence : essences) {
        const int id = essence.fileData().fileID();
        if (written.contains(id))
            continue;
        written.insert(id);
        fileToXML(document, parent, essence.fileLocationData(), fileOptions);
    }
}

// The elements of the name in document order, each with its first "comments" below it (the
// elements inside it included), in one walk.
class CommentsWalk : public SubtreeWalk
{
public:
    // The walk looks for a single field name, so "comments" is field 0 and its mask in openTarget
    // is 1.
    explicit CommentsWalk(const QString &name)
        : SubtreeWalk({QLatin1String("comments")})
        , m_name(name)
    {
    }

    // Each element found, with the number of its text target. The texts are asked for after the
    // walk, when everything below the element has been seen.
    QList<QPair<QDomElement, int>> found;
    QString comments(int target) const { return firstText(target, 0); }

private:
    void startElement(const QDomElement &element) override
    {
        if (element.tagName() == m_name)
            found.append({element, openTarget(1)});
    }

    const QString m_name;
};

// Comments and custom values are found differently. Comments may come from any depth, so an image
// without its own takes those of a file inside it; the custom block must be a direct child, so one
// that belongs to a nested element is not taken for this one.
QList<Qorm::AssetData> assetsOf(const QDomDocument &document, const QString &name, bool logComments)
{
    CommentsWalk walk(name);
    walk.walk(document);
    QList<Qorm::AssetData> assets;
    for (const auto &found : qAsConst(walk.found)) {
        const QDomElement &element = found.first;
        Qorm::AssetData asset;
        const QString comments = unescapeOwnXmlText(walk.comments(found.second));
        // A null text means nothing to set, and the asset keeps its default. An empty but non-null
        // text is still set.
        if (!comments.isNull())
            asset.setComments(comments);
        if (logComments)
            qCDebug(lcLibrary) << "comments" << comments;
        const QDomElement custom = XmlUtils::findImmediateChildElement(element, QStringLiteral("custom"));
        if (!custom.isNull())
            asset.setCustomData(customFromXML(custom));
        assets << asset;
    }
    return assets;
}

// The fields a clip, an entry and a clip's one video take from their subtrees: the first
// descendant of each name, the clips and entries inside them included.
enum ClipField { ClipName, Comments, Scene, Take, Project, Tape, FileName, EntryFields };

// The order has to follow ClipField, because a field's number is both its index here and its bit
// in the masks. The clip's names take 0 to 6, and the entry names are appended from EntryFields
// on, 7 to 13. A name inserted in one place and not the other would shift the texts of all later
// fields.
const QVector<QLatin1String> &clipFieldNames()
{
    static const QVector<QLatin1String> names = [] {
        QVector<QLatin1String> names {QLatin1String("clipname"), QLatin1String("comments"), QLatin1String("scene"),
            QLatin1String("take"), QLatin1String("project"), QLatin1String("tape"), QLatin1String("filename")};
        return names + QormXMLEntries::fieldNames();
    }();
    return names;
}

// Bits 0 to 5. FileName is left out because it is read through the target of the clip's video, not
// through the clip's own.
constexpr quint32 clipFields
    = (1u << ClipName) | (1u << Comments) | (1u << Scene) | (1u << Take) | (1u << Project) | (1u << Tape);
// The seven entry fields give 127, shifted by EntryFields to bits 7 to 13, so they do not overlap
// the clip's bits.
constexpr quint32 entryFields = ((1u << QormXMLEntries::FieldCount) - 1) << EntryFields;

// The clips of a tree in document order, each with the entries it holds and the texts of its
// fields, in one walk: an entry belongs to the nearest container of its kind round it, and a
// container to the nearest clip. A clip written with log entries and capture markers holds a
// container of each.
class ClipWalk : public SubtreeWalk
{
public:
    ClipWalk()
        : SubtreeWalk(clipFieldNames())
    {
    }

    struct Clip
    {
        QDomElement element;
        int target = -1;
        int videos = 0; // below it, the clips inside it included
        int videoTarget = -1; // the first of them
        // Counted for the version warning in clipDataFromXML; the entries themselves are gathered
        // in one list, whichever container they came from.
        int logEntryContainers = 0;
        QList<QormXMLEntries::EntryWalk::Found> logEntries;
        QList<QormXMLEntries::EntryWalk::Found> markers;
    };
    QList<Clip> clips;

    QString text(int target, int field) const { return unescapeOwnXmlText(firstText(target, field)); }
    QormXMLEntries::Texts texts(const QormXMLEntries::EntryWalk::Found &entry) const
    {
        // These texts are passed on still escaped, unlike those from text(), because
        // QormXMLEntries unescapes them itself. Doing it twice would change them: "_x005F_x0041_"
        // stands for "_x0041_", and a second pass would turn that into "A".
        QormXMLEntries::Texts texts;
        for (int field = 0; field < QormXMLEntries::FieldCount; ++field)
            texts[size_t(field)] = firstText(entry.target, EntryFields + field);
        return texts;
    }

private:
    // The clip an element is in, and the clips whose containers of each kind are nearest round it.
    struct Frame
    {
        // Indexes into clips, -1 for none. Indexes are used rather than pointers because the list
        // grows during the walk.
        int clip = -1;
        int logEntriesOf = -1;
        int markersOf = -1;
        bool isClip = false;
    };

    void startElement(const QDomElement &element) override
    {
        // Each element starts with a copy of its parent's frame and so inherits the clip and the
        // containers round it. The isClip mark must not be inherited, or the end of a child would
        // take the clip off m_openClips too early.
        Frame frame = m_frames.isEmpty() ? Frame() : m_frames.constLast();
        frame.isClip = false;
        const QString name = element.tagName();
        if (name == QLatin1String("clip")) {
            clips.append(Clip());
            clips.last().element = element;
            clips.last().target = openTarget(clipFields);
            frame.clip = clips.size() - 1;
            frame.isClip = true;
            m_openClips.append(frame.clip);
        } else if (name == QLatin1String("logentries")) {
            if (frame.clip >= 0)
                ++clips[frame.clip].logEntryContainers;
            // The container is tied to the clip that is nearest now, and that stays so for
            // everything below it. A clip nested in the container changes frame.clip but not this,
            // so an entry in that inner clip without a container of its own still goes to the
            // outer clip. A container outside any clip stores -1, and its entries are passed over.
            frame.logEntriesOf = frame.clip;
        } else if (name == QLatin1String("markers")) {
            frame.markersOf = frame.clip;
        } else if (name == QLatin1String("logentry") && frame.logEntriesOf >= 0) {
            clips[frame.logEntriesOf].logEntries.append({element, openTarget(entryFields)});
        } else if (name == QLatin1String("marker") && frame.markersOf >= 0) {
            // The entries that assetsToXML writes straight below the root stand in no container,
            // so they are not attached to any clip.
            clips[frame.markersOf].markers.append({element, openTarget(entryFields)});
        } else if (name == QLatin1String("video")) {
            int target = -1;
            // A video counts for every clip that is open round it, not just the nearest, which is
            // why the open clips are kept in a list of their own.
            for (const int open : qAsConst(m_openClips)) {
                // Only a clip's first video gets a target; later ones just raise the count. When
                // clip B inside clip A holds the first video of both, the target is opened once
                // and both clips refer to it.
                if (++clips[open].videos != 1)
                    continue;
                if (target < 0)
                    target = openTarget(1u << FileName);
                clips[open].videoTarget = target;
            }
        }
        m_frames.append(frame);
    }

    void endElement(const QDomElement &) override
    {
        // Pushes and pops must stay paired: startElement adds one frame for each element, whatever
        // its name, and adds to m_openClips for a clip alone.
        if (m_frames.takeLast().isClip)
            m_openClips.removeLast();
    }

    // One frame per open element, the innermost last.
    QVector<Frame> m_frames;
    // The clips now open, outermost first, as indexes into clips.
    QVector<int> m_openClips;
};

} // namespace

// The caller supplies the status flags because they have different sources: a clip passes its own
// status, while a file or an image passes the file's status with the proxy flag added, so a status
// of 1 arrives as 9.
void assetToXml(QDomDocument &document, QDomNode &parent, const Qorm::AssetData &asset, ExportOptions options,
    unsigned int statusFlags)
{
    if (!options.exportAssetMetadata)
        return;
    textElement(document, parent, "status", Qorm::AssetSystemData::statusText(statusFlags));
    textElement(document, parent, "comments", asset.comments());
    textElement(document, parent, "thumbnail", resourceUrl(ResourceLocation::ResourceTypeImages, asset.thumbnailID()));
    // Custom fields need both options, since the return above already ends the function when asset
    // metadata is off.
    if (options.exportAssetCustomMetadata)
        customToXML(document, parent, asset, options.assetCustomFields);
}

void locationsToXML(
    QDomDocument &document, QDomElement &parent, const QList<Qorm::LocationData> &locations, const QString &elementName)
{
    for (const Qorm::LocationData &location : locations) {
        QDomElement element = XmlUtils::createElement(document, parent, elementName);
        QDomElement space = XmlUtils::createElement(document, element, QStringLiteral("mediaspace"));
        textElement(document, space, "name", location.mediaSpaceName());
        textElement(document, space, "id", uuidToStrippedString(location.mediaSpaceUUID()));
        // For a file written inside a clip's video, this is the element from which clipDataFromXML
        // takes the video's file name.
        textElement(document, element, "filename", location.baseName());
        textElement(document, element, "path", location.userFullPath());
        textElement(document, element, "user", location.userName());
    }
}

void fileToXML(QDomDocument &document, QDomNode &parent, const Qorm::FileLocationData &file, ExportOptions options)
{
    // The whole "file" element is dropped, not just its details. A clip or an image round it keeps
    // its own element, and a document for a single file is left with a bare root.
    if (!options.exportFileDetails)
        return;
    QDomElement element = XmlUtils::createElement(document, parent, QStringLiteral("file"));
    const Qorm::FileData &data = file.fileData();
    assetToXml(document, element, data.assetData(), options, file.status() | proxyPresentFlag);
    textElement(document, element, "type", data.type().standardSuffix());
    textElement(document, element, "hash", hashText(data.hash()));
    timeElement(document, element, "created", data.created());
    timeElement(document, element, "modified", data.modified());
    numberElement(document, element, "size", data.fileSize());
    // Present and gone locations share one layout and differ in the element name. They stand
    // directly below the file, without an element to group them, as the backups do.
    if (options.exportLocationDetails && !file.mediaSpaceLocations().isEmpty())
        locationsToXML(document, element, file.mediaSpaceLocations(), QStringLiteral("location"));
    if (options.exportGoneLocations && !file.goneMediaSpaceLocations().isEmpty())
        locationsToXML(document, element, file.goneMediaSpaceLocations(), QStringLiteral("gone_location"));
    if (options.exportBackupDetails) {
        for (const Qorm::BackupLocationData &backup : file.backupLocations())
            backupToXML(document, element, backup);
    }
}

void imageToXML(QDomDocument &document, QDomNode &parent, const Qorm::ImageEssenceData &image, ExportOptions options)
{
    QDomElement element = XmlUtils::createElement(document, parent, QStringLiteral("image"));
    // The image's own texts come before the nested file, which matters because the reader takes
    // the first "comments" below the image.
    assetToXml(document, element, image.assetData(), options, image.fileLocationData().status() | proxyPresentFlag);
    numberElement(document, element, "width", image.frameSize().width());
    numberElement(document, element, "height", image.frameSize().height());
    textElement(
        document, element, "preview", resourceUrl(ResourceLocation::ResourceTypeImages, image.previewThumbnailID()));
    fileToXML(document, element, image.fileLocationData(), optionsWithoutAssets(options));
}

void clipToXML(QDomDocument &document, QDomNode &parent, const Qorm::ClipData &clip,
    const QList<Qorm::LogEntryData> &logEntries, const QList<Qorm::OldCaptureMarker> &markers, ExportOptions options)
{
    QDomElement element = XmlUtils::createElement(document, parent, QStringLiteral("clip"));
    const Qorm::ClipMetaData &metaData = clip.metaData();
    textElement(document, element, "clipname", metaData.clipName());
    textElement(document, element, "proxy",
        resourceUrl(ResourceLocation::ResourceTypeProxy, clip.proxyFileName(Media::ProxyTypeStreaming)));
    // The asset's and the clip's own fields are written ahead of the video, audio, data and entry
    // elements. The reader takes the first descendant of each name, so a text of the same name
    // further down must not come first.
    assetToXml(document, element, clip.assetData(), options, clip.status());
    textElement(document, element, "scene", metaData.scene());
    textElement(document, element, "take", metaData.take());
    textElement(document, element, "project", clip.capture().project());
    textElement(document, element, "tape", clip.capture().tape());
    timeElement(document, element, "captured", metaData.captured());
    textElement(document, element, "timecode_start", timecodeText(clip.timecodeStart()));
    textElement(document, element, "timecode_in", timecodeText(metaData.timecodeIn()));
    textElement(document, element, "timecode_out", timecodeText(metaData.timecodeOut()));
    textElement(document, element, "timecode_end", timecodeText(clip.timecodeEnd()));
    // The end is the clip's last frame: a clip of 100 frames lasts 100.
    const Media::TimecodePeriod period = clip.timecodePeriod();
    // The inclusive frame count is itself turned into a timecode at the clip's rate: 100 frames at
    // 25 frames a second give 00:00:04:00:25/1.
    textElement(document, element, "duration",
        timecodeText(Media::Timecode::fromFrameCount(period.totalInclusiveFrames(), period.frameRate())));

    const ExportOptions fileOptions = optionsWithoutAssets(options);
    QSet<int> written;
    // Just the first video essence is written, and an empty list gives no "video" element at all.
    if (!clip.videoEssence().isEmpty()) {
        const Qorm::VideoEssenceData &video = clip.videoEssence().constFirst();
        QDomElement videoElement = XmlUtils::createElement(document, element, QStringLiteral("video"));
        numberElement(document, videoElement, "width", video.frameSize().width());
        numberElement(document, videoElement, "height", video.frameSize().height());
        textElement(document, videoElement, "framerate", video.frameRate().toRationalString());
        const Media::AspectRatio ratio = video.displayAspectRatioOrFrameShape();
        textElement(
            document, videoElement, "display_aspect_ratio", ratio.isValid() ? ratio.toDisplayString() : QString());
        textElement(document, videoElement, "codec", video.codecName());
        // Marked here so that audio or data tracks embedded in the video's file do not repeat it.
        written.insert(video.fileData().fileID());
        fileToXML(document, videoElement, video.fileLocationData(), fileOptions);
    }
    if (!clip.audioEssence().isEmpty()) {
        const Qorm::AudioEssenceData &audio = clip.audioEssence().constFirst();
        QDomElement audioElement = XmlUtils::createElement(document, element, QStringLiteral("audio"));
        // The number of tracks is the number of audio essences, while bits, sample rate and
        // compression describe the first one. Eight tracks of 24 bits give one "audio" element
        // with 8 and 24.
        numberElement(document, audioElement, "tracks", clip.audioEssence().size());
        numberElement(document, audioElement, "bits", audio.bitDepth());
        numberElement(document, audioElement, "samplerate", audio.sampleRate());
        const Media::AudioEncoding encoding = audio.encoding();
        // An encoding that is not known falls back to the stored compression name in capitals.
        textElement(document, audioElement, "compression",
            encoding == Media::AudioEncoding::unknown() ? audio.compression().toUpper() : encoding.longName());
        filesOnce(document, audioElement, clip.audioEssence(), written, fileOptions);
    }
    if (!clip.dataEssence().isEmpty()) {
        QDomElement dataElement = XmlUtils::createElement(document, element, QStringLiteral("data"));
        numberElement(document, dataElement, "tracks", clip.dataEssence().size());
        filesOnce(document, dataElement, clip.dataEssence(), written, fileOptions);
    }
    logEntriesToXML(document, element, logEntries, options);
    markerListToXML(document, element, markers, options);
}

QByteArray clipToXML(const Qorm::ClipData &clip, const QList<Qorm::LogEntryData> &logEntries,
    const QList<Qorm::OldCaptureMarker> &markers, ExportOptions options)
{
    QDomDocument document = newDocument();
    QDomElement root = createQormRootElement(document);
    clipToXML(document, root, clip, logEntries, markers, options);
    return qormDocumentBytes(document);
}

QByteArray clipToXML(const Qorm::ClipData &clip, ExportOptions options)
{
    return clipToXML(clip, {}, {}, options);
}

QByteArray clipToXML(const ClipExport &clipExport, ExportOptions options)
{
    return clipToXML(clipExport.clip, clipExport.logEntries, clipExport.markers, options);
}

QByteArray fileToXML(const Qorm::FileLocationData &file, ExportOptions options)
{
    QDomDocument document = newDocument();
    QDomElement root = createQormRootElement(document);
    fileToXML(document, root, file, options);
    return qormDocumentBytes(document);
}

QByteArray imageToXML(const Qorm::ImageEssenceData &image, ExportOptions options)
{
    QDomDocument document = newDocument();
    QDomElement root = createQormRootElement(document);
    imageToXML(document, root, image, options);
    return XmlUtils::docToXMLData(document);
}

QByteArray assetsToXML(const QList<ClipExport> &clips, const QList<Qorm::ImageEssenceData> &images,
    const QList<Qorm::FileLocationData> &files, const QList<Qorm::LogEntryData> &logEntries, ExportOptions options)
{
    QDomDocument document = newDocument();
    QDomElement root = createQormRootElement(document);
    // The lists are written independently. The set that prevents repeated files lives within one
    // clipToXML call, so a file used by two clips, or also given in files, is written each time.
    for (const ClipExport &clipExport : clips)
        clipToXML(document, root, clipExport.clip, clipExport.logEntries, clipExport.markers, options);
    for (const Qorm::ImageEssenceData &image : images)
        imageToXML(document, root, image, options);
    for (const Qorm::FileLocationData &file : files)
        fileToXML(document, root, file, options);
    for (const Qorm::LogEntryData &entry : logEntries)
        logEntryToXML(document, root, entry, options);
    return qormDocumentBytes(document);
}

QList<ClipExport> clipDataFromXML(const QDomDocument &document)
{
    const int version = getQormXMLVersion(document);
    ClipWalk walk;
    // The walk has to be complete before a clip is built, since the number of videos below it is
    // known only at its end.
    walk.walk(document);
    QList<ClipExport> clips;
    for (const ClipWalk::Clip &clipElement : qAsConst(walk.clips)) {
        const QDomElement &element = clipElement.element;
        ClipExport clipExport;
        Qorm::ClipData &clip = clipExport.clip;
        const auto read = [&walk, &clipElement](ClipField field) { return walk.text(clipElement.target, field); };
        // For this and the fields below, a null text leaves the clip's value as it was made, while
        // an empty non-null one is set.
        QString value = read(ClipName);
        if (!value.isNull())
            clip.metaData().setClipName(value);
        value = read(Comments);
        if (!value.isNull())
            clip.assetData().setComments(value);
        const QDomElement custom = XmlUtils::findImmediateChildElement(element, QStringLiteral("custom"));
        if (!custom.isNull())
            clip.assetData().setCustomData(customFromXML(custom));
        if (!(value = read(Scene)).isNull())
            clip.metaData().setScene(value);
        if (!(value = read(Take)).isNull())
            clip.metaData().setTake(value);
        if (!(value = read(Project)).isNull())
            clip.capture().setProject(value);
        if (!(value = read(Tape)).isNull())
            clip.capture().setTape(value);

        // With none or several videos no location is set, as a single file name could not stand
        // for them. Videos of nested clips count too, so a clip with one video that contains a
        // clip with another gets none.
        if (clipElement.videos == 1) {
            const QString fileName = walk.text(clipElement.videoTarget, FileName);
            if (!fileName.isNull()) {
                Qorm::VideoEssenceData video;
                // The file name is all that is known here: the IDs are -1 and the media space,
                // path and dates stay empty.
                video.fileLocationData().addMediaSpaceLocation(Qorm::LocationData(
                    -1, -1, QString(), QUuid(), QString(), fileName, false, QDateTime(), QVariant()));
                clip.setVideoEssence({video});
            }
        }
        // This only warns, once per "logentries" container, when the version is not 1; the entries
        // are read below all the same.
        for (int i = 0; i < clipElement.logEntryContainers && version != 1; ++i)
            qCWarning(lcLibrary) << "logEntriesFromXML: unexpected XML version:" << version;
        for (const QormXMLEntries::EntryWalk::Found &logEntry : clipElement.logEntries) {
            Qorm::LogEntryData entry;
            // An entry without a usable in or out time is left out, and the rest of the clip is
            // still read.
            if (QormXMLEntries::logEntryFromTexts(logEntry.element, walk.texts(logEntry), entry))
                clipExport.logEntries << entry;
        }
        // Capture markers go back among the clip's markers, log entries among its log entries.
        for (const QormXMLEntries::EntryWalk::Found &marker : clipElement.markers) {
            Qorm::LogEntryData entry;
            bool capture = false;
            if (!QormXMLEntries::markerFromTexts(marker.element, walk.texts(marker), version, entry, capture))
                continue;
            // In a version 1 document capture stays false for every marker, so all of them become
            // log entries.
            if (!capture) {
                clipExport.logEntries << entry;
                continue;
            }
            // A capture marker keeps the time, comment, colour and custom values; the entry was
            // just the means of reading them.
            Qorm::OldCaptureMarker captureMarker(entry.inTime(), entry.comment(), entry.color());
            captureMarker.setCustomData(entry.customData());
            clipExport.markers << captureMarker;
        }
        clips << clipExport;
    }
    return clips;
}

QList<ClipExport> clipDataFromXML(const QByteArray &bytes, QString *error)
{
    const QormXMLStream::Document document = QormXMLStream::read(bytes, QormXMLStream::Clips);
    // The caller's text is replaced on every call, so a message from an earlier read does not
    // remain.
    if (error)
        *error = document.error;
    return document.clips;
}

QList<Qorm::AssetData> imageDataFromXML(const QDomDocument &document)
{
    return assetsOf(document, QStringLiteral("image"), true);
}

QList<Qorm::AssetData> imageFromXML(const QByteArray &bytes, QString *error)
{
    QDomDocument document;
    if (!loadQormDocument(document, bytes, error))
        return {};
    // An empty list may mean a failure or a document without images. Clearing the text on success
    // lets the caller tell them apart, since loadQormDocument fills it in on failure.
    if (error)
        error->clear();
    return imageDataFromXML(document);
}

QList<Qorm::AssetData> fileDataFromXML(const QDomDocument &document)
{
    // Files nested in clips and images are listed too, in document order, and without the debug
    // output that images get.
    return assetsOf(document, QStringLiteral("file"), false);
}

QList<Qorm::AssetData> fileFromXML(const QByteArray &bytes, QString *error)
{
    QDomDocument document;
    if (!loadQormDocument(document, bytes, error))
        return {};
    if (error)
        error->clear();
    return fileDataFromXML(document);
}

} // namespace AssetIO
