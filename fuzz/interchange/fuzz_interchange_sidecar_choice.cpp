// Feeds fuzzed sidecar bytes to the choice of import format. The first byte picks the suffix.
// A built-in XML format is chosen only when its element is found; an element test never reads
// past the bytes.
#include "FuzzSupport.h"

#include "interchange/assetio/MetaDataFileImport.h"

#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static const char *const suffixes[] = {"xml", "XML", "aaf", "txt"};
    const QString path = QStringLiteral("/cards/A001.") + QLatin1String(suffixes[data[0] % 4]);
    const QByteArray bytes = fuzzBytes(data, size, 1);
    const AssetIO::ImportChoice choice = AssetIO::chooseImport(path, bytes, {});
    check(!choice.byMapping);
    if (choice.format == AssetIO::ImportExportFCPXML)
        check(AssetIO::hasXMLElement(bytes, QStringLiteral("xmeml")));
    if (choice.format == AssetIO::ImportExportQormXML)
        check(AssetIO::hasXMLElement(bytes, QStringLiteral("clip")));
    if (choice.format == AssetIO::ImportExportAAF)
        check(path.endsWith(QLatin1String("aaf")));
    return 0;
}
