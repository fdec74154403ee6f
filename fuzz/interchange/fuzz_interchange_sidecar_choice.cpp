// Feeds fuzzed sidecar bytes to the choice of import format. The first byte picks the suffix.
// The one pass over the document must answer each element name as a scan for that name alone
// does, and the choice must be the first XML format whose element is found; an element test
// never reads past the bytes. Names the bytes do not spell are not looked for: a plain pass
// over every element must agree.
#include "FuzzSupport.h"

#include "interchange/assetio/MetaDataFileImport.h"
#include "util/documents/XmlUtils.h"

#include <QByteArray>
#include <QStringList>
#include <QXmlStreamReader>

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
    if (choice.format == AssetIO::ImportExportAAF)
        check(path.endsWith(QLatin1String("aaf")));
    static const QStringList names {QStringLiteral("xmeml"), QStringLiteral("CLIP"), QStringLiteral("ALL_INSTANCES"),
        QStringLiteral("EVS_Metadatas"), QStringLiteral("clip")};
    static const AssetIO::ImportExportFormat formats[] = {AssetIO::ImportExportFCPXML, AssetIO::ImportExportCatDVXML,
        AssetIO::ImportExportSportsCodeXML, AssetIO::ImportExportEVSXML, AssetIO::ImportExportQormXML};
    const QVector<bool> held = AssetIO::hasXMLElements(bytes, names);
    check(held.size() == names.size());
    AssetIO::ImportExportFormat expected = AssetIO::ImportExportInvalid;
    for (int i = 0; i < names.size(); ++i) {
        check(held.at(i) == AssetIO::hasXMLElement(bytes, names.at(i)));
        if (held.at(i) && expected == AssetIO::ImportExportInvalid)
            expected = formats[i];
    }
    QVector<bool> plain(names.size(), false);
    QXmlStreamReader reader;
    XmlUtils::addBoundedData(reader, bytes);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement) {
            for (int i = 0; i < names.size(); ++i)
                plain[i] = plain.at(i) || reader.name() == names.at(i);
        }
    }
    check(plain == held);
    if (path.endsWith(QLatin1String("xml"), Qt::CaseInsensitive))
        check(choice.format == expected);
    return 0;
}
