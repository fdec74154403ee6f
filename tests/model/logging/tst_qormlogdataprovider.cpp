/*
 * Drives Logging::QormLogDataProvider against a local HTTP service and checks both the requests
 * that arrive there and the state left in the LogListEntry: database ids, pending marks and
 * comments. One service and one client are shared by the whole run; init() empties and configures
 * the service again before each test row, so ids start from 1 and rows stay independent. Tests
 * store records or arrange a failure first, then make the provider call inside sentBy(), which
 * hands back just the requests of that call. The calls are synchronous, so results can be compared
 * as soon as they return.
 */
#include "LocalServices.h"
#include "MessageCapture.h"
#include "MetadataTestClient.h"
#include "TestMetadataService.h"

#include "model/logging/LogList.h"
#include "model/logging/QormLogDataProvider.h"
#include "services/metadata/QormAPI.h"

#include <QSignalSpy>
#include <QUuid>
#include <QtTest>

#include <atomic>
#include <memory>

using Logging::LogListEntry;
using MetadataTest::bodyOf;
using MetadataTest::targets;
using TestHttp::Reply;
using TestHttp::Request;

// QTest stores column values in QVariant, so the pointer type must be known to the meta-type
// system before signalSignatures_data() can use it as a column.
Q_DECLARE_METATYPE(const QMetaObject *)

namespace {

// Shared by tc() and by answersAtOnce(), which passes it to the provider and expects the same rate
// back.
const Media::FrameRate rate25(25, 1, false);

// Timecode that lies the given number of frames from zero at 25 frames per second; tc(10) and
// tc(20) are ten frames, or 0.4 s, apart.
Media::Timecode tc(int frames)
{
    return Media::Timecode::fromFrameCount(frames, rate25);
}

QString uuidText()
{
    // Without braces the text has the same form as the UUIDs in the request paths that
    // findStored() and deletionByUuid() expect.
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The database id is not part of the map; the test gives it to m_service.put() as the key. A fresh
// UUID per call keeps two records from sharing one.
QVariantMap storedLogEntry(int capture, const QString &comment)
{
    return {{"capture_id", capture}, {"comment", comment}, {"log_entry_uuid", uuidText()}};
}

// The sequence_entry_id is the same for each marker, so a test can tell markers apart only by
// sequence, comment and id. There is no capture_id, which is why entries read from markers report
// the capture list {-1}.
QVariantMap storedMarker(int sequence, const QString &comment)
{
    return {{"sequence_id", sequence}, {"sequence_entry_id", 4}, {"comment", comment},
        {"sequence_marker_uuid", uuidText()}};
}

// Captures 7 and 9, nothing stored yet.
LogListEntry gangedEntry()
{
    // The constructor gives both captures the comment "note"; the two calls below replace it per
    // capture. Different texts let a test see which capture's record a request carries.
    LogListEntry entry({7, 9}, QImage(), QStringLiteral("take"), tc(10), tc(20), QStringLiteral("note"), 4);
    entry.setComments(QStringLiteral("seven"), 7);
    entry.setComments(QStringLiteral("nine"), 9);
    return entry;
}

} // namespace

// QTest runs the private slots in declaration order and pairs a slot with the one of the same name
// plus "_data", running it once per row. initTestCase(), cleanupTestCase() and init() are called
// by the framework and are not tests themselves.
class TestQormLogDataProvider : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void signalSignatures_data();
    void signalSignatures();
    void answersAtOnce();
    void gangedCreatesInRecordOrder();
    void failedCreateRetriedWithoutDuplicate();
    void storedSequenceMarkersAsEntries();
    void captureLogEntriesAsEntries();
    void emptyOrFailedReads_data();
    void emptyOrFailedReads();
    void getEntry_data();
    void getEntry();
    void updatesAndDeletesPerCapture();
    void deletionOutcomes_data();
    void deletionOutcomes();
    void createWithPicture_data();
    void createWithPicture();
    void findStored_data();
    void findStored();
    void deletionByUuid_data();
    void deletionByUuid();
    void failureTexts_data();
    void failureTexts();

private:
    // The requests the work sent, as "METHOD /path?query".
    template<typename Work>
    QList<Request> sentBy(Work &&work);

    // Declared before the client so that it is destroyed after it: the client is built on this
    // service's port.
    TestMetadataService m_service;
    // Owned here while QormAPI is given only the raw pointer, so the pointer must be taken back
    // before this object dies.
    std::unique_ptr<TestMetadata::StandInClient> m_client;
};

template<typename Work>
QList<Request> TestQormLogDataProvider::sentBy(Work &&work)
{
    // Drops what earlier setup sent. In updatesAndDeletesPerCapture(), for example, the two POSTs
    // of addEntry() do not show up among the updates.
    m_service.server().clearRequests();
    work();
    // Reading the list straight after the work is enough only because the provider's calls block
    // until they are answered. The full requests are returned, so bodies can be checked as well;
    // targets() reduces them to text.
    return m_service.server().requests();
}

void TestQormLogDataProvider::initTestCase()
{
    // The service must be listening first, since the client below needs its port. If this check
    // fails QTest runs none of the tests.
    QVERIFY(m_service.start());
    m_client = std::make_unique<TestMetadata::StandInClient>(m_service.port());
    QormAPI::setClientForTesting(m_client.get());
    TestMetadata::routeServicesToLocalHost();
}

void TestQormLogDataProvider::cleanupTestCase()
{
    // Members are destroyed after this slot, so clearing the pointer here keeps QormAPI from
    // holding a client that no longer exists.
    QormAPI::setClientForTesting(nullptr);
}

void TestQormLogDataProvider::init()
{
    // Comes before the key and filter settings, which are then made anew for each row. Expected
    // ids such as /log_entries/1 depend on this fresh start.
    m_service.reset();
    m_service.setIdKey("sequence_markers", "sequence_marker_id");
    m_service.setUuidKey("sequence_markers", "sequence_marker_uuid");
    m_service.setUuidKey("log_entries", "log_entry_uuid");
    // The list filters make a query such as ?capture_id=4 select among the stored records; the
    // tests that store records of another capture or sequence rely on it.
    m_service.addListFilter("log_entries", "capture_id");
    m_service.addListFilter("sequence_markers", "sequence_id");
}

// The model and the timeline connect by these signatures.
void TestQormLogDataProvider::signalSignatures_data()
{
    QTest::addColumn<const QMetaObject *>("type");
    QTest::addColumn<QByteArray>("signature");

    const QMetaObject *provider = &Logging::LogDataProviderInterface::staticMetaObject;
    const QMetaObject *list = &Logging::LogList::staticMetaObject;
    QTest::newRow("entryAdded") << provider << QByteArray("entryAdded(Logging::LogListEntry*)");
    QTest::newRow("entryFetched") << provider << QByteArray("entryFetched(Logging::LogListEntry*)");
    QTest::newRow("entryEdited") << provider << QByteArray("entryEdited(Logging::LogListEntry*)");
    QTest::newRow("entryDeleted") << provider << QByteArray("entryDeleted(int)");
    QTest::newRow("entriesSelected") << list << QByteArray("entriesSelected(Logging::LogListEntryList)");
    QTest::newRow("entryActivated") << list << QByteArray("entryActivated(Logging::LogListEntry)");
}

void TestQormLogDataProvider::signalSignatures()
{
    QFETCH(const QMetaObject *, type);
    QFETCH(QByteArray, signature);
    // indexOfSignal() finds only normalized signatures and gives -1 for an unknown one.
    // Normalizing drops spaces and turns const reference arguments into plain values, so a signal
    // taking const Logging::LogListEntry & matches the row that names Logging::LogListEntry. The
    // signature is printed on failure.
    QVERIFY2(type->indexOfSignal(QMetaObject::normalizedSignature(signature)) >= 0, signature.constData());
}

// Every answer is there when the call returns: the signals stay silent, changes are collected.
void TestQormLogDataProvider::answersAtOnce()
{
    Logging::QormLogDataProvider provider;
    QVERIFY(!provider.parent());
    // The spies are connected before the first call, so a signal sent from inside any of the calls
    // below would be counted.
    QSignalSpy added(&provider, &Logging::LogDataProviderInterface::entryAdded);
    QSignalSpy fetched(&provider, &Logging::LogDataProviderInterface::entryFetched);
    QSignalSpy edited(&provider, &Logging::LogDataProviderInterface::entryEdited);
    QSignalSpy deleted(&provider, &Logging::LogDataProviderInterface::entryDeleted);

    QVERIFY(!provider.preferImmediateUpdates());
    LogListEntry entry = gangedEntry();
    QVERIFY(provider.canAddEntry(entry));
    {
        // Without a database server the connections stay closed; the rate is kept all the same.
        MessageCapture quiet;
        provider.init(rate25);
    }
    QCOMPARE(provider.frameRate(), rate25);
    Qorm::CustomMetaDataFieldData field;
    const QList<CustomModelField> columns {CustomModelField(field)};
    provider.setCustomColumns(columns);
    QCOMPARE(provider.customColumns().size(), 1);

    provider.addEntry(entry);
    provider.updateEntry(entry);
    // The caller owns the entry getEntry() returns; the unique_ptr frees it, and holds null if
    // there was none.
    std::unique_ptr<LogListEntry> read(provider.getEntry(Qorm::Sequence::SEQUENCE_LOGGING, 1, true));
    provider.deleteEntry(entry);
    // Counts are never negative, so a sum of zero proves that each of the four signals stayed
    // silent.
    QCOMPARE(added.count() + fetched.count() + edited.count() + deleted.count(), 0);
}

void TestQormLogDataProvider::gangedCreatesInRecordOrder()
{
    Logging::QormLogDataProvider provider;
    LogListEntry entry = gangedEntry();
    // One call for a ganged entry becomes one POST per capture, in the order of the capture list:
    // 7 first, then 9.
    const QList<Request> sent = sentBy([&] { provider.addEntry(entry); });

    // The records as sent are the ones stored: no read-back.
    QCOMPARE(targets(sent), (QStringList {"POST /log_entries", "POST /log_entries"}));
    QCOMPARE(bodyOf(sent.at(0)).toMap().value("capture_id").toInt(), 7);
    QCOMPARE(bodyOf(sent.at(0)).toMap().value("comment").toString(), QStringLiteral("seven"));
    QCOMPARE(bodyOf(sent.at(1)).toMap().value("capture_id").toInt(), 9);
    QCOMPARE(bodyOf(sent.at(1)).toMap().value("comment").toString(), QStringLiteral("nine"));

    // Each record took its own database id and kept what it sent, no longer pending.
    QCOMPARE(entry.captureIDs(), (QList<int> {7, 9}));
    // The service numbers records as they arrive, so the order of the requests also fixes the ids:
    // capture 7 gets 1 and capture 9 gets 2.
    QCOMPARE(entry.databaseID(7), 1);
    QCOMPARE(entry.databaseID(9), 2);
    QVERIFY(entry.haveDatabaseID());
    QCOMPARE(entry.comments(9), QStringLiteral("nine"));
    QVERIFY(!entry.needsUpdate());
    QCOMPARE(m_service.count("log_entries"), 2);

    // Everything stored: a second call sends nothing.
    QVERIFY(sentBy([&] { provider.addEntry(entry); }).isEmpty());
}

// The second capture's create fails; the next flush creates only that one, so the first
// capture does not get a second stored entry.
void TestQormLogDataProvider::failedCreateRetriedWithoutDuplicate()
{
    // Shared with the route handler, which captures it by reference; being atomic, it can be
    // switched here even if the handler runs on another thread.
    std::atomic<bool> refuseNine {true};
    // Stores like the service does, but refuses capture 9 while asked to.
    m_service.server().route("POST", "/log_entries", [&](const Request &request) {
        QVariantMap record = bodyOf(request).toMap();
        if (refuseNine && record.value("capture_id").toInt() == 9)
            return Reply::text(500, "refused");
        // An id is drawn only after the refusal check. The refused create uses none up, so capture
        // 9 gets 2 on the retry and not 3.
        const int id = m_service.nextId();
        m_service.put("log_entries", id, record);
        return Reply::json(QByteArray::number(id));
    });

    Logging::QormLogDataProvider provider;
    LogListEntry entry = gangedEntry();
    {
        MessageCapture quiet;
        const QList<Request> first = sentBy([&] { provider.addEntry(entry); });
        QCOMPARE(targets(first), (QStringList {"POST /log_entries", "POST /log_entries"}));
    }
    // After the partial failure capture 7 keeps its id while capture 9 stays at -1.
    // haveDatabaseID() is false as long as one capture lacks an id, and the per-capture ids are
    // what let the retry skip capture 7.
    QCOMPARE(entry.databaseID(7), 1);
    QCOMPARE(entry.databaseID(9), -1);
    QVERIFY(!entry.haveDatabaseID());

    refuseNine = false;
    const QList<Request> retry = sentBy([&] { provider.addEntry(entry); });
    QCOMPARE(targets(retry), QStringList {"POST /log_entries"});
    QCOMPARE(bodyOf(retry.at(0)).toMap().value("capture_id").toInt(), 9);
    QCOMPARE(bodyOf(retry.at(0)).toMap().value("comment").toString(), QStringLiteral("nine"));
    QCOMPARE(entry.databaseID(7), 1);
    QCOMPARE(entry.databaseID(9), 2);
    QVERIFY(entry.haveDatabaseID());
    QCOMPARE(m_service.count("log_entries"), 2);
}

void TestQormLogDataProvider::storedSequenceMarkersAsEntries()
{
    m_service.put("sequence_markers", 3, storedMarker(8, "first"));
    // Belongs to sequence 5, so it must not appear when sequence 8 is read.
    m_service.put("sequence_markers", 4, storedMarker(5, "elsewhere"));
    m_service.put("sequence_markers", 6, storedMarker(8, "second"));

    Logging::QormLogDataProvider provider;
    QList<LogListEntry *> entries;
    const QList<Request> sent = sentBy(
        [&] { entries = provider.getEntries(Qorm::Sequence::SEQUENCE_DATABASE, 8, QStringLiteral("project")); });
    QCOMPARE(targets(sent), QStringList {"GET /sequence_markers?sequence_id=8"});
    QCOMPARE(entries.size(), 2);
    // Building an entry takes the next local id, so this one must be made after the read and with
    // no other entry in between. If it gets 12, the two entries read just before must have 10 and
    // 11.
    const int probe = LogListEntry(Qorm::LogEntryData()).id();
    QCOMPARE(entries.at(0)->comments(), QStringLiteral("first"));
    QCOMPARE(entries.at(0)->databaseID(), 3);
    QCOMPARE(entries.at(1)->comments(), QStringLiteral("second"));
    QCOMPARE(entries.at(1)->databaseID(), 6);
    // Fresh local ids, in the order received; what was read is no change.
    QCOMPARE(entries.at(0)->id(), probe - 2);
    QCOMPARE(entries.at(1)->id(), probe - 1);
    for (LogListEntry *entry : qAsConst(entries)) {
        QVERIFY(!entry->needsUpdate());
        QCOMPARE(entry->captureIDs(), QList<int> {-1});
    }
    // getEntries() passes ownership of the entries to the caller.
    qDeleteAll(entries);
}

void TestQormLogDataProvider::captureLogEntriesAsEntries()
{
    m_service.put("log_entries", 1, storedLogEntry(4, "a"));
    m_service.put("log_entries", 2, storedLogEntry(5, "other capture"));
    m_service.put("log_entries", 3, storedLogEntry(4, "b"));

    Logging::QormLogDataProvider provider;
    QList<LogListEntry *> entries;
    const QList<Request> sent
        = sentBy([&] { entries = provider.getEntries(Qorm::Sequence::SEQUENCE_LOGGING, 4, QString()); });
    QCOMPARE(targets(sent), QStringList {"GET /log_entries?capture_id=4"});
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries.at(0)->comments(), QStringLiteral("a"));
    QCOMPARE(entries.at(0)->captureID(), 4);
    QCOMPARE(entries.at(0)->databaseID(), 1);
    QCOMPARE(entries.at(1)->comments(), QStringLiteral("b"));
    // Local ids run on without a gap although the database ids are 1 and 3: the record of capture
    // 5 was filtered out and used no local id.
    QCOMPARE(entries.at(1)->id(), entries.at(0)->id() + 1);
    QVERIFY(!entries.at(0)->needsUpdate());
    QVERIFY(!entries.at(1)->needsUpdate());
    qDeleteAll(entries);
}

void TestQormLogDataProvider::emptyOrFailedReads_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("status"); // 0: the stand-in answers
    QTest::addColumn<QStringList>("sent");

    // Ids 6 and 9 have no stored records, while the failing rows use 4 and 8, which do. An empty
    // result there can only come from the failure and not from missing data.
    QTest::newRow("capture without entries")
        << int(Qorm::Sequence::SEQUENCE_CAPTURE) << 6 << 0 << QStringList {"GET /log_entries?capture_id=6"};
    QTest::newRow("capture, service fails")
        << int(Qorm::Sequence::SEQUENCE_CAPTURE) << 4 << 500 << QStringList {"GET /log_entries?capture_id=4"};
    QTest::newRow("sequence without markers")
        << int(Qorm::Sequence::SEQUENCE_DATABASE) << 9 << 0 << QStringList {"GET /sequence_markers?sequence_id=9"};
    QTest::newRow("sequence, service fails")
        << int(Qorm::Sequence::SEQUENCE_DATABASE) << 8 << 500 << QStringList {"GET /sequence_markers?sequence_id=8"};
    // An id of -1 means there is nothing to ask for, so the list is empty and no request is made.
    QTest::newRow("no sequence id sends nothing") << int(Qorm::Sequence::SEQUENCE_DATABASE) << -1 << 0 << QStringList();
}

void TestQormLogDataProvider::emptyOrFailedReads()
{
    QFETCH(int, type);
    QFETCH(int, id);
    QFETCH(int, status);
    QFETCH(QStringList, sent);

    m_service.put("log_entries", 1, storedLogEntry(4, "a"));
    m_service.put("sequence_markers", 3, storedMarker(8, "m"));
    // Both list routes are replaced whatever the type, so a row needs to name only the status.
    if (status) {
        m_service.server().route("GET", "/log_entries", Reply::text(status));
        m_service.server().route("GET", "/sequence_markers", Reply::text(status));
    }
    Logging::QormLogDataProvider provider;
    QList<LogListEntry *> entries;
    MessageCapture quiet;
    QCOMPARE(targets(sentBy([&] { entries = provider.getEntries(Qorm::Sequence::SequenceType(type), id, QString()); })),
        sent);
    QVERIFY(entries.isEmpty());
}

void TestQormLogDataProvider::getEntry_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("custom");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("comment"); // null: no entry

    QTest::newRow("log entry with custom values")
        << int(Qorm::Sequence::SEQUENCE_LOGGING) << 5 << true << "GET /log_entries/5?custom=true"
        << "five";
    QTest::newRow("log entry without") << int(Qorm::Sequence::SEQUENCE_CAPTURE) << 5 << false
                                       << "GET /log_entries/5?custom=false"
                                       << "five";
    QTest::newRow("unknown log entry") << int(Qorm::Sequence::SEQUENCE_LOGGING) << 77 << true
                                       << "GET /log_entries/77?custom=true" << QString();
    // Custom values are asked for here, yet the request must say custom=false; the flag reaches
    // the service only for log entries.
    QTest::newRow("sequence marker, never with custom values")
        << int(Qorm::Sequence::SEQUENCE_DATABASE) << 6 << true << "GET /sequence_markers/6?custom=false"
        << "six";
    QTest::newRow("unknown sequence marker") << int(Qorm::Sequence::SEQUENCE_DATABASE) << 77 << false
                                             << "GET /sequence_markers/77?custom=false" << QString();
}

void TestQormLogDataProvider::getEntry()
{
    QFETCH(int, type);
    QFETCH(int, id);
    QFETCH(bool, custom);
    QFETCH(QString, sent);
    QFETCH(QString, comment);

    m_service.put("log_entries", 5, storedLogEntry(4, "five"));
    m_service.put("sequence_markers", 6, storedMarker(8, "six"));
    Logging::QormLogDataProvider provider;
    std::unique_ptr<LogListEntry> entry;
    MessageCapture quiet;
    QCOMPARE(targets(sentBy([&] { entry.reset(provider.getEntry(Qorm::Sequence::SequenceType(type), id, custom)); })),
        QStringList {sent});
    // A null comment in the row stands for "no entry expected", so the pointer must be null
    // exactly then. The remaining checks would dereference it, hence the return.
    QCOMPARE(bool(entry), !comment.isNull());
    if (!entry)
        return;
    QCOMPARE(entry->comments(), comment);
    QCOMPARE(entry->databaseID(), id);
    QVERIFY(entry->valid());
    QVERIFY(!entry->needsUpdate());
}

void TestQormLogDataProvider::updatesAndDeletesPerCapture()
{
    Logging::QormLogDataProvider provider;
    LogListEntry entry = gangedEntry();
    provider.addEntry(entry);
    // Rates capture 9 only. Both records are still sent by the update, but the rating may appear
    // only in the second body, which shows that per-capture values do not spread to the other
    // capture.
    entry.setRating(2, 9);

    const QList<Request> updates = sentBy([&] { provider.updateEntry(entry); });
    QCOMPARE(targets(updates), (QStringList {"PUT /log_entries/1", "PUT /log_entries/2"}));
    QVERIFY(!bodyOf(updates.at(0)).toMap().contains("rating"));
    QCOMPARE(bodyOf(updates.at(1)).toMap().value("rating").toInt(), 2);
    QVERIFY(!entry.needsUpdate());
    QCOMPARE(m_service.record("log_entries", 2).value("rating").toInt(), 2);

    // Starts as false so that only the provider's answer can make it true.
    bool gone = false;
    const QList<Request> deletes = sentBy([&] { gone = provider.deleteEntry(entry); });
    QCOMPARE(targets(deletes), (QStringList {"DELETE /log_entries/1", "DELETE /log_entries/2"}));
    QVERIFY(gone);
    QCOMPARE(m_service.count("log_entries"), 0);
}

// Whether a deletion is done, and whether a failure means the service is out of reach.
void TestQormLogDataProvider::deletionOutcomes_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("gone");
    QTest::addColumn<bool>("refusal");

    QTest::newRow("deleted") << 0 << true << false;
    // A 404 counts as done, because the record is not there any more, which is all a deletion
    // wants.
    QTest::newRow("already gone") << 404 << true << true;
    QTest::newRow("forbidden") << 403 << false << true;
    QTest::newRow("service failing") << 503 << false << false;
}

void TestQormLogDataProvider::deletionOutcomes()
{
    QFETCH(int, status);
    QFETCH(bool, gone);
    QFETCH(bool, refusal);

    Logging::QormLogDataProvider provider;
    LogListEntry entry(QList<int> {7}, QImage(), QStringLiteral("take"), tc(10), tc(20), QString(), 3);
    provider.addEntry(entry);
    QVERIFY(entry.haveDatabaseID());
    if (status != 0)
        m_service.failNext("DELETE", "/log_entries", status);
    QCOMPARE(provider.deleteEntry(entry), gone);
    // The refusal column is compared only for deletions that did not succeed: 403 is an answer
    // from the service and counts as a refusal, 503 does not.
    if (!gone)
        QCOMPARE(provider.lastFailureWasRefusal(), refusal);
}

// A typed entry with its picture: the record (with "_pending_" for the picture), then the picture
// under the new id, and the record keeps what it sent with the picture's name. A picture that
// does not reach the service stays marked for the next update.
void TestQormLogDataProvider::createWithPicture_data()
{
    QTest::addColumn<bool>("uploadFails");
    QTest::newRow("uploaded") << false;
    QTest::newRow("upload fails") << true;
}

void TestQormLogDataProvider::createWithPicture()
{
    QFETCH(bool, uploadFails);
    // Only the next upload fails. The one made later by updateEntry() succeeds, which is how the
    // failing row also ends with nothing pending.
    if (uploadFails)
        m_service.failNext("POST", "/thumbnail/", 500);
    Logging::QormLogDataProvider provider;
    LogListEntry entry(QList<int> {7}, QImage(), QStringLiteral("take"), tc(10), tc(20), QStringLiteral("said"), 3);
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    entry.setThumbnail(image);
    QList<Request> sent;
    {
        MessageCapture quiet;
        sent = sentBy([&] { provider.addEntry(entry); });
    }
    // The record has to go first, because the upload's path contains the id that its creation
    // returns.
    QCOMPARE(targets(sent), (QStringList {"POST /log_entries", "POST /thumbnail/log_entry/1"}));
    QCOMPARE(bodyOf(sent.at(0)).toMap().value("thumbnail").toString(), Qorm::PendingThumbnailID);
    QCOMPARE(entry.databaseID(), 1);
    // The picture stays in the entry even when its upload fails, so there is still something to
    // send again.
    QCOMPARE(entry.thumbnail(), image);
    if (uploadFails) {
        QVERIFY(entry.thumbnailID().isEmpty());
        // The record itself was stored, so its other fields are settled and only the picture
        // remains marked. The update then uploads it before the PUT.
        QCOMPARE(entry.dirty(), QSet<int>({Qorm::LogEntryFieldThumbnail}));
        QCOMPARE(targets(sentBy([&] { provider.updateEntry(entry); })),
            (QStringList {"POST /thumbnail/log_entry/1", "PUT /log_entries/1"}));
    } else {
        QVERIFY(!entry.thumbnailID().isEmpty());
        QCOMPARE(entry.thumbnailID(), m_service.record("log_entries", 1).value("thumbnail").toString());
        QVERIFY(!entry.needsUpdate());
    }
    QVERIFY(!entry.needsUpdate());
}

// Records whose create may have reached the service are read by their UUIDs: one stored takes
// its id, and only what differs from the stored copy stays to send.
void TestQormLogDataProvider::findStored_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("databaseID");
    QTest::addColumn<QSet<int>>("pending");

    const QSet<int> none;
    QTest::newRow("stored as sent") << "same" << 0 << true << 1 << none;
    QTest::newRow("stored, changed here since")
        << "older comment" << 0 << true << 1 << QSet<int> {Qorm::LogEntryFieldComment};
    QTest::newRow("stored, picture not uploaded")
        << "no picture" << 0 << true << 1 << QSet<int> {Qorm::LogEntryFieldThumbnail};
    // The lookup counts as answered, so findStored() returns true with the id still -1. That
    // differs from the failing row below, where it returns false and nothing is known about the
    // record.
    QTest::newRow("not there") << "" << 0 << true << -1 << QSet<int> {Qorm::LogEntryFieldComment};
    QTest::newRow("service failing") << "same" << 503 << false << -1 << QSet<int> {Qorm::LogEntryFieldComment};
}

void TestQormLogDataProvider::findStored()
{
    QFETCH(QString, stored);
    QFETCH(int, status);
    QFETCH(bool, asked);
    QFETCH(int, databaseID);
    QFETCH(QSet<int>, pending);

    LogListEntry entry(QList<int> {7}, QImage(), QStringLiteral("take"), tc(10), tc(20), QStringLiteral("said"), 3);
    const QUuid uuid = QUuid::createUuid();
    entry.data(7).setUuid(uuid);
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    entry.setThumbnail(image);
    // What a create of this record left on the service.
    if (!stored.isEmpty()) {
        // Built from the entry itself, so the stored copy agrees with it except where the next
        // lines change it on purpose. In the "older comment" row it holds "said first" against
        // "said" here, which leaves the comment pending.
        QVariantMap record = entry.data(7).toJSON(0).toMap();
        record.insert("thumbnail", stored == "no picture" ? QString() : QStringLiteral("pic.png"));
        if (stored == "older comment")
            record.insert("comment", "said first");
        m_service.put("log_entries", 1, record);
    }
    // Everything pending but the comment and the picture, as on a record just made.
    entry.clearDirty();
    // With the marks cleared first, the comment and the picture are the only ones set. The lookup
    // can then be seen to remove a mark, as in "stored as sent" where both disappear, or to leave
    // it.
    entry.data(7).markDirty(Qorm::LogEntryFieldComment);
    entry.data(7).markThumbnailDirty();
    if (status != 0)
        m_service.failNext("GET", "/log_entries/", status);

    Logging::QormLogDataProvider provider;
    bool found = false;
    QList<Request> sent;
    {
        MessageCapture quiet;
        sent = sentBy([&] { found = provider.findStored(entry); });
    }
    QCOMPARE(targets(sent),
        QStringList {QStringLiteral("GET /log_entries/%1?custom=false").arg(uuid.toString(QUuid::WithoutBraces))});
    QCOMPARE(found, asked);
    QCOMPARE(entry.databaseID(), databaseID);
    QSet<int> marks = entry.dirty(7);
    // Without a stored copy the picture stays pending as well, but the rows list only the comment.
    // For "not there" the marks are comment and thumbnail, and removing the thumbnail leaves the
    // expected set.
    if (databaseID == -1)
        marks.remove(Qorm::LogEntryFieldThumbnail);
    QCOMPARE(marks, pending);
    // A found record also hands over the name of its stored picture; when the service fails the
    // entry must not have taken one.
    if (stored == "same")
        QCOMPARE(entry.thumbnailID(), asked ? QStringLiteral("pic.png") : QString());
    if (!asked)
        QVERIFY(!provider.lastFailureWasRefusal());
}

// A record deleted before its create was answered is named by its UUID; one never stored is gone.
void TestQormLogDataProvider::deletionByUuid_data()
{
    QTest::addColumn<bool>("stored");
    QTest::newRow("its create stored it") << true;
    QTest::newRow("never stored") << false;
}

void TestQormLogDataProvider::deletionByUuid()
{
    QFETCH(bool, stored);
    const QUuid uuid = QUuid::createUuid();
    if (stored)
        m_service.put("log_entries", 1, {{"capture_id", 7}, {"log_entry_uuid", uuid.toString(QUuid::WithoutBraces)}});
    LogListEntry gone;
    // An entry built without captures keeps its data under -1. Only the UUID is set, so there is
    // no database id to delete by and the path must carry the UUID.
    gone.data(-1).setUuid(uuid);
    Logging::QormLogDataProvider provider;
    bool deleted = false;
    const QList<Request> sent = sentBy([&] { deleted = provider.deleteEntry(gone); });
    QCOMPARE(
        targets(sent), QStringList {QStringLiteral("DELETE /log_entries/%1").arg(uuid.toString(QUuid::WithoutBraces))});
    QVERIFY(deleted);
    // Holds in both rows: the stored record was removed, or there never was one. The second case
    // still reports success, in line with the "already gone" row of deletionOutcomes().
    QCOMPARE(m_service.count("log_entries"), 0);
}

// What the window is told of a failed call.
void TestQormLogDataProvider::failureTexts_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("text");
    QTest::newRow("refused") << "403"
                             << "HTTP 403";
    QTest::newRow("failing") << "500"
                             << "HTTP 500";
    QTest::newRow("no answer") << "timeout"
                               << "no answer in 1 s";
}

void TestQormLogDataProvider::failureTexts()
{
    QFETCH(QString, fault);
    QFETCH(QString, text);
    if (fault == "timeout") {
        // The client waits 1 s and the service answers after 1500 ms, so the call gives up about
        // half a second before the reply, and the text names the 1 s limit.
        m_client->setTimeout(1);
        m_service.setReplyDelay(1500);
    } else {
        m_service.failNext("POST", "/log_entries", fault.toInt());
    }
    Logging::QormLogDataProvider provider;
    LogListEntry entry(QList<int> {7}, QImage(), QStringLiteral("take"), tc(10), tc(20), QString(), 3);
    {
        MessageCapture quiet;
        provider.addEntry(entry);
    }
    // The text is fetched and the timeout put back before the first check. A failing QVERIFY
    // returns from the function at once, and the shared client would otherwise keep the 1 s limit.
    const QString told = provider.lastFailureText();
    m_client->setTimeout(60);
    QVERIFY(!entry.haveDatabaseID());
    // Only the beginning is compared, so the text may go on with further detail; the full text is
    // printed on failure.
    QVERIFY2(told.startsWith(text), qPrintable(told));
}

// Creates a QCoreApplication without a GUI, which is enough here because QImage needs no window
// system. The moc output is included below since the Q_OBJECT class is defined in this source file
// and not in a header.
QTEST_GUILESS_MAIN(TestQormLogDataProvider)

#include "tst_qormlogdataprovider.moc"
