// The mapping pass of a CatDV sidecar onto its assets: a file of N clips, each with 20 user
// fields, and N assets matched to their clips by file name, each asset's 20 field mappings read
// through the reader the import makes. Python's xml.etree finding the same values in the same
// bytes is the peer (catdv_etree_mapping.py). Three sizes show how the work grows with the
// number of assets; both sides are timed in real time for the work alone.
#include "interchange/assetio/CatDVXML.h"
#include "interchange/assetio/MetadataReader.h"
#include "interchange/assetio/SidecarReaders.h"
#include "records/metadata/CustomMetaDataFieldData.h"

#include "PeerRatios.h"
#include "PythonPeer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMap>

#include <benchmark/benchmark.h>

namespace {

constexpr int fieldCount = 20;

QByteArray makeDocument(int clips)
{
    QByteArray xml("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CATDV>\n<CLIPS>\n");
    for (int i = 0; i < clips; ++i) {
        xml += QStringLiteral("<CLIP INDEX=\"%1\">\n<NAME>Clip %1</NAME>\n<NOTES>Notes on clip %1</NOTES>\n"
                              "<MEDIAPATH>/Volumes/Media/Clip %1.mov</MEDIAPATH>\n")
                   .arg(i)
                   .toUtf8();
        for (int f = 1; f <= fieldCount; ++f)
            xml += QStringLiteral("<USER%1 ID=\"%1\" name=\"Field %1\">value %2 of clip %3</USER%1>\n")
                       .arg(f)
                       .arg(f * 7 + i)
                       .arg(i)
                       .toUtf8();
        xml += "</CLIP>\n";
    }
    return xml + "</CLIPS>\n</CATDV>\n";
}

const QByteArray &document(int clips)
{
    static QMap<int, QByteArray> documents;
    auto it = documents.find(clips);
    if (it == documents.end())
        it = documents.insert(clips, makeDocument(clips));
    return it.value();
}

Qorm::MetadataMapping fieldMapping()
{
    QList<Qorm::MetadataFieldMapping> fieldMappings;
    for (int f = 1; f <= fieldCount; ++f) {
        Qorm::CustomMetaDataFieldData field;
        field.setName(QStringLiteral("Field %1").arg(f));
        field.setType(QVariant::String);
        Qorm::MetadataFieldMapping mapping;
        mapping.setMatch(QStringLiteral("/CATDV/CLIPS/CLIP/USER%1[@ID=\"%1\"]").arg(f));
        mapping.setCustomField(field);
        fieldMappings << mapping;
    }
    Qorm::MetadataMapping mapping;
    mapping.setBaseFormat(AssetIO::ImportExportCatDVXML);
    mapping.setFieldMappingList(fieldMappings);
    mapping.setUseDefaults(true);
    mapping.setFileNameMatchRule(QStringLiteral("*.xml"));
    return mapping;
}

void BM_CatDVMapping(benchmark::State &state)
{
    const int clips = int(state.range(0));
    const QByteArray &bytes = document(clips);
    const Qorm::MetadataMapping mapping = fieldMapping();
    for (auto _ : state) {
        // One import: one reader and one device for every asset.
        QByteArray data = bytes;
        QBuffer device(&data);
        device.open(QIODevice::ReadOnly);
        const QSharedPointer<AssetIO::MetadataReader> reader = AssetIO::MetadataReader::create(mapping);
        int found = 0;
        for (int i = 0; i < clips; ++i) {
            reader->assetMetaData = AssetIO::AssetMetaData();
            reader->assetMetaData.assetPath = QStringLiteral("/Volumes/Media/Clip %1.mov").arg(i);
            const AssetIO::AssetMetaData record = reader->scan(&device, true);
            found += record.asset.customData().size();
        }
        if (found != clips * fieldCount) {
            state.SkipWithError("unexpected number of values");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * clips);
}
BENCHMARK(BM_CatDVMapping)
    ->ArgName("clips")
    ->Arg(1250)
    ->Arg(2500)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_PythonCatDVMapping(benchmark::State &state)
{
    const int clips = int(state.range(0));
    const QString path = QDir::temp().filePath(QStringLiteral("zuredi-bench-catdvmapping/clips-%1.xml").arg(clips));
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(document(clips)) != document(clips).size()) {
        state.SkipWithError("cannot write the document");
        return;
    }
    file.close();
    for (auto _ : state) {
        const auto answer = Bench::runPythonPeer(state,
            {QStringLiteral(ZUREDI_CATDV_MAPPING_SCRIPT), path, QString::number(clips), QString::number(fieldCount)});
        if (!answer)
            return;
        if (answer->size() != 1 || answer->at(0).toInt() != clips * fieldCount) {
            state.SkipWithError("unexpected Python result");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * clips);
}
BENCHMARK(BM_PythonCatDVMapping)
    ->ArgName("clips")
    ->Arg(1250)
    ->Arg(2500)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    // The time zone as the program sets it at its start (app/zuredi/Startup.cpp).
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QCoreApplication application(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false"));
    // The CatDV importer is the one the import uses to find each asset's clip.
    AssetIO::setSidecarClipReader(AssetIO::ImportExportCatDVXML,
        [](const QByteArray &bytes, const QList<Qorm::CustomMetaDataFieldData> &, QString *error) {
            return AssetIO::CatDV::clipDataFromXML(bytes, error);
        });
    return Bench::runWithPeers(argc, argv,
        {{"BM_CatDVMapping/clips:1250", "BM_PythonCatDVMapping/clips:1250"},
            {"BM_CatDVMapping/clips:2500", "BM_PythonCatDVMapping/clips:2500"},
            {"BM_CatDVMapping/clips:5000", "BM_PythonCatDVMapping/clips:5000"}});
}
