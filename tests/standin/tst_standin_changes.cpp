// The metadata stand-in changes assets as the service does when the program's own client asks:
// an online file location goes and only once, a clip's proxy goes and the clip stays, a capture's
// log entries go by source and other captures keep theirs, an asset's events are stored and
// listed, a virtual sub-clip names its parent, a clip's asset record takes comments and custom
// values; what names nothing the service knows is refused and changes nothing.
#include "LocalServices.h"
#include "TestMetadataService.h"

#include "records/assets/AssetCollectionData.h"
#include "records/assets/AssetData.h"
#include "records/assets/LocationData.h"
#include "records/ingest/SubClipData.h"
#include "records/logentries/LogEntryData.h"

#include <QtTest>

#include <functional>

namespace {

using Client = TestMetadata::StandInClient;
using Call = std::function<bool(Client &)>;

// Shared by each location built here, so the rows differ in file and place ids alone.
const QUuid spaceUuid("{5f0c9a7e-3b8d-4c2a-9e61-0d7b4a2f8c13}");

// Only the two ids vary. The remaining constructor arguments are fixed, and the rows tell their
// refusals apart by these ids, as in "location 4 of file 5 not found".
Qorm::LocationData location(int fileId, int placeId)
{
    return Qorm::LocationData(fileId, placeId, "Demo Media", spaceUuid, QString(), "a.mov", false, QDateTime(), {});
}

// A file record as a clip's essence holds it: the file and its place, as the record writes them.
QVariantMap fileAt(int fileId, int placeId)
{
    // The file id is written twice, under the file and again in its location entry. Both come from
    // one argument, so fileAt(5, 3) always describes file 5 at place 3 consistently.
    return {{"file", QVariantMap {{"file_id", fileId}}},
        {"locations", QVariantList {QVariantMap {{"file_id", fileId}, {"media_space_location_id", placeId}}}}};
}

// The event time is left null and no event id is given. That lets the tests see that
// createAssetEvent fills both into the object passed to it.
Qorm::AssetEventData deletedEvent(int asset)
{
    return Qorm::AssetEventData(Qorm::AssetEventDeleted, asset, "demo", "Bars", "action:deleted_proxy", QDateTime());
}

} // namespace

// QtTest carries column values as QVariant, so addColumn and QFETCH need the type registered. The
// macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Call)

class TestStandInChanges : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this before each test function and, for a data-driven one, before each row, so
    // no row sees what another one changed.
    void init();
    void changesAsTheServiceMakesThem_data();
    void changesAsTheServiceMakesThem();
    void storedEventsAreListed();

private:
    // What the service holds that the rows change, one line per kind.
    QString held() const;

    // One instance serves the whole run: init() starts it once and afterwards just empties and
    // refills it.
    TestMetadataService m_service;
};

void TestStandInChanges::init()
{
    // The port is zero until the service has started, so starting and routing happen before the
    // first row and are skipped for later ones.
    if (!m_service.port()) {
        QVERIFY(m_service.start());
        TestMetadata::routeServicesToLocalHost();
    }
    // Must come before the records are put. Without it the location removed by one row would still
    // be counted in the next, which would read "gone locations: 2" where 1 is expected.
    m_service.reset();
    // Clip 1 (asset 1, file 5 at place 3) has a proxy; clip 2 (asset 2, file 6, its places not
    // listed) has none. Captures 11 and 12.
    m_service.put(QStringLiteral("clips"), 1,
        {{"clipname", "Bars"}, {"asset", QVariantMap {{"asset_id", 1}}},
            {"video", QVariantList {QVariantMap {{"file_id", 5}, {"file", fileAt(5, 3)}}}}, {"proxy_id", 101},
            {"proxy_filename", "p1.mp4"}, {"capture", QVariantMap {{"capture_id", 11}}}});
    m_service.put(QStringLiteral("clips"), 2,
        {{"clipname", "Pattern"}, {"asset", QVariantMap {{"asset_id", 2}}},
            {"video", QVariantList {QVariantMap {{"file_id", 6}}}}, {"capture", QVariantMap {{"capture_id", 12}}}});
    // An empty source leaves the key out of the record altogether instead of storing an empty
    // string, because the two are different things to a reader of the record.
    const auto entry = [this](int id, int capture, const QString &comment, const QString &source) {
        QVariantMap record {{"capture_id", capture}, {"comment", comment}};
        if (!source.isEmpty())
            record.insert("source", source);
        m_service.put(QStringLiteral("log_entries"), id, record);
    };
    entry(21, 11, "a1", QString()); // the user's, as stored without a source
    entry(22, 11, "a2", "qc");
    entry(23, 11, "a3", "ingest");
    // Has the source "user" but belongs to capture 12. It must survive when the user entries of
    // capture 11 go, which shows that capture and source are both matched.
    entry(24, 12, "b1", "user");
}

// Renders the state as text that the rows compare literally. A change to wording, order or
// separators here has to be made in the expected strings of the data function too.
QString TestStandInChanges::held() const
{
    QStringList lines;
    QStringList clips;
    for (int id : {1, 2}) {
        // Whether a clip has a proxy is told by its proxy filename; the proxy id does not enter
        // the text.
        const QVariantMap clip = m_service.record(QStringLiteral("clips"), id);
        clips << QStringLiteral("%1 %2").arg(clip.value("clipname").toString(),
            clip.value("proxy_filename").toString().isEmpty() ? "no proxy" : clip.value("proxy_filename").toString());
    }
    lines << "clips: " + clips.join(", ");
    QStringList entries;
    // Walks the ids that init() stored, in order. A deleted entry reads back as an empty record
    // and drops out of the list.
    for (int id = 21; id <= 24; ++id) {
        const QVariantMap record = m_service.record(QStringLiteral("log_entries"), id);
        if (!record.isEmpty())
            entries << record.value("comment").toString();
    }
    lines << "entries: " + entries.join(", ");
    lines << QStringLiteral("gone locations: %1").arg(m_service.count(QStringLiteral("files/deleted_locations")));
    lines << QStringLiteral("events: %1").arg(m_service.count(QStringLiteral("assets/events")));
    for (int id : {1, 2}) {
        const QVariantMap asset = m_service.record(QStringLiteral("clips"), id).value("asset").toMap();
        // As stored by init(), an asset holds its id and nothing else, so its size is 1 and it
        // adds no line. That is why rows that leave the assets alone expect four lines.
        if (asset.size() <= 1)
            continue;
        QStringList values {asset.value("comment").toString()};
        const QVariantMap custom = asset.value("custom").toMap();
        // QVariantMap iterates in key order, not in the order of writing, so "mood" is listed
        // before "reporter" although the row writes the reporter first.
        for (auto it = custom.cbegin(); it != custom.cend(); ++it)
            values << it.key() + ' ' + it.value().toString();
        lines << QStringLiteral("asset %1: %2").arg(id).arg(values.join(", "));
    }
    return lines.join('\n');
}

void TestStandInChanges::changesAsTheServiceMakesThem_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<bool>("result");
    // An empty error means the message is not compared; the row then checks the result and the
    // state.
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("after");

    // The state exactly as init() leaves it, in the format of held(). Rows whose call is refused,
    // or finds nothing to delete, expect this text.
    const QString untouched = "clips: Bars p1.mp4, Pattern no proxy\nentries: a1, a2, a3, b1\n"
                              "gone locations: 0\nevents: 0";
    QTest::newRow("online file of a clip")
        << Call([](Client &c) { return c.deleteFileLocation(location(5, 3), true, true); }) << true << QString()
        << "clips: Bars p1.mp4, Pattern no proxy\nentries: a1, a2, a3, b1\n"
           "gone locations: 1\nevents: 0";
    // The count of 1 shows that the first deletion went through, so the false result and the
    // message come from the second. Clip 2 lists no places for file 6, yet the first call is
    // accepted.
    QTest::newRow("the same place twice") << Call([](Client &c) {
        return c.deleteFileLocation(location(6, 3), true, true) && c.deleteFileLocation(location(6, 3), true, true);
    }) << false << "location 3 of file 6 not found"
                                          << "clips: Bars p1.mp4, Pattern no proxy\nentries: a1, a2, a3, b1\n"
                                             "gone locations: 1\nevents: 0";
    // File 5 is known, at place 3. The message therefore names the location, while the next row,
    // with an unknown file, gets one that names the file.
    QTest::newRow("a place the file is not at")
        << Call([](Client &c) { return c.deleteFileLocation(location(5, 4), true, true); }) << false
        << "location 4 of file 5 not found" << untouched;
    QTest::newRow("file the service does not know")
        << Call([](Client &c) { return c.deleteFileLocation(location(99, 3), true, true); }) << false
        << "file 99 not found" << untouched;

    QTest::newRow("proxy of a clip") << Call([](Client &c) { return c.deleteClipProxy(1); }) << true << QString()
                                     << "clips: Bars no proxy, Pattern no proxy\nentries: a1, a2, a3, b1\n"
                                        "gone locations: 0\nevents: 0";
    QTest::newRow("proxy of a clip without one")
        << Call([](Client &c) { return c.deleteClipProxy(2); }) << false << "clip 2 has no proxy" << untouched;
    QTest::newRow("proxy of no clip") << Call([](Client &c) { return c.deleteClipProxy(99); }) << false << QString()
                                      << untouched;

    // An empty set of sources means no filter: a1, a2 and a3 all go, whatever their source.
    QTest::newRow("every entry of a capture")
        << Call([](Client &c) { return c.deleteLogEntriesForCapture(11, {}); }) << true << QString()
        << "clips: Bars p1.mp4, Pattern no proxy\nentries: b1\ngone locations: 0\nevents: 0";
    // a1 was stored without a source and still goes, since a missing source counts as the user's.
    QTest::newRow("a capture's user entries")
        << Call([](Client &c) { return c.deleteLogEntriesForCapture(11, Qorm::LogEntrySourceUser); }) << true
        << QString() << "clips: Bars p1.mp4, Pattern no proxy\nentries: a2, a3, b1\ngone locations: 0\nevents: 0";
    // Flags combine: a2 (qc) and a3 (ingest) go, and a1 stays because it counts as the user's.
    QTest::newRow("a capture's entries of two sources") << Call([](Client &c) {
        return c.deleteLogEntriesForCapture(11, Qorm::LogEntrySourceQC | Qorm::LogEntrySourceIngest);
    }) << true << QString() << "clips: Bars p1.mp4, Pattern no proxy\nentries: a1, b1\ngone locations: 0\nevents: 0";
    // Nothing is stored for capture 13. Deleting nothing is a success here, unlike deleting a
    // proxy that a clip does not have.
    QTest::newRow("a capture without entries")
        << Call([](Client &c) { return c.deleteLogEntriesForCapture(13, {}); }) << true << QString() << untouched;

    // The chain of conditions folds the checks on the filled-in event into the one bool a row can
    // expect, so a wrong id, asset, comment or time also shows up as false.
    QTest::newRow("event of a clip's asset") << Call([](Client &c) {
        Qorm::AssetEventData event = deletedEvent(2);
        return c.createAssetEvent(event) && event.eventID() > 0 && event.assetID() == 2
            && event.comments() == QLatin1String("action:deleted_proxy") && event.eventTime().isValid();
    }) << true << QString()
                                             << "clips: Bars p1.mp4, Pattern no proxy\nentries: a1, a2, a3, b1\n"
                                                "gone locations: 0\nevents: 1";
    QTest::newRow("comment and custom value of a clip's asset")
        << Call([](Client &c) {
               // Two writes: the second's custom value joins the first's.
               Qorm::AssetData asset;
               asset.setAssetID(2);
               // Comes after the id and before the values, so that what is set from here on is
               // what counts as changed.
               asset.clearDirty();
               asset.setCustomData("reporter", "Ann");
               if (!c.updateAssetData(asset))
                   return false;
               // The same object is written again, now with a comment and a second custom value.
               // The expected text still holds "reporter Ann", so the second write must not
               // replace the custom values as a whole.
               asset.setComments("seen");
               asset.setCustomData("mood", "Calm");
               return c.updateAssetData(asset);
           })
        << true << QString()
        << "clips: Bars p1.mp4, Pattern no proxy\nentries: a1, a2, a3, b1\n"
           "gone locations: 0\nevents: 0\n"
           "asset 2: seen, mood Calm, reporter Ann";
    // No stored clip has asset 99, and the write must neither succeed nor leave a trace on the
    // assets of clips 1 and 2.
    QTest::newRow("asset of no clip") << Call([](Client &c) {
        Qorm::AssetData asset;
        asset.setAssetID(99);
        asset.clearDirty();
        asset.setComments("seen");
        return c.updateAssetData(asset);
    }) << false << QString() << untouched;
    QTest::newRow("event of no asset") << Call([](Client &c) {
        Qorm::AssetEventData event = deletedEvent(99);
        return c.createAssetEvent(event);
    }) << false << QString() << untouched;
}

void TestStandInChanges::changesAsTheServiceMakesThem()
{
    QFETCH(Call, call);
    QFETCH(bool, result);
    QFETCH(QString, error);
    QFETCH(QString, after);

    // A fresh client for each row, so that getError() can speak of nothing but this row's call.
    Client client(m_service.port());
    // The call has to run before the error and the state are read, since both are its outcome.
    QCOMPARE(call(client), result);
    if (!error.isEmpty())
        QCOMPARE(client.getError(), error);
    QCOMPARE(held(), after);
}

void TestStandInChanges::storedEventsAreListed()
{
    Client client(m_service.port());
    Qorm::AssetEventData first = deletedEvent(1);
    Qorm::AssetEventData second(Qorm::AssetEventProxyDownload, 1, "demo", "Bars", QString(), QDateTime());
    Qorm::AssetEventData other = deletedEvent(2);
    QVERIFY(client.createAssetEvent(first));
    // Stored between the two events of asset 1, so the list below has to pick by asset and still
    // keep the order of creation.
    QVERIFY(client.createAssetEvent(other));
    QVERIFY(client.createAssetEvent(second));
    QList<int> listed;
    for (const Qorm::AssetEventData &event : client.getAssetEvents(1))
        listed << event.eventID();
    // The ids are the ones createAssetEvent wrote into the objects. The parentheses keep the
    // preprocessor from splitting the braced list at its comma into extra macro arguments.
    QCOMPARE(listed, (QList<int> {first.eventID(), second.eventID()}));
    QCOMPARE(client.getAssetEvents(1).value(1).eventType(), Qorm::AssetEventProxyDownload);

    // A virtual sub-clip is a clip of its own that names its parent, and the parent lists it.
    Qorm::SubClipData subClip;
    subClip.clipName = QStringLiteral("Bars, the tone");
    const int id = client.createVirtualSubClip(1, subClip);
    QVERIFY2(id > 0, qPrintable(client.getError()));
    QCOMPARE(m_service.record(QStringLiteral("clips"), id).value("virtual_parent_clip_id").toInt(), 1);
    QCOMPARE(m_service.record(QStringLiteral("clips"), id).value("clipname").toString(), subClip.clipName);
    // The link is checked from both ends: the child names clip 1, and clip 1 lists exactly this
    // one child.
    QCOMPARE(m_service.record(QStringLiteral("clips"), 1).value("virtual_child_clip_ids").toList(), QVariantList {id});
    QCOMPARE(client.createVirtualSubClip(99, subClip), -1);
    // Clip 2 exists, so what is refused here is the sub-clip without any data, whereas the line
    // above is refused for its unknown parent. The last check makes sure that clip 2 gained no
    // child from it.
    QCOMPARE(client.createVirtualSubClip(2, Qorm::SubClipData()), -1);
    QVERIFY(m_service.record(QStringLiteral("clips"), 2).value("virtual_child_clip_ids").toList().isEmpty());
}

// Runs the tests with a QCoreApplication, which gives the event loop without needing a display.
// The moc include after it is required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestStandInChanges)
#include "tst_standin_changes.moc"
