// Feeds fuzzed file bytes to the metadata import dialog's recognition of a file's kind, and the
// file to an import run over one entry's bundle. The first byte picks the suffix and the mapping.
// The kind is taken from the head before any zero byte only; a run never fails to give a text.
#include "FuzzSupport.h"

#include "ui/metadatadialogs/MetaDataDialogUtil.h"
#include "ui/metadatadialogs/MetaDataImport.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static const char *const suffixes[] = {"xml", "XML", "aaf", "txt"};
    static const AssetIO::ImportExportFormat formats[]
        = {AssetIO::ImportExportQormXML, AssetIO::ImportExportFCPXML, AssetIO::ImportExportCatDVXML};
    const QByteArray bytes = fuzzBytes(data, size, 1);

    const AssetIO::ImportExportFormat kind = importFormatOfHead(bytes);
    const int zero = bytes.indexOf('\0');
    if (zero >= 0 && zero < ImportSniffSize)
        check(importFormatOfHead(bytes.left(zero)) == kind);
    check(importFormatOfHead(bytes.left(ImportSniffSize)) == kind);
    if (bytes.isEmpty() || zero == 0)
        check(kind == AssetIO::ImportExportInvalid);

    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("sidecar.") + QLatin1String(suffixes[data[0] % 4]));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return 0;
    file.close();
    const ImportPathKind pathKind = importPathKind(path);
    check(pathKind.exists && pathKind.regular);
    if (path.endsWith(QLatin1String("aaf")))
        check(pathKind.format == AssetIO::ImportExportAAF);
    else
        check(pathKind.format == kind);

    // The AAF reading asks the metadata service; the other formats are read here.
    if (path.endsWith(QLatin1String("aaf")))
        return 0;
    AssetIO::MetaDataImport::Job job;
    job.path = path;
    job.mapping.setBaseFormat(formats[(data[0] / 4) % 3]);
    job.mapping.setName(QStringLiteral("fuzzed"));
    job.mapping.setUseDefaults(true);
    AssetIO::AssetMetaData bundle;
    bundle.clip.metaData().setClipName(QStringLiteral("A001"));
    job.bundles << bundle;
    if (data[0] & 0x80)
        job.bundles << AssetIO::AssetMetaData();
    job.assetFieldNames << qMakePair(QStringLiteral("reporter"), QStringLiteral("Reporter"));
    const QSharedPointer<AssetIO::MetaDataImportDefault> import = AssetIO::MetaDataImport::run(job);
    check(import && !import->resultText().isEmpty());
    check(import->origins.size() == import->assets.size());
    return 0;
}
