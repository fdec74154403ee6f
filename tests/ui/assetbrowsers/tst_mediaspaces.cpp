// The media-space tree over spaces the test gives: the model and its filter proxy under Qt's model
// tester, a persistent index through in-place refreshes and rebuilds, the status words and their
// thresholds, grouping and the "group:name" filter, tool tips with server-side markup escaped;
// the browser's status messages, its context menu by rights and state, and scan, full scan and
// cancel against the scan stand-in, each request made off the GUI thread.
#include "MapSettingsStore.h"
#include "PlainServiceClient.h"
#include "ScriptedModalCalls.h"
#include "TestScanService.h"

#include "interchange/automation/SimpleAutomationService.h"
#include "interchange/scan/ScanJSONClient.h"
#include "services/messages/SystemMessageHandlerInterface.h"
#include "ui/assetbrowsers/MediaSpaceBrowser.h"
#include "ui/assetbrowsers/MediaSpacesModel.h"
#include "ui/widgets/HighlightedTreeView.h"
#include "util/settings/Settings.h"

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Each call draws a fresh UUID, so two calls with the same id and name make two different spaces.
// A test that looks a space up again, or lists it again after a change, has to keep the record it
// got.
Qorm::MediaSpaceData space(int id, const QString &name, Qorm::MediaSpaceType type = Qorm::SpaceTypeVelmorant)
{
    Qorm::MediaSpaceData data;
    data.setMediaSpaceID(id);
    data.setMediaSpaceUUID(QUuid::createUuid());
    data.setName(name);
    data.setType(type);
    // The model leaves out a valid space the user may not browse, as groupsByKind checks, so the
    // spaces made here start browsable and a test takes the right away where it needs to.
    data.setBroweable(true);
    return data;
}

// The model over a list the test changes between refreshes.
struct ModelFixture
{
    // The source lambda holds this and hands out the list as it stands when the model asks. A test
    // therefore edits spaces first and calls refresh() afterwards; the edit alone changes nothing
    // in the model.
    ModelFixture()
    {
        model.setSources([this] { return spaces; }, [] { return QMap<QString, QDir>(); });
        filter.setSourceModel(&model);
    }

    // Walks the proxy, not the model, so it gives what the filter lets through. A group comes
    // before its spaces, and each level below adds two blanks: one group with News and Sport gives
    // three lines, the label, "  News" and "  Sport". filter() tells spaces from groups by that
    // indent.
    QStringList names(const QModelIndex &parent = QModelIndex()) const
    {
        QStringList found;
        for (int row = 0; row < filter.rowCount(parent); ++row) {
            const QModelIndex index = filter.index(row, 0, parent);
            found << index.data().toString();
            for (const QString &child : names(index))
                found << QStringLiteral("  ") + child;
        }
        return found;
    }

    // Goes from the name to the record and from the record to the index, since findIndex() takes a
    // record. The first space with exactly this name wins, and an unlisted name gives an invalid
    // index. The result belongs to the source model, so a test that works on the proxy maps it
    // first.
    QModelIndex indexOf(const QString &name) const
    {
        for (const Qorm::MediaSpaceData &known : spaces) {
            if (known.name() == name)
                return model.findIndex(model.root(), known);
        }
        return QModelIndex();
    }

    // The order of these three matters: members are destroyed from the last to the first, so the
    // proxy goes before its source model, and the model before the list its source lambda reads.
    QList<Qorm::MediaSpaceData> spaces;
    MediaSpacesModel model;
    FilteredMediaSpacesModel filter;
};

// Stands in for the automation service: it is available from the start, offers no template until a
// test fills the list, and notes what was triggered without running anything.
class FakeAutomation : public SimpleAutomationService
{
public:
    bool isAvailable() const override { return true; }
    QStringList availableTemplatesForSpaces() override { return templates; }
    bool triggerTemplate(const QString &name, const Qorm::MediaSpaceData &space) override
    {
        // Keeps the space by name only, so a test can compare a plain pair of template and space.
        triggered << qMakePair(name, space.name());
        return true;
    }

    QStringList templates;
    QList<QPair<QString, QString>> triggered;
};

// Turns a menu into a list that can be compared in one go. A submenu becomes one entry with its
// own actions in brackets, for example "Scan... [Quick, Normal]", so the check covers nesting and
// order as well as the words.
QStringList actionTexts(QMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu->actions()) {
        if (action->menu())
            texts << action->text() + QStringLiteral(" [") + actionTexts(action->menu()).join(QStringLiteral(", "))
                    + QStringLiteral("]");
        else
            texts << action->text();
    }
    return texts;
}

// Searches depth first and returns the first exact match, testing an action's own text before it
// goes into that action's submenu. A test can thus ask for "Quick" without knowing which submenu
// holds it. The menu keeps the action, so the pointer is good only as long as the menu lives.
QAction *findAction(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
        if (action->menu())
            if (QAction *found = findAction(action->menu(), text))
                return found;
    }
    return nullptr;
}

} // namespace

class TestMediaSpaces : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void modelUnderTheTester();
    void persistentIndexAcrossRefreshes();
    void groupsByKind();
    void statusWords_data();
    void statusWords();
    void filter_data();
    void filter();
    void toolTipsAreEscaped();
    void headerAndFlags();

    void chosenAndKeptAcrossRefreshes();
    void statusMessages();
    void contextMenu_data();
    void contextMenu();
    void scanQuickAndCancel();
    void fullScanAsksFirst();
    void refusedScanShowsTheError();
    void automationOnTheSpace();
    void filterBarToggles();

private:
    // The caller owns the browser; the tests put it straight into a unique_ptr.
    MediaSpaceBrowser *browserOver(const QList<Qorm::MediaSpaceData> &spaces);

    MapSettingsStores *m_settings = nullptr;
    TestScan::Service m_scan;
    TestHttp::Server m_server;
};

void TestMediaSpaces::initTestCase()
{
    // The stores come first, so that every browser the tests build finds them in place.
    m_settings = new MapSettingsStores();
    m_scan.attach(m_server);
    QVERIFY(m_server.start());
}

void TestMediaSpaces::cleanupTestCase()
{
    m_server.stop();
    delete m_settings;
}

void TestMediaSpaces::init()
{
    m_settings->local->values.clear();
    m_settings->database->values.clear();
    // refusedScanShowsTheError sets 500. Without this reset the scan tests that run after it would
    // be refused too.
    m_scan.setStatus(0);
}

// Sets the space source, the scan client and the rights before the event loop turns again, so the
// tree is first filled from them; tests then wait for model()->enabled.
MediaSpaceBrowser *TestMediaSpaces::browserOver(const QList<Qorm::MediaSpaceData> &spaces)
{
    auto *browser = new MediaSpaceBrowser();
    // The lambda keeps its own list, so a later change to the caller's variable does not reach the
    // browser. chosenAndKeptAcrossRefreshes needs just that, and therefore sets its source itself.
    browser->setSpaceSource([spaces] { return spaces; });
    // Taken out of the member so that the lambda holds a plain number and no pointer to the test
    // object.
    const quint16 port = m_server.port();
    browser->setScanClientMaker(
        [port](const Credentials &) { return std::make_unique<TestHttp::PlainServiceClient<Scan::JSONClient>>(port); });
    // The first answer is for the scan feature, the second for the administrator. Both are yes
    // here; tests that need less call setRights() again.
    browser->setRights([] { return true; }, [] { return true; });
    return browser;
}

// The test has next to no checks of its own: the two testers follow the signals of model and proxy
// and report a broken rule as a test failure. The steps lead through an empty model, a first fill,
// a change of layout, a smaller set, a change of status alone and back to empty.
void TestMediaSpaces::modelUnderTheTester()
{
    ModelFixture fixture;
    // Attached before the first refresh, so that the testers see each change from the empty model
    // onwards. Being declared after the fixture, they are gone before the models they watch.
    QAbstractItemModelTester modelTester(&fixture.model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester proxyTester(&fixture.filter, QAbstractItemModelTester::FailureReportingMode::QtTest);
    fixture.model.refresh();
    fixture.spaces = {space(1, "News"), space(2, "Sport"), space(3, "Share", Qorm::SpaceTypeSmb)};
    fixture.model.refresh();
    fixture.model.groupSpaces = false;
    // The spaces are the same as at the last refresh, and the same set is updated in place, so the
    // switch from groups to a flat list has to ask for the rebuild.
    fixture.model.rebuildRequested = true;
    fixture.model.refresh();
    fixture.spaces.removeAt(1);
    fixture.model.refresh();
    // Only the status changes here, which takes the path where nodes are kept and announce new
    // data.
    fixture.model.runningScans = QStringList {"News"};
    fixture.model.refresh();
    fixture.spaces.clear();
    fixture.model.refresh();
}

void TestMediaSpaces::persistentIndexAcrossRefreshes()
{
    ModelFixture fixture;
    // With dynamic sorting the proxy may sort again when data changes, so the persistent index is
    // also tried against a proxy that reacts to the refresh.
    fixture.filter.setDynamicSortFilter(true);
    fixture.filter.sort(0);
    fixture.spaces = {space(1, "News"), space(2, "Sport")};
    fixture.model.refresh();
    // The index is taken from the proxy, so it stays valid only if model and proxy both carry the
    // refresh through correctly.
    QPersistentModelIndex sport(fixture.filter.mapFromSource(fixture.indexOf("Sport")));
    QVERIFY(sport.isValid());
    // The spies start after the first fill, so whatever that fill emitted is not counted below.
    QSignalSpy changed(&fixture.model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&fixture.model, &QAbstractItemModel::modelReset);

    // The same spaces: nodes change in place and say so.
    fixture.model.runningScans = QStringList {"Sport"};
    // The set is still News and Sport, so no reset may come; Sport's status words have to arrive
    // through dataChanged alone.
    fixture.model.refresh();
    QCOMPARE(reset.count(), 0);
    QVERIFY(changed.count() >= 2);
    QVERIFY(sport.isValid());
    QCOMPARE(sport.data().toString(), QStringLiteral("Sport"));
    QCOMPARE(sport.sibling(sport.row(), 1).data().toString(), QStringLiteral("<i>scanning</i>"));

    // Another set: a rebuild inside a reset, which lets the persistent index go.
    fixture.spaces << space(3, "Archive");
    fixture.model.refresh();
    QCOMPARE(reset.count(), 1);
    QVERIFY(!sport.isValid());
    // The three spaces are of one type and share one group: one line for the label and three for
    // the spaces.
    QCOMPARE(fixture.names().size(), 4);
}

void TestMediaSpaces::groupsByKind()
{
    ModelFixture fixture;
    fixture.spaces = {space(1, "News"), space(2, "Share", Qorm::SpaceTypeSmb), space(3, "Sport")};
    fixture.model.refresh();
    // Three spaces of two types make two rows at the top: News and Sport share a group, and Share
    // has its own.
    QCOMPARE(fixture.model.rowCount(), 2);
    // The expected labels come from the function itself, so the test does not depend on their
    // wording, only on the two being different.
    const QString own = mediaSpaceGroupLabel(fixture.spaces.first());
    const QString smb = mediaSpaceGroupLabel(fixture.spaces.at(1));
    QVERIFY(own != smb);
    // The groups come in the order the store lists their first spaces.
    const QModelIndex first = fixture.model.index(0, 0);
    // Either order of the groups is accepted: if row 0 does not carry the label of the own spaces,
    // row 1 is taken, and the share's group is then the other row.
    const QModelIndex ownGroup = first.data().toString() == own ? first : fixture.model.index(1, 0);
    const QModelIndex smbGroup = ownGroup.row() == 0 ? fixture.model.index(1, 0) : first;
    QCOMPARE(ownGroup.data().toString(), own);
    QCOMPARE(fixture.model.rowCount(ownGroup), 2);
    QCOMPARE(smbGroup.data().toString(), smb);
    QCOMPARE(fixture.model.rowCount(smbGroup), 1);
    // A group row carries no status, colour or icon, and an SMB group row only the share line.
    QVERIFY(!ownGroup.sibling(ownGroup.row(), 1).data().isValid());
    QVERIFY(!ownGroup.data(Qt::DecorationRole).isValid());
    QVERIFY(!ownGroup.data(Qt::ToolTipRole).isValid());
    // The share was made without credentials, hence "not configured". The line brings its own qt
    // element, which sits inside the one around the whole tip.
    QCOMPARE(smbGroup.data(Qt::ToolTipRole).toString(), QStringLiteral("<qt><qt>Share: not configured</qt></qt>"));

    // A valid space the user may not browse is not listed; ungrouped, the rest lie flat.
    fixture.spaces[2].setBroweable(false);
    // The spaces keep their number and ids, only a right and the layout differ, so the rebuild is
    // requested along with the change.
    fixture.model.groupSpaces = false;
    fixture.model.rebuildRequested = true;
    fixture.model.refresh();
    QCOMPARE(fixture.model.rowCount(), 2);
    // The row count is 2 as it was with groups, but the rows are now spaces. The ids tell the two
    // cases apart: News and Share are left, and Sport with id 3 is out.
    QCOMPARE(fixture.model.spaceIDs, (QList<int> {1, 2}));
}

// Each row describes the state of one space called News: four lists of names, then removal, how
// full the mount is, and whether mounting fails. Empty words mean that the status cell has no data
// at all. The colour is expected only with the words about a full or failing mount.
void TestMediaSpaces::statusWords_data()
{
    QTest::addColumn<QStringList>("queuedScans");
    QTest::addColumn<QStringList>("runningScans");
    QTest::addColumn<QStringList>("queuedProxies");
    QTest::addColumn<QStringList>("runningProxies");
    QTest::addColumn<bool>("removed");
    QTest::addColumn<int>("percent");
    QTest::addColumn<bool>("failing");
    QTest::addColumn<QString>("words");
    QTest::addColumn<bool>("orange");

    const QStringList news {"News"};
    const QStringList none;
    QTest::newRow("nothing") << none << none << none << none << false << 0 << false << QString() << false;
    QTest::newRow("queued") << news << none << none << none << false << 0 << false << "<i>queued for scan</i>" << false;
    // News is in both lists, and only the running state is named.
    QTest::newRow("running beats queued")
        << news << news << none << none << false << 0 << false << "<i>scanning</i>" << false;
    QTest::newRow("proxies") << none << none << news << news << false << 0 << false << "<i>creating proxies</i>"
                             << false;
    // A scan and proxy work are named together, separated by a comma. The scan is running and the
    // proxies are only queued, so each part takes its own state.
    QTest::newRow("scan and proxies") << none << news << news << none << false << 0 << false
                                      << "<i>scanning, queued for proxy creation</i>" << false;
    // Names are compared exactly: "news" in lower case does not stand for News, and Sport is
    // another space.
    QTest::newRow("other names") << QStringList {"news"} << QStringList {"Sport"} << none << none << false << 0 << false
                                 << QString() << false;
    // Removal wins over everything else: the name is in all four lists, and still no words appear.
    QTest::newRow("removed") << news << news << news << news << true << 0 << false << QString() << false;
    // This row and the next pin the threshold from both sides: 95 percent says nothing, 96 percent
    // is the first value here that gives words and colour.
    QTest::newRow("95 %") << none << none << none << none << false << 95 << false << QString() << false;
    QTest::newRow("96 %") << none << none << none << none << false << 96 << false << "<i>96% full</i>" << true;
    QTest::newRow("not mounting") << none << none << none << none << false << 0 << true << "<i>not mounting</i>"
                                  << true;
}

void TestMediaSpaces::statusWords()
{
    QFETCH(bool, removed);
    QFETCH(int, percent);
    QFETCH(bool, failing);
    QFETCH(QString, words);
    QFETCH(bool, orange);
    ModelFixture fixture;
    // The row with the failing mount uses an SMB space, all the others the default type.
    Qorm::MediaSpaceData news = space(1, "News", failing ? Qorm::SpaceTypeSmb : Qorm::SpaceTypeVelmorant);
    if (removed)
        news.setRemoved(QDateTime::currentDateTimeUtc());
    // With 0 percent no sizes are set, so those rows test a space whose mount size is unknown, not
    // one that is empty.
    if (percent > 0) {
        news.setMountSizeInBytes(100ull << 30, true);
        // The size is 100 GiB, so one hundredth is exactly 1 GiB and nothing is lost in the
        // division: 96 percent gives 96 GiB used. The ull suffix matters, because 100 shifted by
        // 30 does not fit into a 32-bit int.
        news.setMountUsedInBytes((100ull << 30) / 100 * percent, true);
    }
    if (failing)
        news.setMountLastState(QStringLiteral("fail"));
    fixture.spaces = {news};
    // Without groups the only space is row 0 at the top, so the status is simply at row 0, column
    // 1.
    fixture.model.groupSpaces = false;
    QFETCH(QStringList, queuedScans);
    QFETCH(QStringList, runningScans);
    QFETCH(QStringList, queuedProxies);
    QFETCH(QStringList, runningProxies);
    // The lists are plain members of the model; they show in the status only after the refresh()
    // below.
    fixture.model.queuedScans = queuedScans;
    fixture.model.runningScans = runningScans;
    fixture.model.queuedProxies = queuedProxies;
    fixture.model.runningProxies = runningProxies;
    fixture.model.refresh();
    const QModelIndex status = fixture.model.index(0, 1);
    QCOMPARE(status.data().toString(), words);
    // An empty string in a QVariant would still count as valid, so this checks that the cell
    // returns nothing when there are no words.
    QCOMPARE(status.data().isValid(), !words.isEmpty());
    // A missing colour reads as a default QColor, which lets one comparison serve both cases.
    QCOMPARE(status.data(Qt::ForegroundRole).value<QColor>(), orange ? QColor(255, 128, 20) : QColor());
    QCOMPARE(status.data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    if (failing)
        QVERIFY(fixture.model.index(0, 0).data(Qt::ToolTipRole).toString().contains(QLatin1String("not mounting")));
}

// The rows run over the three spaces that filter() builds: News, an SMB space called Share, and
// Sport, which can be browsed but not mounted. The online switch governs the first two, the asset
// groups switch governs Sport. The expected names are in alphabetical order, as the test sorts
// what it finds.
void TestMediaSpaces::filter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("online");
    QTest::addColumn<bool>("assetGroups");
    QTest::addColumn<QStringList>("listed");

    QTest::newRow("everything") << "" << true << true << QStringList {"News", "Share", "Sport"};
    // Letter case does not matter, and a part of the name is enough: "SPO" finds Sport.
    QTest::newRow("by name") << "SPO" << true << true << QStringList {"Sport"};
    // The part before the colon picks the group. Nothing follows it, so every space of that group
    // stays.
    QTest::newRow("group prefix") << "smb:" << true << true << QStringList {"Share"};
    // Both parts have to match: Sport exists, but not in the SMB group, so nothing is left.
    QTest::newRow("group and name") << "smb:sport" << true << true << QStringList();
    QTest::newRow("two colons filter nothing") << "a:b:c" << true << true << QStringList {"News", "Share", "Sport"};
    QTest::newRow("online only") << "" << true << false << QStringList {"News", "Share"};
    QTest::newRow("browse only") << "" << false << true << QStringList {"Sport"};
    QTest::newRow("neither") << "" << false << false << QStringList();
    QTest::newRow("markup is text") << "<b>" << true << true << QStringList();
}

void TestMediaSpaces::filter()
{
    QFETCH(QString, text);
    QFETCH(bool, online);
    QFETCH(bool, assetGroups);
    ModelFixture fixture;
    Qorm::MediaSpaceData sport = space(3, "Sport");
    // These two settings together make Sport the space that only the asset groups switch lets
    // through.
    sport.setUserMountable(false);
    sport.setUserAccessLevel(Qorm::AccessBrowse);
    fixture.spaces = {space(1, "News"), space(2, "Share", Qorm::SpaceTypeSmb), sport};
    fixture.model.refresh();
    fixture.filter.setFilter(text, online, assetGroups);
    QStringList listed;
    // Only indented lines are spaces; the group labels have no indent and are skipped, so the
    // expected lists need not know them.
    for (const QString &line : fixture.names()) {
        if (line.startsWith(QLatin1String("  ")))
            listed << line.trimmed();
    }
    // The order within the tree is not under test here, so both sides are compared sorted.
    listed.sort();
    QTEST(listed, "listed");
    // A group row whose spaces are all hidden is hidden with them.
    QCOMPARE(fixture.filter.rowCount() > 0, !listed.isEmpty());
}

// A view may render a tool tip as rich text, so names and descriptions that come from the server
// must arrive in it as text. The test puts markup into a name, a description and a share name.
void TestMediaSpaces::toolTipsAreEscaped()
{
    ModelFixture fixture;
    Qorm::MediaSpaceData hostile = space(1, "<b>News</b> & \"more\"");
    hostile.setDescription(QStringLiteral("<img src=x> & 'quoted'"));
    // The created date and the two sizes below are there so that the tip has its "Created" and
    // "Used" lines. At 512 MiB of 1 GiB the mount is far below the level at which the status
    // speaks up.
    hostile.setCreated(QDateTime(QDate(2026, 1, 2), QTime(3, 4), Qt::UTC));
    hostile.setMountSizeInBytes(1024ull * 1024 * 1024, true);
    hostile.setMountUsedInBytes(512ull * 1024 * 1024, true);
    Qorm::MediaSpaceData share = space(2, "Share", Qorm::SpaceTypeSmb);
    Qorm::SMBCredentials smb;
    smb.share = QStringLiteral("<script>x</script>");
    smb.host = QHostAddress(QStringLiteral("10.0.0.2"));
    share.setSMBCredentials(smb);
    fixture.spaces = {hostile, share};
    fixture.model.groupSpaces = false;
    fixture.model.refresh();
    const QModelIndex hostileRow = fixture.indexOf(hostile.name());
    const QString tip = hostileRow.data(Qt::ToolTipRole).toString();
    QVERIFY2(!tip.contains(QLatin1String("<img")), qPrintable(tip));
    // The angle brackets and the ampersand are escaped, while the single quotes stay as they are.
    // The only real markup left is the qt element around the line.
    QVERIFY2(tip.contains(QLatin1String("<qt>&lt;img src=x&gt; &amp; 'quoted'</qt>")), qPrintable(tip));
    QVERIFY(tip.contains(QLatin1String("<qt>Created: ")));
    QVERIFY(tip.contains(QLatin1String("<qt>Used ")));
    // The status column gives the same tip as the name column, so it makes no difference which one
    // the mouse is over.
    QCOMPARE(hostileRow.sibling(hostileRow.row(), 1).data(Qt::ToolTipRole).toString(), tip);
    const QString shareTip = fixture.indexOf(QStringLiteral("Share")).data(Qt::ToolTipRole).toString();
    // The tip joins host and share name into one path, and the share name is escaped inside it.
    QVERIFY2(shareTip.contains(QLatin1String("//10.0.0.2/&lt;script&gt;x&lt;/script&gt;")), qPrintable(shareTip));
    // The name stays plain text for the view.
    QCOMPARE(hostileRow.data().toString(), hostile.name());
}

void TestMediaSpaces::headerAndFlags()
{
    ModelFixture fixture;
    fixture.spaces = {space(1, "News")};
    fixture.model.refresh();
    // Until enabled is set, a row has no flags and cannot be selected. The browser tests wait for
    // the same member before they look for a row.
    QCOMPARE(fixture.model.flags(fixture.model.index(0, 0)), Qt::NoItemFlags);
    fixture.model.enabled = true;
    QVERIFY(fixture.model.flags(fixture.model.index(0, 0)) & Qt::ItemIsSelectable);
    // QSignalSpy can record an argument only if its type is known to the meta-object system, and
    // headerDataChanged passes an orientation.
    qRegisterMetaType<Qt::Orientation>();
    QSignalSpy header(&fixture.model, &QAbstractItemModel::headerDataChanged);
    // Section, orientation and role are deliberately odd: the model takes the value as the title
    // of the first column whatever they say, as the next checks show.
    QVERIFY(fixture.model.setHeaderData(5, Qt::Vertical, QStringLiteral("Spaces"), Qt::DecorationRole));
    QCOMPARE(header.count(), 1);
    QCOMPARE(fixture.model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Spaces"));
    QVERIFY(!fixture.model.headerData(1, Qt::Horizontal).isValid());
    QCOMPARE(fixture.model.headerData(3, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignHCenter));
    QCOMPARE(fixture.model.index(0, 0).data(Qt::SizeHintRole).toSize(), QSize(100, 20));
}

void TestMediaSpaces::chosenAndKeptAcrossRefreshes()
{
    Qorm::MediaSpaceData news = space(1, "News");
    Qorm::MediaSpaceData sport = space(2, "Sport");
    QList<Qorm::MediaSpaceData> listed {news, sport};
    std::unique_ptr<MediaSpaceBrowser> browser(new MediaSpaceBrowser());
    // Captured by reference, so that a later assignment to listed is what the next refresh reads.
    // The list is declared before the browser and therefore outlives it.
    browser->setSpaceSource([&listed] { return listed; });
    // Asked for before the tree holds it, it becomes current once the tree is filled.
    browser->setMediaSpace(sport);
    // The tree is filled once the event loop turns, so the check is repeated until the model is
    // enabled.
    QTRY_VERIFY(browser->model()->enabled);
    QCOMPARE(browser->mediaSpace().name(), QStringLiteral("Sport"));

    // Renamed and listed in another order: still the same space, by its UUID.
    sport.setName(QStringLiteral("Sport HD"));
    // Name and position change at once, while id and UUID stay, so neither the text nor the row
    // number can be what identifies the space.
    listed = {sport, news};
    browser->refresh();
    HighlightedTreeView *tree = browser->treeView();
    // The search runs on the model the view shows, so the index fits the view's signals. It has to
    // be recursive, as the spaces lie below group rows; with no match, value(0) gives an invalid
    // index.
    const QModelIndex row
        = tree->model()
              ->match(tree->model()->index(0, 0), Qt::DisplayRole, QStringLiteral("Sport HD"), 1, Qt::MatchRecursive)
              .value(0);
    QVERIFY(row.isValid());
    QSignalSpy chosen(browser.get(), &MediaSpaceBrowser::mediaSpaceChosen);
    // The view's signal is emitted directly, which spares the test a shown window and mouse
    // positions.
    emit tree->activated(row);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.first().first().value<Qorm::MediaSpaceData>().mediaSpaceUUID(), sport.mediaSpaceUUID());
    // A group row chooses a record of a type only.
    emit tree->activated(row.parent());
    QCOMPARE(chosen.count(), 2);
    QVERIFY(!chosen.last().first().value<Qorm::MediaSpaceData>().isValid());
}

void TestMediaSpaces::statusMessages()
{
    std::unique_ptr<MediaSpaceBrowser> browser(browserOver({space(1, "News"), space(2, "Sport")}));
    QSignalSpy refreshed(browser.get(), &MediaSpaceBrowser::refreshed);
    QTRY_VERIFY(browser->model()->enabled);
    SystemMessageHandlerInterface *handler = nullptr;
    // The browser offers no accessor for its handler, so the test looks for the child object that
    // implements the interface.
    for (QObject *child : browser->children()) {
        if (auto *found = qobject_cast<SystemMessageHandlerInterface *>(child))
            handler = found;
    }
    QVERIFY(handler);
    // The return value says whether the message was taken; a name the handler does not know gives
    // false.
    QVERIFY(!handler->handleMessage(QStringLiteral("scan:other"), QVariant()));

    const QVariantMap status {{"queued", QStringList {"Sport"}}, {"running", QStringList {"News"}}};
    // The first fill may already have emitted refreshed, so counting starts again from zero here.
    refreshed.clear();
    QVERIFY(handler->handleMessage(QStringLiteral("scan:spaces:status"), status));
    // handleMessage() only asks for the refresh, which comes later from the event loop; hence the
    // repeated check in place of a plain comparison.
    QTRY_COMPARE(refreshed.count(), 1);
    QCOMPARE(browser->model()->runningScans, QStringList {"News"});
    // The same lists again ask for no refresh.
    QVERIFY(handler->handleMessage(QStringLiteral("scan:spaces:status"), status));
    QVERIFY(
        handler->handleMessage(QStringLiteral("proxy:spaces:status"), QVariantMap {{"queued", QStringList {"News"}}}));
    QTRY_COMPARE(refreshed.count(), 2);
    QCOMPARE(browser->model()->queuedProxies, QStringList {"News"});
    // The proxy message replaced only the proxy lists; the scan lists from the earlier message are
    // still there.
    QCOMPARE(browser->model()->queuedScans, QStringList {"Sport"});
    // A value of the wrong shape reads as empty lists.
    QVERIFY(handler->handleMessage(QStringLiteral("scan:spaces:status"), QStringLiteral("<b>not a map</b>")));
    QTRY_COMPARE(refreshed.count(), 3);
    QVERIFY(browser->model()->runningScans.isEmpty());
    // A list in place of a map is taken as well: the handler says yes to the message and reads no
    // names from it.
    QVERIFY(handler->handleMessage(QStringLiteral("scan:spaces:status"), QVariantList {1, 2}));
}

// Each row combines rights, the settings of the space and its state with the complete menu
// expected for it, written as actionTexts() renders it. An empty list means that no menu is made
// at all.
void TestMediaSpaces::contextMenu_data()
{
    QTest::addColumn<bool>("feature");
    QTest::addColumn<bool>("administrator");
    QTest::addColumn<bool>("scanEnabled");
    QTest::addColumn<bool>("scanning");
    QTest::addColumn<bool>("removed");
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("administrator") << true << true << true << false << false
                                   << QStringList {"Scan... [Quick, Normal, Full]", "Copy Name"};
    // Without administrator rights the full scan is missing, while the other two kinds stay.
    QTest::newRow("user") << true << false << true << false << false
                          << QStringList {"Scan... [Quick, Normal]", "Copy Name"};
    // While a scan is queued or running, Cancel takes the place of the scan kinds.
    QTest::newRow("scanning") << true << true << true << true << false << QStringList {"Scan... [Cancel]", "Copy Name"};
    // Being an administrator does not make up for the missing feature: the whole scan submenu is
    // gone.
    QTest::newRow("no scan feature") << false << true << true << false << false << QStringList {"Copy Name"};
    QTest::newRow("scanning off") << true << true << false << false << false << QStringList {"Copy Name"};
    QTest::newRow("removed space") << true << true << true << false << true << QStringList();
}

void TestMediaSpaces::contextMenu()
{
    QFETCH(bool, feature);
    QFETCH(bool, administrator);
    QFETCH(bool, scanEnabled);
    QFETCH(bool, scanning);
    QFETCH(bool, removed);
    Qorm::MediaSpaceData news = space(1, "News");
    news.setScanEnabled(scanEnabled);
    if (removed)
        news.setRemoved(QDateTime::currentDateTimeUtc());
    std::unique_ptr<MediaSpaceBrowser> browser(browserOver({news, space(2, "Sport")}));
    // Replaces the rights that browserOver() gave, before any menu is built.
    browser->setRights([feature] { return feature; }, [administrator] { return administrator; });
    QTRY_VERIFY(browser->model()->enabled);
    if (scanning) {
        // Being queued is enough for Cancel to be offered; scanQuickAndCancel covers a scan that
        // is already running.
        browser->model()->queuedScans = QStringList {"News"};
        browser->refresh();
    }
    // Nothing is offered before a row was clicked.
    QVERIFY(!browser->contextMenu());
    HighlightedTreeView *tree = browser->treeView();
    const QModelIndex row
        = tree->model()
              ->match(tree->model()->index(0, 0), Qt::DisplayRole, QStringLiteral("News"), 1, Qt::MatchRecursive)
              .value(0);
    QVERIFY(row.isValid());
    // The click is what selects the space for the menu, so contextMenu() has something to offer
    // only from here on.
    emit tree->clicked(row);
    QCOMPARE(browser->selectedSpace().name(), QStringLiteral("News"));
    // The caller owns the menu it gets. A null pointer stands for "nothing to offer", which is
    // what the removed space expects.
    std::unique_ptr<QMenu> menu(browser->contextMenu());
    QFETCH(QStringList, entries);
    if (entries.isEmpty()) {
        QVERIFY(!menu);
        return;
    }
    QVERIFY(menu);
    QCOMPARE(actionTexts(menu.get()), entries);
}

// Follows a scan from the menu entry to the request body on the server. The three kinds travel as
// numbers in scan_type: Quick is 0, Normal is 1, and fullScanAsksFirst checks 2 for Full.
void TestMediaSpaces::scanQuickAndCancel()
{
    Qorm::MediaSpaceData news = space(1, "News");
    std::unique_ptr<MediaSpaceBrowser> browser(browserOver({news}));
    QTRY_VERIFY(browser->model()->enabled);
    HighlightedTreeView *tree = browser->treeView();
    const QModelIndex row
        = tree->model()
              ->match(tree->model()->index(0, 0), Qt::DisplayRole, QStringLiteral("News"), 1, Qt::MatchRecursive)
              .value(0);
    emit tree->clicked(row);
    const int before = m_scan.posts().size();
    // Set up before the action is triggered, so that the end of the request cannot be missed.
    QSignalSpy finished(browser.get(), &MediaSpaceBrowser::scanRequestFinished);
    std::unique_ptr<QMenu> menu(browser->contextMenu());
    findAction(menu.get(), QStringLiteral("Quick"))->trigger();
    // The request runs off the GUI thread. wait() turns the event loop until the signal arrives,
    // and returns false if it does not come in time.
    QVERIFY(finished.wait());
    QCOMPARE(finished.first().first().toBool(), true);
    QList<TestScan::Post> posts = m_scan.posts().mid(before);
    QCOMPARE(posts.size(), 1);
    QCOMPARE(posts.first().path, QStringLiteral("/scan/mediaspace"));
    QCOMPARE(posts.first().body.value("mediaspaces").toStringList(), QStringList {"News"});
    QCOMPARE(posts.first().body.value("scan_type").toInt(), 0);
    QCOMPARE(posts.first().body.value("recursive").toBool(), true);
    QCOMPARE(posts.first().body.value("auto_delete").toBool(), false);
    // These two fields are left out of a plain scan altogether, not sent with an empty or false
    // value.
    QVERIFY(!posts.first().body.contains("always_create"));
    QVERIFY(!posts.first().body.contains("start_path"));

    // The same menu serves a second time; its actions stay usable after one of them has started a
    // scan.
    findAction(menu.get(), QStringLiteral("Normal"))->trigger();
    QVERIFY(finished.wait());
    QCOMPARE(m_scan.posts().last().body.value("scan_type").toInt(), 1);

    browser->model()->runningScans = QStringList {"News"};
    browser->refresh();
    // The entries are settled when the menu is built, so the running scan shows only in a new
    // menu, where Cancel can now be found.
    menu.reset(browser->contextMenu());
    findAction(menu.get(), QStringLiteral("Cancel"))->trigger();
    QVERIFY(finished.wait());
    QCOMPARE(m_scan.posts().last().path, QStringLiteral("/scan/mediaspace/stop"));
    QCOMPARE(m_scan.posts().last().body.value("mediaspaces").toStringList(), QStringList {"News"});
    // Cancelling goes by the name of the space; no scan id is sent.
    QVERIFY(!m_scan.posts().last().body.contains("scan_id"));
}

void TestMediaSpaces::fullScanAsksFirst()
{
    std::unique_ptr<MediaSpaceBrowser> browser(browserOver({space(1, "News")}));
    // Takes the place of real message boxes, which would stop the test until somebody answered
    // them. It also keeps a record of each box.
    ScriptedModalCalls modal;
    browser->setModalCalls(&modal);
    QTRY_VERIFY(browser->model()->enabled);
    HighlightedTreeView *tree = browser->treeView();
    emit tree->clicked(
        tree->model()
            ->match(tree->model()->index(0, 0), Qt::DisplayRole, QStringLiteral("News"), 1, Qt::MatchRecursive)
            .value(0));
    const int before = m_scan.posts().size();
    std::unique_ptr<QMenu> menu(browser->contextMenu());
    // Closing the box with Escape has to count as a refusal, just like No.
    for (QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Escape}) {
        // The answer must be ready before the action is triggered, because the question is asked
        // while the action runs.
        modal.answerNext(answer);
        findAction(menu.get(), QStringLiteral("Full"))->trigger();
    }
    QCOMPARE(modal.boxes().size(), 2);
    QCOMPARE(modal.boxes().first().title, QStringLiteral("Qorm"));
    QVERIFY(modal.boxes().first().text.endsWith(QLatin1String("Do you want to continue?")));
    QSignalSpy finished(browser.get(), &MediaSpaceBrowser::scanRequestFinished);
    modal.answerNext(QMessageBox::Yes);
    findAction(menu.get(), QStringLiteral("Full"))->trigger();
    QVERIFY(finished.wait());
    const QList<TestScan::Post> posts = m_scan.posts().mid(before);
    // Full was triggered three times and one request arrived, the one confirmed with Yes.
    QCOMPARE(posts.size(), 1);
    QCOMPARE(posts.first().body.value("scan_type").toInt(), 2);
    QVERIFY(modal.unexpected().isEmpty());
}

void TestMediaSpaces::refusedScanShowsTheError()
{
    std::unique_ptr<MediaSpaceBrowser> browser(browserOver({space(1, "News")}));
    ScriptedModalCalls modal;
    browser->setModalCalls(&modal);
    QTRY_VERIFY(browser->model()->enabled);
    HighlightedTreeView *tree = browser->treeView();
    emit tree->clicked(
        tree->model()
            ->match(tree->model()->index(0, 0), Qt::DisplayRole, QStringLiteral("News"), 1, Qt::MatchRecursive)
            .value(0));
    m_scan.setStatus(500);
    // The answer for the error box is set beforehand, so the box can appear at any time during the
    // wait.
    modal.answerNext(QMessageBox::Ok);
    QSignalSpy finished(browser.get(), &MediaSpaceBrowser::scanRequestFinished);
    std::unique_ptr<QMenu> menu(browser->contextMenu());
    findAction(menu.get(), QStringLiteral("Quick"))->trigger();
    QVERIFY(finished.wait());
    QCOMPARE(finished.first().first().toBool(), false);
    // The box is waited for separately, so the test does not depend on whether it comes before or
    // after the signal.
    QTRY_COMPARE(modal.boxes().size(), 1);
    QCOMPARE(modal.boxes().first().title, QStringLiteral("Scan Failed"));
    QVERIFY(!modal.boxes().first().text.isEmpty());
}

void TestMediaSpaces::automationOnTheSpace()
{
    std::unique_ptr<MediaSpaceBrowser> browser(browserOver({space(1, "News")}));
    // Without scan rights the menu is down to "Copy Name", so whatever else appears can only come
    // from the automation service.
    browser->setRights([] { return false; }, [] { return false; });
    QTRY_VERIFY(browser->model()->enabled);
    HighlightedTreeView *tree = browser->treeView();
    emit tree->clicked(
        tree->model()
            ->match(tree->model()->index(0, 0), Qt::DisplayRole, QStringLiteral("News"), 1, Qt::MatchRecursive)
            .value(0));
    // Without the service there is no submenu.
    std::unique_ptr<QMenu> menu(browser->contextMenu());
    QCOMPARE(actionTexts(menu.get()), QStringList {"Copy Name"});
    FakeAutomation automation;
    // Installs the fake for the whole process, by pointer. It is a local variable, so it has to be
    // taken out again before the function ends.
    SimpleAutomationService::install(&automation);
    menu.reset(browser->contextMenu());
    // A service that is available but has no templates adds no submenu, so an empty one is never
    // shown.
    QCOMPARE(actionTexts(menu.get()), QStringList {"Copy Name"});
    automation.templates = QStringList {"Transcode", "Archive"};
    // The templates are read when the menu is built, so a changed list needs a new menu.
    menu.reset(browser->contextMenu());
    QCOMPARE(actionTexts(menu.get()), (QStringList {"Copy Name", "Automation... [Transcode, Archive]"}));
    findAction(menu.get(), QStringLiteral("Archive"))->trigger();
    QCOMPARE(automation.triggered.size(), 1);
    QCOMPARE(automation.triggered.first(), qMakePair(QStringLiteral("Archive"), QStringLiteral("News")));
    SimpleAutomationService::install(nullptr);
    // With nothing installed, instance() still returns an object, one that says it is not
    // available, so callers can ask it without a check for null.
    QVERIFY(!SimpleAutomationService::instance()->isAvailable());
}

void TestMediaSpaces::filterBarToggles()
{
    // Both values are stored before the browser exists, so that it starts with them. They
    // contradict each other on purpose: the bar is to be hidden, yet a filter is set.
    Settings::instance()->setValue(Settings::Key("mediabrowser/showfilter"), false);
    Settings::instance()->setValue(Settings::Key("mediabrowser/filter"), QStringLiteral("spo"));
    std::unique_ptr<MediaSpaceBrowser> browser(browserOver({space(1, "News"), space(2, "Sport")}));
    browser->show();
    // isVisible() and the key events below need a window that is really on the screen, so the test
    // waits for it.
    QVERIFY(QTest::qWaitForWindowExposed(browser.get()));
    QWidget *bar = browser->findChild<QWidget *>(QStringLiteral("filterWidget"));
    // A stored filter shows the bar and says so.
    QVERIFY(bar->isVisible());
    // The stored false has become true: the browser corrects the setting when it shows the bar
    // because of the filter.
    QCOMPARE(Settings::instance()->value(Settings::Key("mediabrowser/showfilter")).toBool(), true);
    QTRY_VERIFY(browser->model()->enabled);
    QCOMPARE(browser->filterModel()->rowCount(), 1);
    // The shortcut is sent to the tree, so the tree gets the focus first.
    browser->treeView()->setFocus();
    QTest::keyClick(browser->treeView(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(!bar->isVisible());
    // Hiding the bar by hand is stored, even though a filter is still set; only the start
    // overrules it.
    QCOMPARE(Settings::instance()->value(Settings::Key("mediabrowser/showfilter")).toBool(), false);
    // Hidden, the filter stays in force.
    QCOMPARE(browser->filterModel()->rowCount(), 1);
    QTest::keyClick(browser->treeView(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(bar->isVisible());
    auto *edit = browser->findChild<QLineEdit *>(QStringLiteral("lineEdit_filter"));
    // The field needs a name that screen readers can announce.
    QVERIFY(!edit->accessibleName().isEmpty());
    edit->clear();
    // Typed with blanks on both sides: they are trimmed, so "news" is what gets stored.
    QTest::keyClicks(edit, QStringLiteral("  news "));
    QCOMPARE(Settings::instance()->value(Settings::Key("mediabrowser/filter")).toString(), QStringLiteral("news"));
}

// Creates the application object that widgets need and runs the slots. The moc file is included
// after it because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestMediaSpaces)
#include "tst_mediaspaces.moc"
