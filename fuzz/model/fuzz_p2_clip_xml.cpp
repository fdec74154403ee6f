// The clip XML of a P2 card, as a card could hold it: a fixed card of two chained clips whose
// second clip's XML holds the fuzzed bytes. The walk of the recording, the clip data and the
// device information must end, and every file an asset names must lie on the card. What follows
// a "\0PICTURE\0" in the input is the second clip's icon, named as its XML's ThumbnailFormat
// names it (BMP when that is no suffix): it is read in that format, within the caps of every
// outside picture, and never as SVG.
#include "FuzzSupport.h"
#include "SpelledOutXml.h"
#include "interchange/devices/P2Structure.h"
#include "util/images/UtilImage.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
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

// The icon's suffix as the clip XML names it.
QString iconSuffix(const QByteArray &xml)
{
    static const QRegularExpression format(QStringLiteral("<ThumbnailFormat>([A-Za-z0-9]{1,8})</ThumbnailFormat>"));
    const QRegularExpressionMatch match = format.match(QString::fromLatin1(xml));
    return match.hasMatch() ? match.captured(1) : QStringLiteral("BMP");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Card card;
    const QDir root(card.dir.path());
    const QByteArray input = fuzzBytes(data, size);
    static const QByteArray marker("\0PICTURE\0", 9);
    const int split = input.indexOf(marker);
    const QByteArray xmlBytes = split < 0 ? input : input.left(split);
    {
        QFile xml(root.filePath(QStringLiteral("CONTENTS/CLIP/0002CD.XML")));
        if (!xml.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        xml.write(xmlBytes);
    }
    QDir icons(root.filePath(QStringLiteral("CONTENTS/ICON")));
    for (const QString &name : icons.entryList(QDir::Files))
        icons.remove(name);
    const QString suffix = iconSuffix(xmlBytes);
    if (split >= 0) {
        QFile icon(icons.filePath(QStringLiteral("0002CD.") + suffix));
        if (!icon.open(QIODevice::WriteOnly))
            return 0;
        icon.write(input.mid(split + marker.size()));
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
    const QImage &thumbnail = result.thumbnail;
    check(thumbnail.width() <= UtilImage::MaximumSide && thumbnail.height() <= UtilImage::MaximumSide);
    check(thumbnail.isNull() || !suffix.startsWith(QLatin1String("svg"), Qt::CaseInsensitive));
    // The text of an id is its own, not also that of the ids nested in it: each is read once.
    const QString text = spelledOutXml(xmlBytes);
    if (!text.isNull()) {
        int characters = 0;
        for (const QSet<QString> &ids : {structure->getInternalClipIds(), structure->getExternalClipIds()}) {
            for (const QString &id : ids)
                characters += id.size();
        }
        check(characters <= text.size() + spelledOutXml(firstClip).size());
    }
    structure->deviceInfo();
    structure->clipNameForVideoFile(root.filePath(QStringLiteral("CONTENTS/VIDEO/0002CD.MXF")));
    return 0;
}
