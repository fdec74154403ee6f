// Every record kind reads back its own JSON unchanged: the full form of a filled record (the
// fixtures the records' own tests check their writers against) read into a new record and
// written again gives the same JSON, key by key.
#include "GoldenJson.h"
#include "MessageCapture.h"
#include "PinnedTimeZone.h"

#include "records/assets/AssetCollectionData.h"
#include "records/assets/AssetData.h"
#include "records/assets/AudioEssenceData.h"
#include "records/assets/BackupLocationData.h"
#include "records/assets/CaptureData.h"
#include "records/assets/ClipData.h"
#include "records/assets/ClipMetaData.h"
#include "records/assets/DataEssenceData.h"
#include "records/assets/FileData.h"
#include "records/assets/ImageEssenceData.h"
#include "records/assets/LocationData.h"
#include "records/assets/SharedResourceData.h"
#include "records/assets/VideoEssenceData.h"
#include "records/base/Property.h"
#include "records/base/SiteData.h"
#include "records/base/VendorData.h"
#include "records/ingest/ChannelData.h"
#include "records/ingest/CodecData.h"
#include "records/ingest/SourceData.h"
#include "records/ingest/SubClipData.h"
#include "records/logentries/LogEntryCommentThreadData.h"
#include "records/logentries/LogEntryData.h"
#include "records/logentries/Marker.h"
#include "records/mediaspaces/ArchiveCredentials.h"
#include "records/mediaspaces/AwsRecords.h"
#include "records/mediaspaces/MediaSpaceData.h"
#include "records/mediaspaces/ObjectStorageCredentials.h"
#include "records/mediaspaces/SMBCredentials.h"
#include "records/mediaspaces/VelmorantCredentials.h"
#include "records/metadata/CustomMetaDataConfigurationData.h"
#include "records/metadata/CustomMetaDataFieldData.h"
#include "records/metadata/CustomMetaDataFieldValuesData.h"
#include "records/metadata/CustomMetaDataUIGroupData.h"
#include "records/projects/FolderData.h"
#include "records/projects/ProjectClipEntryData.h"
#include "records/projects/ProjectData.h"
#include "records/projects/ProjectEntryData.h"
#include "records/projects/SequenceData.h"
#include "records/projects/SequenceEntryData.h"
#include "records/projects/SequenceMarkerData.h"
#include "records/proxies/ProxyData.h"
#include "records/proxies/ProxyLinkData.h"
#include "records/storage/BasicJob.h"
#include "records/storage/BitBucket.h"
#include "records/storage/ConnectTestResult.h"
#include "records/storage/EndPointData.h"
#include "records/transcripts/TranscriptionData.h"
#include "records/transcripts/TranscriptionSpeakerData.h"
#include "records/transcripts/TranscriptionWordData.h"
#include "records/users/UserAndGroupData.h"
#include "records/users/UserDataPatch.h"
#include "util/json/JSON.h"

#include <QJsonObject>
#include <QTest>

#include <functional>

namespace {

// Reads the JSON into a new record and writes its full form.
using RoundTrip = std::function<QVariant(const QVariant &)>;

// This overload takes part only for records whose toJSON accepts an argument: the trailing
// decltype drops it from overload resolution otherwise, without a compile error. The unused int
// parameter ranks the two overloads. The caller passes a literal 0, which matches int exactly, so
// this one wins over the long overload whenever both are possible.
template<typename Record>
auto fullForm(const Record &record, int) -> decltype(record.toJSON(0))
{
    return record.toJSON(0);
}

// The fallback for records whose toJSON takes no argument. Passing 0 as a long needs a conversion,
// so this overload is chosen just when the one above has dropped out. With the same parameter type
// on both, a record whose toJSON works either way would make the call ambiguous.
template<typename Record>
QVariant fullForm(const Record &record, long)
{
    return record.toJSON();
}

// Builds the reader and writer for one record type, which must be default constructible and have a
// fromJSON that can be called with the JSON alone. Records that are read with more arguments get
// their own lambda in the rows below.
template<typename Record>
RoundTrip through()
{
    return [](const QVariant &json) {
        // A new record for each call, so the second pass of the test cannot lean on values left by
        // the first. What fromJSON returns is not looked at: a record that refuses its input shows
        // up as a difference in the JSON written from it.
        Record record;
        record.fromJSON(json);
        return QVariant(fullForm(record, 0));
    };
}

} // namespace

// Needed before RoundTrip can be a column type and be fetched again, since test data travels
// through the meta-type system. It has to stand at global scope, outside the unnamed namespace,
// because it specialises a Qt template.
Q_DECLARE_METATYPE(RoundTrip)

class TestRecordRoundTrips : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs the two slots by name: the one ending in _data fills the table first, then the
    // other runs once for each row.
    void fullFormReadsBack_data();
    void fullFormReadsBack();
};

void TestRecordRoundTrips::fullFormReadsBack_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<RoundTrip>("roundTrip");

    // The fixture's short name does two jobs: it is the row's name, so a failure tells which file
    // it concerns, and it becomes the path. For example, "base/golden/site-full" loads
    // "records/base/golden/site-full.json".
    const auto row = [](const char *fixture, const RoundTrip &roundTrip) {
        QTest::newRow(fixture) << QStringLiteral("records/%1.json").arg(QLatin1String(fixture)) << roundTrip;
    };
    using namespace Qorm;

    // Some types have two rows, a "-full" and a "-new" fixture. Both go through the same reader
    // and writer, so the type has to give back the JSON of either state.
    row("assets/golden/asset-full", through<AssetData>());
    row("assets/golden/asset-new", through<AssetData>());
    row("assets/golden/audioessence-full", through<AudioEssenceData>());
    row("assets/golden/backup-full", through<BackupLocationData>());
    row("assets/golden/capture-full", through<CaptureData>());
    row("assets/golden/clip-full", through<ClipData>());
    row("assets/golden/clip-new", through<ClipData>());
    row("assets/golden/clipmetadata-full", through<ClipMetaData>());
    row("assets/golden/collection-full", through<AssetCollectionData>());
    row("assets/golden/dataessence-full", through<DataEssenceData>());
    row("assets/golden/event-full", through<AssetEventData>());
    row("assets/golden/file-full", through<FileData>());
    row("assets/golden/file-new", through<FileData>());
    row("assets/golden/imageessence-full", through<ImageEssenceData>());
    row("assets/golden/location-full", through<LocationData>());
    row("assets/golden/sharedresource-full", through<SharedResourceData>());
    row("assets/golden/videoessence-full", through<VideoEssenceData>());

    row("base/golden/property-full", through<Property>());
    row("base/golden/site-full", through<SiteData>());
    row("base/golden/site-new", through<SiteData>());
    row("base/golden/vendordata-full", through<VendorData>());

    row("ingest/golden/channel-extended-full", through<ChannelDataExtended>());
    // CodecData is read here with an error string as second argument, which through() does not
    // pass. The string is dropped, so a failed read is seen by comparing the JSON. SourceData
    // below has the same shape.
    row("ingest/golden/codec-full", [](const QVariant &json) {
        CodecData codec;
        QString error;
        codec.fromJSON(json, error);
        return codec.toJSON();
    });
    row("ingest/golden/source-full", [](const QVariant &json) {
        SourceData source;
        QString error;
        source.fromJSON(json, error);
        return source.toJSON();
    });
    row("ingest/golden/subclip-full", through<SubClipData>());

    row("logentries/golden/comment-full", through<LogEntryCommentThreadData>());
    row("logentries/golden/logentry-full", through<LogEntryData>());
    row("logentries/golden/marker-full", through<OldCaptureMarker>());

    row("mediaspaces/golden/archiware-full", through<ArchiwareCredentials>());
    row("mediaspaces/golden/azuresmb-full", through<AzureSMBCredentials>());
    row("mediaspaces/golden/backblaze-full", through<BackBlazeCredentials>());
    row("mediaspaces/golden/blackpearl-full", through<BlackPearlCredentials>());
    row("mediaspaces/golden/bucket-full", through<Aws::Bucket>());
    row("mediaspaces/golden/flashnet-full", through<FlashNetCredentials>());
    // The vendor is an argument of both reading and writing here. The row passes VendorNone to
    // each, so that both halves work for the same vendor.
    row("mediaspaces/golden/generics3-full", [](const QVariant &json) {
        GenericS3Credentials credentials;
        credentials.fromJSON(json, VendorNone);
        return credentials.toJSON(VendorNone, 0);
    });
    row("mediaspaces/golden/genericsan-full", through<GenericSANCredentials>());
    row("mediaspaces/golden/harmonic-full", through<HarmonicMediaGridCredentials>());
    row("mediaspaces/golden/isis-full", through<IsisCredentials>());
    row("mediaspaces/golden/massstore-full", through<MassStoreCredentials>());
    row("mediaspaces/golden/nfs-full", through<NFSCredentials>());
    row("mediaspaces/golden/objectmatrix-full", through<ObjectMatrixCredentials>());
    row("mediaspaces/golden/sdna-full", through<SdnaCredentials>());
    row("mediaspaces/golden/smb-full", through<SMBCredentials>());
    row("mediaspaces/golden/storiqone-full", through<StorIQOneCredentials>());
    row("mediaspaces/golden/vault-full", through<Aws::Vault>());
    row("mediaspaces/golden/velmorant-full", through<VelmorantCredentials>());
    row("mediaspaces/golden/xendata-full", through<XenDataCredentials>());
    row("mediaspaces/golden/mediaspace-full", through<MediaSpaceData>());

    row("metadata/golden/allowed-values-full", through<CustomMetaDataFieldValuesData>());
    row("metadata/golden/field-full", through<CustomMetaDataFieldData>());
    row("metadata/golden/template-full", through<CustomMetaDataConfigurationData>());
    row("metadata/golden/ui-group-full", through<CustomMetaDataUIGroupData>());

    row("projects/golden/folder-full", through<FolderData>());
    row("projects/golden/project-full", through<ProjectData>());
    row("projects/golden/project-new", through<ProjectData>());
    row("projects/golden/projectclip-full", through<ProjectClipEntryData>());
    row("projects/golden/projectentry-full", through<ProjectEntryData>());
    row("projects/golden/sequence-full", through<SequenceData>());
    row("projects/golden/sequence-new", through<SequenceData>());
    row("projects/golden/sequenceentry-full", through<SequenceEntryData>());
    row("projects/golden/sequencemarker-full", through<SequenceMarkerData>());

    row("proxies/golden/clipproxylink-full", through<ClipProxyLinkData>());
    row("proxies/golden/proxydata-custom", through<ProxyData>());
    row("proxies/golden/proxylink-full", through<ProxyLinkData>());

    row("storage/golden/basicjob-full", through<BasicJob>());
    row("storage/golden/bucketandsite-full", through<Velmorant::BitBucketAndSite>());
    row("storage/golden/connecttest-full", through<Transfer::ConnectTestResult>());
    row("storage/golden/endpoint-full", through<EndPointData>());
    row("storage/golden/objectstoragebucket-full", through<Velmorant::ObjectStorageBucket>());

    row("transcripts/golden/speaker-full", through<TranscriptionSpeakerData>());
    row("transcripts/golden/transcript-default", through<TranscriptionData>());
    row("transcripts/golden/word-default", through<TranscriptionWordData>());

    row("users/golden/group-full", through<UserGroupData>());
    // The word "patch" in a fixture name has an effect: the test takes the "unknown" application
    // out of such fixtures before it uses them. This row and "userpatch-full" are the ones it
    // applies to; a new row with "patch" in its name would get the same treatment.
    row("users/golden/patch-full", through<UserOrGroupDataPatch>());
    row("users/golden/user-full", through<UserData>());
    row("users/golden/userpatch-full", through<UserDataPatch>());
}

// Loads one fixture, passes it through the record twice and compares both results with the
// fixture. The pinned zone is set before the fixture is loaded and lasts to the end of the
// function, so both passes run in it. In "ZUR-1" the sign follows the POSIX rule, where the offset
// is what is added to local time to reach UTC: -1 is east, and 13:00 there is 12:00 UTC.
void TestRecordRoundTrips::fullFormReadsBack()
{
    QFETCH(QString, fixture);
    QFETCH(RoundTrip, roundTrip);
    // The fixtures' times are written in UTC from a zone an hour east.
    const PinnedTimeZone oneHourEast("ZUR-1");
    QString error;
    QJsonValue written = GoldenJson::load(fixture, &error);
    // Stops here on a fixture that could not be loaded, with the loader's own message, before its
    // content is used as input and as expectation.
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // A patch's fixture also switches a bit that names no application ("unknown"): that one
    // cannot be read back, by design.
    if (fixture.contains(QLatin1String("patch"))) {
        // QJsonObject is a value type, so toObject() gives copies. The key is removed from the
        // inner copy, which then has to be put back into the outer one, and that one into written;
        // leaving out either step would leave the fixture as it was. Since written is both the
        // input and the expected result, the key is gone from both.
        QJsonObject patch = written.toObject();
        QJsonObject applications = patch.value(QStringLiteral("applications")).toObject();
        applications.remove(QStringLiteral("unknown"));
        patch.insert(QStringLiteral("applications"), applications);
        written = patch;
    }
    MessageCapture capture;
    // The detour through JSON text gives the record the variant types that the project's parser
    // makes, rather than those of QJsonValue::toVariant(), which can differ for numbers.
    const QVariant json = JSON::JSONToVariant(JSON::VariantToJSON(written.toVariant()));
    // The first pass. The second one below feeds this output back in as text and compares it with
    // the fixture again, not with the first result, so a value that shifts a little with each
    // reading is caught as well.
    QCOMPARE_JSON(roundTrip(json), written);
    // Once more from what it wrote: nothing drifts.
    QCOMPARE_JSON(roundTrip(JSON::JSONToVariant(JSON::VariantToJSON(roundTrip(json)))), written);
}

// The records need no window system, so the generated main() makes a QCoreApplication. The moc
// file is included after it because the class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestRecordRoundTrips)
#include "tst_recordroundtrips.moc"
