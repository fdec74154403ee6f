#include "records/mappings/XPathCheck.h"
#include "records/mappings/XPathTemplates.h"

#include <QTest>

using namespace Qorm;

class TestXPathCheck : public QObject
{
    Q_OBJECT

private slots:
    void queryText_data();
    void queryText();
    void validity_data();
    void validity();
    void sampleValuesInPaths_data();
    void sampleValuesInPaths();
};

void TestXPathCheck::queryText_data()
{
    QTest::addColumn<QString>("match");
    QTest::addColumn<QString>("query");
    QTest::newRow("no prefix") << "/qorm/clip"
                               << "/qorm/clip";
    QTest::newRow("one prefix") << "a:b/c"
                                << "declare namespace a = \"dummyURI\";\na:b/c";
    QTest::newRow("repeated prefix") << "/a:b/a:c"
                                     << "declare namespace a = \"dummyURI\";\n/a:b/a:c";
    QTest::newRow("two prefixes") << "/a:b/x:c"
                                  << "declare namespace a = \"dummyURI\";\n"
                                     "declare namespace x = \"dummyURI\";\n/a:b/x:c";
}

void TestXPathCheck::queryText()
{
    QFETCH(QString, match);
    QFETCH(QString, query);
    QCOMPARE(XPathCheck::queryText(match), query);
}

void TestXPathCheck::validity_data()
{
    QTest::addColumn<QString>("match");
    QTest::addColumn<bool>("valid");
    QTest::newRow("path") << "/qorm/clip/clipname" << true;
    QTest::newRow("attribute") << "/xmeml/clip/@id" << true;
    QTest::newRow("prefixed") << "a:b/c" << true;
    QTest::newRow("prefixed elements") << "/fcp:xmeml/fcp:clip/@id" << true;
    QTest::newRow("predicate") << "/clip/meta[@name=\"Title\"]/@content" << true;
    QTest::newRow("unclosed bracket") << "/clip/meta[@name=\"Title\"" << false;
    QTest::newRow("unclosed literal") << "/clip/meta[@name=\"Title]" << false;
    QTest::newRow("double slash end") << "/clip//" << false;
    QTest::newRow("not a path") << "/clip/)" << false;
    // Prefixes that are no names: the query compiler crashed on the first.
    QTest::newRow("quote in prefix") << "p':" << false;
    QTest::newRow("predicate taken for prefix") << "/a[@x:y]" << false;
    QTest::newRow("blank in prefix") << "/a b:c" << false;
    // A sample value with a quote pasted in as it is ends the literal early.
    QTest::newRow("unescaped quote") << "/clip/meta[@name=\"12\" reel\"]/@content" << false;
}

void TestXPathCheck::validity()
{
    QFETCH(QString, match);
    QFETCH(bool, valid);
    QCOMPARE(XPathCheck::isValidXPath(match), valid);
}

void TestXPathCheck::sampleValuesInPaths_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << "Title";
    QTest::newRow("double quote") << "12\" reel";
    QTest::newRow("only quotes") << "\"\"";
    QTest::newRow("ampersand") << "R&D";
    QTest::newRow("placeholder") << "%1";
    QTest::newRow("bracket") << "a]b";
}

void TestXPathCheck::sampleValuesInPaths()
{
    // A match path made from any sample value is an expression the XML import can run.
    QFETCH(QString, value);
    QVERIFY(XPathCheck::isValidXPath(XPathTemplates::qualifiedAttributePath(
        QStringLiteral("clip/meta"), QStringLiteral("name"), value, QStringLiteral("content"))));
    QVERIFY(XPathCheck::isValidXPath(XPathTemplates::customFieldPath(QStringLiteral("qorm/clip/customfield"), value)));
}

QTEST_GUILESS_MAIN(TestXPathCheck)
#include "tst_xpathcheck.moc"
