// Feeds fuzzed bytes as a metadata file under the suffixes xml, csv and txt to the import
// entry point, with no mapping and with one mapping of each base format. AAF files go to the
// metadata service for their reading, whose replies the AAF targets fuzz: here an AAF mapping
// stands for none, and the client is a local server's that has no reading, so that nothing
// leaves the machine.
#include "FuzzSupport.h"
#include "LocalMetadataClient.h"
#include "TestHttpServer.h"

#include "interchange/assetio/MetaDataFileImport.h"
#include "interchange/assetio/SidecarReaderRegistration.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/QormAPI.h"

#include <QCoreApplication>

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

namespace {

Qorm::MetadataMapping mappingOf(AssetIO::ImportExportFormat format)
{
    Qorm::MetadataFieldMapping scene;
    scene.setMatch(format == AssetIO::ImportExportFileName ? QStringLiteral("x") : QStringLiteral("scene"));
    scene.setFixedField(Search::SCENE);
    Qorm::MetadataFieldMapping reel;
    reel.setMatch(QStringLiteral("*/?/*"));
    reel.setCustomField(QStringLiteral("Reel"));
    Qorm::MetadataMapping mapping;
    mapping.setBaseFormat(format);
    mapping.setFieldMappingList({scene, reel});
    mapping.setContentMatchRule(QStringLiteral("/"));
    mapping.setUseDefaults(true);
    return mapping;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    static const bool registered = [] {
        AssetIO::registerSidecarReaders();
        // Kept to the end of the process: destroyed after Qt's own globals they would crash.
        static int argc = 1;
        static char name[] = "fuzz_interchange_metadata_import";
        static char *argv[] = {name, nullptr};
        static QCoreApplication *application = new QCoreApplication(argc, argv);
        static TestHttp::Server *server = new TestHttp::Server;
        if (!server->start())
            qFatal("fuzz_interchange_metadata_import: the local server did not start");
        server->route("*", QStringLiteral("/*"), TestHttp::Reply::text(500, "no reading"));
        static LocalMetadataClient *client = new LocalMetadataClient(server->port());
        QormAPI::setClientForTesting(client);
        Q_UNUSED(application)
        return true;
    }();
    Q_UNUSED(registered)
    static const QList<AssetIO::ImportExportFormat> formats = [] {
        QList<AssetIO::ImportExportFormat> all = AssetIO::allImportExportFormatTokens();
        all.removeAll(AssetIO::ImportExportAAF);
        return all;
    }();
    const QByteArray bytes = fuzzBytes(data, size, 0);
    // The first byte picks the mapping: none, or one of each base format.
    const int pick = size > 0 ? data[0] % (formats.size() + 1) : 0;
    QList<Qorm::CustomMetaDataFieldData> fields;
    Qorm::CustomMetaDataFieldData reel;
    reel.setDatabaseColumnName(QStringLiteral("field_1"));
    reel.setName(QStringLiteral("Reel"));
    reel.setType(QVariant::String);
    fields.append(reel);
    for (const char *suffix : {"xml", "csv", "txt"}) {
        const QString path = dir.filePath(QStringLiteral("sidecar.") + QLatin1String(suffix));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(bytes);
        file.close();

        QList<Qorm::MetadataMapping> mappings;
        if (pick > 0)
            mappings.append(mappingOf(formats.at(pick - 1)));
        AssetIO::AssetMetaData held;
        held.assetPath = QStringLiteral("/media/A001.mov");
        QList<AssetIO::AssetMetaData> assets {held};
        QList<Qorm::CustomMetaDataFieldData> listFields = fields;
        const QList<Qorm::MetadataMapping> before = mappings;
        const QString error = AssetIO::importAssetMetaData(
            path, assets, listFields, mappings, &AssetIO::AssetMetaData::matchOnDisplayName);
        if (!error.isEmpty()) {
            // A failure leaves the lists as they were.
            check(assets.size() == 1 && assets.first().assetPath == held.assetPath);
            check(mappings.size() == before.size());
        } else {
            check(!assets.isEmpty());
            check(mappings.size() <= 1);
        }
        if (pick > 0) {
            AssetIO::AssetMetaData one = held;
            QList<Qorm::CustomMetaDataFieldData> oneFields = fields;
            const QString oneError
                = AssetIO::importAssetMetaData(path, one, oneFields, mappingOf(formats.at(pick - 1)));
            if (oneError.isEmpty())
                check(one.assetPath == held.assetPath);
        }
    }
    return 0;
}
