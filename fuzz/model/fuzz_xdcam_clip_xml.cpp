// The clip metadata (NonRealTimeMeta) of an XDCAM card, as a card could hold it: a fixed card of
// one clip whose XML holds the fuzzed bytes. The clip data must be built, with one video track,
// audio tracks on the clip's own file and a start inside the day. What follows a "\0PICTURE\0"
// in the input is the clip's thumbnail in Thmbnl, read within the caps of every outside picture.
#include "FuzzSupport.h"
#include "interchange/devices/XDCamStructure.h"
#include "interchange/devices/XDCamXml.h"
#include "util/images/UtilImage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

namespace {

struct Card
{
    Card()
    {
        const QDir root(dir.path());
        root.mkpath(QStringLiteral("Clip"));
        root.mkpath(QStringLiteral("Thmbnl"));
        for (const char *file : {"INDEX.XML", "Clip/C0001.MXF"}) {
            QFile empty(root.filePath(QString::fromLatin1(file)));
            empty.open(QIODevice::WriteOnly);
        }
    }
    QTemporaryDir dir;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Card card;
    const QDir root(card.dir.path());
    const QByteArray input = fuzzBytes(data, size);
    static const QByteArray marker("\0PICTURE\0", 9);
    const int split = input.indexOf(marker);
    {
        QFile xml(root.filePath(QStringLiteral("Clip/C0001M01.XML")));
        if (!xml.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        xml.write(split < 0 ? input : input.left(split));
    }
    QFile thumbnail(root.filePath(QStringLiteral("Thmbnl/C0001T01.jpg")));
    if (split < 0) {
        thumbnail.remove();
    } else {
        if (!thumbnail.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        thumbnail.write(input.mid(split + marker.size()));
        thumbnail.close();
    }
    const QExplicitlySharedDataPointer<XDCamStructure> structure(new XDCamStructure(root));
    const QString video = root.filePath(QStringLiteral("Clip/C0001.MXF"));
    const Media::FileDataResult result = structure->clipData(video);
    check(result.videoTracks.size() == 1);
    for (const Media::AudioStreamInfo &track : result.audioTracks)
        check(track.containerPos().file().toLocalFile() == video && track.channelCount() == 1);
    check(result.startFrame < 24 * 3600 * 61);
    check(result.thumbnail.width() <= UtilImage::MaximumSide && result.thumbnail.height() <= UtilImage::MaximumSide);
    structure->metaDataForVideoFile(video, QStringLiteral("Title:usAscii"), QVariant::String);
    // The sidecar's own reader, asked directly with the same files.
    const Media::FileDataResult direct = XDCamXml::clipData(root.filePath(QStringLiteral("Clip/C0001M01.XML")), video);
    check(direct.videoTracks.size() <= 1 && direct.startFrame < 24 * 3600 * 61);
    XDCamXml::thumbnailFile(video);
    return 0;
}
