// The MEDIAPRO.XML of an XDCAM EX card, as a card could hold it: a fixed card of three clips in
// their folders whose MEDIAPRO.XML holds the fuzzed bytes. Every clip the lists name must be a file
// of the card's CLPR folder, whatever the addresses say.
#include "FuzzSupport.h"
#include "interchange/devices/XDCamEXStructure.h"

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
        for (const char *clip : {"ABC0001", "ABC0002", "ABC0003"}) {
            const QString name = QString::fromLatin1(clip);
            root.mkpath(QStringLiteral("BPAV/CLPR/") + name);
            QFile media(root.filePath(QStringLiteral("BPAV/CLPR/%1/%1.MP4").arg(name)));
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
    {
        QFile xml(root.filePath(QStringLiteral("BPAV/MEDIAPRO.XML")));
        if (!xml.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        xml.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    const QExplicitlySharedDataPointer<XDCamEXStructure> structure(new XDCamEXStructure(root));
    const QString clips = root.absoluteFilePath(QStringLiteral("BPAV/CLPR")) + QLatin1Char('/');
    const QString onCard = root.absolutePath() + QLatin1Char('/');
    for (const StructureAssetPtr &asset : structure->assets()) {
        // Files the walk met lie on the card; clips the lists make lie in CLPR.
        const bool clip = !dynamic_cast<SingleFileStructureAsset *>(asset.data());
        for (const StructureLocation &location : asset->allLocations()) {
            const QString path = location.absolutePath();
            check(
                location.isNull() || (path.startsWith(clip ? clips : onCard) && !path.contains(QLatin1String("/../"))));
        }
    }
    structure->deviceInfo();
    return 0;
}
