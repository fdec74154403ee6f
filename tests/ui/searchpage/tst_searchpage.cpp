// The search page: quick searches and their history, the names of new searches, the saved
// searches in the settings (written, read back in their stream form, rewritten by position),
// saved values that are no search, removing searches, the keys of the quick-search line, and the
// media spaces of the storage server (against the admin stand-in) in the condition rows.
#include "AdminTestClient.h"
#include "FixtureResources.h"
#include "MessageCapture.h"
#include "StandInTemplates.h"
#include "TestAdminService.h"

#include "model/storage/StorageServer.h"
#include "model/users/User.h"
#include "records/searchdescription/SearchBuilders.h"
#include "ui/searchpage/SearchFieldWidget.h"
#include "ui/searchpage/SearchItem.h"
#include "ui/searchpage/SearchPage.h"
#include "util/settings/Settings.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCompleter>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace Search;

namespace {

// The page keeps the trimmed text of the last quick search under this key and the list of earlier
// texts, newest first, under the next one. Both are cleared before and after a test by init() and
// cleanup().
const Settings::Key quickKey("search/quick");
const Settings::Key historyKey("search/history");

// Positions count from 0, so savedKey(0) is "search/saved/search-0", and a search added to a list
// of n lands at savedKey(n).
Settings::Key savedKey(int n)
{
    return Settings::Key(QStringLiteral("search/saved/search-%1").arg(n));
}

// Without filters this gives a search that has just a name, which is enough for the tests about
// naming, positions and removal. The rule stays as the constructor leaves it, so a test that needs
// another one sets it afterwards.
Description named(const QString &name, const QList<Filter> &filters = {})
{
    Description description(name);
    description.search.filters = filters;
    return description;
}

// The names are relative to the group, which is why init() puts "search/saved/" back in front
// before it removes them. Sorting frees the comparisons from the order in which keys() returns
// them. It is a text sort, so "search-10" would come before "search-2"; the tests that compare
// names stay below ten.
QStringList savedNames()
{
    QStringList names;
    for (const Settings::Key &key : Settings::instance()->keys(Settings::Key("search/saved")))
        names << key.toString();
    names.sort();
    return names;
}

QVariantMap space(int id, const QString &name)
{
    return {{"mediaspace_id", id}, {"uuid", QUuid::createUuid().toString(QUuid::WithoutBraces)}, {"name", name},
        {"mount_type", "smb"}, {"credentials", QVariantMap {{"smb_user", "u"}, {"smb_share", name}}}};
}

// The names a row's media-space editor offers.
QStringList offeredSpaces(SearchFieldWidget *row)
{
    // The row gets a media-space filter first because its editor depends on the chosen field. This
    // replaces whatever filter the row had, so the helper is not a pure query.
    row->setFilter(Filter(SearchField(MEDIA_SPACES_NAMES), EQUAL_TO, QString()));
    auto *edit = row->findChild<QLineEdit *>();
    // An empty list instead of a failure lets QTRY_COMPARE call this again and again while the
    // editor has no completer yet.
    if (!edit || !edit->completer())
        return {};
    // model() is the completer's source model, not its filtered completion model, so the text in
    // the editor does not shorten the list.
    const QAbstractItemModel *model = edit->completer()->model();
    QStringList names;
    for (int i = 0; i < model->rowCount(); ++i)
        names << model->index(i, 0).data().toString();
    return names;
}

} // namespace

class TestSearchPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void blankQuickSearch();
    void quickSearch();
    void quickSearchBadText_data();
    void quickSearchBadText();
    void historyLimit();
    void historyDuplicates();
    void newestTextKeepsHistory();
    void newNames_data();
    void newNames();
    void savedAndReadBack();
    void savedKeysRewritten();
    void savedValueNoDescription();
    void removeCurrent();
    void runItem();
    void downOpensCompleter();
    void todayShortcut();
    void accessibleNames();
    void mediaSpacesReachTheRows();

private:
    std::unique_ptr<SearchPage> makePage();
    QLineEdit *quickLine(SearchPage *page) { return page->findChild<QLineEdit *>(QStringLiteral("quick_search_text")); }
    // The items come in the order findChildren() meets them, and the tests take first(), last()
    // and at(i) as positions in the page's list. Call it again after adding or removing, since an
    // earlier result is a snapshot of raw pointers.
    QList<SearchItem *> items(SearchPage *page) { return page->findChildren<SearchItem *>(); }
    void runQuick(SearchPage *page, const QString &text);

    StandInTemplates::Service m_templates;
    TestAdminService m_admin;
    // Declared after m_admin, whose certificates it is made from, so it is destroyed before it.
    std::unique_ptr<TestHttp::TrustedCertificates> m_trust;
};

void TestSearchPage::initTestCase()
{
    FixtureResources::install();
    QVERIFY(m_templates.start());
    // Every page asks the storage server, which asks this stand-in as ada, member of "News" and
    // "Sport" but not "Archive".
    QVERIFY2(m_admin.start(), qPrintable(m_admin.server().errorString()));
    // Held in a member so that it lasts beyond this function, for the requests that the pages of
    // later tests make.
    m_trust = std::make_unique<TestHttp::TrustedCertificates>(m_admin.certificates());
    TestAdmin::addUsers(m_admin);
    // "Sport" is added before "News" on purpose of the check: mediaSpacesReachTheRows() expects
    // "News" first, which the order of arrival would not give.
    m_admin.addMediaSpace(space(1, QStringLiteral("Sport")), {"ada"});
    m_admin.addMediaSpace(space(2, QStringLiteral("News")), {"ada", "grace"});
    m_admin.addMediaSpace(space(3, QStringLiteral("Archive")), {"grace"});
    User::current().setUserName(QStringLiteral("ada"));
    User::current().setPassword(QStringLiteral("secret"));
    // The port is captured by value because the maker stays with the storage server long after
    // this function has returned. It refers to nothing in the test object.
    const quint16 port = m_admin.port();
    Storage::Server::instance()->setAdminClientMaker([port](const Credentials &credentials) {
        return std::make_unique<TestAdmin::StandInClient>(port, credentials.userName(), credentials.password());
    });
}

void TestSearchPage::cleanupTestCase()
{
    // The storage server is reached through instance() and not owned by the test, so the maker set
    // in initTestCase() has to be taken out explicitly.
    Storage::Server::instance()->setAdminClientMaker({});
    m_templates.stop();
}

// Qt Test calls this before each test function and each of its data rows, so a row starts with no
// saved search, no last text and no history. savedNames() returns a finished list, so removing
// keys inside the loop does not disturb the iteration.
void TestSearchPage::init()
{
    Settings *settings = Settings::instance();
    for (const QString &name : savedNames())
        settings->remove(Settings::Key(QStringLiteral("search/saved/") + name));
    settings->remove(quickKey);
    settings->remove(historyKey);
}

// This runs after a failed test function too, so the last one leaves no searches behind in the
// settings.
void TestSearchPage::cleanup()
{
    init();
}

// The saved searches, the last quick text and the history are taken from the settings by the time
// this returns, so a test has to write them before the call.
std::unique_ptr<SearchPage> TestSearchPage::makePage()
{
    auto page = std::make_unique<SearchPage>();
    page->initialise();
    return page;
}

// A click on the button runs the search before this returns, so callers can check the signal count
// directly. That differs from the Return key, which quickSearch() has to wait for.
void TestSearchPage::runQuick(SearchPage *page, const QString &text)
{
    quickLine(page)->setText(text);
    QTest::mouseClick(page->findChild<QWidget *>(QStringLiteral("quick_search_button")), Qt::LeftButton);
}

// Three spaces trim to an empty text, which neither emits a search nor touches the settings. As
// init() removed both keys, isValid() being false shows that nothing was written, not even an
// empty value.
void TestSearchPage::blankQuickSearch()
{
    auto page = makePage();
    QSignalSpy search(page.get(), &SearchPage::search);
    runQuick(page.get(), QStringLiteral("   "));
    QCOMPARE(search.count(), 0);
    QVERIFY(!Settings::instance()->value(quickKey).isValid());
    QVERIFY(!Settings::instance()->value(historyKey).isValid());
}

void TestSearchPage::quickSearch()
{
    auto page = makePage();
    QSignalSpy search(page.get(), &SearchPage::search);
    // Return runs it from the event loop.
    quickLine(page.get())->setText(QStringLiteral("  beach #clip "));
    QTest::keyClick(quickLine(page.get()), Qt::Key_Return);
    // Still zero right after the key press, which pins down that the run is deferred; the next
    // line then lets the event loop turn until the signal arrives.
    QCOMPARE(search.count(), 0);
    QTRY_COMPARE(search.count(), 1);
    const auto emitted = search.first().first().value<Description>();
    const Description expected
        = buildQuickSearch(QStringLiteral("beach #clip"), CustomUI::instance()->configuration().data());
    QCOMPARE(emitted, expected);
    // The groups are compared separately so that the check does not rest on what equality of two
    // descriptions covers.
    QCOMPARE(emitted.groups, expected.groups);
    QCOMPARE(Settings::instance()->value(quickKey).toString(), QStringLiteral("beach #clip"));
    QCOMPARE(Settings::instance()->value(historyKey).toStringList(), QStringList {"beach #clip"});

    // The next page starts with the last text and the history.
    auto next = makePage();
    QCOMPARE(quickLine(next.get())->text(), QStringLiteral("beach #clip"));
}

// The valid column is what the built description says of itself. A text made up of tags alone or a
// single quote leaves no words to look for and is invalid, while an unclosed quote before words
// still gives a usable search.
void TestSearchPage::quickSearchBadText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");

    QTest::newRow("only tags") << "#clip #marker" << false;
    QTest::newRow("unbalanced quote") << "\"beach walk" << true;
    QTest::newRow("lone quote") << "\"" << false;
    QTest::newRow("control characters") << QStringLiteral("a\x01b\x1f\tc") << true;
    QTest::newRow("10,000 characters") << QString(10000, QLatin1Char('x')) << true;
}

// What the page hands on is the built description, valid or not: the search thread skips an
// invalid one.
void TestSearchPage::quickSearchBadText()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);

    auto page = makePage();
    QSignalSpy search(page.get(), &SearchPage::search);
    runQuick(page.get(), text);
    // One signal for the invalid rows as well: the page does not filter by validity. The history
    // below takes those texts too.
    QCOMPARE(search.count(), 1);
    const auto emitted = search.first().first().value<Description>();
    QCOMPARE(emitted.isValid(), valid);
    QCOMPARE(emitted, buildQuickSearch(text.trimmed(), CustomUI::instance()->configuration().data()));
    // value(0) gives an empty string when the list is empty, so a missing history shows up as a
    // failed comparison and not as an access out of range.
    QCOMPARE(Settings::instance()->value(historyKey).toStringList().value(0), text.trimmed());
}

// The history holds 32 texts, newest first. With 33 runs "text 33" is at the front, "text 2" is
// the thirty-second and last, and "text 1" has dropped off the end.
void TestSearchPage::historyLimit()
{
    auto page = makePage();
    for (int i = 1; i <= 33; ++i)
        runQuick(page.get(), QStringLiteral("text %1").arg(i));
    const QStringList history = Settings::instance()->value(historyKey).toStringList();
    QCOMPARE(history.size(), 32);
    QCOMPARE(history.first(), QStringLiteral("text 33"));
    QCOMPARE(history.last(), QStringLiteral("text 2"));
    QVERIFY(!history.contains(QStringLiteral("text 1")));
}

// After two runs the history is beta, alpha. The third text is trimmed to "alpha" before it is
// compared, so the existing entry moves to the front instead of a second one being added.
void TestSearchPage::historyDuplicates()
{
    auto page = makePage();
    runQuick(page.get(), QStringLiteral("alpha"));
    runQuick(page.get(), QStringLiteral("beta"));
    runQuick(page.get(), QStringLiteral(" alpha"));
    QCOMPARE(Settings::instance()->value(historyKey).toStringList(), (QStringList {"alpha", "beta"}));
}

// Running the text that is already newest writes the last text again but leaves the stored history
// alone. The page judges this by the history it holds itself: going by the store it would find
// "marker" as the newest and put "alpha" before it.
void TestSearchPage::newestTextKeepsHistory()
{
    auto page = makePage();
    runQuick(page.get(), QStringLiteral("alpha"));
    // A marker in the store shows whether the history was written again.
    Settings::instance()->setValue(historyKey, QStringList {"marker"});
    Settings::instance()->setValue(quickKey, QStringLiteral("other"));
    runQuick(page.get(), QStringLiteral("alpha"));
    QCOMPARE(Settings::instance()->value(quickKey).toString(), QStringLiteral("alpha"));
    QCOMPARE(Settings::instance()->value(historyKey).toStringList(), QStringList {"marker"});
}

// The new number is one more than the highest number that ends any name, whatever stands before
// it. From "Shot 3 take 12" and "Search 4" the numbers are 12 and 4, giving 13; the 3 inside does
// not count. "Take 2b" ends in a letter, so with no number at all the count starts at 1. Gaps are
// not filled: 2 and 7 give 8, not 3.
void TestSearchPage::newNames_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("added");

    QTest::newRow("2 and 7") << QStringList {"Search 2", "Search 7"} << "Search 8";
    QTest::newRow("no digits at the end") << QStringList {"Beach", "Take 2b"} << "Search 1";
    QTest::newRow("digits inside and at the end") << QStringList {"Shot 3 take 12", "Search 4"} << "Search 13";
    QTest::newRow("a name of digits") << QStringList {"2024"} << "Search 2025";
}

void TestSearchPage::newNames()
{
    QFETCH(QStringList, names);
    QFETCH(QString, added);

    for (int i = 0; i < names.size(); ++i)
        Settings::instance()->setValue(savedKey(i), QVariant::fromValue(named(names.at(i))));
    auto page = makePage();
    QCOMPARE(items(page.get()).size(), names.size());
    QTest::mouseClick(page->findChild<QWidget *>(QStringLiteral("add_search_button")), Qt::LeftButton);
    const QList<SearchItem *> now = items(page.get());
    QCOMPARE(now.size(), names.size() + 1);
    SearchItem *last = now.last();
    QCOMPARE(last->name(), added);
    // The added search becomes the current one and the earlier current one gives way, so exactly
    // one item is marked.
    for (SearchItem *item : now)
        QCOMPARE(item->isCurrent(), item == last);
    // Saved at once.
    QCOMPARE(Settings::instance()->value(savedKey(names.size())).value<Description>().name, added);
}

// Written as the settings file keeps them, and read back from it.
void TestSearchPage::savedAndReadBack()
{
    const Filter rating(SearchField(LOG_RATING), GREATER_THAN, 3);
    const Filter clip(SearchField(CLIPNAME), BEGINS_WITH, QStringLiteral("beach"));
    {
        // The block ends the first page's life before the file is examined, so the second page has
        // nothing but the settings to load from.
        Settings::instance()->setValue(savedKey(0), QVariant::fromValue(named(QStringLiteral("Rated"), {rating})));
        Description any = named(QStringLiteral("Either"), {rating, clip});
        any.search.rule = MATCH_ANY;
        Settings::instance()->setValue(savedKey(1), QVariant::fromValue(any));
        auto page = makePage();
        QCOMPARE(items(page.get()).size(), 2);
        // A change saves every search.
        auto *name = items(page.get()).first()->findChild<QLineEdit *>(QStringLiteral("search_name"));
        name->setText(QStringLiteral("Rated well"));
        // setText() does not raise editingFinished(), which a user causes with Return or by
        // leaving the field, so it is emitted by hand.
        emit name->editingFinished();
    }
    // The file is read directly below, past Settings, so pending values must be on disk first.
    // "@Variant(" is the mark the INI form of QSettings puts before a value serialized through
    // QDataStream.
    Settings::instance()->flush();
    QFile file(Settings::instance()->storeFile(Settings::LocalStore));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The description's own stream form, not a text.
    QVERIFY(file.readAll().contains("@Variant("));

    auto page = makePage();
    const QList<SearchItem *> loaded = items(page.get());
    QCOMPARE(loaded.size(), 2);
    QCOMPARE(loaded.at(0)->name(), QStringLiteral("Rated well"));
    QCOMPARE(loaded.at(0)->searchDescription().search.filters, QList<Filter> {rating});
    QCOMPARE(loaded.at(1)->name(), QStringLiteral("Either"));
    QCOMPARE(loaded.at(1)->searchDescription().search.filters, (QList<Filter> {rating, clip}));
    QCOMPARE(loaded.at(1)->searchDescription().search.rule, MATCH_ANY);
    // No current item is chosen here: after loading, the page makes the first one current.
    QVERIFY(loaded.at(0)->isCurrent());
    QVERIFY(!loaded.at(1)->isCurrent());
}

// Saving writes the page's searches to positions 0, 1 and 2 and drops what lies beyond. The two
// stale keys are put into the store after the page has loaded, so the page does not know them and
// must still clear them; otherwise they would come back as searches on the next load.
void TestSearchPage::savedKeysRewritten()
{
    for (int i = 0; i < 3; ++i)
        Settings::instance()->setValue(savedKey(i), QVariant::fromValue(named(QStringLiteral("Search %1").arg(i + 1))));
    auto page = makePage();
    QCOMPARE(items(page.get()).size(), 3);
    Settings::instance()->setValue(savedKey(3), QVariant::fromValue(named(QStringLiteral("Stale 4"))));
    Settings::instance()->setValue(savedKey(4), QVariant::fromValue(named(QStringLiteral("Stale 5"))));
    emit items(page.get()).last()->changed();
    QCOMPARE(savedNames(), (QStringList {"search-0", "search-1", "search-2"}));
    QCOMPARE(Settings::instance()->value(savedKey(2)).value<Description>().name, QStringLiteral("Search 3"));
}

// A stored string or number is not skipped. It keeps its place in the list as a search without a
// name, so two such values give two items.
void TestSearchPage::savedValueNoDescription()
{
    Settings::instance()->setValue(savedKey(0), QStringLiteral("not a search"));
    Settings::instance()->setValue(savedKey(1), 42);
    auto page = makePage();
    const QList<SearchItem *> loaded = items(page.get());
    QCOMPARE(loaded.size(), 2);
    for (SearchItem *item : loaded) {
        QCOMPARE(item->name(), QString());
        // A search without filters still shows one row, so there is something to fill in.
        QCOMPARE(item->findChildren<SearchFieldWidget *>().size(), 1);
    }
}

// The current item is the one removed, and its neighbour becomes current: of three with the third
// current, the second follows. The keys are rewritten from 0 each time, and removing the last
// search leaves the group empty.
void TestSearchPage::removeCurrent()
{
    for (int i = 0; i < 3; ++i)
        Settings::instance()->setValue(savedKey(i), QVariant::fromValue(named(QStringLiteral("Search %1").arg(i + 1))));
    auto page = makePage();
    QWidget *remove = page->findChild<QWidget *>(QStringLiteral("remove_search_button"));
    QList<SearchItem *> now = items(page.get());
    emit now.last()->headerClicked();
    QVERIFY(now.last()->isCurrent());
    QVERIFY(!now.first()->isCurrent());
    QTest::mouseClick(remove, Qt::LeftButton);
    // Fetched again because the old list still holds the removed item's pointer. The count of 2
    // also requires that item to have left the page's children at once.
    now = items(page.get());
    QCOMPARE(now.size(), 2);
    QVERIFY(now.last()->isCurrent());
    QCOMPARE(now.last()->name(), QStringLiteral("Search 2"));
    QCOMPARE(savedNames(), (QStringList {"search-0", "search-1"}));
    QTest::mouseClick(remove, Qt::LeftButton);
    QTest::mouseClick(remove, Qt::LeftButton);
    QCOMPARE(items(page.get()).size(), 0);
    QCOMPARE(savedNames(), QStringList());
    // Nothing current: nothing to remove.
    QTest::mouseClick(remove, Qt::LeftButton);
    QCOMPARE(items(page.get()).size(), 0);
}

// Activating an item passes its search on if there is something to look for. The first item is
// brought to "Clipname contains" with no text and must stay silent; the second, with a rating
// above 3, emits exactly one search with its own name and filters.
void TestSearchPage::runItem()
{
    const Filter rating(SearchField(LOG_RATING), GREATER_THAN, 3);
    Settings::instance()->setValue(savedKey(0), QVariant::fromValue(named(QStringLiteral("Empty"))));
    Settings::instance()->setValue(savedKey(1), QVariant::fromValue(named(QStringLiteral("Rated"), {rating})));
    auto page = makePage();
    QSignalSpy search(page.get(), &SearchPage::search);
    const QList<SearchItem *> loaded = items(page.get());
    // The empty one's row has a value of its own (the first field's default date).
    loaded.first()
        ->findChild<QComboBox *>(QStringLiteral("field"))
        ->setCurrentIndex(
            loaded.first()->findChild<QComboBox *>(QStringLiteral("field"))->findText(QStringLiteral("Clipname")));
    // The match is picked by the enum value stored as the entry's data, so its label does not
    // matter here. It comes after the field, as the row is first switched away from its date.
    auto *match = loaded.first()->findChild<QComboBox *>(QStringLiteral("match"));
    match->setCurrentIndex(match->findData(int(CONTAINS)));
    emit loaded.first()->activated();
    QCOMPARE(search.count(), 0);
    emit loaded.last()->activated();
    QCOMPARE(search.count(), 1);
    QCOMPARE(search.first().first().value<Description>().search.filters, QList<Filter> {rating});
    QCOMPARE(search.first().first().value<Description>().name, QStringLiteral("Rated"));
}

void TestSearchPage::downOpensCompleter()
{
    auto page = makePage();
    runQuick(page.get(), QStringLiteral("alpha"));
    runQuick(page.get(), QStringLiteral("beta"));
    runQuick(page.get(), QStringLiteral("alpine"));
    page->show();
    page->activateWindow();
    // Keyboard focus goes to a widget in the active window, so this wait has to come before
    // setActive() and the check that the line has the focus.
    QVERIFY(QTest::qWaitForWindowActive(page.get()));
    QLineEdit *line = quickLine(page.get());
    page->setActive(true);
    QTRY_VERIFY(line->hasFocus());

    line->clear();
    QTest::keyClick(line, Qt::Key_Down);
    QCompleter *completer = line->completer();
    QVERIFY(completer);
    QTRY_VERIFY(completer->popup()->isVisible());
    QCOMPARE(completer->popup()->model()->rowCount(), 3);
    // Closed again so that the next visibility check can be met by the second key press alone.
    completer->popup()->hide();

    // With an empty line the popup offered the whole history of three. Now "al" matches "alpha"
    // and "alpine" but not "beta", which leaves two.
    line->setText(QStringLiteral("al"));
    QTest::keyClick(line, Qt::Key_Down);
    QTRY_VERIFY(completer->popup()->isVisible());
    QCOMPARE(completer->completionCount(), 2);
    // The key is taken: the text stays.
    QCOMPARE(line->text(), QStringLiteral("al"));
}

// Ctrl+F in the quick-search line replaces the whole text with today's date, written as eight
// digits with month and day padded. The line starts with other text to show that the date is not
// added to it.
void TestSearchPage::todayShortcut()
{
    auto page = makePage();
    page->show();
    page->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(page.get()));
    QLineEdit *line = quickLine(page.get());
    line->setFocus();
    QTRY_VERIFY(line->hasFocus());
    line->setText(QStringLiteral("something"));
    QTest::keyClick(line, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(line->text(), QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
}

void TestSearchPage::accessibleNames()
{
    auto page = makePage();
    for (QLineEdit *edit : page->findChildren<QLineEdit *>()) {
        // Combo boxes' own line edits are named through their box.
        if (qobject_cast<QComboBox *>(edit->parentWidget()) || qobject_cast<QAbstractSpinBox *>(edit->parentWidget()))
            continue;
        // The search through children is recursive, so the editors inside the search items are
        // covered too. The object name in the message tells which widget lacks its name.
        QVERIFY2(!edit->accessibleName().isEmpty(), qPrintable(edit->objectName()));
    }
    // The boxes whose inner line edits were passed over above are checked here and in the next
    // loop.
    for (QComboBox *box : page->findChildren<QComboBox *>())
        QVERIFY2(!box->accessibleName().isEmpty(), qPrintable(box->objectName()));
    for (QAbstractSpinBox *box : page->findChildren<QAbstractSpinBox *>())
        QVERIFY2(!box->accessibleName().isEmpty(), qPrintable(box->objectName()));
}

void TestSearchPage::mediaSpacesReachTheRows()
{
    auto page = makePage();
    // The first page queued the fetch; its list reaches the rows of every search, sorted.
    QTRY_VERIFY(!items(page.get()).isEmpty());
    SearchItem *item = items(page.get()).first();
    // A function and not a stored list, so that a row added later is included on the next call.
    const auto rows = [item] { return item->findChildren<SearchFieldWidget *>(); };
    // The call is repeated until the list has arrived. "Archive" must be missing, since ada is not
    // a member of it.
    QTRY_COMPARE(offeredSpaces(rows().first()), (QStringList {"News", "Sport"}));
    // A row added later gets them too.
    emit rows().first()->addClicked();
    // Compared without waiting: the new row is there when the signal returns, and it is given the
    // known list instead of waiting for another fetch.
    QCOMPARE(rows().size(), 2);
    for (SearchFieldWidget *row : rows())
        QCOMPARE(offeredSpaces(row), (QStringList {"News", "Sport"}));
}

QTEST_MAIN(TestSearchPage)
#include "tst_searchpage.moc"
