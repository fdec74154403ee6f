/*
 * Checks the search trees built from quick search text, a media space or a project folder, and how
 * adaptSearch() limits an existing tree to media spaces. In a quick search the root holds one
 * child per term, and the child holds one filter per field to look in, so the tests walk the
 * children and compare field names, match kinds and values. The adapt tests build a tree with
 * node(), wrap it with described(), call the method and compare the resulting tree or its last
 * child. Most cases are rows in data tables, which the small helpers and field sets keep short.
 */
#include "records/mediaspaces/MediaSpaceData.h"
#include "records/metadata/CustomMetaDataConfigurationData.h"
#include "records/searchdescription/SearchBuilders.h"

#include <QSet>
#include <QtTest>

namespace {

// The column name given here is the key that comes back as customField in the filters, and so
// appears in the names made by fieldName().
Qorm::CustomMetaDataFieldData templateField(
    const QString &key, QVariant::Type type, Qorm::CustomMetaDataFieldData::Extends extends)
{
    Qorm::CustomMetaDataFieldData field;
    field.setDatabaseColumnName(key);
    field.setType(type);
    field.setExtends(extends);
    return field;
}

// Two text fields that quick search looks in, and three it must leave alone.
Qorm::CustomMetaDataConfigurationData metadataTemplate()
{
    Qorm::CustomMetaDataConfigurationData made;
    // asset_count shares its group with asset_note but is an Int, and marker_note is text but
    // belongs to markers. Neither may turn up in an expected field list, which tests the choice by
    // type and by group separately.
    made.setFields({templateField("log_note", QVariant::String, Qorm::CustomMetaDataFieldData::Logs),
        templateField("asset_count", QVariant::Int, Qorm::CustomMetaDataFieldData::Assets),
        templateField("asset_note", QVariant::String, Qorm::CustomMetaDataFieldData::Assets),
        templateField("marker_note", QVariant::String, Qorm::CustomMetaDataFieldData::Markers)});
    return made;
}

// A filter's field as "FIELD" or "custom:GROUP:key", so a row can list what a node looks in.
QString fieldName(const Search::Filter &filter)
{
    // The type name is appended as a last part, so log_note becomes
    // "custom:SEARCH_LOGS:log_note:QString". A filter made with the wrong group or type then fails
    // the plain comparison of names.
    const Search::SearchField field = filter.field();
    if (field.isCustom())
        return QStringLiteral("custom:%1:%2:%3")
            .arg(Search::groupAsString(field.group), field.customField, QVariant::typeToName(field.type));
    return Search::fieldAsString(field.fixedField);
}

// Order counts in these four sets, since the names are compared as lists. Rows join them in the
// order the builder adds filters: comments, sequences, clips, logs.
const QStringList commentSet {"COMMENTS", "custom:SEARCH_ASSETS:asset_note:QString"};
const QStringList sequenceSet {"SEQUENCE_NAME", "SEQUENCE_ENTRY_NAME", "SEQUENCE_ENTRY_COMMENTS"};
const QStringList clipSet {"FILENAME", "DIR", "CLIPNAME", "PROJECT", "TAPE", "SCENE", "TAKE"};
const QStringList logSet {"LOG_COMMENT", "LOG_NAME", "custom:SEARCH_LOGS:log_note:QString"};

// Children may be omitted, which makes a leaf: a node holding filters only.
Search::SearchNode node(
    Search::Rule rule, const QList<Search::Filter> &filters, const QList<Search::SearchNode> &children = {})
{
    Search::SearchNode made;
    made.rule = rule;
    made.filters = filters;
    made.children = children;
    return made;
}

// The first two filters stand for ordinary conditions. spaceName is on a media space field, so its
// presence in a tree is what makes needsMediaSpaceAdapt() return false.
const Search::Filter clipName(Search::CLIPNAME, Search::CONTAINS, QStringLiteral("A001"));
const Search::Filter tape(Search::TAPE, Search::EQUAL_TO, QStringLiteral("T1"));
const Search::Filter spaceName(Search::MEDIA_SPACES_NAMES, Search::EQUAL_TO, QStringLiteral("Edit"));

// Sets the tree alone; the other members keep their defaults.
Search::Description described(const Search::SearchNode &root)
{
    Search::Description description;
    description.search = root;
    return description;
}

} // namespace

class TestSearchBuilders : public QObject
{
    Q_OBJECT

private slots:
    void quickSearch_data();
    void quickSearch();
    void quickSearchFilterFields();
    void badQuickSearchText_data();
    void badQuickSearchText();
    void mediaSpaceSearch();
    void projectFolderSearch();
    void needsMediaSpaceAdapt_data();
    void needsMediaSpaceAdapt();
    void adaptSearch_data();
    void adaptSearch();
    void adaptSearchFilters_data();
    void adaptSearchFilters();
};

// Enums are passed as int. The values and matches columns run in parallel, one entry per term,
// while the fields column applies to each term of the row.
void TestSearchBuilders::quickSearch_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("groups");
    QTest::addColumn<int>("rule");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QList<int>>("matches");
    QTest::addColumn<QStringList>("fields");

    const QList<int> contains {Search::CONTAINS};
    // Without a tag the term is looked for in all four sets.
    QTest::newRow("plain word") << "cat" << int(Search::SEARCH_ALL_FIELDS) << int(Search::MATCH_ALL)
                                << QStringList {"cat"} << contains << commentSet + sequenceSet + clipSet + logSet;
    QTest::newRow("#clip") << "#clip cat" << int(Search::SEARCH_CLIPS) << int(Search::MATCH_ALL) << QStringList {"cat"}
                           << contains << commentSet + clipSet;
    // Searching logs leaves out commentSet too, so neither COMMENTS nor asset_note is expected
    // here.
    QTest::newRow("#subclip") << "#subclip cat" << int(Search::SEARCH_LOGS) << int(Search::MATCH_ALL)
                              << QStringList {"cat"} << contains << logSet;
    QTest::newRow("#sequences") << "#sequences cat" << int(Search::SEARCH_SEQUENCES) << int(Search::MATCH_ALL)
                                << QStringList {"cat"} << contains << commentSet + sequenceSet;
    QTest::newRow("#images") << "#images cat" << int(Search::SEARCH_IMAGES) << int(Search::MATCH_ALL)
                             << QStringList {"cat"} << contains << commentSet + clipSet;
    // The template's marker field is not searched, so both terms give children without filters.
    // The description still has to be valid, because validity is expected whenever there are
    // terms.
    QTest::newRow("#marker with two words")
        << "#marker cat dog" << int(Search::SEARCH_MARKERS) << int(Search::MATCH_ALL) << QStringList {"cat", "dog"}
        << QList<int> {Search::CONTAINS, Search::CONTAINS} << QStringList();
    // This row and the next differ only in the order of the tags: the winner depends on a fixed
    // precedence, not on which tag was typed first. The losing tag must not be left behind as a
    // search term.
    QTest::newRow("#clip decides over #marker, before it")
        << "#clip cat #marker" << int(Search::SEARCH_CLIPS) << int(Search::MATCH_ALL) << QStringList {"cat"} << contains
        << commentSet + clipSet;
    QTest::newRow("#clip decides over #marker, after it")
        << "#marker cat #clip" << int(Search::SEARCH_CLIPS) << int(Search::MATCH_ALL) << QStringList {"cat"} << contains
        << commentSet + clipSet;
    QTest::newRow("#images decides over every other tag")
        << "#images #sequences #subclip #clip #marker cat" << int(Search::SEARCH_IMAGES) << int(Search::MATCH_ALL)
        << QStringList {"cat"} << contains << commentSet + clipSet;
    // Tags are cut out wherever they occur, not just as whole words: "#clipboard" loses "#clip"
    // and searches clips for "board".
    QTest::newRow("tag inside a word") << "#clipboard" << int(Search::SEARCH_CLIPS) << int(Search::MATCH_ALL)
                                       << QStringList {"board"} << contains << commentSet + clipSet;
    // Tags are case sensitive, so "#CLIP" stays in the text as a term and the search covers all
    // fields.
    QTest::newRow("tag in capitals is a word")
        << "#CLIP" << int(Search::SEARCH_ALL_FIELDS) << int(Search::MATCH_ALL) << QStringList {"#CLIP"} << contains
        << commentSet + sequenceSet + clipSet + logSet;
    // Removing "#clip" first must not damage "#subclip": the characters "clip" follow "sub" there,
    // not the "#".
    QTest::newRow("#subclip holds no #clip") << "#subclip cat" << int(Search::SEARCH_LOGS) << int(Search::MATCH_ALL)
                                             << QStringList {"cat"} << contains << logSet;
    // OR is an operator and yields no term of its own; it changes the root's rule to MATCH_ANY, so
    // either word is enough.
    QTest::newRow("or") << "#clip cat OR dog" << int(Search::SEARCH_CLIPS) << int(Search::MATCH_ANY)
                        << QStringList {"cat", "dog"} << QList<int> {Search::CONTAINS, Search::CONTAINS}
                        << commentSet + clipSet;
    // The marks choose the match and are stripped from the value: "cat*" becomes BEGINS_WITH "cat"
    // and "=dog" becomes EQUAL_TO "dog".
    QTest::newRow("prefix and exact") << "#clip cat* =dog" << int(Search::SEARCH_CLIPS) << int(Search::MATCH_ALL)
                                      << QStringList {"cat", "dog"}
                                      << QList<int> {Search::BEGINS_WITH, Search::EQUAL_TO} << commentSet + clipSet;
    QTest::newRow("quoted phrase") << "#clip \"red car\"" << int(Search::SEARCH_CLIPS) << int(Search::MATCH_ALL)
                                   << QStringList {"red car"} << contains << commentSet + clipSet;
    // Quotes around one word ask for a whole word match, whereas the phrase in the row above keeps
    // CONTAINS and its inner space.
    QTest::newRow("quoted word") << "#clip \"car\"" << int(Search::SEARCH_CLIPS) << int(Search::MATCH_ALL)
                                 << QStringList {"car"} << QList<int> {Search::CONTAINS_WORD} << commentSet + clipSet;
    // The tag still sets the groups, but with no term there are no children and the description is
    // not valid.
    QTest::newRow("#images alone") << "#images" << int(Search::SEARCH_IMAGES) << int(Search::MATCH_ALL) << QStringList()
                                   << QList<int>() << QStringList();
}

void TestSearchBuilders::quickSearch()
{
    QFETCH(QString, text);
    QFETCH(int, groups);
    QFETCH(int, rule);
    QFETCH(QStringList, values);
    QFETCH(QList<int>, matches);
    QFETCH(QStringList, fields);

    const Search::Description description = Search::buildQuickSearch(text, metadataTemplate());
    QCOMPARE(int(description.groups), groups);
    QCOMPARE(int(description.search.rule), rule);
    // The root has no filters of its own. Its rule joins the terms, while MATCH_ANY inside a child
    // lets one term be found in any of its fields.
    QVERIFY(description.search.filters.isEmpty());
    QCOMPARE(description.search.children.size(), values.size());
    QCOMPARE(description.isValid(), !values.isEmpty());
    for (int i = 0; i < values.size(); ++i) {
        const Search::SearchNode &child = description.search.children.at(i);
        QCOMPARE(int(child.rule), int(Search::MATCH_ANY));
        QVERIFY(child.children.isEmpty());
        QStringList names;
        for (const Search::Filter &filter : child.filters) {
            names.append(fieldName(filter));
            QCOMPARE(int(filter.match()), matches.at(i));
            // The value must be stored as a string, whatever the typed text looks like.
            QCOMPARE(filter.search().userType(), int(QMetaType::QString));
            QCOMPARE(filter.search().toString(), values.at(i));
        }
        // Comparing ordered lists also catches a field that was added twice.
        QCOMPARE(names, fields);
    }
    QVERIFY(description.name.isEmpty());
    QVERIFY(description.user.isEmpty());
    QVERIFY(description.searchID.isNull());
    QVERIFY(!description.resolveProjectEntries);
    QVERIFY(!description.uniqueProjectAssets);
}

// Built-in fields carry the vocabulary's group and type; a template without text fields adds none.
void TestSearchBuilders::quickSearchFilterFields()
{
    // A default template has no fields, so only built-in ones may appear.
    const Search::Description description = Search::buildQuickSearch("cat", Qorm::CustomMetaDataConfigurationData());
    QCOMPARE(description.search.children.size(), 1);
    QHash<QString, int> groups;
    for (const Search::Filter &filter : description.search.children.first().filters) {
        QVERIFY(!filter.field().isCustom());
        QCOMPARE(int(filter.field().type), int(QVariant::String));
        groups.insert(fieldName(filter), filter.field().group);
    }
    // 1 for COMMENTS, 3 sequence fields, 7 clip fields and 2 log fields make 13. The hash is keyed
    // by name, so a repeated field would not raise the count.
    QCOMPARE(groups.size(), 1 + sequenceSet.size() + clipSet.size() + 2);
    QCOMPARE(groups.value("COMMENTS"), int(Search::SEARCH_ASSETS));
    QCOMPARE(groups.value("SEQUENCE_ENTRY_NAME"), int(Search::SEARCH_SEQUENCES));
    QCOMPARE(groups.value("TAPE"), int(Search::SEARCH_FILES));
    QCOMPARE(groups.value("LOG_NAME"), int(Search::SEARCH_LOGS));
}

// What a user can type that holds nothing to look for gives a search that is not valid, so the
// search thread never runs it; nothing here may crash.
void TestSearchBuilders::badQuickSearchText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("values");

    QTest::newRow("only tags") << "#clip #marker #images" << QStringList();
    // No white space separates the tags here, yet nothing of them may remain as a term.
    QTest::newRow("only tags, glued") << "#clip#marker#subclip" << QStringList();
    QTest::newRow("white space") << " \t \n " << QStringList();
    QTest::newRow("a lone quote") << "\"" << QStringList();
    QTest::newRow("a lone star") << "#clip *" << QStringList();
    QTest::newRow("a lone equals sign") << "=" << QStringList();
    // Empty quotes, a star and an equals sign without text each leave an empty value, and OR is no
    // term either, so no child is made.
    QTest::newRow("empty quotes and a star") << "\"\" * OR =" << QStringList();
    // A quote without a partner stays in the value, and the rest of the text, spaces included,
    // belongs to that one term: "red car" is not split.
    QTest::newRow("unbalanced quote") << "cat \"red car" << QStringList {"cat", "\"red car"};
    QTest::newRow("unbalanced quote at the end") << "cat dog\"" << QStringList {"cat", "dog\""};
    // Control characters are kept as ordinary text; only the space between the two parts separates
    // terms.
    QTest::newRow("control characters") << QString::fromUtf8("a\x01\x02 \x1b[0m")
                                        << QStringList {"a\x01\x02", "\x1b[0m"};
    QTest::newRow("10000 characters") << QString(10000, QLatin1Char('x')) << QStringList {QString(10000, 'x')};
    // These pair up into 5000 empty quotations, none of which may become a term.
    QTest::newRow("10000 quotes") << QString(10000, QLatin1Char('"')) << QStringList();
    // Equal words are not merged: 5000 repeats must give 5000 children, and the trailing space
    // must not add an empty one.
    QTest::newRow("5000 words") << QStringLiteral("ab ").repeated(5000)
                                << QStringList(QVector<QString>(5000, QStringLiteral("ab")).toList());
}

void TestSearchBuilders::badQuickSearchText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, values);
    const Search::Description description = Search::buildQuickSearch(text, metadataTemplate());
    QCOMPARE(description.isValid(), !values.isEmpty());
    QStringList found;
    for (const Search::SearchNode &child : description.search.children) {
        // Has to come before first(), which needs a list that is not empty.
        QVERIFY(!child.filters.isEmpty());
        found.append(child.filters.first().search().toString());
    }
    QCOMPARE(found, values);
}

void TestSearchBuilders::mediaSpaceSearch()
{
    Qorm::MediaSpaceData mediaSpace;
    // A random UUID will do, because the expected filter is built from the same variable.
    const QUuid uuid = QUuid::createUuid();
    mediaSpace.setMediaSpaceUUID(uuid);
    const Search::Description description = Search::buildMediaSpaceSearch(mediaSpace);
    // The UUID is searched for as text with braces, inside a list of one, which is the form the
    // QStringList overload of adaptSearch() stores as well.
    QCOMPARE(description.search,
        node(Search::MATCH_ALL,
            {Search::Filter(Search::MEDIA_SPACES_UUIDS, Search::EQUAL_TO, QStringList {uuid.toString()})}));
    QCOMPARE(int(description.groups), int(Search::SEARCH_ALL_FIELDS));
}

void TestSearchBuilders::projectFolderSearch()
{
    const Search::Description description = Search::buildProjectFolderSearch(12, 34);
    QCOMPARE(description.search,
        node(Search::MATCH_ALL,
            {Search::Filter(Search::PROJECT_ID, Search::EQUAL_TO, 12),
                Search::Filter(Search::PROJECT_FOLDER_ID, Search::EQUAL_TO, 34)}));
    // QVariant equality can convert between types, so a number stored as text might pass the
    // comparison above. The stored type is therefore checked by itself.
    QCOMPARE(description.search.filters.at(0).search().userType(), int(QMetaType::Int));
    QCOMPARE(description.search.filters.at(1).search().userType(), int(QMetaType::Int));
    QCOMPARE(int(description.groups), int(Search::SEARCH_ALL_FIELDS));
}

void TestSearchBuilders::needsMediaSpaceAdapt_data()
{
    QTest::addColumn<Search::SearchNode>("root");
    QTest::addColumn<bool>("needs");

    const Search::Filter ids(Search::MEDIA_SPACES_IDS, Search::EQUAL_TO, QVariantList {3});
    const Search::Filter uuids(Search::MEDIA_SPACES_UUIDS, Search::EQUAL_TO, QStringList {"{x}"});
    // An empty tree names no media space, so it too needs adapting.
    QTest::newRow("empty") << Search::SearchNode() << true;
    QTest::newRow("no media space") << node(Search::MATCH_ALL, {clipName, tape}) << true;
    QTest::newRow("name on the root") << node(Search::MATCH_ALL, {clipName, spaceName}) << false;
    QTest::newRow("uuids in a child") << node(Search::MATCH_ALL, {}, {node(Search::MATCH_ANY, {uuids})}) << false;
    // The ids filter sits three nodes below the root, under a node that has no filters itself, so
    // the lookup must go down through the whole tree.
    QTest::newRow("ids three levels deep") << node(Search::MATCH_ALL, {clipName},
        {node(Search::MATCH_ALL, {tape}, {node(Search::MATCH_ANY, {}, {node(Search::MATCH_ALL, {ids})})})})
                                           << false;
    // The first child holds only a tape filter; the lookup must go on to its sibling.
    QTest::newRow("second child") << node(
        Search::MATCH_ALL, {}, {node(Search::MATCH_ANY, {tape}), node(Search::MATCH_ANY, {spaceName})})
                                  << false;
    // What counts is the built-in field, not the text: a custom field whose key reads
    // "MEDIA_SPACES_NAMES" is no media space restriction.
    QTest::newRow("custom field of that name") << node(Search::MATCH_ALL,
        {Search::Filter(
            Search::SearchField(Search::SEARCH_FILES, QStringLiteral("MEDIA_SPACES_NAMES"), QVariant::String),
            Search::EQUAL_TO, QStringLiteral("Edit"))})
                                               << true;
}

void TestSearchBuilders::needsMediaSpaceAdapt()
{
    QFETCH(Search::SearchNode, root);
    QFETCH(bool, needs);
    QCOMPARE(described(root).needsMediaSpaceAdapt(), needs);
}

void TestSearchBuilders::adaptSearch_data()
{
    QTest::addColumn<Search::SearchNode>("root");
    QTest::addColumn<Search::SearchNode>("adapted");

    // The restriction expected as the second child of an adapted root, next to whatever is kept of
    // the original search.
    const Search::SearchNode spaces = node(Search::MATCH_ANY, {spaceName});
    const Search::SearchNode leaf = node(Search::MATCH_ANY, {clipName});
    // A root without filters and with a single leaf adds nothing to that leaf, so it is dropped
    // and the leaf moves directly under the new root.
    QTest::newRow("one leaf child: the leaf alone is kept")
        << node(Search::MATCH_ANY, {}, {leaf}) << node(Search::MATCH_ALL, {}, {leaf, spaces});
    // The new root is MATCH_ALL, so the restriction always applies. The old MATCH_ANY has to
    // survive one level down; with the restriction placed beside the two leaves under it, a hit in
    // the media space alone would be enough.
    QTest::newRow("two children: the whole root is kept") << node(Search::MATCH_ANY, {},
        {leaf, leaf}) << node(Search::MATCH_ALL, {}, {node(Search::MATCH_ANY, {}, {leaf, leaf}), spaces});
    // Here the root has a tape filter of its own, so keeping only the leaf would lose a condition.
    QTest::newRow("filters and one leaf child: nothing of the root is dropped") << node(Search::MATCH_ANY, {tape},
        {leaf}) << node(Search::MATCH_ALL, {}, {node(Search::MATCH_ANY, {tape}, {leaf}), spaces});
    QTest::newRow("filters only") << node(Search::MATCH_ALL, {tape, clipName})
                                  << node(Search::MATCH_ALL, {}, {node(Search::MATCH_ALL, {tape, clipName}), spaces});
    // The shortcut for a single child applies to leaves only; this child has a child itself, so
    // the root is wrapped whole.
    QTest::newRow("one child that is no leaf")
        << node(Search::MATCH_ALL, {}, {node(Search::MATCH_ANY, {}, {leaf})})
        << node(Search::MATCH_ALL, {}, {node(Search::MATCH_ALL, {}, {node(Search::MATCH_ANY, {}, {leaf})}), spaces});
    // The empty root is kept as an empty first child, so the adapted tree has two children here as
    // well.
    QTest::newRow("empty") << Search::SearchNode()
                           << node(Search::MATCH_ALL, {}, {node(Search::MATCH_ALL, {}), spaces});
    // The space is named in a child, not on the root, and that already stops the change: even the
    // MATCH_ANY rule stays.
    const Search::SearchNode named = node(Search::MATCH_ANY, {tape}, {node(Search::MATCH_ALL, {spaceName})});
    QTest::newRow("already names a media space") << named << named;
}

void TestSearchBuilders::adaptSearch()
{
    QFETCH(Search::SearchNode, root);
    QFETCH(Search::SearchNode, adapted);
    Search::Description description = described(root);
    // Name and groups get values of their own to show that adaptSearch() changes the tree and
    // nothing else in the description.
    description.name = QStringLiteral("mine");
    description.groups = Search::SEARCH_CLIPS;
    description.adaptSearch(QStringLiteral("Edit"));
    QCOMPARE(description.search, adapted);
    QCOMPARE(description.search.rule, adapted.rule);
    QCOMPARE(description.name, QStringLiteral("mine"));
    QCOMPARE(int(description.groups), int(Search::SEARCH_CLIPS));
}

// The filter each overload makes; the field is the fixed one alone (group SEARCH_FILES, String).
void TestSearchBuilders::adaptSearchFilters_data()
{
    // The number selects the case in the switch of adaptSearchFilters(), so a row and its case
    // have to be changed together.
    QTest::addColumn<int>("overload");
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("match");
    QTest::addColumn<QVariant>("value");

    // The same two literals are passed to adaptSearch() in case 2, and the expected texts must
    // keep their order.
    const QUuid first("{5c2e4b9e-2a3f-4d1e-9c61-0e6d2b0a8f11}");
    const QUuid second("{0b7d8a6c-9e1f-4a2b-8c3d-4e5f6a7b8c9d}");
    // A name is stored as a plain string; the uuid and id overloads store lists.
    QTest::newRow("name") << 0 << int(Search::MEDIA_SPACES_NAMES) << int(Search::EQUAL_TO) << QVariant("Edit");
    QTest::newRow("uuid texts") << 1 << int(Search::MEDIA_SPACES_UUIDS) << int(Search::EQUAL_TO)
                                << QVariant(QStringList {"a", "b"});
    QTest::newRow("uuids") << 2 << int(Search::MEDIA_SPACES_UUIDS) << int(Search::EQUAL_TO)
                           << QVariant(QStringList {first.toString(), second.toString()});
    // The number of ids decides the match: one id gives EQUAL_TO, two give CONTAINS, and the value
    // is a list either way.
    QTest::newRow("one id") << 3 << int(Search::MEDIA_SPACES_IDS) << int(Search::EQUAL_TO)
                            << QVariant(QVariantList {7});
    QTest::newRow("two ids") << 4 << int(Search::MEDIA_SPACES_IDS) << int(Search::CONTAINS)
                             << QVariant(QVariantList {7, 8});
    // An empty id list still adds a restriction, with CONTAINS and an empty value; the search is
    // not left unrestricted.
    QTest::newRow("no ids") << 5 << int(Search::MEDIA_SPACES_IDS) << int(Search::CONTAINS) << QVariant(QVariantList());
}

void TestSearchBuilders::adaptSearchFilters()
{
    QFETCH(int, overload);
    QFETCH(int, field);
    QFETCH(int, match);
    QFETCH(QVariant, value);

    // A root with filters is wrapped whole, which gives two children: the old root first and the
    // restriction last. The checks after the switch rely on that order.
    Search::Description description = described(node(Search::MATCH_ALL, {tape, clipName}));
    switch (overload) {
    case 0:
        description.adaptSearch(QStringLiteral("Edit"));
        break;
    case 1:
        description.adaptSearch(QStringList {"a", "b"});
        break;
    case 2:
        description.adaptSearch(QList<QUuid> {
            QUuid("{5c2e4b9e-2a3f-4d1e-9c61-0e6d2b0a8f11}"), QUuid("{0b7d8a6c-9e1f-4a2b-8c3d-4e5f6a7b8c9d}")});
        break;
    case 3:
        description.adaptSearch(QList<int> {7});
        break;
    case 4:
        description.adaptSearch(QList<int> {7, 8});
        break;
    // Serves the "no ids" row, number 5. The explicit QList<int> type selects the id overload
    // although the list is empty.
    default:
        description.adaptSearch(QList<int>());
        break;
    }
    QCOMPARE(description.search.children.size(), 2);
    const Search::SearchNode spaces = description.search.children.last();
    QCOMPARE(int(spaces.rule), int(Search::MATCH_ANY));
    QCOMPARE(spaces.filters.size(), 1);
    const Search::Filter filter = spaces.filters.first();
    QCOMPARE(int(filter.field().fixedField), field);
    QCOMPARE(int(filter.field().group), int(Search::SEARCH_FILES));
    QCOMPARE(int(filter.field().type), int(QVariant::String));
    QCOMPARE(int(filter.match()), match);
    QCOMPARE(filter.search(), value);
    // Equal content is not enough: the list type must match as well, QStringList for UUIDs and
    // QVariantList for ids.
    QCOMPARE(filter.search().userType(), value.userType());
    // The filter just added must be recognised as a media space filter, since this is what turns
    // the two further calls below into no-ops.
    QVERIFY(!description.needsMediaSpaceAdapt());

    // A second restriction leaves the first in place.
    const Search::SearchNode once = description.search;
    // Both calls use another value, and for some rows another overload, than the first one did;
    // whichever kind of restriction is present, the tree must stay as it was.
    description.adaptSearch(QList<QUuid> {QUuid::createUuid()});
    description.adaptSearch(QList<int> {1});
    QCOMPARE(description.search, once);
}

// Quick search and tree building need no GUI, so a QCoreApplication is enough to run these tests.
QTEST_GUILESS_MAIN(TestSearchBuilders)
#include "tst_searchbuilders.moc"
