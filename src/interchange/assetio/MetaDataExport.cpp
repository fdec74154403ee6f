/*
 * Turns asset records into the bytes of a metadata file and writes them to a device or a path.
 * Both entries build the complete output in memory before opening anything, then write it in a
 * loop until every byte is taken. Inside, failures travel as thrown QString texts, which textOf
 * turns into the returned error.
 */
#include "interchange/assetio/MetaDataExport.h"
#include "LibraryLogging.h"

#include "interchange/assetio/MetaDataImportClasses.h"
#include "util/files/FileUtils.h"

#include <QIODevice>
#include <QSaveFile>
#include <QSharedPointer>

namespace AssetIO {

namespace {

// The export object of the format. The FCP, CatDV, SportsCode, EVS and AAF classes make no
// bytes, so an export in them would truncate the file and report success with nothing written.
QSharedPointer<MetaDataImportBase> createExporter(ImportExportFormat format)
{
    if (format == ImportExportQormXML)
        return QSharedPointer<MetaDataImportBase>(new MetaDataQormXML);
    throw QObject::tr("Format (%1) is not supported.").arg(int(format));
}

QByteArray exportedBytes(const QList<AssetMetaData> &assets, const QList<Qorm::CustomMetaDataFieldData> &customFields,
    ImportExportFormat format)
{
    const QSharedPointer<MetaDataImportBase> exporter = createExporter(format);
    exporter->customFields = customFields;
    return exporter->exportAssets(assets);
}

void writeAll(QIODevice &device, QByteArray bytes)
{
    // A device may take only part of the data: if it accepts 4096 of 10000 bytes, the remaining
    // 5904 are offered in the next round.
    while (!bytes.isEmpty()) {
        const qint64 written = device.write(bytes);
        // A write that takes nothing and reports no error would be tried again for ever.
        if (written <= 0)
            throw QObject::tr("Unable to write all data to specified device");
        bytes.remove(0, int(written));
    }
}

// The throws here carry a QString, which the first handler returns unchanged; an exception of
// another type gets a fixed text, so none leaves the export functions.
template<typename Work>
QString textOf(Work &&work)
{
    try {
        work();
        return QString();
    } catch (const QString &text) {
        return text;
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace

QString exportAssetMetaData(QIODevice *device, const QList<AssetMetaData> &assets,
    const QList<Qorm::CustomMetaDataFieldData> &customFields, ImportExportFormat format)
{
    return textOf([&] {
        // Must come before the open: WriteOnly truncates an existing file, and an unsupported
        // format throws here.
        const QByteArray bytes = exportedBytes(assets, customFields, format);
        if (!device || !device->open(QIODevice::WriteOnly))
            throw QObject::tr("Unable to open device for write");
        writeAll(*device, bytes);
        device->close();
    });
}

QString exportAssetMetaData(const QString &path, const QList<AssetMetaData> &assets,
    const QList<Qorm::CustomMetaDataFieldData> &customFields, ImportExportFormat format)
{
    return textOf([&] {
        const QByteArray bytes = exportedBytes(assets, customFields, format);
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw QObject::tr("Unable to open device for write");
        // Cancelling discards what was written so far, so the target path keeps its old content;
        // the rethrown text then reaches textOf.
        try {
            writeAll(file, bytes);
        } catch (...) {
            file.cancelWriting();
            throw;
        }
        if (!FileUtils::commitWhole(file))
            throw QObject::tr("Unable to write all data to specified device");
    });
}

} // namespace AssetIO
