/*
 * Pins down how search text and search trees are turned into keyword form, using Qt Test tables of
 * input and expected output. The text cases cover splitting on operators, on separators and on
 * quotes, and how a single token becomes a match type. The tree cases take those rules further: an
 * equal-to filter whose text holds operators becomes a child node with one filter per piece, first
 * for a single filter, then for a node, then for a whole description. Expected trees are built
 * with two small helpers and compared as whole values, so a change in nesting fails as surely as a
 * change in text.
 */
#include "records/searchdescription/SearchBuilders.h"
#include "records/searchdescription/SearchTextParsing.h"

#include <QSet>
#include <QtTest>

namespace {

// Equal-to is the match type that gets expanded, so most tree cases start from this helper; a
// filter with another match type has to be built by hand.
Search::Filter equalTo(Search::Field field, const QVariant &value)
{
    return Search::Filter(field, Search::EQUAL_TO, value);
}

// Children default to none, so a call with two arguments gives a leaf. An expected tree is written
// by nesting calls, with the outermost rule first.
Search::SearchNode node(
    Search::Rule rule, const QList<Search::Filter> &filters, const QList<Search::SearchNode> &children = {})
{
    Search::SearchNode made;
    made.rule = rule;
    made.filters = filters;
    made.children = children;
    return made;
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them by name. A slot ending in
// _data fills the table for the slot of the same name, which then runs once per row;
// expandDescription and createSearchID have no table and run once.
class TestSearchKeywords : public QObject
{
    Q_OBJECT

private slots:
    void keywordText_data();
    void keywordText();
    void splitOnOperators_data();
    void splitOnOperators();
    void quickSearchText_data();
    void quickSearchText();
    void tokenizeText_data();
    void tokenizeText();
    void wildcard_data();
    void wildcard();
    void expandFilter_data();
    void expandFilter();
    void expandNode_data();
    void expandNode();
    void expandDescription();
    void createSearchID();
};

void TestSearchKeywords::keywordText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("tokens");
    // The rule travels as an int, so the enum itself need not be known to QMetaType; the test
    // casts the parsed rule the same way before comparing.
    QTest::addColumn<int>("rule");

    QTest::newRow("and") << QStringLiteral("a AND b") << QStringList {"a", "b"} << int(Search::MATCH_ALL);
    // One OR or bar is enough to make the whole text MATCH_ANY, even beside an AND. There is no
    // precedence or grouping: the three pieces land in one flat list.
    QTest::newRow("mixed") << QStringLiteral("a AND b OR c") << QStringList {"a", "b", "c"} << int(Search::MATCH_ANY);
    QTest::newRow("signs") << QStringLiteral("a & b | c") << QStringList {"a", "b", "c"} << int(Search::MATCH_ANY);
    // Only the spaced, upper-case operators split here. A comma, a lower-case or, and a bar
    // without spaces all leave the text as one token, and the rule stays MATCH_ALL.
    QTest::newRow("comma is no operator") << QStringLiteral("a, b") << QStringList {"a, b"} << int(Search::MATCH_ALL);
    QTest::newRow("lower case") << QStringLiteral("a or b") << QStringList {"a or b"} << int(Search::MATCH_ALL);
    QTest::newRow("no spaces") << QStringLiteral("a|b") << QStringList {"a|b"} << int(Search::MATCH_ALL);
    QTest::newRow("quotes mean nothing") << QStringLiteral("\"a b\" OR c") << QStringList {"\"a b\"", "c"}
                                         << int(Search::MATCH_ANY);
    // Two operators back to back leave an empty piece between them: a, nothing, b. The empty piece
    // is dropped, but the rule still comes from the operator.
    QTest::newRow("empty pieces left out")
        << QStringLiteral("a OR  OR b") << QStringList {"a", "b"} << int(Search::MATCH_ANY);
    QTest::newRow("empty") << QString() << QStringList() << int(Search::MATCH_ALL);
    QTest::newRow("white space") << QStringLiteral("   ") << QStringList() << int(Search::MATCH_ALL);
}

void TestSearchKeywords::keywordText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, tokens);
    QFETCH(int, rule);
    const Search::ParsedSearchText parsed = Search::parseSearchTextForKeywords(text);
    QCOMPARE(parsed.tokens, tokens);
    QCOMPARE(int(parsed.rule), rule);
}

void TestSearchKeywords::splitOnOperators_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("pieces");

    QTest::newRow("no operator, trimmed") << QStringLiteral("  a b  ") << QStringList {"a b"};
    QTest::newRow("and") << QStringLiteral("a AND b") << QStringList {"a", "b"};
    // The operator takes exactly one space on each side. Of the two spaces after the bar, one
    // belongs to the operator and the other stays at the front of the piece, giving " b".
    QTest::newRow("last operator keeps a space") << QStringLiteral("a |  b") << QStringList {"a", " b"};
    QTest::newRow("every operator, in order")
        << QStringLiteral("a AND b & c OR d | e") << QStringList {"a", "b", "c", "d", "e"};
    // The text holds the operators in a different order from the operator list. Splitting on AND
    // gives "a | b" and "c OR d"; the later operators then divide those pieces in place, so the
    // result keeps the order of the text: a, b, c, d.
    QTest::newRow("later operators inside earlier pieces")
        << QStringLiteral("a | b AND c OR d") << QStringList {"a", "b", "c", "d"};
}

void TestSearchKeywords::splitOnOperators()
{
    QFETCH(QString, text);
    QFETCH(QStringList, pieces);
    // The spaces are part of each operator, which is why words that merely contain the letters, or
    // a bar with no spaces round it, are not split.
    const QStringList operators {
        QStringLiteral(" AND "), QStringLiteral(" & "), QStringLiteral(" OR "), QStringLiteral(" | ")};
    QCOMPARE(Search::splitOnOperators(text, operators), pieces);
}

void TestSearchKeywords::quickSearchText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("tokens");
    QTest::addColumn<int>("rule");

    QTest::newRow("comma") << QStringLiteral("cat, dog") << QStringList {"cat", "dog"} << int(Search::MATCH_ALL);
    QTest::newRow("space") << QStringLiteral("cat dog") << QStringList {"cat", "dog"} << int(Search::MATCH_ALL);
    QTest::newRow("or") << QStringLiteral("cat OR dog") << QStringList {"cat", "dog"} << int(Search::MATCH_ANY);
    QTest::newRow("bar") << QStringLiteral("cat | dog") << QStringList {"cat", "dog"} << int(Search::MATCH_ANY);
    // Quick search also splits on spaces, so an unrecognised operator does not hold the text
    // together as in keywordText: the lower-case or becomes a token to search for, and the rule
    // stays MATCH_ALL.
    QTest::newRow("lower-case or is a word")
        << QStringLiteral("cat or dog") << QStringList {"cat", "or", "dog"} << int(Search::MATCH_ALL);
    QTest::newRow("bar needs spaces") << QStringLiteral("cat|dog") << QStringList {"cat|dog"} << int(Search::MATCH_ALL);
    QTest::newRow("and then or") << QStringLiteral("cat AND dog OR fish") << QStringList {"cat", "dog", "fish"}
                                 << int(Search::MATCH_ANY);
    // The first " AND " uses up the space that the second one would need in front of it. What
    // remains is "AND y", so the second AND survives as an ordinary word.
    QTest::newRow("replacement does not overlap")
        << QStringLiteral("x AND AND y") << QStringList {"x", "AND", "y"} << int(Search::MATCH_ALL);
    // Quotes keep the space inside a phrase from splitting it, and the marks stay on the token,
    // where Wildcard can later use them to choose a match type.
    QTest::newRow("phrase") << QStringLiteral("\"red car\" street") << QStringList {"\"red car\"", "street"}
                            << int(Search::MATCH_ALL);
    // An empty pair of quotes gives no token, while a lone quote is kept as text. A quote that is
    // never closed runs to the end, so the space in "b c" does not split.
    QTest::newRow("two quotes") << QStringLiteral("\"\"") << QStringList() << int(Search::MATCH_ALL);
    QTest::newRow("one quote") << QStringLiteral("\"") << QStringList {"\""} << int(Search::MATCH_ALL);
    QTest::newRow("unbalanced quote") << QStringLiteral("a \"b c") << QStringList {"a", "\"b c"}
                                      << int(Search::MATCH_ALL);
    QTest::newRow("two spaces") << QStringLiteral("a  b") << QStringList {"a", "b"} << int(Search::MATCH_ALL);
    QTest::newRow("line feed") << QStringLiteral("a\nb") << QStringList {"a", "b"} << int(Search::MATCH_ALL);
    QTest::newRow("empty") << QString() << QStringList() << int(Search::MATCH_ALL);
}

void TestSearchKeywords::quickSearchText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, tokens);
    QFETCH(int, rule);
    const Search::ParsedSearchText parsed = Search::parseQuickSearchText(text);
    QCOMPARE(parsed.tokens, tokens);
    QCOMPARE(int(parsed.rule), rule);
}

void TestSearchKeywords::tokenizeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("tokens");

    QTest::newRow("separators") << QStringLiteral("A001;A002,A003\nA004")
                                << QStringList {"A001", "A002", "A003", "A004"};
    // Text that is quoted from end to end is one token, marks included, even though it holds a
    // comma and a space.
    QTest::newRow("quoted whole") << QStringLiteral("\"A001, A002\"") << QStringList {"\"A001, A002\""};
    QTest::newRow("empty part left out") << QStringLiteral("A001;;A002") << QStringList {"A001", "A002"};
    // Empty parts are dropped before trimming, not after. The part between ";;" is already empty
    // and goes, but "; ;" holds a space, so it stays and is then trimmed to an empty token. Text
    // of spaces alone gives one empty token for the same reason, while empty text gives none.
    QTest::newRow("blank part kept") << QStringLiteral("A001; ;A002") << QStringList {"A001", "", "A002"};
    QTest::newRow("trimmed") << QStringLiteral(" A001 ; A002 ") << QStringList {"A001", "A002"};
    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("white space") << QStringLiteral("  ") << QStringList {""};
}

void TestSearchKeywords::tokenizeText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, tokens);
    QCOMPARE(Search::tokenizeText(text), tokens);
}

void TestSearchKeywords::wildcard_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("match");

    QTest::newRow("exact") << QStringLiteral("=A001") << QStringLiteral("A001") << int(Search::EQUAL_TO);
    // The leading equals sign is removed and the rest is taken literally, so the star is part of
    // the text to match and does not ask for a suffix match.
    QTest::newRow("exact keeps the star") << QStringLiteral("=*x") << QStringLiteral("*x") << int(Search::EQUAL_TO);
    // Inside one pair of quotes, a space decides the match: "beach" has none and becomes
    // CONTAINS_WORD, "red car" has one and becomes CONTAINS. The marks are removed in both cases.
    QTest::newRow("quoted word") << QStringLiteral("\"beach\"") << QStringLiteral("beach")
                                 << int(Search::CONTAINS_WORD);
    QTest::newRow("one quote") << QStringLiteral("\"") << QString() << int(Search::CONTAINS_WORD);
    QTest::newRow("phrase") << QStringLiteral("\"red car\"") << QStringLiteral("red car") << int(Search::CONTAINS);
    QTest::newRow("prefix") << QStringLiteral("beach*") << QStringLiteral("beach") << int(Search::BEGINS_WITH);
    QTest::newRow("suffix") << QStringLiteral("*.mov") << QStringLiteral(".mov") << int(Search::ENDS_WITH);
    QTest::newRow("both ends") << QStringLiteral("*mid*") << QStringLiteral("mid") << int(Search::BEGINS_WITH);
    QTest::newRow("two phrases") << QStringLiteral("\"a\" \"b\"") << QStringLiteral("\"a\" \"b\"")
                                 << int(Search::CONTAINS);
    QTest::newRow("plain") << QStringLiteral("interview") << QStringLiteral("interview") << int(Search::CONTAINS);
}

void TestSearchKeywords::wildcard()
{
    QFETCH(QString, token);
    QFETCH(QString, text);
    QFETCH(int, match);
    // The second argument is the match used when the token has no marker of its own, as in the
    // plain row.
    const Search::Wildcard wildcard(token, Search::CONTAINS);
    QCOMPARE(wildcard.text, text);
    QCOMPARE(int(wildcard.match), match);
    QCOMPARE(Search::Wildcard().match, Search::MATCH_NONE);
}

void TestSearchKeywords::expandFilter_data()
{
    QTest::addColumn<Search::Filter>("filter");
    QTest::addColumn<Search::SearchNode>("expected");

    QTest::newRow("and") << equalTo(Search::CLIPNAME, QStringLiteral("A001 AND A002"))
                         << node(Search::MATCH_ALL, {},
                                {node(Search::MATCH_ALL,
                                    {equalTo(Search::CLIPNAME, QStringLiteral("A001")),
                                        equalTo(Search::CLIPNAME, QStringLiteral("A002"))})});
    // The outer spaces are gone before the split, so T1 and T3 come out without padding. OR and
    // the bar both feed one MATCH_ANY child, with no further nesting.
    QTest::newRow("or, trimmed first") << equalTo(Search::TAPE, QStringLiteral("  T1 OR T2 | T3  "))
                                       << node(Search::MATCH_ALL, {},
                                              {node(Search::MATCH_ANY,
                                                  {equalTo(Search::TAPE, QStringLiteral("T1")),
                                                      equalTo(Search::TAPE, QStringLiteral("T2")),
                                                      equalTo(Search::TAPE, QStringLiteral("T3"))})});
    const Search::Filter contains(Search::CLIPNAME, Search::CONTAINS, QStringLiteral("A001 OR A002"));
    QTest::newRow("contains stays") << contains << node(Search::MATCH_ALL, {contains});
    // The value is a list of strings, not a string, so the operator inside its one entry is left
    // alone.
    const Search::Filter list = equalTo(Search::CLIPNAME, QStringList {QStringLiteral("A001 OR A002")});
    QTest::newRow("text list stays") << list << node(Search::MATCH_ALL, {list});
    // Trimming serves only the split. When there is nothing to split, the original filter goes in
    // unchanged, with both spaces on each side.
    const Search::Filter padded = equalTo(Search::CLIPNAME, QStringLiteral("  A001  "));
    QTest::newRow("no operator keeps its spaces") << padded << node(Search::MATCH_ALL, {padded});
    // A filter is replaced only when it yields at least two pieces. This one yields just A001, so
    // the filter stays with its full original value, trailing operator included.
    const Search::Filter onlyOperators = equalTo(Search::CLIPNAME, QStringLiteral("A001 OR "));
    QTest::newRow("one piece stays") << onlyOperators << node(Search::MATCH_ALL, {onlyOperators});
    const Search::Filter number = equalTo(Search::PROJECT_ID, 4);
    QTest::newRow("number stays") << number << node(Search::MATCH_ALL, {number});
}

void TestSearchKeywords::expandFilter()
{
    QFETCH(Search::Filter, filter);
    QFETCH(Search::SearchNode, expected);
    // Each row starts from a default node, and the outer rule is expected to be MATCH_ALL
    // throughout; the MATCH_ANY of an OR text appears only on the child.
    Search::SearchNode built;
    Search::parseForKeywords(built, filter);
    QCOMPARE(built, expected);
    // Expanded filters keep the field whole.
    if (!built.children.isEmpty())
        QCOMPARE(built.children.first().filters.first().field().type, filter.field().type);
}

void TestSearchKeywords::expandNode_data()
{
    QTest::addColumn<Search::SearchNode>("in");
    QTest::addColumn<Search::SearchNode>("expected");

    const Search::Filter tape(Search::TAPE, Search::CONTAINS, QStringLiteral("T9"));
    const Search::SearchNode keywordNode = node(Search::MATCH_ANY,
        {equalTo(Search::CLIPNAME, QStringLiteral("A001")), equalTo(Search::CLIPNAME, QStringLiteral("A002"))});
    // A mix of both kinds is divided into two children: plain filters first, expanded ones second.
    // The tape filter comes last in this input and first in the next row, yet lands in the first
    // child both times.
    QTest::newRow("plain and keyword filters")
        << node(Search::MATCH_ALL, {equalTo(Search::CLIPNAME, QStringLiteral("A001 OR A002")), tape})
        << node(Search::MATCH_ALL, {}, {node(Search::MATCH_ALL, {tape}), node(Search::MATCH_ALL, {}, {keywordNode})});
    // The input's MATCH_ANY is repeated on the outer node and on both halves, so the filters are
    // still joined by the same rule after being moved apart.
    QTest::newRow("rule carried into both halves")
        << node(Search::MATCH_ANY, {tape, equalTo(Search::CLIPNAME, QStringLiteral("A001 OR A002"))})
        << node(Search::MATCH_ANY, {}, {node(Search::MATCH_ANY, {tape}), node(Search::MATCH_ANY, {}, {keywordNode})});
    // With no plain filters there are no halves; the keyword node hangs directly under the outer
    // node.
    QTest::newRow("only keyword filters")
        << node(Search::MATCH_ANY, {equalTo(Search::CLIPNAME, QStringLiteral("A001 OR A002"))})
        << node(Search::MATCH_ANY, {}, {keywordNode});
    QTest::newRow("nothing to expand") << node(Search::MATCH_ANY, {tape}) << node(Search::MATCH_ANY, {tape});
    // Filters take priority over children: when a node has both, the result holds only what came
    // from the filters.
    QTest::newRow("children with filters dropped")
        << node(Search::MATCH_ALL, {tape}, {node(Search::MATCH_ANY, {tape})}) << node(Search::MATCH_ALL, {tape});
    // Without filters of its own, a node has each child expanded in its place. The first gains a
    // keyword child, the second is unchanged, and the empty third is kept with its rule.
    QTest::newRow("children expanded in order")
        << node(Search::MATCH_ANY, {},
               {node(Search::MATCH_ALL, {equalTo(Search::CLIPNAME, QStringLiteral("A001 OR A002"))}),
                   node(Search::MATCH_ALL, {tape}), node(Search::MATCH_ANY, {})})
        << node(Search::MATCH_ANY, {},
               {node(Search::MATCH_ALL, {}, {keywordNode}), node(Search::MATCH_ALL, {tape}),
                   node(Search::MATCH_ANY, {})});
    QTest::newRow("empty node keeps its rule") << node(Search::MATCH_ANY, {}) << node(Search::MATCH_ANY, {});
}

void TestSearchKeywords::expandNode()
{
    QFETCH(Search::SearchNode, in);
    QFETCH(Search::SearchNode, expected);
    // The output starts with a rule, a filter and a child of its own, so anything not replaced by
    // the call shows up as a difference from the expected tree.
    Search::SearchNode out = node(Search::MATCH_ANY, {equalTo(Search::SCENE, 1)}, {Search::SearchNode()});
    Search::parseForKeywords(out, in);
    QCOMPARE(out, expected);
    // The same node in and out.
    Search::SearchNode same = in;
    // Both arguments name one object here, so writing to the output before the input has been
    // fully read would lose filters or children.
    Search::parseForKeywords(same, same);
    QCOMPARE(same, expected);
}

void TestSearchKeywords::expandDescription()
{
    Search::Description description(QStringLiteral("Clips"));
    description.searchID = QUuid(QStringLiteral("{5a1c9e2b-1d3f-4e6a-8b7c-9d0e1f2a3b4c}"));
    description.groups = Search::SEARCH_CLIPS;
    description.user = QStringLiteral("ada");
    description.uniqueProjectAssets = true;
    description.search = node(Search::MATCH_ALL, {equalTo(Search::CLIPNAME, QStringLiteral("A001 & A002"))});
    // This copy is taken before the call, to check two things afterwards: that the other fields
    // reach the result, and that the source description still has its unexpanded search.
    const Search::Description before = description;

    const Search::Description expanded = Search::parseForKeywords(description);
    QCOMPARE(expanded.search,
        node(Search::MATCH_ALL, {},
            {node(Search::MATCH_ALL,
                {equalTo(Search::CLIPNAME, QStringLiteral("A001")),
                    equalTo(Search::CLIPNAME, QStringLiteral("A002"))})}));
    QCOMPARE(expanded.name, before.name);
    QCOMPARE(expanded.searchID, before.searchID);
    QCOMPARE(int(expanded.groups), int(before.groups));
    QCOMPARE(expanded.user, before.user);
    QCOMPARE(expanded.uniqueProjectAssets, true);
    QCOMPARE(description.search, before.search);
}

void TestSearchKeywords::createSearchID()
{
    Search::Description description;
    QSet<QUuid> made;
    for (int i = 0; i < 20; ++i) {
        // The new ID is only returned: searchID is still null after the loop, so a caller who
        // wants to keep the ID must assign it.
        const QUuid id = description.createSearchID();
        QVERIFY(!id.isNull());
        QCOMPARE(id.version(), QUuid::Random);
        made.insert(id);
    }
    // A set drops duplicates, so a size of 20 means that all 20 IDs differ.
    QCOMPARE(made.size(), 20);
    QVERIFY(description.searchID.isNull());
    QVERIFY(!Search::Description::createSearchID().isNull());
}

// The guiless main creates a QCoreApplication, so the tests need no display. The moc file has to
// be included below because a class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestSearchKeywords)
#include "tst_searchkeywords.moc"
