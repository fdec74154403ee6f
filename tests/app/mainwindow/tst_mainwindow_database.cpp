// The main window over the MariaDB fixture: the live logging target built from selected captures
// (names, the database's start timecode preferred to the ingest server's) and the capture markers
// written straight into the database (colour fallbacks, one marker per ganged capture).
#include "DatabaseTestSupport.h"
#include "MainWindowFixture.h"
#include "TestFixtures.h"

#include "app/settings/SettingsDialog.h"
#include "database/core/Connection.h"
#include "interchange/nle/NLE.h"
#include "ui/timeline/TimelineSlider.h"
#include "util/thread/GuiThreadCheck.h"

#include <QFutureWatcher>
#include <QPushButton>
#include <QtTest>

using namespace MainWindowTest;
using Database::Connection;
using DatabaseTest::DirectConnection;

namespace {

// init() empties these tables before every data row, so clip rows or markers left by one row
// cannot satisfy the next. A test that writes to a further table has to add it here.
const QStringList gTables = {QStringLiteral("velmorant.link_chains_groups"),
    QStringLiteral("velmorant.link_chunk_groups_files"), QStringLiteral("velmorant.video_essence"),
    QStringLiteral("velmorant.markers"), QStringLiteral("qorm_custom.link_custom_marker_data"),
    QStringLiteral("velmorant.clips"), QStringLiteral("velmorant.assets")};

// The id doubles as the chain_id that init() inserts, and the start passed in plays the part of
// the ingest server's. The server and job ids are new on every call, so a test that means the same
// capture twice must keep the list it built, as sameAndEmptySelection() does.
CaptureDescription capture(int id, const QString &name, const QString &start)
{
    CaptureDescription made;
    made.captureId = id;
    made.clipName = name;
    made.start = tc(start);
    made.sourceNames = QStringList {QStringLiteral("source %1").arg(id)};
    made.serverId = QUuid::createUuid();
    made.jobId = QUuid::createUuid();
    return made;
}

} // namespace

// One window and one database connection serve the whole run: initTestCase() sets them up, init()
// puts tables, undo stack and target back before each row, and cleanupTestCase() takes them down
// in reverse. The tests call the window's private slots directly. Starts are read and markers
// written off the GUI thread, so the results are polled for with the QTRY macros.
class TestMainWindowDatabase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void liveTarget_data();
    void liveTarget();
    void sameAndEmptySelection();
    void laterChoiceWins();
    void markerColour_data();
    void markerColour();
    void captureMarkers_data();
    void captureMarkers();

private:
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
    Fixture *f = nullptr;
};

// QVERIFY returns from the function at the first failure, so each step can count on those before
// it: the fixture server is chosen before the connection opens, and the window is built last.
void TestMainWindowDatabase::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
    f = new Fixture;
}

// Captures 1, 2 and 3 each have one chunk group whose clip at index 0 starts at 10:00:00:00,
// 11:00:00:00 and 12:00:00:00 in the database; capture 9 has no clip.
void TestMainWindowDatabase::init()
{
    DirectConnection direct;
    QVERIFY2(direct.empty(gTables), qPrintable(direct.lastError()));
    // For n = 2 the path is chain 2, chunk group 20, clip 201 at index 0, start 11:00:00:00. The
    // spaced numbers keep the three kinds of id apart, so a lookup that mixes them up finds
    // nothing.
    for (int n = 1; n <= 3; ++n) {
        QVERIFY(direct.exec(
            QStringLiteral("INSERT INTO velmorant.link_chains_groups ( chain_id, chunk_group_id ) VALUES( ?, ? )"),
            {n, n * 10}));
        QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.link_chunk_groups_files ( chunk_group_id, clip_id, "
                                           "chunk_index ) VALUES( ?, ?, 0 )"),
            {n * 10, n * 100 + 1}));
        QVERIFY(direct.exec(
            QStringLiteral("INSERT INTO velmorant.video_essence ( clip_id, timecode_start ) VALUES( ?, ? )"),
            {n * 100 + 1, tc(QStringLiteral("%1:00:00:00").arg(9 + n)).toString(Media::Timecode::FormatWithRate)}));
    }
    QormUndoStack::instance()->clear();
    f->d->onSwitchToLiveLogging();
    // The empty selection drops the previous target. liveTarget() waits for a sequence to appear,
    // and one left over would end that wait at once.
    f->d->onSelectedCapturesChanged({});
}

void TestMainWindowDatabase::cleanupTestCase()
{
    // The window goes before the connection. The check on haveInstance() covers a start that
    // failed before a connection was made; f is then still null, which delete accepts.
    delete f;
    if (Connection::haveInstance())
        Connection::remove();
}

void TestMainWindowDatabase::liveTarget_data()
{
    QTest::addColumn<CaptureDescriptionList>("captures");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QList<int>>("ganged");

    QTest::newRow("start matches the database")
        << CaptureDescriptionList {capture(1, "Match", "10:00:00:00")} << "Match"
        << "10:00:00:00" << QList<int>();
    QTest::newRow("database start preferred")
        << CaptureDescriptionList {capture(2, "Server", "11:00:05:00")} << "Server"
        << "11:00:00:00" << QList<int>();
    QTest::newRow("no start in the database: the server's")
        << CaptureDescriptionList {capture(9, "Lonely", "09:00:00:00")} << "Lonely"
        << "09:00:00:00" << QList<int>();
    // Name and start come from different captures: Second is the last name, while 10:00:00:00 is
    // the database start of capture 1, taken in place of its own 10:30:00:00.
    QTest::newRow("ganged: last name, first capture's database start")
        << CaptureDescriptionList {capture(1, "First", "10:30:00:00"), capture(2, "Second", "11:30:00:00")} << "Second"
        << "10:00:00:00" << QList<int> {1, 2};
    // The first capture decides whether the database is asked. With -1 there, the start is the
    // last capture's own 11:30:00:00, neither 08:00:00:00 nor the 11:00:00:00 stored for capture
    // 2.
    QTest::newRow("first capture id -1: no lookup")
        << CaptureDescriptionList {capture(-1, "First", "08:00:00:00"), capture(2, "Second", "11:30:00:00")} << "Second"
        << "11:30:00:00" << QList<int> {-1, 2};
}

void TestMainWindowDatabase::liveTarget()
{
    QFETCH(CaptureDescriptionList, captures);
    QFETCH(QString, name);
    QFETCH(QString, start);
    QFETCH(QList<int>, ganged);
    // Emptied just before the selection, so that the warnings compared after the wait belong to
    // this selection and the read it started.
    Thread::GuiThreadCheck::reset();
    f->d->onSelectedCapturesChanged(captures);
    // The start is read off the GUI thread: nothing is logged into until it is in.
    QTRY_VERIFY(f->panel->sequence());
    QCOMPARE(Thread::GuiThreadCheck::warnings(), QStringList());
    const Qorm::SequencePtr sequence = f->panel->sequence();
    QCOMPARE(sequence->sequenceType(), Qorm::Sequence::SEQUENCE_LOGGING);
    QCOMPARE(sequence->name(), name);
    QCOMPARE(sequence->timecodeStart().toString(Media::Timecode::FormatColon), start);
    QCOMPARE(sequence->gangedLogIDs(), ganged);
    QCOMPARE(f->d->selectedCaptures, captures);
    QVERIFY(f->d->inButton->isEnabled());
    QVERIFY(f->d->logButton->isEnabled());
    QVERIFY(f->d->timelineSlider->isGrowingEnabled());
    // The live target is held by the panel alone; currentSequence is for the clip chosen in file
    // logging.
    QVERIFY(!f->d->currentSequence);
}

void TestMainWindowDatabase::sameAndEmptySelection()
{
    const CaptureDescriptionList captures {capture(1, "Match", "10:00:00:00")};
    f->d->onSelectedCapturesChanged(captures);
    QTRY_VERIFY(f->panel->sequence());
    const Qorm::SequencePtr shown = f->panel->sequence();
    f->d->onSelectedCapturesChanged(captures);
    // Choosing the same captures again has to keep the sequence object itself, not replace it with
    // an equal one.
    QCOMPARE(f->panel->sequence(), shown);
    // An empty selection clears the target and leaves the log buttons as they were.
    f->d->onSelectedCapturesChanged({});
    QVERIFY(!f->panel->sequence());
    QVERIFY(f->d->selectedCaptures.isEmpty());
    QVERIFY(f->d->inButton->isEnabled());
}

// A later choice wins over one whose start is still being read: the target is the later one's.
void TestMainWindowDatabase::laterChoiceWins()
{
    // No event loop runs between the two calls, so the first start cannot be delivered before the
    // second choice is made.
    f->d->onSelectedCapturesChanged({capture(1, "First", "10:00:00:00")});
    f->d->onSelectedCapturesChanged({capture(2, "Second", "11:00:05:00")});
    QTRY_VERIFY(f->panel->sequence());
    QCOMPARE(f->panel->sequence()->name(), QString("Second"));
    QCOMPARE(f->panel->sequence()->timecodeStart().toString(Media::Timecode::FormatColon), QString("11:00:00:00"));
    // An empty choice while a start is read leaves no target.
    f->d->onSelectedCapturesChanged({capture(3, "Third", "12:00:00:00")});
    f->d->onSelectedCapturesChanged({});
    QVERIFY(!f->panel->sequence());
    // Waits until the read has ended and its watcher is gone. Without this the last check could
    // pass merely because the result for Third had not come in yet.
    QTRY_VERIFY(!f->d->findChildren<QFutureWatcherBase *>().count());
    QVERIFY(!f->panel->sequence());
}

void TestMainWindowDatabase::markerColour_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QColor>("expected");

    const QList<QColor> palette = NLE::markerColours();
    // The rows use the second palette colour, so a shorter palette has to stop here instead of
    // being read past its end.
    QVERIFY(palette.size() > 1);
    QTest::newRow("palette colour kept") << palette.at(1).name() << palette.at(1);
    QTest::newRow("no colour name") << "not a colour" << QColor(0, 255, 0);
    QTest::newRow("outside the palette") << "#123457" << QColor(0, 255, 0);
}

void TestMainWindowDatabase::markerColour()
{
    QFETCH(QString, stored);
    QFETCH(QColor, expected);
    QCOMPARE(Zuredi::ZurediPrivate::captureMarkerColour(stored, NLE::markerColours()), expected);
}

void TestMainWindowDatabase::captureMarkers_data()
{
    QTest::addColumn<CaptureDescriptionList>("captures");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("now");
    QTest::addColumn<QList<int>>("written");
    QTest::addColumn<QColor>("expected");

    const CaptureDescriptionList three {
        capture(1, "A", "10:00:00:00"), capture(2, "B", "11:00:00:00"), capture(3, "C", "12:00:00:00")};
    const QColor green(0, 255, 0);
    // The captures start at different hours, yet all three markers are expected at the one time
    // set in the preview.
    QTest::newRow("ganged: one marker per capture") << three << "#00ff00"
                                                    << "10:00:07:00" << QList<int> {1, 2, 3} << green;
    QTest::newRow("one capture, colour outside the palette")
        << CaptureDescriptionList {capture(2, "B", "11:00:00:00")} << "#123457"
        << "10:00:07:00" << QList<int> {2} << green;
    QTest::newRow("palette colour") << CaptureDescriptionList {capture(3, "C", "12:00:00:00")}
                                    << NLE::markerColours().at(1).name() << "10:00:07:00" << QList<int> {3}
                                    << NLE::markerColours().at(1);
    QTest::newRow("no sequence") << CaptureDescriptionList() << "#00ff00"
                                 << "10:00:07:00" << QList<int>() << green;
    QTest::newRow("capture id -1 skipped")
        << CaptureDescriptionList {capture(-1, "X", "10:00:00:00"), capture(1, "A", "10:00:00:00")} << "#00ff00"
        << "10:00:07:00" << QList<int> {1} << green;
}

void TestMainWindowDatabase::captureMarkers()
{
    QFETCH(CaptureDescriptionList, captures);
    QFETCH(QString, colour);
    QFETCH(QString, now);
    QFETCH(QList<int>, written);
    QFETCH(QColor, expected);
    // The default marker's, as the settings dialog keeps them.
    Settings::instance()->setValue(Settings::Key("mediabrowser/marker-color"), QColor(colour));
    // The apostrophe would end a quoted SQL string, so the text arrives whole only if the insert
    // binds or escapes it.
    Settings::instance()->setValue(Settings::Key("mediabrowser/marker-text"), QStringLiteral("it's live"));
    SettingsDialog::readMarkerDefaults();
    f->d->onSelectedCapturesChanged(captures);
    // An empty selection gets no sequence; waiting for one would run into the timeout.
    if (!captures.isEmpty())
        QTRY_VERIFY(f->panel->sequence());
    f->setTime(now);
    Thread::GuiThreadCheck::reset();
    f->d->onAddMarker();
    QCOMPARE(Thread::GuiThreadCheck::warnings(), QStringList());

    // The markers are written off the GUI thread, in the order of the captures.
    DirectConnection direct;
    // GROUP_CONCAT gives one text such as 1,2,3, and NULL on an empty table. NULL becomes an empty
    // string, which SkipEmptyParts turns into an empty list rather than one holding a 0.
    const auto chains = [&direct] {
        QList<int> ids;
        const QVariant chain
            = direct.value(QStringLiteral("SELECT GROUP_CONCAT(chain_id ORDER BY entry_id) FROM velmorant.markers"));
        for (const QString &id : chain.toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
            ids << id.toInt();
        return ids;
    };
    QTRY_COMPARE(chains(), written);
    if (written.isEmpty())
        return;
    // The ids say nothing of the content, so the rows with the right time, comment and colour are
    // counted too. The colour is compared as the number rgb() gives, alpha included: green is
    // 0xFF00FF00, or 4278255360.
    QCOMPARE(direct.count(QStringLiteral("velmorant.markers WHERE time = ? AND comment = ? AND color = ?"),
                 {tc(now).toString(Media::Timecode::FormatWithRate), QStringLiteral("it's live"), expected.rgb()}),
        written.size());
}

QTEST_MAIN(TestMainWindowDatabase)
#include "tst_mainwindow_database.moc"
