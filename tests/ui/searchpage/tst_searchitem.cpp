// A named search: its summary with one and more rows, the last row that stays, the row styles,
// the descriptions to run and to save, and a description whose fields are unknown.
#include "FixtureResources.h"
#include "MarkupNames.h"
#include "MessageCapture.h"
#include "StandInTemplates.h"

#include "ui/searchpage/SearchFieldWidget.h"
#include "ui/searchpage/SearchItem.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

using namespace Search;

// Drives a search item mostly by emitting its rows' signals directly, then checks the rows left,
// the summary and the two descriptions it gives out. Removed rows vanish only once their deferred
// deletion is delivered, so tests flush those events before counting.
class TestSearchItem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void summary_data();
    void summary();
    void lastRowStays();
    void rowStyles();
    void nameTrimmed();
    void descriptions();
    void noFilters();
    void unknownFields();
    void settingsButton();
    void mediaSpacesSorted();

private:
    // The null name matches any object name. Rows come in child order, which the tests use as top
    // to bottom, and a row awaiting deletion is still included.
    static QList<SearchFieldWidget *> rows(SearchItem &item)
    {
        return item.findChildren<SearchFieldWidget *>(QString(), Qt::FindChildrenRecursively);
    }
    // One style per row in the order of rows(); a row without the property gives an empty string.
    static QStringList styles(SearchItem &item)
    {
        QStringList result;
        for (SearchFieldWidget *row : rows(item))
            result << row->property("qorm-frame").toString();
        return result;
    }

    StandInTemplates::Service m_templates;
};

void TestSearchItem::initTestCase()
{
    FixtureResources::install();
    QVERIFY(m_templates.start());
}

void TestSearchItem::cleanupTestCase()
{
    m_templates.stop();
}

void TestSearchItem::summary_data()
{
    QTest::addColumn<QList<Search::Filter>>("filters");
    QTest::addColumn<int>("rule");
    QTest::addColumn<QString>("text");

    const Filter rating(SearchField(LOG_RATING), GREATER_THAN, 3);
    const Filter clip(SearchField(CLIPNAME), CONTAINS, QStringLiteral("beach"));
    // A single row is summarised alone, without the "Match all of:" line, since the rule makes no
    // difference to it.
    QTest::newRow("one row") << QList<Filter> {rating} << int(MATCH_ALL) << "Marker rating greater than 3";
    QTest::newRow("two rows, all") << QList<Filter> {rating, clip} << int(MATCH_ALL)
                                   << "Match all of:\nMarker rating greater than 3\nClipname contains beach";
    QTest::newRow("two rows, any") << QList<Filter> {rating, clip} << int(MATCH_ANY)
                                   << "Match any of:\nMarker rating greater than 3\nClipname contains beach";
    // What the user typed is quoted as written, never taken as markup.
    const QString typed = QStringLiteral("<b>beach</b><img src=\"data:image/svg+xml;base64,PHN2Zy8+\">");
    // The expected text holds the typed string unchanged, so description() must not escape it.
    // Showing it literally is the tool tips' job, checked separately in summary().
    QTest::newRow("markup typed") << QList<Filter> {rating, Filter(SearchField(CLIPNAME), CONTAINS, typed)}
                                  << int(MATCH_ALL)
                                  << "Match all of:\nMarker rating greater than 3\nClipname contains " + typed;
    QTest::newRow("markup typed, one row") << QList<Filter> {Filter(SearchField(CLIPNAME), CONTAINS, typed)}
                                           << int(MATCH_ALL) << "Clipname contains " + typed;
    // A row without a usable value says nothing, the match line stays.
    QTest::newRow("one row empty") << QList<Filter> {rating, Filter(SearchField(CLIPNAME), CONTAINS, QString())}
                                   << int(MATCH_ALL) << "Match all of:\nMarker rating greater than 3";
}

void TestSearchItem::summary()
{
    QFETCH(QList<Search::Filter>, filters);
    QFETCH(int, rule);
    QFETCH(QString, text);

    Description description(QStringLiteral("Beach"));
    description.search.filters = filters;
    description.search.rule = Search::Rule(rule);
    SearchItem item;
    item.setSearchDescription(description);
    // A new item already has one row, so this also shows that setting a description replaces it
    // rather than adding to it.
    QCOMPARE(rows(item).size(), filters.size());
    QCOMPARE(item.description(), text);
    // Qt tool tips turn into rich text when their content looks like markup, so typed tags must
    // reach the tool tip in a form that displays them literally.
    VERIFY_SHOWN_AS_WRITTEN(item.findChild<QWidget *>(QStringLiteral("header_frame"))->toolTip(), text);
    VERIFY_SHOWN_AS_WRITTEN(item.findChild<QWidget *>(QStringLiteral("search_name"))->toolTip(), text);
    QCOMPARE(item.searchDescription().search.rule, Search::Rule(rule));
}

void TestSearchItem::lastRowStays()
{
    SearchItem item;
    QCOMPARE(rows(item).size(), 1);
    QSignalSpy changed(&item, &SearchItem::changed);
    emit rows(item).first()->removeClicked();
    // Delivers pending deletions now, as no event loop runs here. Without it, a row wrongly
    // removed would still be found and the next check would pass.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(rows(item).size(), 1);
    // A refused removal is not a change, so nothing is reported.
    QCOMPARE(changed.count(), 0);

    emit rows(item).first()->addClicked();
    QCOMPARE(rows(item).size(), 2);
    QCOMPARE(changed.count(), 1);
    emit rows(item).last()->removeClicked();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(rows(item).size(), 1);
    // The spy counts on from the addition: one signal for the added row and one for the removed
    // row.
    QCOMPARE(changed.count(), 2);
}

void TestSearchItem::rowStyles()
{
    SearchItem item;
    // Two additions to the initial row make three, enough to see the styles alternate.
    emit rows(item).first()->addClicked();
    emit rows(item).first()->addClicked();
    QCOMPARE(styles(item), (QStringList {"search-even", "search-odd", "search-even"}));
    // Removing the top row leaves "search-odd" and "search-even", so the styles must be assigned
    // again by position for the first row to be even.
    emit rows(item).first()->removeClicked();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(styles(item), (QStringList {"search-even", "search-odd"}));
}

void TestSearchItem::nameTrimmed()
{
    SearchItem item;
    QSignalSpy changed(&item, &SearchItem::changed);
    auto *name = item.findChild<QLineEdit *>(QStringLiteral("search_name"));
    QVERIFY(!name->accessibleName().isEmpty());
    name->setText(QStringLiteral("  Beach shots "));
    // setText() does not emit editingFinished(), so the end of typing is signalled by hand. The
    // count of one shows that the text change alone reports nothing.
    emit name->editingFinished();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(item.name(), QStringLiteral("Beach shots"));
    QCOMPARE(item.searchDescriptionForSave().name, QStringLiteral("Beach shots"));
}

void TestSearchItem::descriptions()
{
    const Filter rating(SearchField(LOG_RATING), GREATER_THAN, 3);
    // "contains" with an empty text makes an invalid filter unless forced, so this row has nothing
    // to run.
    const Filter emptyClip(SearchField(CLIPNAME), CONTAINS, QString());
    Description description(QStringLiteral("Mixed"));
    // The empty row comes first, so the saved list must keep its place as well as its content.
    description.search.filters = {emptyClip, rating};
    SearchItem item;
    item.setSearchDescription(description);
    // The row without a value is not run, but is kept.
    QCOMPARE(item.searchDescription().search.filters, QList<Filter> {rating});
    QCOMPARE(item.searchDescriptionForSave().search.filters, (QList<Filter> {emptyClip, rating}));
    QCOMPARE(item.searchDescriptionForSave().name, QStringLiteral("Mixed"));
}

void TestSearchItem::noFilters()
{
    SearchItem item;
    // Starts from two rows, so that a description without filters has to bring the item down to
    // the single row that always stays.
    emit rows(item).first()->addClicked();
    QSignalSpy changed(&item, &SearchItem::changed);
    item.setSearchDescription(Description(QStringLiteral("Empty")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(rows(item).size(), 1);
    QCOMPARE(item.name(), QStringLiteral("Empty"));
    // With one row left, the summary must not start with a match line.
    QVERIFY(!item.description().startsWith(QStringLiteral("Match")));
}

// Saved fields that no longer exist show as one row on the first field, never a crash.
void TestSearchItem::unknownFields()
{
    Description description(QStringLiteral("Old"));
    description.search.filters
        = {Filter(SearchField(SEARCH_ASSETS, QStringLiteral("gone"), QVariant::String), CONTAINS, QStringLiteral("x"))};
    // A nested node is added too; it must not produce a further row.
    description.search.children << SearchNode();
    SearchItem item;
    item.setSearchDescription(description);
    QCOMPARE(rows(item).size(), 1);
    QCOMPARE(rows(item).first()->findChild<QComboBox *>(QStringLiteral("field"))->currentIndex(), 0);
    // The search to run uses the field that the row shows instead, not the one that was saved.
    QVERIFY(item.searchDescription().search.filters.first().field() != description.search.filters.first().field());
}

void TestSearchItem::settingsButton()
{
    SearchItem item;
    // isVisible() is true only when the parents are shown too, so the item has to be on screen for
    // these checks.
    item.show();
    QWidget *details = item.findChild<QWidget *>(QStringLiteral("details_frame"));
    QVERIFY(!details->isVisible());
    QSignalSpy header(&item, &SearchItem::headerClicked);
    QSignalSpy activated(&item, &SearchItem::activated);
    // The settings button opens the details and also counts as a click on the header.
    QTest::mouseClick(item.findChild<QWidget *>(QStringLiteral("settings_button")), Qt::LeftButton);
    QVERIFY(details->isVisible());
    QCOMPARE(header.count(), 1);
    QTest::mouseClick(item.findChild<QWidget *>(QStringLiteral("start_button")), Qt::LeftButton);
    QCOMPARE(activated.count(), 1);
    QTest::mouseDClick(item.findChild<QWidget *>(QStringLiteral("header_frame")), Qt::LeftButton);
    // The total of two covers both ways to start the search: the start button and a double click
    // on the header.
    QCOMPARE(activated.count(), 2);
    item.setCurrent(false);
    QVERIFY(!details->isVisible());
}

void TestSearchItem::mediaSpacesSorted()
{
    SearchItem item;
    item.setMediaSpaces({QStringLiteral("zeta"), QStringLiteral("Alpha"), QStringLiteral("beta")});
    // A row added after the names were set must receive them as well as the first one.
    emit rows(item).first()->addClicked();
    for (SearchFieldWidget *row : rows(item)) {
        // Selecting this field gives the row a line edit whose completer offers the media space
        // names.
        row->setFilter(Filter(SearchField(MEDIA_SPACES_NAMES), EQUAL_TO, QString()));
        auto *edit = row->findChild<QLineEdit *>();
        QVERIFY(edit && edit->completer());
        // The completer's source model is read, not its popup, because it holds all names whatever
        // has been typed.
        const QAbstractItemModel *model = edit->completer()->model();
        QStringList names;
        for (int i = 0; i < model->rowCount(); ++i)
            names << model->index(i, 0).data().toString();
        QCOMPARE(names, (QStringList {"Alpha", "beta", "zeta"}));
    }
}

QTEST_MAIN(TestSearchItem)
#include "tst_searchitem.moc"
