// The tape browser over seeded captures on the fixture's MariaDB: each tape once, sorted by code
// units, empty and NULL names left out, quotes kept as they are; read off the GUI thread; the
// name of an activated tape; the model's answers outside its rows.
#include "DatabaseTestSupport.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "ui/browsers/TapeBrowser.h"
#include "util/thread/GuiThreadCheck.h"

#include <QSignalSpy>
#include <QtTest>

using DatabaseTest::DirectConnection;

// Each database test follows the same order: init() empties the table, seed() fills it over a
// direct connection, and only then is the browser or model built. Reading is asynchronous, so rows
// are looked at only after refreshed has arrived.
class TestTapeBrowser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void listsEachTapeOnceSorted();
    void activationChoosesTheTape();
    void modelOutsideItsRows();
    void noCapturesListNothing();
    void cleanedNames_data();
    void cleanedNames();

private:
    bool seed(const QList<QVariant> &tapes);

    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
};

void TestTapeBrowser::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    // A failure here ends the whole run with the server's reason, since QtTest calls no test
    // function after initTestCase() fails.
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    Thread::GuiThreadCheck::setEnabled(true);
}

void TestTapeBrowser::init()
{
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Database::Connection::instance()->openIfNecessary());
    DirectConnection direct;
    QVERIFY2(direct.empty({"velmorant.chains"}), qPrintable(direct.lastError()));
    // Must stay last: it drops whatever the check recorded so far, the setup above included, so
    // that a test sees only its own warnings.
    Thread::GuiThreadCheck::reset();
}

bool TestTapeBrowser::seed(const QList<QVariant> &tapes)
{
    DirectConnection direct;
    for (const QVariant &tape : tapes) {
        // The name is bound, not pasted into the statement, so quotes need no escaping. The first
        // failed insert ends the loop and leaves the earlier rows in the table.
        if (!direct.exec(QStringLiteral("INSERT INTO velmorant.chains (project, tape) VALUES ('Doc', ?)"), {tape}))
            return false;
    }
    return true;
}

void TestTapeBrowser::listsEachTapeOnceSorted()
{
    // Of the eight rows the second b merges with the first, and the empty and null ones drop out,
    // which leaves five. Their first code units give the order: A 65, O 79, T 84, a 97, b 98.
    QVERIFY(seed({"b", "A", "a", "", QVariant(QVariant::String), "b", "O'Brien's \"cut\"", "T1"}));
    TapeBrowser browser;
    QSignalSpy refreshed(browser.tapeModel(), &TapeModel::refreshed);
    QVERIFY(refreshed.wait());
    QCOMPARE(browser.tapeModel()->tapes(), (QStringList {"A", "O'Brien's \"cut\"", "T1", "a", "b"}));
    QCOMPARE(browser.model()->rowCount(), 5);
    QVERIFY(!browser.accessibleName().isEmpty());
    // The query ran on a worker: the GUI thread never waited on the database.
    QVERIFY2(Thread::GuiThreadCheck::warnings().isEmpty(), qPrintable(Thread::GuiThreadCheck::warnings().join('\n')));

    // A refresh reads again.
    QVERIFY(seed({"Z9"}));
    browser.tapeModel()->refresh();
    QVERIFY(refreshed.wait());
    QCOMPARE(browser.tapeModel()->tapes().size(), 6);
    // Setting the tape selects no row, even though A is listed: the current index stays invalid.
    browser.setTape(QStringLiteral("A"));
    QCOMPARE(browser.currentIndex().isValid(), false);
}

void TestTapeBrowser::activationChoosesTheTape()
{
    QVERIFY(seed({"Tape 'one'", "Tape 2"}));
    TapeBrowser browser;
    QSignalSpy refreshed(browser.tapeModel(), &TapeModel::refreshed);
    QVERIFY(refreshed.wait());
    QSignalSpy chosen(&browser, &TapeBrowser::tapeChosen);
    // The view's own signal is emitted in place of a double click. An apostrophe (39) sorts before
    // the digit 2 (50), so row 1 is Tape 2 and row 0 the quoted name.
    emit browser.activated(browser.model()->index(1, 0));
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.first().first().toString(), QStringLiteral("Tape 2"));
    emit browser.activated(browser.model()->index(0, 0));
    QCOMPARE(chosen.last().first().toString(), QStringLiteral("Tape 'one'"));
}

void TestTapeBrowser::modelOutsideItsRows()
{
    QVERIFY(seed({"T1"}));
    TapeModel model;
    QSignalSpy refreshed(&model, &TapeModel::refreshed);
    model.refresh();
    QVERIFY(refreshed.wait());
    QCOMPARE(model.columnCount(), 1);
    QCOMPARE(model.data(model.index(0)).toString(), QStringLiteral("T1"));
    QVERIFY(!model.data(model.index(1)).isValid());
    // Row 0 exists, yet a role other than the display one gets an invalid variant.
    QVERIFY(!model.data(model.index(0), Qt::EditRole).isValid());
    QVERIFY(!model.data(QModelIndex()).isValid());
}

void TestTapeBrowser::noCapturesListNothing()
{
    TapeBrowser browser;
    QSignalSpy refreshed(browser.tapeModel(), &TapeModel::refreshed);
    // An empty result must be announced too, or this wait would time out.
    QVERIFY(refreshed.wait());
    QCOMPARE(browser.model()->rowCount(), 0);
}

void TestTapeBrowser::cleanedNames_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("kept");

    // These rows need no seeding, but init() still runs before each of them and needs the server.
    QTest::newRow("code-unit order") << QStringList {"b", "A", "a", ""} << QStringList {"A", "a", "b"};
    QTest::newRow("null and empty") << QStringList {QString(), "", "x"} << QStringList {"x"};
    QTest::newRow("nothing") << QStringList() << QStringList();
}

void TestTapeBrowser::cleanedNames()
{
    QFETCH(QStringList, names);
    QTEST(TapeModel::cleaned(names), "kept");
}

QTEST_MAIN(TestTapeBrowser)
#include "tst_tapebrowser.moc"
