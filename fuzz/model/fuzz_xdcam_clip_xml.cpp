// The clip metadata (NonRealTimeMeta) of an XDCAM card, as a card could hold it: a fixed card of
// one clip whose XML holds the fuzzed bytes. The clip data must be built, with one video track,
// audio tracks on the clip's own file and a start inside the day.
#include "FuzzSupport.h"
#include "interchange/devices/XDCamStructure.h"
#include "interchange/devices/XDCamXml.h"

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
    {
        QFile xml(root.filePath(QStringLiteral("Clip/C0001M01.XML")));
        if (!xml.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        xml.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    const QExplicitlySharedDataPointer<XDCamStructure> structure(new XDCamStructure(root));
    const QString video = root.filePath(QStringLiteral("Clip/C0001.MXF"));
    const Media::FileDataResult result = structure->clipData(video);
    check(result.videoTracks.size() == 1);
    for (const Media::AudioStreamInfo &track : result.audioTracks)
        check(track.containerPos().file().toLocalFile() == video && track.channelCount() == 1);
    check(result.startFrame < 24 * 3600 * 61);
    structure->metaDataForVideoFile(video, QStringLiteral("Title:usAscii"), QVariant::String);
    // The sidecar's own reader, asked directly with the same files.
    const Media::FileDataResult direct = XDCamXml::clipData(root.filePath(QStringLiteral("Clip/C0001M01.XML")), video);
    check(direct.videoTracks.size() <= 1 && direct.startFrame < 24 * 3600 * 61);
    XDCamXml::thumbnailFile(video);
    return 0;
}
