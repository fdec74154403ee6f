/*
 * Checks wildcard rules, XPath text building and mount point removal through small tables of
 * inputs and expected results. Qt Test runs a slot once per row of the table that its matching
 * _data slot fills, and the row name identifies a failure. The slots share no fixture state, so
 * each can be run alone. Columns are looked up by name, so a name or type changed in a _data slot
 * must change in the QFETCH of its partner too.
 */
#include "records/mappings/FilePathSample.h"
#include "records/mappings/WildcardRule.h"
#include "records/mappings/XPathTemplates.h"

#include <QTest>

using namespace Qorm;

class TestMappingRules : public QObject
{
    Q_OBJECT

private slots:
    void wildcardRule_data();
    void wildcardRule();
    void wildcardRuleCopies();
    void stringLiterals_data();
    void stringLiterals();
    void templatesFillOnce();
    void mountPoints_data();
    void mountPoints();
    void mountPointsOfThisMachine();
};

// Together the rows fix the rule syntax: a comma separates alternatives, a star stands for any run
// of characters including none, and the rest is literal text compared without regard to case. An
// alternative has to cover the whole name, not just part of it.
void TestMappingRules::wildcardRule_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("matches");
    QTest::newRow("star, empty name") << "*"
                                      << "" << true;
    QTest::newRow("star") << "*"
                          << "Anything.at all" << true;
    QTest::newRow("suffix") << "*.xml"
                            << "Clip01.XML" << true;
    QTest::newRow("dot is a dot") << "*.xml"
                                  << "Clip01xml" << false;
    QTest::newRow("whole name") << "*.xml"
                                << "Clip01.xml.bak" << false;
    QTest::newRow("prefix alternative") << "News*,Sport"
                                        << "News2021" << true;
    QTest::newRow("any case") << "News*,Sport"
                              << "news2021" << true;
    QTest::newRow("second alternative") << "News*,Sport"
                                        << "Sport" << true;
    // "Sports" does not start with "News", and the literal "Sport" leaves the final "s" uncovered,
    // so both alternatives fail.
    QTest::newRow("alternative is whole") << "News*,Sport"
                                          << "Sports" << false;
    // Characters that an expression would read as operators stand for themselves.
    QTest::newRow("media space dot") << "Team.A"
                                     << "TeamXA" << false;
    QTest::newRow("media space dot literal") << "Team.A"
                                             << "team.a" << true;
    QTest::newRow("brackets") << "[draft]*"
                              << "[Draft] cut" << true;
    QTest::newRow("brackets not a class") << "[draft]*"
                                          << "d cut" << false;
    // Read as a regular expression, "a+b" would accept "aab"; here the plus has to appear in the
    // name.
    QTest::newRow("plus") << "a+b"
                          << "aab" << false;
    QTest::newRow("plus literal") << "a+b"
                                  << "a+b" << true;
    QTest::newRow("pipe") << "a|b"
                          << "a" << false;
    QTest::newRow("question mark") << "clip?.mov"
                                   << "clip1.mov" << false;
    // The C++ literal is the three characters a, backslash, d. As an expression it would ask for a
    // digit after the "a" and reject this name.
    QTest::newRow("backslash") << "a\\d"
                               << "a\\d" << true;
    QTest::newRow("unbalanced parenthesis") << "(*"
                                            << "(x" << true;
    QTest::newRow("empty rule") << ""
                                << "" << true;
    QTest::newRow("empty rule, name") << ""
                                      << "x" << false;
    // The trailing comma leaves an empty second alternative, and that one accepts the empty name.
    QTest::newRow("empty alternative") << "a,"
                                       << "" << true;
    // Prefix and suffix may not share characters of the name.
    QTest::newRow("overlapping ends") << "ab*ba"
                                      << "aba" << false;
    // The shortest name this rule accepts has four characters, "ab" followed directly by "ba",
    // with the star covering nothing.
    QTest::newRow("touching ends") << "ab*ba"
                                   << "abba" << true;
    // The first "a" is at index 3 and only "x" follows it, so no "b" is left for the next part;
    // the earlier "b" does not count.
    QTest::newRow("middle parts in order") << "*a*b*"
                                           << "xbxax" << false;
    QTest::newRow("middle parts") << "*a*b*"
                                  << "xaxbx" << true;
    QTest::newRow("middle part between ends") << "x*ab*y"
                                              << "xaby" << true;
    // The prefix "xa" and the suffix "ax" use up all four characters, leaving nothing for the
    // middle "a".
    QTest::newRow("middle part not in the ends") << "xa*a*ax"
                                                 << "xaax" << false;
    // Each part must be searched for after the end of the previous one; otherwise both would match
    // the same "ab".
    QTest::newRow("repeated middle part") << "*ab*ab*"
                                          << "ab" << false;
    QTest::newRow("stars only") << "**"
                                << "" << true;
    // Many stars against a long name: no backtracking limit gives up on the catch-all alternative.
    QTest::newRow("many stars") << "*j***\"******j*,**-********\"*********.,*"
                                << "*-***********,*,**-******" << true;
    // The parts "a" to "p" are all found in order, and the match fails at the last one because the
    // name has no "z".
    QTest::newRow("many stars, no catch-all") << "*a*b*c*d*e*f*g*h*i*j*k*l*m*n*o*p*z"
                                              << "abcdefghijklmnopqrstuvwxy" << false;
    QTest::newRow("case of middle part") << "*TAKE*"
                                         << "day1_take2.xml" << true;
}

void TestMappingRules::wildcardRule()
{
    QFETCH(QString, rule);
    QFETCH(QString, name);
    QFETCH(bool, matches);
    const WildcardRule compiled(rule);
    // The rule text has to come back exactly as given, with its case, repeated stars and empty
    // alternatives.
    QCOMPARE(compiled.rule(), rule);
    QCOMPARE(compiled.matches(name), matches);
}

// Assigning a new rule to the source must leave an earlier copy with its old pattern, so copies
// may not see each other's changes.
void TestMappingRules::wildcardRuleCopies()
{
    WildcardRule rule(QStringLiteral("*.csv"));
    const WildcardRule copy = rule;
    rule = WildcardRule(QStringLiteral("*.xml"));
    QVERIFY(copy.matches(QStringLiteral("a.csv")));
    QVERIFY(!rule.matches(QStringLiteral("a.csv")));
    // A default rule matches only the empty name, as the empty rule does.
    QVERIFY(WildcardRule().matches(QString()));
    QVERIFY(!WildcardRule().matches(QStringLiteral("a")));
}

// Two characters change: a double quote is doubled and an ampersand becomes an entity. The
// surrounding quotes are not part of the result.
void TestMappingRules::stringLiterals_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("plain") << "Title"
                           << "Title";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("double quote") << "12\" reel"
                                  << "12\"\" reel";
    QTest::newRow("two quotes") << "\"a\""
                                << "\"\"a\"\"";
    QTest::newRow("ampersand") << "R&D"
                               << "R&amp;D";
    // An ampersand is escaped even when it already begins an entity, so escaping a value twice
    // gives a different result from escaping it once.
    QTest::newRow("entity text") << "&amp;"
                                 << "&amp;amp;";
    // The templates delimit values with double quotes, so a single quote needs no escaping.
    QTest::newRow("single quote") << "it's"
                                  << "it's";
    QTest::newRow("bracket") << "a]b"
                             << "a]b";
}

void TestMappingRules::stringLiterals()
{
    QFETCH(QString, value);
    QFETCH(QString, escaped);
    QCOMPARE(XPathTemplates::escapeStringLiteral(value), escaped);
}

// The builders add the leading slash and escape the value themselves, so callers pass a path
// without the slash and a raw value. Filling in one pass matters because chained QString::arg
// calls would also replace markers such as %1 inside text already inserted.
void TestMappingRules::templatesFillOnce()
{
    QCOMPARE(XPathTemplates::qualifiedAttributePath(QStringLiteral("clip/meta"), QStringLiteral("name"),
                 QStringLiteral("Title"), QStringLiteral("content")),
        QStringLiteral("/clip/meta[@name=\"Title\"]/@content"));
    // A value that holds placeholders is not filled again by a later argument.
    QCOMPARE(XPathTemplates::qualifiedAttributePath(QStringLiteral("clip/meta"), QStringLiteral("name"),
                 QStringLiteral("%4 and \"%1\""), QStringLiteral("content")),
        QStringLiteral("/clip/meta[@name=\"%4 and \"\"%1\"\"\"]/@content"));
    // Three quotes end the value: two are the escaped quote after A, and the third closes the
    // literal.
    QCOMPARE(XPathTemplates::customFieldPath(QStringLiteral("qorm/clip/customfield"), QStringLiteral("Shot \"A\"")),
        QStringLiteral("/qorm/clip/customfield[@username=\"Shot \"\"A\"\"\"]"));
    QCOMPARE(XPathTemplates::customFieldPath(QStringLiteral("qorm/clip/customfield"), QStringLiteral("%2")),
        QStringLiteral("/qorm/clip/customfield[@username=\"%2\"]"));
}

void TestMappingRules::mountPoints_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("mountPoints");
    QTest::addColumn<QString>("stripped");
    // The root entry and the trailing slash in "/home/" are deliberate edge cases that the rows
    // below rely on.
    const QStringList linux {"/", "/mnt", "/mnt/media", "/mnt/media/archive", "/home/"};
    QTest::newRow("macOS volume") << "/Volumes/Media/Project/Day1/A001_C002.mov" << linux
                                  << "Project/Day1/A001_C002.mov";
    // The "/Volumes" rule is case-sensitive. The root entry still matches this path but is not
    // removed, so the path stays whole.
    QTest::newRow("macOS volume, other case") << "/volumes/Media/clip.mov" << linux << "/volumes/Media/clip.mov";
    QTest::newRow("mount point") << "/mnt/media/Project/clip.mov" << linux << "Project/clip.mov";
    // Three entries besides the root fit this path. Taking "/mnt/media" instead of the longest
    // would leave "archive/Project/clip.mov".
    QTest::newRow("longest mount point") << "/mnt/media/archive/Project/clip.mov" << linux << "Project/clip.mov";
    // "/mnt/media" is a textual prefix here but does not end at a folder boundary, so the shorter
    // "/mnt" is removed instead.
    QTest::newRow("whole folders only") << "/mnt/media2/Project/clip.mov" << linux << "media2/Project/clip.mov";
    QTest::newRow("trailing slash in table") << "/home/ed/clip" << linux << "ed/clip";
    QTest::newRow("root only") << "/Users/ed/clip" << linux << "/Users/ed/clip";
    // Removing the entry would leave an empty path, so a path equal to a mount point is kept. With
    // the full table in the next row, "/mnt" can still be removed, which leaves "media".
    QTest::newRow("the mount point itself") << "/mnt/media" << QStringList {"/mnt/media"} << "/mnt/media";
    QTest::newRow("shorter mount point of it") << "/mnt/media" << linux << "media";
    QTest::newRow("no table") << "/mnt/media/clip.mov" << QStringList() << "/mnt/media/clip.mov";
    QTest::newRow("relative path") << "mnt/media/clip.mov" << linux << "mnt/media/clip.mov";
    QTest::newRow("blank in mount point") << "/media/my disk/a/b.mov" << QStringList {"/media/my disk"} << "a/b.mov";
}

void TestMappingRules::mountPoints()
{
    QFETCH(QString, path);
    QFETCH(QStringList, mountPoints);
    QFETCH(QString, stripped);
    QCOMPARE(FilePathSample::stripMountPoint(path, mountPoints), stripped);
}

void TestMappingRules::mountPointsOfThisMachine()
{
    // "/" is always mounted and never removed; the macOS rule applies on every machine.
    QCOMPARE(FilePathSample::stripMountPoint(QStringLiteral("/Volumes/X/a/b.mov")), QStringLiteral("a/b.mov"));
    // The result depends on whether the machine has "/proc" as a mount point: if so the prefix
    // goes, otherwise the path is unchanged. Both are accepted, and the actual value is printed on
    // failure.
    const QString root = FilePathSample::stripMountPoint(QStringLiteral("/proc/self/mountinfo"));
    QVERIFY2(
        root == QLatin1String("self/mountinfo") || root == QLatin1String("/proc/self/mountinfo"), qPrintable(root));
}

// The guiless main creates a QCoreApplication, so the tests run without a display. The moc include
// after it is needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestMappingRules)
#include "tst_mappingrules.moc"
