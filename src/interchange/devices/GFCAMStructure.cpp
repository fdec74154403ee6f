/*
 * Gathers what belongs to one clip from the folders beside VIDEO. The path of the video file is
 * the key: clipFolder steps from it to a sibling folder, and clipPrefix gives the part of the name
 * that the clip's files share. clipData joins the pieces, taking format and timing from the XML,
 * the thumbnail from PIC and the sound tracks from AUDIO. Without the XML its result stays empty,
 * while a missing picture or audio folder does not stop it. GFCAMDeviceType creates the structure
 * from a folder holding BIN001/VIDEO or from saved JSON.
 */
#include "interchange/devices/GFCAMStructure.h"

#include "LibraryLogging.h"
#include "interchange/devices/DeviceXML.h"
#include "media/core/Timecode.h"
#include "media/encodings/VideoEncoding.h"
#include "util/images/UtilImage.h"

#include <QCoreApplication>
#include <QImage>
#include <QUrl>

namespace {

using Media::VideoEncoding;

// The sibling folder of the video file's VIDEO folder in BIN001, named as the camera names it.
Maybe<QDir> clipFolder(const QString &videoFile, const QString &sibling)
{
    QDir dir = QFileInfo(videoFile).absoluteDir();
    // The order matters because cdUp and cd move dir: VIDEO is checked before going up, BIN001
    // after. For BIN001/VIDEO/0001AB.MXF and the sibling AUDIO, dir ends at BIN001/AUDIO. Other
    // parent folders or an absent sibling give an empty Maybe.
    if (dir.dirName() != QLatin1String("VIDEO") || !dir.cdUp() || dir.dirName() != QLatin1String("BIN001")
        || !dir.cd(sibling))
        return {};
    return dir;
}

// Combinations not listed give a null encoding. At width 1280 there is one 720p encoding per
// bitrate, so progressive plays no part; gop counts only at bitrate 100. For example, 50 with 1920
// and not progressive gives xdcamHd422Cbr1080i, while 100 with 1440 gives null even for I-ONLY.
VideoEncoding encodingFor(int bitrate, int width, const QString &gop, bool progressive)
{
    auto pi = [progressive](VideoEncoding p, VideoEncoding i) { return progressive ? p : i; };
    if (bitrate == 25 && width == 1280)
        return VideoEncoding::xdcamHdExSpCbr720p();
    if (bitrate == 25 && width == 1440)
        return pi(VideoEncoding::xdcamHdExSpCbr1080p(), VideoEncoding::xdcamHdExSpCbr1080i());
    if (bitrate == 35 && width == 1440)
        return pi(VideoEncoding::xdcamHdHqVbr1080p(), VideoEncoding::xdcamHdHqVbr1080i());
    if (bitrate == 50 && width == 1280)
        return VideoEncoding::xdcamHd422Cbr720p();
    if (bitrate == 50 && width == 1920)
        return pi(VideoEncoding::xdcamHd422Cbr1080p(), VideoEncoding::xdcamHd422Cbr1080i());
    if (bitrate == 100 && gop == QLatin1String("I-ONLY")) {
        if (width == 1280)
            return VideoEncoding::mpeg2422ICbr720p();
        if (width == 1920)
            return pi(VideoEncoding::mpeg2422ICbr1080p(), VideoEncoding::mpeg2422ICbr1080i());
    }
    return VideoEncoding();
}

} // namespace

GFCAMStructure::GFCAMStructure() = default;

GFCAMStructure::GFCAMStructure(const QDir &root)
    : SimpleDeviceStructure(root)
{
}

GFCAMStructure::~GFCAMStructure() = default;

// 0001AB.MXF gives 0001. A base name shorter than four characters is returned whole.
QString GFCAMStructure::clipPrefix(const QString &videoFile)
{
    return QFileInfo(videoFile).completeBaseName().left(4);
}

// Model and serial number come from the first XML listed, so one clip speaks for the whole card.
// With no CLIPINF folder, no XML or a null document, only the name is set.
DeviceInfo GFCAMStructure::deviceInfo() const
{
    DeviceInfo info;
    info.name = QCoreApplication::translate("Device", "GFCAM");
    QDir dir = rootDir();
    if (!dir.cd(QStringLiteral("BIN001")) || !dir.cd(QStringLiteral("CLIPINF")))
        return info;
    const QStringList xmls = dir.entryList(QStringList(QStringLiteral("*.XML")));
    if (xmls.isEmpty())
        return info;
    const QDomDocument document = DeviceXML::readClipData(dir.absoluteFilePath(xmls.first()));
    if (document.isNull())
        return info;
    info.model = DeviceXML::readElementTextNode(document, QStringLiteral("Model"));
    info.serial = DeviceXML::readElementTextNode(document, QStringLiteral("SerialNo."));
    return info;
}

QStringList GFCAMStructure::audioFilesForVideoFile(const QString &videoFile) const
{
    const Maybe<QDir> audio = clipFolder(videoFile, QStringLiteral("AUDIO"));
    if (!audio) {
        qCWarning(lcLibrary) << "GFCAMStructure: didn't find audio dir";
        return {};
    }
    QStringList paths;
    const QDir dir = audio.value();
    // The sort order matters: clipData pairs the file at index i with audio track i, so another
    // order would swap the sound tracks.
    for (const QString &name : dir.entryList(
             QStringList(clipPrefix(videoFile) + QLatin1Char('*')), QDir::Files, QDir::Name | QDir::IgnoreCase))
        paths << dir.filePath(name);
    return paths;
}

QString GFCAMStructure::proxyFileForVideoFile(const QString &videoFile) const
{
    const Maybe<QDir> proxy = clipFolder(videoFile, QStringLiteral("PROXY"));
    if (!proxy) {
        qCWarning(lcLibrary) << "GFCAMStructure: didn't find proxy dir";
        return QString();
    }
    const QDir dir = proxy.value();
    // Several files may share the prefix; the first one listed is used.
    const QStringList names = dir.entryList(QStringList(clipPrefix(videoFile) + QLatin1Char('*')));
    return names.isEmpty() ? QString() : dir.filePath(names.first());
}

QString GFCAMStructure::metaDataFile(const QString &videoFile) const
{
    const Maybe<QDir> info = clipFolder(videoFile, QStringLiteral("CLIPINF"));
    if (!info) {
        qCWarning(lcLibrary) << "GFCAMStructure: didn't find clip info dir";
        return QString();
    }
    // Only the folder has been checked, so this path may name a file that does not exist. Prefix
    // 0001 gives CLIP0001.XML.
    return info.value().absoluteFilePath(QStringLiteral("CLIP") + clipPrefix(videoFile) + QStringLiteral(".XML"));
}

// Returns a default result when there is no XML path or the document is null. Past that point a
// video track is added even if the encoding is null, so the presence of a track does not prove a
// known format.
Media::FileDataResult GFCAMStructure::clipData(const QString &videoFile) const
{
    Media::FileDataResult result;
    const QString xmlPath = metaDataFile(videoFile);
    if (xmlPath.isEmpty()) {
        qCDebug(lcLibrary) << "GFCAM - no meta data file for" << videoFile;
        return result;
    }
    const QDomDocument document = DeviceXML::readClipData(xmlPath);
    if (document.isNull())
        return result;
    auto text
        = [&document](const char *tag) { return DeviceXML::readElementTextNode(document, QString::fromLatin1(tag)); };

    const QString fps = text("FrameRate");
    const bool dropFrame = text("DropFrame").toLower() == QLatin1String("true");
    // The rate has to be known before StartTC is parsed below, since the start timecode is read at
    // this rate.
    const Media::FrameRate rate = DeviceXML::parseFrameRate(fps, dropFrame);
    // The scan type is read from the rate text: a trailing p means progressive, and a bare 23.98
    // counts as progressive too.
    const bool progressive = fps.endsWith(QLatin1Char('p')) || fps == QLatin1String("23.98");

    const QString codec = text("VideoCodec");
    const QString bitrateText = text("Bitrate");
    const QString displaySize = text("DisplaySize");
    const QString gop = text("GOPStructure");
    const int bitrate = bitrateText.toInt();
    const int cross = displaySize.indexOf(QLatin1Char('x'));
    // In 1920x1080 the x is at index 4, so the width is 1920. Without an x the width is 0, which
    // matches no case in encodingFor.
    const int width = cross < 0 ? 0 : displaySize.left(cross).toInt();
    VideoEncoding encoding;
    if (codec == QLatin1String("MPEG-2"))
        encoding = encodingFor(bitrate, width, gop, progressive);
    if (encoding.isNull())
        qCWarning(lcLibrary) << "GFCAM: unsupported codec string:" << codec << bitrate << displaySize << gop;

    const Media::Timecode start = Media::Timecode::fromString(text("StartTC"), rate);
    const int duration = text("ClipDuration").toInt();
    int channels = text("Channels").toInt();
    // This count from the XML drives the track loop below, hence the cap. Text that is not a
    // number becomes 0, and then no audio track is added.
    if (channels > DeviceXML::MaxAudioTracks) {
        qCWarning(lcLibrary) << "GFCAM: too many audio channels:" << channels;
        channels = DeviceXML::MaxAudioTracks;
    }

    Media::AudioEncoding audio = Media::AudioEncoding::unknown();
    int sampleRate = 0;
    if (channels >= 1) {
        const QString bits = text("BitsPerSample");
        if (bits == QLatin1String("16"))
            audio = Media::AudioEncoding::pcm16LittleEndian();
        else if (bits == QLatin1String("24"))
            audio = Media::AudioEncoding::pcm24LittleEndian();
        else
            qCWarning(lcLibrary) << "GFCAM: unsupported audio encoding string:" << bits;
        sampleRate = text("SamplesPerSec").toInt();
    }
    const QString title = text("Title");

    QImage thumbnail;
    const Maybe<QDir> pictures = clipFolder(videoFile, QStringLiteral("PIC"));
    if (pictures) {
        // Prefix 0001 gives 0001TYPC.BMP. If the picture is missing, the thumbnail stays a null
        // image.
        const QString picture = pictures.value().absoluteFilePath(
            clipPrefix(videoFile) + QStringLiteral("TYPC.") + QStringLiteral("BMP"));
        // The camera writes it as BMP: it is read as that only, whatever its bytes look like.
        if (QFileInfo::exists(picture))
            thumbnail = UtilImage::readImageFile(picture, QByteArrayLiteral("bmp"));
    }

    qCDebug(lcLibrary) << "  clipname:       " << title;
    qCDebug(lcLibrary) << "  encoding:       " << encoding;
    qCDebug(lcLibrary) << "  start:          " << start.toString(Media::Timecode::FormatColon);
    qCDebug(lcLibrary) << "  frame rate:     " << rate.toRationalString();
    qCDebug(lcLibrary) << "  duration:       " << duration;
    qCDebug(lcLibrary) << "  audio channels: " << channels * 2;
    qCDebug(lcLibrary) << "  audio codec:    " << audio.longName();
    qCDebug(lcLibrary) << "  audio sampling: " << sampleRate;
    qCDebug(lcLibrary) << "  thumbnail:      " << thumbnail.size();

    result.clipName = title;
    result.thumbnail = thumbnail;
    const QUrl video = QUrl::fromLocalFile(videoFile);
    result.videoTracks << Media::VideoStreamInfo(Media::ContainerPos(video, 0), encoding);
    result.frameRate = rate;
    result.startFrame = start.totalFrames();
    result.frameCount = duration;
    if (channels >= 1) {
        const QStringList audioFiles = audioFilesForVideoFile(videoFile);
        for (int i = 0; i < channels; ++i) {
            // With 4 tracks and 2 audio files, tracks 0 and 1 point to those files and tracks 2
            // and 3 to the video file. Each track is given 2 channels, which is why the log above
            // doubles the count.
            const QUrl file = i < audioFiles.size() ? QUrl::fromLocalFile(audioFiles.at(i)) : video;
            result.audioTracks << Media::AudioStreamInfo(
                Media::ContainerPos(file, i), 2, sampleRate, Maybe<long long>(), audio, Media::AudioDescriptor());
        }
    }
    return result;
}

StructureAssetPtr GFCAMStructure::assetForLocation(const StructureLocation &location) const
{
    const QString path = location.absolutePath();
    // The audio list stays empty here, because clipData finds the sound files itself through the
    // name prefix.
    if (pathIsInside(path, videoDir().absolutePath()) && path.endsWith(QLatin1String("MXF"), Qt::CaseInsensitive))
        return StructureAssetPtr(new SingleClipStructureAsset(location, {}, containerType()));
    return StructureAssetPtr(new SingleFileStructureAsset(location));
}

QString GFCAMStructure::getTypeName() const
{
    return typeName();
}

QString GFCAMStructure::typeName()
{
    return QStringLiteral("GFCAMStructure");
}

Util::FileType GFCAMStructure::containerType() const
{
    return Util::FileType::mxfopatom();
}

// QDir::cd leaves the path as it was when a folder is missing, so BIN001/VIDEO is the result only
// where both exist, as tryTypeForDir requires.
QDir GFCAMStructure::videoDir() const
{
    QDir dir = rootDir();
    dir.cd(QStringLiteral("BIN001"));
    dir.cd(QStringLiteral("VIDEO"));
    return dir;
}

QStringList GFCAMStructure::videoExts() const
{
    return {QStringLiteral("*.MXF")};
}

const GFCAMDeviceType GFCAMDeviceType::s_instance;

const GFCAMDeviceType *GFCAMDeviceType::instance()
{
    return &s_instance;
}

Structure *GFCAMDeviceType::tryTypeForDir(const QDir &dir) const
{
    // The probe is a copy because cd moves it; the structure needs the card's root, from which
    // videoDir and deviceInfo descend.
    QDir probe(dir);
    if (probe.cd(QStringLiteral("BIN001")) && probe.cd(QStringLiteral("VIDEO")))
        return new GFCAMStructure(dir);
    return nullptr;
}

Structure *GFCAMDeviceType::tryTypeForJSON(const QVariant &json) const
{
    return importJSON<GFCAMStructure>(json);
}
