// Feeds fuzzed bytes to the other mapping readers with fixed mappings: as a sidecar to the own
// XML and CatDV readers, as a media file's path to the path and name readers, as "key=value"
// lines to the key-value map reader and as a transcript to the transcript reader.
#include "FuzzSupport.h"

#include "interchange/assetio/CatDVXML.h"
#include "interchange/assetio/MetaDataImportClasses.h"
#include "interchange/assetio/MetadataFormatXMLReaders.h"
#include "interchange/assetio/MetadataSourceReaders.h"
#include "interchange/assetio/SidecarReaders.h"
#include "records/assets/VideoEssenceData.h"
#include "records/metadata/CustomMetaDataFieldData.h"

#include <QBuffer>

#include <cstdint>

namespace {

// The type is set on the field, not on the mapping, so one rule can be tried as text, number or
// date by changing only the last argument.
Qorm::MetadataFieldMapping customMapping(const QString &rule, const QString &name, QVariant::Type type)
{
    Qorm::CustomMetaDataFieldData field;
    field.setName(name);
    field.setType(type);
    Qorm::MetadataFieldMapping mapping;
    mapping.setMatch(rule);
    mapping.setCustomField(field);
    return mapping;
}

// All readers here share these settings and differ only in base format and field list. The content
// rule "Day" matters beyond this function: the path reader's sidecar check below looks for that
// word in the bytes, so both must change together.
Qorm::MetadataMapping mappingOf(AssetIO::ImportExportFormat format, const QList<Qorm::MetadataFieldMapping> &list)
{
    Qorm::MetadataMapping mapping;
    mapping.setBaseFormat(format);
    mapping.setUseDefaults(true);
    mapping.setContentMatchRule(QStringLiteral("Day"));
    mapping.setFieldMappingList(list);
    return mapping;
}

// Both the path and the name reader take this list, and its size, 4, is their limit on warnings.
// The last rule, "(?", is not a valid regular expression, so a bad rule is met on every input.
QList<Qorm::MetadataFieldMapping> pathMappings()
{
    Qorm::MetadataFieldMapping scene;
    scene.setMatch(QStringLiteral("~/?/*.mov"));
    scene.setFixedField(Search::SCENE);
    return {scene, customMapping(QStringLiteral("*/?/*"), QStringLiteral("day"), QVariant::String),
        customMapping(QStringLiteral("~/?.*"), QStringLiteral("take"), QVariant::Int),
        customMapping(QStringLiteral("(?"), QStringLiteral("broken"), QVariant::String)};
}

// The CatDV reader with every query over the whole file.
class WholeFileCatDVReader : public AssetIO::CachedMetadataCatDVXMLReader
{
public:
    using AssetIO::CachedMetadataCatDVXMLReader::CachedMetadataCatDVXMLReader;
    // The null pointer withholds the clip's own elements from the scan, which leaves it the whole
    // file to query. The result is then compared with that of the unchanged base reader.
    QSharedPointer<ClipNodes> clipNodes(QIODevice *) override { return {}; }
};

// Keeps the bytes and the buffer over them together. QBuffer holds only a pointer to the array, so
// bytes must stay declared before buffer: members are built in declaration order and destroyed in
// reverse.
struct Device
{
    explicit Device(const QByteArray &content)
        : bytes(content)
        , buffer(&bytes)
    {
        buffer.open(QIODevice::ReadOnly);
    }
    QByteArray bytes;
    QBuffer buffer;
};

} // namespace

// Each block below builds its own device and reader, so no read position or cached state passes
// from one to the next. Only the CatDV clip reader registered first is shared, and it stays for
// the whole process.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size, 0);
    // The CatDV importer finds the clips, so the scans below meet the per-clip documents.
    static const bool catdvImporter = [] {
        // Runs on the first input only, and has to come before the first CatDV scan. The lambda
        // ignores the custom field list and passes the error pointer on.
        AssetIO::setSidecarClipReader(AssetIO::ImportExportCatDVXML,
            [](const QByteArray &sidecar, const QList<Qorm::CustomMetaDataFieldData> &, QString *error) {
                return AssetIO::CatDV::clipDataFromXML(sidecar, error);
            });
        return true;
    }();
    Q_UNUSED(catdvImporter)
    {
        // A key is one of a clip path and the INDEX, or none.
        const QString key
            = AssetIO::MetadataCatDVXMLReader::clipLocalKey(QString::fromUtf8(bytes), QStringLiteral("1"));
        check(key.isEmpty() || key.endsWith(QStringLiteral("\n1")));
    }
    {
        Device device(bytes);
        AssetIO::MetadataQormXMLReader reader(mappingOf(AssetIO::ImportExportQormXML,
            {customMapping(QStringLiteral("clip:name"), QStringLiteral("name"), QVariant::String),
                customMapping(QStringLiteral("string(//comments)"), QStringLiteral("comments"), QVariant::String)}));
        // Asking for value(0) gives an empty string when there are no warnings, so a refusal
        // without a warning fails the check instead of reading outside the list.
        const AssetIO::AssetMetaData record = reader.scan(&device.buffer, true);
        // A document refused is told in the record's words too.
        check(reader.refused.isEmpty() || record.warnings.value(0).endsWith(reader.refused));
    }
    {
        Device device(bytes);
        AssetIO::CachedMetadataCatDVXMLReader reader(mappingOf(AssetIO::ImportExportCatDVXML,
            {customMapping(QStringLiteral("/CATDV/CLIPS/CLIP/NOTES"), QStringLiteral("notes"), QVariant::String),
                customMapping(
                    QStringLiteral("/CATDV/CLIPS/CLIP/USER1[@ID=\"1\"]"), QStringLiteral("u1"), QVariant::String)}));
        reader.assetMetaData.assetPath = QStringLiteral("/media/A001.mov");
        const AssetIO::AssetMetaData first = reader.scan(&device.buffer, true);
        // The first scan has moved the read position, so without this seek the second would not
        // start on the same bytes. The reader itself is kept, so the second scan runs with
        // whatever the first left in it.
        device.buffer.seek(0);
        const AssetIO::AssetMetaData second = reader.scan(&device.buffer, true);
        // The repeat may lose at most one warning: 3 in the first scan need at least 2 in the
        // second.
        check(first.warnings.size() <= second.warnings.size() + 1);
        // Read from the clip's elements, the values are those the whole file gives.
        Device sameBytes(bytes);
        // The mapping is taken from the first reader and the path below is the same, so the two
        // scans differ only in where the values come from. A second device keeps the read
        // positions apart.
        WholeFileCatDVReader fileReader(reader.mapping);
        fileReader.assetMetaData.assetPath = QStringLiteral("/media/A001.mov");
        const AssetIO::AssetMetaData byFile = fileReader.scan(&sameBytes.buffer, true);
        // Compared with the first scan, not the second, because this reader is also fresh.
        check(byFile.asset.customData() == first.asset.customData());
        check(byFile.asset.comments() == first.asset.comments());
        check(byFile.warnings == first.warnings);
    }
    {
        Device device(bytes);
        AssetIO::MetadataFilePathReader reader(mappingOf(AssetIO::ImportExportFilePath, pathMappings()));
        const bool sidecar = reader.isSidecar(&device.buffer);
        // The scan below uses the same device without a seek, so isSidecar has to hand it back at
        // the start.
        check(device.buffer.pos() == 0);
        const AssetIO::AssetMetaData record = reader.scan(&device.buffer, true);
        // At most one warning per rule, so 4 here.
        check(record.warnings.size() <= pathMappings().size());
        if (sidecar)
            check(bytes.contains("Day"));
    }
    {
        Device device(bytes);
        AssetIO::MetadataFileNameReader reader(mappingOf(AssetIO::ImportExportFileName, pathMappings()));
        const AssetIO::AssetMetaData record = reader.scan(&device.buffer, true);
        check(record.warnings.size() <= pathMappings().size());
    }
    {
        QMap<QString, QVariant> values;
        for (const QByteArray &line : bytes.split('\n')) {
            const int equals = line.indexOf('=');
            // A line without "=" gives -1 and one with an empty key gives 0, so both are skipped.
            // Only the first "=" divides: "Reel=A=B" stores "A=B" under "Reel". For a repeated key
            // the last line wins.
            if (equals > 0)
                values.insert(QString::fromUtf8(line.left(equals)), QString::fromUtf8(line.mid(equals + 1)));
        }
        AssetIO::MetadataMapReader reader(mappingOf(AssetIO::ImportExportMXFContainer,
            {customMapping(QStringLiteral("Reel"), QStringLiteral("reel"), QVariant::String),
                customMapping(QStringLiteral("ISO"), QStringLiteral("iso"), QVariant::Int),
                customMapping(QStringLiteral("Shot"), QStringLiteral("shot"), QVariant::DateTime)}));
        // Set before the scan so that the check below fails if the scan returns a record with its
        // warnings emptied.
        reader.assetMetaData.warnings = QStringList {QStringLiteral("earlier")};
        const AssetIO::AssetMetaData record = reader.scan(values, true);
        check(!record.warnings.isEmpty());
        check(reader.scannedFieldMappings.size() <= 3);
    }
    {
        Device device(bytes);
        AssetIO::MetadataTranscriptReader reader(mappingOf(AssetIO::ImportExportTranscript, {}));
        const Media::FrameRate rate(25, 1, false);
        Qorm::VideoEssenceData video;
        video.setFrameRate(rate);
        // The clip starts at 10:00:00:00 rather than zero, at the same 25 frames a second as its
        // video, so the reader has a real start time to work with.
        video.setTimecodeStart(Media::Timecode(10, 0, 0, 0, rate));
        reader.assetMetaData.clip.setClipID(1);
        reader.assetMetaData.clip.setVideoEssence({video});
        const AssetIO::AssetMetaData record = reader.scan(&device.buffer, true);
        for (const Qorm::LogEntryData &entry : record.logEntries)
            check(entry.source() == Qorm::LogEntrySourceImport);
    }
    {
        // The import classes over the same bytes, each with one target clip at 25 frames.
        AssetIO::AssetMetaData target;
        target.assetPath = QStringLiteral("/media/A001.mov");
        Qorm::VideoEssenceData video;
        video.setFrameRate(Media::FrameRate(25, 1, false));
        target.clip.setVideoEssence({video});
        // Only the first import takes a mapping; the other three are built without one.
        QList<QSharedPointer<AssetIO::MetaDataImportBase>> imports {
            QSharedPointer<AssetIO::MetaDataImportBase>(new AssetIO::MetaDataMapping(mappingOf(AssetIO::ImportExportXML,
                {customMapping(QStringLiteral("clip:name"), QStringLiteral("name"), QVariant::String)}))),
            QSharedPointer<AssetIO::MetaDataImportBase>(new AssetIO::MetaDataQormXML),
            QSharedPointer<AssetIO::MetaDataImportBase>(new AssetIO::MetaDataSportsCodeXML),
            QSharedPointer<AssetIO::MetaDataImportBase>(new AssetIO::MetaDataEVSXML)};
        for (const auto &import : imports) {
            import->assets = {target};
            QList<AssetIO::AssetMetaData> records;
            // A file an import cannot read fails it with why, as the import entries take it.
            try {
                // Only a thrown QString counts as a refusal. Any other exception type leaves the
                // function and ends the run.
                records = import->parse(bytes);
            } catch (const QString &why) {
                check(!why.isEmpty());
                // One refusal skips just this import; the remaining ones still get the bytes.
                continue;
            }
            // Each record is a copy, so what the two calls change does not reach the list.
            for (AssetIO::AssetMetaData record : records) {
                import->updateCustomFields(record);
                import->checkFrameRates(record);
            }
        }
        // A one-way check: bytes with "clip" in them may still give a null result.
        check(AssetIO::MetaDataQormXML::create(QStringLiteral("xml"), bytes).isNull() || bytes.contains("clip"));
    }
    return 0;
}
