/*
 * Checks the value types that carry a search: a description wraps a tree of nodes, and a node
 * holds filters that pair a field with a match and a value. The cases build small trees by hand
 * and pin down what counts as valid, what equality looks at, how filters are picked out by field
 * and which tree a media space turns into. Cases share no state, so they can run in any order; the
 * two table-driven ones read their rows from the matching _data slot.
 */
#include "interchange/searchdescription/SearchDescription.h"
#include "records/mediaspaces/MediaSpaceData.h"

#include <QMetaType>
#include <QtTest>

namespace {

Search::Filter clipName(const QString &text)
{
    return Search::Filter(Search::CLIPNAME, Search::CONTAINS, text);
}

} // namespace

class TestSearchDescription : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void nodeKinds_data();
    void nodeKinds();
    void equalityIgnoresAllButTheTree();
    void filtersOfAField();
    void fieldIdentity_data();
    void fieldIdentity();
    void mediaSpaceSearch();
    void travelsInQueuedSignals();
};

void TestSearchDescription::defaults()
{
    const Search::Description description;
    QVERIFY(!description.isValid());
    // QCOMPARE needs both sides to have one type, which the casts to int guarantee.
    QCOMPARE(int(description.groups), int(Search::SEARCH_ALL_FIELDS));
    QVERIFY(description.name.isEmpty());
    QVERIFY(description.searchID.isNull());
    QCOMPARE(description.search.rule, Search::MATCH_ALL);
    QVERIFY(!description.resolveProjectEntries);
    QVERIFY(!description.uniqueProjectAssets);
    QCOMPARE(Search::Description(QStringLiteral("mine")).name, QStringLiteral("mine"));
    QVERIFY(!Search::Filter().isValid());
    QVERIFY(clipName(QStringLiteral("a")).isValid());
    QCOMPARE(Search::SearchField(Search::CAPTURED).type, Search::fieldType(Search::CAPTURED));
}

void TestSearchDescription::nodeKinds_data()
{
    QTest::addColumn<bool>("filter");
    QTest::addColumn<bool>("child");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("leaf");

    QTest::newRow("empty") << false << false << false << false;
    QTest::newRow("one filter") << true << false << true << true;
    QTest::newRow("one child") << false << true << true << false;
    // The children decide here: a filter that makes a node a leaf on its own no longer does so
    // once a child is present.
    QTest::newRow("both") << true << true << true << false;
}

void TestSearchDescription::nodeKinds()
{
    QFETCH(bool, filter);
    QFETCH(bool, child);
    QFETCH(bool, valid);
    QFETCH(bool, leaf);

    Search::SearchNode node;
    if (filter)
        node.filters.append(clipName(QStringLiteral("a")));
    // The appended child is itself empty and so invalid, yet the parent must count as valid:
    // validity is not followed down the tree.
    if (child)
        node.children.append(Search::SearchNode());
    QCOMPARE(node.isValid(), valid);
    QCOMPARE(node.isLeaf(), leaf);
    QCOMPARE(node.hasChildren(), child);
}

// Both trees hold the same single filter, while name, id, groups, user and a flag are set on one
// side. With a == b shown first, the later copies of b change one thing in the tree apiece, so an
// inequality can come from nothing else.
void TestSearchDescription::equalityIgnoresAllButTheTree()
{
    Search::Description a(QStringLiteral("one"));
    a.search.filters.append(clipName(QStringLiteral("x")));
    Search::Description b(QStringLiteral("two"));
    b.search.filters.append(clipName(QStringLiteral("x")));
    b.searchID = QUuid::createUuid();
    b.groups = Search::SEARCH_CLIPS;
    b.user = QStringLiteral("ada");
    b.resolveProjectEntries = true;
    QVERIFY(a == b);

    Search::Description otherValue = b;
    otherValue.search.filters.first() = clipName(QStringLiteral("y"));
    QVERIFY(a != otherValue);
    Search::Description otherRule = b;
    otherRule.search.rule = Search::MATCH_ANY;
    QVERIFY(a != otherRule);
    Search::Description otherChildren = b;
    otherChildren.search.children.append(Search::SearchNode());
    QVERIFY(a != otherChildren);
    Search::Description otherMatch = b;
    // Field and text stay the same; the match alone goes from CONTAINS to EQUAL_TO.
    otherMatch.search.filters.first() = Search::Filter(Search::CLIPNAME, Search::EQUAL_TO, QStringLiteral("x"));
    QVERIFY(a != otherMatch);
}

void TestSearchDescription::filtersOfAField()
{
    Search::SearchNode node;
    // The scene filter sits between the two clip name filters, so fieldFilters() has to skip it
    // and still return a before b.
    node.filters << clipName(QStringLiteral("a")) << Search::Filter(Search::SCENE, Search::EQUAL_TO, 3)
                 << clipName(QStringLiteral("b"));
    Search::SearchNode child;
    child.filters << Search::Filter(Search::TAKE, Search::EQUAL_TO, 1);
    node.children << child;

    QVERIFY(node.hasFilter(Search::CLIPNAME));
    QVERIFY(node.hasFilter(Search::SCENE));
    // The children are not looked into.
    QVERIFY(!node.hasFilter(Search::TAKE));
    QVERIFY(node.fieldFilters(Search::TAKE).isEmpty());
    const QList<Search::Filter> names = node.fieldFilters(Search::CLIPNAME);
    QCOMPARE(names.size(), 2);
    QCOMPARE(names.at(0).search().toString(), QStringLiteral("a"));
    QCOMPARE(names.at(1).search().toString(), QStringLiteral("b"));
}

void TestSearchDescription::fieldIdentity_data()
{
    QTest::addColumn<Search::SearchField>("other");
    QTest::addColumn<bool>("equal");

    // Compared with a plain CLIPNAME field: setting the name, the read-only flag and the id must
    // not break equality, whereas another group must.
    Search::SearchField named(Search::CLIPNAME);
    named.name = QStringLiteral("Clip name");
    named.readOnly = false;
    named.searchFieldID = 7;
    Search::SearchField grouped(Search::CLIPNAME);
    grouped.group = Search::SEARCH_CLIPS;
    Search::SearchField custom;
    custom.customField = QStringLiteral("scene_notes");

    QTest::newRow("same field, other name and id") << named << true;
    QTest::newRow("other group") << grouped << false;
    QTest::newRow("other fixed field") << Search::SearchField(Search::SCENE) << false;
    QTest::newRow("custom field") << custom << false;
}

void TestSearchDescription::fieldIdentity()
{
    QFETCH(Search::SearchField, other);
    QFETCH(bool, equal);
    QCOMPARE(Search::SearchField(Search::CLIPNAME) == other, equal);
}

void TestSearchDescription::mediaSpaceSearch()
{
    const QUuid uuid(QStringLiteral("{0c6f5e1d-9a4e-4a8b-b1f2-3c4d5e6f7a02}"));
    Qorm::MediaSpaceData space;
    space.setMediaSpaceUUID(uuid);
    const Search::Description description = Search::buildMediaSpaceSearch(space);
    QVERIFY(description.isValid());
    QCOMPARE(int(description.groups), int(Search::SEARCH_ALL_FIELDS));
    QCOMPARE(description.search.filters.size(), 1);
    QVERIFY(description.search.children.isEmpty());
    const Search::Filter filter = description.search.filters.first();
    QCOMPARE(filter.field().fixedField, Search::MEDIA_SPACES_UUIDS);
    QCOMPARE(filter.match(), Search::EQUAL_TO);
    // Read as a string list, the value has one entry, the uuid as QUuid::toString() writes it.
    QCOMPARE(filter.search().toStringList(), QStringList {uuid.toString()});
    // The comparison above would hold for whatever form toString() gave; this pins down the
    // leading brace.
    QVERIFY(filter.search().toStringList().first().startsWith(QLatin1Char('{')));
}

void TestSearchDescription::travelsInQueuedSignals()
{
    // A queued connection copies its arguments through the metatype system, so these names have to
    // be registered. QMetaType::type() answers UnknownType for a name that is not.
    QVERIFY(QMetaType::type("Search::Description") != QMetaType::UnknownType);
    QVERIFY(QMetaType::type("Search::SearchNode") != QMetaType::UnknownType);
    Search::Description description(QStringLiteral("queued"));
    description.search.filters.append(clipName(QStringLiteral("z")));
    const QVariant held = QVariant::fromValue(description);
    QCOMPARE(held.value<Search::Description>(), description);
    // Equality ignores the name, so the comparison above would not notice it being lost inside the
    // QVariant.
    QCOMPARE(held.value<Search::Description>().name, QStringLiteral("queued"));
}

QTEST_GUILESS_MAIN(TestSearchDescription)
#include "tst_searchdescription.moc"
