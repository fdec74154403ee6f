// The media browser panel over the fixture database's media spaces: the last space opened again
// by its stored name (names holding quotes among them), names no space has, the states and their
// tabs, the choices passed on, and the space of settings that answer after the start.
#include "GuiGapProbe.h"
#include "MapSettingsStore.h"
#include "MediaBrowserFixture.h"

#include <QScopeGuard>
#include <QTemporaryDir>

using Logging::MediaBrowser;
using MediaBrowserTest::Fixture;

// Lets a State be held in a QVariant, which the addColumn and QFETCH calls of the setState and
// setStateEnabled tables need.
Q_DECLARE_METATYPE(MediaBrowser::State)

class TestMediaBrowser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void form();
    void opensOnTheStoredSpace_data();
    void opensOnTheStoredSpace();
    void disabledPanelShowsNoAssets();
    void choosingASpaceStoresIt();
    void setState_data();
    void setState();
    void setStateEnabled_data();
    void setStateEnabled();
    void searchesAndEntriesPassOn();
    void spaceOfSettingsThatAnswerLate_data();
    void spaceOfSettingsThatAnswerLate();

private:
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
    // Holds the settings file for the whole run. It lives as long as the test object, so the cases
    // share one file and init() has to clear the keys between them.
    QTemporaryDir m_settings;
};

void TestMediaBrowser::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    // Set before init() first asks for Settings::instance(), so the keys the cases write and
    // remove go to the temporary directory.
    Settings::setConfFile(m_settings.filePath("zuredi.conf"));
    MediaBrowserTest::useDatabaseWith({"News", "O'Brien's \"cut\"", "x' OR '1'='1"});
    // A failing QVERIFY inside useDatabaseWith() returns only from that helper. Without this check
    // the cases would still run, over a database that is not set up.
    QVERIFY(!QTest::currentTestFailed());
}

// Runs before each data row too. Settings outlive a Fixture, so a space or mode left by one row
// would otherwise decide how the next panel starts.
void TestMediaBrowser::init()
{
    Settings::instance()->remove(MediaBrowserTest::spaceKey);
    Settings::instance()->remove(MediaBrowserTest::modeKey);
}

void TestMediaBrowser::cleanupTestCase()
{
    // initTestCase() can return before a connection is opened, for instance when the server is not
    // valid, so there may be nothing to remove.
    if (Database::Connection::haveInstance())
        Database::Connection::remove();
}

void TestMediaBrowser::form()
{
    Fixture fixture;
    QCOMPARE(fixture.panel.objectName(), QStringLiteral("MediaBrowser"));
    QCOMPARE(fixture.panel.minimumWidth(), 320);
    QCOMPARE(fixture.tabs()->count(), 2);
    QCOMPARE(fixture.tabs()->tabText(0), QStringLiteral("Media Spaces"));
    QCOMPARE(fixture.tabs()->tabText(1), QStringLiteral("Search"));
    // The form opens on the search tab; the deferred initialisation moves it.
    QCOMPARE(fixture.tabs()->currentIndex(), 1);
    // The checks above must come before this wait: it runs the event loop, and with it the
    // initialisation that changes the tab from 1 to 0.
    QVERIFY(fixture.initialised());
    QCOMPARE(fixture.tabs()->currentIndex(), 0);
    QCOMPARE(fixture.panel.state(), MediaBrowser::MEDIA_SPACE_BROWSE);
    QCOMPARE(Fixture::mode(), QStringLiteral("mediaspace"));
    QVERIFY(!fixture.spaceList()->treeView()->accessibleName().isEmpty());
}

void TestMediaBrowser::opensOnTheStoredSpace_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("made");
    QTest::addColumn<QString>("current");

    QTest::newRow("plain name") << "News" << QStringList {"space News"} << "News";
    QTest::newRow("quotes") << "O'Brien's \"cut\"" << QStringList {"space O'Brien's \"cut\""} << "O'Brien's \"cut\"";
    QTest::newRow("a condition in quotes") << "x' OR '1'='1" << QStringList {"space x' OR '1'='1"} << "x' OR '1'='1";
    // The name is neither in the database nor in the list, so no store is made and the tree has no
    // current space. The expected null string compares equal to an empty name.
    QTest::newRow("no longer there") << "Gone" << QStringList {} << QString();
    QTest::newRow("never chosen") << "" << QStringList {} << QString();
}

void TestMediaBrowser::opensOnTheStoredSpace()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, made);
    QFETCH(QString, current);
    // An empty stored name stands for a key that is absent, as init() left it, and not for a key
    // holding an empty string.
    if (!stored.isEmpty())
        Settings::instance()->setValue(MediaBrowserTest::spaceKey, stored);
    // Created before the fixture so that it is already there when the panel is built and
    // initialised. Below, only warnings naming MediaBrowser.cpp fail the case.
    GuiGapProbe probe;
    Fixture fixture({"News", "O'Brien's \"cut\"", "x' OR '1'='1"});
    QVERIFY(fixture.initialised());
    // The stored space is looked up in the database off the GUI thread.
    for (const QString &warning : probe.warnings())
        QVERIFY2(!warning.contains(QLatin1String("MediaBrowser.cpp")), qPrintable(warning));
    QVERIFY(fixture.spaceList()->isEnabled());
    QCOMPARE(fixture.made, made);
    // The asset browser has a valid space exactly in the rows where a store was made: true for
    // "News", false for "Gone".
    QCOMPARE(fixture.assets()->mediaSpace().isValid(), !made.isEmpty());
    // The tree shows the stored space as current once it holds it.
    QTRY_COMPARE(fixture.spaceList()->mediaSpace().name(), current);
}

void TestMediaBrowser::disabledPanelShowsNoAssets()
{
    Settings::instance()->setValue(MediaBrowserTest::spaceKey, QStringLiteral("News"));
    // The fixture disables the panel in its constructor, before the deferred initialisation runs.
    // The tree still moves to the stored space, but no store maker is called.
    Fixture fixture({"News"}, false);
    QVERIFY(fixture.initialised());
    QCOMPARE(fixture.made, QStringList());
    QCOMPARE(fixture.spaceList()->mediaSpace().name(), QStringLiteral("News"));
}

void TestMediaBrowser::choosingASpaceStoresIt()
{
    Fixture fixture({"News", "O'Brien's \"cut\""});
    QVERIFY(fixture.initialised());
    HighlightedTreeView *tree = fixture.spaceList()->treeView();
    QTRY_VERIFY(fixture.spaceList()->model()->enabled);
    // The search is recursive because a space may sit below a top-level row. With no match the
    // list is empty and value(0) gives an invalid index, which the next check catches.
    const QModelIndex second = tree->model()
                                   ->match(tree->model()->index(0, 0), Qt::DisplayRole,
                                       QStringLiteral("O'Brien's \"cut\""), 1, Qt::MatchRecursive | Qt::MatchExactly)
                                   .value(0);
    QVERIFY(second.isValid());
    // Emitting the tree's signal stands in for the user's activation. The results are compared at
    // once, so storing the name and making the store have to happen within this call.
    emit tree->activated(second);
    QCOMPARE(Settings::instance()->value(MediaBrowserTest::spaceKey).toString(), QStringLiteral("O'Brien's \"cut\""));
    QCOMPARE(fixture.made, QStringList {"space O'Brien's \"cut\""});
    // The next start opens on it.
    Fixture next({"News", "O'Brien's \"cut\""});
    QVERIFY(next.initialised());
    // The second panel has its own list of made stores, so this entry can come only from its own
    // start, by the name the first panel stored.
    QCOMPARE(next.made, QStringList {"space O'Brien's \"cut\""});
}

void TestMediaBrowser::setState_data()
{
    QTest::addColumn<MediaBrowser::State>("state");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("searchActive");

    QTest::newRow("media spaces") << MediaBrowser::MEDIA_SPACE_BROWSE << 0 << "mediaspace" << false;
    QTest::newRow("search") << MediaBrowser::SEARCH << 1 << "search" << true;
    // The source state has no tab of its own: the tab stays at 0, as after initialisation, while
    // the stored mode becomes "unknown".
    QTest::newRow("source") << MediaBrowser::SOURCE << 0 << "unknown" << false;
}

void TestMediaBrowser::setState()
{
    QFETCH(MediaBrowser::State, state);
    QFETCH(int, tab);
    QFETCH(QString, mode);
    QFETCH(bool, searchActive);
    Fixture fixture;
    QVERIFY(fixture.initialised());
    // Only after initialised(), because the deferred initialisation sets the tab and state itself
    // and could replace a state set earlier.
    fixture.panel.setState(state);
    QCOMPARE(fixture.panel.state(), state);
    QCOMPARE(fixture.tabs()->currentIndex(), tab);
    QCOMPARE(Fixture::mode(), mode);
    QCOMPARE(fixture.searchPage()->isActive(), searchActive);
}

// Disabling the current state moves on to the next in a circle: media spaces to search, search to
// source, source to media spaces. The tab follows the resulting state, so leaving search gives
// source with tab 0 and mode "unknown".
void TestMediaBrowser::setStateEnabled_data()
{
    QTest::addColumn<MediaBrowser::State>("current");
    QTest::addColumn<MediaBrowser::State>("disabled");
    QTest::addColumn<MediaBrowser::State>("after");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("mode");

    // No page for the source state; the tab widget itself leaves the tab it disabled.
    QTest::newRow("search tab while searching")
        << MediaBrowser::SEARCH << MediaBrowser::SEARCH << MediaBrowser::SOURCE << 0 << "unknown";
    QTest::newRow("media-space tab while browsing")
        << MediaBrowser::MEDIA_SPACE_BROWSE << MediaBrowser::MEDIA_SPACE_BROWSE << MediaBrowser::SEARCH << 1
        << "search";
    QTest::newRow("source while on it") << MediaBrowser::SOURCE << MediaBrowser::SOURCE
                                        << MediaBrowser::MEDIA_SPACE_BROWSE << 0 << "mediaspace";
    // Disabling a state that is not current changes neither state, tab nor mode. Only the tab of
    // the disabled state is affected.
    QTest::newRow("another state's tab") << MediaBrowser::MEDIA_SPACE_BROWSE << MediaBrowser::SEARCH
                                         << MediaBrowser::MEDIA_SPACE_BROWSE << 0 << "mediaspace";
}

void TestMediaBrowser::setStateEnabled()
{
    QFETCH(MediaBrowser::State, current);
    QFETCH(MediaBrowser::State, disabled);
    QFETCH(MediaBrowser::State, after);
    QFETCH(int, tab);
    QFETCH(QString, mode);
    Fixture fixture;
    QVERIFY(fixture.initialised());
    fixture.panel.setState(current);
    fixture.panel.setStateEnabled(disabled, false);
    QCOMPARE(fixture.panel.state(), after);
    QCOMPARE(fixture.tabs()->currentIndex(), tab);
    QCOMPARE(Fixture::mode(), mode);
    // The state's value is used as the tab index here, so the order of the enum and that of the
    // tabs must agree. The source state has no tab to ask about.
    if (disabled != MediaBrowser::SOURCE)
        QVERIFY(!fixture.tabs()->isTabEnabled(disabled));
}

void TestMediaBrowser::searchesAndEntriesPassOn()
{
    Fixture fixture;
    QVERIFY(fixture.initialised());
    QSignalSpy chosen(&fixture.panel, &MediaBrowser::entryChosen);
    emit fixture.searchPage()->search(Search::Description());
    // No space is stored and none is listed, so the search is the only store made.
    QCOMPARE(fixture.made, QStringList {"search"});
    emit fixture.assets()->entryChosen(AssetEntry());
    QCOMPARE(chosen.count(), 1);
}

void TestMediaBrowser::spaceOfSettingsThatAnswerLate_data()
{
    // "installed" tells whether a settings database is present but unread at the start, or absent
    // until it answers. "chosen" tells whether a space is activated in between.
    QTest::addColumn<bool>("installed");
    QTest::addColumn<bool>("chosen");
    QTest::newRow("not read yet, then read") << true << false;
    QTest::newRow("no database, then it answers") << false << false;
    QTest::newRow("not read yet, a space chosen meanwhile") << true << true;
    QTest::newRow("no database, a space chosen meanwhile") << false << true;
}

// A start while the settings database has not answered opens no space; once it answers, the space
// it names is opened as at a normal start, unless the user chose one meanwhile: that one stays
// and is what the database keeps.
void TestMediaBrowser::spaceOfSettingsThatAnswerLate()
{
    QFETCH(bool, installed);
    QFETCH(bool, chosen);
    MapSettingsStores stores;
    const QMap<QString, QVariant> kept {{MediaBrowserTest::spaceKey.toString(), QStringLiteral("News")}};
    const QString other = QStringLiteral("O'Brien's \"cut\"");
    LateMapSettingsStore *late = installLateDatabase(installed, kept);
    // Runs on an early return from a failed check as well. The inner block destroys the fixture
    // first, so the panel is gone before the settings database is taken away.
    const auto restore = qScopeGuard([] { withoutSettingsDatabase(); });
    {
        Fixture fixture({"News", "O'Brien's \"cut\""});
        QVERIFY(fixture.initialised());
        QCOMPARE(fixture.made, QStringList());
        if (chosen) {
            HighlightedTreeView *tree = fixture.spaceList()->treeView();
            QTRY_VERIFY(fixture.spaceList()->model()->enabled);
            const QModelIndex index = tree->model()
                                          ->match(tree->model()->index(0, 0), Qt::DisplayRole, other, 1,
                                              Qt::MatchRecursive | Qt::MatchExactly)
                                          .value(0);
            QVERIFY(index.isValid());
            emit tree->activated(index);
            QCOMPARE(fixture.made, QStringList {QStringLiteral("space ") + other});
        }
        // The spy has to exist before the database answers, or a signal sent during that call
        // would be missed and the wait below would time out.
        QSignalSpy arrived(Settings::instance(), &Settings::valuesArrived);
        MapSettingsStore *database = answerLateDatabase(late, kept);
        QTRY_VERIFY(arrived.count() > 0);
        if (chosen) {
            // The database answered with "News", yet it must now hold the space chosen earlier,
            // and "News" must not have been opened over it: the list still has its single entry.
            QCOMPARE(database->values.value(MediaBrowserTest::spaceKey.toString()).toString(), other);
            QCOMPARE(fixture.made, QStringList {QStringLiteral("space ") + other});
        } else {
            // Waits, because the stored space is looked up off the GUI thread and so may be opened
            // some time after the values arrive.
            QTRY_COMPARE(fixture.made, QStringList {QStringLiteral("space News")});
            QTRY_COMPARE(fixture.spaceList()->mediaSpace().name(), QStringLiteral("News"));
            QCOMPARE(database->values.value(MediaBrowserTest::spaceKey.toString()).toString(), QStringLiteral("News"));
        }
    }
}

QTEST_MAIN(TestMediaBrowser)
#include "tst_mediabrowser.moc"
