/*
 * Reads a P2 card, whose CONTENTS folder holds VIDEO, AUDIO, CLIP and ICON, and turns it into
 * assets, clip data and device info. gatherClipIds scans the XML files in CLIP for ids and names;
 * getClip and getClipRelation use them to step from clip to clip, and assetForLocation strings the
 * clips of one recording together. These lookups are virtual, so the same walk crosses cards when
 * it runs on a P2SpannedStructure. combine compares the ids of two cards and makes such a join.
 */
#include "interchange/devices/P2Structure.h"

#include "LibraryLogging.h"
#include "interchange/devices/DeviceXML.h"
#include "interchange/devices/P2SpannedStructure.h"
#include "media/core/Timecode.h"
#include "media/encodings/VideoEncoding.h"
#include "util/documents/XmlUtils.h"
#include "util/images/UtilImage.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace {

const QString contentsName = QStringLiteral("CONTENTS");

// The channel is padded to two digits: stem 0001AB and channel 3 give 0001AB03.MXF.
// clipForLocation relies on this when it cuts two characters off an audio file's name.
QString channelName(const QString &stem, int channel)
{
    return QStringLiteral("%1%2.MXF").arg(stem).arg(channel, 2, 10, QLatin1Char('0'));
}

DeviceXML::Element clipContent(const QDomDocument &document)
{
    return DeviceXML::document(document, QStringLiteral("P2Main")).only(QStringLiteral("ClipContent"));
}

} // namespace

P2Structure::Clip::Clip(const QString &fileName, const QString &rootPath, const StructurePtr &structure)
    : fileName(fileName)
    , rootPath(rootPath)
    , structure(structure)
{
    // The root is kept with a closing slash, so that clips made from /card and /card/ compare
    // equal.
    if (!this->rootPath.isEmpty() && !this->rootPath.endsWith(QLatin1Char('/')))
        this->rootPath += QLatin1Char('/');
}

bool P2Structure::Clip::operator==(const Clip &other) const
{
    // The structure is compared by identity: the same file seen through a card and through a join
    // makes two different clips.
    return fileName == other.fileName && rootPath == other.rootPath && structure.data() == other.structure.data();
}

QString P2Structure::Clip::videoPath() const
{
    if (!isValid())
        return QString();
    return contentsFolderOf(rootPath, QStringLiteral("VIDEO")) + fileName + QStringLiteral(".MXF");
}

QString P2Structure::Clip::audioPath(int channel) const
{
    if (!isValid())
        return QString();
    return contentsFolderOf(rootPath, QStringLiteral("AUDIO")) + channelName(fileName, channel);
}

QString P2Structure::Clip::xmlPath() const
{
    if (!isValid())
        return QString();
    return contentsFolderOf(rootPath, QStringLiteral("CLIP")) + fileName + QStringLiteral(".XML");
}

P2Structure::P2Structure() = default;

P2Structure::P2Structure(const QDir &root)
    : LeafStructure(root)
{
}

P2Structure::~P2Structure() = default;

QString P2Structure::contentsFolder(const QString &name) const
{
    return contentsFolderOf(rootDir().absolutePath(), name);
}

QString P2Structure::contentsFolderOf(const QString &rootPath, const QString &name)
{
    QString root = rootPath;
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    // The folder that childDirPath finds on the card is preferred. If CONTENTS or the named folder
    // is not found, the path is put together from the standard names, so callers get a path with a
    // closing slash in both cases but cannot conclude that it exists.
    const QString contents = childDirPath(QDir(root), contentsName);
    if (!contents.isEmpty()) {
        const QString folder = childDirPath(QDir(contents), name);
        if (!folder.isEmpty())
            return folder + QLatin1Char('/');
    }
    return root + contentsName + QLatin1Char('/') + name + QLatin1Char('/');
}

bool P2Structure::hasMediaFiles() const
{
    return hasVideoFiles();
}

QDir P2Structure::videoDir() const
{
    QDir dir = rootDir();
    enterDir(dir, contentsName);
    enterDir(dir, QStringLiteral("VIDEO"));
    return dir;
}

QStringList P2Structure::videoExts() const
{
    return {QStringLiteral("*.MXF")};
}

Util::FileType P2Structure::containerType() const
{
    return Util::FileType::mxfopatom();
}

void P2Structure::gatherClipIds() const
{
    // The sets are filled on first use and then serve as the mark that the scan is done. The
    // method is const because it only fills caches.
    if (!m_internalClipIds.isEmpty() || !m_externalClipIds.isEmpty())
        return;
    QDir dir = rootDir();
    if (enterDir(dir, contentsName) && enterDir(dir, QStringLiteral("CLIP"))) {
        const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.XML")}, QDir::Files);
        for (const QFileInfo &file : files) {
            const Clip clip(
                file.fileName().section(QLatin1Char('.'), 0, 0), rootDir().absolutePath(), sharedFromThis());
            // The qualified call bypasses the override of a derived class, so the scan reads this
            // card's own XML. It also leaves the document in m_clipDocuments for later lookups.
            const QDomDocument document = P2Structure::domForClip(clip);
            if (document.isNull())
                continue;
            const QDomNodeList ids = document.elementsByTagName(QStringLiteral("GlobalClipID"));
            for (int i = 0; i < ids.size(); ++i) {
                // The text of an id nested in this one is that id's.
                const QString id = XmlUtils::textOutside(ids.at(i).toElement(), QStringLiteral("GlobalClipID"));
                if (id.isEmpty())
                    continue;
                // The first id in document order is the clip's own, and the later ones belong to
                // clips it refers to. A file that lists A, B and C makes A internal and B and C
                // external.
                if (i == 0)
                    m_internalClipIds.insert(id);
                else
                    m_externalClipIds.insert(id);
            }
            const Maybe<QString> name = clipContent(document).first(QStringLiteral("ClipName")).text();
            if (!name) {
                qCWarning(lcLibrary) << "P2Structure::getClipIds: no ClipName element in " << file.absoluteFilePath();
                continue;
            }
            // When two files carry the same ClipName, the later one answers lookups by that name
            // from here on.
            if (m_clipFileByName.contains(name.value())) {
                qCWarning(lcLibrary) << "P2Structure::getClipIds: already have a ClipName mapping for " << name.value();
                qCWarning(lcLibrary) << "  current:" << m_clipFileByName.value(name.value());
                qCWarning(lcLibrary) << "  new:    " << file.completeBaseName();
            }
            m_clipFileByName.insert(name.value(), file.completeBaseName());
        }
    }
    // Clips on the same card refer to each other too. If one file lists A, B and another B, A,
    // both ids are internal and none is external; what remains names clips that are not on this
    // card.
    m_externalClipIds.subtract(m_internalClipIds);
    qCDebug(lcLibrary) << "P2Structure::getClipIds():"
                       << "\n internalClipIds:" << m_internalClipIds << "\n externalClipIds:" << m_externalClipIds;
}

QSet<QString> P2Structure::getInternalClipIds() const
{
    gatherClipIds();
    return m_internalClipIds;
}

QSet<QString> P2Structure::getExternalClipIds() const
{
    gatherClipIds();
    return m_externalClipIds;
}

QDomDocument P2Structure::domForClip(const Clip &clip) const
{
    if (!clip.isValid())
        return QDomDocument();
    // A clip rooted elsewhere is answered with a null document, which the join takes as the sign
    // to ask its other side.
    if (!clip.rootPath.startsWith(rootDir().absolutePath()))
        return QDomDocument();
    // The result is cached whatever it is, so a file that gave a null document is not read again.
    // The file name suffices as key because the root has been checked above.
    auto found = m_clipDocuments.find(clip.fileName);
    if (found == m_clipDocuments.end())
        found = m_clipDocuments.insert(clip.fileName, DeviceXML::readClipData(clip.xmlPath()));
    return found.value();
}

// The name leads to the file, and the id confirms that the clip is on this card. Names alone could
// match a clip of another card, so an id that is not among the internal ones gives an invalid
// clip.
P2Structure::Clip P2Structure::getClip(const QString &clipName, const QString &globalClipId) const
{
    gatherClipIds();
    const QString file = m_clipFileByName.value(clipName);
    if (file.isEmpty()) {
        qCWarning(lcLibrary) << "P2Structure::getClip: no file name for clip" << clipName;
        return Clip();
    }
    if (getInternalClipIds().contains(globalClipId))
        return Clip(file, rootDir().absolutePath(), sharedFromThis());
    return Clip();
}

P2Structure::Clip P2Structure::getClipRelation(const Clip &clip, const QString &relation) const
{
    const QDomDocument document = domForClip(clip);
    if (document.isNull())
        return Clip();
    // The steps are not checked one by one: if an element on the way is missing, name or id comes
    // out empty and the relation counts as absent. Callers take an invalid clip as the end of a
    // chain.
    const DeviceXML::Element related
        = clipContent(document).only(QStringLiteral("Relation")).only(QStringLiteral("Connection")).only(relation);
    const Maybe<QString> name = related.only(QStringLiteral("ClipName")).text();
    const Maybe<QString> id = related.only(QStringLiteral("GlobalClipID")).text();
    if (!name || !id)
        return Clip();
    // A virtual call, so on a join the related clip is looked for on both cards; on a single card
    // a relation to another card ends here.
    return getClip(name.value(), id.value());
}

P2Structure::Clip P2Structure::clipForLocation(const StructureLocation &location) const
{
    const QFileInfo info = location.fileInfo();
    const QString base = info.completeBaseName();
    const QString path = location.absolutePath();
    QString stem;
    // The folder paths end with a slash, so a neighbour whose name merely begins with VIDEO does
    // not match. Files outside VIDEO and AUDIO have no stem and give an invalid clip.
    if (path.startsWith(contentsFolder(QStringLiteral("VIDEO"))))
        stem = base;
    else if (path.startsWith(contentsFolder(QStringLiteral("AUDIO"))))
        stem = base.left(base.size() - 2);
    if (stem.isEmpty())
        return Clip();
    return Clip(stem, rootDir().absolutePath(), sharedFromThis());
}

StructureAssetPtr P2Structure::assetForClip(const Clip &clip, int audioChannels) const
{
    if (!clip.isValid())
        return StructureAssetPtr();
    QList<StructureLocation> audios;
    // The paths follow from the channel count alone and are not looked up on disk. Two channels
    // give the files ending in 00 and 01.
    for (int i = 0; i < audioChannels; ++i)
        audios << StructureLocation(clip.structure, clip.audioPath(i));
    return StructureAssetPtr(
        new SingleClipStructureAsset(StructureLocation(clip.structure, clip.videoPath()), audios, containerType()));
}

StructureAssetPtr P2Structure::assetForLocation(const StructureLocation &location) const
{
    const QFileInfo info = location.fileInfo();
    const QString base = info.completeBaseName();
    // Only MXF files can be part of a recording. The suffix is lowered first, so .mxf and .MXF are
    // treated alike.
    if (info.suffix().toLower() != QLatin1String("mxf"))
        return StructureAssetPtr(new SingleFileStructureAsset(location));
    const Clip clip = clipForLocation(location);
    if (!clip.isValid())
        return StructureAssetPtr(new SingleFileStructureAsset(location));

    // The relations of a corrupt or crafted card may form a cycle: every walk stops at a clip it
    // has seen.
    auto warnCycle
        = [this] { qCWarning(lcLibrary) << "P2Structure: clip relations form a cycle on" << rootDir().absolutePath(); };
    // Top leads straight to the first clip of the recording. Without it the start is found by
    // following Previous until it gives no valid clip, which also happens where the earlier part
    // is on a card that is not joined.
    Clip first = getClipRelation(clip, QStringLiteral("Top"));
    if (!first.isValid()) {
        qCWarning(lcLibrary) << "P2Structure: no Top metadata file for" << clip.fileName << "Rewinding to start";
        QList<Clip> seen;
        for (Clip at = clip; at.isValid(); at = getClipRelation(at, QStringLiteral("Previous"))) {
            if (seen.contains(at)) {
                warnCycle();
                break;
            }
            seen << at;
            // After the loop this holds the last valid clip, the earliest one that could be
            // reached. It is at least the clip asked for, since the loop begins there.
            first = at;
        }
    }

    QList<StructureAssetPtr> parts;
    QList<Clip> seen;
    bool reached = false;
    // Collects the whole recording and not just the part from the requested file on. If the clips
    // run A, B, C and B is asked for, the parts are A, B and C.
    for (Clip at = first; at.isValid(); at = getClipRelation(at, QStringLiteral("Next"))) {
        if (seen.contains(at)) {
            warnCycle();
            break;
        }
        seen << at;
        const QDomDocument document = domForClip(at);
        if (document.isNull()) {
            qCWarning(lcLibrary) << "P2Structure: no metadata xml for" << clip.fileName;
            // A gap after the requested clip keeps the parts found so far. A gap before it would
            // leave an asset without the requested file, so the parts are dropped and the file
            // stands alone.
            if (!reached)
                parts.clear();
            break;
        }
        if (!reached && at.fileName == base)
            reached = true;
        const int channels
            = clipContent(document).only(QStringLiteral("EssenceList")).all(QStringLiteral("Audio")).count();
        parts << assetForClip(at, channels);
    }
    if (parts.isEmpty()) {
        qCWarning(lcLibrary) << "P2Structure: no clips for" << location.absolutePath();
        return StructureAssetPtr(new SingleFileStructureAsset(location));
    }
    // A recording of one clip needs no span around it.
    if (parts.size() == 1)
        return parts.first();
    return StructureAssetPtr(new SpannedClipStructureAsset(parts, {}, containerType()));
}

QString P2Structure::siblingOfVideoDir(const QString &videoFile, const QString &name, const char *warning) const
{
    const QString folder = siblingOfVideoDirQuiet(videoFile, name);
    if (folder.isEmpty())
        qCWarning(lcLibrary) << warning;
    return folder;
}

QString P2Structure::siblingOfVideoDirQuiet(const QString &videoFile, const QString &name) const
{
    QDir parent = QFileInfo(videoFile).absoluteDir();
    // The order of the conditions matters: cdUp() moves parent from VIDEO to CONTENTS before the
    // second name is compared, and enterDir then starts from there. For
    // /card/CONTENTS/VIDEO/0001AB.MXF and CLIP the result is /card/CONTENTS/CLIP. Files that lie
    // elsewhere give an empty string.
    const bool inVideo = parent.dirName().compare(QLatin1String("VIDEO"), Qt::CaseInsensitive) == 0 && parent.cdUp()
        && parent.dirName().compare(contentsName, Qt::CaseInsensitive) == 0;
    if (inVideo && enterDir(parent, name))
        return parent.absolutePath();
    return QString();
}

QStringList P2Structure::audioFilesForVideoFile(const QString &videoFile) const
{
    const QString audio = siblingOfVideoDir(videoFile, QStringLiteral("AUDIO"), "P2Structure: didn't find audio dir");
    if (audio.isEmpty())
        return {};
    const QString base = QFileInfo(videoFile).completeBaseName();
    const QDir dir(audio);
    QStringList files;
    // Channels are counted from 00 up to the first gap: with 00, 01 and 03 on the card, only the
    // first two are returned. This keeps the index in the list equal to the channel number.
    for (int i = 0;; ++i) {
        const QString name = channelName(base, i);
        if (!dir.exists(name))
            break;
        files << dir.absoluteFilePath(name);
    }
    return files;
}

QString P2Structure::proxyFileForVideoFile(const QString &videoFile) const
{
    siblingOfVideoDir(videoFile, QStringLiteral("PROXY"), "P2Structure: didn't find proxy dir");
    // P2 proxies are no files the system plays.
    return QString();
}

QString P2Structure::metaDataFile(const QString &videoFile) const
{
    const QString clips = siblingOfVideoDir(videoFile, QStringLiteral("CLIP"), "P2Structure: didn't find clips dir");
    if (clips.isEmpty())
        return QString();
    // The path is built from the video's base name without a check that the file exists; an empty
    // result means only that there is no CLIP folder.
    return QDir(clips).absoluteFilePath(QFileInfo(videoFile).completeBaseName() + QStringLiteral(".XML"));
}

Maybe<AssetIO::ImportExportFormat> P2Structure::metaDataImportFormat() const
{
    return Maybe<AssetIO::ImportExportFormat>(AssetIO::ImportExportP2Device);
}

QString P2Structure::clipNameForVideoFile(const QString &videoFile) const
{
    const QDomDocument document = DeviceXML::readClipData(metaDataFile(videoFile));
    if (document.isNull())
        return QString();
    const QString clipName = DeviceXML::readElementTextNode(document, QStringLiteral("ClipName"));
    const QString userClipName = DeviceXML::readElementTextNode(document, QStringLiteral("UserClipName"));
    const QString globalClipId = DeviceXML::readElementTextNode(document, QStringLiteral("GlobalClipID"));
    // A UserClipName that merely repeats the GlobalClipID is no name for people, so ClipName is
    // shown in its place. clipData applies the same rule.
    return userClipName == globalClipId ? clipName : userClipName;
}

DeviceInfo P2Structure::deviceInfo() const
{
    DeviceInfo info;
    info.name = QCoreApplication::translate("Device", "P2");
    QDir dir = rootDir();
    if (enterDir(dir, contentsName) && enterDir(dir, QStringLiteral("CLIP"))) {
        const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.XML")}, QDir::Files);
        // The model is taken from the first XML file alone, on the premise that one camera
        // recorded the card. It stays unset if there is no such file or it gives no document.
        if (!files.isEmpty()) {
            const QDomDocument document = DeviceXML::readClipData(files.first().absoluteFilePath());
            if (!document.isNull())
                info.model = DeviceXML::readElementTextNode(document, QStringLiteral("ModelName"));
        }
    }
    const QList<StructurePtr> cards = leaves();
    QStringList roots;
    for (const StructurePtr &card : cards)
        roots << card->rootDir().absolutePath();
    // Remembered before the sorting, which would otherwise lose track of the leading card. With
    // leaves /media/b and /media/a, own is /media/b; sorted it comes second, so the card number is
    // 1 + 1 = 2. Sorting gives a card the same number whichever card leads the join.
    const QString own = roots.value(0);
    std::sort(roots.begin(), roots.end());
    info.cardNumber = 1 + roots.indexOf(own);
    // External ids that remain mean that some card of the span is not joined yet, so the total is
    // unknown and given as 0.
    info.cardCount = getExternalClipIds().isEmpty() ? cards.size() : 0;
    return info;
}

Media::FileDataResult P2Structure::clipData(const QString &videoFile) const
{
    Media::FileDataResult result;
    const QString xml = metaDataFile(videoFile);
    if (xml.isEmpty()) {
        qCDebug(lcLibrary) << "P2 - no meta data file for" << videoFile;
        return result;
    }
    const QDomDocument document = DeviceXML::readClipData(xml);
    if (document.isNull())
        return result;
    auto text = [&](const char *tag) { return DeviceXML::readElementTextNode(document, QString::fromLatin1(tag)); };
    auto attribute = [&](const char *tag, const char *name) {
        return DeviceXML::readElementAttribute(document, QString::fromLatin1(tag), QString::fromLatin1(name), true);
    };

    const QString rateText = text("FrameRate");
    // Every text except false counts as drop frame, an empty one included.
    const bool dropFrame = attribute("FrameRate", "DropFrameFlag").toLower() != QLatin1String("false");
    const Media::FrameRate rate = DeviceXML::parseFrameRate(rateText, dropFrame);
    // The scan type is read from the rate's last letter: 25p is progressive, 59.94i is not. 23.98
    // carries no letter and is named separately.
    const bool progressive = rateText.endsWith(QLatin1Char('p')) || rateText == QLatin1String("23.98");

    const QString codec = text("Codec");
    const QString codecClass = attribute("Codec", "Class");
    const bool with720 = codec.contains(QLatin1String("720"));
    using Media::VideoEncoding;
    VideoEncoding encoding;
    // DV formats are recognised by the full codec text, and AVC-Intra by its class combined with
    // frame size and scan type. Class 100 with a codec text without 720 and a rate of 59.94i gives
    // the 100 Mbit 1080i encoding.
    if (codec == QLatin1String("DV25_411"))
        encoding = VideoEncoding::dv25Ntsc();
    else if (codec == QLatin1String("DV25_420"))
        encoding = VideoEncoding::dv25PalConsumer();
    else if (codec == QLatin1String("DV50_422"))
        encoding = rate.nearestWholeFps() == 25 ? VideoEncoding::dv50Pal() : VideoEncoding::dv50Ntsc();
    else if (codec == QLatin1String("DV100_1080/59.94i"))
        encoding = VideoEncoding::dv100Ntsc1080i();
    else if (codec == QLatin1String("DV100_1080/50i"))
        encoding = VideoEncoding::dv100Pal1080i();
    else if (codec == QLatin1String("DV100_720/59.94p"))
        encoding = VideoEncoding::dv100Ntsc720p();
    else if (codec == QLatin1String("DV100_720/50p"))
        encoding = VideoEncoding::dv100Pal720p();
    else if (codecClass == QLatin1String("50"))
        encoding = with720
            ? VideoEncoding::avcIntra50Mbit720p()
            : (progressive ? VideoEncoding::avcIntra50Mbit1080p() : VideoEncoding::avcIntra50Mbit1080i());
    else if (codecClass == QLatin1String("100"))
        encoding = with720
            ? VideoEncoding::avcIntra100Mbit720p()
            : (progressive ? VideoEncoding::avcIntra100Mbit1080p() : VideoEncoding::avcIntra100Mbit1080i());
    // An unknown codec is only logged; the clip keeps its video track, with a null encoding.
    if (encoding.isNull())
        qCWarning(lcLibrary) << "P2: unsupported codec string:" << codec << codecClass;

    const Media::Timecode start = Media::Timecode::fromString(text("StartTimecode"), rate);
    const int duration = text("Duration").toInt();
    const int channels = DeviceXML::countNodes(document, QStringLiteral("Audio"));
    Media::AudioEncoding audioEncoding = Media::AudioEncoding::unknown();
    int samplingRate = 0;
    // A clip without sound has no use for these values, and asking would log a warning about a
    // missing bit depth.
    if (channels >= 1) {
        const QString bits = text("BitsPerSample");
        samplingRate = text("SamplingRate").toInt();
        if (bits == QLatin1String("16"))
            audioEncoding = Media::AudioEncoding::pcm16LittleEndian();
        else if (bits == QLatin1String("24"))
            audioEncoding = Media::AudioEncoding::pcm24LittleEndian();
        else
            qCWarning(lcLibrary) << "P2: unsupported audio encoding string:" << bits;
    }

    const QString clipName = text("ClipName");
    const QString userClipName = text("UserClipName");
    const QString globalClipId = text("GlobalClipID");
    result.clipName = userClipName == globalClipId ? clipName : userClipName;

    // The format text names the icon's suffix and the format it is read in, never one the bytes
    // choose: anything but letters and digits would lead out of ICON, and a card's icons are
    // pictures of pixels, never SVG, whose reader does what the document says.
    const QString format = text("ThumbnailFormat");
    static const QRegularExpression suffix(QStringLiteral("^[A-Za-z0-9]+$"));
    const QString icons = siblingOfVideoDirQuiet(videoFile, QStringLiteral("ICON"));
    if (!icons.isEmpty() && !format.isEmpty()) {
        // The reader's name is in lower case, while the file name below keeps the text as written:
        // BMP is read by bmp from 0001AB.BMP.
        const QByteArray reader = format.toLower().toLatin1();
        const bool pixels
            = reader != "svg" && reader != "svgz" && QImageReader::supportedImageFormats().contains(reader);
        if (!suffix.match(format).hasMatch()) {
            qCWarning(lcLibrary) << "P2: unusable thumbnail format:" << format << "in" << xml;
        } else {
            const QString icon
                = QDir(icons).absoluteFilePath(QFileInfo(videoFile).completeBaseName() + QLatin1Char('.') + format);
            // A format that cannot be read is reported only if the icon is really there; a missing
            // icon passes silently and leaves the thumbnail empty.
            if (QFileInfo::exists(icon) && !pixels)
                qCWarning(lcLibrary) << "P2: unusable thumbnail format:" << format << "in" << xml;
            else if (QFileInfo::exists(icon))
                result.thumbnail = UtilImage::readImageFile(icon, reader);
        }
    }

    const QString created = text("CreationDate");
    // Without a date in the XML the creation time stays unset.
    if (!created.isEmpty())
        result.creationTime = DeviceXML::parseDateTime(created);

    qCDebug(lcLibrary) << "  clipname:       " << result.clipName.value();
    qCDebug(lcLibrary) << "  encoding:       " << encoding;
    qCDebug(lcLibrary) << "  start:          " << start.toString(Media::Timecode::FormatColon);
    qCDebug(lcLibrary) << "  frame rate:     " << rate.toRationalString();
    qCDebug(lcLibrary) << "  duration:       " << duration;
    qCDebug(lcLibrary) << "  audio channels: " << channels;
    qCDebug(lcLibrary) << "  audio codec:    " << audioEncoding.longName();
    qCDebug(lcLibrary) << "  audio sampling: " << samplingRate;
    qCDebug(lcLibrary) << "  thumbnail:      " << result.thumbnail.size();
    qCDebug(lcLibrary) << "  captured:       "
                       << (result.creationTime.isValid() ? result.creationTime.toString(Qt::ISODate)
                                                         : QStringLiteral("not set"));

    const QUrl video = QUrl::fromLocalFile(videoFile);
    result.videoTracks << Media::VideoStreamInfo(Media::ContainerPos(video, 0), encoding);
    result.frameRate = rate;
    result.startFrame = start.totalFrames();
    result.frameCount = duration;
    if (channels > 0) {
        const QStringList audioFiles = audioFilesForVideoFile(videoFile);
        for (int i = 0; i < channels; ++i) {
            // The XML decides how many tracks there are. A channel without a file of its own
            // points to the video file: with four channels and files 00 and 01, tracks 2 and 3 do.
            const QUrl file = i < audioFiles.size() ? QUrl::fromLocalFile(audioFiles.at(i)) : video;
            result.audioTracks << Media::AudioStreamInfo(Media::ContainerPos(file, i), 1, samplingRate,
                Maybe<long long>(), audioEncoding, Media::AudioDescriptor());
        }
    }
    return result;
}

StructurePtr P2Structure::combine(const StructurePtr &other)
{
    // A join that holds this card already is joined through its other cards, so that every device
    // of a span keeps a join led by its own card.
    StructurePtr target = other;
    // A join of this card with others shrinks to those others. If nothing remains, this card is
    // all there is and is returned alone.
    if (other && other.data() != this && other->leaves().contains(sharedFromThis())) {
        target = other->remove(sharedFromThis());
        if (!target)
            return sharedFromThis();
    }
    auto *card = dynamic_cast<P2Structure *>(target.data());
    if (!card)
        return sharedFromThis();
    const QSet<QString> mine = getInternalClipIds();
    const QSet<QString> theirs = card->getInternalClipIds();
    // The same clip on both sides means a copy or the same card again, not a continuation, so the
    // two are not joined.
    if (mine.intersects(theirs))
        return sharedFromThis();
    // One direction is enough: either this card has a clip the other refers to, or the other way
    // round. Cards with no such link stay separate, and the caller gets this card back.
    if (mine.intersects(card->getExternalClipIds()) || getExternalClipIds().intersects(theirs)) {
        // This card goes to the left, which makes its root that of the join and its clips the
        // first to be asked.
        return StructurePtr(new P2SpannedStructure(
            QExplicitlySharedDataPointer<P2Structure>(this), QExplicitlySharedDataPointer<P2Structure>(card)));
    }
    return sharedFromThis();
}

QString P2Structure::getTypeName() const
{
    return typeName();
}

QString P2Structure::typeName()
{
    return QStringLiteral("P2Structure");
}

const P2DeviceType P2DeviceType::s_instance;

const P2DeviceType *P2DeviceType::instance()
{
    return &s_instance;
}

Structure *P2DeviceType::tryTypeForDir(const QDir &dir) const
{
    // enterDir moves the directory it is given, so the probe is a copy and the structure gets the
    // untouched root.
    QDir probe(dir);
    // The two folders are enough; an empty VIDEO folder still makes a P2 card. The caller receives
    // a new object and takes it over.
    if (LeafStructure::enterDir(probe, QStringLiteral("CONTENTS"))
        && LeafStructure::enterDir(probe, QStringLiteral("VIDEO")))
        return new P2Structure(dir);
    return nullptr;
}

Structure *P2DeviceType::tryTypeForJSON(const QVariant &json) const
{
    // A single card is tried first, and the joined form only if that import gives nothing. Null
    // means that the JSON is neither of the two.
    if (Structure *card = importJSON<P2Structure>(json))
        return card;
    return importJSON<P2SpannedStructure>(json);
}
