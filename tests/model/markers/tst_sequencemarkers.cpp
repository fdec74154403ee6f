// The markers of live sequences against the metadata stand-in: reading and anchoring, the
// update tick (driven here), timeline changes that take entries away and bring them back,
// refreshes, and what failed requests leave behind.
#include "LocalServices.h"
#include "MessageCapture.h"
#include "MetadataTestClient.h"
#include "SequenceTestClips.h"
#include "TestMetadataService.h"

#include "model/assets/AssetRegister.h"
#include "model/markers/SequenceMarkers.h"
#include "model/sequences/Sequence.h"
#include "records/projects/SequenceMarkerData.h"
#include "services/metadata/QormAPI.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Markers::Marker;
using Markers::SequenceMarkers;
using namespace Qorm;
using namespace SequenceTest;

namespace {

// Lets the updates and deletions the list has sent be answered: they go off the calling thread
// and their answers come back through its event loop.
bool answered(const Markers::SequenceMarkers &markers)
{
    // Gives up after ten seconds, so a request that is never answered fails the caller's QVERIFY
    // instead of hanging the run. Call it on the thread that made the list, since that thread's
    // event loop is the one turned here.
    QElapsedTimer waited;
    waited.start();
    // The state is looked at before any event is handled, so a list with nothing out returns at
    // once. A true result therefore says only that nothing is outstanding, not that a request was
    // sent or that it succeeded.
    while (markers.isSending() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return !markers.isSending();
}

// Both the sequence and the stored records carry this id, and the list request filters by it; with
// different ids the read would find no markers.
const int StoredId = 30;
const QString Collection = QStringLiteral("sequence_markers");

// Every signal of the markers as "name id", in order.
class SignalLog : public QObject
{
public:
    // Records only what is emitted after it is made, so tests create it once the first read is in
    // or before the event loop has run. It does not log loaded, readFailureChanged or conflict;
    // tests watch those with a spy or a connection of their own. With the log as context object,
    // the connections end when it is destroyed.
    explicit SignalLog(SequenceMarkers *markers)
    {
        connect(markers, &SequenceMarkers::timesChanged, this, [this] { lines << QStringLiteral("times"); });
        connect(markers, &SequenceMarkers::markerInvalidated, this,
            [this](int id) { lines << QStringLiteral("invalidated %1").arg(id); });
        connect(markers, &SequenceMarkers::markerAdded, this,
            [this](int id) { lines << QStringLiteral("added %1").arg(id); });
        connect(markers, &SequenceMarkers::markerRemoved, this,
            [this](int id) { lines << QStringLiteral("removed %1").arg(id); });
        connect(markers, &SequenceMarkers::markerChanged, this,
            [this](int id) { lines << QStringLiteral("changed %1").arg(id); });
    }

    QStringList lines;
};

} // namespace

class TestSequenceMarkers : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this pair once around the class, and init() and cleanup() around each test
    // function and each of its data rows. A row therefore starts with an empty service whatever
    // the row before it stored.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void reading_data();
    void reading();
    void addedWhileLoading_data();
    void addedWhileLoading();
    void updatesRunForValidSequences_data();
    void updatesRunForValidSequences();
    void addAnchorsToTheEntry();
    void addTakesTheGivenId_data();
    void addTakesTheGivenId();
    void addOutsideEveryEntry();
    void updateTickSendsOnce();
    void failedUpdateIsSentAgain();
    void editWhileUpdateIsOnItsWay();
    void creationOnItsWay();
    void moveReanchors();
    void timelineShiftsTimes();
    void moveBeforeATimelineChangeStillSendsTheAnchor();
    void entryLeavesAndComesBack_data();
    void entryLeavesAndComesBack();
    void detachedMarkerIsDeletedByTheUser();
    void refreshOrder();
    void failedReadKeepsTheList();
    void failedReadNamedAndReadAgain_data();
    void failedReadNamedAndReadAgain();
    void entriesChangedRefreshes();
    void failedCreateIsRetried();
    void unsentMarkerIsRemovedLocally();
    void deletion_data();
    void deletion();
    void pendingDeletionStaysAwayOnRefresh();
    void refreshMarker();
    void refreshKeepsUnsentEdits_data();
    void refreshKeepsUnsentEdits();
    void failedRefreshMarkerKeepsTheMarker();
    void removeMarkerAsksNothing();
    void destructionSendsPendingEdits();
    void closingWhileARequestIsOut_data();
    void closingWhileARequestIsOut();
    void captureSequenceKeepsMarkersInMemory();
    void clipForMarker_data();
    void clipForMarker();

private:
    // The stored sequence StoredId with entries 101, 102 and 103 of clip 1, each ten frames:
    // sources 0-9, 20-29 and 40-49 at timeline 0-9, 10-19 and 20-29.
    SequencePtr storedSequence();
    // Takes the database id and derives the position and the source range from it, so a test can
    // rebuild exactly the entry it removed.
    SequenceEntry storedEntry(int databaseId) const;
    // A marker of the stored sequence on the stand-in.
    void putMarker(int id, int entryId, qint64 sourceFrame, const QString &comment = QStringLiteral("m"),
        const QColor &colour = Qt::red);
    // Forgets the records and the request log.
    void resetService();
    std::unique_ptr<SequenceMarkers> markersOf(const SequencePtr &sequence);
    // Method and target of each request since the log was last cleared, in the order received.
    // Records placed with putMarker() do not show up here, as they do not travel as requests.
    QStringList requests() { return MetadataTest::targets(m_service.server().requests()); }
    void clearRequests() { m_service.server().clearRequests(); }
    // The body of whatever came last, of any method. Use it right after an update has been
    // answered, before something else is sent.
    QVariantMap lastBody() { return MetadataTest::bodyOf(m_service.server().lastRequest()).toMap(); }
    // Markers have two ids. This looks for the list's internal one, which the setters,
    // deleteMarker(), leavesOnDelete() and clipForMarker() take. The service's id, as given to
    // putMarker(), is what refreshMarker(), removeMarker() and databaseIds() work with.
    static Marker *byId(const SequenceMarkers &markers, int id);
    static QList<int> databaseIds(const SequenceMarkers &markers);

    TestMetadataService m_service;
    std::unique_ptr<TestMetadata::StandInClient> m_client;
    std::unique_ptr<AssetRegister> m_register;
    ClipPtr m_clip;
};

void TestSequenceMarkers::initTestCase()
{
    // The service has to listen before the client is made, because the client needs its port.
    QVERIFY(m_service.start());
    TestMetadata::routeServicesToLocalHost();
    m_client = std::make_unique<TestMetadata::StandInClient>(m_service.port());
    QormAPI::setClientForTesting(m_client.get());
}

void TestSequenceMarkers::cleanupTestCase()
{
    // QormAPI was handed a bare pointer, so it has to let go of the client before m_client is
    // destroyed with this object.
    QormAPI::setClientForTesting(nullptr);
}

// The keys and the list filter are named again after every reset, so a test may call this halfway,
// as refreshOrder() does, and put new records straight away. Clearing the log also means earlier
// requests no longer count in what the test compares.
void TestSequenceMarkers::resetService()
{
    m_service.reset();
    m_service.setIdKey(Collection, QStringLiteral("sequence_marker_id"));
    m_service.setUuidKey(Collection, QStringLiteral("sequence_marker_uuid"));
    m_service.addListFilter(Collection, QStringLiteral("sequence_id"));
}

// The register comes before the clip and is already shut down when the clip and any sequence are
// made.
void TestSequenceMarkers::init()
{
    resetService();
    m_register = std::make_unique<AssetRegister>();
    // Nothing loads or writes the sequences behind the tests' backs.
    m_register->finaliseUpdatesAndShutdown();
    m_clip = makeClip(ClipSpec());
}

void TestSequenceMarkers::cleanup()
{
    // The last updates of the lists a test made are answered before the next test's service.
    QVERIFY(SequenceMarkers::waitForRequests(10000));
    m_clip.reset();
    m_register.reset();
}

// Markers name their entry by database id, so the entries need ids that match the records. All
// three share one clip and differ in the part of it they show.
SequencePtr TestSequenceMarkers::storedSequence()
{
    SequencePtr sequence(new Sequence(Sequence::SEQUENCE_DATABASE, StoredId));
    for (int i = 0; i < 3; ++i)
        sequence->insertEntry(storedEntry(101 + i), -1);
    return sequence;
}

SequenceEntry TestSequenceMarkers::storedEntry(int databaseId) const
{
    // For 102 the index is 1, giving source frames 20 to 29, both included. Sources step by 20 and
    // the timeline by 10, so a source frame less ten times the index is the timeline frame: 25 in
    // entry 102 is shown at 15. Only in entry 101 do the two agree.
    const int index = databaseId - 101;
    SequenceEntry entry(m_clip, frame(index * 20), frame(index * 20 + 9));
    entry.setDatabaseEntryID(databaseId);
    entry.setIndexInSequence(StoredId, index);
    return entry;
}

// The frame is one of the clip's source, not of the timeline. Putting an id that exists replaces
// the record, which is how tests play a change made by another client.
void TestSequenceMarkers::putMarker(
    int id, int entryId, qint64 sourceFrame, const QString &comment, const QColor &colour)
{
    SequenceMarkerData record;
    record.setDatabaseEntryID(id);
    // Each put gives a new uuid, even for the same id. refreshOrder() puts marker 5 again with
    // equal contents and expects no change to be reported, so a new uuid alone must not count as
    // one.
    record.setUuid(QUuid::createUuid());
    record.setSequenceID(StoredId);
    record.setSequenceEntryID(entryId);
    record.setTimeInSequenceEntry(frame(sourceFrame));
    record.setComment(comment);
    record.setColor(colour);
    m_service.put(Collection, id, record.toJSON(0).toMap());
}

std::unique_ptr<SequenceMarkers> TestSequenceMarkers::markersOf(const SequencePtr &sequence)
{
    // With false here the test drives the update itself through updateNow(). A timer of the list's
    // own could send requests between two steps and upset the exact request lists compared later.
    auto markers = std::make_unique<SequenceMarkers>(sequence, false);
    // The first read is in before the test goes on.
    if (!answered(*markers))
        qWarning("The markers were not read");
    // Cleared only after the wait, so the first read does not appear among the requests a test
    // compares. Tests that check that read build their list themselves.
    clearRequests();
    return markers;
}

// Null tells the caller that the marker has left the list. A marker keeps its internal id when it
// is created on the service or refreshed, so the id can be held across both.
Marker *TestSequenceMarkers::byId(const SequenceMarkers &markers, int id)
{
    for (Marker *marker : markers.markers()) {
        if (marker->id() == id)
            return marker;
    }
    return nullptr;
}

QList<int> TestSequenceMarkers::databaseIds(const SequenceMarkers &markers)
{
    QList<int> ids;
    for (const Marker *marker : markers.markers())
        ids << marker->databaseEntryID();
    return ids;
}

// Marker 5 sits at source 25 of entry 102, five frames in, and so at timeline 15; 6 is at 2 and 7,
// nine frames into entry 103, at 29. The times 15, 2, 29 are not ascending, so the row also shows
// that the list keeps the service's order.
void TestSequenceMarkers::reading_data()
{
    QTest::addColumn<bool>("withEntries");
    QTest::addColumn<QList<int>>("ids"); // database ids in list order
    QTest::addColumn<QList<int>>("times"); // timeline frames; -1 for a null time
    QTest::addColumn<QStringList>("sent");

    const QStringList get {QStringLiteral("GET /sequence_markers?sequence_id=%1").arg(StoredId)};
    QTest::newRow("in server order, on their entries")
        << true << QList<int>({5, 6, 7}) << QList<int>({15, 2, 29}) << get;
    // The markers are stored on the service here too. An empty list thus comes from not asking,
    // which the empty request list confirms.
    QTest::newRow("no entries: nothing asked") << false << QList<int>() << QList<int>() << QStringList();
}

void TestSequenceMarkers::reading()
{
    QFETCH(bool, withEntries);
    QFETCH(QList<int>, ids);
    QFETCH(QList<int>, times);
    QFETCH(QStringList, sent);
    putMarker(5, 102, 25);
    putMarker(6, 101, 2);
    putMarker(7, 103, 49);
    SequencePtr sequence
        = withEntries ? storedSequence() : SequencePtr(new Sequence(Sequence::SEQUENCE_DATABASE, StoredId));
    clearRequests();
    SequenceMarkers markers(sequence, false);
    // Connecting after construction loses nothing: the answer is taken in through the event loop,
    // which has not run yet.
    SignalLog log(&markers);
    QSignalSpy loaded(&markers, &SequenceMarkers::loaded);
    // Read off this thread: empty until the answer is in.
    QCOMPARE(markers.isLoading(), withEntries);
    QVERIFY(markers.markers().isEmpty());
    QVERIFY(answered(markers));
    QVERIFY(!markers.isLoading());
    QCOMPARE(loaded.count(), withEntries ? 1 : 0);
    // The markers read are no additions of another client's.
    QVERIFY(log.lines.isEmpty());
    QCOMPARE(requests(), sent);
    QCOMPARE(databaseIds(markers), ids);
    for (int i = 0; i < times.size(); ++i) {
        const Marker *marker = markers.markers().at(i);
        QCOMPARE(marker->time(), frame(times.at(i)));
        QVERIFY(marker->isSequenceMarker);
        // entryID is the id the sequence itself gives an entry, while the record names the entry
        // by its database id. The list has to translate one into the other when it reads.
        QCOMPARE(marker->entryID, sequence->entryByDatabaseID(marker->sequenceMarker.sequenceEntryID()).id());
        // Read clean: nothing goes out on the next tick.
        QVERIFY(!marker->needsUpdate());
    }
    markers.updateNow();
    QVERIFY(answered(markers));
    QCOMPARE(requests(), sent);
}

// A marker added before the first read is in stays, before the markers read, and is created once;
// a refresh asked meanwhile reads again after it. A failed read leaves only the added marker
// until then.
void TestSequenceMarkers::addedWhileLoading_data()
{
    QTest::addColumn<bool>("readFails");
    QTest::newRow("read") << false;
    QTest::newRow("read fails") << true;
}

void TestSequenceMarkers::addedWhileLoading()
{
    QFETCH(bool, readFails);
    putMarker(5, 102, 25, QStringLiteral("five"));
    putMarker(6, 101, 2, QStringLiteral("six"));
    if (readFails)
        m_service.failNext("GET", QStringLiteral("/sequence_markers"), 500);
    clearRequests();
    MessageCapture capture;
    SequenceMarkers markers(storedSequence(), false);
    SignalLog log(&markers);
    QSignalSpy loaded(&markers, &SequenceMarkers::loaded);
    QVERIFY(markers.isLoading());
    // Frame 22 is two frames into entry 103, so the creation goes to that entry's address. Nothing
    // has been read at this point, and the anchor is found from the sequence alone.
    const int added = markers.addMarker(frame(22), Qt::blue, QStringLiteral("added"), {}, -1);
    // The first read is still out, so this must be remembered and not dropped: in the failing row
    // it is what brings markers 5 and 6 in.
    markers.refresh();
    QCOMPARE(markers.markers().size(), 1);
    QVERIFY(answered(markers));
    // One signal although the list was read twice, and also one when the first read failed: loaded
    // marks the end of the first read, whatever its outcome.
    QCOMPARE(loaded.count(), 1);
    QVERIFY(!markers.isLoading());

    const QString list = QStringLiteral("GET /sequence_markers?sequence_id=%1").arg(StoredId);
    const QStringList sent = requests();
    // The first read, the creation, a request that follows the creation and is not compared here,
    // and the refresh at the end. The refresh has to come after the creation, or the added marker
    // would be missing from what it reads.
    QCOMPARE(sent.size(), 4);
    QCOMPARE(sent.at(0), list);
    QCOMPARE(sent.at(1), QStringLiteral("POST /sequence_markers/103"));
    QCOMPARE(sent.at(3), list);
    const Marker *marker = byId(markers, added);
    QVERIFY(marker);
    QVERIFY(marker->hasDatabaseEntryID());
    QCOMPARE(databaseIds(markers), QList<int>({marker->databaseEntryID(), 5, 6}));
    QCOMPARE(markers.markers().last()->comments(), QStringLiteral("six"));
    // The refresh after a failed read brings the others in as additions; a first read does not.
    QCOMPARE(log.lines.filter(QStringLiteral("added")).size(), readFails ? 2 : 0);
    QCOMPARE(capture.warnings().filter(QStringLiteral("reading the markers failed")).size(), readFails ? 1 : 0);
    // The two stored and one new: neither the refresh nor the failed read made the added marker go
    // out a second time.
    QCOMPARE(m_service.count(Collection), 3);
}

void TestSequenceMarkers::updatesRunForValidSequences_data()
{
    // The warning is expected in exactly the rows where updates do not run. A capture sequence
    // counts as valid and updates, although its markers are not sent to the service.
    QTest::addColumn<int>("kind"); // 0 none, 1 invalid, 2 stored, 3 capture
    QTest::addColumn<bool>("updating");
    QTest::addColumn<bool>("warned");
    QTest::newRow("no sequence") << 0 << false << true;
    QTest::newRow("invalid sequence") << 1 << false << true;
    QTest::newRow("stored sequence") << 2 << true << false;
    QTest::newRow("capture sequence") << 3 << true << false;
}

void TestSequenceMarkers::updatesRunForValidSequences()
{
    QFETCH(int, kind);
    QFETCH(bool, updating);
    QFETCH(bool, warned);
    SequencePtr sequence;
    if (kind == 1)
        sequence = SequencePtr(new Sequence(QList<int> {0}, Sequence::SEQUENCE_LOGGING));
    else if (kind == 2)
        sequence = storedSequence();
    else if (kind == 3)
        sequence = SequencePtr(new Sequence(QList<ClipPtr> {m_clip}, Sequence::SEQUENCE_CAPTURE));
    // In place before the list is made, because the warning comes while it is constructed.
    MessageCapture capture;
    // The second argument is left out, unlike in the other tests: this one is about whether the
    // list starts its updates by itself.
    SequenceMarkers markers(sequence);
    QCOMPARE(markers.isUpdating(), updating);
    QCOMPARE(markers.sequence(), sequence);
    QCOMPARE(capture.warnings().contains(QStringLiteral("Qorm::Markers::sync - failed to grab log ID")), warned);
    // True for the stored sequence as well, since its read has not been answered and the service
    // holds no markers for it. cleanup() waits for that answer.
    QVERIFY(markers.markers().isEmpty());
    if (kind == 0) {
        // A list made without any sequence has to accept refresh() and stay empty.
        SequenceMarkers inert;
        QVERIFY(!inert.isUpdating());
        inert.refresh();
        QVERIFY(inert.markers().isEmpty());
    }
}

void TestSequenceMarkers::addAnchorsToTheEntry()
{
    auto markers = markersOf(storedSequence());
    // Timeline frame 15 is five frames into entry 102, which shows source 20 to 29, so the record
    // has to carry source frame 25 and the creation has to go to entry 102.
    const int id = markers->addMarker(frame(15), Qt::blue, QStringLiteral("cut here"), {{"take", 2}}, -1);
    QVERIFY(answered(*markers));
    QVERIFY(id > 0);
    // The creation and the read-back of the new record. Only the first is compared here;
    // closingWhileARequestIsOut_data() spells out both.
    QCOMPARE(requests().size(), 2);
    QCOMPARE(requests().first(), QStringLiteral("POST /sequence_markers/102"));
    const Marker *marker = byId(*markers, id);
    QVERIFY(marker);
    QVERIFY(marker->hasDatabaseEntryID());
    const SequenceMarkerData &record = marker->sequenceMarker;
    QCOMPARE(record.sequenceEntryID(), 102);
    QCOMPARE(record.sequenceID(), StoredId);
    QCOMPARE(record.timeInSequenceEntry(), frame(25));
    // The time it was given, not the service's.
    QCOMPARE(marker->time(), frame(15));
    QCOMPARE(marker->entryID, markers->sequence()->entryByDatabaseID(102).id());
    QVERIFY(!marker->needsUpdate());
    const QVariantMap stored = m_service.record(Collection, marker->databaseEntryID());
    QCOMPARE(stored.value("sequence_entry_id").toInt(), 102);
    QCOMPARE(stored.value("comment").toString(), QStringLiteral("cut here"));
    QVERIFY(stored.contains("time_in_sequence_entry"));
    clearRequests();
    // Creating a marker must leave it clean. Otherwise the next tick would send an update that
    // repeats what was just stored.
    markers->updateNow();
    QVERIFY(answered(*markers));
    QVERIFY(requests().isEmpty());
}

void TestSequenceMarkers::addTakesTheGivenId_data()
{
    QTest::addColumn<int>("given");
    QTest::newRow("7") << 7;
    QTest::newRow("0") << 0;
    QTest::newRow("-1: a new one") << -1;
}

void TestSequenceMarkers::addTakesTheGivenId()
{
    QFETCH(int, given);
    auto markers = markersOf(storedSequence());
    // Takes the next internal id from the same counter the list uses. The marker added without a
    // given id must then get the one after it, so no other marker may be made between these two
    // lines.
    const Marker probe(true, frame(0), QString(), QColor());
    const int id = markers->addMarker(frame(3), Qt::red, QString(), {}, given);
    QVERIFY(answered(*markers));
    // Zero counts as a given id; only a negative number asks for a new one.
    QCOMPARE(id, given >= 0 ? given : probe.id() + 1);
    QVERIFY(byId(*markers, id));
}

void TestSequenceMarkers::addOutsideEveryEntry()
{
    auto markers = markersOf(storedSequence());
    SignalLog log(markers.get());
    MessageCapture capture;
    // The timeline ends at frame 29, so no entry can hold this time and there is nothing to anchor
    // the marker to.
    const int id = markers->addMarker(frame(500), Qt::red, QString(), {}, -1);
    QVERIFY(answered(*markers));
    // Reported, but with nothing stored yet it is not removed; naming no entry of the sequence,
    // it stays here and no record of it is asked of the service.
    QVERIFY(id > 0);
    QCOMPARE(log.lines, QStringList {QStringLiteral("invalidated %1").arg(id)});
    QVERIFY(capture.warnings().contains(QStringLiteral("No entry id - can't delete")));
    QVERIFY(byId(*markers, id));
    QCOMPARE(requests().filter("POST").size(), 0);
}

void TestSequenceMarkers::updateTickSendsOnce()
{
    putMarker(5, 102, 25, QStringLiteral("old"), Qt::red);
    auto markers = markersOf(storedSequence());
    const int id = markers->markers().first()->id();
    // Setting the value a marker already has is no edit. If it marked the marker as changed, the
    // tick below would send an update with nothing new in it.
    markers->setMarkerComments(id, QStringLiteral("old"));
    markers->setMarkerColor(id, Qt::red);
    markers->updateNow();
    QVERIFY(answered(*markers));
    QVERIFY(requests().isEmpty());

    markers->setMarkerComments(id, QStringLiteral("new"));
    markers->setMarkerColor(id, Qt::green);
    // An id the list does not know is passed over and must not cause a request or disturb the
    // edits of the real marker.
    markers->setMarkerComments(id + 1000, QStringLiteral("nobody"));
    markers->updateNow();
    QVERIFY(answered(*markers));
    // Two edits of one marker travel in a single update. The body names only what changed, hence
    // the checks that no time field is in it: sending an unchanged time could overwrite a move
    // made elsewhere.
    QCOMPARE(requests(), QStringList {"PUT /sequence_markers/5"});
    const QVariantMap body = lastBody();
    QCOMPARE(body.value("comment").toString(), QStringLiteral("new"));
    QVERIFY(body.contains("color"));
    QVERIFY(!body.contains("in_time"));
    QVERIFY(!body.contains("time_in_sequence_entry"));
    QCOMPARE(m_service.record(Collection, 5).value("comment").toString(), QStringLiteral("new"));
    markers->updateNow();
    QVERIFY(answered(*markers));
    QCOMPARE(requests().size(), 1);
}

void TestSequenceMarkers::failedUpdateIsSentAgain()
{
    putMarker(5, 102, 25, QStringLiteral("old"));
    auto markers = markersOf(storedSequence());
    markers->setMarkerComments(markers->markers().first()->id(), QStringLiteral("new"));
    // Only the next matching request fails, so the second tick meets a working service.
    m_service.failNext("PUT", QStringLiteral("/sequence_markers/"), 500);
    markers->updateNow();
    QVERIFY(answered(*markers));
    QCOMPARE(requests(), QStringList {"PUT /sequence_markers/5"});
    QCOMPARE(m_service.record(Collection, 5).value("comment").toString(), QStringLiteral("old"));
    // Kept to show that the retry sends the same edit in full: a failed update must not clear the
    // marks of the fields it carried.
    const QByteArray firstBody = m_service.server().lastRequest().body;
    markers->updateNow();
    QVERIFY(answered(*markers));
    QCOMPARE(requests(), QStringList({"PUT /sequence_markers/5", "PUT /sequence_markers/5"}));
    QCOMPARE(m_service.server().lastRequest().body, firstBody);
    QCOMPARE(m_service.record(Collection, 5).value("comment").toString(), QStringLiteral("new"));
    // Once the retry has succeeded the marker is clean, so the count stays at two.
    markers->updateNow();
    QVERIFY(answered(*markers));
    QCOMPARE(requests().size(), 2);
}

// An update goes off this thread; an edit made before its answer is in keeps its mark and goes
// with the next tick, and a tick meanwhile sends nothing twice.
void TestSequenceMarkers::editWhileUpdateIsOnItsWay()
{
    putMarker(5, 102, 25, QStringLiteral("old"));
    auto markers = markersOf(storedSequence());
    const int id = markers->markers().first()->id();
    markers->setMarkerComments(id, QStringLiteral("first"));
    markers->updateNow();
    // The event loop has not run since the tick, so the answer cannot have been taken in, even if
    // the service has already replied.
    QVERIFY(markers->isSending());
    markers->setMarkerComments(id, QStringLiteral("second"));
    // With the marker's update still out, this tick leaves it alone. A second request now could
    // overtake the first and leave the older comment on the service.
    markers->updateNow();
    QVERIFY(answered(*markers));
    QCOMPARE(requests(), QStringList {"PUT /sequence_markers/5"});
    QCOMPARE(m_service.record(Collection, 5).value("comment").toString(), QStringLiteral("first"));
    // The answer confirms "first", but the marker holds "second". Clearing the mark on any
    // successful answer would lose the later edit.
    QVERIFY(byId(*markers, id)->needsUpdate());
    markers->updateNow();
    QVERIFY(answered(*markers));
    QCOMPARE(requests(), QStringList({"PUT /sequence_markers/5", "PUT /sequence_markers/5"}));
    QCOMPARE(m_service.record(Collection, 5).value("comment").toString(), QStringLiteral("second"));
    QVERIFY(!byId(*markers, id)->needsUpdate());
}

// A creation goes off this thread: an edit made before its answer takes the service's id and
// goes with the next tick; a marker the user deletes meanwhile leaves the list at once and is
// deleted on the service once it has been created there.
void TestSequenceMarkers::creationOnItsWay()
{
    auto markers = markersOf(storedSequence());
    // Its creation carries "first", as the next edit is made after the request has gone out. The
    // service therefore stores "first" until the tick below brings "second".
    const int edited = markers->addMarker(frame(15), Qt::blue, QStringLiteral("first"), {}, -1);
    QVERIFY(markers->isSending());
    markers->setMarkerComments(edited, QStringLiteral("second"));
    const int removed = markers->addMarker(frame(5), Qt::red, QStringLiteral("gone"), {}, -1);
    // The service's id is not known yet, so no deletion can be sent now. The list has to remember
    // the wish and act on it when the creation is answered.
    markers->deleteMarker(removed);
    QVERIFY(!byId(*markers, removed));
    QVERIFY(answered(*markers));

    const Marker *marker = byId(*markers, edited);
    QVERIFY(marker->hasDatabaseEntryID());
    QVERIFY(marker->needsUpdate());
    const int databaseId = marker->databaseEntryID();
    QCOMPARE(m_service.record(Collection, databaseId).value("comment").toString(), QStringLiteral("first"));
    markers->updateNow();
    QVERIFY(answered(*markers));
    QCOMPARE(m_service.record(Collection, databaseId).value("comment").toString(), QStringLiteral("second"));
    QVERIFY(!marker->needsUpdate());
    // Created, then deleted: only the edited one is left there.
    QCOMPARE(m_service.count(Collection), 1);
    const QStringList sent = requests();
    QCOMPARE(sent.filter(QStringLiteral("POST")).size(), 2);
    QCOMPARE(sent.filter(QStringLiteral("DELETE")).size(), 1);
}

void TestSequenceMarkers::moveReanchors()
{
    putMarker(5, 102, 25);
    auto markers = markersOf(storedSequence());
    Marker *marker = markers->markers().first();
    const int id = marker->id();
    // Source 25 of entry 102 is already shown at timeline 15, so this move changes nothing and
    // must not be sent.
    markers->setMarkerTime(id, frame(15));
    markers->updateNow();
    QVERIFY(answered(*markers));
    QVERIFY(requests().isEmpty());

    // Into entry 103, four frames in: source 44.
    markers->setMarkerTime(id, frame(24));
    QCOMPARE(marker->time(), frame(24));
    // Entry and time change together. A record with the new entry and the old source frame 25
    // would name a frame outside entry 103, which shows 40 to 49.
    QCOMPARE(marker->sequenceMarker.sequenceEntryID(), 103);
    QCOMPARE(marker->sequenceMarker.timeInSequenceEntry(), frame(44));
    QCOMPARE(marker->entryID, markers->sequence()->entryByDatabaseID(103).id());
    markers->updateNow();
    QVERIFY(answered(*markers));
    QCOMPARE(requests(), QStringList {"PUT /sequence_markers/5"});
    const QVariantMap body = lastBody();
    QCOMPARE(body.value("sequence_entry_id").toInt(), 103);
    QVERIFY(body.contains("time_in_sequence_entry"));
    QVERIFY(!body.contains("in_time"));
    QVERIFY(!body.contains("time_in_sequence"));

    // Within its entry only the time in it changes.
    markers->setMarkerTime(id, frame(21));
    markers->updateNow();
    QVERIFY(answered(*markers));
    QCOMPARE(requests().size(), 2);
    // Timeline 21 is one frame into entry 103, so source 41.
    QCOMPARE(marker->sequenceMarker.timeInSequenceEntry(), frame(41));
    QVERIFY(lastBody().contains("time_in_sequence_entry"));
}

void TestSequenceMarkers::timelineShiftsTimes()
{
    putMarker(5, 103, 45);
    const SequencePtr sequence = storedSequence();
    auto markers = markersOf(sequence);
    SignalLog log(markers.get());
    Marker *marker = markers->markers().first();
    // Source 45 is five frames into entry 103, which starts at timeline 20.
    QCOMPARE(marker->time(), frame(25));
    // Entry 101 moves to the end: 103 now starts at 10.
    QVERIFY(sequence->moveEntry(sequence->entryAt(0), 2));
    // The order is now 102, 103, 101. The marker stays five frames into its entry and so shows at
    // 15. Its anchor is untouched, which is why one "times" signal goes out and no request.
    QCOMPARE(marker->time(), frame(15));
    QCOMPARE(log.lines, QStringList {"times"});
    markers->updateNow();
    QVERIFY(answered(*markers));
    QVERIFY(requests().isEmpty());
}

void TestSequenceMarkers::moveBeforeATimelineChangeStillSendsTheAnchor()
{
    putMarker(5, 102, 25);
    const SequencePtr sequence = storedSequence();
    auto markers = markersOf(sequence);
    Marker *marker = markers->markers().first();
    // Into entry 103 at source 44, then the timeline changes before the tick.
    markers->setMarkerTime(marker->id(), frame(24));
    QVERIFY(sequence->moveEntry(sequence->entryAt(0), 2));
    // Entry 103 now begins at 10 and the marker is four frames into it. Working the time out anew
    // must not clear the mark of the move that has not been sent.
    QCOMPARE(marker->time(), frame(14));
    markers->updateNow();
    QVERIFY(answered(*markers));
    QCOMPARE(requests(), QStringList {"PUT /sequence_markers/5"});
    QCOMPARE(lastBody().value("sequence_entry_id").toInt(), 103);
    QVERIFY(lastBody().contains("time_in_sequence_entry"));
    QVERIFY(!lastBody().contains("in_time"));
    const QVariantMap stored = m_service.record(Collection, 5);
    // Compared with what was sent and not with a literal, so the test does not depend on how a
    // time is written in the record.
    QCOMPARE(stored.value("time_in_sequence_entry"), lastBody().value("time_in_sequence_entry"));
}

// Both ways of losing a frame end alike: the marker's source frame 28 is no longer shown, either
// because entry 102 now ends at 25 or because the entry is gone.
void TestSequenceMarkers::entryLeavesAndComesBack_data()
{
    QTest::addColumn<bool>("removeEntry"); // else the entry is trimmed and the trim undone
    QTest::newRow("trim undone") << false;
    QTest::newRow("removal undone") << true;
}

void TestSequenceMarkers::entryLeavesAndComesBack()
{
    QFETCH(bool, removeEntry);
    // Source 28 in entry 102 is timeline 18, and source 41 in entry 103 is timeline 21; both come
    // back at the end once the change is undone.
    putMarker(5, 102, 28, QStringLiteral("keep me"));
    putMarker(6, 103, 41);
    const SequencePtr sequence = storedSequence();
    auto markers = markersOf(sequence);
    SignalLog log(markers.get());
    Marker *marker = markers->markers().first();
    const int id = marker->id();
    // Made before the entry leaves, to show that an edit already waiting is still sent while the
    // marker has no place on the timeline.
    markers->setMarkerComments(id, QStringLiteral("edited"));

    const SequenceEntry entry = sequence->entryByDatabaseID(102);
    if (removeEntry)
        QVERIFY(sequence->deleteEntry(entry));
    else
        sequence->setEntryEnd(entry, frame(25), false);
    // Detached, not deleted: no request, no invalidation, still listed.
    QCOMPARE(byId(*markers, id), marker);
    QVERIFY(marker->time().isNull());
    // Zero and a null time mean the marker is detached. The record keeps entry 102 and source 28,
    // the only trace from which its place can be found again.
    QCOMPARE(marker->entryID, 0);
    QCOMPARE(marker->sequenceMarker.sequenceEntryID(), 102);
    QCOMPARE(marker->sequenceMarker.timeInSequenceEntry(), frame(28));
    QCOMPARE(log.lines.filter("invalidated").size(), 0);
    QVERIFY(log.lines.contains("times"));
    QVERIFY(requests().filter("DELETE").isEmpty());
    QVERIFY(m_service.record(Collection, 5).size() > 0);
    // The other marker follows the timeline.
    QCOMPARE(markers->markers().at(1)->time(), frame(removeEntry ? 11 : 17));

    // The edit still goes out, the anchor stays as it was.
    markers->updateNow();
    QVERIFY(answered(*markers));
    QCOMPARE(requests(), QStringList {"PUT /sequence_markers/5"});
    QCOMPARE(lastBody().value("sequence_entry_id").toInt(), 102);
    // The update names the entry but no time in it: sending a time for a detached marker would
    // overwrite the anchor it needs to come back.
    QVERIFY(!lastBody().contains("time_in_sequence_entry"));

    if (removeEntry)
        sequence->insertEntry(storedEntry(102), 1);
    else
        sequence->setEntryEnd(entry, frame(29), false);
    // The place is found again through database id 102 and source frame 28. The reinserted entry
    // is a new object, so a match by anything other than the database id would miss it.
    QCOMPARE(marker->time(), frame(18));
    QCOMPARE(marker->entryID, sequence->entryByDatabaseID(102).id());
    QCOMPARE(markers->markers().at(1)->time(), frame(21));
    QCOMPARE(log.lines.filter("invalidated").size(), 0);
    markers->updateNow();
    QVERIFY(answered(*markers));
    // Coming back is not an edit, so no second update goes out.
    QCOMPARE(requests().size(), 1);
}

void TestSequenceMarkers::detachedMarkerIsDeletedByTheUser()
{
    putMarker(5, 102, 28);
    const SequencePtr sequence = storedSequence();
    auto markers = markersOf(sequence);
    const int id = markers->markers().first()->id();
    QVERIFY(sequence->deleteEntry(sequence->entryByDatabaseID(102)));
    // A marker without a place on the timeline still has its record. Unlike the loss of the entry,
    // the user's own deletion has to reach the service.
    markers->deleteMarker(id);
    QVERIFY(answered(*markers));
    QCOMPARE(requests(), QStringList {"DELETE /sequence_markers/5"});
    QVERIFY(markers->markers().isEmpty());
    QCOMPARE(m_service.count(Collection), 0);
}

void TestSequenceMarkers::refreshOrder()
{
    putMarker(5, 101, 2, QStringLiteral("same"));
    putMarker(6, 102, 22, QStringLiteral("before"));
    putMarker(7, 103, 42, QStringLiteral("going"));
    auto markers = markersOf(storedSequence());
    const QList<Marker *> before = markers->markers();
    // The ids are taken before the refresh, since marker 7 leaves the list in it and its pointer
    // must not be used afterwards.
    const int same = before.at(0)->id();
    const int changed = before.at(1)->id();
    const int going = before.at(2)->id();

    // On the service 6 changed its comment, 7 left and 8 arrived.
    resetService();
    putMarker(5, 101, 2, QStringLiteral("same"));
    putMarker(6, 102, 22, QStringLiteral("after"));
    putMarker(8, 103, 48, QStringLiteral("new"));

    SignalLog log(markers.get());
    markers->refresh();
    QVERIFY(answered(*markers));
    const int added = markers->markers().last()->id();
    // The order is part of what is tested: removals first, then additions, then changes. Marker 5
    // is the same on both sides and gets no line.
    QCOMPARE(log.lines,
        QStringList({QStringLiteral("removed %1").arg(going), QStringLiteral("added %1").arg(added),
            QStringLiteral("changed %1").arg(changed)}));
    QCOMPARE(databaseIds(*markers), QList<int>({5, 6, 8}));
    // The changed one keeps its id, the added one has a new one.
    QCOMPARE(markers->markers().at(0)->id(), same);
    QCOMPARE(markers->markers().at(1)->id(), changed);
    QCOMPARE(markers->markers().at(1)->comments(), QStringLiteral("after"));
    QVERIFY(added != same && added != changed && added != going);
    // Source 48 is eight frames into entry 103, so timeline 28.
    QCOMPARE(markers->markers().at(2)->time(), frame(28));
    QVERIFY(!markers->markers().at(1)->needsUpdate());
    // Nothing was deleted on the service.
    QVERIFY(requests().filter("DELETE").isEmpty());
}

void TestSequenceMarkers::failedReadKeepsTheList()
{
    putMarker(5, 101, 2, QStringLiteral("one"));
    putMarker(6, 102, 22, QStringLiteral("two"));
    auto markers = markersOf(storedSequence());
    const QList<Marker *> before = markers->markers();
    // A waiting edit, to show that neither the failed read nor the read that follows the next tick
    // loses it.
    markers->setMarkerComments(before.at(1)->id(), QStringLiteral("unsent"));
    SignalLog log(markers.get());
    m_service.failNext("GET", QStringLiteral("/sequence_markers"), 503);
    markers->refresh();
    QVERIFY(answered(*markers));
    QCOMPARE(requests(), QStringList {QStringLiteral("GET /sequence_markers?sequence_id=%1").arg(StoredId)});
    // Compares the pointers, so the very same marker objects have to survive. A list emptied and
    // filled again with equal markers would fail.
    QCOMPARE(markers->markers(), before);
    QVERIFY(log.lines.isEmpty());
    markers->updateNow();
    QVERIFY(answered(*markers));
    // The unsent edit goes first, then the list is read again.
    QCOMPARE(requests().mid(1),
        QStringList({QStringLiteral("PUT /sequence_markers/6"),
            QStringLiteral("GET /sequence_markers?sequence_id=%1").arg(StoredId)}));
    QCOMPARE(m_service.record(Collection, 6).value("comment").toString(), QStringLiteral("unsent"));
    QCOMPARE(markers->markers(), before);
}

// A read of the list the service does not give (out of reach, silent, failing) is told with its
// words, leaves the markers shown as they were and sends nothing; the update that finds the
// service answering reads the list again, once.
void TestSequenceMarkers::failedReadNamedAndReadAgain_data()
{
    // The detail is a part of the text that readFailure() has to contain. Only the 403 row counts
    // as refused: there the service answered and said no, while the other faults are an
    // unreachable, silent or failing service.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("firstRead");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<bool>("refused");

    // Each fault is tried on a list that has shown nothing yet and on one that already holds
    // markers, as only the second can lose something.
    for (bool first : {true, false}) {
        const char *when = first ? "first read, " : "refresh, ";
        QTest::addRow("%sconnection refused", when) << "closed" << first << "refused" << false;
        QTest::addRow("%ssilent", when) << "silent" << first << "no answer in 1 s" << false;
        QTest::addRow("%sunavailable", when) << "503" << first << "HTTP 503" << false;
        QTest::addRow("%srefused by the service", when) << "403" << first << "HTTP 403" << true;
    }
}

void TestSequenceMarkers::failedReadNamedAndReadAgain()
{
    QFETCH(QString, fault);
    QFETCH(bool, firstRead);
    QFETCH(QString, detail);
    QFETCH(bool, refused);
    putMarker(5, 101, 2, QStringLiteral("one"));
    putMarker(6, 102, 22, QStringLiteral("two"));
    MessageCapture quiet;
    // In seconds, and matched by the "no answer in 1 s" of the silent rows. It also keeps those
    // rows short, since each waits out two reads.
    m_client->setTimeout(1);
    // The closed and silent faults last until switched off. The status faults are counted instead,
    // two of them, and are used up by the first failing read and the one retry, so switching them
    // off needs no action.
    const auto setFault = [&](bool on) {
        if (fault == "closed")
            QVERIFY(m_service.server().setRefusing(on));
        else if (fault == "silent")
            m_service.setSilent(on);
        else if (on)
            // The read, and the one tried again while the fault lasts.
            m_service.failNext("GET", QStringLiteral("/sequence_markers"), fault.toInt(), 2);
    };
    // The service and the client are shared by all tests, and a failed check leaves the function
    // early. The guard restores both on every way out.
    const auto undo = qScopeGuard([&] {
        m_service.setSilent(false);
        m_service.server().setRefusing(false);
        m_client->setTimeout(60);
    });

    std::unique_ptr<SequenceMarkers> markers;
    QList<Marker *> before;
    if (!firstRead) {
        // Read before the fault is set, so these markers have to stay through both failures.
        markers = markersOf(storedSequence());
        before = markers->markers();
        QCOMPARE(before.size(), 2);
    }
    setFault(true);
    // The list reads as soon as it is made, so here it has to be made while the fault is on. The
    // spy and the log still see everything, as the answer waits for the event loop.
    if (firstRead)
        markers = std::make_unique<SequenceMarkers>(storedSequence(), false);
    QSignalSpy told(markers.get(), &SequenceMarkers::readFailureChanged);
    SignalLog log(markers.get());
    if (!firstRead)
        markers->refresh();
    QVERIFY(answered(*markers));
    QVERIFY(markers->readFailed());
    QVERIFY2(markers->readFailure().contains(detail), qPrintable(markers->readFailure()));
    QCOMPARE(markers->readRefused(), refused);
    QCOMPARE(told.count(), 1);
    QCOMPARE(markers->markers(), before);
    QVERIFY(log.lines.isEmpty());

    // Tried again with the update while the fault lasts: still kept, still told.
    markers->updateNow();
    QVERIFY(answered(*markers));
    QVERIFY(markers->readFailed());
    QCOMPARE(markers->markers(), before);

    // Put while the service still cannot be read. Finding marker 7 in the list afterwards shows
    // that it really was read again.
    putMarker(7, 103, 44, QStringLiteral("three"));
    setFault(false);
    markers->updateNow();
    QVERIFY(answered(*markers));
    QVERIFY(!markers->readFailed());
    QVERIFY(markers->readFailure().isEmpty());
    // Once for the failure and once for the recovery. The retry that failed in between changed
    // nothing, so it is not told.
    QCOMPARE(told.count(), 2);
    QCOMPARE(databaseIds(*markers), QList<int>({5, 6, 7}));
    // The recovered read merges into the list, so the marker objects held before the fault are
    // still the ones in it. After a failed first read there are none to check.
    for (Marker *kept : qAsConst(before))
        QVERIFY(markers->markers().contains(kept));
    // Nothing written or deleted because of the failed reads.
    for (const QString &request : requests())
        QVERIFY2(request.startsWith(QLatin1String("GET ")), qPrintable(request));
    QCOMPARE(m_service.count(Collection), 3);
    // Read, the list is not read again.
    clearRequests();
    // With the failure over, an update goes back to sending only what has changed, and here
    // nothing has.
    markers->updateNow();
    QVERIFY(answered(*markers));
    QCOMPARE(requests(), QStringList());
}

void TestSequenceMarkers::entriesChangedRefreshes()
{
    putMarker(5, 101, 2);
    const SequencePtr sequence = storedSequence();
    auto markers = markersOf(sequence);
    // Stored after the first read, so only a new read of the list can bring it in.
    putMarker(6, 102, 22);
    SignalLog log(markers.get());
    // Emitted by hand: the entries stay as they are, and the test shows that the signal alone
    // makes the list read again.
    emit sequence->entriesChanged();
    // Read off this thread: the merge, then the times, when the list is in.
    QVERIFY(answered(*markers));
    QCOMPARE(log.lines, QStringList({QStringLiteral("added %1").arg(markers->markers().last()->id()), "times"}));
    QCOMPARE(databaseIds(*markers), QList<int>({5, 6}));
}

void TestSequenceMarkers::failedCreateIsRetried()
{
    auto markers = markersOf(storedSequence());
    m_service.failNext("POST", QStringLiteral("/sequence_markers/"), 500);
    // The caller gets a usable id at once, although the request behind it fails later. The marker
    // stays in the list without a database id, and that lack tells the next tick to create it.
    const int id = markers->addMarker(frame(15), Qt::blue, QStringLiteral("later"), {}, -1);
    QVERIFY(answered(*markers));
    QVERIFY(id > 0);
    Marker *marker = byId(*markers, id);
    QVERIFY(!marker->hasDatabaseEntryID());
    QCOMPARE(m_service.count(Collection), 0);

    // A refresh keeps what has not reached the service yet.
    markers->refresh();
    QVERIFY(answered(*markers));
    QCOMPARE(byId(*markers, id), marker);

    MessageCapture capture;
    clearRequests();
    markers->updateNow();
    QVERIFY(answered(*markers));
    // The retry is a creation again, to the entry the marker was anchored to. Only the first
    // request is compared, since a successful creation is followed by a read-back.
    QCOMPARE(requests().first(), QStringLiteral("POST /sequence_markers/102"));
    QVERIFY(marker->hasDatabaseEntryID());
    QCOMPARE(marker->time(), frame(15));
    QCOMPARE(m_service.count(Collection), 1);
    QCOMPARE(
        m_service.record(Collection, marker->databaseEntryID()).value("comment").toString(), QStringLiteral("later"));
    // A marker without a database id has to be taken out for creation before the updates are sent,
    // or each tick would report that it cannot be updated.
    QVERIFY(!capture.warnings().contains(QStringLiteral("No entry id - can't update")));
    clearRequests();
    markers->updateNow();
    QVERIFY(answered(*markers));
    QVERIFY(requests().isEmpty());
}

void TestSequenceMarkers::unsentMarkerIsRemovedLocally()
{
    auto markers = markersOf(storedSequence());
    m_service.failNext("POST", QStringLiteral("/sequence_markers/"), 500);
    const int id = markers->addMarker(frame(15), Qt::blue, QString(), {}, -1);
    QVERIFY(answered(*markers));
    clearRequests();
    // Asked while the marker has no record on the service. It will leave the list all the same, so
    // the answer is yes.
    QVERIFY(markers->leavesOnDelete(id));
    markers->deleteMarker(id);
    QVERIFY(answered(*markers));
    QVERIFY(markers->markers().isEmpty());
    // The marker was also waiting for its creation to be tried again. Deleting it has to cancel
    // that, or this tick would store a marker the user has removed.
    markers->updateNow();
    QVERIFY(answered(*markers));
    QVERIFY(requests().isEmpty());
    QCOMPARE(m_service.count(Collection), 0);
}

void TestSequenceMarkers::deletion_data()
{
    // A 404 needs no retry, because the record is already gone, which is what the deletion wanted.
    // The 500 and 503 leave that open and are tried again.
    QTest::addColumn<int>("status"); // 0: the delete succeeds
    QTest::addColumn<bool>("retried");
    QTest::newRow("deleted") << 0 << false;
    QTest::newRow("404: gone already") << 404 << false;
    QTest::newRow("500: tried again") << 500 << true;
    QTest::newRow("503: tried again") << 503 << true;
}

void TestSequenceMarkers::deletion()
{
    QFETCH(int, status);
    QFETCH(bool, retried);
    putMarker(5, 101, 2);
    putMarker(6, 102, 22);
    auto markers = markersOf(storedSequence());
    SignalLog log(markers.get());
    const int id = markers->markers().first()->id();
    if (status)
        m_service.failNext("DELETE", QStringLiteral("/sequence_markers/5"), status);
    // Asked before: it leaves whatever the service will say; an unknown id has nothing to leave.
    QVERIFY(markers->leavesOnDelete(id));
    QVERIFY(!markers->leavesOnDelete(id + 1000));
    markers->deleteMarker(id);
    QVERIFY(answered(*markers));
    markers->deleteMarker(id + 1000);
    QVERIFY(answered(*markers));
    // The same question after the deletion: the id is no longer in the list, so nothing is left to
    // leave, just as with the unknown id above.
    QVERIFY(!markers->leavesOnDelete(id));
    QCOMPARE(requests(), QStringList {"DELETE /sequence_markers/5"});
    // Out of the list at once, whatever the service said.
    QCOMPARE(databaseIds(*markers), QList<int> {6});
    // No "removed" line: the signal tells of markers that go without the user's doing, and this
    // one was asked for here.
    QVERIFY(log.lines.isEmpty());
    QCOMPARE(m_service.record(Collection, 5).isEmpty(), status == 0);

    markers->updateNow();
    QVERIFY(answered(*markers));
    // The list no longer holds the marker, so the retry has to come from a separate note of the
    // deletion that stays until the service settles it.
    QCOMPARE(requests().size(), retried ? 2 : 1);
    if (retried) {
        QCOMPARE(requests().last(), QStringLiteral("DELETE /sequence_markers/5"));
        QVERIFY(m_service.record(Collection, 5).isEmpty());
        // The retry succeeded, so the deletion is done with and a further tick adds nothing.
        markers->updateNow();
        QVERIFY(answered(*markers));
        QCOMPARE(requests().size(), 2);
    }
}

void TestSequenceMarkers::pendingDeletionStaysAwayOnRefresh()
{
    putMarker(5, 101, 2);
    auto markers = markersOf(storedSequence());
    m_service.failNext("DELETE", QStringLiteral("/sequence_markers/5"), 500);
    markers->deleteMarker(markers->markers().first()->id());
    QVERIFY(answered(*markers));
    SignalLog log(markers.get());
    markers->refresh();
    QVERIFY(answered(*markers));
    // The service still lists marker 5, because its deletion failed. The refresh has to leave out
    // markers whose deletion is waiting, or the one just deleted would reappear.
    QVERIFY(markers->markers().isEmpty());
    QVERIFY(log.lines.isEmpty());
    // Another client's deletion ends the retries.
    markers->removeMarker(5);
    clearRequests();
    markers->updateNow();
    QVERIFY(answered(*markers));
    QVERIFY(requests().isEmpty());
}

void TestSequenceMarkers::refreshMarker()
{
    putMarker(5, 101, 2, QStringLiteral("before"));
    putMarker(6, 102, 22);
    auto markers = markersOf(storedSequence());
    Marker *marker = markers->markers().first();
    const int id = marker->id();
    // Changes comment, colour and anchor at once, by replacing the record behind the list's back.
    // Source 47 is seven frames into entry 103 and gives timeline 27.
    putMarker(5, 103, 47, QStringLiteral("after"), Qt::yellow);
    SignalLog log(markers.get());
    markers->refreshMarker(5);
    QVERIFY(answered(*markers));
    // One request for the one marker; the list as a whole is not read again.
    QCOMPARE(requests(), QStringList {"GET /sequence_markers/5?custom=false"});
    QCOMPARE(log.lines, QStringList {QStringLiteral("changed %1").arg(id)});
    // Read through the pointer taken before the refresh, so the marker has to be updated in place
    // and keep its internal id.
    QCOMPARE(marker->comments(), QStringLiteral("after"));
    QCOMPARE(marker->color(), QColor(Qt::yellow));
    QCOMPARE(marker->time(), frame(27));
    QCOMPARE(marker->entryID, markers->sequence()->entryByDatabaseID(103).id());
    QCOMPARE(marker->sequenceMarker.sequenceID(), StoredId);
}

// A change made here and not yet sent survives a refresh of the marker (by a re-read of all or of
// that one) and is sent after it. A change made elsewhere to another field is taken; where both
// changed the same field the later change stays, and conflict() says which. "Here later" is a
// change made here after the change elsewhere was announced, whose read had failed then.
void TestSequenceMarkers::refreshKeepsUnsentEdits_data()
{
    QTest::addColumn<QString>("here");
    QTest::addColumn<QString>("elsewhere");
    QTest::addColumn<bool>("oneMarker");
    QTest::addColumn<bool>("hereLater");
    QTest::addColumn<QString>("comment");
    QTest::addColumn<QColor>("colour");
    // The field that conflict() has to name; -2 means that no conflict may be reported, and 0
    // belongs to the row where the marker was deleted elsewhere.
    QTest::addColumn<int>("conflictField");
    QTest::addColumn<bool>("keptHere");
    // A key that the update after the refresh has to contain. Empty means that nothing is left to
    // send, because the other change won or both were the same.
    QTest::addColumn<QString>("sent");

    const int none = -2;
    QTest::newRow("comment here, nothing elsewhere")
        << "comment"
        << "none" << false << false << "here" << QColor(Qt::red) << none << false << "comment";
    QTest::newRow("comment here, one marker re-read")
        << "comment"
        << "none" << true << false << "here" << QColor(Qt::red) << none << false << "comment";
    // Fields are merged one by one: the comment made here and the colour made elsewhere both
    // survive, and neither is a conflict.
    QTest::newRow("comment here, colour elsewhere")
        << "comment"
        << "colour" << false << false << "here" << QColor(Qt::yellow) << none << false << "comment";
    QTest::newRow("colour here, comment elsewhere")
        << "colour"
        << "comment" << true << false << "there" << QColor(Qt::green) << none << false << "color";
    QTest::newRow("comment both, elsewhere later")
        << "comment"
        << "comment" << false << false << "there" << QColor(Qt::red) << int(LogEntryFieldComment) << false << "";
    QTest::newRow("comment both, one marker re-read")
        << "comment"
        << "comment" << true << false << "there" << QColor(Qt::red) << int(LogEntryFieldComment) << false << "";
    QTest::newRow("comment both, here later")
        << "comment"
        << "comment" << false << true << "here" << QColor(Qt::red) << int(LogEntryFieldComment) << true << "comment";
    // Equal values on both sides are no conflict, and the waiting edit is dropped since the
    // service already has it.
    QTest::newRow("the same comment both")
        << "comment"
        << "same comment" << false << false << "here" << QColor(Qt::red) << none << false << "";
    QTest::newRow("custom value here, comment elsewhere")
        << "custom"
        << "comment" << false << false << "there" << QColor(Qt::red) << none << false << "custom";
    QTest::newRow("time here, comment elsewhere")
        << "time"
        << "comment" << false << false << "there" << QColor(Qt::red) << none << false << "sequence_entry_id";
    // A deletion elsewhere wins over the unsent comment. The loss is still reported through
    // conflict(), with the edit not kept.
    QTest::newRow("comment here, deleted elsewhere")
        << "comment"
        << "deleted" << false << false << "" << QColor() << 0 << false << "";
}

void TestSequenceMarkers::refreshKeepsUnsentEdits()
{
    QFETCH(QString, here);
    QFETCH(QString, elsewhere);
    QFETCH(bool, oneMarker);
    QFETCH(bool, hereLater);
    QFETCH(QString, comment);
    QFETCH(QColor, colour);
    QFETCH(int, conflictField);
    QFETCH(bool, keptHere);
    QFETCH(QString, sent);

    putMarker(5, 101, 2, QStringLiteral("before"), Qt::red);
    putMarker(6, 102, 22, QStringLiteral("other"));
    auto markers = markersOf(storedSequence());
    // The list asks this for the time, so the test decides which change is later without waiting.
    // The steps are 5 for the early announcement, 10 for the change here and 20 for the refresh.
    qint64 now = 0;
    markers->setClock([&now] { return now; });
    QList<Markers::MarkerConflict> conflicts;
    connect(markers.get(), &SequenceMarkers::conflict, this,
        [&conflicts](const Markers::MarkerConflict &conflict) { conflicts << conflict; });
    const int id = markers->markers().first()->id();
    if (hereLater) {
        // Announced at 5, but its read failed: the list learns of it later.
        now = 5;
        // The announcement at 5 counts as the time of the change elsewhere, even though its
        // content arrives only at 20. The edit at 10 is therefore the later one and stays. Without
        // this step the list first hears of the other change at 20, and that change wins.
        m_service.failNext("GET", QStringLiteral("/sequence_markers/5"), 500);
        markers->refreshMarker(5);
        QVERIFY(answered(*markers));
    }

    now = 10;
    if (here == QLatin1String("comment"))
        markers->setMarkerComments(id, QStringLiteral("here"));
    else if (here == QLatin1String("colour"))
        markers->setMarkerColor(id, Qt::green);
    else if (here == QLatin1String("custom"))
        markers->setMarkerCustomData(id, QStringLiteral("take"), 4);
    else
        markers->setMarkerTime(id, frame(25)); // into entry 103, 5 frames in

    if (elsewhere == QLatin1String("colour"))
        putMarker(5, 101, 2, QStringLiteral("before"), Qt::yellow);
    else if (elsewhere == QLatin1String("comment"))
        putMarker(5, 101, 2, QStringLiteral("there"), Qt::red);
    else if (elsewhere == QLatin1String("same comment"))
        putMarker(5, 101, 2, QStringLiteral("here"), Qt::red);
    else if (elsewhere == QLatin1String("deleted")) {
        // Marker 5 is deleted elsewhere by emptying the service and putting back only marker 6.
        resetService();
        putMarker(6, 102, 22, QStringLiteral("other"));
    }

    now = 20;
    if (oneMarker)
        markers->refreshMarker(5);
    else
        markers->refresh();
    QVERIFY(answered(*markers));

    Marker *marker = byId(*markers, id);
    if (elsewhere == QLatin1String("deleted")) {
        QVERIFY(!marker);
        QCOMPARE(databaseIds(*markers), QList<int> {6});
    } else {
        QVERIFY(marker);
        QCOMPARE(marker->comments(), comment);
        QCOMPARE(marker->color(), colour);
        // A marker stays marked exactly as long as something is left to send. A mark kept after
        // losing the conflict would send the value that has just been taken from the service.
        QCOMPARE(marker->needsUpdate(), !sent.isEmpty());
    }
    if (conflictField == -2) {
        QVERIFY(conflicts.isEmpty());
    } else {
        // One report for one field: the same conflict must not be told again when the marker is
        // touched by more than one step of the refresh.
        QCOMPARE(conflicts.size(), 1);
        QCOMPARE(conflicts.first().markerId, id);
        QCOMPARE(conflicts.first().field, conflictField);
        QCOMPARE(conflicts.first().keptHere, keptHere);
    }

    // What stayed is sent after the refresh, and only that.
    clearRequests();
    markers->updateNow();
    QVERIFY(answered(*markers));
    if (sent.isEmpty()) {
        // Only updates are ruled out here, and the test ends, as there is no sent value to compare
        // in these rows.
        QVERIFY(requests().filter("PUT").isEmpty());
        return;
    }
    QCOMPARE(requests(), QStringList {"PUT /sequence_markers/5"});
    QVERIFY2(lastBody().contains(sent), qPrintable(QStringList(lastBody().keys()).join(' ')));
    const QVariantMap stored = m_service.record(Collection, 5);
    // The stored comment has to match the one shown after the refresh. In the rows that sent
    // another field this also shows that the update left the comment from elsewhere alone.
    QCOMPARE(stored.value("comment").toString(), comment);
    if (here == QLatin1String("time")) {
        QCOMPARE(stored.value("sequence_entry_id").toInt(), 103);
    }
    clearRequests();
    markers->updateNow();
    QVERIFY(answered(*markers));
    QVERIFY(requests().isEmpty());
}

void TestSequenceMarkers::failedRefreshMarkerKeepsTheMarker()
{
    putMarker(5, 101, 2, QStringLiteral("mine"));
    auto markers = markersOf(storedSequence());
    Marker *marker = markers->markers().first();
    m_service.failNext("GET", QStringLiteral("/sequence_markers/5"), 500);
    SignalLog log(markers.get());
    markers->refreshMarker(5);
    QVERIFY(answered(*markers));
    // The marker is reported as changed although its read failed and its contents are as before,
    // so receivers of this signal must not take it as proof of a difference.
    QCOMPARE(log.lines, QStringList {QStringLiteral("changed %1").arg(marker->id())});
    QCOMPARE(marker->databaseEntryID(), 5);
    QCOMPARE(marker->comments(), QStringLiteral("mine"));
    QCOMPARE(marker->time(), frame(2));
    // Nothing is created again or sent.
    clearRequests();
    // The failed read must not leave the marker looking new or edited, since the tick would then
    // store it twice or write old values back.
    markers->updateNow();
    QVERIFY(answered(*markers));
    QVERIFY(requests().isEmpty());
}

void TestSequenceMarkers::removeMarkerAsksNothing()
{
    putMarker(5, 101, 2);
    putMarker(6, 102, 22);
    auto markers = markersOf(storedSequence());
    const int id = markers->markers().first()->id();
    SignalLog log(markers.get());
    markers->removeMarker(5);
    // An id that is not in the list is ignored and brings no signal.
    markers->removeMarker(99);
    QCOMPARE(log.lines, QStringList {QStringLiteral("removed %1").arg(id)});
    QCOMPARE(databaseIds(*markers), QList<int> {6});
    QVERIFY(requests().isEmpty());
    // removeMarker() takes over a deletion that happened elsewhere, so it acts on the list alone.
    // The record still being there shows that no deletion was sent, whereas deleteMarker() would
    // have sent one.
    QVERIFY(!m_service.record(Collection, 5).isEmpty());
}

void TestSequenceMarkers::destructionSendsPendingEdits()
{
    putMarker(5, 101, 2, QStringLiteral("old"));
    auto markers = markersOf(storedSequence());
    markers->setMarkerComments(markers->markers().first()->id(), QStringLiteral("last second"));
    // No tick has run since the edit, so the destructor itself has to send it. The wait below is a
    // static call, as there is no list left to ask.
    markers.reset();
    // Sent off the calling thread: the list has gone, its last update still reaches the service.
    QVERIFY(SequenceMarkers::waitForRequests(10000));
    QCOMPARE(requests(), QStringList {"PUT /sequence_markers/5"});
    QCOMPARE(m_service.record(Collection, 5).value("comment").toString(), QStringLiteral("last second"));
}

// The list goes while a request of its own is out: what its answer would have let go next still
// reaches the service after it, on the same marker, and a list made at once on the same sequence
// (its marker under the same internal id) keeps its own.
void TestSequenceMarkers::closingWhileARequestIsOut_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("postFails");
    QTest::addColumn<QString>("comment"); // on the service at the end; empty when none is there
    QTest::addColumn<QStringList>("sent"); // %1: the new marker's database id

    const QString post = QStringLiteral("POST /sequence_markers/102");
    const QString get = QStringLiteral("GET /sequence_markers/%1?custom=false");
    const QString put = QStringLiteral("PUT /sequence_markers/%1");
    QTest::newRow("edited while created") << "edit" << false << "edited" << QStringList({post, get, put});
    // The second creation carries the edited comment, so no update has to follow it.
    QTest::newRow("edited while its creation fails") << "edit" << true << "edited" << QStringList({post, post, get});
    QTest::newRow("created, not edited") << "none" << false << "first" << QStringList({post, get});
    QTest::newRow("creation fails, not edited") << "none" << true << "first" << QStringList({post, post, get});
    // The service has to give the record its id before it can be deleted, so the creation and its
    // read-back come first.
    QTest::newRow("deleted while created")
        << "delete" << false << "" << QStringList({post, get, QStringLiteral("DELETE /sequence_markers/%1")});
    // Nothing was ever stored, so neither a second creation nor a deletion may follow the failed
    // one.
    QTest::newRow("deleted while its creation fails") << "delete" << true << "" << QStringList({post});
    // The first update carries "on its way" and the second "edited", sent once the first has been
    // answered although the list is gone by then.
    QTest::newRow("edited while its update is out")
        << "update" << false << "edited"
        << QStringList({QStringLiteral("PUT /sequence_markers/5"), QStringLiteral("PUT /sequence_markers/5")});
    QTest::newRow("not edited while its update is out")
        << "update only" << false << "on its way" << QStringList {QStringLiteral("PUT /sequence_markers/5")};
}

void TestSequenceMarkers::closingWhileARequestIsOut()
{
    QFETCH(QString, action);
    QFETCH(bool, postFails);
    QFETCH(QString, comment);
    QFETCH(QStringList, sent);
    putMarker(5, 101, 2, QStringLiteral("first"));
    const SequencePtr sequence = storedSequence();
    auto markers = markersOf(sequence);
    if (postFails)
        m_service.failNext("POST", QStringLiteral("/sequence_markers/"), 500);
    int id = markers->markers().first()->id();
    // The service numbers new records from here, which lets the test tell records created below
    // from the one it put itself.
    const int firstNew = m_service.nextId();
    const bool updating = action.startsWith(QLatin1String("update"));
    if (updating) {
        markers->setMarkerComments(id, QStringLiteral("on its way"));
        markers->updateNow();
    } else {
        id = markers->addMarker(frame(15), Qt::blue, QStringLiteral("first"), {}, -1);
    }
    // No answer is taken in before the list goes.
    QVERIFY(markers->isSending());
    if (action == QLatin1String("delete"))
        markers->deleteMarker(id);
    else if (action != QLatin1String("none") && action != QLatin1String("update only"))
        markers->setMarkerComments(id, QStringLiteral("edited"));
    // The event loop has not run since the request went out, so the list is destroyed with the
    // answer still to come and the later edit or deletion still waiting.
    markers.reset();
    SequenceMarkers next(sequence, false);
    // Given the internal id of the first list's marker on purpose. Answers matched by that id
    // alone would reach this marker and give it the other's database id or comment.
    next.addMarker(frame(5), Qt::red, QStringLiteral("other"), {}, id);
    // First everything already sent, including what the destroyed list left behind, and then the
    // new list, whose answers come through this thread's event loop.
    QVERIFY(SequenceMarkers::waitForRequests(10000));
    QVERIFY(answered(next));

    // The next list's marker is its own: created there with its own comment, nothing else sent to it.
    const Marker *other = byId(next, id);
    QVERIFY(other && other->hasDatabaseEntryID());
    // The first list's marker: the id the service gave besides the next list's.
    int created = updating ? 5 : -1;
    // Looks through the ids given out since firstNew for the one that is not the next list's. If
    // there is none, created stays -1, whose record is empty and matches the empty comment of that
    // row. In the update rows it is 5 from the start and the loop does not run.
    for (int databaseId = firstNew; created == -1 && databaseId < m_service.nextId(); ++databaseId) {
        if (databaseId != other->databaseEntryID())
            created = databaseId;
    }
    QCOMPARE(m_service.record(Collection, created).value("comment").toString(), comment);
    QCOMPARE(
        m_service.record(Collection, other->databaseEntryID()).value("comment").toString(), QStringLiteral("other"));
    QStringList expected;
    for (const QString &request : sent)
        expected << (request.contains(QLatin1String("%1")) ? request.arg(created) : request);
    // What the next list sent comes after: its read, its marker's creation and read-back.
    QCOMPARE(requests().mid(0, expected.size()), expected);
    QCOMPARE(requests().size(), expected.size() + 3);
    QCOMPARE(requests().at(expected.size()), QStringLiteral("GET /sequence_markers?sequence_id=%1").arg(StoredId));
}

void TestSequenceMarkers::captureSequenceKeepsMarkersInMemory()
{
    ClipSpec spec;
    spec.id = 2;
    spec.captureId = 44;
    spec.start = 100;
    const SequencePtr sequence(new Sequence(QList<ClipPtr> {makeClip(spec)}, Sequence::SEQUENCE_CAPTURE));
    clearRequests();
    auto markers = markersOf(sequence);
    QVERIFY(markers->markers().isEmpty());
    MessageCapture capture;
    const int id = markers->addMarker(frame(120), Qt::red, QStringLiteral("c"), {}, -1);
    QVERIFY(answered(*markers));
    const Marker *marker = byId(*markers, id);
    QVERIFY(marker);
    QVERIFY(!marker->isSequenceMarker);
    // The marker takes the capture's id from the clip it falls on, and uses the capture record in
    // place of the sequence one.
    QCOMPARE(marker->captureMarker.captureID(), 44);
    // Starting at 100, the clip makes frame 120 twenty frames in, but a capture marker keeps the
    // time as given, with no entry anchor to convert to.
    QCOMPARE(marker->time(), frame(120));
    markers->setMarkerTime(id, frame(130));
    markers->setMarkerComments(id, QStringLiteral("d"));
    QCOMPARE(marker->time(), frame(130));
    // Edited twice and ticked twice: the changes stay in the list and must bring neither a request
    // nor a warning.
    markers->updateNow();
    QVERIFY(answered(*markers));
    markers->updateNow();
    QVERIFY(answered(*markers));
    QVERIFY(requests().isEmpty());
    // Never written, so nothing to warn about on every tick.
    QVERIFY(capture.warnings(QStringLiteral("zuredi.model.markers")).isEmpty());
    markers->deleteMarker(id);
    QVERIFY(answered(*markers));
    QVERIFY(markers->markers().isEmpty());
    QVERIFY(requests().isEmpty());
}

// The clip starts at 100 and 349 is its last frame, so the default length of the spec is 250
// frames. Both ends belong to the clip; 99 and 350 are the first frames outside on either side.
void TestSequenceMarkers::clipForMarker_data()
{
    QTest::addColumn<int>("time");
    QTest::addColumn<bool>("found");
    QTest::newRow("start") << 100 << true;
    QTest::newRow("inside") << 200 << true;
    QTest::newRow("end") << 349 << true;
    QTest::newRow("after the end") << 350 << false;
    QTest::newRow("before the start") << 99 << false;
}

void TestSequenceMarkers::clipForMarker()
{
    QFETCH(int, time);
    QFETCH(bool, found);
    ClipSpec spec;
    spec.id = 3;
    spec.start = 100;
    const ClipPtr clip = makeClip(spec);
    const SequencePtr sequence(new Sequence(QList<ClipPtr> {clip}, Sequence::SEQUENCE_CAPTURE));
    auto markers = markersOf(sequence);
    const int id = markers->addMarker(frame(time), Qt::red, QString(), {}, -1);
    QVERIFY(answered(*markers));
    // A marker outside the clip is still in the list, but has no clip. The null result is the same
    // as for an unknown id, so a caller cannot tell the two apart by it.
    QCOMPARE(markers->clipForMarker(id), found ? clip : ClipPtr());
    QCOMPARE(markers->clipForMarker(id + 1000), ClipPtr());
}

// Runs with a core application and no window system. An application object is still needed,
// because the answers to the requests come through its event loop.
QTEST_GUILESS_MAIN(TestSequenceMarkers)
#include "tst_sequencemarkers.moc"
