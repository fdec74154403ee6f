/*
 * Pins the behaviour of the `Search` value types: defaults, equality, queries on a node, and the
 * JSON, `QDataStream` and debug forms. The helpers at the top build one sample tree and
 * description and turn values into bytes and back, so the JSON and stream tests work on the same
 * data. Table tests take their rows from the slot of the same name ending in `_data`. Many tests
 * fill the target first, because reading replaces some members, keeps others and appends to one.
 * Equality of descriptions looks at the search tree alone, so names, ids, groups and options are
 * compared one by one wherever they matter.
 */
#include "GoldenJson.h"
#include "PinnedTimeZone.h"
#include "records/mediaspaces/MediaSpaceData.h"
#include "records/searchdescription/SearchDescription.h"
#include "util/json/JSON.h"

#include <QColor>
#include <QJsonDocument>
#include <QMetaType>
#include <QtTest>

namespace {

// The match is CONTAINS, so a test that needs a filter differing only in its match builds the
// EQUAL_TO one by hand.
Search::Filter clipName(const QString &text)
{
    return Search::Filter(Search::CLIPNAME, Search::CONTAINS, text);
}

// The expected JSON, written out as the service sees it.
QJsonValue json(const char *text)
{
    // Expects an object at the root. Broken text ends the whole run through `qFatal`, but a root
    // array parses and then comes back as an empty object, because `object()` gives that for
    // anything else.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text), &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("test JSON does not parse: %s", text);
    return document.object();
}

// A custom field is known by its group and its key; its fixed field stays NO_FIELD. The JSON form
// joins the key to a prefix, as in CUSTOM_scene_notes, while the stream holds the bare key.
Search::SearchField notesField()
{
    return Search::SearchField(Search::SEARCH_ASSETS, QStringLiteral("scene_notes"), QVariant::String);
}

// A tree with a bit of everything: filters, a child, a custom field, a rule.
Search::SearchNode sampleTree()
{
    Search::SearchNode child;
    // Not the default rule, so a reader that loses the child's rule gives MATCH_ALL and the
    // comparison fails.
    child.rule = Search::MATCH_ANY;
    child.filters << Search::Filter(notesField(), Search::CONTAINS, QStringLiteral("rain"))
                  << Search::Filter(Search::TAPE, Search::EQUAL_TO, QStringLiteral("T01"));
    Search::SearchNode root;
    // One text and one int value, so the JSON and stream tests see both kinds. This order is also
    // the order of the bytes spelled out in `streamRoundTrip`.
    root.filters << clipName(QStringLiteral("interview")) << Search::Filter(Search::PROJECT_ID, Search::EQUAL_TO, 12);
    root.children << child;
    return root;
}

// Name, id, groups, user and one option all differ from a fresh description, so a member that is
// dropped on the way shows. `uniqueProjectAssets` stays false here; tests that need it switch it
// on.
Search::Description sampleDescription()
{
    Search::Description description(QStringLiteral("Saved"));
    description.searchID = QUuid(QStringLiteral("{5a1c9e2b-1d3f-4e6a-8b7c-9d0e1f2a3b4c}"));
    description.search = sampleTree();
    description.groups = Search::SEARCH_CLIPS | Search::SEARCH_LOGS;
    description.user = QStringLiteral("ada");
    description.resolveProjectEntries = true;
    return description;
}

// The stream bytes of one filter, written field by field as saved searches hold them.
void writeFilterBytes(QDataStream &out, Search::Group group, Search::Field field, const QString &key,
    Search::Match match, const QVariant &search)
{
    // The casts set the width: each enum takes four bytes, whatever its underlying type. The enum
    // numbers are thus part of the saved format. For a fixed field the key is a null string; for a
    // custom field the fixed field is NO_FIELD and the key is filled.
    out << qint32(group) << qint32(field) << key << qint32(match) << search;
}

// Collects whatever `write` streams. Both the hand-written layouts and `writtenBytes` go through
// here, so the two can be compared byte for byte.
QByteArray descriptionBytes(const std::function<void(QDataStream &)> &write)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Must be set before the first write and be the same as in `readBytes`: Qt encodes some of its
    // types, variants among them, differently from one stream version to another.
    out.setVersion(QDataStream::Qt_5_15);
    write(out);
    return bytes;
}

// The target comes from the caller already filled, which lets a test see what reading leaves
// alone. The status is returned, not checked, since some tests expect a failure. Bytes left over
// at the end do not change it, so Ok does not mean that all the data was used.
template<typename T>
QDataStream::Status readBytes(const QByteArray &bytes, T &value)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_5_15);
    in >> value;
    return in.status();
}

// Uses the operator under test, whereas a layout spelled out by hand in `descriptionBytes` does
// not; comparing the two is what pins the format.
template<typename T>
QByteArray writtenBytes(const T &value)
{
    return descriptionBytes([&](QDataStream &out) { out << value; });
}

} // namespace

// Qt Test finds the tests through the meta-object, so a new test has to be a private slot. It runs
// them in the order they are declared here.
class TestSearchDescription : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    // A slot with the suffix `_data` only fills the table; the slot without it then runs once for
    // each row. Renaming one of a pair without the other cuts the link between them.
    void nodeKinds_data();
    void nodeKinds();
    void equalityIgnoresAllButTheTree();
    void filtersOfAField();
    void fieldIdentity_data();
    void fieldIdentity();
    void mediaSpaceSearch();
    void travelsInQueuedSignals();
    void defaultsOfAField_data();
    void defaultsOfAField();
    void fieldConstructors();
    void fieldAssignmentKeepsWhatTheUserSees();
    void searchType();
    void nodeQueries();
    void toJSON_data();
    void toJSON();
    void fieldFromJSON_data();
    void fieldFromJSON();
    void filterFromJSONConforms_data();
    void filterFromJSONConforms();
    void conformTo_data();
    void conformTo();
    void jsonRoundTrip_data();
    void jsonRoundTrip();
    void nodeFromJSONAppendsChildren();
    void descriptionFromJSON_data();
    void descriptionFromJSON();
    void filterListFromJSON();
    void streamRoundTrip();
    void streamedFilterTakesADefaultField();
    void streamFormat_data();
    void streamFormat();
    void streamErrors_data();
    void streamErrors();
    void streamsInVariants();
    void debugForms();
};

// A fresh description searches all groups but is not valid, as its tree holds neither a filter nor
// a child.
void TestSearchDescription::defaults()
{
    const Search::Description description;
    QVERIFY(!description.isValid());
    QCOMPARE(int(description.groups), int(Search::SEARCH_ALL_FIELDS));
    QVERIFY(description.name.isEmpty());
    QVERIFY(description.searchID.isNull());
    QCOMPARE(description.search.rule, Search::MATCH_ALL);
    QVERIFY(!description.resolveProjectEntries);
    QVERIFY(!description.uniqueProjectAssets);
    QCOMPARE(Search::Description(QStringLiteral("mine")).name, QStringLiteral("mine"));
    QVERIFY(!Search::Filter().isValid());
    QVERIFY(clipName(QStringLiteral("a")).isValid());
    // A search field of a date-time field searches by day.
    QCOMPARE(Search::SearchField(Search::CAPTURED).type, QVariant::Date);
    // The short constructor fills the group as well as the type from the field's defaults.
    QCOMPARE(Search::SearchField(Search::CAPTURED).group, Search::SEARCH_FILES);
}

// A node is valid with a filter or a child, and a leaf only with filters and no child. The empty
// node is therefore neither.
void TestSearchDescription::nodeKinds_data()
{
    QTest::addColumn<bool>("filter");
    QTest::addColumn<bool>("child");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("leaf");

    QTest::newRow("empty") << false << false << false << false;
    QTest::newRow("one filter") << true << false << true << true;
    QTest::newRow("one child") << false << true << true << false;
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
    // The child added is itself empty and so not valid, yet its parent counts as valid: validity
    // asks whether there is a child, not what is in it.
    if (child)
        node.children.append(Search::SearchNode());
    QCOMPARE(node.isValid(), valid);
    QCOMPARE(node.isLeaf(), leaf);
    QCOMPARE(node.hasChildren(), child);
}

// Since `==` sees only the tree, a `QCOMPARE` of two descriptions says nothing about name, id,
// groups, user or options. The round-trip tests below compare those on their own for this reason.
void TestSearchDescription::equalityIgnoresAllButTheTree()
{
    Search::Description a(QStringLiteral("one"));
    a.search.filters.append(clipName(QStringLiteral("x")));
    Search::Description b(QStringLiteral("two"));
    b.search.filters.append(clipName(QStringLiteral("x")));
    // A random id does no harm here, as the id takes no part in the comparison.
    b.searchID = QUuid::createUuid();
    b.groups = Search::SEARCH_CLIPS;
    b.user = QStringLiteral("ada");
    b.resolveProjectEntries = true;
    QVERIFY(a == b);

    // From here on each copy of `b` changes one thing in the tree: the value of a filter, the
    // rule, the children, and last the match. Each change alone has to make the descriptions
    // unequal.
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
    otherMatch.search.filters.first() = Search::Filter(Search::CLIPNAME, Search::EQUAL_TO, QStringLiteral("x"));
    QVERIFY(a != otherMatch);
}

// Both `hasFilter` and `fieldFilters` look at the node's own filters, and the second returns them
// in the order they are held.
void TestSearchDescription::filtersOfAField()
{
    Search::SearchNode node;
    // The SCENE filter stands between the two clip names, so the result has to skip it and still
    // give "a" before "b".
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

// Group and fixed field belong to a field's identity. Name, read-only flag and `searchFieldID` do
// not, so a field listed under another label still equals the plain one.
void TestSearchDescription::fieldIdentity_data()
{
    QTest::addColumn<Search::SearchField>("other");
    QTest::addColumn<bool>("equal");

    Search::SearchField named(Search::CLIPNAME);
    named.name = QStringLiteral("Clip name");
    named.readOnly = false;
    named.searchFieldID = 7;
    Search::SearchField grouped(Search::CLIPNAME);
    grouped.group = Search::SEARCH_CLIPS;
    // Built without a group or a fixed field, so it differs from CLIPNAME in more than its key.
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

// The helper gives a search over all groups with a single EQUAL_TO filter and no children.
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
    // The value is a list even for one id, and the id keeps the braces that `QUuid::toString`
    // writes by default. The description's own id is written to JSON without them, so the two
    // forms must not be mixed up.
    QCOMPARE(filter.search().toStringList(), QStringList {uuid.toString()});
    QVERIFY(filter.search().toStringList().first().startsWith(QLatin1Char('{')));
}

// A queued connection copies its arguments by their registered type, so both types have to be
// known to the meta-type system by name.
void TestSearchDescription::travelsInQueuedSignals()
{
    // These lookups have to come before `fromValue`, which registers the type itself and would
    // make them succeed in any case.
    QVERIFY(QMetaType::type("Search::Description") != QMetaType::UnknownType);
    QVERIFY(QMetaType::type("Search::SearchNode") != QMetaType::UnknownType);
    Search::Description description(QStringLiteral("queued"));
    description.search.filters.append(clipName(QStringLiteral("z")));
    const QVariant held = QVariant::fromValue(description);
    QCOMPARE(held.value<Search::Description>(), description);
    // Equality ignores the name, so this line is what shows that the variant carries more than the
    // tree.
    QCOMPARE(held.value<Search::Description>().name, QStringLiteral("queued"));
}

// The columns are ints, so rows can also hold numbers such as 500 and -3 that are cast to a field
// in the test.
void TestSearchDescription::defaultsOfAField_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("type");

    // The given group is SEARCH_CLIPS: where the field has no default group it stays.
    QTest::newRow("file name") << int(Search::FILENAME) << int(Search::SEARCH_FILES) << int(QVariant::String);
    QTest::newRow("comments") << int(Search::COMMENTS) << int(Search::SEARCH_ASSETS) << int(QVariant::String);
    QTest::newRow("created by day") << int(Search::CREATED) << int(Search::SEARCH_FILES) << int(QVariant::Date);
    QTest::newRow("created time") << int(Search::CREATED_TIME) << int(Search::SEARCH_FILES) << int(QVariant::DateTime);
    QTest::newRow("timecode as time") << int(Search::CLIP_START_TIME) << int(Search::SEARCH_FILES)
                                      << int(QVariant::Time);
    QTest::newRow("marker rating") << int(Search::LOG_RATING) << int(Search::SEARCH_LOGS) << int(QVariant::Int);
    QTest::newRow("marker colour") << int(Search::LOG_COLOR) << int(Search::SEARCH_LOGS) << int(QVariant::Color);
    QTest::newRow("old marker time") << int(Search::OLD_MARKER_TIME) << int(Search::SEARCH_SEQUENCES)
                                     << int(QVariant::Time);
    QTest::newRow("file size") << int(Search::FILE_SIZE) << int(Search::SEARCH_FILES) << int(QVariant::ULongLong);
    QTest::newRow("frame rate as text") << int(Search::FRAME_RATE) << int(Search::SEARCH_FILES)
                                        << int(QVariant::String);
    QTest::newRow("no default group") << int(Search::SCAN_TYPE) << int(Search::SEARCH_CLIPS) << int(QVariant::String);
    QTest::newRow("mime type") << int(Search::MIMETYPE) << int(Search::SEARCH_CLIPS) << int(QVariant::String);
    QTest::newRow("sequence marker") << int(Search::SEQUENCE_MARKER_APPROVED) << int(Search::SEARCH_SEQUENCE_MARKERS)
                                     << int(QVariant::Bool);
    QTest::newRow("sequence marker metadata")
        << int(Search::SEQUENCE_MARKER_SOURCE_METADATA) << int(Search::SEARCH_CLIPS) << int(QVariant::String);
    QTest::newRow("no field") << int(Search::NO_FIELD) << int(Search::SEARCH_CLIPS) << int(QVariant::String);
    QTest::newRow("last modified") << int(Search::LAST_MODIFIED) << int(Search::SEARCH_CLIPS) << int(QVariant::String);
    // A number outside the known fields is treated like a field without defaults: the group stays
    // as given and the type becomes QString.
    QTest::newRow("out of range") << 500 << int(Search::SEARCH_CLIPS) << int(QVariant::String);
    QTest::newRow("negative") << -3 << int(Search::SEARCH_CLIPS) << int(QVariant::String);
}

void TestSearchDescription::defaultsOfAField()
{
    QFETCH(int, field);
    QFETCH(int, group);
    QFETCH(int, type);

    // The group starts at a value that tells "left alone" from "filled in", while the type starts
    // as Invalid and has to be overwritten in every row.
    Search::Group filledGroup = Search::SEARCH_CLIPS;
    QVariant::Type filledType = QVariant::Invalid;
    Search::fillInDefaultBaseTypeAndGroupForField(Search::Field(field), filledGroup, filledType);
    QCOMPARE(int(filledGroup), group);
    QCOMPARE(int(filledType), type);

    // The constructor starts from no group.
    const Search::SearchField made {Search::Field(field)};
    // SEARCH_CLIPS in a row means that the function did not touch the group, so the constructor,
    // which has none to begin with, ends at SEARCH_NONE. For SCAN_TYPE the function leaves
    // SEARCH_CLIPS and the constructor gives SEARCH_NONE; for FILENAME both give SEARCH_FILES. A
    // field whose real default is SEARCH_CLIPS would not fit this mapping.
    QCOMPARE(int(made.group), group == int(Search::SEARCH_CLIPS) ? int(Search::SEARCH_NONE) : group);
    QCOMPARE(int(made.type), type);
    QCOMPARE(int(made.fixedField), field);
    QVERIFY(made.readOnly);
}

// Fixed and custom fields each have a long constructor with name and match options and a short one
// without. A `searchFieldID` of -1 stands for no id, and fields start out read-only.
void TestSearchDescription::fieldConstructors()
{
    const QList<Search::Match> matches {Search::CONTAINS, Search::EQUAL_TO};
    const Search::SearchField named(
        QStringLiteral("Clip"), Search::SEARCH_CLIPS, Search::CLIPNAME, QVariant::String, matches);
    QCOMPARE(named.name, QStringLiteral("Clip"));
    QCOMPARE(named.group, Search::SEARCH_CLIPS);
    QCOMPARE(named.fixedField, Search::CLIPNAME);
    QCOMPARE(named.matchOptions, matches);
    QVERIFY(named.customField.isEmpty());
    QVERIFY(named.readOnly);
    QCOMPARE(named.searchFieldID, -1);

    // Group and type are passed in, so they are held as given.
    const Search::SearchField plain(Search::SEARCH_LOGS, Search::LOG_NAME, QVariant::Int);
    QCOMPARE(plain.type, QVariant::Int);
    QCOMPARE(plain.group, Search::SEARCH_LOGS);

    const Search::SearchField custom(
        QStringLiteral("Notes"), Search::SEARCH_ASSETS, QStringLiteral("scene_notes"), QVariant::String, matches);
    QCOMPARE(custom.fixedField, Search::NO_FIELD);
    QCOMPARE(custom.customField, QStringLiteral("scene_notes"));
    QCOMPARE(custom.matchOptions, matches);
    QVERIFY(custom.isCustom());
    QVERIFY(notesField().isCustom());
    QCOMPARE(notesField().type, QVariant::String);
    QVERIFY(notesField().readOnly);
}

// Assignment and copy construction differ on purpose of this test. Assignment takes over identity,
// type, id and the read-only flag but leaves name, match options and allowed values; a copy takes
// everything. Code that wants a whole field has to construct it, not assign it.
void TestSearchDescription::fieldAssignmentKeepsWhatTheUserSees()
{
    Search::SearchField source(QStringLiteral("Scene notes"), Search::SEARCH_ASSETS, QStringLiteral("scene_notes"),
        QVariant::Date, {Search::CONTAINS});
    source.searchFieldID = 9;
    source.readOnly = false;
    source.allowedValues = {QStringLiteral("a")};

    // Differs from `source` in each member checked below, the id and read-only flag by their
    // defaults, so both what is copied and what is kept can be told apart.
    Search::SearchField target(
        QStringLiteral("Clip"), Search::SEARCH_FILES, Search::CLIPNAME, QVariant::String, {Search::EQUAL_TO});
    target.allowedValues = {QStringLiteral("b")};
    target = source;
    QCOMPARE(target.searchFieldID, 9);
    QVERIFY(!target.readOnly);
    QCOMPARE(target.group, Search::SEARCH_ASSETS);
    QCOMPARE(target.fixedField, Search::NO_FIELD);
    QCOMPARE(target.customField, QStringLiteral("scene_notes"));
    QCOMPARE(target.type, QVariant::Date);
    QCOMPARE(target.name, QStringLiteral("Clip"));
    QCOMPARE(target.matchOptions, QList<Search::Match> {Search::EQUAL_TO});
    QCOMPARE(target.allowedValues, QList<QVariant> {QStringLiteral("b")});

    // A copy is whole.
    const Search::SearchField copy(source);
    QCOMPARE(copy.name, source.name);
    QCOMPARE(copy.allowedValues, source.allowedValues);

    // So is a filter's setField: identity and type change, name and choices stay.
    Search::Filter filter(Search::CLIPNAME, Search::CONTAINS, QStringLiteral("x"));
    // The filter's own field was made from CLIPNAME alone and has no name or choices. They stay
    // empty although `source` has both, which shows that nothing of them is carried over.
    filter.setField(source);
    QVERIFY(filter.field() == source);
    QCOMPARE(filter.field().type, QVariant::Date);
    QVERIFY(filter.field().name.isEmpty());
    QVERIFY(filter.field().allowedValues.isEmpty());
    filter.setMatch(Search::EQUAL_TO);
    filter.setSearch(3);
    QCOMPARE(filter.match(), Search::EQUAL_TO);
    QCOMPARE(filter.search(), QVariant(3));
}

// The type of the field decides, even if the value does not suit it: CAPTURED gives a date
// although the value is the text "x". The value's own type counts only when the field has none.
void TestSearchDescription::searchType()
{
    QCOMPARE(Search::Filter(Search::CAPTURED, Search::EQUAL_TO, QStringLiteral("x")).searchType(), QVariant::Date);
    const Search::Filter untyped(
        Search::SearchField(Search::SEARCH_FILES, Search::CLIPNAME, QVariant::Invalid), Search::EQUAL_TO, 4);
    QCOMPARE(untyped.searchType(), QVariant::Int);
}

// The node's six filters are, in order: clip name contains "a", asset notes 1, clip name equals
// "a", log notes 2, clip name contains "b", scene contains "a". The narrowest `takeFilters`
// removes the third, the one by field and value the first and third, the one by field the first,
// third and fifth. That leaves 5, 4 and 3.
void TestSearchDescription::nodeQueries()
{
    const Search::SearchField otherNotes(Search::SEARCH_LOGS, QStringLiteral("log_notes"), QVariant::String);
    Search::SearchNode node;
    node.filters << clipName(QStringLiteral("a")) << Search::Filter(notesField(), Search::CONTAINS, 1)
                 << Search::Filter(Search::CLIPNAME, Search::EQUAL_TO, QStringLiteral("a"))
                 << Search::Filter(otherNotes, Search::CONTAINS, 2) << clipName(QStringLiteral("b"))
                 << Search::Filter(Search::SCENE, Search::CONTAINS, QStringLiteral("a"));
    Search::SearchNode child;
    // The child holds an asset note and a clip name "a" of its own. Were the queries to go into
    // children, the counts below would be higher.
    child.filters << Search::Filter(notesField(), Search::CONTAINS, 3) << clipName(QStringLiteral("a"));
    node.children << child;

    const QList<Search::Filter> custom = node.customFieldFilterList(Search::SEARCH_ASSETS);
    QCOMPARE(custom.size(), 1);
    QCOMPARE(custom.first().search(), QVariant(1));
    // The clip name filters are in SEARCH_FILES, but they are on a fixed field and so are not
    // listed.
    QVERIFY(node.customFieldFilterList(Search::SEARCH_FILES).isEmpty());

    // `takeFilters` removes what it returns, so each form works on its own copy of the node.
    Search::SearchNode exact = node;
    QCOMPARE(exact.takeFilters(Search::CLIPNAME, Search::EQUAL_TO, QStringLiteral("a")),
        QList<Search::Filter> {Search::Filter(Search::CLIPNAME, Search::EQUAL_TO, QStringLiteral("a"))});
    QCOMPARE(exact.filters.size(), 5);

    Search::SearchNode byValue = node;
    const QList<Search::Filter> valued = byValue.takeFilters(Search::CLIPNAME, QStringLiteral("a"));
    QCOMPARE(valued.size(), 2);
    QCOMPARE(valued.at(0).match(), Search::CONTAINS);
    QCOMPARE(valued.at(1).match(), Search::EQUAL_TO);
    QCOMPARE(byValue.filters.size(), 4);

    Search::SearchNode all = node;
    const QList<Search::Filter> names = all.takeFilters(Search::CLIPNAME);
    QCOMPARE(names.size(), 3);
    QCOMPARE(names.last().search(), QVariant(QStringLiteral("b")));
    // The rest keep their order; the children are not touched.
    QCOMPARE(all.filters.size(), 3);
    QCOMPARE(all.filters.at(0).search(), QVariant(1));
    QCOMPARE(all.filters.at(1).search(), QVariant(2));
    QCOMPARE(all.filters.at(2).field().fixedField, Search::SCENE);
    QCOMPARE(all.children.first().filters.size(), 2);
    // Taking a field that no filter has is no error; the result is an empty list.
    QVERIFY(all.takeFilters(Search::TAKE).isEmpty());
}

// The left side is already converted while the table is built, so `toJSON` of the value under test
// runs here and the test slot only compares.
void TestSearchDescription::toJSON_data()
{
    QTest::addColumn<QVariant>("actual");
    QTest::addColumn<QJsonValue>("expected");

    // User, both options, filters and children are left out while they hold their defaults, but
    // the null id is written as null and the groups are always named.
    QTest::newRow("default description")
        << Search::Description().toJSON()
        << json(R"({"name": "", "search_id": null, "search": {"combine": "MATCH_ALL"}, "group": "SEARCH_ALL_FIELDS"})");

    Search::Description full = sampleDescription();
    // With this the description has each optional key set, and the expected text shows them all.
    full.uniqueProjectAssets = true;
    // The id loses its braces and the groups become one comma-separated string. A custom field is
    // written twice, as the prefixed `fixed_field` and as the bare `custom_field`.
    QTest::newRow("full description") << full.toJSON() << json(R"({
        "name": "Saved", "search_id": "5a1c9e2b-1d3f-4e6a-8b7c-9d0e1f2a3b4c", "group": "SEARCH_CLIPS,SEARCH_LOGS",
        "user": "ada", "resolve_project_entries": true, "unique_project_assets": true,
        "search": {"combine": "MATCH_ALL",
            "filters": [
                {"field": {"group": "SEARCH_FILES", "fixed_field": "CLIPNAME", "type": "QString", "read_only": true},
                 "match": "CONTAINS", "search": "interview"},
                {"field": {"group": "SEARCH_FILES", "fixed_field": "PROJECT_ID", "type": "int", "read_only": true},
                 "match": "EQUAL_TO", "search": 12}],
            "children": [{"combine": "MATCH_ANY", "filters": [
                {"field": {"group": "SEARCH_ASSETS", "fixed_field": "CUSTOM_scene_notes", "custom_field": "scene_notes",
                           "type": "QString", "read_only": true},
                 "match": "CONTAINS", "search": "rain"},
                {"field": {"group": "SEARCH_FILES", "fixed_field": "TAPE", "type": "QString", "read_only": true},
                 "match": "EQUAL_TO", "search": "T01"}]}]}})");

    // The form has to be handed down from the node to its children and on to each filter. What
    // drops out for these fields is `read_only`.
    QTest::newRow("short form reaches every filter") << full.search.toJSON(Search::ShortFieldForm) << json(R"({
        "combine": "MATCH_ALL",
        "filters": [
            {"field": {"group": "SEARCH_FILES", "fixed_field": "CLIPNAME", "type": "QString"},
             "match": "CONTAINS", "search": "interview"},
            {"field": {"group": "SEARCH_FILES", "fixed_field": "PROJECT_ID", "type": "int"},
             "match": "EQUAL_TO", "search": 12}],
        "children": [{"combine": "MATCH_ANY", "filters": [
            {"field": {"group": "SEARCH_ASSETS", "fixed_field": "CUSTOM_scene_notes", "custom_field": "scene_notes",
                       "type": "QString"},
             "match": "CONTAINS", "search": "rain"},
            {"field": {"group": "SEARCH_FILES", "fixed_field": "TAPE", "type": "QString"},
             "match": "EQUAL_TO", "search": "T01"}]}]})");

    // Has everything a field can carry, so id, name, match options and allowed values appear in
    // the output. Fields without them, as in the rows above, omit those keys.
    Search::SearchField listed(QStringLiteral("Rating"), Search::SEARCH_LOGS, Search::LOG_RATING, QVariant::Int,
        {Search::EQUAL_TO, Search::GREATER_THAN});
    listed.searchFieldID = 31;
    listed.readOnly = false;
    listed.allowedValues = {1, 2, 3};
    QTest::newRow("field as the service lists it") << listed.toJSON() << json(R"({
        "group": "SEARCH_LOGS", "fixed_field": "LOG_RATING", "type": "int", "search_field_id": 31, "name": "Rating",
        "match_options": ["EQUAL_TO", "GREATER_THAN"], "allowed_values": [1, 2, 3], "read_only": false})");
    // An Invalid type is written as an empty string, and an id of -1 is left out.
    QTest::newRow("field without type or id")
        << Search::SearchField().toJSON() << json(R"({"group": "SEARCH_NONE", "fixed_field": "NO_FIELD",
                                                 "type": "", "read_only": true})");

    // The field is CREATED throughout; only the type given to it varies. It is this type, not the
    // one of the value, that picks the conversion.
    const auto filterJSON = [](QVariant::Type type, const QVariant &value) {
        return Search::Filter(Search::SearchField(Search::SEARCH_FILES, Search::CREATED, type), Search::EQUAL_TO, value)
            .toJSON(Search::ShortFieldForm);
    };
    // `search` is pasted in as raw JSON, so a string brings its own quotes, while null, numbers
    // and lists go in bare.
    const auto expectedFilter = [](const char *type, const char *search) {
        return json(QByteArray(R"({"field": {"group": "SEARCH_FILES", "fixed_field": "CREATED", "type": ")") + type
            + R"("}, "match": "EQUAL_TO", "search": )" + search + "}");
    };
    // The offset is one hour, so 10:15:30 here is 09:15:30 in UTC, the time the first row expects.
    // The day is 1 March on both clocks, so the row that takes only the date does not depend on
    // which of them is used.
    const QDateTime eastOfUTC(QDate(2026, 3, 1), QTime(10, 15, 30), Qt::OffsetFromUTC, 3600);
    QTest::newRow("date-time to UTC") << filterJSON(QVariant::DateTime, eastOfUTC)
                                      << expectedFilter("QDateTime", R"("2026-03-01T09:15:30Z")");
    QTest::newRow("date-time field, time value")
        << filterJSON(QVariant::DateTime, QTime(8, 5, 0)) << expectedFilter("QDateTime", R"("08:05:00")");
    QTest::newRow("date of a date-time") << filterJSON(QVariant::Date, eastOfUTC)
                                         << expectedFilter("QDate", R"("2026-03-01")");
    QTest::newRow("date as text") << filterJSON(QVariant::Date, QStringLiteral("2026-03-01"))
                                  << expectedFilter("QDate", R"("2026-03-01")");
    // Text that gives no date is written as it is held, so the value is not lost. The "no colour"
    // row does the same for colours.
    QTest::newRow("not a date") << filterJSON(QVariant::Date, QStringLiteral("soon"))
                                << expectedFilter("QDate", R"("soon")");
    QTest::newRow("time") << filterJSON(QVariant::Time, QTime(1, 2, 3)) << expectedFilter("QTime", R"("01:02:03")");
    // Written as hex red, green and blue: 255, 128 and 0 become ff, 80 and 00.
    QTest::newRow("colour") << filterJSON(QVariant::Color, QColor(255, 128, 0))
                            << expectedFilter("QColor", R"("#ff8000")");
    QTest::newRow("colour by name") << filterJSON(QVariant::Color, QStringLiteral("red"))
                                    << expectedFilter("QColor", R"("#ff0000")");
    QTest::newRow("no colour") << filterJSON(QVariant::Color, QStringLiteral("nocolour"))
                               << expectedFilter("QColor", R"("nocolour")");
    QTest::newRow("null value") << filterJSON(QVariant::Date, QVariant()) << expectedFilter("QDate", "null");
    QTest::newRow("number as held") << filterJSON(QVariant::Int, 7) << expectedFilter("int", "7");
    QTest::newRow("list as held") << filterJSON(QVariant::StringList, QStringList {QStringLiteral("a")})
                                  << expectedFilter("QStringList", R"(["a"])");
}

void TestSearchDescription::toJSON()
{
    QFETCH(QVariant, actual);
    QFETCH(QJsonValue, expected);
    QCOMPARE_JSON(actual, expected);
}

// Default group and type are filled in only for a known fixed field whose type is absent or not
// recognised. With a type that is recognised, or with a custom or unknown field, the group stays
// as read.
void TestSearchDescription::fieldFromJSON_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("custom");
    QTest::addColumn<int>("type");

    // The prefix is cut off and the rest becomes the key. No default type is given, so it stays
    // Invalid.
    QTest::newRow("custom key in the fixed field")
        << QByteArray(R"({"fixed_field": "CUSTOM_scene_notes"})") << int(Search::SEARCH_NONE) << int(Search::NO_FIELD)
        << QStringLiteral("scene_notes") << int(QVariant::Invalid);
    // Both keys name a custom field here; "b" from `custom_field` is taken and "a" is dropped.
    QTest::newRow("custom field wins") << QByteArray(
        R"({"fixed_field": "CUSTOM_a", "custom_field": "b", "group": "SEARCH_LOGS"})")
                                       << int(Search::SEARCH_LOGS) << int(Search::NO_FIELD) << QStringLiteral("b")
                                       << int(QVariant::Invalid);
    // In lower case the text is neither a custom key nor a known field, so it is ignored and only
    // the type is kept.
    QTest::newRow("prefix is case-sensitive")
        << QByteArray(R"({"fixed_field": "custom_a", "type": "string"})") << int(Search::SEARCH_NONE)
        << int(Search::NO_FIELD) << QString() << int(QVariant::String);
    // Without a type both defaults are filled in, and the default group SEARCH_FILES replaces the
    // SEARCH_CLIPS that was read. The next row adds a type and so keeps SEARCH_CLIPS.
    QTest::newRow("defaults after the group")
        << QByteArray(R"({"fixed_field": "CLIPNAME", "group": "SEARCH_CLIPS"})") << int(Search::SEARCH_FILES)
        << int(Search::CLIPNAME) << QString() << int(QVariant::String);
    QTest::newRow("typed: group as read")
        << QByteArray(R"({"fixed_field": "CLIPNAME", "group": "SEARCH_CLIPS", "type": "datetime"})")
        << int(Search::SEARCH_CLIPS) << int(Search::CLIPNAME) << QString() << int(QVariant::DateTime);
    // The type is known, so no defaults are filled in and the group stays SEARCH_NONE, although
    // CAPTURED has one of its own.
    QTest::newRow("Qt type name") << QByteArray(R"({"fixed_field": "CAPTURED", "type": "QDateTime"})")
                                  << int(Search::SEARCH_NONE) << int(Search::CAPTURED) << QString()
                                  << int(QVariant::DateTime);
    // A type name that is not recognised counts as none at all, so this row gets the field's
    // default type and group.
    QTest::newRow("unknown type name takes the default")
        << QByteArray(R"({"fixed_field": "CAPTURED", "type": "calendar"})") << int(Search::SEARCH_FILES)
        << int(Search::CAPTURED) << QString() << int(QVariant::Date);
    QTest::newRow("no default group") << QByteArray(R"({"fixed_field": "SCAN_TYPE", "group": "SEARCH_CLIPS"})")
                                      << int(Search::SEARCH_CLIPS) << int(Search::SCAN_TYPE) << QString()
                                      << int(QVariant::String);
    QTest::newRow("short names") << QByteArray(R"({"fixed_field": "FILE_SIZE", "type": "ulonglong"})")
                                 << int(Search::SEARCH_NONE) << int(Search::FILE_SIZE) << QString()
                                 << int(QVariant::ULongLong);
    QTest::newRow("colour") << QByteArray(R"({"fixed_field": "LOG_COLOR", "type": "color"})")
                            << int(Search::SEARCH_NONE) << int(Search::LOG_COLOR) << QString() << int(QVariant::Color);
    QTest::newRow("time") << QByteArray(R"({"type": "time"})") << int(Search::SEARCH_NONE) << int(Search::NO_FIELD)
                          << QString() << int(QVariant::Time);
    QTest::newRow("date") << QByteArray(R"({"type": "date"})") << int(Search::SEARCH_NONE) << int(Search::NO_FIELD)
                          << QString() << int(QVariant::Date);
    // The field name has to match in case. The type stays Invalid, although asking for the
    // defaults of NO_FIELD directly would give QString.
    QTest::newRow("unknown fixed field") << QByteArray(R"({"fixed_field": "clipname"})") << int(Search::SEARCH_NONE)
                                         << int(Search::NO_FIELD) << QString() << int(QVariant::Invalid);
    // Anything but a map reads like an empty one, and the call still returns true.
    QTest::newRow("not a map") << QByteArray(R"([1, 2])") << int(Search::SEARCH_NONE) << int(Search::NO_FIELD)
                               << QString() << int(QVariant::Invalid);
}

void TestSearchDescription::fieldFromJSON()
{
    QFETCH(QByteArray, text);
    QFETCH(int, group);
    QFETCH(int, field);
    QFETCH(QString, custom);
    QFETCH(int, type);

    Search::SearchField read;
    // Set beforehand, since otherwise the check for an empty name would pass without the name
    // being touched.
    read.name = QStringLiteral("before");
    QVERIFY(read.fromJSON(JSON::JSONToVariant(text)));
    QCOMPARE(int(read.group), group);
    QCOMPARE(int(read.fixedField), field);
    QCOMPARE(read.customField, custom);
    QCOMPARE(int(read.type), type);
    // The name is always read; an absent one is empty.
    QVERIFY(read.name.isEmpty());
    QVERIFY(read.readOnly);
}

// A value sent as text turns into the default type of its field. Fields with a text default and
// custom fields, which have no default, keep the text even when it looks like a date.
void TestSearchDescription::filterFromJSONConforms_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("search");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("ISO date") << QStringLiteral("CAPTURED") << QVariant(QStringLiteral("2026-03-01"))
                              << QVariant(QDate(2026, 3, 1));
    QTest::newRow("text date") << QStringLiteral("CREATED") << QVariant(QStringLiteral("Sun Mar 1 2026"))
                               << QVariant(QDate(2026, 3, 1));
    // Text that is no date becomes a null date, not the text, so the word "soon" is gone after
    // reading.
    QTest::newRow("not a date") << QStringLiteral("ARCHIVE_DATE") << QVariant(QStringLiteral("soon"))
                                << QVariant(QDate());
    QTest::newRow("date-time") << QStringLiteral("CREATED_TIME") << QVariant(QStringLiteral("2026-03-01T09:15:30Z"))
                               << QVariant(QDateTime(QDate(2026, 3, 1), QTime(9, 15, 30), Qt::UTC));
    QTest::newRow("time") << QStringLiteral("LOG_IN_TIME") << QVariant(QStringLiteral("01:02:03"))
                          << QVariant(QTime(1, 2, 3));
    QTest::newRow("colour") << QStringLiteral("LOG_COLOR") << QVariant(QStringLiteral("#00ff00"))
                            << QVariant(QColor(0, 255, 0));
    // Only the exact text "jpg" is replaced by "jpeg"; the next row shows that the comparison
    // minds the case.
    QTest::newRow("jpg") << QStringLiteral("FILE_TYPE") << QVariant(QStringLiteral("jpg"))
                         << QVariant(QStringLiteral("jpeg"));
    QTest::newRow("JPG stays") << QStringLiteral("FILE_TYPE") << QVariant(QStringLiteral("JPG"))
                               << QVariant(QStringLiteral("JPG"));
    QTest::newRow("other field as sent") << QStringLiteral("CLIPNAME") << QVariant(QStringLiteral("2026-03-01"))
                                         << QVariant(QStringLiteral("2026-03-01"));
    QTest::newRow("custom field as sent")
        << QStringLiteral("CUSTOM_shot_date") << QVariant(QStringLiteral("2026-03-01"))
        << QVariant(QStringLiteral("2026-03-01"));
}

void TestSearchDescription::filterFromJSONConforms()
{
    QFETCH(QString, field);
    QFETCH(QVariant, search);
    QFETCH(QVariant, expected);

    // The field has neither type nor group, so both come from its defaults, and the value is then
    // converted to that type.
    QVariantMap map {{QStringLiteral("field"), QVariantMap {{QStringLiteral("fixed_field"), field}}},
        {QStringLiteral("match"), QStringLiteral("EQUAL_TO")}, {QStringLiteral("search"), search}};
    Search::Filter filter;
    QVERIFY(filter.fromJSON(map));
    QCOMPARE(filter.match(), Search::EQUAL_TO);
    // Compared first, because a `QVariant` comparison may convert between types: the text
    // "2026-03-01" could pass as equal to that date.
    QCOMPARE(filter.search().userType(), expected.userType());
    QCOMPARE(filter.search(), expected);
    // A value that did not conform is written back as it is held.
    if (expected.userType() == QMetaType::QDate && !expected.toDate().isValid())
        QCOMPARE(filter.toJSON().toMap().value(QStringLiteral("search")), expected);
}

// Where a value cannot be converted the result is a null value of the wanted type: "nine" as a
// time gives `QTime()`. A type the function does not handle gives the value back unchanged, here
// still the text "12".
void TestSearchDescription::conformTo_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("same type kept") << int(QVariant::Date) << QVariant(QDate(2026, 1, 2))
                                    << QVariant(QDate(2026, 1, 2));
    QTest::newRow("bool") << int(QVariant::Bool) << QVariant(QStringLiteral("true")) << QVariant(true);
    QTest::newRow("bool from number") << int(QVariant::Bool) << QVariant(0) << QVariant(false);
    QTest::newRow("time needs seconds") << int(QVariant::Time) << QVariant(QStringLiteral("nine")) << QVariant(QTime());
    QTest::newRow("no colour") << int(QVariant::Color) << QVariant(QStringLiteral("nocolour")) << QVariant(QColor());
    QTest::newRow("unhandled") << int(QVariant::Int) << QVariant(QStringLiteral("12"))
                               << QVariant(QStringLiteral("12"));
}

void TestSearchDescription::conformTo()
{
    QFETCH(int, type);
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    // Has to be set up before the call. It also makes the warning a requirement, as Qt Test fails
    // the test if the announced message does not come.
    if (type == int(QVariant::Int))
        QTest::ignoreMessage(QtWarningMsg, "unhandled conformation");
    const QVariant conformed = Search::conformTo(QVariant::Type(type), value);
    QCOMPARE(conformed.userType(), expected.userType());
    QCOMPARE(conformed, expected);
}

void TestSearchDescription::jsonRoundTrip_data()
{
    QTest::addColumn<Search::Description>("description");

    QTest::newRow("default") << Search::Description();
    QTest::newRow("sample") << sampleDescription();
    // Adds what JSON has no type for: a date, a colour and a list of ids held as text. A null id
    // and an empty node two levels down cover the sparse end.
    Search::Description typed = sampleDescription();
    typed.groups = Search::SEARCH_MARKERS;
    typed.searchID = QUuid();
    typed.search.filters << Search::Filter(Search::CAPTURED, Search::GREATER_THAN, QDate(2025, 12, 24))
                         << Search::Filter(Search::LOG_COLOR, Search::EQUAL_TO, QColor(0, 0, 255))
                         << Search::Filter(Search::MEDIA_SPACES_UUIDS, Search::EQUAL_TO,
                                QStringList {QStringLiteral("{0c6f5e1d-9a4e-4a8b-b1f2-3c4d5e6f7a02}")});
    typed.search.children.first().children << Search::SearchNode();
    QTest::newRow("typed values, nested") << typed;
}

void TestSearchDescription::jsonRoundTrip()
{
    QFETCH(Search::Description, description);

    // Goes through real text and not just through variants, so dates and colours have to survive
    // as strings and be turned back by the type of their field.
    const QByteArray text = JSON::VariantToJSON(description.toJSON());
    Search::Description read;
    QVERIFY(read.fromJSON(JSON::JSONToVariant(text)));
    // Covers the tree only; the lines after it compare the rest of the description.
    QCOMPARE(read, description);
    QCOMPARE(read.name, description.name);
    QCOMPARE(read.searchID, description.searchID);
    QCOMPARE(int(read.groups), int(description.groups));
    QCOMPARE(read.user, description.user);
    QCOMPARE(read.resolveProjectEntries, description.resolveProjectEntries);
    QCOMPARE(read.uniqueProjectAssets, description.uniqueProjectAssets);
    // The equal trees above guarantee equally many filters, so the index is valid in both. Only
    // the root's filters are checked one by one here.
    for (int i = 0; i < description.search.filters.size(); ++i) {
        QCOMPARE(read.search.filters.at(i).field().type, description.search.filters.at(i).field().type);
        QCOMPARE(read.search.filters.at(i).field().customField, description.search.filters.at(i).field().customField);
    }
    // Writing what was read has to give the same text again, which also covers members that no
    // line above compares.
    QCOMPARE(JSON::VariantToJSON(read.toJSON()), text);
}

// Reading into a node that is in use treats its lists differently: filters are replaced, children
// are added to those already there. One old child and one read give two, while the empty list
// removes the filter "old". To replace a node as a whole, read into a fresh one.
void TestSearchDescription::nodeFromJSONAppendsChildren()
{
    Search::SearchNode node;
    node.children << Search::SearchNode();
    node.filters << clipName(QStringLiteral("old"));
    node.fromJSON(JSON::JSONToVariant(QByteArray(R"({"children": [{"combine": "MATCH_ANY"}], "filters": []})")));
    QCOMPARE(node.children.size(), 2);
    QCOMPARE(node.children.at(1).rule, Search::MATCH_ANY);
    QVERIFY(node.filters.isEmpty());
    QCOMPARE(node.rule, Search::MATCH_ALL);

    // Absent keys leave the node as it was.
    Search::SearchNode kept = sampleTree();
    // Set to the rule that is not the default, so a reset to MATCH_ALL would show.
    kept.rule = Search::MATCH_ANY;
    kept.fromJSON(QVariantMap());
    Search::SearchNode expected = sampleTree();
    expected.rule = Search::MATCH_ANY;
    QCOMPARE(kept, expected);
}

// For the id an absent key differs from a bad one: absent keeps the old id, while null or
// unparsable text clears it. Groups have no such memory, and without the key they become 0, not
// the SEARCH_ALL_FIELDS of a fresh description.
void TestSearchDescription::descriptionFromJSON_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QUuid>("searchID");
    QTest::addColumn<int>("groups");

    // Has to be the same id that the test sets on its target, since rows use it to say
    // "unchanged".
    const QUuid before(QStringLiteral("{11111111-2222-4333-8444-555555555555}"));
    const QUuid read(QStringLiteral("{5a1c9e2b-1d3f-4e6a-8b7c-9d0e1f2a3b4c}"));
    QTest::newRow("nothing: no groups, id kept") << QByteArray("{}") << before << 0;
    QTest::newRow("stripped id") << QByteArray(R"({"search_id": "5a1c9e2b-1d3f-4e6a-8b7c-9d0e1f2a3b4c"})") << read << 0;
    QTest::newRow("id with braces") << QByteArray(R"({"search_id": "{5a1c9e2b-1d3f-4e6a-8b7c-9d0e1f2a3b4c}"})") << read
                                    << 0;
    QTest::newRow("unparsable id") << QByteArray(R"({"search_id": "not-an-id"})") << QUuid() << 0;
    QTest::newRow("null id") << QByteArray(R"({"search_id": null})") << QUuid() << 0;
    // The empty part and the unknown name add nothing, and the two known groups are still
    // combined.
    QTest::newRow("groups with an empty part") << QByteArray(R"({"group": "SEARCH_CLIPS,,SEARCH_LOGS,nothing"})")
                                               << before << int(Search::SEARCH_CLIPS | Search::SEARCH_LOGS);
    QTest::newRow("all groups") << QByteArray(R"({"group": "SEARCH_ALL_FIELDS"})") << before
                                << int(Search::SEARCH_ALL_FIELDS);
}

void TestSearchDescription::descriptionFromJSON()
{
    QFETCH(QByteArray, text);
    QFETCH(QUuid, searchID);
    QFETCH(int, groups);

    // Starts from a filled description, so the test can tell a member that is reset from one that
    // is left alone.
    Search::Description description = sampleDescription();
    description.searchID = QUuid(QStringLiteral("{11111111-2222-4333-8444-555555555555}"));
    description.uniqueProjectAssets = true;
    QVERIFY(description.fromJSON(JSON::JSONToVariant(text)));
    QCOMPARE(description.searchID, searchID);
    QCOMPARE(int(description.groups), groups);
    // Always read: name, user and options; the tree is left as it was without "search".
    QVERIFY(description.name.isEmpty());
    QVERIFY(description.user.isEmpty());
    QVERIFY(!description.resolveProjectEntries);
    QVERIFY(!description.uniqueProjectAssets);
    QCOMPARE(description.search, sampleTree());
}

// The list helpers keep number and order of the elements, in the full form as well as the short
// one.
void TestSearchDescription::filterListFromJSON()
{
    const QList<Search::Filter> filters = sampleTree().filters;
    QCOMPARE(Search::filterListFromJSON(Search::filterListToJSON(filters)), filters);
    QCOMPARE(Search::filterListToJSON(filters, Search::ShortFieldForm).toList().size(), 2);
    // Elements that are no maps read as default filters, in their places.
    const QList<Search::Filter> odd = Search::filterListFromJSON(JSON::JSONToVariant(QByteArray("[1, \"x\"]")));
    QCOMPARE(odd.size(), 2);
    QVERIFY(!odd.first().isValid());
    // A null variant is no list and gives an empty result.
    QVERIFY(Search::filterListFromJSON(QVariant()).isEmpty());
}

// The stream carries only name, id and tree. Groups, user and options are lost on this way, unlike
// in JSON, so whoever reads a stream has to set them separately.
void TestSearchDescription::streamRoundTrip()
{
    const Search::Description description = sampleDescription();
    Search::Description read;
    // Both differ from the sample's values, so it shows if reading overwrites them.
    read.groups = Search::SEARCH_IMAGES;
    read.user = QStringLiteral("bob");
    QCOMPARE(readBytes(writtenBytes(description), read), QDataStream::Ok);
    QCOMPARE(read, description);
    QCOMPARE(read.name, description.name);
    QCOMPARE(read.searchID, description.searchID);
    // Not streamed: the target keeps its own.
    QCOMPARE(int(read.groups), int(Search::SEARCH_IMAGES));
    QCOMPARE(read.user, QStringLiteral("bob"));
    // The sample has this option switched on, so false here means that it was not carried over.
    QVERIFY(!read.resolveProjectEntries);

    // The format written, byte for byte: number 3, name, id, then the node with its number 1.
    const QByteArray expected = descriptionBytes([&](QDataStream &out) {
        out << qint32(3) << description.name << description.searchID;
        out << qint32(1) << qint32(Search::MATCH_ALL) << qint32(2);
        writeFilterBytes(
            out, Search::SEARCH_FILES, Search::CLIPNAME, QString(), Search::CONTAINS, QStringLiteral("interview"));
        writeFilterBytes(out, Search::SEARCH_FILES, Search::PROJECT_ID, QString(), Search::EQUAL_TO, 12);
        // The number of children, followed by each child as a full node with its own format
        // number, rule, filters and children.
        out << qint32(1);
        out << qint32(1) << qint32(Search::MATCH_ANY) << qint32(2);
        writeFilterBytes(out, Search::SEARCH_ASSETS, Search::NO_FIELD, QStringLiteral("scene_notes"), Search::CONTAINS,
            QStringLiteral("rain"));
        writeFilterBytes(out, Search::SEARCH_FILES, Search::TAPE, QString(), Search::EQUAL_TO, QStringLiteral("T01"));
        // The child has no children of its own; the count is written even so, because a reader
        // expects it after the filters.
        out << qint32(0);
    });
    // If this fails, the bytes of saved searches have changed, and a changed layout needs a number
    // of its own since readers choose by it. Both sides take their enum numbers from the same
    // enums, so a renumbered enumerator does not show here; those numbers have to stay as they
    // are.
    QCOMPARE(writtenBytes(description), expected);
}

// Reading a filter does not leave its old field in place: id, read-only flag and type go back to
// their defaults, and only group, fixed field and key come from the stream. The name survives, as
// it does in assignment.
void TestSearchDescription::streamedFilterTakesADefaultField()
{
    Search::SearchField field(QStringLiteral("Clip"), Search::SEARCH_CLIPS, Search::CLIPNAME, QVariant::String);
    field.searchFieldID = 5;
    field.readOnly = false;
    Search::Filter target(field, Search::CONTAINS, QStringLiteral("old"));
    QCOMPARE(readBytes(writtenBytes(Search::Filter(Search::TAPE, Search::EQUAL_TO, QStringLiteral("T1"))), target),
        QDataStream::Ok);
    QCOMPARE(target.field().fixedField, Search::TAPE);
    QCOMPARE(target.field().group, Search::SEARCH_FILES);
    // The type is not among the streamed bytes, so it is Invalid after reading, even for a field
    // that has a default type.
    QCOMPARE(target.field().type, QVariant::Invalid);
    QCOMPARE(target.field().searchFieldID, -1);
    QVERIFY(target.field().readOnly);
    QCOMPARE(target.field().name, QStringLiteral("Clip"));
    QCOMPARE(target.search(), QVariant(QStringLiteral("T1")));

    // Marker colours are searched for as colours.
    Search::Filter colour;
    const Search::Filter red(Search::LOG_COLOR, Search::EQUAL_TO, QColor(Qt::red));
    QCOMPARE(readBytes(writtenBytes(red), colour), QDataStream::Ok);
    QCOMPARE(colour.search(), QVariant(QColor(Qt::red)));

    // A field streams its identity only; the rest of the target stays.
    Search::SearchField identity = field;
    QCOMPARE(readBytes(writtenBytes(notesField()), identity), QDataStream::Ok);
    QVERIFY(identity == notesField());
    QCOMPARE(identity.searchFieldID, 5);
    QCOMPARE(identity.type, QVariant::String);
}

// The format number comes first and decides the layout of the rest. A number that is not known is
// not a stream error: reading stops, the status stays Ok, and what was not yet read keeps its
// value.
void TestSearchDescription::streamFormat_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QUuid>("searchID");
    QTest::addColumn<int>("rule");
    QTest::addColumn<int>("filters");
    QTest::addColumn<int>("children");

    const QUuid id(QStringLiteral("{5a1c9e2b-1d3f-4e6a-8b7c-9d0e1f2a3b4c}"));
    const QUuid targetID(QStringLiteral("{11111111-2222-4333-8444-555555555555}"));
    // Formats 1 and 2 have no node of their own: rule and filters follow the name directly, and
    // children do not exist. They differ only in the id, which format 2 has at the very end,
    // whereas format 3 puts it right after the name.
    const auto flat = [&](qint32 format) {
        return descriptionBytes([&](QDataStream &out) {
            out << format << QStringLiteral("Old") << qint32(Search::MATCH_ANY) << qint32(2);
            writeFilterBytes(
                out, Search::SEARCH_FILES, Search::CLIPNAME, QString(), Search::CONTAINS, QStringLiteral("a"));
            writeFilterBytes(out, Search::SEARCH_FILES, Search::TAPE, QString(), Search::EQUAL_TO, QStringLiteral("b"));
            if (format == 2)
                out << id;
        });
    };
    // The target has one filter and one child; formats 1 and 2 keep the child.
    QTest::newRow("format 1") << flat(1) << QStringLiteral("Old") << targetID << int(Search::MATCH_ANY) << 2 << 1;
    QTest::newRow("format 2") << flat(2) << QStringLiteral("Old") << id << int(Search::MATCH_ANY) << 2 << 1;
    QTest::newRow("format 3") << writtenBytes(sampleDescription()) << QStringLiteral("Saved") << id
                              << int(Search::MATCH_ALL) << 2 << 1;
    // Nothing after the number is used, so even the name, which comes next in each known layout,
    // stays "Target".
    QTest::newRow("unknown format") << descriptionBytes(
        [](QDataStream &out) { out << qint32(4) << QStringLiteral("New") << qint32(Search::MATCH_ANY); })
                                    << QStringLiteral("Target") << targetID << int(Search::MATCH_ALL) << 1 << 1;
    // Name and id come before the node and are already taken over when its unknown number is met.
    // The tree stays that of the target, with one filter and one child.
    QTest::newRow("node of another format") << descriptionBytes([&](QDataStream &out) {
        out << qint32(3) << QStringLiteral("Odd") << id << qint32(2) << qint32(Search::MATCH_ANY);
    }) << QStringLiteral("Odd") << id << int(Search::MATCH_ALL)
                                            << 1 << 1;
    // The root is read in full with no filters and one child. That child has an unknown number, so
    // it stays a default node, but it still takes its place in the list and the old child is gone.
    QTest::newRow("child of another format") << descriptionBytes([&](QDataStream &out) {
        out << qint32(3) << QStringLiteral("Odd") << id << qint32(1) << qint32(Search::MATCH_ANY) << qint32(0)
            << qint32(1) << qint32(7);
    }) << QStringLiteral("Odd") << id << int(Search::MATCH_ANY)
                                             << 0 << 1;
}

void TestSearchDescription::streamFormat()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(QUuid, searchID);
    QFETCH(int, rule);
    QFETCH(int, filters);
    QFETCH(int, children);

    // Name, id, rule and the counts of one filter and one child are what the rows expect where
    // nothing is read, so both places have to change together.
    Search::Description read(QStringLiteral("Target"));
    read.searchID = QUuid(QStringLiteral("{11111111-2222-4333-8444-555555555555}"));
    read.search.filters << clipName(QStringLiteral("target"));
    Search::SearchNode child;
    child.filters << clipName(QStringLiteral("child"));
    read.search.children << child;
    QCOMPARE(readBytes(bytes, read), QDataStream::Ok);
    QCOMPARE(read.name, name);
    QCOMPARE(read.searchID, searchID);
    QCOMPARE(int(read.search.rule), rule);
    QCOMPARE(read.search.filters.size(), filters);
    QCOMPARE(read.search.children.size(), children);
    // Looks at the last filter to show that a whole filter was read past the first. The check
    // hangs on the row names: rename a row and it is silently skipped.
    if (QByteArray(QTest::currentDataTag()) == "format 1" || QByteArray(QTest::currentDataTag()) == "format 2") {
        QCOMPARE(read.search.filters.last().search(), QVariant(QStringLiteral("b")));
        QCOMPARE(read.search.filters.last().match(), Search::EQUAL_TO);
    }
    // The target's own child had a filter and was valid, so an invalid one proves that the list
    // was replaced.
    if (QByteArray(QTest::currentDataTag()) == "child of another format")
        QVERIFY(!read.search.children.first().isValid());
}

// Each row breaks off or overstates the data at another depth. The last column is the number of
// root filters expected afterwards: filters read completely stay, a list that failed is emptied.
void TestSearchDescription::streamErrors_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("filters");

    const QByteArray whole = writtenBytes(sampleDescription());
    // The data ends with the text "T01", six bytes after a four-byte length, and the child's count
    // of children, four more. Cutting 12 bytes therefore ends inside that length. The two root
    // filters come earlier and are kept.
    QTest::newRow("cut in a child") << whole.left(whole.size() - 12) << int(QDataStream::ReadCorruptData) << 2;
    // Number, name and id take 34 bytes, the node's number, rule and count 12, the first filter
    // 43, which makes 89. The cut is one byte into the second filter, and the first is dropped
    // with it although it was complete.
    QTest::newRow("cut in the root's filters") << whole.left(90) << int(QDataStream::ReadPastEnd) << 0;
    // The count promises far more filters than there are bytes, none in fact. Reading has to end
    // at the end of the data and not reserve room for the number claimed.
    QTest::newRow("count beyond the data") << descriptionBytes([](QDataStream &out) {
        out << qint32(3) << QString() << QUuid() << qint32(1) << qint32(0) << qint32(0x7fffffff);
    }) << int(QDataStream::ReadPastEnd) << 0;
    // As Qt writes lists, the count is unsigned.
    QTest::newRow("negative count") << descriptionBytes([](QDataStream &out) {
        // No filters, then a child count of -1, which reads as 4294967295 when taken as unsigned.
        // The single number after it is all the data left.
        out << qint32(3) << QString() << QUuid() << qint32(1) << qint32(0) << qint32(0) << qint32(-1) << qint32(0);
    }) << int(QDataStream::ReadPastEnd)
                                    << 0;
    QTest::newRow("search value claiming a huge list") << descriptionBytes([](QDataStream &out) {
        // Written by hand, since a real variant cannot be made to state a wrong count: type id,
        // null flag, then a list length with no elements behind it.
        out << qint32(3) << QString() << QUuid() << qint32(1) << qint32(0) << qint32(1) << qint32(0) << qint32(10)
            << QString() << qint32(2) << quint32(QMetaType::QVariantList) << quint8(0) << quint32(0x7fffffff);
    }) << int(QDataStream::ReadCorruptData) << 0;
    QTest::newRow("a search as search value") << descriptionBytes([](QDataStream &out) {
        out << qint32(3) << QString() << QUuid() << qint32(1) << qint32(0) << qint32(1);
        // The filter is complete and well formed; what is refused is its value, a whole
        // description inside a variant. On its own such a variant can be read, as
        // `streamsInVariants` shows, but not as the value of a filter.
        writeFilterBytes(out, Search::SEARCH_FILES, Search::CLIPNAME, QString(), Search::EQUAL_TO,
            QVariant::fromValue(sampleDescription()));
        out << qint32(0);
    }) << int(QDataStream::ReadCorruptData) << 0;
    // Each node one level deeper, far beyond any saved search.
    QTest::newRow("nested without end") << descriptionBytes([](QDataStream &out) {
        out << qint32(3) << QString() << QUuid();
        // Each turn writes a node without filters that announces one child, and the next turn is
        // that child. The node after the loop closes the chain, so no byte is lacking and only the
        // depth can be the reason to refuse it. Reading has to stop at some limit and not recurse
        // all the way down.
        for (int i = 0; i < 5000; ++i)
            out << qint32(1) << qint32(0) << qint32(0) << qint32(1);
        out << qint32(1) << qint32(0) << qint32(0) << qint32(0);
    }) << int(QDataStream::ReadCorruptData)
                                        << 0;
}

void TestSearchDescription::streamErrors()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, status);
    QFETCH(int, filters);

    Search::Description read;
    // The target starts with a filter and a child, so an empty list afterwards means that reading
    // cleared it.
    read.search.filters << clipName(QStringLiteral("target"));
    read.search.children << Search::SearchNode();
    QCOMPARE(int(readBytes(bytes, read)), status);
    // What failed to read is emptied, never half kept.
    QCOMPARE(read.search.filters.size(), filters);
    QVERIFY(read.search.children.isEmpty());
}

// For a variant to stream a type of ours, its stream operators have to be registered besides the
// type itself. Without them the type would still fit in a variant but could not be written or
// read.
void TestSearchDescription::streamsInVariants()
{
    QVERIFY(QMetaType::type("Search::Filter") != QMetaType::UnknownType);
    QVERIFY(QMetaType::type("Search::SearchField") != QMetaType::UnknownType);
    const Search::Description description = sampleDescription();
    QVariant read;
    QCOMPARE(readBytes(writtenBytes(QVariant::fromValue(description)), read), QDataStream::Ok);
    // Shows that the type is found again from the data and that the result is a description,
    // before its value is taken out.
    QCOMPARE(read.userType(), qMetaTypeId<Search::Description>());
    QCOMPARE(read.value<Search::Description>(), description);
    QCOMPARE(read.value<Search::Description>().name, description.name);

    QVariant node;
    QCOMPARE(readBytes(writtenBytes(QVariant::fromValue(sampleTree())), node), QDataStream::Ok);
    QCOMPARE(node.value<Search::SearchNode>(), sampleTree());
}

void TestSearchDescription::debugForms()
{
    PinnedTimeZone zone("UTC0");
    QString text;
    // The temporary `QDebug` ends with the statement, so the whole output is in `text` by the next
    // line.
    QDebug(&text) << sampleDescription();
    QVERIFY2(text.startsWith(QLatin1String("Description:\nname Saved\nSearch:\nNode:   MATCH_ALL OF:\n\n")),
        qPrintable(text));
    // The root has children, so they are printed, not its filters.
    QVERIFY2(text.contains(QLatin1String(
                 "\n  Node:   MATCH_ANY OF:\n\n    Filter: SEARCH_ASSETS NO_FIELD scene_notes CONTAINS ")),
        qPrintable(text));
    // "interview" is the value of a filter on the root. A node with children prints only those, so
    // the word must not turn up.
    QVERIFY(!text.contains(QLatin1String("interview")));

    QString fieldText;
    QDebug(&fieldText) << Search::SearchField(Search::TAPE);
    // The two spaces at the end come from the custom key: it is empty, but the separators on both
    // sides of it are still printed. The filter below has them before its match for the same
    // reason.
    QCOMPARE(fieldText, QStringLiteral("SEARCH_FILES TAPE  "));
    QString filterText;
    QDebug(&filterText) << Search::Filter(Search::TAPE, Search::EQUAL_TO, QStringLiteral("T1"));
    QCOMPARE(filterText, QStringLiteral("Filter: SEARCH_FILES TAPE  EQUAL_TO QVariant(QString, \"T1\") "));
}

// Starts a `QCoreApplication` only, so no display is needed; the tests use `QColor` merely as a
// value. As the class with `Q_OBJECT` is declared in a source file, the moc output has to be
// included after it.
QTEST_GUILESS_MAIN(TestSearchDescription)
#include "tst_searchdescription.moc"
