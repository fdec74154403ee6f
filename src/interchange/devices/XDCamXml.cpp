#include "interchange/devices/XDCamXml.h"

#include "LibraryLogging.h"
#include "interchange/devices/DeviceXML.h"
#include "media/core/FrameGeometry.h"
#include "media/core/Timecode.h"
#include "media/encodings/VideoEncoding.h"
#include "util/images/UtilImage.h"

#include <QFileInfo>
#include <QImage>
#include <QUrl>

namespace XDCamXml {

namespace {

using Media::VideoEncoding;

VideoEncoding encodingFor(const QString &codec, bool progressive, bool pal)
{
    auto pi = [progressive](VideoEncoding p, VideoEncoding i) { return progressive ? p : i; };
    auto pn = [pal](VideoEncoding p, VideoEncoding n) { return pal ? p : n; };
    if (codec == QLatin1String("DV25DATA_411"))
        return VideoEncoding::dv25Ntsc();
    if (codec == QLatin1String("DV25DATA_420"))
        return VideoEncoding::dv25PalConsumer();
    if (codec == QLatin1String("IMX30"))
        return pn(VideoEncoding::imx30Pal(), VideoEncoding::imx30Ntsc());
    if (codec == QLatin1String("IMX40"))
        return pn(VideoEncoding::imx40Pal(), VideoEncoding::imx40Ntsc());
    if (codec == QLatin1String("IMX50"))
        return pn(VideoEncoding::imx50Pal(), VideoEncoding::imx50Ntsc());
    if (codec == QLatin1String("MPEG2HD25CBR_1440_1080_MP@H-14"))
        return pi(VideoEncoding::xdcamHdExSpCbr1080p(), VideoEncoding::xdcamHdExSpCbr1080i());
    if (codec == QLatin1String("MPEG2HD35_1440_1080_MP@HL"))
        return pi(VideoEncoding::xdcamHdHqVbr1080p(), VideoEncoding::xdcamHdHqVbr1080i());
    if (codec == QLatin1String("MPEG2HD50CBR_1920_1080_422P@HL"))
        return pi(VideoEncoding::xdcamHd422Cbr1080p(), VideoEncoding::xdcamHd422Cbr1080i());
    if (codec == QLatin1String("MPEG2HD25CBR_1280_720_MP@HL"))
        return VideoEncoding::xdcamHdExSpCbr720p();
    if (codec == QLatin1String("MPEG2HD50CBR_1280_720_422P@HL"))
        return VideoEncoding::xdcamHd422Cbr720p();
    if (codec == QLatin1String("MPEG2HD35_1920_1080_MP@HL"))
        return pi(VideoEncoding::xdcamExHqVbr1080p(), VideoEncoding::xdcamExHqVbr1080i());
    if (codec == QLatin1String("MPEG2HD35_1280_720_MP@HL"))
        return VideoEncoding::xdcamExHqVbr720p();
    if (codec == QLatin1String("AVC50_1920_1080_H422P@L41"))
        return pi(VideoEncoding::avcLong50Mbit1080p(), VideoEncoding::avcLong50Mbit1080i());
    if (codec == QLatin1String("AVC_4096_2160_H422IP@L51") || codec == QLatin1String("AVC_4096_2160_H422IP@L52")
        || codec == QLatin1String("AVC_3840_2160_H422IP@L51") || codec == QLatin1String("AVC_3840_2160_H422IP@L52"))
        return VideoEncoding::avcIntraHigh422Unconstrained();
    if (codec == QLatin1String("AVC100CBG_1920_1080_H422IP@L41")
        || codec == QLatin1String("AVC100CBG_1920_1080_H422IP@L42"))
        return pi(VideoEncoding::avcIntra100Mbit1080p(), VideoEncoding::avcIntra100Mbit1080i());
    if (codec == QLatin1String("AVC_3840_2160_HP@L52"))
        return VideoEncoding::avcLongHigh420Unconstrained();
    if (codec == QLatin1String("F55RAWSQ_4096_2160")) {
        VideoEncoding raw = VideoEncoding::sonyRAWSQ();
        raw.setDominance(Media::FrameFormat::DominanceProgressive);
        return raw;
    }
    // The XAVC texts without an encoding of the catalogue end here too, as unsupported.
    return VideoEncoding();
}

int twoDigits(const QString &text, int at)
{
    return text.mid(at, 2).toInt();
}

} // namespace

Maybe<QDir> iconDirFromVideoDir(const QDir &clipDir)
{
    if (clipDir.dirName() != QLatin1String("Clip"))
        return {};
    QDir dir(clipDir);
    if (!dir.cdUp() || !dir.cd(QStringLiteral("Thmbnl")))
        return {};
    return dir;
}

QString thumbnailFile(const QString &videoPath)
{
    const QFileInfo info(videoPath);
    const Maybe<QDir> icons = iconDirFromVideoDir(info.absoluteDir());
    if (!icons)
        return QString();
    return icons.value().absoluteFilePath(info.completeBaseName() + QStringLiteral("T01.jpg"));
}

Media::FileDataResult clipData(const QString &xmlPath, const QString &videoPath)
{
    Media::FileDataResult result;
    if (xmlPath.isEmpty())
        return result;
    const QDomDocument document = DeviceXML::readClipData(xmlPath);
    if (document.isNull())
        return result;
    auto attribute = [&](const char *tag, const char *name) {
        return DeviceXML::readElementAttribute(document, QString::fromLatin1(tag), QString::fromLatin1(name), false);
    };

    const QString fps = attribute("VideoFrame", "formatFps");
    const Media::FrameRate rate = DeviceXML::parseFrameRate(fps, true);
    const bool progressive = fps.endsWith(QLatin1Char('p')) || fps == QLatin1String("23.98");
    const QString codec = attribute("VideoFrame", "videoCodec");
    VideoEncoding encoding = encodingFor(codec, progressive, rate == Media::FrameRate(Media::FrameRate::Rate25));
    if (encoding.isNull())
        qCWarning(lcLibrary) << "XDCAM: unsupported codec string:" << codec;
    if (encoding.geometry().isNull()) {
        const int lines = attribute("VideoLayout", "numOfVerticalLine").toInt();
        const int pixels = attribute("VideoLayout", "pixel").toInt();
        encoding.setGeometry(Media::FrameGeometry::simple(pixels, lines));
    }

    const QString title = attribute("Title", "usAscii");
    const QString comments = DeviceXML::readElementTextNode(document, QStringLiteral("Description"));

    Media::Timecode start;
    const int tcFps = attribute("LtcChangeTable", "tcFps").toInt();
    const bool halfStep = attribute("LtcChangeTable", "halfStep") == QLatin1String("true");
    const QString ltc = attribute("LtcChange", "value");
    if (ltc.size() == 8) {
        int frames = twoDigits(ltc, 0);
        const int seconds = twoDigits(ltc, 2);
        const int minutes = twoDigits(ltc, 4);
        const int hours = twoDigits(ltc, 6);
        const int fpsWhole = rate.nearestWholeFps();
        auto warnAdjust = [&](bool half) {
            qCWarning(lcLibrary) << "Need frame number adjustment" << frames << "tcFps:" << tcFps
                                 << "half step:" << (half ? "true" : "false");
        };
        if (frames >= tcFps) {
            warnAdjust(halfStep);
            frames = halfStep ? 2 * frames - 80 : frames - 40;
            if (frames < 0) {
                qCWarning(lcLibrary) << " adjustment yielded invalid frame number (<0)";
                frames = 0;
            }
            if (frames >= fpsWhole) {
                qCWarning(lcLibrary) << " adjustment yielded invalid frame number (>fr)";
                frames = 0;
            }
        } else if (halfStep) {
            warnAdjust(true);
            if (frames < 0) {
                qCWarning(lcLibrary) << " adjustment yielded invalid frame number (<0)";
                frames = 0;
            } else {
                frames = 2 * frames;
            }
            if (frames >= fpsWhole) {
                qCWarning(lcLibrary) << " adjustment yielded invalid frame number (>fr)";
                frames = 0;
            }
        }
        start = Media::Timecode(hours, minutes, seconds, frames, rate);
    }

    const int duration = attribute("Duration", "value").toInt();
    int channels = attribute("AudioFormat", "numOfChannel").toInt();
    if (channels > DeviceXML::MaxAudioTracks) {
        qCWarning(lcLibrary) << "XDCAM: too many audio channels:" << channels;
        channels = DeviceXML::MaxAudioTracks;
    }
    const QString audioCodec = attribute("AudioRecPort", "audioCodec");
    Media::AudioEncoding audio = Media::AudioEncoding::unknown();
    if (audioCodec == QLatin1String("LPCM16"))
        audio = Media::AudioEncoding::pcm16LittleEndian();
    else if (audioCodec == QLatin1String("LPCM24"))
        audio = Media::AudioEncoding::pcm24LittleEndian();
    else
        qCWarning(lcLibrary) << "XDCAM: unsupported audio encoding string:" << audioCodec;

    QDateTime created;
    const QString creation = attribute("CreationDate", "value");
    if (!creation.isEmpty())
        created = DeviceXML::parseDateTime(creation);

    QImage thumbnail;
    const QString thumbnailPath = thumbnailFile(videoPath);
    if (!thumbnailPath.isEmpty() && QFileInfo::exists(thumbnailPath))
        // The camera writes JPEG: read as that only, so that an SVG put in its place is not drawn.
        thumbnail = UtilImage::readImageFile(thumbnailPath, QByteArrayLiteral("jpeg"));

    qCDebug(lcLibrary) << "  clipName:       " << title;
    qCDebug(lcLibrary) << "  comments:       " << comments;
    qCDebug(lcLibrary) << "  encoding:       " << encoding;
    qCDebug(lcLibrary) << "  start:          " << start.toString(Media::Timecode::FormatColon);
    qCDebug(lcLibrary) << "  frame rate:     " << rate.toRationalString();
    qCDebug(lcLibrary) << "  duration:       " << duration;
    qCDebug(lcLibrary) << "  audio channels: " << channels;
    qCDebug(lcLibrary) << "  audio codec:    " << audio.longName();
    qCDebug(lcLibrary) << "  captured:       "
                       << (created.isValid() ? created.toString(Qt::ISODate) : QStringLiteral("not set"));
    if (!thumbnail.isNull())
        qCDebug(lcLibrary) << "  thumbnail:      " << thumbnail.size();

    if (!title.isEmpty())
        result.clipName = title;
    if (!comments.isEmpty())
        result.comment = comments;
    result.thumbnail = thumbnail;
    const QUrl video = QUrl::fromLocalFile(videoPath);
    result.videoTracks << Media::VideoStreamInfo(Media::ContainerPos(video, 0), encoding);
    result.frameRate = rate;
    result.startFrame = start.totalFrames();
    result.frameCount = duration;
    for (int i = 0; i < channels; ++i) {
        result.audioTracks << Media::AudioStreamInfo(
            Media::ContainerPos(video, i), 1, 48000, Maybe<long long>(), audio, Media::AudioDescriptor());
    }
    if (created.isValid())
        result.creationTime = created;
    return result;
}

} // namespace XDCamXml
