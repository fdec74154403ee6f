// The clip-information XML of a GFCAM card, as a card could hold it: a fixed card of one clip
// whose CLIPINF file holds the fuzzed bytes. The clip description and the device information must
// come out, with no more audio tracks than a card records, each on a file of the card. What
// follows a "\0PICTURE\0" in the input is the clip's thumbnail in PIC: it is read as BMP only,
// within the caps of every outside picture.
#include "FuzzSupport.h"
#include "interchange/devices/DeviceXML.h"
#include "interchange/devices/GFCAMStructure.h"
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
        for (const char *folder : {"BIN001/VIDEO", "BIN001/AUDIO", "BIN001/PROXY", "BIN001/CLIPINF", "BIN001/PIC"})
            root.mkpath(QString::fromLatin1(folder));
        for (const char *file : {"BIN001/VIDEO/ABCD0001.MXF", "BIN001/AUDIO/ABCDA1.MXF", "BIN001/AUDIO/ABCDA2.MXF",
                 "BIN001/PROXY/ABCDP.MP4"}) {
            QFile media(root.filePath(QString::fromLatin1(file)));
            media.open(QIODevice::WriteOnly);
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
        QFile xml(root.filePath(QStringLiteral("BIN001/CLIPINF/CLIPABCD.XML")));
        if (!xml.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        xml.write(split < 0 ? input : input.left(split));
    }
    const QByteArray picture = split < 0 ? QByteArray() : input.mid(split + marker.size());
    QFile thumbnail(root.filePath(QStringLiteral("BIN001/PIC/ABCDTYPC.BMP")));
    if (split < 0) {
        thumbnail.remove();
    } else {
        if (!thumbnail.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        thumbnail.write(picture);
        thumbnail.close();
    }
    const QExplicitlySharedDataPointer<GFCAMStructure> structure(new GFCAMStructure(root));
    const QString video = root.filePath(QStringLiteral("BIN001/VIDEO/ABCD0001.MXF"));
    const QString base = root.absolutePath() + QLatin1Char('/');
    const Media::FileDataResult result = structure->clipData(video);
    check(result.videoTracks.size() <= 1);
    check(result.audioTracks.size() <= DeviceXML::MaxAudioTracks);
    check(result.thumbnail.width() <= UtilImage::MaximumSide && result.thumbnail.height() <= UtilImage::MaximumSide);
    // Qt's BMP reader takes nothing that does not begin as a BMP file does.
    check(result.thumbnail.isNull() || picture.startsWith("BM"));
    for (const Media::AudioStreamInfo &track : result.audioTracks) {
        check(track.containerPos().file().toLocalFile().startsWith(base));
        check(track.channelCount() == 2);
    }
    const DeviceInfo info = structure->deviceInfo();
    check(info.name == QLatin1String("GFCAM"));
    structure->metaDataForVideoFile(video, QStringLiteral("Title"), QVariant::String);
    check(structure->proxyFileForVideoFile(video).startsWith(base));
    return 0;
}
