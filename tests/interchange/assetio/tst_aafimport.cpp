/*
 * Runs the AAF importer against a local metadata service and hand-filled lookup tables, and checks
 * which database clips, markers and log entries come out. A test fills the tables leading from mob
 * id, tape mob id or file name to file ids, and from file id to clip id. It then makes a reading
 * from JSON, or lets the service return one, and passes it to an importer whose client talks to
 * the service's port. Matched clips are fetched from the service, take name and metadata from the
 * AAF, and have positions converted to their own frame rate. The tables are refilled before every
 * test function and data row.
 */
#include "LocalServices.h"
#include "MessageCapture.h"
#include "TestFilesService.h"
#include "TestMetadataService.h"

#include "interchange/assetio/AAFImport.h"
#include "records/aafimport/AafQormData.h"
#include "records/assets/ClipData.h"
#include "records/assets/VideoEssenceData.h"
#include "records/metadata/CustomMetaDataFieldData.h"
#include "services/metadata/JSONClient.h"
#include "util/json/JSON.h"
#include "util/resourcefiles/ResourceLocation.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QtTest>

#include <memory>

using AssetIO::ClipExport;
using AssetIO::AAF::AAFImporter;
using AssetIO::AAF::AAFLookups;
using TestHttp::Reply;

namespace {

using Client = TestMetadata::StandInClient;

// Goes through the same fromJSON that fills a reading from a variant map, so tests can state their
// input as JSON text. The caller owns the result and has to keep it alive while the importer works
// on its clips.
std::unique_ptr<AafImport::AafQormData> reading(const QByteArray &json)
{
    auto data = std::make_unique<AafImport::AafQormData>();
    data->fromJSON(JSON::JSONToVariant(json).toMap());
    return data;
}

// A file that cannot be opened gives an empty array, not a failure at this point.
QByteArray cannedReading(const QString &name)
{
    QFile file(QStringLiteral(ZUREDI_AAF_READINGS "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One AAF clip with the mob ids m1 / s1, the locator (none: no tracks) and the metadata.
QByteArray oneClip(const QString &locator = QStringLiteral("/Volumes/Media/A001.mov"),
    const QVariantMap &metadata = QVariantMap(), const QString &name = QStringLiteral("from aaf"))
{
    QVariantMap clip {{"mobid", "m1"}, {"sourcemobid", "s1"}, {"name", name}, {"metadata", metadata}};
    // Null and empty differ here. A null locator leaves out the tracks altogether, while an empty
    // one still makes a track, with a single empty string in its locator list.
    if (!locator.isNull())
        clip.insert("tracks", QVariantList {QVariantMap {{"locators", QStringList {locator}}}});
    return JSON::VariantToJSON(QVariantMap {{"editrate", "25/1"}, {"clips", QVariantList {clip}}});
}

// Gives the clip ids asked of the service, in request order and with repeats kept, so a test can
// check both which clips were fetched and how often. The prefix "/clips/" is 7 characters long:
// "/clips/7?x=1" is cut to "7?x=1", then to "7" at the question mark.
QList<int> requestedClips(const QList<TestHttp::Request> &requests)
{
    QList<int> ids;
    for (const TestHttp::Request &request : requests) {
        if (request.method == "GET" && request.path.startsWith(QLatin1String("/clips/")))
            ids.append(request.path.mid(7).section(QLatin1Char('?'), 0, 0).toInt());
    }
    return ids;
}

} // namespace

// Lets a Reply be a column of a test table and be read back with QFETCH. The macro specialises a
// Qt template, so it has to stand outside any namespace.
Q_DECLARE_METATYPE(TestHttp::Reply)

class TestAafImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void clipMatching_data();
    void clipMatching();
    void twoAafClipsOnOneClip();
    void markerPositions_data();
    void markerPositions();
    void markersListedUnderTheSourceMobId();
    void subClipExtents_data();
    void subClipExtents();
    // Qt Test runs the slots in the order declared here. subClipExtents checks that no thumbnail
    // was requested from m_files, which init does not reset, so this test, which does ask for one,
    // has to stay after it.
    void subClipsTakeTheClipThumbnail();
    void metadataKeys();
    void emptyMetadataKeepsCustomValues();
    void clipNameRules_data();
    void clipNameRules();
    void clipsOfATapeSource();
    void withoutClient();
    void readingThroughTheService();
    void readingsThatMatchNothing_data();
    void readingsThatMatchNothing();
    void nullReading();
    void localImporter();
    void keyToField_data();
    void keyToField();

private:
    AAFLookups lookups();
    // A clip of the service starting at 10:00:00:00 at the rate, on capture 40 + id.
    void putClip(int id, const Media::FrameRate &rate = Media::FrameRate(25, 1, false),
        const QVariantMap &custom = QVariantMap(), const QString &thumbnailId = QString());
    void putField(int id, const QString &name, QVariant::Type type);

    TestMetadataService m_service;
    TestFilesService m_files;
    // Mob id to file ids. The order of the ids matters, as the importer takes the first file of a
    // mob id link.
    QMap<QString, QList<int>> m_mobFiles;
    QMap<QString, QList<int>> m_tapeFiles;
    QMap<QString, QList<int>> m_nameFiles;
    // File id to clip id. A file missing from this table counts as belonging to no clip.
    QMap<int, int> m_fileClips;
    // The file names the importer looked up, in order. An empty list proves that the search never
    // got as far as the name.
    QStringList m_namesAsked;
};

// The functions capture this and read the tables when called, not when built, so later changes to
// the tables still count. They must not outlive the test object. An unknown mob id or name gives
// an empty list, and an unknown file gives -1 as its clip.
AAFLookups TestAafImport::lookups()
{
    AAFLookups lookups;
    lookups.filesOfMobId = [this](const QString &mobId) { return m_mobFiles.value(mobId); };
    lookups.filesOfTapeMobId = [this](const QString &mobId) { return m_tapeFiles.value(mobId); };
    lookups.filesOfName = [this](const QString &name) {
        m_namesAsked.append(name);
        return m_nameFiles.value(name);
    };
    lookups.clipOfFile = [this](int fileId) { return m_fileClips.value(fileId, -1); };
    return lookups;
}

// Builds the record with the real data classes and stores their JSON, so the importer reads it
// back in the form those classes write. The name "database 7" differs from the names used in the
// readings, which shows whether the AAF's name replaced it.
void TestAafImport::putClip(int id, const Media::FrameRate &rate, const QVariantMap &custom, const QString &thumbnailId)
{
    Qorm::ClipData clip;
    clip.setClipID(id);
    clip.metaData().setClipName(QStringLiteral("database %1").arg(id));
    // The capture id differs from the clip id on purpose: markers and log entries of clip 7 must
    // carry 47, so a mix-up of the two ids shows.
    clip.capture().setCaptureID(40 + id);
    Qorm::VideoEssenceData video;
    video.setFrameRate(rate);
    // The start uses the clip's own rate, since the importer's timecodes are counted in frames
    // from here.
    video.setTimecodeStart(Media::Timecode(10, 0, 0, 0, rate));
    clip.setVideoEssence({video});
    clip.assetData().setCustomData(custom);
    QVariantMap json = clip.toJSON(0).toMap();
    if (!thumbnailId.isEmpty()) {
        // toMap returns a copy, so the changed asset map has to be inserted into the record again
        // for the thumbnail id to take effect.
        QVariantMap asset = json.value("asset").toMap();
        asset.insert("thumbnail", thumbnailId);
        json.insert("asset", asset);
    }
    m_service.put(QStringLiteral("clips"), id, json);
}

// Adds a custom field definition. The importer finds it by name, and the type decides which values
// it accepts. The column name is derived from the id, field_1 for id 1, so it never equals the
// field's name.
void TestAafImport::putField(int id, const QString &name, QVariant::Type type)
{
    Qorm::CustomMetaDataFieldData field;
    field.setCustomFieldID(id);
    field.setName(name);
    field.setType(type);
    field.setDatabaseColumnName(QStringLiteral("field_%1").arg(id));
    m_service.put(QStringLiteral("custom_metadata_fields"), id, field.toJSON(0).toMap());
}

// The servers start first, because the files port handed to the client class is read from the
// running files server.
void TestAafImport::initTestCase()
{
    QVERIFY(m_service.start());
    QVERIFY(m_files.start());
    Metadata::JSONClient::setFilesHttpPortForTesting(m_files.port());
    TestMetadata::routeServicesToLocalHost();
}

void TestAafImport::cleanupTestCase()
{
    // The port is set through a static function and so would outlast this object; 0 takes the test
    // port back out.
    Metadata::JSONClient::setFilesHttpPortForTesting(0);
}

// Runs before each test function and each data row. It leaves file 5 on clip 7 and file 6 on clip
// 8, both clips at 25 frames per second and without custom values or a thumbnail. A test that
// needs something else puts clip 7 again or overwrites a table entry.
void TestAafImport::init()
{
    m_service.reset();
    m_mobFiles.clear();
    m_tapeFiles.clear();
    m_nameFiles.clear();
    m_fileClips.clear();
    m_namesAsked.clear();
    m_fileClips.insert(5, 7);
    m_fileClips.insert(6, 8);
    putClip(7);
    putClip(8);
}

// The rows fix the order of the search: files linked by mob id come first, and the locator's file
// name is tried only when there are none. With the links set by init, an expected clip of 7 means
// file 5 was chosen and 8 means file 6.
void TestAafImport::clipMatching_data()
{
    QTest::addColumn<QList<int>>("mobFiles");
    QTest::addColumn<QList<int>>("nameFiles");
    QTest::addColumn<QString>("locator"); // null: the clip has no tracks
    QTest::addColumn<QStringList>("namesAsked");
    QTest::addColumn<int>("clip");
    QTest::addColumn<QString>("warning");

    const QString mov = QStringLiteral("/Volumes/Media/A001.mov");
    const QStringList a001 {QStringLiteral("A001.mov")};
    // The name would lead to file 6 and clip 8, so clip 7 with no name asked shows that the mob id
    // link wins outright.
    QTest::newRow("mob id link") << QList<int> {5} << QList<int> {6} << mov << QStringList() << 7 << QString();
    QTest::newRow("several mob id links: the first file")
        << QList<int> {6, 5} << QList<int>() << mov << QStringList() << 8 << QString();
    QTest::newRow("locator, one file") << QList<int>() << QList<int> {5} << mov << a001 << 7 << QString();
    QTest::newRow("locator, Windows path")
        << QList<int>() << QList<int> {5} << QStringLiteral("C:\\Media\\A001.mov") << a001 << 7 << QString();
    // Two different files share the name, so neither is taken and a warning lists both ids. The
    // mob id row above differs: there the first of several files is used.
    QTest::newRow("locator, several files give no match")
        << QList<int>() << QList<int> {6, 5} << mov << a001 << -1
        << QStringLiteral("AAFImporter: several files are named A001.mov (file ids 6, 5)");
    // The same file id twice is still one file, so this is a match and not an ambiguity.
    QTest::newRow("locator, one file in two places")
        << QList<int>() << QList<int> {5, 5} << mov << a001 << 7 << QString();
    QTest::newRow("locator, no file") << QList<int>() << QList<int>() << mov << a001 << -1 << QString();
    QTest::newRow("no tracks") << QList<int>() << QList<int> {5} << QString() << QStringList() << -1 << QString();
    QTest::newRow("no locator") << QList<int>() << QList<int> {5} << QStringLiteral("") << QStringList() << -1
                                << QString();
    // A mob id link that leads to no clip still ends the search. A locator is given in this row
    // and the next, yet no name is asked for.
    QTest::newRow("file without a row") << QList<int> {-1} << QList<int>() << mov << QStringList() << -1 << QString();
    QTest::newRow("file of no clip") << QList<int> {9} << QList<int>() << mov << QStringList() << -1 << QString();
}

void TestAafImport::clipMatching()
{
    QFETCH(QList<int>, mobFiles);
    QFETCH(QList<int>, nameFiles);
    QFETCH(QString, locator);
    QFETCH(QStringList, namesAsked);
    QFETCH(int, clip);
    QFETCH(QString, warning);
    m_mobFiles.insert(QStringLiteral("m1"), mobFiles);
    // Cuts at either kind of slash and keeps the last part, so "C:\Media\A001.mov" gives the key
    // "A001.mov".
    const QString fileName = locator.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
    m_nameFiles.insert(fileName, nameFiles);
    const auto data = reading(oneClip(locator));
    QCOMPARE(data->getClips().size(), 1);
    // An empty locator is a track whose locator list is empty.
    if (locator.isEmpty() && !locator.isNull())
        data->clips.first()->tracks.first()->locators.clear();

    Client client(m_service.port());
    AAFImporter importer(&client, lookups());
    // Created before the importer is called, so that the warning is raised while messages are
    // being captured.
    MessageCapture capture;
    const Qorm::ClipData found = importer.getQormClip(data->clips.first());
    QCOMPARE(found.clipID(), clip);
    QCOMPARE(m_namesAsked, namesAsked);
    if (!warning.isEmpty())
        QCOMPARE(capture.count(QtWarningMsg, warning), 1);
    // Checked before clipDataFromAAF runs below, because that call can add clip requests of its
    // own. An unmatched clip must cause no request at all.
    QCOMPARE(requestedClips(m_service.server().requests()), clip > 0 ? QList<int> {clip} : QList<int>());

    // The same match seen through the whole reading: an unmatched clip is left out of the result,
    // not exported with the id -1.
    const QList<ClipExport> exports = importer.clipDataFromAAF(data.get());
    QCOMPARE(exports.size(), clip > 0 ? 1 : 0);
    if (clip > 0) {
        QCOMPARE(exports.first().clip.clipID(), clip);
        QCOMPARE(exports.first().clip.metaData().clipName(), QStringLiteral("from aaf"));
    }
}

// Both mob ids lead to file 5 and so to clip 7. The result keeps one export per AAF clip instead
// of merging them, and each has its own copy of the clip, since the second name does not overwrite
// the first.
void TestAafImport::twoAafClipsOnOneClip()
{
    m_mobFiles.insert(QStringLiteral("m1"), {5});
    m_mobFiles.insert(QStringLiteral("m2"), {5});
    const auto data = reading(R"({"editrate":"25/1","clips":[
        {"mobid":"m1","sourcemobid":"s1","name":"first"},{"mobid":"m2","sourcemobid":"s2","name":"second"}]})");
    Client client(m_service.port());
    AAFImporter importer(&client, lookups());
    const QList<ClipExport> exports = importer.clipDataFromAAF(data.get());
    QCOMPARE(exports.size(), 2);
    QCOMPARE(exports.at(0).clip.clipID(), 7);
    QCOMPARE(exports.at(1).clip.clipID(), 7);
    QCOMPARE(exports.at(0).clip.metaData().clipName(), QStringLiteral("first"));
    QCOMPARE(exports.at(1).clip.metaData().clipName(), QStringLiteral("second"));
}

// The expected frame count is position / edit rate * clip rate, rounded to the nearest frame.
// Position 50 at 50 frames per second is one second, which is 25 frames at 25.
void TestAafImport::markerPositions_data()
{
    QTest::addColumn<QString>("editRate");
    QTest::addColumn<Media::FrameRate>("clipRate");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("frames"); // after the clip's start, at the clip's rate

    const Media::FrameRate pal(25, 1, false);
    QTest::newRow("same rate") << "25/1" << pal << 50 << 50;
    QTest::newRow("50 on 25") << "50/1" << pal << 50 << 25;
    QTest::newRow("29.97 on 25") << "30000/1001" << pal << 30 << 25;
    // The long position shows drift and rounding: 107892 * 1001 / 30000 is 3599.9964 seconds, or
    // 89999.91 frames at 25, which has to become 90000. Cutting off the fraction, or treating the
    // edit rate as a plain 30, would miss it.
    QTest::newRow("29.97 on 25, an hour") << "30000/1001" << pal << 107892 << 90000;
    QTest::newRow("25 on 50") << "25/1" << Media::FrameRate(50, 1, false) << 25 << 50;
    // Without an edit rate the position counts as frames at the clip's own rate, so 12 stays 12.
    QTest::newRow("edit rate not given") << "" << pal << 12 << 12;
}

void TestAafImport::markerPositions()
{
    QFETCH(QString, editRate);
    QFETCH(Media::FrameRate, clipRate);
    QFETCH(int, position);
    QFETCH(int, frames);
    putClip(7, clipRate);
    m_mobFiles.insert(QStringLiteral("m1"), {5});
    QVariantMap json {{"clips", QVariantList {QVariantMap {{"mobid", "m1"}, {"sourcemobid", "s1"}}}},
        {"markers",
            QVariantMap {{"s1",
                QVariantList {QVariantMap {{"comment", "focus"}, {"position", position}, {"color", "#00ff00"}}}}}}};
    // The row with an empty rate leaves the key out of the JSON instead of sending an empty
    // string.
    if (!editRate.isEmpty())
        json.insert("editrate", editRate);
    const auto data = reading(JSON::VariantToJSON(json));

    Client client(m_service.port());
    AAFImporter importer(&client, lookups());
    const QList<ClipExport> exports = importer.clipDataFromAAF(data.get());
    QCOMPARE(exports.size(), 1);
    QCOMPARE(exports.first().markers.size(), 1);
    const Qorm::OldCaptureMarker marker = exports.first().markers.first();
    Media::Timecode expected(10, 0, 0, 0, clipRate);
    expected.addFrames(frames);
    // The rate is compared on its own because the text of a timecode does not show it: 10:00:01:00
    // reads the same at 25 and at 50.
    QCOMPARE(marker.time().frameRate(), clipRate);
    QCOMPARE(marker.time().toString(Media::Timecode::FormatColon), expected.toString(Media::Timecode::FormatColon));
    QCOMPARE(marker.comment(), QStringLiteral("focus"));
    QCOMPARE(marker.color(), QColor(Qt::green));
    QCOMPARE(marker.captureID(), 47);
}

// Markers are found by the clip's sourcemobid. The list under "m1" has to be ignored although the
// clip has that mobid, and the markers under "s1" keep their order.
void TestAafImport::markersListedUnderTheSourceMobId()
{
    m_mobFiles.insert(QStringLiteral("m1"), {5});
    const auto data = reading(R"({"editrate":"25/1","clips":[{"mobid":"m1","sourcemobid":"s1"}],
        "markers":{"m1":[{"comment":"under the mob id","position":1}],
                   "s1":[{"comment":"one","position":2},{"comment":"two","position":3}]}})");
    Client client(m_service.port());
    AAFImporter importer(&client, lookups());
    const QList<ClipExport> exports = importer.clipDataFromAAF(data.get());
    QCOMPARE(exports.size(), 1);
    QStringList comments;
    for (const Qorm::OldCaptureMarker &marker : exports.first().markers)
        comments.append(marker.comment());
    QCOMPARE(comments, (QStringList {"one", "two"}));
}

// The out point is start plus length, with no frame taken off, so it lies just after the last
// frame: 10 + 50 = 60 frames, or 10:00:02:10 at 25. In the 50 on 25 row, start 20 becomes frame 10
// and the end 120 becomes frame 60.
void TestAafImport::subClipExtents_data()
{
    QTest::addColumn<QString>("editRate");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");

    QTest::newRow("same rate") << "25/1" << 10 << 50 << "10:00:00:10"
                               << "10:00:02:10";
    QTest::newRow("50 on 25") << "50/1" << 20 << 100 << "10:00:00:10"
                              << "10:00:02:10";
    QTest::newRow("29.97 on 25") << "30000/1001" << 30 << 60 << "10:00:01:00"
                                 << "10:00:03:00";
    // One frame at 29.97 is 0.83 frames at 25 and rounds up to 1, and the end, 2 frames, is 1.67
    // and rounds to 2. The subclip keeps a length of one frame; cutting off the fractions would
    // put its in point at 0.
    QTest::newRow("29.97 on 25, rounding") << "30000/1001" << 1 << 1 << "10:00:00:01"
                                           << "10:00:00:02";
}

// Only the subclip naming "s1" may come out. The one for "s2" belongs to a clip that has no mob id
// link and no tracks, and the last one names no clip.
void TestAafImport::subClipExtents()
{
    QFETCH(QString, editRate);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, in);
    QFETCH(QString, out);
    m_mobFiles.insert(QStringLiteral("m1"), {5});
    const QVariantMap json {{"editrate", editRate},
        {"clips",
            QVariantList {QVariantMap {{"mobid", "m1"}, {"sourcemobid", "s1"}}, QVariantMap {{"sourcemobid", "s2"}}}},
        {"subclips",
            QVariantList {QVariantMap {{"starttime", start}, {"length", length}, {"clip", "s1"}, {"name", "wide"}},
                QVariantMap {{"starttime", 0}, {"length", 5}, {"clip", "s2"}, {"name", "other clip"}},
                QVariantMap {{"starttime", 0}, {"length", 5}, {"name", "no clip"}}}}};
    const auto data = reading(JSON::VariantToJSON(json));

    Client client(m_service.port());
    AAFImporter importer(&client, lookups());
    const QList<ClipExport> exports = importer.clipDataFromAAF(data.get());
    QCOMPARE(exports.size(), 1);
    QCOMPARE(exports.first().logEntries.size(), 1);
    const Qorm::LogEntryData entry = exports.first().logEntries.first();
    QCOMPARE(entry.name(), QStringLiteral("wide"));
    QCOMPARE(entry.inTime().toString(Media::Timecode::FormatColon), in);
    QCOMPARE(entry.outTime().toString(Media::Timecode::FormatColon), out);
    QCOMPARE(entry.inTime().frameRate(), Media::FrameRate(25, 1, false));
    QCOMPARE(entry.outTime().frameRate(), Media::FrameRate(25, 1, false));
    QCOMPARE(entry.comment(), QString());
    // The reading has no rating or comment for a subclip; the importer supplies 3 and an empty
    // text.
    QCOMPARE(entry.rating(), 3);
    QCOMPARE(entry.captureID(), 47);
    // A clip without a thumbnail asks for none.
    for (const TestHttp::Request &request : m_files.server().requests())
        QVERIFY2(!request.path.contains(QLatin1String("thumb")), qPrintable(request.path));
}

// Serves a 4 by 4 blue PNG as the thumbnail of clip 7 and expects both of its subclips to carry
// the id as well as the decoded picture. PNG is lossless, so the pixel can be compared exactly.
void TestAafImport::subClipsTakeTheClipThumbnail()
{
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    m_files.putFile(ResourceLocation::ResourceTypeImages, QStringLiteral("thumb-7.png"), png);
    putClip(7, Media::FrameRate(25, 1, false), {}, QStringLiteral("thumb-7.png"));
    m_mobFiles.insert(QStringLiteral("m1"), {5});
    const auto data = reading(R"({"editrate":"25/1","clips":[{"mobid":"m1","sourcemobid":"s1"}],
        "subclips":[{"starttime":0,"length":5,"clip":"s1","name":"a"},{"starttime":5,"length":5,"clip":"s1","name":"b"}]})");
    Client client(m_service.port());
    AAFImporter importer(&client, lookups());
    const QList<ClipExport> exports = importer.clipDataFromAAF(data.get());
    QCOMPARE(exports.size(), 1);
    QCOMPARE(exports.first().logEntries.size(), 2);
    for (const Qorm::LogEntryData &entry : exports.first().logEntries) {
        QCOMPARE(entry.thumbnailID(), QStringLiteral("thumb-7.png"));
        QCOMPARE(entry.thumbnail().size(), QSize(4, 4));
        QCOMPARE(QColor(entry.thumbnail().pixel(1, 1)), QColor(Qt::blue));
    }
}

// Covers the ways a metadata key can end. Scene, TAKE, Project, tape and Keywords reach built-in
// fields whatever their case, and Keywords lands in the comments. Director is a custom field and
// replaces "old". Count is an Int field, so "many" is refused with a warning. project_id and
// Thumbnail are reported as unhandled, while Nobody, which has no definition, is dropped without a
// warning.
void TestAafImport::metadataKeys()
{
    putField(1, QStringLiteral("Director"), QVariant::String);
    putField(2, QStringLiteral("Count"), QVariant::Int);
    putClip(7, Media::FrameRate(25, 1, false), {{"Keep", "kept"}, {"Director", "old"}});
    m_mobFiles.insert(QStringLiteral("m1"), {5});
    // Custom names match with their exact case. A QVariantMap iterates in key order, with
    // "Director" before "director", so a match that ignored case would let "lower" overwrite
    // "Kim".
    const QVariantMap metadata {{"Scene", "12"}, {"TAKE", "3"}, {"Project", "Show"}, {"tape", "T01"},
        {"Keywords", "night"}, {"Director", "Kim"}, {"director", "lower"}, {"Count", "many"}, {"project_id", "4"},
        {"Thumbnail", "x"}, {"Nobody", "dropped"}};
    const auto data = reading(oneClip(QStringLiteral("/A001.mov"), metadata));

    Client client(m_service.port());
    AAFImporter importer(&client, lookups());
    MessageCapture capture;
    const QList<ClipExport> exports = importer.clipDataFromAAF(data.get());
    QCOMPARE(exports.size(), 1);
    const Qorm::ClipData clip = exports.first().clip;
    QCOMPARE(clip.metaData().scene(), QStringLiteral("12"));
    QCOMPARE(clip.metaData().take(), QStringLiteral("3"));
    QCOMPARE(clip.capture().project(), QStringLiteral("Show"));
    QCOMPARE(clip.capture().tape(), QStringLiteral("T01"));
    QCOMPARE(clip.assetData().comments(), QStringLiteral("night"));
    QCOMPARE(clip.assetData().customData(QStringLiteral("Director")), QVariant("Kim"));
    QVERIFY(!clip.assetData().customData().contains(QStringLiteral("Count")));
    QVERIFY(!clip.assetData().customData().contains(QStringLiteral("Nobody")));
    // Values the AAF does not name stay as the database holds them.
    QCOMPARE(clip.assetData().customData(QStringLiteral("Keep")), QVariant("kept"));
    QCOMPARE(capture.count(QtWarningMsg, "Couldn't set custom metadata value Count"), 1);
    QCOMPARE(capture.count(QtWarningMsg, "Unhandled Metadata field project_id"), 1);
    QCOMPARE(capture.count(QtWarningMsg, "Unhandled Metadata field Thumbnail"), 1);
    // Counting by the shared start of the messages shows that no other key caused a warning: one
    // refused value and two unhandled fields in all.
    QCOMPARE(capture.count(QtWarningMsg, "Couldn't set custom metadata value"), 1);
    QCOMPARE(capture.count(QtWarningMsg, "Unhandled Metadata field"), 2);
    // The definitions are fetched once for the reading.
    int fieldRequests = 0;
    for (const TestHttp::Request &request : m_service.server().requests())
        fieldRequests += request.path.startsWith(QLatin1String("/custom_metadata_fields")) ? 1 : 0;
    QCOMPARE(fieldRequests, 1);
}

// With no metadata in the AAF, the stored custom values have to survive and the field definitions
// are not even requested.
void TestAafImport::emptyMetadataKeepsCustomValues()
{
    putClip(7, Media::FrameRate(25, 1, false), {{"Keep", "kept"}, {"Rating", 4}});
    m_mobFiles.insert(QStringLiteral("m1"), {5});
    const auto data = reading(oneClip());
    Client client(m_service.port());
    AAFImporter importer(&client, lookups());
    const QList<ClipExport> exports = importer.clipDataFromAAF(data.get());
    QCOMPARE(exports.size(), 1);
    QCOMPARE(exports.first().clip.assetData().customData(QStringLiteral("Keep")), QVariant("kept"));
    // Compared as an int because the value has been through JSON, which need not bring the number
    // back with the same variant type.
    QCOMPARE(exports.first().clip.assetData().customData(QStringLiteral("Rating")).toInt(), 4);
    for (const TestHttp::Request &request : m_service.server().requests())
        QVERIFY(!request.path.startsWith(QLatin1String("/custom_metadata_fields")));
}

// A clipname key in the metadata, in any case, beats the AAF clip's own name. Without that key the
// AAF name is used even when it is empty, so "database 7" never remains.
void TestAafImport::clipNameRules_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariantMap>("metadata");
    QTest::addColumn<QString>("clipName");
    QTest::newRow("empty AAF name") << "" << QVariantMap() << "";
    QTest::newRow("clipname key over an empty name") << "" << QVariantMap {{"ClipName", "named"}} << "named";
    QTest::newRow("clipname key over the name") << "aaf" << QVariantMap {{"clipname", "meta"}} << "meta";
    QTest::newRow("AAF name") << "aaf" << QVariantMap {{"Scene", "1"}} << "aaf";
}

void TestAafImport::clipNameRules()
{
    QFETCH(QString, name);
    QFETCH(QVariantMap, metadata);
    QFETCH(QString, clipName);
    m_mobFiles.insert(QStringLiteral("m1"), {5});
    const auto data = reading(oneClip(QStringLiteral("/A001.mov"), metadata, name));
    Client client(m_service.port());
    AAFImporter importer(&client, lookups());
    const QList<ClipExport> exports = importer.clipDataFromAAF(data.get());
    QCOMPARE(exports.size(), 1);
    QCOMPARE(exports.first().clip.metaData().clipName(), clipName);
}

void TestAafImport::clipsOfATapeSource()
{
    // Files 5 and 6 both belong to clip 7; clip 11 has no record at the service.
    m_fileClips.insert(6, 7);
    m_fileClips.insert(8, 11);
    m_fileClips.insert(9, 8);
    // Traced in order: 0, -1 and 10 have no clip, 5 gives clip 7, 6 gives 7 again, 8 gives 11, 9
    // gives 8, and the last 5 repeats 7. The result is 7 and 8, in order of first appearance.
    m_tapeFiles.insert(QStringLiteral("tape"), {0, 5, -1, 6, 8, 10, 9, 5});
    Client client(m_service.port());
    AAFImporter importer(&client, lookups());
    const QList<Qorm::ClipData> clips = importer.getQormClipsFromTapeSourceID(QStringLiteral("tape"));
    QList<int> ids;
    for (const Qorm::ClipData &clip : clips)
        ids.append(clip.clipID());
    QCOMPARE(ids, (QList<int> {7, 8}));
    // Clip 11 is requested but dropped, as it has no record. Clip 7 is requested only once
    // although three entries lead to it.
    QCOMPARE(requestedClips(m_service.server().requests()), (QList<int> {7, 11, 8}));
    QVERIFY(importer.getQormClipsFromTapeSourceID(QStringLiteral("other")).isEmpty());
}

// The tables are filled so that the lookups would succeed, which leaves the missing client as the
// reason for the empty results. It holds for a null client and for a default-constructed importer,
// through every entry point used here.
void TestAafImport::withoutClient()
{
    m_mobFiles.insert(QStringLiteral("m1"), {5});
    m_tapeFiles.insert(QStringLiteral("s1"), {5});
    const auto data = reading(oneClip());
    AAFImporter importer(nullptr, lookups());
    MessageCapture capture;
    QVERIFY(!importer.getQormClip(data->clips.first()).isValid());
    QVERIFY(importer.getQormClipsFromTapeSourceID(QStringLiteral("s1")).isEmpty());
    QVERIFY(importer.clipDataFromAAF(data.get()).isEmpty());
    QVERIFY(importer.clipDataFromAAF(cannedReading(QStringLiteral("two-clips.json"))).isEmpty());
    QVERIFY(AAFImporter().clipDataFromAAF(QByteArray("aaf")).isEmpty());
    // Only a lower limit is set, so the test does not fix how many of the calls warn.
    QVERIFY(capture.count(QtWarningMsg, "AAFImporter: no metadata client") >= 2);
    QVERIFY(m_service.server().requests().isEmpty());
}

void TestAafImport::readingThroughTheService()
{
    m_service.server().route("GET", "/aaf/", Reply::json(cannedReading(QStringLiteral("two-clips.json"))));
    m_mobFiles.insert(QStringLiteral("urn:smpte:umid:060a2b34.01010105.01010f20.13000000.aa01"), {5});
    // Forgets earlier requests, so that the first one in the list below is the one for the
    // reading.
    m_service.server().clearRequests();
    // The length is given because the data holds a zero byte. Without it the array would end
    // there, after 8 of the 18 bytes, and the body check below would not show that the rest is
    // sent too.
    const QByteArray aaf("\x06\x0e\x2b\x34\x02\x05\x01\x01\x00 aaf body", 18);

    Client client(m_service.port());
    AAFImporter importer(&client, lookups());
    const QList<ClipExport> exports = importer.clipDataFromAAF(aaf);
    QCOMPARE(exports.size(), 1);
    const ClipExport &entry = exports.first();
    QCOMPARE(entry.clip.clipID(), 7);
    QCOMPARE(entry.clip.metaData().clipName(), QStringLiteral("A001 take one"));
    QCOMPARE(entry.clip.metaData().scene(), QStringLiteral("12"));
    QCOMPARE(entry.clip.metaData().take(), QStringLiteral("3"));
    QCOMPARE(entry.markers.size(), 1);
    QCOMPARE(entry.markers.first().time().toString(Media::Timecode::FormatColon), QStringLiteral("10:00:02:00"));
    QCOMPARE(entry.logEntries.size(), 1);
    QCOMPARE(entry.logEntries.first().inTime().toString(Media::Timecode::FormatColon), QStringLiteral("10:00:00:10"));
    QCOMPARE(entry.logEntries.first().outTime().toString(Media::Timecode::FormatColon), QStringLiteral("10:00:02:10"));
    // The second clip was looked for by its locator's file name.
    QCOMPARE(m_namesAsked, QStringList {QStringLiteral("A002.mov")});

    const QList<TestHttp::Request> requests = m_service.server().requests();
    QVERIFY(!requests.isEmpty());
    QCOMPARE(requests.first().method, QByteArray("GET"));
    QCOMPARE(requests.first().path, QStringLiteral("/aaf/"));
    QCOMPARE(requests.first().body, aaf);
    QCOMPARE(requestedClips(requests), QList<int> {7});
}

// Covers readings that are valid but lead nowhere, a reply that is JSON but not an object, and a
// failing service. Only the failure is expected to warn; for the other rows the empty text means
// the messages are not checked.
void TestAafImport::readingsThatMatchNothing_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QString>("warning");
    QTest::newRow("no clips") << Reply::json(cannedReading(QStringLiteral("no-clips.json"))) << QString();
    QTest::newRow("unknown mob ids") << Reply::json(cannedReading(QStringLiteral("unknown-mob-ids.json"))) << QString();
    QTest::newRow("not an object") << Reply::json("[1,2]") << QString();
    QTest::newRow("service fails") << Reply::text(500, "no") << QStringLiteral("Failed to read aaf data");
}

void TestAafImport::readingsThatMatchNothing()
{
    QFETCH(Reply, reply);
    QFETCH(QString, warning);
    m_service.server().route("GET", "/aaf/", reply);
    m_service.server().clearRequests();
    Client client(m_service.port());
    AAFImporter importer(&client, lookups());
    MessageCapture capture;
    QVERIFY(importer.clipDataFromAAF(QByteArray("aaf bytes")).isEmpty());
    if (!warning.isEmpty())
        QCOMPARE(capture.count(QtWarningMsg, warning), 1);
    // With nothing matched, the importer must not ask the service for any clip.
    QVERIFY(requestedClips(m_service.server().requests()).isEmpty());
}

void TestAafImport::nullReading()
{
    Client client(m_service.port());
    AAFImporter importer(&client, lookups());
    // The cast selects the overload that takes a finished reading, as opposed to the one that
    // takes the AAF's bytes.
    QVERIFY(importer.clipDataFromAAF(static_cast<AafImport::AafQormData *>(nullptr)).isEmpty());
    QVERIFY(m_service.server().requests().isEmpty());
}

// This importer gives an empty list whatever it is handed and says so in a warning. The two blanks
// after the colon belong to the text being compared.
void TestAafImport::localImporter()
{
    MessageCapture capture;
    AssetIO::AAF::AAFLocalImporter local;
    QVERIFY(local.clipDataFromAAF(cannedReading(QStringLiteral("two-clips.json"))).isEmpty());
    QVERIFY(capture.contains(QStringLiteral("AAFLocalImporter:  AAF SDK not available!")));
}

// The function compares keys exactly as given and knows only lower-case ones, so "Scene" gives
// FieldNone. The importer still accepts "Scene", as metadataKeys shows, so the case has to be
// dealt with before a key gets here. Names of custom fields such as Director are unknown to it as
// well.
void TestAafImport::keyToField_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<Qorm::Field>("field");
    QTest::newRow("scene") << "scene" << Qorm::FieldScene;
    QTest::newRow("Scene keeps its case") << "Scene" << Qorm::FieldNone;
    QTest::newRow("keywords") << "keywords" << Qorm::FieldComments;
    QTest::newRow("custom") << "custom" << Qorm::FieldCustom;
    QTest::newRow("Director") << "Director" << Qorm::FieldNone;
}

void TestAafImport::keyToField()
{
    QFETCH(QString, key);
    QFETCH(Qorm::Field, field);
    QCOMPARE(AssetIO::AAF::aafMetaDataKeyToField(key), field);
}

QTEST_MAIN(TestAafImport)
#include "tst_aafimport.moc"
