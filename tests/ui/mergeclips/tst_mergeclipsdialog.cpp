// The merge-clips dialog: its order from the start timecode, its gaps, its counts and the merge
// on the MariaDB fixture, with a failure at each step leaving no partial capture.
#include "DatabaseTestSupport.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "model/assets/Clip.h"
#include "model/entries/AssetEntry.h"
#include "records/assets/CaptureData.h"
#include "records/assets/ClipData.h"
#include "ui/mergeclips/MergeClipsDialog.h"
#include "ui/time/TimecodeEdit.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

using Database::Connection;
using DatabaseTest::DirectConnection;
using DatabaseTest::FailureInjector;
using Media::FrameRate;
using Media::Timecode;
using Qorm::ClipPtr;

namespace {

// At 25 frames a second the last frame of a second is 24, which the end timecodes below rely on.
const FrameRate rate25(FrameRate::Rate25);

// Hours, minutes, seconds and frames, at 25 frames a second unless another rate is given.
Timecode tc(int h, int m, int s, int f, const FrameRate &rate = rate25)
{
    return Timecode(h, m, s, f, rate);
}

// A clip of the capture, from start to end; ids as seeded in init().
ClipPtr makeClip(int id, int capture, int group, int index, const Timecode &start, const Timecode &end)
{
    Qorm::ClipData data;
    data.setClipID(id);
    data.metaData().setClipName(QStringLiteral("clip %1").arg(id));
    data.metaData().setTimecodeIn(start);
    data.metaData().setTimecodeOut(end);
    Qorm::CaptureData record;
    record.setCaptureID(capture);
    record.setChunkGroupID(group);
    record.setChunkGroupIndex(index);
    // Source and tape follow the capture number, so capture 1 gives "src1" and "T1".
    record.setSource(QStringLiteral("src%1").arg(capture));
    record.setProject(QStringLiteral("P"));
    record.setTape(QStringLiteral("T%1").arg(capture));
    data.setCapture(record);
    return ClipPtr(new Qorm::Clip(data, false));
}

// Clips of one hour each: 101 09:00, 102 10:00, 201 11:00 (contiguous).
ClipPtr hourClip(int id, int hour)
{
    // The id carries the seeded place: 102 gives capture 1, group 10, index 1, and 201 gives
    // capture 2, group 20, index 0. The end is the last frame of the hour, so the clip of the next
    // hour follows without a gap.
    const int capture = id / 100;
    return makeClip(id, capture, capture * 10, id % 100 - 1, tc(hour, 0, 0, 0), tc(hour, 59, 59, 24));
}

// Reads the first column from top to bottom, so a gap appears in the list as "Gap".
QStringList names(const MergeClipsDialog &dialog)
{
    QStringList list;
    for (int row = 0; row < dialog.model()->rowCount(); ++row)
        list << dialog.model()->item(row, 0)->text();
    return list;
}

// Puts captures, clip links, log entries and markers into one text, so that two states of the
// database can be compared with a single QCOMPARE. The ORDER BY inside each GROUP_CONCAT keeps the
// text independent of the order in which the server returns rows. An empty table gives NULL, which
// becomes an empty line.
QString snapshot()
{
    DirectConnection direct;
    const QStringList queries
        = {QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(':', chain_id, project, tape) ORDER BY chain_id) FROM "
                          "velmorant.chains"),
            QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(':', chunk_group_id, clip_id, chunk_index) ORDER BY "
                           "chunk_group_id, clip_id) FROM velmorant.link_chunk_groups_files"),
            QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(':', entry_id, chain_id) ORDER BY entry_id) FROM "
                           "velmorant.logging"),
            QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(':', entry_id, chain_id) ORDER BY entry_id) FROM "
                           "velmorant.markers")};
    QStringList parts;
    for (const QString &query : queries)
        parts << direct.value(query).toString();
    return parts.join(QLatin1Char('\n'));
}

// Emptied before each test. Every table that init() fills must be listed, or its fixed ids would
// meet the rows of the test before. The assets table and the two qorm_custom tables are emptied
// although init() puts nothing in them.
const QStringList gTables = {QStringLiteral("velmorant.chains"), QStringLiteral("velmorant.chunk_groups"),
    QStringLiteral("velmorant.link_chains_groups"), QStringLiteral("velmorant.link_chunk_groups_files"),
    QStringLiteral("velmorant.clips"), QStringLiteral("velmorant.logging"), QStringLiteral("velmorant.markers"),
    QStringLiteral("velmorant.assets"), QStringLiteral("qorm_custom.link_custom_marker_data"),
    QStringLiteral("qorm_custom.link_custom_log_entry_data")};

} // namespace

// Lets the event travel through a test data column and QFETCH. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(DatabaseTest::FailureInjector::Event)

class TestMergeClipsDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void sortKeyOrder_data();
    void sortKeyOrder();
    void entriesAreDistinctClips();
    void orderFromStartAndSort();
    void acrossMidnight();
    void mixedFrameRatesAreRefused();
    void noClips();
    void countsOfCaptures_data();
    void countsOfCaptures();
    void mergeStoresTrimmedTexts();
    void failureAtEachStep_data();
    void failureAtEachStep();

private:
    std::unique_ptr<MergeClipsDialog> open(const QList<ClipPtr> &clips);

    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
};

// If a check fails here, Qt Test runs none of the test functions.
void TestMergeClipsDialog::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
}

// Capture 1: group 10 with clips 101, 102; capture 2: group 20 with clip 201. Entries 1, 2 on
// capture 1 and 3 on capture 2; markers 1 on capture 1, 2 and 3 on capture 2.
void TestMergeClipsDialog::init()
{
    // The fixture server is chosen before the connection is opened.
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
    DirectConnection direct;
    QVERIFY2(direct.empty(gTables), qPrintable(direct.lastError()));
    // The counts expected in the tests come from these rows. A clip leads through its chunk group
    // to its chain: 101 to group 10 to chain 1, with 2 log entries and 1 marker; 201 to group 20
    // to chain 2, with 1 log entry and 2 markers. Both chains together have 3 and 3.
    const QStringList statements = {
        QStringLiteral("INSERT INTO velmorant.chains ( chain_id, project, tape, recording_id ) VALUES ( 1, 'P', "
                       "'T1', '{00000000-0000-0000-0000-000000000001}' ), ( 2, 'P', 'T2', "
                       "'{00000000-0000-0000-0000-000000000002}' )"),
        QStringLiteral("INSERT INTO velmorant.chunk_groups ( chunk_group_id, source, chunk_group_uuid ) VALUES ( 10, "
                       "'a', UUID() ), ( 20, 'a', UUID() )"),
        QStringLiteral("INSERT INTO velmorant.link_chains_groups ( chain_id, chunk_group_id ) VALUES ( 1, 10 ), ( 2, "
                       "20 )"),
        QStringLiteral("INSERT INTO velmorant.link_chunk_groups_files ( chunk_group_id, clip_id, chunk_index ) VALUES "
                       "( 10, 101, 0 ), ( 10, 102, 1 ), ( 20, 201, 0 )"),
        QStringLiteral("INSERT INTO velmorant.clips ( clip_id ) VALUES ( 101 ), ( 102 ), ( 201 )"),
        QStringLiteral("INSERT INTO velmorant.logging ( entry_id, chain_id, name ) VALUES ( 1, 1, 'a' ), ( 2, 1, 'b' "
                       "), ( 3, 2, 'c' )"),
        QStringLiteral("INSERT INTO velmorant.markers ( entry_id, chain_id ) VALUES ( 1, 1 ), ( 2, 2 ), ( 3, 2 )")};
    for (const QString &statement : statements)
        QVERIFY2(direct.exec(statement), qPrintable(direct.lastError()));
}

void TestMergeClipsDialog::cleanupTestCase()
{
    // No instance exists if the run ended before a test opened the connection.
    if (Connection::haveInstance())
        Connection::remove();
}

// Sets the entries before init(), which builds the list from them. The counts arrive later through
// the event loop, so a caller can still attach its spy for workFinished after this returns,
// provided it lets no events run in between.
std::unique_ptr<MergeClipsDialog> TestMergeClipsDialog::open(const QList<ClipPtr> &clips)
{
    QList<AssetEntry> entries;
    for (const ClipPtr &clip : clips)
        entries << AssetEntry(clip);
    auto dialog = std::make_unique<MergeClipsDialog>();
    dialog->setEntries(entries);
    dialog->init();
    return dialog;
}

// Each row gives a start, two clips as timecode and id, and whether the first clip sorts before
// the second. Position is the time elapsed since the start, wrapping at midnight.
void TestMergeClipsDialog::sortKeyOrder_data()
{
    QTest::addColumn<Timecode>("start");
    QTest::addColumn<Timecode>("a");
    QTest::addColumn<int>("idA");
    QTest::addColumn<Timecode>("b");
    QTest::addColumn<int>("idB");
    QTest::addColumn<bool>("aFirst");

    const FrameRate rate30(FrameRate::Rate30);
    QTest::newRow("later the same day") << tc(10, 0, 0, 0) << tc(10, 0, 0, 1) << 1 << tc(11, 0, 0, 0) << 2 << true;
    // From 10:00, 09:00 is 23 hours away and 11:00 is one hour away, so the second clip comes
    // first.
    QTest::newRow("before the start is the next day")
        << tc(10, 0, 0, 0) << tc(9, 0, 0, 0) << 1 << tc(11, 0, 0, 0) << 2 << false;
    // From 23:00, midnight is one hour away and 23:59:59:24 is one frame less.
    QTest::newRow("across midnight") << tc(23, 0, 0, 0) << tc(0, 0, 0, 0) << 1 << tc(23, 59, 59, 24) << 2 << false;
    // The ids 7 and 3 are in the opposite order to the arguments, so a sort that merely kept the
    // given order would fail.
    QTest::newRow("equal starts by clip id") << tc(1, 0, 0, 0) << tc(2, 0, 0, 0) << 7 << tc(2, 0, 0, 0) << 3 << false;
    // Another rate cannot be measured from the start: after every clip that can.
    QTest::newRow("other rate after") << tc(10, 0, 0, 0) << tc(10, 0, 0, 0, rate30) << 1 << tc(9, 0, 0, 0) << 2
                                      << false;
    // The other clip is 23 hours from the start, yet still precedes one that has no timecode at
    // all.
    QTest::newRow("null start after") << tc(10, 0, 0, 0) << Timecode() << 1 << tc(9, 0, 0, 0) << 2 << false;
    // Neither can be measured, so their timecodes play no part and id 1 precedes id 2.
    QTest::newRow("two unmeasurable by id")
        << tc(10, 0, 0, 0) << tc(1, 0, 0, 0, rate30) << 1 << Timecode() << 2 << true;
}

void TestMergeClipsDialog::sortKeyOrder()
{
    QFETCH(Timecode, start);
    QFETCH(Timecode, a);
    QFETCH(int, idA);
    QFETCH(Timecode, b);
    QFETCH(int, idB);
    QFETCH(bool, aFirst);
    // Both keys are made from the same start; the comparison has a meaning only then.
    const MergeClips::SortKey keyA = MergeClips::sortKey(start, a, idA);
    const MergeClips::SortKey keyB = MergeClips::sortKey(start, b, idB);
    QCOMPARE(keyA < keyB, aFirst);
    // Strict: never both ways, never itself.
    QCOMPARE(keyB < keyA, !aFirst);
    QVERIFY(!(keyA < keyA));
}

// The null entry is dropped and the repeated clip counts once, so four entries become two. The
// start, source and tape are filled by setEntries() alone, without init().
void TestMergeClipsDialog::entriesAreDistinctClips()
{
    const ClipPtr a = hourClip(101, 9);
    MergeClipsDialog dialog;
    dialog.setEntries({AssetEntry(), AssetEntry(a), AssetEntry(a), AssetEntry(hourClip(102, 10))});
    QCOMPARE(dialog.entries().size(), 2);
    QCOMPARE(dialog.startTimecode(), tc(9, 0, 0, 0));
    QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("lineEdit_source"))->text(), QStringLiteral("src1"));
    QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("lineEdit_tape"))->text(), QStringLiteral("T1"));
}

void TestMergeClipsDialog::orderFromStartAndSort()
{
    // The first entry sets the start, here 10:00. Clip 101 at 09:00 therefore counts as the next
    // day and goes last, behind a gap.
    auto dialog = open({hourClip(102, 10), hourClip(101, 9), hourClip(201, 11)});
    QCOMPARE(names(*dialog), (QStringList {"clip 102", "clip 201", "Gap", "clip 101"}));
    // The gap runs from the frame after clip 201 ends at 11:59:59:24 to the frame before clip 101
    // starts at 09:00:00:00, both ends included.
    QCOMPARE(dialog->model()->item(2, 1)->text(), QStringLiteral("12:00:00:00"));
    QCOMPARE(dialog->model()->item(2, 2)->text(), QStringLiteral("08:59:59:24"));
    QCOMPARE(dialog->message(), QStringLiteral("Timecode gap between clips.Can't create Capture."));
    QVERIFY(!dialog->createButton()->isEnabled());

    dialog->findChild<TimecodeEdit *>(QStringLiteral("startTimeEdit"))->setTimecode(tc(9, 0, 0, 0));
    // Attached before the click, because the click starts the work whose end is awaited below.
    QSignalSpy done(dialog.get(), &MergeClipsDialog::workFinished);
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("pushButton_update")), Qt::LeftButton);
    // The new order is there as soon as the click returns; the counts and the enabled button are
    // checked after workFinished.
    QCOMPARE(names(*dialog), (QStringList {"clip 101", "clip 102", "clip 201"}));
    QVERIFY(done.wait(10000));
    QCOMPARE(dialog->message(), QStringLiteral("Merging 3 Log Entries and 3 Markers into new Capture."));
    QVERIFY(dialog->createButton()->isEnabled());
}

// 00:00:00:00 directly follows 23:59:59:24, so the day change makes no gap. Both clips are of
// capture 1, which gives 2 log entries and 1 marker.
void TestMergeClipsDialog::acrossMidnight()
{
    auto dialog = open({makeClip(101, 1, 10, 0, tc(23, 0, 0, 0), tc(23, 59, 59, 24)),
        makeClip(102, 1, 10, 1, tc(0, 0, 0, 0), tc(0, 30, 0, 0))});
    QCOMPARE(names(*dialog), (QStringList {"clip 101", "clip 102"}));
    QSignalSpy done(dialog.get(), &MergeClipsDialog::workFinished);
    QVERIFY(done.wait(10000));
    QCOMPARE(dialog->message(), QStringLiteral("Merging 2 Log Entries and 1 Markers into new Capture."));
}

void TestMergeClipsDialog::mixedFrameRatesAreRefused()
{
    const FrameRate rate30(FrameRate::Rate30);
    // Clip 201 is placed at 10:00 here so that it joins clip 101; the one gap is then due to the
    // clip of the other rate.
    auto dialog = open({hourClip(101, 9), makeClip(102, 1, 10, 1, tc(8, 0, 0, 0, rate30), tc(8, 30, 0, 0, rate30)),
        hourClip(201, 10)});
    // The clip of another rate goes last, after a gap; nothing can be merged.
    QCOMPARE(names(*dialog), (QStringList {"clip 101", "clip 201", "Gap", "clip 102"}));
    QVERIFY(!dialog->createButton()->isEnabled());
    const QString before = snapshot();
    // Calls accept() directly, past the disabled button, to show that the dialog itself refuses.
    // As it is not busy afterwards, no merge is under way and the database can be compared at
    // once.
    dialog->accept();
    QVERIFY(!dialog->isBusy());
    QCOMPARE(snapshot(), before);
}

void TestMergeClipsDialog::noClips()
{
    auto dialog = open({});
    QCOMPARE(dialog->model()->rowCount(), 0);
    QCOMPARE(dialog->message(), QStringLiteral("No clips to create capture from.Can't create Capture."));
    QVERIFY(!dialog->createButton()->isEnabled());
    // The label carries an "error" property besides its text; countsOfCaptures() checks that it is
    // false when a merge is possible.
    QVERIFY(dialog->findChild<QLabel *>(QStringLiteral("message"))->property("error").toBool());
}

void TestMergeClipsDialog::countsOfCaptures_data()
{
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QString>("message");
    QTest::newRow("one clip") << QList<int> {201} << "Merging 1 Log Entries and 2 Markers into new Capture.";
    // The whole capture counts, not only the chosen clip.
    QTest::newRow("one clip of two") << QList<int> {101} << "Merging 2 Log Entries and 1 Markers into new Capture.";
    // Capture 1 is counted once although two of its clips are chosen: 2 and 1, not 4 and 2.
    QTest::newRow("two clips of one capture")
        << QList<int> {101, 102} << "Merging 2 Log Entries and 1 Markers into new Capture.";
    // A clip of no capture adds nothing and is no failure.
    QTest::newRow("a clip of none") << QList<int> {201, 1} << "Merging 1 Log Entries and 2 Markers into new Capture.";
}

void TestMergeClipsDialog::countsOfCaptures()
{
    QFETCH(QList<int>, ids);
    QFETCH(QString, message);
    QList<ClipPtr> clips;
    // Each clip gets the next hour, so the list has no gap and the message shows the counts.
    int hour = 9;
    for (const int id : ids) {
        // An id below 100 has no seeded capture. hourClip() would derive capture 0 from it, so the
        // clip is built with -1 for capture, group and index instead.
        clips << (id < 100 ? makeClip(id, -1, -1, -1, tc(hour, 0, 0, 0), tc(hour, 59, 59, 24)) : hourClip(id, hour));
        ++hour;
    }
    auto dialog = open(clips);
    QSignalSpy done(dialog.get(), &MergeClipsDialog::workFinished);
    QVERIFY(done.wait(10000));
    QCOMPARE(dialog->message(), message);
    QVERIFY(!dialog->findChild<QLabel *>(QStringLiteral("message"))->property("error").toBool());
}

void TestMergeClipsDialog::mergeStoresTrimmedTexts()
{
    auto dialog = open({hourClip(101, 9), hourClip(102, 10), hourClip(201, 11)});
    QSignalSpy done(dialog.get(), &MergeClipsDialog::workFinished);
    // Waits for the counts before the fields are filled and the merge is started.
    QVERIFY(done.wait(10000));
    dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_project"))->setText(QStringLiteral("  merged  "));
    // The outer spaces must go, while the apostrophe and the double quotes must reach the database
    // unchanged.
    dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_tape"))->setText(QStringLiteral(" O'Brien \"M\" "));
    QSignalSpy accepted(dialog.get(), &QDialog::accepted);
    dialog->accept();
    // The merge runs on after accept() returns, and the dialog is accepted when it has succeeded.
    // QSignalSpy::wait() needs a signal that arrives during the wait.
    QVERIFY(accepted.wait(10000));
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    DirectConnection direct;
    QCOMPARE(direct.value(QStringLiteral("SELECT CONCAT_WS(':', project, tape) FROM velmorant.chains")).toString(),
        QStringLiteral("merged:O'Brien \"M\""));
    // The three log entries started on chains 1 and 2; one distinct id means that they now share a
    // chain.
    QCOMPARE(direct.value(QStringLiteral("SELECT COUNT(DISTINCT chain_id) FROM velmorant.logging")).toInt(), 1);
}

// The event is the kind of statement that is made to fail on the table. Inserts cover the new
// capture and its clips, updates cover the log entries and markers that move to it.
void TestMergeClipsDialog::failureAtEachStep_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<DatabaseTest::FailureInjector::Event>("event");
    using Event = DatabaseTest::FailureInjector::Event;
    QTest::newRow("creating the capture") << "velmorant.chains" << Event::Insert;
    QTest::newRow("adding the clips") << "velmorant.link_chunk_groups_files" << Event::Insert;
    QTest::newRow("moving the log entries") << "velmorant.logging" << Event::Update;
    QTest::newRow("moving the markers") << "velmorant.markers" << Event::Update;
}

void TestMergeClipsDialog::failureAtEachStep()
{
    QFETCH(QString, table);
    QFETCH(DatabaseTest::FailureInjector::Event, event);
    auto dialog = open({hourClip(101, 9), hourClip(102, 10), hourClip(201, 11)});
    QSignalSpy done(dialog.get(), &MergeClipsDialog::workFinished);
    QVERIFY(done.wait(10000));
    // Taken before the failure is set up and the merge begins, as the state that must be found
    // again.
    const QString before = snapshot();
    DirectConnection direct;
    // Declared after the connection it is given, so it is destroyed before it.
    FailureInjector injector(direct, table, event);
    QVERIFY2(injector.isValid(), qPrintable(injector.error()));
    dialog->accept();
    // The same spy waits again, this time for the end of the failed merge; the earlier signal from
    // the counting does not satisfy a new wait().
    QVERIFY(done.wait(10000));
    QCOMPARE(dialog->message(), QStringLiteral("Failed to create new capture"));
    QVERIFY(dialog->isVisible() || dialog->result() != QDialog::Accepted);
    // Rejected is also the value a QDialog starts with, so this holds for a dialog that was never
    // closed.
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    // Whatever the merge had written before the failing statement must be gone, and moved entries
    // must be back on their old chains.
    QCOMPARE(snapshot(), before);
}

// Creates the full application object, which the widgets and the simulated mouse click need. The
// moc file is included because the test class is declared in this source file.
QTEST_MAIN(TestMergeClipsDialog)
#include "tst_mergeclipsdialog.moc"
