#include "interchange/assetio/MetadataFormatXMLReaders.h"
#include "LibraryLogging.h"

#include "interchange/assetio/MappingValues.h"
#include "interchange/assetio/QormXMLAssets.h"
#include "interchange/assetio/SidecarReaders.h"

#include <QFileInfo>

namespace AssetIO {

namespace {

QList<AssetMetaData> recordsOf(const QList<ClipExport> &clips)
{
    QList<AssetMetaData> records;
    for (const ClipExport &clip : clips)
        records.append(AssetMetaData(clip));
    return records;
}

QList<AssetMetaData> recordsOf(const QList<Qorm::AssetData> &assets)
{
    QList<AssetMetaData> records;
    for (const Qorm::AssetData &asset : assets) {
        AssetMetaData record;
        record.asset = asset;
        records.append(record);
    }
    return records;
}

QList<ClipExport> clipsByImporter(ImportExportFormat format, const QByteArray &bytes)
{
    const SidecarClipReader reader = sidecarClipReader(format);
    if (!reader) {
        qCDebug(lcLibrary) << "no sidecar importer for" << stringFromImportExportFormat(format);
        return {};
    }
    return reader(bytes, {});
}

// The text of an XQuery string literal in double quotes that holds the text.
QString stringLiteralContent(QString text)
{
    text.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return text;
}

} // namespace

AssetMetaData MetadataQormXMLReader::scan(QIODevice *device, bool strict)
{
    if (!device)
        return AssetMetaData();
    const QByteArray bytes = device->readAll();
    AssetMetaData found;
    QList<AssetMetaData> records = recordsOf(clipDataFromXML(bytes));
    if (records.size() > 1)
        qCDebug(lcLibrary) << "MetadataQormXMLReader: more than 1 clip in the XML";
    if (records.isEmpty()) {
        records = recordsOf(imageFromXML(bytes));
        if (records.size() > 1)
            qCDebug(lcLibrary) << "MetadataQormXMLReader: more than 1 image in the XML";
    }
    if (records.isEmpty()) {
        records = recordsOf(fileFromXML(bytes));
        if (records.size() > 1)
            qCDebug(lcLibrary) << "MetadataQormXMLReader: more than 1 file in the XML";
    }
    if (!records.isEmpty())
        found = records.constFirst();
    copyFieldsNotInMapping(assetMetaData, found, mapping);
    return scanFieldMappings(device, strict, assetMetaData, mapping);
}

AssetMetaData MetadataFCP7XMLReader::scan(QIODevice *device, bool strict)
{
    if (!device)
        return AssetMetaData();
    const QList<AssetMetaData> records = recordsOf(clipsByImporter(ImportExportFCPXML, device->readAll()));
    if (records.size() > 1)
        qCDebug(lcLibrary) << "MetadataFCP7XMLReader: more than 1 clip in the XML";
    copyFieldsNotInMapping(assetMetaData, records.isEmpty() ? AssetMetaData() : records.constFirst(), mapping);
    return scanFieldMappings(device, strict, assetMetaData, mapping);
}

AssetMetaData MetadataEVSXMLReader::scan(QIODevice *device, bool strict)
{
    if (!device)
        return AssetMetaData();
    const QList<AssetMetaData> records = recordsOf(clipsByImporter(ImportExportEVSXML, device->readAll()));
    copyFieldsNotInMapping(assetMetaData, records.isEmpty() ? AssetMetaData() : records.constFirst(), mapping);
    return scanFieldMappings(device, strict, assetMetaData, mapping);
}

AssetMetaData MetadataSportsCodeXMLReader::scan(QIODevice *device, bool strict)
{
    if (!device)
        return AssetMetaData();
    const QByteArray bytes = device->readAll();
    const SidecarLogEntryReader reader = sidecarLogEntryReader(ImportExportSportsCodeXML);
    if (!reader)
        qCDebug(lcLibrary) << "no sidecar importer for SportsCode XML";
    assetMetaData.logEntries = reader ? reader(bytes, Media::FrameRate(100, 1, false)) : QList<Qorm::LogEntryData>();
    return scanFieldMappings(device, strict, assetMetaData, mapping);
}

AssetMetaData MetadataCatDVXMLReader::scan(QIODevice *device, bool strict)
{
    qCDebug(lcLibrary) << "MetadataCatDVXMLReader::scan";
    if (!device)
        return AssetMetaData();
    const QList<AssetMetaData> clips = clipList(device);
    AssetMetaData match = findMatch(clips, assetMetaData);
    if (match.isNull() && clips.size() >= 2) {
        qCWarning(lcLibrary) << "Clip:" << assetMetaData.displayName() << "not found in" << mapping.fileNameMatchRule()
                             << "Skipping metadata extraction for this clip.";
        return AssetMetaData();
    }
    Qorm::MetadataMapping narrowed = mapping;
    QMap<QString, QVariant> custom = match.clip.assetData().customData();
    const QString index = custom.value(QStringLiteral("CLIPINDEX")).toString();
    if (!index.isEmpty()) {
        applyClipIndex(index, narrowed);
        custom.remove(QStringLiteral("CLIPINDEX"));
        match.clip.assetData().setCustomData(custom);
    }
    copyFieldsNotInMapping(assetMetaData, match, narrowed);
    return scanFieldMappings(device, strict, assetMetaData, narrowed);
}

QList<AssetMetaData> MetadataCatDVXMLReader::clipList(QIODevice *device)
{
    if (!device)
        return {};
    return recordsOf(clipsByImporter(ImportExportCatDVXML, device->readAll()));
}

AssetMetaData MetadataCatDVXMLReader::findMatch(const QList<AssetMetaData> &clips, const AssetMetaData &asset)
{
    const QString baseName = QFileInfo(asset.primaryFilePath()).completeBaseName();
    const QString clipName = asset.clip.metaData().clipName();
    if (baseName.isEmpty() && clipName.isEmpty())
        qCWarning(lcLibrary) << "no filename or clipname to match on" << asset.primaryFilePath();
    // One import matches every asset against the same clip list: the clips are indexed by name
    // once (the first clip of each name), and each asset is two look-ups rather than a walk.
    const bool sameList = !clips.isEmpty() && m_indexedClips.size() == clips.size()
        && &m_indexedClips.constFirst() == &clips.constFirst();
    if (!sameList) {
        m_indexedClips = clips;
        m_clipsByName.clear();
        for (int i = 0; i < clips.size(); ++i) {
            const QString name = clips.at(i).clip.metaData().clipName();
            if (name.isEmpty())
                qCWarning(lcLibrary) << "no clip name for asset" << clips.at(i).displayName();
            if (!m_clipsByName.contains(name))
                m_clipsByName.insert(name, i);
        }
    }
    // The first clip that passes either test wins; at that clip the file name is tested first.
    const int byFileName = m_clipsByName.value(baseName, -1);
    const int byClipName = m_clipsByName.value(clipName, -1);
    if (byFileName >= 0 && (byClipName < 0 || byFileName <= byClipName)) {
        qCDebug(lcLibrary) << "matched (filename) " << clips.at(byFileName).clip.metaData().clipName() << baseName;
        return clips.at(byFileName);
    }
    if (byClipName >= 0) {
        qCDebug(lcLibrary) << "matched (clipname) " << clips.at(byClipName).clip.metaData().clipName() << clipName;
        return clips.at(byClipName);
    }
    qCDebug(lcLibrary) << "MetadataCatDVXMLReader::findMatch unable to find match for" << assetMetaData.displayName();
    return AssetMetaData();
}

void MetadataCatDVXMLReader::applyClipIndex(const QString &index, Qorm::MetadataMapping &mapping)
{
    QList<Qorm::MetadataFieldMapping> fieldMappings = mapping.fieldMappingList();
    const QString narrowedClip = QStringLiteral("/CLIP[@INDEX=\"%1\"]/").arg(stringLiteralContent(index));
    for (Qorm::MetadataFieldMapping &fieldMapping : fieldMappings) {
        QString match = fieldMapping.match();
        match.replace(QStringLiteral("/CLIP/"), narrowedClip);
        fieldMapping.setMatch(match);
    }
    mapping.setFieldMappingList(fieldMappings);
}

QList<AssetMetaData> CachedMetadataCatDVXMLReader::clipList(QIODevice *device)
{
    if (device != cachedClipListDevice) {
        cachedClipList = MetadataCatDVXMLReader::clipList(device);
        cachedClipListDevice = device;
    }
    return cachedClipList;
}

} // namespace AssetIO
