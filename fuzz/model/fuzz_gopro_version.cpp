// A GoPro card's MISC/version.txt, as a card could hold it: a fixed card whose version file holds
// the fuzzed bytes. The device name must come out, begin with the maker's name and agree with the
// name read from the bytes themselves.
#include "FuzzSupport.h"
#include "interchange/devices/DCFStructure.h"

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
        root.mkpath(QStringLiteral("DCIM/100GOPRO"));
        root.mkpath(QStringLiteral("MISC"));
        QFile clip(root.filePath(QStringLiteral("DCIM/100GOPRO/GOPR0001.MP4")));
        clip.open(QIODevice::WriteOnly);
    }
    QTemporaryDir dir;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Card card;
    const QDir root(card.dir.path());
    const QByteArray bytes = fuzzBytes(data, size);
    {
        QFile version(root.filePath(QStringLiteral("MISC/version.txt")));
        if (!version.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        version.write(bytes);
    }
    const QScopedPointer<Structure> structure(GoProDeviceType::instance()->tryTypeForDir(root));
    check(structure && structure->getTypeName() == GoProStructure::typeName());
    const QString name = structure->deviceInfo().name;
    check(name.startsWith(QLatin1String("GoPro")));
    if (bytes.size() <= GoProStructure::MaxVersionFileBytes)
        check(name == GoProStructure::nameFromVersionFile(bytes));
    else
        check(name == QLatin1String("GoPro"));
    check(structure->hasMediaFiles());
    return 0;
}
