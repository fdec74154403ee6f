// The clip XML of a P2 card, as a card could hold it: a fixed card of two chained clips whose
// second clip's XML holds the fuzzed bytes. The walk of the recording, the clip data and the
// device information must end, and every file an asset names must lie on the card.
#include "FuzzSupport.h"
#include "interchange/devices/P2Structure.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

namespace {

const char *const firstClip = "<?xml version=\"1.0\"?><P2Main><ClipContent><ClipName>0001AB</ClipName>"
                              "<GlobalClipID>ID1</GlobalClipID><Duration>25</Duration><Relation><Connection>"
                              "<Top><ClipName>0001AB</ClipName><GlobalClipID>ID1</GlobalClipID></Top>"
                              "<Next><ClipName>0002CD</ClipName><GlobalClipID>ID2</GlobalClipID></Next>"
                              "</Connection></Relation><EssenceList><Video><Codec>DV50_422</Codec>"
                              "<FrameRate>50i</FrameRate></Video><Audio/><Audio/></EssenceList></ClipContent></P2Main>";

struct Card
{
    Card()
    {
        const QDir root(dir.path());
        for (const char *folder : {"CONTENTS/VIDEO", "CONTENTS/AUDIO", "CONTENTS/CLIP", "CONTENTS/ICON"})
            root.mkpath(QString::fromLatin1(folder));
        for (const char *file : {"CONTENTS/VIDEO/0001AB.MXF", "CONTENTS/VIDEO/0002CD.MXF",
                 "CONTENTS/AUDIO/0001AB00.MXF", "CONTENTS/AUDIO/0002CD00.MXF"}) {
            QFile media(root.filePath(QString::fromLatin1(file)));
            media.open(QIODevice::WriteOnly);
        }
        QFile xml(root.filePath(QStringLiteral("CONTENTS/CLIP/0001AB.XML")));
        xml.open(QIODevice::WriteOnly);
        xml.write(firstClip);
    }
    QTemporaryDir dir;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Card card;
    const QDir root(card.dir.path());
    {
        QFile xml(root.filePath(QStringLiteral("CONTENTS/CLIP/0002CD.XML")));
        if (!xml.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        xml.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    // A fresh structure per input: the card's caches are filled on first use.
    const QExplicitlySharedDataPointer<P2Structure> structure(new P2Structure(root));
    const QString base = root.absolutePath() + QLatin1Char('/');
    for (const StructureAssetPtr &asset : structure->assets()) {
        for (const StructureLocation &location : asset->allLocations())
            check(location.absolutePath().startsWith(base));
    }
    const Media::FileDataResult result
        = structure->clipData(root.filePath(QStringLiteral("CONTENTS/VIDEO/0002CD.MXF")));
    check(result.videoTracks.size() <= 1);
    for (const Media::AudioStreamInfo &track : result.audioTracks)
        check(track.containerPos().file().toLocalFile().startsWith(base));
    structure->deviceInfo();
    structure->clipNameForVideoFile(root.filePath(QStringLiteral("CONTENTS/VIDEO/0002CD.MXF")));
    return 0;
}
