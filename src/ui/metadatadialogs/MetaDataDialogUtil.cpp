/*
 * Answers small questions about asset entries, metadata mappings and import paths. importPathKind
 * goes from the cheap tests to the costly one and hands the head of a regular file to
 * importFormatOfHead, so a file is opened only when its suffix has not settled the matter.
 */
#include "ui/metadatadialogs/MetaDataDialogUtil.h"

#include "model/entries/AssetEntry.h"

#include <QFile>
#include <QFileInfo>

bool areAllClips(const QList<AssetEntry> &entries)
{
    for (const AssetEntry &entry : entries) {
        if (!entry.hasValidClip())
            return false;
    }
    return true;
}

bool haveMappingFormat(const QList<Qorm::MetadataMapping> &mappings, const AssetIO::ImportExportFormat &format)
{
    for (const Qorm::MetadataMapping &mapping : mappings) {
        if (mapping.baseFormat() == format)
            return true;
    }
    return false;
}

AssetIO::ImportExportFormat importFormatOfHead(const QByteArray &head)
{
    QByteArray bytes = head.left(ImportSniffSize);
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    if (bytes.isEmpty())
        return AssetIO::ImportExportInvalid;
    const QString text = QString::fromUtf8(bytes).toLower();
    if (text.contains(QLatin1String("squarebox")) || text.contains(QLatin1String("catdv")))
        return AssetIO::ImportExportCatDVXML;
    if (text.contains(QLatin1String("xmeml")))
        return AssetIO::ImportExportFCPXML;
    if (text.contains(QLatin1String("evs_metadata")))
        return AssetIO::ImportExportEVSXML;
    if (text.contains(QLatin1String("all_instances")))
        return AssetIO::ImportExportSportsCodeXML;
    if (text.contains(QLatin1String("<qorm")))
        return AssetIO::ImportExportQormXML;
    return AssetIO::ImportExportInvalid;
}

ImportPathKind importPathKind(const QString &path)
{
    ImportPathKind kind;
    if (path.isEmpty())
        return kind;
    const QFileInfo info(path);
    kind.exists = info.exists();
    if (!kind.exists)
        return kind;
    kind.regular = info.isFile();
    // Asked before the test for a regular file, so a folder named "show.aaf" comes back as AAF
    // with regular still false.
    if (info.suffix().toLower() == QLatin1String("aaf")) {
        kind.format = AssetIO::ImportExportAAF;
        return kind;
    }
    if (!kind.regular)
        return kind;
    QFile file(path);
    // A file that cannot be opened keeps ImportExportInvalid, the same answer as one whose head is
    // not recognised.
    if (file.open(QIODevice::ReadOnly))
        kind.format = importFormatOfHead(file.read(ImportSniffSize));
    return kind;
}
