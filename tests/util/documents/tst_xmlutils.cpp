#include "util/documents/HtmlUtils.h"
#include "util/documents/XmlUtils.h"

#include <QDateTime>
#include <QDomDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

using HtmlUtils::HtmlCell;
using HtmlUtils::HtmlDocument;

namespace {

QDomElement parseRoot(QDomDocument &document, const QString &xml)
{
    if (!document.setContent(xml))
        return QDomElement();
    return document.documentElement();
}

// Every element name below the node, in document order.
QStringList elementNames(const QDomNode &node)
{
    QStringList names;
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isElement()) {
            names.append(child.nodeName());
            names += elementNames(child);
        }
    }
    return names;
}

} // namespace

class TestXmlUtils : public QObject
{
    Q_OBJECT

private slots:
    void createElements();
    void dateTimeInUtc_data();
    void dateTimeInUtc();
    void readNodeText_data();
    void readNodeText();
    void readTextContainingElement();
    void findImmediateChildElement();
    void loadFailureIsLogged();
    void externalEntitiesAreNotLoaded();
    void serialiseLoadedDocument();
    void withoutDoctype();
    void htmlPage();
    void htmlWithoutTitleOrHeadings();
    void htmlEscapesText();
};

void TestXmlUtils::createElements()
{
    QDomDocument document;
    QDomElement root = XmlUtils::createElement(document, document, "root");
    XmlUtils::createTextContainingElement(document, root, "count", -5);
    XmlUtils::createTextContainingElement(document, root, "name", QStringLiteral("a & b"));
    QDomElement link = XmlUtils::createAttributeElement(document, root, "link", "href", "x\"y");
    XmlUtils::appendText(document, link, "text");

    QCOMPARE(root.childNodes().size(), 3);
    QCOMPARE(XmlUtils::readTextContainingElement(root, "count"), QStringLiteral("-5"));
    QCOMPARE(link.attribute("href"), QStringLiteral("x\"y"));
    QCOMPARE(XmlUtils::docToXMLData(document),
        QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<root>\n"
                   "    <count>-5</count>\n"
                   "    <name>a &amp; b</name>\n"
                   "    <link href=\"x&quot;y\">text</link>\n"
                   "</root>\n"));
}

void TestXmlUtils::dateTimeInUtc_data()
{
    QTest::addColumn<QDateTime>("dateTime");
    QTest::addColumn<QString>("expected");

    QTest::newRow("two hours east") << QDateTime(QDate(2021, 3, 4), QTime(12, 0, 0, 789), Qt::OffsetFromUTC, 7200)
                                    << "2021-03-04T10:00:00Z";
    QTest::newRow("utc") << QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59), Qt::UTC) << "1999-12-31T23:59:59Z";
    QTest::newRow("west across midnight")
        << QDateTime(QDate(2021, 1, 1), QTime(22, 30, 0), QTimeZone("America/New_York")) << "2021-01-02T03:30:00Z";
    QTest::newRow("invalid") << QDateTime() << "";
}

void TestXmlUtils::dateTimeInUtc()
{
    QFETCH(QDateTime, dateTime);
    QFETCH(QString, expected);

    QDomDocument document;
    QDomElement root = XmlUtils::createElement(document, document, "root");
    QDomElement created = XmlUtils::createTextContainingElement(document, root, "when", dateTime);
    QCOMPARE(created.text(), expected);
    QCOMPARE(created.parentNode(), QDomNode(root));
}

void TestXmlUtils::readNodeText_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("isNull");

    QTest::newRow("text") << "<a>hello<b/></a>"
                          << "hello" << false;
    QTest::newRow("cdata") << "<a><![CDATA[x<y]]></a>"
                           << "x<y" << false;
    QTest::newRow("comment") << "<a><!--note--><b/></a>"
                             << "note" << false;
    QTest::newRow("element first") << "<a><b>inner</b>after</a>" << QString() << true;
    QTest::newRow("no children") << "<a/>" << QString() << true;
}

void TestXmlUtils::readNodeText()
{
    QFETCH(QString, xml);
    QFETCH(QString, expected);
    QFETCH(bool, isNull);

    QDomDocument document;
    const QString text = XmlUtils::readNodeText(parseRoot(document, xml));
    QCOMPARE(text.isNull(), isNull);
    QCOMPARE(text, expected);
}

void TestXmlUtils::readTextContainingElement()
{
    QDomDocument document;
    const QDomElement root = parseRoot(document, "<r><a><name>deep</name></a><name>second</name><x/></r>");
    QCOMPARE(XmlUtils::readTextContainingElement(root, "name"), QStringLiteral("deep"));
    QVERIFY(XmlUtils::readTextContainingElement(root, "x").isNull());
    QVERIFY(XmlUtils::readTextContainingElement(root, "missing").isNull());
}

void TestXmlUtils::findImmediateChildElement()
{
    QDomDocument document;
    const QDomElement root = parseRoot(document, "<r>text<!--c--><a><b>deep</b></a><B>upper</B><b>direct</b></r>");
    QCOMPARE(XmlUtils::findImmediateChildElement(root, "b").text(), QStringLiteral("direct"));
    QCOMPARE(XmlUtils::findImmediateChildElement(root, "B").text(), QStringLiteral("upper"));
    QCOMPARE(XmlUtils::findImmediateChildElement(root, "a").tagName(), QStringLiteral("a"));
    QVERIFY(XmlUtils::findImmediateChildElement(root, "c").isNull());
    QVERIFY(XmlUtils::findImmediateChildElement(root.firstChildElement("a"), "a").isNull());
}

void TestXmlUtils::loadFailureIsLogged()
{
    QDomDocument document;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^readXMLFile: \".+\" \\( \\d+ , \\d+ \\)$"));
    QVERIFY(!XmlUtils::loadDomDocument(document, "<root><open></root>"));

    QVERIFY(XmlUtils::loadDomDocument(document, "<root><a x=\"1\"/></root>"));
    QCOMPARE(document.documentElement().firstChildElement("a").attribute("x"), QStringLiteral("1"));
}

// Loading a file must not read other files or the network through external entities.
void TestXmlUtils::externalEntitiesAreNotLoaded()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString secretPath = folder.filePath("secret.txt");
    QFile secret(secretPath);
    QVERIFY(secret.open(QIODevice::WriteOnly));
    secret.write("TOP-SECRET-CONTENT");
    secret.close();

    const QByteArray xml = "<?xml version=\"1.0\"?>\n"
                           "<!DOCTYPE r [\n"
                           "  <!ENTITY file SYSTEM \"file://"
        + QFile::encodeName(secretPath)
        + "\">\n"
          "  <!ENTITY plain SYSTEM \""
        + QFile::encodeName(secretPath)
        + "\">\n"
          "  <!ENTITY net SYSTEM \"http://127.0.0.1:9/x.xml\">\n"
          "]>\n"
          "<r><a>&file;</a><b>&plain;</b><c>&net;</c></r>";

    QDomDocument document;
    if (XmlUtils::loadDomDocument(document, xml)) {
        QVERIFY(!document.toByteArray().contains("TOP-SECRET"));
        QVERIFY(!document.documentElement().text().contains("TOP-SECRET"));
        QVERIFY(!XmlUtils::docToXMLData(document).contains("TOP-SECRET"));
    }
}

// A parsed document keeps its XML declaration as a node; writing it must not give two.
void TestXmlUtils::serialiseLoadedDocument()
{
    QDomDocument document;
    QVERIFY(XmlUtils::loadDomDocument(document, "<?xml version='1.0' encoding='ISO-8859-1'?>\n<r><a>\xE9</a></r>"));

    const QByteArray bytes = XmlUtils::docToXMLData(document);
    QCOMPARE(bytes, QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r>\n    <a>\xC3\xA9</a>\n</r>\n"));

    const QByteArray without = XmlUtils::docToXMLDataWithoutDOCTYPE(document, "UTF-8");
    QCOMPARE(without, QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>\n    <a>\xC3\xA9</a>\n</r>\n"));

    QDomDocument back;
    QVERIFY(XmlUtils::loadDomDocument(back, bytes));
    QCOMPARE(back.documentElement().text(), QString::fromUtf8("é"));
}

void TestXmlUtils::withoutDoctype()
{
    QDomDocument plain;
    QDomElement root = XmlUtils::createElement(plain, plain, "root");
    XmlUtils::createTextContainingElement(plain, root, "a", "1");
    QCOMPARE(XmlUtils::docToXMLDataWithoutDOCTYPE(plain, "UTF-8"),
        QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><root>\n    <a>1</a>\n</root>\n"));
    QVERIFY(XmlUtils::docToXMLDataWithoutDOCTYPE(plain, "ISO-8859-1")
                .startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><root>"));

    QDomDocument typed(QDomImplementation().createDocumentType("xmeml", QString(), QString()));
    root = XmlUtils::createElement(typed, typed, "xmeml");
    XmlUtils::createElement(typed, root, "sequence");
    QVERIFY(XmlUtils::docToXMLData(typed).contains("<!DOCTYPE xmeml>"));
    QCOMPARE(XmlUtils::docToXMLDataWithoutDOCTYPE(typed, "UTF-8"),
        QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xmeml>\n    <sequence/>\n</xmeml>\n"));

    // An internal subset holds ">" of its own; all of it goes.
    QDomDocument subset;
    QVERIFY(XmlUtils::loadDomDocument(
        subset, "<!DOCTYPE r [<!ENTITY e SYSTEM \"a>b.xml\"><!NOTATION n SYSTEM \"x>y\">]><r>x</r>"));
    const QByteArray bytes = XmlUtils::docToXMLDataWithoutDOCTYPE(subset, "UTF-8");
    QCOMPARE(bytes, QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r>x</r>\n"));
    QDomDocument back;
    QVERIFY(XmlUtils::loadDomDocument(back, bytes));
}

void TestXmlUtils::htmlPage()
{
    HtmlDocument document;
    document.title = "Markers";
    document.headings = {{false, "Time"}, {true, "Picture"}};
    document.rows = {{{false, "01:00:00:00"}, {true, "thumbs/1.jpg"}}, {}};

    const QByteArray expected
        = "<!DOCTYPE HTML>\n"
          "<html>\n"
          "    <head>\n"
          "        <meta charset=\"UTF-8\"/>\n"
          "        <title>Markers</title>\n"
          "        <style type=\"text/css\">\n"
          "body        { background: #FFFFFF; font-family: Arial,Verdana,Helvetica; color:#666; }\n"
          "th,td,table { border: 1px solid #CCC; border-collapse: collapse; }\n"
          "th,tr,td    { padding: 2px 5px; }\n"
          "th          { background: #FAFAFB; font-weight: 700; }"
          "img         { vertical-align: middle; padding: 2px; }\n"
          "</style>\n"
          "    </head>\n"
          "    <body>\n"
          "        <h3>Markers</h3>\n"
          "        <table>\n"
          "            <tr>\n"
          "                <th>Time</th>\n"
          "                <th>Picture</th>\n"
          "            </tr>\n"
          "            <tr>\n"
          "                <td>01:00:00:00</td>\n"
          "                <td>\n"
          "                    <img src=\"thumbs/1.jpg\"/>\n"
          "                </td>\n"
          "            </tr>\n"
          "            <tr/>\n"
          "        </table>\n"
          "    </body>\n"
          "</html>\n";
    QCOMPARE(HtmlUtils::writeHtmlDocument(document), expected);
}

void TestXmlUtils::htmlWithoutTitleOrHeadings()
{
    HtmlDocument document;
    document.rows = {{{false, "a"}}};
    const QByteArray page = HtmlUtils::writeHtmlDocument(document);

    QDomDocument parsed;
    QVERIFY(parsed.setContent(page));
    QCOMPARE(
        elementNames(parsed.documentElement()), (QStringList {"head", "meta", "style", "body", "table", "tr", "td"}));
}

// Texts from the exported data cannot add markup to the page.
void TestXmlUtils::htmlEscapesText()
{
    const QString title = "</title><script>alert(1)</script>";
    const QString heading = "<th>&amp;";
    const QString text = "<b>bold</b> & \"quoted\" 'single'";
    const QString image = "x.jpg\" onerror=\"alert(1)";

    HtmlDocument document;
    document.title = title;
    document.headings = {{false, heading}};
    document.rows = {{{false, text}, {true, image}}};
    const QByteArray page = HtmlUtils::writeHtmlDocument(document);

    QVERIFY(!page.contains("<script"));
    QVERIFY(!page.contains("<b>"));
    QVERIFY(!page.contains("onerror=\"alert"));

    QDomDocument parsed;
    QVERIFY(parsed.setContent(page));
    QCOMPARE(elementNames(parsed.documentElement()),
        (QStringList {"head", "meta", "title", "style", "body", "h3", "table", "tr", "th", "tr", "td", "td", "img"}));
    const QDomElement html = parsed.documentElement();
    QCOMPARE(XmlUtils::readTextContainingElement(html, "title"), title);
    QCOMPARE(XmlUtils::readTextContainingElement(html, "h3"), title);
    QCOMPARE(XmlUtils::readTextContainingElement(html, "th"), heading);
    QCOMPARE(XmlUtils::readTextContainingElement(html, "td"), text);
    const QDomElement img = html.elementsByTagName("img").at(0).toElement();
    QCOMPARE(img.attributes().size(), 1);
    QCOMPARE(img.attribute("src"), image);
}

QTEST_GUILESS_MAIN(TestXmlUtils)
#include "tst_xmlutils.moc"
