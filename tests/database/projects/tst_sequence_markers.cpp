// Markers of sequences with their custom values and comment threads: what is stored and read
// back, writes that leave nothing half done, source sets that select only what they name, and
// refusals of ids that name nothing.
#include "DatabaseTestSupport.h"
#include "PinnedTimeZone.h"
#include "SequenceTestSupport.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "database/projects/SequenceMarkers.h"

#include <QtTest>

using Database::Connection;
using DatabaseTest::DirectConnection;
using DatabaseTest::FailureInjector;
using DatabaseTest::StatementLog;
using namespace SequenceTest;

// Runs the SQL::SequenceMarkers functions against a MariaDB fixture server and checks the outcome
// in the tables themselves through a DirectConnection. Before each test and each data row, init()
// puts back the same sequences, markers and comments, so the tests can name fixed ids and need no
// order among themselves. Tests of refused or failed writes take a snapshot first, run the call
// and compare, and also check that the object passed in still carries its dirty marks. The asset
// revision, 1 after init(), shows whether a write was counted as a change.
Q_DECLARE_METATYPE(Database::Util::UpdateResult)
Q_DECLARE_METATYPE(Qorm::LogEntrySources)

namespace {

// Fixed so that reads() can look marker 100 up by it; the other markers of init() get random
// uuids.
const QString gMarkerUuid = QStringLiteral("6f1c2d3e-4a5b-4c6d-8e7f-000000000101");

// Builds a marker in memory only, without a database id, so callers can pass it to create() or
// give it an id of their own for update(). The apostrophe in the comment would break a statement
// that pasted the text in unescaped, and the creation time is local, so storing it has to convert
// it to UTC.
Qorm::SequenceMarkerData newMarker(int sequenceId)
{
    Qorm::SequenceMarkerData marker;
    marker.setSequenceID(sequenceId);
    marker.setInTime(tc(10, 0, 1, 0));
    marker.setOutTime(tc(10, 0, 2, 0));
    marker.setComment(QStringLiteral("it's here"));
    marker.setName(QStringLiteral("first"), true);
    marker.setUser(QStringLiteral("ada"));
    marker.setColor(QColor(255, 0, 0));
    marker.setCreatedDate(QDateTime(QDate(2024, 3, 1), QTime(9, 15), Qt::LocalTime));
    return marker;
}

// The column name is pasted into the statement because a name cannot be bound as a parameter; only
// the id is bound. Pass column names as literals from the test code.
QVariant markerValue(DirectConnection &direct, const QString &column, int entryId)
{
    return direct.value(
        QStringLiteral("SELECT %1 FROM qorm_bins.sequence_markers WHERE entry_id = ?").arg(column), {entryId});
}

// Keeps the order of the list, so a comparison with expected ids checks the sorting as well as the
// selection.
QList<int> idsOf(const QList<Qorm::SequenceMarkerData> &markers)
{
    QList<int> ids;
    for (const Qorm::SequenceMarkerData &marker : markers)
        ids << marker.databaseEntryID();
    return ids;
}

} // namespace

class TestSequenceMarkers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void createRoundTrip_data();
    void createRoundTrip();
    void createCustomValues();
    void createRefused_data();
    void createRefused();
    void failedCreateLeavesNothing_data();
    void failedCreateLeavesNothing();
    void update();
    void pendingThumbnailKeepsItsMark();
    void failedUpdateWritesNothing();
    void updateRefused_data();
    void updateRefused();
    void removeAllForSources_data();
    void removeAllForSources();
    void reads();
    void remove();
    void commentThread();
    void commentWrites();
    void failedCommentUpdateKeepsMarks();
    void autoName_data();
    void autoName();

private:
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
    // In the POSIX notation the sign counts westward, so ZUR-2 is two hours ahead of UTC. The
    // expected times rest on it: 09:15 local is stored as 07:15, and 10:00 as 08:00. With the zone
    // of the machine these checks would depend on where the tests run.
    PinnedTimeZone m_zone {"ZUR-2"};
};

// The fixture server has to be chosen before the shared connection opens. If a check fails here,
// QtTest runs none of the test functions, so they may assume an open connection.
void TestSequenceMarkers::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
}

// Sequence 5 (asset 50) holds markers 100 (user, "Marker 3"), 101 (qc, on entry 51, "Marker 10")
// and 102 (ingest, "Intro"); sequence 6 (asset 60) holds 103 (user). Marker 100 has a thread:
// 201 answers 202, written before it; 203 and 204 share one time. Custom fields of log entries:
// field_7 (text) and field_8 (int).
void TestSequenceMarkers::init()
{
    DirectConnection direct;
    // Earlier tests leave rows behind, and the inserts below use fixed ids, which would collide
    // with them unless the tables are emptied first.
    QVERIFY2(direct.empty(gTables), qPrintable(direct.lastError()));
    QVERIFY2(addSequence(direct, 5, 50, QStringLiteral("cut")), qPrintable(direct.lastError()));
    QVERIFY(addSequence(direct, 6, 60, QStringLiteral("other")));
    const QString field = QStringLiteral("INSERT INTO qorm_custom.custom_fields (custom_field_id, custom_field_uuid, "
                                         "column_key, name, type, extends) VALUES (?, UUID(), ?, ?, ?, 1)");
    QVERIFY2(direct.exec(field, {7, QStringLiteral("field_7"), QStringLiteral("Note"), QStringLiteral("QString")}),
        qPrintable(direct.lastError()));
    QVERIFY(direct.exec(field, {8, QStringLiteral("field_8"), QStringLiteral("Take"), QStringLiteral("int")}));
    // The rating is 3 for all four markers. Columns not listed, such as the thumbnail and the
    // comment, keep the default of the table; a test that needs a value there sets it itself.
    const QString marker = QStringLiteral("INSERT INTO qorm_bins.sequence_markers ( entry_id, sequence_id, "
                                          "sequence_entry_id, sequence_marker_uuid, in_time, name, source, rating ) "
                                          "VALUES( ?, ?, ?, ?, ?, ?, ?, 3 )");
    QVERIFY2(direct.exec(marker,
                 {100, 5, QVariant(QVariant::Int), gMarkerUuid, tcText(10, 0, 0, 0), QStringLiteral("Marker 3"),
                     QStringLiteral("user")}),
        qPrintable(direct.lastError()));
    // The time of this marker counts within sequence entry 51, which is why it is 00:00:05:00 and
    // not near 10:00:00:00 like the others.
    QVERIFY(direct.exec(marker,
        {101, 5, 51, QUuid::createUuid().toString(QUuid::WithoutBraces), tcText(0, 0, 5, 0),
            QStringLiteral("Marker 10"), QStringLiteral("qc")}));
    QVERIFY(direct.exec(marker,
        {102, 5, QVariant(QVariant::Int), QUuid::createUuid().toString(QUuid::WithoutBraces), tcText(10, 0, 3, 0),
            QStringLiteral("Intro"), QStringLiteral("ingest")}));
    QVERIFY(direct.exec(marker,
        {103, 6, QVariant(QVariant::Int), QUuid::createUuid().toString(QUuid::WithoutBraces), tcText(10, 0, 4, 0),
            QStringLiteral("Marker 1"), QStringLiteral("user")}));
    const QString comment = QStringLiteral("INSERT INTO qorm_bins.sequence_markers_comments ( comment_id, entry_id, "
                                           "created, user, comment, replying_to ) VALUES( ?, 100, ?, 'ada', ?, ? )");
    QVERIFY2(direct.exec(comment, {201, QStringLiteral("2024-03-01 12:00:00"), QStringLiteral("agreed"), 202}),
        qPrintable(direct.lastError()));
    QVERIFY(direct.exec(comment, {202, QStringLiteral("2024-03-01 11:00:00"), QStringLiteral("cut here?"), 0}));
    // 204 goes in before 203 although both have the same time, so a read that returned them in
    // order of insertion would fail in commentThread().
    QVERIFY(direct.exec(comment, {204, QStringLiteral("2024-03-01 13:00:00"), QStringLiteral("b"), 0}));
    QVERIFY(direct.exec(comment, {203, QStringLiteral("2024-03-01 13:00:00"), QStringLiteral("a"), 0}));
}

// initTestCase() can return at a failed check before the connection is made, and this function
// still runs then, hence the test for an instance.
void TestSequenceMarkers::cleanupTestCase()
{
    if (Connection::haveInstance())
        Connection::remove();
}

// Each row pairs what is set on the marker with what the table must hold afterwards. A
// sequenceEntry of -1 means that the marker lies on the sequence itself. Ratings are brought into
// the range 1 to 5 when stored, so 0 and -4 become 1 and 7 becomes 5.
void TestSequenceMarkers::createRoundTrip_data()
{
    QTest::addColumn<QString>("thumbnail");
    QTest::addColumn<int>("rating");
    QTest::addColumn<int>("sequenceEntry");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QVariant>("metadata");
    QTest::addColumn<QVariant>("storedThumbnail");
    QTest::addColumn<int>("storedRating");
    QTest::addColumn<QVariant>("storedColor");

    const QVariantMap meta {{QStringLiteral("score"), 4}, {QStringLiteral("by"), QStringLiteral("qc-bot")}};
    QTest::newRow("plain") << "t1" << 3 << -1 << QColor(255, 0, 0) << QVariant(meta) << QVariant("t1") << 3
                           << QVariant(0xffff0000u);
    QTest::newRow("pending thumbnail stored as NULL")
        << "_pending_" << 3 << -1 << QColor(0, 0, 255) << QVariant() << QVariant() << 3 << QVariant(0xff0000ffu);
    QTest::newRow("rating 0 as 1") << "" << 0 << -1 << QColor(0, 255, 0) << QVariant() << QVariant("") << 1
                                   << QVariant(0xff00ff00u);
    QTest::newRow("rating -4 as 1") << "" << -4 << -1 << QColor(0, 255, 0) << QVariant() << QVariant("") << 1
                                    << QVariant(0xff00ff00u);
    QTest::newRow("rating 7 as 5") << "" << 7 << -1 << QColor(0, 255, 0) << QVariant() << QVariant("") << 5
                                   << QVariant(0xff00ff00u);
    QTest::newRow("invalid colour as NULL")
        << "" << 2 << -1 << QColor() << QVariant() << QVariant("") << 2 << QVariant();
    // The colour is stored as one number, alpha first: QColor(1, 2, 3) is opaque, so ff, 01, 02
    // and 03 give 0xff010203.
    QTest::newRow("on a sequence entry") << "" << 3 << 51 << QColor(1, 2, 3) << QVariant() << QVariant("") << 3
                                         << QVariant(0xff010203u);
}

void TestSequenceMarkers::createRoundTrip()
{
    QFETCH(QString, thumbnail);
    QFETCH(int, rating);
    QFETCH(int, sequenceEntry);
    QFETCH(QColor, color);
    QFETCH(QVariant, metadata);
    QFETCH(QVariant, storedThumbnail);
    QFETCH(int, storedRating);
    QFETCH(QVariant, storedColor);

    DirectConnection direct;
    Qorm::SequenceMarkerData marker = newMarker(5);
    marker.setThumbnailID(thumbnail);
    marker.setSportsRating(rating);
    marker.setColor(color);
    marker.setSourceMetadata(metadata);
    // newMarker() has already set an in time of 10:00:01:00, so these markers carry both times and
    // the test shows which one is stored.
    if (sequenceEntry > 0) {
        marker.setSequenceEntryID(sequenceEntry);
        marker.setTimeInSequenceEntry(tc(0, 0, 5, 0));
    }
    QVERIFY(SQL::SequenceMarkers::create(marker));
    // create() completes the object it is given: it fills in the new id and a uuid and clears the
    // dirty marks. It also moves the revision of asset 50, which owns sequence 5, from 1 to 2.
    const int id = marker.databaseEntryID();
    QVERIFY(id > 0);
    QVERIFY(!marker.uuid().isNull());
    QVERIFY(!marker.isDirty());
    QCOMPARE(revision(direct, 50), 2);

    QCOMPARE(markerValue(direct, QStringLiteral("sequence_marker_uuid"), id).toString(),
        marker.uuid().toString(QUuid::WithoutBraces));
    // Only NULL or not NULL is compared for the thumbnail; this is what tells a pending thumbnail
    // from one that was set.
    const QVariant thumb = markerValue(direct, QStringLiteral("thumbnail"), id);
    QCOMPARE(thumb.isNull(), storedThumbnail.isNull());
    QCOMPARE(markerValue(direct, QStringLiteral("rating"), id).toInt(), storedRating);
    const QVariant rgb = markerValue(direct, QStringLiteral("color"), id);
    QCOMPARE(rgb.isNull(), storedColor.isNull());
    // With alpha ff the number is above the range of a signed int: 0xffff0000 is 4294901760. It
    // therefore has to be compared as unsigned.
    if (!storedColor.isNull())
        QCOMPARE(rgb.toUInt(), storedColor.toUInt());
    // One column serves both kinds of marker. On a sequence entry it holds the time within the
    // entry, 00:00:05:00, and the in time of 10:00:01:00 is dropped; otherwise it holds the in
    // time.
    QCOMPARE(markerValue(direct, QStringLiteral("in_time"), id).toString(),
        sequenceEntry > 0 ? tcText(0, 0, 5, 0) : tcText(10, 0, 1, 0));
    // 09:15 in the pinned zone is 07:15 UTC.
    QCOMPARE(direct
                 .value(QStringLiteral("SELECT DATE_FORMAT(created_date, '%H:%i') FROM qorm_bins.sequence_markers "
                                       "WHERE entry_id = ?"),
                     {id})
                 .toString(),
        QStringLiteral("07:15"));
    // The marker has no custom data, yet a row for its custom values must exist.
    QCOMPARE(direct.count(gMarkerValues + QStringLiteral(" WHERE sequence_marker_entry_id = ?"), {id}), 1);

    const Qorm::SequenceMarkerData read = SQL::SequenceMarkers::get(id, false);
    QCOMPARE(read.databaseEntryID(), id);
    QCOMPARE(read.uuid(), marker.uuid());
    QCOMPARE(read.sequenceID(), 5);
    QCOMPARE(read.sequenceEntryID(), sequenceEntry > 0 ? sequenceEntry : -1);
    // The reading side decides by the sequence entry which of the two times the column fills; the
    // other one stays null.
    if (sequenceEntry > 0) {
        QCOMPARE(read.timeInSequenceEntry(), tc(0, 0, 5, 0));
        QVERIFY(read.inTime().isNull());
    } else {
        QCOMPARE(read.inTime(), tc(10, 0, 1, 0));
    }
    QCOMPARE(read.outTime(), tc(10, 0, 2, 0));
    QCOMPARE(read.rating(), storedRating);
    QCOMPARE(read.color().isValid(), color.isValid());
    if (color.isValid())
        QCOMPARE(read.color(), color);
    QCOMPARE(read.sourceMetadata().toMap(), metadata.toMap());
    // A null variant and an empty map both give an empty map in the line above, so missing
    // metadata has to be checked for on its own.
    QCOMPARE(read.sourceMetadata().isNull(), metadata.isNull());
    // QDateTime compares points in time, so this holds the moment fixed, while the DATE_FORMAT
    // check above holds the stored text.
    QCOMPARE(read.createdDate(), marker.createdDate().toUTC());
    QCOMPARE(read.comment(), QStringLiteral("it's here"));
    QCOMPARE(read.event(), QString());
    QVERIFY(!read.isDirty());
}

// Writes one text and one integer value with the marker and reads them back. Custom data is loaded
// only when the second argument of get() is true; with false the map stays empty even though
// values are stored.
void TestSequenceMarkers::createCustomValues()
{
    DirectConnection direct;
    Qorm::SequenceMarkerData marker = newMarker(5);
    marker.setCustomData(QStringLiteral("field_7"), QStringLiteral("wide"));
    marker.setCustomData(QStringLiteral("field_8"), 4);
    QVERIFY(SQL::SequenceMarkers::create(marker));
    QVERIFY(!marker.isDirty());
    const Qorm::SequenceMarkerData read = SQL::SequenceMarkers::get(marker.databaseEntryID(), true);
    QCOMPARE(read.customData().value(QStringLiteral("field_7")).toString(), QStringLiteral("wide"));
    QCOMPARE(read.customData().value(QStringLiteral("field_8")).toInt(), 4);
    QVERIFY(!read.isDirty());
    QVERIFY(SQL::SequenceMarkers::get(marker.databaseEntryID(), false).customData().isEmpty());
}

void TestSequenceMarkers::createRefused_data()
{
    QTest::addColumn<int>("sequenceId");
    QTest::newRow("sequence 0") << 0;
    QTest::newRow("sequence -1") << -1;
    // 99 is a possible id, unlike 0 and -1, but init() adds only sequences 5 and 6.
    QTest::newRow("no such sequence") << 99;
}

void TestSequenceMarkers::createRefused()
{
    QFETCH(int, sequenceId);
    DirectConnection direct;
    const QStringList before = snapshot(direct, gMarkers, QStringLiteral("entry_id"));
    Qorm::SequenceMarkerData marker = newMarker(sequenceId);
    QVERIFY(!SQL::SequenceMarkers::create(marker));
    // The refused marker stays as it was, with no id and its fields still marked dirty, so a
    // caller can tell that nothing was saved and try again.
    QCOMPARE(marker.databaseEntryID(), -1);
    QVERIFY(marker.isDirty(Qorm::LogEntryFieldComment));
    QCOMPARE(snapshot(direct, gMarkers, QStringLiteral("entry_id")), before);
}

// Two ways to fail: the first two rows name a table whose writes are refused from outside, while
// the last two leave it empty and use a value that cannot be stored. init() defines no field_99,
// and field_8 is an integer field that cannot take the text "many".
void TestSequenceMarkers::failedCreateLeavesNothing_data()
{
    QTest::addColumn<QString>("refusedTable");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");

    QTest::newRow("marker row refused") << gMarkers << "field_7" << QVariant("fine");
    QTest::newRow("row of custom values refused") << gMarkerValues << "field_7" << QVariant("fine");
    QTest::newRow("custom value of no field") << QString() << "field_99" << QVariant("lost");
    QTest::newRow("custom value of the wrong type") << QString() << "field_8" << QVariant("many");
}

void TestSequenceMarkers::failedCreateLeavesNothing()
{
    QFETCH(QString, refusedTable);
    QFETCH(QString, key);
    QFETCH(QVariant, value);

    DirectConnection direct;
    const QStringList markersBefore = snapshot(direct, gMarkers, QStringLiteral("entry_id"));
    const QStringList valuesBefore = snapshot(direct, gMarkerValues, QStringLiteral("sequence_marker_entry_id"));
    Qorm::SequenceMarkerData marker = newMarker(5);
    marker.setCustomData(key, value);
    {
        // The pointer makes the injector optional, for the rows without a refused table, and the
        // block ends its life straight after create().
        std::unique_ptr<FailureInjector> refused;
        if (!refusedTable.isEmpty()) {
            refused = std::make_unique<FailureInjector>(direct, refusedTable);
            QVERIFY2(refused->isValid(), qPrintable(refused->error()));
        }
        QVERIFY(!SQL::SequenceMarkers::create(marker));
    }
    // Both tables are compared whichever one refused the write, because a marker without its
    // custom values would be half a marker.
    QCOMPARE(snapshot(direct, gMarkers, QStringLiteral("entry_id")), markersBefore);
    QCOMPARE(snapshot(direct, gMarkerValues, QStringLiteral("sequence_marker_entry_id")), valuesBefore);
    QCOMPARE(marker.databaseEntryID(), -1);
    // Plain and custom fields must both keep their marks; the revision stays at 1, as nothing
    // changed for readers of the asset.
    QVERIFY(marker.isDirty(Qorm::LogEntryFieldName));
    QVERIFY(marker.dirtyCustomFields().contains(key));
    QCOMPARE(revision(direct, 50), 1);
}

void TestSequenceMarkers::update()
{
    DirectConnection direct;
    Qorm::SequenceMarkerData marker = SQL::SequenceMarkers::get(100, false);
    QVERIFY(marker.isValid());
    {
        // A marker just read has no dirty marks, so update() has to return before it sends
        // anything. The block limits the log to this one call.
        StatementLog log;
        QCOMPARE(SQL::SequenceMarkers::update(marker), Database::Util::Unchanged);
        QVERIFY(log.statements().isEmpty());
    }
    marker.setComment(QStringLiteral("O'Neil's cut"));
    marker.setMarkTime(tc(10, 0, 0, 12));
    marker.setEvent(QStringLiteral("final"));
    marker.setApproved(true);
    marker.setColor(QColor());
    // init() adds no row of custom values for marker 100, so this also covers the first custom
    // value of a marker that was inserted without any.
    marker.setCustomData(QStringLiteral("field_8"), 9);
    QCOMPARE(SQL::SequenceMarkers::update(marker), Database::Util::Updated);
    QVERIFY(!marker.isDirty());
    QCOMPARE(markerValue(direct, QStringLiteral("comment"), 100).toString(), QStringLiteral("O'Neil's cut"));
    QCOMPARE(markerValue(direct, QStringLiteral("mark_time"), 100).toString(), tcText(10, 0, 0, 12));
    QCOMPARE(markerValue(direct, QStringLiteral("event"), 100).toString(), QStringLiteral("final"));
    QCOMPARE(markerValue(direct, QStringLiteral("approved"), 100).toInt(), 1);
    QVERIFY(markerValue(direct, QStringLiteral("color"), 100).isNull());
    QCOMPARE(SQL::SequenceMarkers::get(100, true).customData().value(QStringLiteral("field_8")).toInt(), 9);
    // Six changed fields, the custom one included, count as one change: the revision goes from 1
    // to 2, not up by one for each field.
    QCOMPARE(revision(direct, 50), 2);
}

// A pending thumbnail id is a placeholder and must not reach the table. With no other field
// changed, update() reports Unchanged, leaves the stored 'old' alone and keeps the dirty mark.
// Clearing the mark here would lose the real id, because the later update() would have nothing to
// tell it that the thumbnail still has to be written.
void TestSequenceMarkers::pendingThumbnailKeepsItsMark()
{
    DirectConnection direct;
    QVERIFY(
        direct.exec(QStringLiteral("UPDATE qorm_bins.sequence_markers SET thumbnail = 'old' WHERE entry_id = 100")));
    Qorm::SequenceMarkerData marker = SQL::SequenceMarkers::get(100, false);
    marker.setThumbnailID(Qorm::PendingThumbnailID);
    // Sets the mark explicitly, so that the test does not depend on whether setThumbnailID() does
    // so for a pending id.
    marker.markThumbnailDirty();
    QCOMPARE(SQL::SequenceMarkers::update(marker), Database::Util::Unchanged);
    QCOMPARE(markerValue(direct, QStringLiteral("thumbnail"), 100).toString(), QStringLiteral("old"));
    QVERIFY(marker.isDirty(Qorm::LogEntryFieldThumbnail));
    // The real id, once there, goes in on the kept mark.
    marker.setThumbnailID(QStringLiteral("new"));
    QCOMPARE(SQL::SequenceMarkers::update(marker), Database::Util::Updated);
    QCOMPARE(markerValue(direct, QStringLiteral("thumbnail"), 100).toString(), QStringLiteral("new"));
    QVERIFY(!marker.isDirty());
}

void TestSequenceMarkers::failedUpdateWritesNothing()
{
    DirectConnection direct;
    const QStringList markersBefore = snapshot(direct, gMarkers, QStringLiteral("entry_id"));
    Qorm::SequenceMarkerData marker = SQL::SequenceMarkers::get(100, false);
    // Four fields are changed so that some of them can be written before or after the name, the
    // only one that is refused.
    marker.setComment(QStringLiteral("first write"));
    marker.setRating(5);
    marker.setName(QStringLiteral("refused"), true);
    marker.setUser(QStringLiteral("bob"));
    {
        // Only the write that sets the name is refused; whichever field goes first, nothing stays.
        FailureInjector refused(
            direct, gMarkers, FailureInjector::Event::Update, QStringLiteral("name"), QStringLiteral("refused"));
        QVERIFY2(refused.isValid(), qPrintable(refused.error()));
        QCOMPARE(SQL::SequenceMarkers::update(marker), Database::Util::UpdateFailed);
    }
    QCOMPARE(snapshot(direct, gMarkers, QStringLiteral("entry_id")), markersBefore);
    // The exact set is compared: a mark lost here would drop that field from the next attempt, and
    // an extra one would write a field nobody changed.
    QCOMPARE(marker.dirty(),
        (QSet<int> {
            Qorm::LogEntryFieldComment, Qorm::LogEntryFieldRating, Qorm::LogEntryFieldName, Qorm::LogEntryFieldUser}));
    QCOMPARE(revision(direct, 50), 1);

    // A custom value that cannot be written fails the update the same way.
    Qorm::SequenceMarkerData other = SQL::SequenceMarkers::get(102, false);
    other.setComment(QStringLiteral("kept back"));
    other.setCustomData(QStringLiteral("field_99"), 1);
    QCOMPARE(SQL::SequenceMarkers::update(other), Database::Util::UpdateFailed);
    // The snapshot from the start still serves, because the first failed update must have left the
    // table as it was.
    QCOMPARE(snapshot(direct, gMarkers, QStringLiteral("entry_id")), markersBefore);
    QVERIFY(other.isDirty(Qorm::LogEntryFieldComment));
    QVERIFY(other.dirtyCustomFields().contains(QStringLiteral("field_99")));
}

void TestSequenceMarkers::updateRefused_data()
{
    QTest::addColumn<int>("entryId");
    QTest::newRow("id 0") << 0;
    QTest::newRow("id -1") << -1;
    QTest::newRow("no such marker") << 99;
}

// The marker comes from newMarker() with its fields dirty, so update() has something to write and
// can only fail because of the id.
void TestSequenceMarkers::updateRefused()
{
    QFETCH(int, entryId);
    DirectConnection direct;
    const QStringList before = snapshot(direct, gMarkers, QStringLiteral("entry_id"));
    Qorm::SequenceMarkerData marker = newMarker(5);
    marker.setDatabaseEntryID(entryId);
    StatementLog log;
    QCOMPARE(SQL::SequenceMarkers::update(marker), Database::Util::UpdateFailed);
    // Looking for the row is allowed, as an id like 99 cannot be told from a stored one without
    // asking; only an UPDATE on the bins tables is ruled out.
    for (const QString &statement : log.statements())
        QVERIFY2(!statement.contains(QLatin1String("UPDATE qorm_bins")), qPrintable(statement));
    QVERIFY(marker.isDirty(Qorm::LogEntryFieldComment));
    QCOMPARE(snapshot(direct, gMarkers, QStringLiteral("entry_id")), before);
}

void TestSequenceMarkers::removeAllForSources_data()
{
    QTest::addColumn<int>("sequenceId");
    QTest::addColumn<Qorm::LogEntrySources>("sources");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QList<int>>("left");

    using S = Qorm::LogEntrySource;
    QTest::newRow("no sources: all of the sequence") << 5 << Qorm::LogEntrySources() << true << QList<int> {103};
    QTest::newRow("user and qc") << 5 << (Qorm::LogEntrySources(S::LogEntrySourceUser) | S::LogEntrySourceQC) << true
                                 << QList<int> {102, 103};
    // An empty set means every source, but a set of unknown bits must select nothing. Dropping the
    // unknown bits first and then testing for an empty set would turn 0x300 into "all" and delete
    // markers 100, 101 and 102.
    QTest::newRow("unknown bits only: none")
        << 5 << Qorm::LogEntrySources(0x300) << true << QList<int> {100, 101, 102, 103};
    QTest::newRow("known and unknown bits: the known")
        << 5 << (Qorm::LogEntrySources(0x100) | S::LogEntrySourceIngest) << true << QList<int> {100, 101, 103};
    // Finding nothing to delete counts as success; false is left for an id that cannot name a
    // sequence, as in the next row.
    QTest::newRow("source of no marker") << 5 << Qorm::LogEntrySources(S::LogEntrySourceImport) << true
                                         << QList<int> {100, 101, 102, 103};
    QTest::newRow("sequence 0") << 0 << Qorm::LogEntrySources() << false << QList<int> {100, 101, 102, 103};
}

void TestSequenceMarkers::removeAllForSources()
{
    QFETCH(int, sequenceId);
    QFETCH(Qorm::LogEntrySources, sources);
    QFETCH(bool, result);
    QFETCH(QList<int>, left);

    DirectConnection direct;
    QCOMPARE(SQL::SequenceMarkers::removeAllForSources(sequenceId, sources), result);
    QList<int> ids;
    // A snapshot row begins with the entry id, followed by '|', so the first section is the id.
    // Marker 103 belongs to sequence 6 and has to survive every row.
    for (const QString &row : snapshot(direct, gMarkers, QStringLiteral("entry_id")))
        ids << row.section(QLatin1Char('|'), 0, 0).toInt();
    QCOMPARE(ids, left);
    // Unlike remove(), which moves the revision, removing by source leaves it at 1 even when
    // markers went away.
    QCOMPARE(revision(direct, 50), 1);
}

void TestSequenceMarkers::reads()
{
    // The result is not sorted by the stored time: marker 101 has the lowest one, 00:00:05:00, and
    // still comes second.
    QCOMPARE(idsOf(SQL::SequenceMarkers::getSequenceMarkers(5, false)), (QList<int> {100, 101, 102}));
    QCOMPARE(idsOf(SQL::SequenceMarkers::getMarkersOfType(5, Qorm::LogEntrySourceQC)), QList<int> {101});
    QCOMPARE(SQL::SequenceMarkers::get(QUuid(gMarkerUuid), false).databaseEntryID(), 100);
    QCOMPARE(SQL::SequenceMarkers::databaseIdFromUuid(QUuid(gMarkerUuid)), 100);
    QCOMPARE(SQL::SequenceMarkers::databaseIdFromUuid(QUuid::createUuid()), -1);
    QVERIFY(!SQL::SequenceMarkers::get(99, false).isValid());

    // From here on no call may reach the server: a column name that is not accepted, a source
    // value of 3, which has two bits set and so is no single flag, and null or zero ids are all
    // turned down beforehand. The lookups above, such as the one for marker 99, need a query to
    // find out that there is no row.
    StatementLog log;
    QVERIFY(SQL::SequenceMarkers::getEntries(QStringLiteral("use_entry_ID"), {100}, false).isEmpty());
    QVERIFY(SQL::SequenceMarkers::getMarkersOfType(5, static_cast<Qorm::LogEntrySource>(3)).isEmpty());
    QVERIFY(!SQL::SequenceMarkers::get(0, false).isValid());
    QVERIFY(!SQL::SequenceMarkers::get(QUuid(), false).isValid());
    QCOMPARE(SQL::SequenceMarkers::databaseIdFromUuid(QUuid()), -1);
    QVERIFY(SQL::SequenceMarkers::getSequenceMarkers(0, false).isEmpty());
    QVERIFY(log.statements().isEmpty());
}

void TestSequenceMarkers::remove()
{
    DirectConnection direct;
    QVERIFY(SQL::SequenceMarkers::remove(101));
    QCOMPARE(direct.count(gMarkers), 3);
    QCOMPARE(revision(direct, 50), 2);
    // Removing a marker that is already gone succeeds, since the wanted state holds, but it is no
    // change, so the revision stays at 2.
    QVERIFY(SQL::SequenceMarkers::remove(101));
    QCOMPARE(revision(direct, 50), 2);

    StatementLog log;
    QVERIFY(!SQL::SequenceMarkers::remove(0));
    // A default marker has no database id and is refused like id 0.
    QVERIFY(!SQL::SequenceMarkers::remove(Qorm::SequenceMarkerData()));
    QVERIFY(!SQL::SequenceMarkers::deleteComment(0));
    QVERIFY(log.statements().isEmpty());
    QCOMPARE(direct.count(gMarkers), 3);
}

// Reads the thread of marker 100 in the order of its times, 11:00, 12:00 and twice 13:00, which
// differs from both the order of the ids and the order of insertion.
void TestSequenceMarkers::commentThread()
{
    const QList<Qorm::LogEntryCommentThreadData> thread = SQL::SequenceMarkers::getCommentThread(100);
    QList<int> ids;
    for (const Qorm::LogEntryCommentThreadData &comment : thread)
        ids << comment.commentId();
    // The answered comment before its answer; one time, by id.
    QCOMPARE(ids, (QList<int> {202, 201, 203, 204}));
    QCOMPARE(thread.at(1).replyingTo(), 202);
    QCOMPARE(thread.at(0).replyingTo(), 0);
    QCOMPARE(thread.at(0).created(), QDateTime(QDate(2024, 3, 1), QTime(11, 0), Qt::UTC));
    // The comparison above would accept the same moment in any zone, so the UTC specification is
    // checked separately.
    QCOMPARE(thread.at(0).created().timeSpec(), Qt::UTC);
    QVERIFY(!thread.at(0).edited().isValid());

    QCOMPARE(SQL::SequenceMarkers::getCommentThreadCount(100), 4);
    QCOMPARE(SQL::SequenceMarkers::getCommentThreadCount(101), 0);
    QCOMPARE(SQL::SequenceMarkers::getCommentThreadEntry(201).comment(), QStringLiteral("agreed"));
    // An unknown id gives a default entry, recognised by its comment id of -1.
    QCOMPARE(SQL::SequenceMarkers::getCommentThreadEntry(299).commentId(), -1);
    QVERIFY(SQL::SequenceMarkers::getCommentThread(101).isEmpty());
}

void TestSequenceMarkers::commentWrites()
{
    DirectConnection direct;
    // Goes on marker 101, which has no comments from init(). The time is local, 10:00 in the
    // pinned zone, and must be stored as 08:00.
    Qorm::LogEntryCommentThreadData comment(101, QDateTime(QDate(2024, 3, 2), QTime(10, 0), Qt::LocalTime), {},
        QStringLiteral("bob"), QStringLiteral("it's fine"), 0, false);
    QVERIFY(SQL::SequenceMarkers::createSequenceMarkerComment(comment));
    QVERIFY(comment.commentId() > 0);
    QCOMPARE(direct
                 .value(QStringLiteral("SELECT DATE_FORMAT(created, '%H:%i') FROM "
                                       "qorm_bins.sequence_markers_comments WHERE comment_id = ?"),
                     {comment.commentId()})
                 .toString(),
        QStringLiteral("08:00"));

    // Starts from clean marks, so the update below concerns only the two fields set after this
    // line.
    comment.clearDirtyFlags();
    comment.setResolved(true);
    comment.setEdited(QDateTime(QDate(2024, 3, 2), QTime(12, 0), Qt::UTC));
    QCOMPARE(SQL::SequenceMarkers::updateEntry(comment), Database::Util::Updated);
    QVERIFY(!comment.isDirty());
    const Qorm::LogEntryCommentThreadData read = SQL::SequenceMarkers::getCommentThreadEntry(comment.commentId());
    QVERIFY(read.resolved());
    QCOMPARE(read.edited(), QDateTime(QDate(2024, 3, 2), QTime(12, 0), Qt::UTC));

    // A comment on a marker that has no row is refused.
    const int before = direct.count(gComments);
    Qorm::LogEntryCommentThreadData orphan(
        99, QDateTime::currentDateTimeUtc(), {}, QStringLiteral("bob"), QStringLiteral("nowhere"), 0, false);
    QVERIFY(!SQL::SequenceMarkers::createSequenceMarkerComment(orphan));
    QCOMPARE(orphan.commentId(), -1);
    QCOMPARE(direct.count(gComments), before);

    QVERIFY(SQL::SequenceMarkers::deleteComment(comment.commentId()));
    // Deleting the same comment twice succeeds both times but takes away one row. The count in
    // before includes the new comment, so it goes from 5 back to the 4 rows of init().
    QVERIFY(SQL::SequenceMarkers::deleteComment(comment.commentId()));
    QCOMPARE(direct.count(gComments), before - 1);
}

// The counterpart of failedUpdateWritesNothing() for comments: the text could be written, the user
// is refused, and neither may stay. Both marks have to survive for another attempt.
void TestSequenceMarkers::failedCommentUpdateKeepsMarks()
{
    DirectConnection direct;
    const QStringList before = snapshot(direct, gComments, QStringLiteral("comment_id"));
    Qorm::LogEntryCommentThreadData comment = SQL::SequenceMarkers::getCommentThreadEntry(202);
    comment.clearDirtyFlags();
    comment.setComment(QStringLiteral("changed"));
    comment.setUser(QStringLiteral("refused"));
    {
        FailureInjector refused(
            direct, gComments, FailureInjector::Event::Update, QStringLiteral("user"), QStringLiteral("refused"));
        QVERIFY2(refused.isValid(), qPrintable(refused.error()));
        QCOMPARE(SQL::SequenceMarkers::updateEntry(comment), Database::Util::UpdateFailed);
    }
    QCOMPARE(snapshot(direct, gComments, QStringLiteral("comment_id")), before);
    QCOMPARE(comment.dirty(), (QSet<int> {Qorm::CommentThreadComment, Qorm::CommentThreadUser}));

    // Never stored, so it has no id an update could address; the call fails without sending a
    // statement.
    Qorm::LogEntryCommentThreadData unstored;
    unstored.setComment(QStringLiteral("x"));
    StatementLog log;
    QCOMPARE(SQL::SequenceMarkers::updateEntry(unstored), Database::Util::UpdateFailed);
    QVERIFY(log.statements().isEmpty());
}

// The next number is one above the larger of two values: the highest number in use and the count
// of markers. "Marker 3" and "Marker 10" give 10 against a count of 2, so 11 follows. "Marker 1",
// "Marker 2" and "Intro" give 2 against a count of 3, so 4 follows. "Marker x" has no number but
// still counts as one marker, which leads to 2.
void TestSequenceMarkers::autoName_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("next");

    QTest::newRow("no markers") << QStringList() << "Marker 1";
    QTest::newRow("highest number wins") << QStringList {"Marker 3", "Marker 10"} << "Marker 11";
    QTest::newRow("the count wins") << QStringList {"Marker 1", "Marker 2", "Intro"} << "Marker 4";
    QTest::newRow("no number, still counted") << QStringList {"Marker x"} << "Marker 2";
}

void TestSequenceMarkers::autoName()
{
    QFETCH(QStringList, names);
    QFETCH(QString, next);

    DirectConnection direct;
    // A sequence of its own keeps the markers that init() adds to sequences 5 and 6 out of the
    // numbering.
    QVERIFY(addSequence(direct, 8, 80, QStringLiteral("names")));
    for (const QString &name : names)
        QVERIFY(direct.exec(
            QStringLiteral("INSERT INTO qorm_bins.sequence_markers ( sequence_id, name ) VALUES( 8, ? )"), {name}));
    QCOMPARE(SQL::SequenceMarkers::getMarkerAutoName(8, true), next);
    QCOMPARE(SQL::SequenceMarkers::autoNameBase(), QStringLiteral("Marker "));
}

// A core application is enough here, since QColor works without a GUI one. The moc output is
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestSequenceMarkers)
#include "tst_sequence_markers.moc"
