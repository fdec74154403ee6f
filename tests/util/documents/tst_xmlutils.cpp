/*
 * Checks the XML readers and writers of XmlUtils, and the HTML page writer of HtmlUtils, against
 * fixed bytes, refusal messages and Qt's own classes. A data slot fills a table of rows, and the
 * slot of the same name without the suffix fetches its columns by name and runs once for each row.
 * Hostile input goes through the bounds functions, the DOM loader and a bounded QXmlStreamReader,
 * which have to agree on the refusal. Writers are compared byte for byte with QDom's output. The
 * helpers in the unnamed namespace carry these comparisons and build the large inputs, so a change
 * to one of them shifts what many rows test.
 */
#include "util/documents/HtmlUtils.h"
#include "util/documents/XmlUtils.h"

#include "HostileXml.h"
#include "MessageCapture.h"
#include "MovedBytes.h"

#include <QDateTime>
#include <QDomDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTextStream>
#include <QThread>
#include <QTimeZone>
#include <QXmlStreamReader>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

using HtmlUtils::HtmlCell;
using HtmlUtils::HtmlDocument;

namespace {

// Uses QDom's own setContent and not the loader under test, so a fault in the loader does not
// disturb tests of the lookup functions. The caller passes the document in and keeps it alive
// while it uses the element. XML that does not parse gives a null element, which then fails the
// caller's comparison.
QDomElement parseRoot(QDomDocument &document, const QString &xml)
{
    if (!document.setContent(xml))
        return QDomElement();
    return document.documentElement();
}

// Every element name below the node, in document order.
QStringList elementNames(const QDomNode &node)
{
    // The name is added before the recursion goes into the child, which gives document order: for
    // a root holding a (with b inside) and then c the list is a, b, c. The node passed in is not
    // listed, and text, comments and other nodes are passed over.
    QStringList names;
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isElement()) {
            names.append(child.nodeName());
            names += elementNames(child);
        }
    }
    return names;
}

// A depth of 2 gives <a><a>x</a></a>. The default content is a single x because nestingIsBounded
// compares the loaded text with as many x characters as the input holds.
QByteArray nested(int depth, const QByteArray &inner = "x")
{
    return QByteArray("<a>").repeated(depth) + inner + QByteArray("</a>").repeated(depth);
}

// The bounds, the DOM load and the bounded stream reader all refuse the document with that sentence.
void refusedByEveryReader(const QByteArray &hostile, const QString &refusal)
{
    // A failing QCOMPARE or QVERIFY returns from this helper only, not from the test that called
    // it, so callers put the call last. The loader's message is compared by its beginning because
    // the loader can add the line and column where it stopped. The stream reader has to be invalid
    // at its very first token, which shows that it was handed nothing of the document.
    QCOMPARE(XmlUtils::boundsError(hostile), refusal);
    QDomDocument document;
    QString message;
    QVERIFY(!XmlUtils::loadDomDocument(document, hostile, &message));
    QVERIFY2(message.startsWith(refusal), qPrintable(message));
    QVERIFY(document.documentElement().isNull());
    QXmlStreamReader reader;
    XmlUtils::addBoundedData(reader, hostile);
    QCOMPARE(reader.readNext(), QXmlStreamReader::Invalid);
    QCOMPARE(reader.errorString(), refusal);
}

// A codec, Latin-1 in effect, that counts the characters it is asked to encode: QDom asks the
// codec a document declares whether it encodes each character it writes. Qt owns it once made.
class CountingCodec : public QTextCodec
{
public:
    // The constructor of QTextCodec registers the codec with Qt, so the object must exist before a
    // document declaring its name is loaded, and it must not be deleted here. The static pointer
    // keeps it to one instance, so the counter read by the test is the one the codec raises.
    static CountingCodec *instance()
    {
        static CountingCodec *codec = new CountingCodec;
        return codec;
    }
    QByteArray name() const override { return "x-zuredi-counting"; }
    int mibEnum() const override { return 4242; }
    // A running total over the whole process. A test sets it to zero just before the work it wants
    // to measure.
    int encodes = 0;

protected:
    // In Latin-1 each byte is one character, so nothing carries over between calls and the
    // converter state can be ignored. The byte 0xE9 becomes U+00E9.
    QString convertToUnicode(const char *in, int length, ConverterState *) const override
    {
        return QString::fromLatin1(in, length);
    }
    QByteArray convertFromUnicode(const QChar *in, int length, ConverterState *) const override
    {
        // The virtual method is const, so the counter is reached through a cast, which is defined
        // because instance() creates the object non-const. It adds the number of characters and
        // not of calls, so encoding a text in one piece counts as much as encoding it one by one.
        const_cast<CountingCodec *>(this)->encodes += length;
        return QString(in, length).toLatin1();
    }
};

// A document type declaring one entity of the text, and a root holding so many references.
QByteArray entityDocument(const QByteArray &value, int references)
{
    // A small input can stand for a huge text: 4,000 characters referenced 100,000 times take
    // about 300 KB of references and expand to 400 million characters. The value stands between
    // double quotes, so it must hold none itself.
    return "<!DOCTYPE r [<!ENTITY e \"" + value + "\">]><r>" + QByteArray("&e;").repeated(references) + "</r>";
}

// So many attributes, each the pattern with its number for "%1".
QByteArray attributes(int count, const QByteArray &pattern = " a%1=\"\"")
{
    // Numbers run from 0, so the names differ as long as the pattern has its "%1" in the name.
    // Each "%1" of the pattern gets the same number: for k = 3 the pattern xmlns:p%1="urn:%1"
    // gives xmlns:p3="urn:3". The pattern has to bring its own leading white space, since nothing
    // is put between two attributes.
    QByteArray written;
    for (int k = 0; k < count; ++k)
        written += QByteArray(pattern).replace("%1", QByteArray::number(k));
    return written;
}

// An empty element named r that serves as a whole document or as a part of a larger one. With a
// count of 2 it is <r a0="" a1=""/>.
QByteArray elementOf(int count, const QByteArray &pattern = " a%1=\"\"")
{
    return "<r" + attributes(count, pattern) + "/>";
}

// Runs the work on a thread of its own with the stack given, as a reader on any thread would.
template<typename Work>
void onThreadWithStack(uint stackBytes, Work work)
{
    // The stack size takes effect only when it is set before the thread starts. Waiting without a
    // limit keeps variables that the work captured by reference alive until it ends, and makes its
    // result visible to the caller. It also means that the QThread is no longer running when the
    // unique_ptr deletes it, which Qt would answer by aborting.
    std::unique_ptr<QThread> thread(QThread::create(work));
    thread->setStackSize(stackBytes);
    thread->start();
    QVERIFY(thread->wait(QDeadlineTimer(QDeadlineTimer::Forever)));
}

// The document is refused, saying one of the refusals, or read whole, through every way it is
// read: the bounds, the DOM and a streaming reader (which reads nothing when refused).
void readsUnlessRefused(const QByteArray &xml, bool refused, const QStringList &refusals)
{
    // A message counts as a refusal when it contains one of the given sentences, as the loader can
    // add a place to it. Any other error yields false here, so for a document that should be read
    // such an error is caught by the later checks on loading and on hasError().
    const auto isRefusal = [&refusals](const QString &message) {
        return std::any_of(refusals.cbegin(), refusals.cend(), [&](const QString &r) { return message.contains(r); });
    };
    // The scan alone and the full bounds check must come to the same verdict, so a row that only
    // one of them refuses fails here.
    QCOMPARE(isRefusal(XmlUtils::scanBoundsError(xml)), refused);
    QCOMPARE(isRefusal(XmlUtils::boundsError(xml)), refused);

    QDomDocument document;
    QString message;
    const bool loaded = XmlUtils::loadDomDocument(document, xml, &message);
    // A refused document must leave no root behind, while an accepted one must have one. The
    // message is printed on failure, since it says which bound or which parse error was met.
    if (refused) {
        QVERIFY(!loaded);
        QVERIFY2(isRefusal(message), qPrintable(message));
        QVERIFY(document.documentElement().isNull());
    } else {
        QVERIFY2(loaded, qPrintable(message));
        QVERIFY(!document.documentElement().isNull());
    }

    QXmlStreamReader reader;
    XmlUtils::addBoundedData(reader, xml);
    // Counts start tags, each true comparison adding 1. A refused document has to give 0, which
    // shows that the error was raised before the reader delivered any element and not partway
    // through.
    int elements = 0;
    while (!reader.atEnd())
        elements += reader.readNext() == QXmlStreamReader::StartElement;
    QCOMPARE(isRefusal(reader.errorString()), refused);
    if (refused)
        QCOMPARE(elements, 0);
    else
        QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
}

// The units, or the text, in UTF-32 of the order given, without a byte-order mark. (Qt's encoder
// adds a unit of U+0000 after a character past the BMP.)
QByteArray utf32(bool bigEndian, const QVector<uint> &units)
{
    // Big-endian shifts by 24, 16, 8 and 0 bits, little-endian by 0, 8, 16 and 24, and the cast to
    // char keeps the low byte. U+00E9 gives 00 00 00 E9 or E9 00 00 00. Units are written as they
    // come, also surrogate values, which is what surrogateUnitsOfUtf32AreRefused needs for its
    // hostile rows.
    QByteArray bytes;
    for (const uint unit : units) {
        for (int k = 0; k < 4; ++k)
            bytes += char(unit >> (bigEndian ? 24 - 8 * k : 8 * k));
    }
    return bytes;
}

QByteArray utf32(bool bigEndian, const QString &text)
{
    // Conversion to UCS-4 first joins the surrogate pairs of the QString, so a character past the
    // BMP becomes one unit of four bytes and not two.
    return utf32(bigEndian, text.toUcs4());
}

// The document's nodes as QDom's own writer writes them through a UTF-8 stream, after the
// document type: what every writer here wrote before it wrote them itself.
QByteArray writtenByQDom(const QDomDocument &document)
{
    // The document type is saved on its own because QDom leaves it out when it takes the encoding
    // from the text stream. Each stream lives in a block of its own: its destructor flushes what
    // it still buffers, and the byte array is complete only after that.
    QByteArray type;
    {
        QTextStream stream(&type, QIODevice::WriteOnly);
        stream.setCodec("UTF-8");
        document.doctype().save(stream, 4);
    }
    QByteArray body;
    {
        QTextStream stream(&body, QIODevice::WriteOnly);
        stream.setCodec("UTF-8");
        // With this policy QDom writes a declaration naming the stream's codec and skips the
        // document's own one. It ends at the first line end, so taking the bytes after that leaves
        // only the nodes.
        document.save(stream, 4, QDomNode::EncodingFromTextStream);
    }
    // QDom's own declaration, which the writers leave out.
    return type + body.mid(body.indexOf('\n') + 1);
}

// The document written by every writer, each as QDom writes it.
void checkWrittenAsQDomWrites(const QDomDocument &document)
{
    const QByteArray written = writtenByQDom(document);
    QCOMPARE(XmlUtils::docToXMLData(document), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + written);
    // Only the type is cut off, up to and including its ">", and the line end after it stays:
    // "<!DOCTYPE r SYSTEM 'r.dtd'>" before "<r>" leaves a line end and then "<r>". So a document
    // with a type has a line break after the declaration and one without a type has none. The
    // search takes the first ">" at the end of a line, so the type must not hold such a place
    // inside it.
    QByteArray withoutType = written;
    if (withoutType.startsWith("<!DOCTYPE"))
        withoutType.remove(0, withoutType.indexOf(">\n") + 1);
    QCOMPARE(XmlUtils::docToXMLDataWithoutDOCTYPE(document, "UTF-8"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + withoutType);
    // The document's bytes keep the document's own declaration and encoding, so they are compared
    // with toByteArray at an indent of 4 and not with the UTF-8 output above.
    QCOMPARE(XmlUtils::documentBytes(document), document.toByteArray(4));
}

} // namespace

// QtTest finds the private slots through the meta-object and runs them in the order declared,
// calling the slot ending in _data before its partner. The class has no fields and each test
// builds its own documents, so tests do not depend on one another's results. A new test must be
// declared here to be run.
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
    void textOutside_data();
    void textOutside();
    void findImmediateChildElement();
    void loadFailureIsLogged();
    void failureMessages_data();
    void failureMessages();
    void externalEntitiesAreNotLoaded();
    void nestingIsBounded_data();
    void nestingIsBounded();
    void entitiesAreBounded_data();
    void entitiesAreBounded();
    void attributesAreBounded_data();
    void attributesAreBounded();
    void encodingSwitchesAreRefused_data();
    void encodingSwitchesAreRefused();
    void documentsReadInTheirEncoding_data();
    void documentsReadInTheirEncoding();
    void plainNamesReadEitherOrder_data();
    void plainNamesReadEitherOrder();
    void readsAsUtf8_data();
    void readsAsUtf8();
    void undecodableDocumentsAreRefused_data();
    void undecodableDocumentsAreRefused();
    void bytesOfNoCharacterAreRefused_data();
    void bytesOfNoCharacterAreRefused();
    void halvesOfCharactersAreRefused_data();
    void halvesOfCharactersAreRefused();
    void surrogateUnitsOfUtf32AreRefused_data();
    void surrogateUnitsOfUtf32AreRefused();
    void namespacesAreBounded_data();
    void namespacesAreBounded();
    void charactersAsXmlReadsThem_data();
    void charactersAsXmlReadsThem();
    void documentNodes();
    void streamReaderStopsAtEntityBound();
    void serialiseLoadedDocument();
    void serialiseAsksNoCodec_data();
    void serialiseAsksNoCodec();
    void writtenAsQDomWrites_data();
    void writtenAsQDomWrites();
    void textsWrittenAsQDomWrites_data();
    void textsWrittenAsQDomWrites();
    void textsWrittenInLinearWork_data();
    void textsWrittenInLinearWork();
    void withoutDoctype();
    void htmlPage();
    void htmlWithoutTitleOrHeadings();
    void htmlEscapesText();
};

// Builds a tree with the creating functions and checks it through the reader, the attribute and
// the serialised bytes. The document serves as the parent of the root, since the functions append
// what they create to the node given. The values hold an ampersand and a double quote, which must
// stay plain in the tree and be escaped only in the output.
void TestXmlUtils::createElements()
{
    QDomDocument document;
    QDomElement root = XmlUtils::createElement(document, document, "root");
    XmlUtils::createTextContainingElement(document, root, "count", -5);
    XmlUtils::createTextContainingElement(document, root, "name", QStringLiteral("a & b"));
    QDomElement link = XmlUtils::createAttributeElement(document, root, "link", "href", "x\"y");
    XmlUtils::appendText(document, link, "text");

    // Three children and not more: the text added to the link goes below the link and not beside
    // it.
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

    // 12:00:00.789 at an offset of 7,200 seconds is 10:00:00 in UTC, and the milliseconds are
    // dropped.
    QTest::newRow("two hours east") << QDateTime(QDate(2021, 3, 4), QTime(12, 0, 0, 789), Qt::OffsetFromUTC, 7200)
                                    << "2021-03-04T10:00:00Z";
    QTest::newRow("utc") << QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59), Qt::UTC) << "1999-12-31T23:59:59Z";
    // New York is five hours behind UTC in January, so 22:30 becomes 03:30 of the next day. The
    // date has to move along with the time.
    QTest::newRow("west across midnight")
        << QDateTime(QDate(2021, 1, 1), QTime(22, 30, 0), QTimeZone("America/New_York")) << "2021-01-02T03:30:00Z";
    // An invalid date still creates the element, with an empty text.
    QTest::newRow("invalid") << QDateTime() << "";
}

// The returned element must already hang below the root, as callers use it without appending it
// again.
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
    // A column of its own, because QCOMPARE takes a null QString and an empty one as equal. Only
    // isNull() tells a node without readable text from one whose text is empty.
    QTest::addColumn<bool>("isNull");

    QTest::newRow("text") << "<a>hello<b/></a>"
                          << "hello" << false;
    QTest::newRow("cdata") << "<a><![CDATA[x<y]]></a>"
                           << "x<y" << false;
    QTest::newRow("comment") << "<a><!--note--><b/></a>"
                             << "note" << false;
    // Only the first child is looked at. When it is an element the result is null, although text
    // follows it, whereas a comment in first place gives its own content, as the row above shows.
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

// The search goes down into descendants in document order, so the name inside <a> is found before
// the root's own child of that name. An element found without text and an element not found both
// give null.
void TestXmlUtils::readTextContainingElement()
{
    QDomDocument document;
    const QDomElement root = parseRoot(document, "<r><a><name>deep</name></a><name>second</name><x/></r>");
    QCOMPARE(XmlUtils::readTextContainingElement(root, "name"), QStringLiteral("deep"));
    QVERIFY(XmlUtils::readTextContainingElement(root, "x").isNull());
    QVERIFY(XmlUtils::readTextContainingElement(root, "missing").isNull());
}

void TestXmlUtils::textOutside_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("text");
    QTest::newRow("text and CDATA at any depth, no comments") << "<r>a<b>b<c><![CDATA[c]]></c></b><!--x-->d</r>"
                                                              << "abcd";
    // The walk takes a, skips the outer rec with its x and the nested rec with its y, then takes
    // b, skips z, and takes c and d. Text after a skipped element still counts.
    QTest::newRow("the named elements left out") << "<r>a<rec>x<rec>y</rec></rec><b>b<rec>z</rec>c</b>d</r>"
                                                 << "abcd";
    // The name applies only to elements below the one given. Starting at a rec still yields its
    // own a and b, and only the inner x is left out.
    QTest::newRow("the element itself of the name") << "<rec>a<rec>x</rec>b</rec>"
                                                    << "ab";
    QTest::newRow("nothing") << "<r><rec>x</rec><b/></r>"
                             << "";
}

// QDomElement::text, but what lies in an element of the name is that element's.
void TestXmlUtils::textOutside()
{
    QFETCH(QString, xml);
    QFETCH(QString, text);
    QDomDocument document;
    const QDomElement root = parseRoot(document, xml);
    const QString read = XmlUtils::textOutside(root, "rec");
    QCOMPARE(read, text);
    // When nothing remains the result is empty but not null. QCOMPARE would not notice the
    // difference, so it is checked separately.
    QVERIFY(!read.isNull());
    // Without the name in the document, the element's text.
    QCOMPARE(XmlUtils::textOutside(root, "none"), root.text());
}

// Only direct children count: the b inside <a> comes earlier in the document but is passed over
// for the direct one. Names are compared with case, text and comments between the children are
// skipped, and neither the content of a comment nor the element itself can match.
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
    // The loader logs a failure when its caller gives no message pointer. The expectation must be
    // set before the call, and QtTest also fails the test when the announced warning does not
    // come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^readXMLFile: \".+\" \\( \\d+ , \\d+ \\)$"));
    QVERIFY(!XmlUtils::loadDomDocument(document, "<root><open></root>"));

    // The same document object is loaded again after a failure, so what the first attempt left in
    // it must not remain.
    QVERIFY(XmlUtils::loadDomDocument(document, "<root><a x=\"1\"/></root>"));
    QCOMPARE(document.documentElement().firstChildElement("a").attribute("x"), QStringLiteral("1"));
}

void TestXmlUtils::failureMessages_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("message");
    QTest::newRow("well-formed") << QByteArray("<r/>") << QString();
    QTest::newRow("tags that do not match")
        << QByteArray("<root>\n<open></root>") << "Opening and ending tag mismatch. (line 2, column 13)";
    // Each <a> has 3 characters, so the 257th start tag ends at column 771. The input has no end
    // tags at all, and still the depth is reported and not the missing end.
    QTest::newRow("nested past the bounds")
        << QByteArray("<a>").repeated(XmlUtils::MaximumDepth + 1)
        << "The XML document is too deeply nested (more than 256 levels). (line 1, column 771)";
    // Refused before a character is read: there is no place to name.
    QTest::newRow("encoding named twice")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" encoding=\"UTF-8\"?><r/>")
        << "The XML document's declaration names its encoding more than once.";
    QTest::newRow("513 attributes") << QByteArray("<r" + HostileXml::attributes(513).toLatin1() + "/>")
                                    << "The XML document has an element of more than 512 attributes.";
}

// Why a document did not load, as a reader hands it on: the reader's message, with where it
// stopped when it read any of the document; a streaming reader gives the same.
void TestXmlUtils::failureMessages()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, message);
    QDomDocument document;
    QString loaded;
    QCOMPARE(XmlUtils::loadDomDocument(document, xml, &loaded), message.isEmpty());
    QCOMPARE(loaded, message);
    QXmlStreamReader reader;
    XmlUtils::addBoundedData(reader, xml);
    // The streaming loop counts the open elements itself and raises the nesting error on the
    // reader. The depth goes up only on a start tag, since the second half of the condition is not
    // evaluated otherwise. After raiseError() the reader is at its end, so the loop stops, and
    // readerError() has to give the same sentence and place as the DOM loader.
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement && ++depth > XmlUtils::MaximumDepth)
            reader.raiseError(XmlUtils::nestingError());
        else if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    QCOMPARE(XmlUtils::readerError(reader), message);
}

// Loading a file must not read other files or the network through external entities.
void TestXmlUtils::externalEntitiesAreNotLoaded()
{
    // The file really exists and has known content, so an entity that was resolved would show up
    // in the tree. It is closed before the load, which puts the content on the disk.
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
    // Whether the document loads at all is left open. If it does, the content of the file must be
    // in none of its serialisation by QDom, its text and the writer's output.
    if (XmlUtils::loadDomDocument(document, xml)) {
        QVERIFY(!document.toByteArray().contains("TOP-SECRET"));
        QVERIFY(!document.documentElement().text().contains("TOP-SECRET"));
        QVERIFY(!XmlUtils::docToXMLData(document).contains("TOP-SECRET"));
    }
}

void TestXmlUtils::nestingIsBounded_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("loads");
    // Tells a refusal for depth from any other failure. The last row does not load because its 50
    // elements are never closed, and its message must not speak of nesting.
    QTest::addColumn<bool>("tooDeep");

    QTest::newRow("at the bound") << nested(XmlUtils::MaximumDepth) << true << false;
    QTest::newRow("one past") << nested(XmlUtils::MaximumDepth + 1) << false << true;
    QTest::newRow("40,000 levels") << nested(40000) << false << true;
    // Depth is counted over open elements and not over elements met: 40,000 elements stand here,
    // but at most three are open at once.
    QTest::newRow("wide and shallow") << "<r>" + QByteArray("<a><b/></a>").repeated(20000) + "</r>" << true << false;
    // The root adds one level to the 256 below it, which makes 257. An earlier sibling that is
    // already closed must not reset or raise the count.
    QTest::newRow("deep in a sibling") << "<r><a/>" + nested(XmlUtils::MaximumDepth) + "</r>" << false << true;
    QTest::newRow("deep and broken off") << QByteArray("<a>").repeated(50000) << false << true;
    QTest::newRow("shallow and broken off") << QByteArray("<a>").repeated(50) << false << false;
}

// Deep nesting is refused with its own message before anything recurses over it, on the main
// thread and on one with a small stack alike; what stays within the bound is read whole.
void TestXmlUtils::nestingIsBounded()
{
    QFETCH(QByteArray, xml);
    QFETCH(bool, loads);
    QFETCH(bool, tooDeep);

    // Returns a bool in place of using QVERIFY, since it also runs on another thread and its
    // result is checked on the test's own one. It captures by value, so both runs work on the same
    // input. The document is destroyed when the lambda returns, so the recursive destruction
    // happens on the small stack as well.
    const auto read = [xml, loads, tooDeep] {
        QDomDocument document;
        QString message;
        if (XmlUtils::loadDomDocument(document, xml, &message) != loads)
            return false;
        if (!loads && message.contains("too deeply nested") != tooDeep)
            return false;
        // The recursive walks of a loaded document: its text, its serialisation, its end.
        if (loads && document.documentElement().text() != QString(xml.count('x'), 'x'))
            return false;
        return !document.toByteArray().isNull() || !loads;
    };
    MessageCapture capture;
    QVERIFY(read());
    bool onSmallStack = false;
    // Half a mebibyte of stack stands for a reader on a worker thread. The flag starts as false
    // and is written only by the work, and onThreadWithStack has waited for the thread before it
    // is read.
    onThreadWithStack(512 * 1024, [&] { onSmallStack = read(); });
    QVERIFY(onSmallStack);
    // A caller that asks for the message says it itself.
    QVERIFY(capture.warnings().isEmpty());
    // Without a message pointer the loader has to log exactly one line for a document that fails
    // and none for one that loads. With the pointer, as above, it logs nothing.
    QDomDocument logged;
    QCOMPARE(XmlUtils::loadDomDocument(logged, xml), loads);
    QCOMPARE(capture.warnings().filter(QRegularExpression("^readXMLFile:")).size(), loads ? 0 : 1);
    QCOMPARE(capture.warnings().filter("too deeply nested").size(), tooDeep ? 1 : 0);

    QCOMPARE(XmlUtils::boundsError(xml).contains("too deeply nested"), tooDeep);
}

void TestXmlUtils::entitiesAreBounded_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("text");

    // The bound of 8 MiB is 8,388,608, and the rows refused with this text pass it. The column
    // holds only a part of the message.
    const QString tooMuch = "expand to more than 8 MiB";
    // 100,000 characters times 10,000 references make 1,000 million, out of an input of about 130
    // KB.
    QTest::newRow("100 KB entity 10,000 times") << entityDocument(QByteArray(100000, 'x'), 10000) << tooMuch << "";
    QTest::newRow("4 KB entity 100,000 times") << entityDocument(QByteArray(4000, 'x'), 100000) << tooMuch << "";
    // 3,000 references to 4,000 characters make 12 million, inside one attribute value. Expansion
    // in attributes counts like expansion in text.
    QTest::newRow("references in attributes") << "<!DOCTYPE r [<!ENTITY e \"" + QByteArray(4000, 'x') + "\">]><r a=\""
            + QByteArray("&e;").repeated(3000)
            + "\"/>" << tooMuch << "";
    // Each entity refers ten times to the one before it. The first has 4 characters, so the
    // twelfth, a11, stands for 4 times 10 to the 11th, although each declaration is short. The
    // size has to be worked out from the declarations, as expanding them would never end.
    QByteArray laughs = "<!DOCTYPE r [<!ENTITY a0 \"haha\">";
    for (int i = 1; i < 12; ++i)
        laughs
            += QStringLiteral("<!ENTITY a%1 \"%2\">").arg(i).arg(QString("&a%1;").arg(i - 1).repeated(10)).toLatin1();
    QTest::newRow("nested laughs") << laughs + "]><r>&a11;</r>" << tooMuch << "";
    QTest::newRow("attribute defaults on many elements") << "<!DOCTYPE r [<!ATTLIST a d CDATA \""
            + QByteArray(100000, 'x') + "\">]><r>" + QByteArray("<a/>").repeated(1000)
            + "</r>" << tooMuch << "";
    // Qt's reader goes through every declared attribute at each start tag, and adds each default
    // it has: a default counts as an attribute's making, empty or not.
    const int declared = XmlUtils::MaximumDeclaredAttributes;
    // Refused for the number of attributes declared, 512 against 64, before the number of elements
    // matters.
    QTest::newRow("512 empty defaults on 2,000,000 elements") << "<!DOCTYPE r [<!ATTLIST e"
            + attributes(512, " a%1 CDATA ''") + ">]><r>" + QByteArray("<e/>").repeated(2000000) + "</r>"
                                                              << "declares more than 64 attributes"
                                                              << "";
    // 64 defaults on each of 200,000 elements are 12.8 million defaults, above the bound, though
    // each value has a single character. The next row has empty values and must be refused alike,
    // so it is not only the characters of the values that count.
    QTest::newRow("the most defaults on 200,000 elements") << "<!DOCTYPE r [<!ATTLIST e"
            + attributes(declared, " a%1 CDATA 'x'") + ">]><r>" + QByteArray("<e/>").repeated(200000)
            + "</r>" << tooMuch << "";
    QTest::newRow("the most empty defaults on 200,000 elements") << "<!DOCTYPE r [<!ATTLIST e"
            + attributes(declared, " a%1 CDATA ''") + ">]><r>" + QByteArray("<e/>").repeated(200000)
            + "</r>" << tooMuch << "";
    QTest::newRow("a few defaults on a few elements") << "<!DOCTYPE r [<!ATTLIST e" + attributes(8, " a%1 CDATA 'x'")
            + ">]><r>" + QByteArray("<e/>").repeated(100) + "</r>"
                                                      << ""
                                                      << "";
    QTest::newRow("parameter entity") << QByteArray("<!DOCTYPE r [<!ENTITY % p \"<!ENTITY e 'x'>\"> %p;]><r>&e;</r>")
                                      << "parameter entities"
                                      << "";
    // The references take two bytes per character here, so a search for them in the raw bytes
    // would miss them. The bound has to be taken on the decoded characters.
    QTest::newRow("bomb in UTF-16") << QTextCodec::codecForName("UTF-16LE")
                                           ->fromUnicode(
                                               QString::fromLatin1(entityDocument(QByteArray(4000, 'x'), 100000)))
                                    << tooMuch << "";
    // The parser replaces character references in an entity's value when it reads the
    // declaration: an escaped "&" is a reference where the entity is used.
    const QByteArray large = "<!DOCTYPE r [<!ENTITY a \"" + QByteArray(4000, 'x') + "\">";
    QTest::newRow("escaped reference, decimal")
        << large + "<!ENTITY p \"&#38;a;\">]><r>" + QByteArray("&p;").repeated(3000) + "</r>" << tooMuch << "";
    QTest::newRow("escaped reference, hexadecimal")
        << large + "<!ENTITY p '&#x26;a;'>]><r>" + QByteArray("&p;").repeated(3000) + "</r>" << tooMuch << "";
    QTest::newRow("escaped reference in an attribute default") << large
            + "<!ENTITY p \"&#38;a;\"><!ATTLIST b d CDATA \"&p;\">]><r>" + QByteArray("<b/>").repeated(3000)
            + "</r>" << tooMuch << "";
    // &#38;a; is stored as &a; when the declaration is read, so each &p; gives xyz. This shows
    // that escaped references are counted without being refused as such.
    QTest::newRow("escaped reference within the bound")
        << QByteArray("<!DOCTYPE r [<!ENTITY a \"xyz\"><!ENTITY p \"&#38;a;\">]><r>&p;&p;</r>") << ""
        << "xyzxyz";
    // One escape is taken off at the declaration, which leaves &#38;a; as the value. At the use
    // that is a literal ampersand followed by "a;", which is text and no reference, so nothing
    // more is expanded.
    QTest::newRow("escaped twice, text") << QByteArray(
        "<!DOCTYPE r [<!ENTITY a \"xyz\"><!ENTITY p \"&#38;#38;a;\">]><r>&p;&p;</r>")
                                         << ""
                                         << "&a;&a;";
    // The length of an entity's name must not keep its references from being counted. The row
    // after the large one shows that a long name alone is no reason to refuse.
    const QByteArray longName(1500, 'n');
    QTest::newRow("long entity name") << "<!DOCTYPE r [<!ENTITY " + longName + " \"" + QByteArray(4000, 'x')
            + "\">]><r>" + ("&" + longName + ";").repeated(3000)
            + "</r>" << tooMuch << "";
    QTest::newRow("long entity name within the bound")
        << "<!DOCTYPE r [<!ENTITY " + longName + " \"ok\">]><r>&" + longName + ";</r>"
        << ""
        << "ok";
    // Read in the encoding the declaration names, where "+ACY-" is "&".
    const QByteArray utf7 = "<?xml version=\"1.0\" encoding=\"UTF-7\"?><!DOCTYPE r [<!ENTITY e \"";
    QTest::newRow("bomb in UTF-7") << utf7 + QByteArray(4000, 'x') + "\">]><r>" + QByteArray("+ACY-e;").repeated(3000)
            + "</r>" << tooMuch << "";
    QTest::newRow("UTF-7 within the bound") << utf7 + "ok\">]><r>+ACY-e;+ACY-e;</r>"
                                            << ""
                                            << "okok";
    QTest::newRow("Latin-1 with an entity")
        << QByteArray("<?xml version='1.0' encoding='ISO-8859-1'?><!DOCTYPE r [<!ENTITY e \"\xe9\">]><r>&e;&e;</r>")
        << ""
        << "éé";
    QTest::newRow("Latin-1 without entities")
        << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>Zo\xeb</r>") << ""
        << "Zoë";
    QTest::newRow("UTF-8 with a byte-order mark")
        << QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?><r>Zo\xc3\xab</r>") << ""
        << "Zoë";
    QTest::newRow("UTF-16 declaring UTF-16")
        << QTextCodec::codecForName("UTF-16LE")
               ->fromUnicode(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><r>Zoë</r>"))
        << ""
        << "Zoë";
    // The declaration has to agree with the encoding that the first bytes show. Two rows
    // contradict each other in the width of the characters, and the third names Latin-1 after the
    // byte-order mark of UTF-8.
    const QString notWritten = "not written in the encoding it declares";
    QTest::newRow("UTF-16 declaring UTF-8")
        << QTextCodec::codecForName("UTF-16LE")
               ->fromUnicode(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>t</r>"))
        << notWritten << "";
    QTest::newRow("UTF-8 declaring UTF-16")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-16\"?><r>t</r>") << notWritten << "";
    QTest::newRow("byte-order mark of UTF-8, declaring Latin-1")
        << QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>t</r>") << notWritten << "";
    // Each entity referring to the next: the count goes as deep as the references.
    const auto chain = [](int levels) {
        // Gives one entity more than the levels asked for: e0 refers to e1 and so on, and the last
        // holds a single x. The whole chain expands to one character, so only its depth can get it
        // refused, at 300 against the bound of 256, while 200 reads as x.
        QByteArray subset;
        for (int i = 0; i < levels; ++i)
            subset += "<!ENTITY e" + QByteArray::number(i) + " \"&e" + QByteArray::number(i + 1) + ";\">";
        return "<!DOCTYPE r [" + subset + "<!ENTITY e" + QByteArray::number(levels) + " \"x\">]><r>&e0;</r>";
    };
    QTest::newRow("entities nested 300 deep") << chain(300) << "nested more than 256 levels deep"
                                              << "";
    QTest::newRow("entities nested 200 deep") << chain(200) << ""
                                              << "x";
    QTest::newRow("a few short references") << entityDocument("Zoë", 3) << ""
                                            << "ZoëZoëZoë";
    QTest::newRow("a large entity once") << entityDocument(QByteArray(4000, 'y'), 1) << "" << QString(4000, 'y');
    QTest::newRow("predefined and character references")
        << QByteArray("<!DOCTYPE r [<!ENTITY e \"E\">]><r>&amp;&#65;&e;&lt;</r>") << ""
        << "&AE<";
    // Without entities or defaults of its own a document has nothing to expand, and the predefined
    // references are always known. An external subset is only named here and must not make the
    // document fail.
    QTest::newRow("no document type") << QByteArray("<r>&amp;&amp;</r>") << ""
                                      << "&&";
    QTest::newRow("external subset only") << QByteArray("<!DOCTYPE xmeml SYSTEM \"x.dtd\"><r>t</r>") << ""
                                          << "t";
}

// Entity and attribute-default expansion is bounded before the parser makes any of it; within
// the bound the references read as they should.
void TestXmlUtils::entitiesAreBounded()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, error);
    QFETCH(QString, text);

    // The three ways of asking must agree: the entity check, the combined check and the loader.
    // The combined check giving the very same sentence shows that no other bound answers first for
    // these rows.
    QCOMPARE(XmlUtils::entityBoundsError(xml).isEmpty(), error.isEmpty());
    QVERIFY(XmlUtils::entityBoundsError(xml).contains(error));
    QCOMPARE(XmlUtils::boundsError(xml), XmlUtils::entityBoundsError(xml));
    QDomDocument document;
    QString message;
    QCOMPARE(XmlUtils::loadDomDocument(document, xml, &message), error.isEmpty());
    QVERIFY(message.contains(error));
    QCOMPARE(document.documentElement().text(), text);
}

void TestXmlUtils::attributesAreBounded_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("refused");

    const int bound = XmlUtils::MaximumAttributes;
    QTest::newRow("100,000 attributes") << elementOf(100000) << true;
    QTest::newRow("at the bound") << elementOf(bound) << false;
    QTest::newRow("one past") << elementOf(bound + 1) << true;
    // The bound holds for one element and not for the document: 200 elements of 512 attributes are
    // 102,400 in all and are read.
    QTest::newRow("at the bound on many elements")
        << "<r>" + QByteArray("<a" + attributes(bound) + "/>").repeated(200) + "</r>" << false;
    QTest::newRow("past the bound deep inside") << "<r><a><b/>" + elementOf(bound + 1) + "</a></r>" << true;
    QTest::newRow("namespace declarations") << elementOf(bound + 1, " xmlns:p%1=\"urn:%1\"") << true;
    QTest::newRow("unspaced, single quotes") << elementOf(bound + 1, "\na%1 = 'v'") << true;
    // A ">" inside a quoted value does not end the tag. A scan that stopped there would count one
    // attribute and let the element through. The next row adds a double quote within single
    // quotes, which does not end the value either.
    QTest::newRow("'>' in values") << elementOf(bound + 1, " a%1=\"x>y\"") << true;
    QTest::newRow("'>' and '\"' in single-quoted values") << elementOf(bound + 1, " a%1='x\">y'") << true;
    // Each value holds further "=" signs. Counting the signs would give three for each attribute
    // and refuse an element that stands exactly at the bound.
    QTest::newRow("'=' in values") << elementOf(bound, " a%1=\"x=y=z\" ") << false;
    QTest::newRow("'=' and \"'\" in double-quoted values") << elementOf(bound, " a%1=\"x='=\"") << false;
    QTest::newRow("'=' in a comment") << "<r><!-- " + attributes(5000, " a%1=\"\"") + " --></r>" << false;
    QTest::newRow("start tag in a comment") << "<r><!-- <a" + attributes(5000) + "/> --></r>" << false;
    QTest::newRow("start tag in CDATA") << "<r><![CDATA[<a" + attributes(5000) + "/>]]></r>" << false;
    // The apostrophe in the CDATA section opens no quoted value. If the scan took it for one, it
    // would run over the element behind it and miss its attributes.
    QTest::newRow("past the bound after CDATA holding a quote")
        << "<r><![CDATA[it's]]>" + elementOf(bound + 1) + "</r>" << true;
    QTest::newRow("'=' in a processing instruction") << "<?pi" + attributes(5000) + "?><r/>" << false;
    QTest::newRow("'=' and '>' in text") << "<r>" + QByteArray("a=b>c ").repeated(5000) + "</r>" << false;
    QTest::newRow("past the bound after a subset with a quote in a comment")
        << "<!DOCTYPE r [<!-- it's --><!ELEMENT r ANY>]>" + elementOf(bound + 1) << true;
    // The literals hold "]" and ">", which would seem to end the document type early. The scan has
    // to pass over quoted literals there to find the real end, and then count the element behind
    // it.
    QTest::newRow("past the bound after literals holding ']' and '>'")
        << "<!DOCTYPE r SYSTEM \"a]>\" [<!ENTITY e \"]>'\">]>" + elementOf(bound + 1) << true;
    QTest::newRow("an entity holding the element")
        << "<!DOCTYPE r [<!ENTITY e \"<a" + attributes(bound + 1, " a%1=''") + "/>\">]><r>&e;</r>" << true;
    // &#60; becomes "<" when the declaration is read, so the entity holds a real start tag where
    // it is used. Two rows further the escape is doubled: what remains at the use is a literal
    // "<", which is text, so that document is read.
    QTest::newRow("an entity holding it by character references")
        << "<!DOCTYPE r [<!ENTITY e \"&#60;a" + attributes(bound + 1, " a%1=''") + "/>\">]><r>&e;</r>" << true;
    QTest::newRow("an entity holding an element at the bound")
        << "<!DOCTYPE r [<!ENTITY e \"<a" + attributes(bound, " a%1=''") + "/>\">]><r>&e;</r>" << false;
    QTest::newRow("an entity holding an escaped start tag")
        << "<!DOCTYPE r [<!ENTITY e \"&#38;#60;a" + attributes(bound + 1, " a%1=''") + "/>\">]><r>&e;</r>" << false;
    const int declared = XmlUtils::MaximumDeclaredAttributes;
    QTest::newRow("attributes declared past the bound")
        << "<!DOCTYPE r [<!ATTLIST a" + attributes(declared + 1, " d%1 CDATA #IMPLIED") + ">]><r/>" << true;
    // Four groups of 16 make exactly 64 declared attributes, one group for each kind of default.
    // The enumeration and the quoted "#IMPLIED" belong to a single attribute, so a scan that
    // counted them separately would refuse the document.
    QTest::newRow("attributes declared at the bound, every kind of default") << "<!DOCTYPE r [<!ATTLIST a"
            + attributes(declared / 4, " d%1 CDATA #IMPLIED") + attributes(declared / 4, " e%1 (x|y) 'x'")
            + attributes(declared / 4, " f%1 CDATA #FIXED \"#IMPLIED\"") + attributes(declared / 4, " g%1 ID #REQUIRED")
            + ">]><r/>" << false;
    const QString defaults = HostileXml::attributes(declared, " d%1 CDATA 'x'");
    QTest::newRow("a type declaring 512 attributes for one element, 2,000 of it writing them")
        << "<!DOCTYPE r [<!ATTLIST e" + attributes(bound, " a%1 CDATA #IMPLIED") + ">]><r>"
            + QByteArray("<e" + attributes(bound) + "/>").repeated(2000) + "</r>"
        << true;
    // 449 attributes are written and 64 more come from the document type, which makes 513. The
    // names a0, a1 and d0, d1 do not overlap, so none of the defaults is replaced by a written
    // one. The next row writes 448 and ends exactly at 512.
    QTest::newRow("defaults taking an element past the bound")
        << "<!DOCTYPE r [<!ATTLIST r" + defaults.toLatin1() + ">]>" + elementOf(bound - declared + 1) << true;
    QTest::newRow("defaults taking an element to the bound")
        << "<!DOCTYPE r [<!ATTLIST r" + defaults.toLatin1() + ">]>" + elementOf(bound - declared) << false;
    // An editing application's interchange document carrying its published type whole: an
    // attribute list for each of seven elements, over a sequence of 2,000 clip items.
    QTest::newRow("a published type inline over 2,000 clip items")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE xmeml [\n"
           "<!ELEMENT xmeml (sequence)*>\n<!ATTLIST xmeml version NMTOKENS #REQUIRED>\n"
           "<!ELEMENT sequence (name?, clipitem*)>\n<!ATTLIST sequence id CDATA #IMPLIED>\n"
           "<!ELEMENT clipitem (name?, file?)>\n<!ATTLIST clipitem id CDATA #IMPLIED>\n"
           "<!ELEMENT file (#PCDATA)>\n<!ATTLIST file id CDATA #IMPLIED>\n"
           "<!ATTLIST clip id CDATA #IMPLIED>\n<!ATTLIST multiclip id CDATA #IMPLIED>\n"
           "<!ATTLIST generatoritem id CDATA #IMPLIED>\n<!ELEMENT name (#PCDATA)>\n]>\n"
           "<xmeml version=\"5\"><sequence id=\"s\"><name>Cut</name>"
            + QByteArray("<clipitem id=\"c\"><name>A</name><file id=\"f\">a.mov</file></clipitem>").repeated(2000)
            + "</sequence></xmeml>"
        << false;
    QTest::newRow("100,000 attributes in UTF-16")
        << QTextCodec::codecForName("UTF-16LE")
               ->fromUnicode(QString::fromLatin1("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + elementOf(100000)))
        << true;
}

// An element of more attributes than any format has is refused by a scan of the bytes, before
// a reader compares them, through every way a document is read; what only looks like
// attributes (in values, comments, CDATA, text, the document type) is not counted.
void TestXmlUtils::attributesAreBounded()
{
    QFETCH(QByteArray, xml);
    QFETCH(bool, refused);

    // Both sentences are built from the constants, so the rows stay valid when a bound is changed.
    // Either one is accepted as the refusal.
    const QString error = QStringLiteral("has an element of more than %1 attributes").arg(XmlUtils::MaximumAttributes);
    const QString declared
        = QStringLiteral("declares more than %1 attributes").arg(XmlUtils::MaximumDeclaredAttributes);
    // The refusal is the scan's, before a reader compares the attributes (its time is in
    // bench_util_xml_attributes).
    readsUnlessRefused(xml, refused, {error, declared});
}

void TestXmlUtils::encodingSwitchesAreRefused_data()
{
    QTest::addColumn<QByteArray>("witness"); // the form over a body Qt's reader reads past the bounds
    QTest::addColumn<QByteArray>("hostile"); // and as it was filed
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("read"); // what the witness reads as: attributes, or text

    const int bound = XmlUtils::MaximumAttributes;
    // A function that makes a function: the count is fixed here, and HostileXml later supplies the
    // character that the form needs for hiding the element. The inner lambda copies the count,
    // since it outlives the call that made it.
    const auto attributes
        = [](int count) { return [count](QChar hiding) { return HostileXml::elementOf(count, hiding); }; };
    const QVector<HostileXml::Form> witnesses = HostileXml::encodingSwitches(attributes(bound + 1));
    const QVector<HostileXml::Form> hostile = HostileXml::encodingSwitches(attributes(100000));
    // Both lists come from the same set of forms in the same order, so index k is the same form in
    // each. The small witness shows what Qt's reader makes of the form, while the large body goes
    // only to the functions under test.
    for (int k = 0; k < hostile.size(); ++k) {
        QTest::newRow(qPrintable(hostile.at(k).name + ", 100,000 attributes"))
            << witnesses.at(k).bytes << hostile.at(k).bytes << hostile.at(k).refusal << "attributes";
    }
    // 20,000 references to 4,000 characters: 80 M characters.
    const auto entities = [](const QString &value, int references) {
        // The character offered by the form is not used, as this body hides nothing. Value and
        // number are copied into the function, because the parameters are gone when it is called.
        return [=](QChar) {
            return "<!DOCTYPE r [<!ENTITY e \"" + value + "\">]><r>" + QString("&e;").repeated(references) + "</r>";
        };
    };
    const QVector<HostileXml::Form> readable = HostileXml::encodingSwitches(entities("xyz", 3));
    const QVector<HostileXml::Form> bombs = HostileXml::encodingSwitches(entities(QString(4000, 'x'), 20000));
    for (int k = 0; k < bombs.size(); ++k) {
        QTest::newRow(qPrintable(bombs.at(k).name + ", an entity of 80 M characters"))
            << readable.at(k).bytes << bombs.at(k).bytes << bombs.at(k).refusal << "xyzxyzxyz";
    }
}

// A declaration that makes Qt's reader read other characters than the document begins in is
// refused before any reader sees the document, through every way it is read; the bounds are
// taken on the characters every reader then reads. Qt's reader given the bytes itself reads
// what the bounds would refuse.
void TestXmlUtils::encodingSwitchesAreRefused()
{
    QFETCH(QByteArray, witness);
    QFETCH(QByteArray, hostile);
    QFETCH(QString, refusal);
    QFETCH(QString, read);

    QXmlStreamReader raw(witness);
    QString text;
    // Starts at -1 so that only the first element met sets it. In the rows for attributes that
    // must be the one with 513 attributes, which shows that the raw reader really goes past the
    // bound. The rows for entities compare the text instead.
    int attributes = -1;
    while (!raw.atEnd()) {
        const QXmlStreamReader::TokenType token = raw.readNext();
        if (token == QXmlStreamReader::StartElement && attributes < 0)
            attributes = raw.attributes().size();
        else if (token == QXmlStreamReader::Characters)
            text += raw.text();
    }
    if (read == "attributes")
        QCOMPARE(attributes, XmlUtils::MaximumAttributes + 1);
    else
        QCOMPARE(text, read);

    QString refused;
    // The decoding step is where the refusal arises, and a null result marks it. The checks after
    // it must hand on the same sentence unchanged.
    QVERIFY(XmlUtils::documentText(hostile, &refused).isNull());
    QVERIFY2(refused.contains(refusal), qPrintable(refused));
    QCOMPARE(XmlUtils::scanBoundsError(hostile), refused);
    QCOMPARE(XmlUtils::entityBoundsError(hostile), refused);
    QCOMPARE(XmlUtils::attributeBoundsError(hostile), refused);
    QCOMPARE(XmlUtils::boundsError(hostile), refused);

    QDomDocument document;
    QString message;
    QVERIFY(!XmlUtils::loadDomDocument(document, hostile, &message));
    QVERIFY2(message.startsWith(refused), qPrintable(message));
    QVERIFY(document.documentElement().isNull());

    QXmlStreamReader reader;
    XmlUtils::addBoundedData(reader, hostile);
    // Counts tokens other than Invalid. With 0 not even the start of the document was delivered,
    // so a caller that reads in a loop gets nothing to act on.
    int tokens = 0;
    while (!reader.atEnd())
        tokens += reader.readNext() != QXmlStreamReader::Invalid;
    QCOMPARE(tokens, 0);
    QCOMPARE(reader.errorString(), refused);
}

void TestXmlUtils::documentsReadInTheirEncoding_data()
{
    QTest::addColumn<QByteArray>("xml");

    using HostileXml::encoded;
    const QString body = QStringLiteral("<r a=\"Zoë €\">Zoë € \U0001F3AC</r>");
    const auto declared = [&body](const QString &encoding) {
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>").arg(encoding) + body;
    };
    // Qt's own reader takes a plain "UTF-16" without a byte-order mark in the order of the
    // machine. This test compares with that reader, so its row has to be written in the host's
    // order. Both orders are tested in plainNamesReadEitherOrder.
    const char *const host = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE";
    const QByteArray bomLE("\xFF\xFE");
    const QByteArray bomBE("\xFE\xFF");
    QTest::newRow("UTF-16LE, byte-order mark, declaring UTF-16") << bomLE + encoded("UTF-16LE", declared("UTF-16"));
    QTest::newRow("UTF-16BE, byte-order mark, declaring UTF-16") << bomBE + encoded("UTF-16BE", declared("UTF-16"));
    QTest::newRow("UTF-16LE, byte-order mark, declaring UTF-16LE") << bomLE + encoded("UTF-16LE", declared("UTF-16LE"));
    QTest::newRow("UTF-16BE, byte-order mark, declaring UTF-16BE") << bomBE + encoded("UTF-16BE", declared("UTF-16BE"));
    QTest::newRow("UTF-16BE, byte-order mark, undeclared") << bomBE + encoded("UTF-16BE", body);
    QTest::newRow("UTF-16LE declaring UTF-16LE") << encoded("UTF-16LE", declared("UTF-16LE"));
    QTest::newRow("UTF-16BE declaring UTF-16BE") << encoded("UTF-16BE", declared("UTF-16BE"));
    QTest::newRow("UTF-16BE declaring ISO-10646-UCS-2, with a byte-order mark")
        << bomBE + encoded("UTF-16BE", declared("ISO-10646-UCS-2"));
    QTest::newRow("this machine's order declaring UTF-16") << encoded(host, declared("UTF-16"));
    QTest::newRow("UTF-16LE undeclared") << encoded("UTF-16LE", body);
    // Qt's reader reads no character past the BMP in UTF-32 (its text ends early).
    QTest::newRow("UTF-32LE declaring UTF-32LE")
        << encoded("UTF-32LE", QString(declared("UTF-32LE")).remove(QString::fromUcs4(U"\U0001F3AC")));
    QTest::newRow("UTF-8 declaring utf-8, byte-order mark") << "\xEF\xBB\xBF" + declared("utf-8").toUtf8();
    QTest::newRow("UTF-8 undeclared") << body.toUtf8();
    QTest::newRow("UTF-8 in single quotes, spaced")
        << "<?xml version='1.0'   encoding = 'UTF-8' standalone='yes' ?>" + body.toUtf8();
    // A body without the euro sign, which ISO-8859-1 does not have. The row for windows-1252 uses
    // one that has it.
    const QString eightBit = QStringLiteral("<r a=\"Zoë\">Zoë</r>");
    QTest::newRow("ISO-8859-1") << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + eightBit.toLatin1();
    QTest::newRow("windows-1252") << "<?xml version=\"1.0\" encoding=\"windows-1252\"?>"
            + encoded("windows-1252", QStringLiteral("<r a=\"Zoë €\">Zoë €</r>"));
}

// Ordinary documents read as Qt's reader reads them: in UTF-16 with or without a byte-order mark,
// in either order, and in the 8-bit encoding they declare; a reader that takes only bytes reads
// the same characters from boundedBytes.
void TestXmlUtils::documentsReadInTheirEncoding()
{
    QFETCH(QByteArray, xml);

    // Gives the name, the attribute and the text of the root, and an error as one entry more.
    // Three entries therefore also mean that the reader met no error and delivered the text in one
    // piece.
    const auto rootOf = [](QXmlStreamReader &reader) {
        QStringList read;
        while (!reader.atEnd()) {
            const QXmlStreamReader::TokenType token = reader.readNext();
            if (token == QXmlStreamReader::StartElement)
                read << reader.name().toString() << reader.attributes().value("a").toString();
            else if (token == QXmlStreamReader::Characters)
                read << reader.text().toString();
        }
        if (reader.hasError())
            read << reader.errorString();
        return read;
    };
    // The expectation comes from Qt's reader given the raw bytes, not from a literal. The two
    // checks after it make sure that this reader understood the document, since comparing two
    // equal failures would prove nothing.
    QXmlStreamReader raw(xml);
    const QStringList expected = rootOf(raw);
    QCOMPARE(expected.size(), 3);
    QVERIFY(expected.at(2).startsWith(QStringLiteral("Zoë")));

    QString refused;
    QVERIFY(XmlUtils::documentText(xml, &refused).contains(expected.at(2)));
    QVERIFY2(refused.isEmpty(), qPrintable(refused));
    QVERIFY(XmlUtils::boundsError(xml).isEmpty());
    QXmlStreamReader bounded;
    XmlUtils::addBoundedData(bounded, xml);
    QCOMPARE(rootOf(bounded), expected);
    // The bytes returned are for a parser that does its own decoding. They have to pass the bounds
    // a second time, so they can be handed on to something that checks them again.
    const QByteArray readable = XmlUtils::boundedBytes(xml, &refused);
    QVERIFY2(refused.isEmpty(), qPrintable(refused));
    QXmlStreamReader bytes(readable);
    QCOMPARE(rootOf(bytes), expected);
    QVERIFY(XmlUtils::boundsError(readable).isEmpty());

    QDomDocument document;
    QVERIFY(XmlUtils::loadDomDocument(document, xml));
    QCOMPARE(document.documentElement().text(), expected.at(2));
    QCOMPARE(document.documentElement().attribute("a"), expected.at(1));
}

void TestXmlUtils::plainNamesReadEitherOrder_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("characters"); // what the document is read as
    QTest::addColumn<QString>("rootText"); // null: no document reads

    using HostileXml::encoded;
    const QString body = QStringLiteral("<r a=\"Zoë €\">Zoë € \U0001F3AC</r>");
    const auto declared = [](const char *encoding) {
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>").arg(QLatin1String(encoding));
    };
    const QString text = QStringLiteral("Zoë € \U0001F3AC");
    for (const char *name : {"UTF-16", "ISO-10646-UCS-2"}) {
        for (const char *order : {"UTF-16BE", "UTF-16LE"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 declaring %2").arg(order, name)))
                << encoded(order, declared(name) + body) << declared(name) + body << text;
        }
    }
    for (const bool big : {true, false}) {
        QTest::newRow(big ? "UTF-32BE declaring UTF-32" : "UTF-32LE declaring UTF-32")
            << utf32(big, declared("UTF-32") + body) << declared("UTF-32") + body << text;
    }
    // The declaration in one order over a body in the other is read in the order its first bytes
    // say, to the end: the body is no markup then.
    const auto mixed = [&](const char *first, const char *then) {
        // The expected characters are the whole input decoded with the codec of the first part.
        // The declaration then reads properly, and the rest turns into other characters, since its
        // bytes are taken in the wrong order. The null root text says that no document comes of
        // it.
        const QByteArray bytes = encoded(first, declared("UTF-16")) + encoded(then, body);
        QTest::newRow(qPrintable(QStringLiteral("%1 declaring UTF-16 over %2").arg(first, then)))
            << bytes << QTextCodec::codecForName(first)->toUnicode(bytes) << QString();
    };
    mixed("UTF-16BE", "UTF-16LE");
    mixed("UTF-16LE", "UTF-16BE");
}

// "UTF-16" and "UTF-32" name either byte order: a document without a byte-order mark declaring
// one is read in the order its first bytes say, in either order alike, by every reader.
void TestXmlUtils::plainNamesReadEitherOrder()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, characters);
    QFETCH(QString, rootText);

    QString refused;
    QCOMPARE(XmlUtils::documentText(xml, &refused), characters);
    QVERIFY2(refused.isEmpty(), qPrintable(refused));
    // The rows of mixed order pass the bounds too: they are decodable and small. They fail only in
    // the parser, as no markup follows the declaration.
    QVERIFY(XmlUtils::boundsError(xml).isEmpty());
    QDomDocument document;
    QString message;
    QCOMPARE(XmlUtils::loadDomDocument(document, xml, &message), !rootText.isNull());
    QCOMPARE(document.documentElement().text(), rootText);
    // An error gives an empty list here, so a row without a readable document compares equal to
    // the empty expectation.
    const auto rootOf = [](QXmlStreamReader &reader) {
        QStringList read;
        while (!reader.atEnd()) {
            const QXmlStreamReader::TokenType token = reader.readNext();
            if (token == QXmlStreamReader::StartElement)
                read << reader.attributes().value("a").toString();
            else if (token == QXmlStreamReader::Characters)
                read << reader.text().toString();
        }
        return reader.hasError() ? QStringList() : read;
    };
    const QStringList expected = rootText.isNull() ? QStringList() : QStringList {"Zoë €", rootText};
    QXmlStreamReader bounded;
    XmlUtils::addBoundedData(bounded, xml);
    QCOMPARE(rootOf(bounded), expected);
    QXmlStreamReader bytes(XmlUtils::boundedBytes(xml, &refused));
    QVERIFY2(refused.isEmpty(), qPrintable(refused));
    QCOMPARE(rootOf(bytes), expected);
}

void TestXmlUtils::readsAsUtf8_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("utf8");

    const auto declaring
        = [](const QByteArray &encoding) { return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?><r/>"; };
    QTest::newRow("no declaration") << QByteArray("<r>Zo\xC3\xAB</r>") << true;
    QTest::newRow("a declaration naming no encoding") << QByteArray("<?xml version=\"1.0\"?><r/>") << true;
    QTest::newRow("declaring UTF-8") << declaring("UTF-8") << true;
    QTest::newRow("declaring utf-8") << declaring("utf-8") << true;
    QTest::newRow("UTF-8's byte-order mark, declaring UTF-8") << "\xEF\xBB\xBF" + declaring("UTF-8") << true;
    QTest::newRow("declaring ISO-8859-1") << declaring("ISO-8859-1") << false;
    QTest::newRow("declaring UTF-16") << declaring("UTF-16") << false;
    // An encoding that Qt does not know is not taken as UTF-8, nor is a name given twice or one
    // written with a character reference, even if it would come out as UTF-8.
    QTest::newRow("declaring an encoding not known") << declaring("x-none") << false;
    QTest::newRow("declaring UTF-8 twice")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" encoding=\"UTF-8\"?><r/>") << false;
    QTest::newRow("declaring UTF-8 with a reference") << declaring("UTF&#45;8") << false;
    // Not read as a declaration, as documentText does not: the bytes are read as UTF-8.
    QTest::newRow("a declaration broken off, naming ISO-8859-1")
        << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"<r/>") << true;
    QTest::newRow("UTF-16LE") << HostileXml::encoded("UTF-16LE", "<r/>") << false;
    QTest::newRow("UTF-16BE declaring UTF-8") << HostileXml::encoded("UTF-16BE", declaring("UTF-8")) << false;
    QTest::newRow("UTF-16's byte-order mark") << "\xFF\xFE" + HostileXml::encoded("UTF-16LE", "<r/>") << false;
    QTest::newRow("UTF-32BE") << HostileXml::encoded("UTF-32BE", "<r/>") << false;
    // The length is given because the mark begins with zero bytes, at which a C string would end.
    QTest::newRow("UTF-32's byte-order mark")
        << QByteArray("\0\0\xFE\xFF", 4) + HostileXml::encoded("UTF-32BE", "<r/>") << false;
}

// Whether documentText reads the bytes in UTF-8 is told from their first bytes and their
// declaration alone.
void TestXmlUtils::readsAsUtf8()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, utf8);
    QCOMPARE(XmlUtils::readsAsUtf8(bytes), utf8);
    // Past the declaration nothing counts.
    QCOMPARE(XmlUtils::readsAsUtf8(bytes + "\xFF\xFE"), utf8);
}

void TestXmlUtils::undecodableDocumentsAreRefused_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("refusal");

    QTest::newRow("bytes that are no UTF-8") << QByteArray("<r>Zo\xEB</r>") << "no characters in its encoding (UTF-8)";
    // The length of 10 is needed for the zero byte in the middle: 3 for the start tag, 3 for a,
    // the zero byte and b, and 4 for the end tag.
    QTest::newRow("U+0000") << QByteArray("<r>a\0b</r>", 10) << "(U+0000)";
    QTest::newRow("an encoding not known")
        << QByteArray("<?xml version=\"1.0\" encoding=\"x-none\"?><r/>") << "does not read (x-none)";
    QTest::newRow("UTF-16 declaring an encoding not known") << HostileXml::encoded("UTF-16LE",
        "<?xml version=\"1.0\" encoding=\"x-none\"?><r/>") << "does not read (x-none)";
}

// What Qt's reader refuses to read is refused before it, with what it is.
void TestXmlUtils::undecodableDocumentsAreRefused()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, refusal);

    // First makes sure that Qt's own reader gives up on these bytes too. The bounds therefore
    // refuse nothing here that would otherwise have been read.
    QXmlStreamReader raw(xml);
    while (!raw.atEnd())
        raw.readNext();
    QVERIFY(raw.hasError());

    QVERIFY2(XmlUtils::scanBoundsError(xml).contains(refusal), qPrintable(XmlUtils::scanBoundsError(xml)));
    QDomDocument document;
    QString message;
    QVERIFY(!XmlUtils::loadDomDocument(document, xml, &message));
    QVERIFY2(message.contains(refusal), qPrintable(message));
    QVERIFY(document.documentElement().isNull());
}

void TestXmlUtils::bytesOfNoCharacterAreRefused_data()
{
    QTest::addColumn<QByteArray>("witness");
    QTest::addColumn<QByteArray>("hostile");
    QTest::addColumn<QString>("encoding");

    // The document in the encoding, declaring it, with the bytes put in its root's text or after
    // its end; the witness is the same document without them.
    const auto row = [](const char *name, const char *codec, const QString &text, const QByteArray &inner,
                         const QByteArray &after = QByteArray()) {
        // The extra bytes are put in after encoding, since a codec would never produce them from
        // characters. One group goes between the text and the end tag, the other behind the whole
        // document, and the witness is made from the same start and end.
        const QString head = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?><r>").arg(QLatin1String(codec));
        const QByteArray start = HostileXml::encoded(codec, head + text);
        const QByteArray end = HostileXml::encoded(codec, QStringLiteral("</r>"));
        QTest::newRow(name) << start + end << start + inner + end + after << codec;
    };
    // Qt reads these through ICU, which puts U+FFFD in place of what it cannot decode; GB18030
    // writes U+FFFD itself, which reads.
    row("US-ASCII, a byte past 0x7F", "US-ASCII", "abc", "\x80");
    row("Shift_JIS, a byte that begins no character", "Shift_JIS", "日本語", "\xA0");
    row("Shift_JIS, a first byte before markup", "Shift_JIS", "日本語", "\x81");
    row("Shift_JIS, a character cut off at the end", "Shift_JIS", "日本語", "", "\x88");
    // The text of the GB18030 rows holds U+FFFD as a proper character, and the witness has to
    // read. So looking for U+FFFD in the decoded text is not enough to tell a failed decoding.
    row("GB18030, a byte that begins no character", "GB18030", "汉字 \uFFFD", "\x80");
    row("GB18030, a four-byte character cut short", "GB18030", "汉字 \uFFFD", "\x81\x30");
    row("ISO-8859-8, a byte it leaves out", "ISO-8859-8", "שלום", "\xA1");
    // Qt's own decoders keep a character cut off at the end to themselves.
    row("UTF-8, a character cut off at the end", "UTF-8", "Zoë", "", "\xC3");
    row("UTF-16LE, an odd byte at the end", "UTF-16LE", "Zoë", "", "x");
    row("UTF-32BE, a unit cut off at the end", "UTF-32BE", "Zoë", "", QByteArray("\0\0", 2));
}

// Bytes that are no characters in the encoding a document is read in are refused in every
// encoding, saying which, through every way it is read; without them the document reads.
void TestXmlUtils::bytesOfNoCharacterAreRefused()
{
    QFETCH(QByteArray, witness);
    QFETCH(QByteArray, hostile);
    QFETCH(QString, encoding);

    const QTextCodec *const codec = QTextCodec::codecForName(encoding.toLatin1());
    QString refused;
    // The witness must decode to just what the codec gives. That shows that the refusal below
    // comes from the added bytes and not from the encoding or the text.
    QCOMPARE(XmlUtils::documentText(witness, &refused), codec->toUnicode(witness));
    QVERIFY2(refused.isEmpty(), qPrintable(refused));
    QDomDocument read;
    QVERIFY(XmlUtils::loadDomDocument(read, witness));

    const QString refusal
        = QStringLiteral("The XML document holds bytes that are no characters in its encoding (%1).").arg(encoding);
    QVERIFY(XmlUtils::documentText(hostile, &refused).isNull());
    QCOMPARE(refused, refusal);
    refusedByEveryReader(hostile, refusal);
}

void TestXmlUtils::halvesOfCharactersAreRefused_data()
{
    QTest::addColumn<QByteArray>("witness");
    QTest::addColumn<QByteArray>("hostile");
    QTest::addColumn<QString>("codec");

    // A reader given the characters reads "?" for the half, which ends the instruction there:
    // the element after it is read, where the scan passes over it in the instruction.
    const auto hiding = [](QChar half, int count) {
        // To a scan that sees the half as it is, the instruction runs to the "?>" near the end and
        // only <r/> remains. A reader that gets "?" in its place sees "?>" right there and then
        // meets the element with its attributes.
        return "<?x " + QString(half) + "> " + HostileXml::elementOf(count) + " ?><r/>";
    };
    const int bound = XmlUtils::MaximumAttributes;
    for (const char *codec : {"UTF-16LE", "UTF-16BE"}) {
        // The witness carries the high half U+D800 and the hostile document the low half U+DC00,
        // so each kind of half is met in each byte order.
        QTest::newRow(qPrintable(QStringLiteral("a half in %1").arg(QLatin1String(codec))))
            << HostileXml::encoded(codec, hiding(QChar(0xD800), bound + 1))
            << HostileXml::encoded(codec, hiding(QChar(0xDC00), 100000)) << codec;
    }
    // Qt's decoder gives halves of characters for a unit past U+10FFFF.
    const auto beyond = [&](int count) {
        // The tilde only marks the place. Its unit 00 00 00 7E is replaced by 00 20 00 7E, which
        // is 0x20007E and above the last code point 0x10FFFF. Both arrays are given their length
        // because they contain zero bytes.
        QByteArray bytes = HostileXml::encoded("UTF-32BE", hiding(QLatin1Char('~'), count));
        return bytes.replace(QByteArray("\0\0\0~", 4), QByteArray("\0\x20\0~", 4));
    };
    QTest::newRow("UTF-32BE past U+10FFFF") << beyond(bound + 1) << beyond(100000) << "UTF-32BE";
}

// The characters a document decodes to are whole, so that every reader given them reads them
// as the bounds were taken on them.
void TestXmlUtils::halvesOfCharactersAreRefused()
{
    QFETCH(QByteArray, witness);
    QFETCH(QByteArray, hostile);
    QFETCH(QString, codec);

    // The reader gets the characters already decoded and no bytes. The first element it meets has
    // 513 attributes and is not <r/>, which shows that the instruction ended at the half.
    QXmlStreamReader given(QTextCodec::codecForName(codec.toLatin1())->toUnicode(witness));
    int attributes = -1;
    while (!given.atEnd() && attributes < 0) {
        if (given.readNext() == QXmlStreamReader::StartElement)
            attributes = given.attributes().size();
    }
    QCOMPARE(attributes, XmlUtils::MaximumAttributes + 1);

    const QString refusal = QStringLiteral("The XML document holds code units that are no Unicode characters.");
    QString refused;
    QVERIFY(XmlUtils::documentText(hostile, &refused).isNull());
    QCOMPARE(refused, refusal);
    refusedByEveryReader(hostile, refusal);
}

void TestXmlUtils::surrogateUnitsOfUtf32AreRefused_data()
{
    QTest::addColumn<QByteArray>("witness");
    QTest::addColumn<QByteArray>("hostile");

    // The document in the order given, with "é" in its root's text; in the hostile form the unit
    // of "é" gives way to those given.
    const auto row = [](const char *name, bool big, const QByteArray &mark, const QVector<uint> &units) {
        // The single "é" marks the place, as its unit occurs once in the text. Replacing it in the
        // encoded bytes leaves the declaration, the mark and the rest as they are in the witness.
        const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-32\"?><r>a\u00E9b</r>");
        const QByteArray witness = mark + utf32(big, text);
        QTest::newRow(name) << witness
                            << QByteArray(witness).replace(utf32(big, QStringLiteral("\u00E9")), utf32(big, units));
    };
    row("UTF-32BE, the units of a pair", true, QByteArray(), {0xD83D, 0xDE00});
    row("UTF-32LE, the units of a pair", false, QByteArray(), {0xD83D, 0xDE00});
    row("UTF-32 with a byte-order mark, the units of a pair", true, QByteArray("\0\0\xFE\xFF", 4), {0xD800, 0xDC00});
    // The units are a high surrogate followed by the letter a, so there is no low one to complete
    // it. The rows above have both values of a pair, each in four bytes of its own, and are
    // refused just the same.
    row("UTF-32BE, a high surrogate's unit alone", true, QByteArray(), {0xDBFF, 0x61});
    row("UTF-32LE, a low surrogate's unit alone", false, QByteArray(), {0xDFFF});
}

// Units of UTF-32 of a surrogate's value are no characters, also two in a row that would make a
// pair in UTF-16: refused as every unit that is no character, through every way a document is
// read.
void TestXmlUtils::surrogateUnitsOfUtf32AreRefused()
{
    QFETCH(QByteArray, witness);
    QFETCH(QByteArray, hostile);

    QString refused;
    // Only the part behind the first "<r>" is compared, so the check does not depend on how the
    // declaration or a byte-order mark is handed on.
    QCOMPARE(XmlUtils::documentText(witness, &refused).section("<r>", 1), QStringLiteral("a\u00E9b</r>"));
    QVERIFY2(refused.isEmpty(), qPrintable(refused));
    QDomDocument read;
    QVERIFY(XmlUtils::loadDomDocument(read, witness));

    const QString refusal = QStringLiteral("The XML document holds code units that are no Unicode characters.");
    QVERIFY(XmlUtils::documentText(hostile, &refused).isNull());
    QCOMPARE(refused, refusal);
    refusedByEveryReader(hostile, refusal);
}

void TestXmlUtils::namespacesAreBounded_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("refused");

    using HostileXml::defaultedNamespaces;
    using HostileXml::stackedNamespaces;
    const int bound = XmlUtils::MaximumNamespaces;
    QTest::newRow("256 levels of 500 prefixes over 20,000 elements")
        << stackedNamespaces(256, 500, QByteArray("<r:e/>").repeated(20000)) << true;
    QTest::newRow("1,024 levels of 500 prefixes over 20,000 elements")
        << stackedNamespaces(1024, 500, QByteArray("<r:e/>").repeated(20000)) << true;
    // 511 attributes whose prefix belongs to the root. Each prefixed name has to be looked up
    // through the declarations in scope, so 200 such elements under many levels multiply the work.
    const QByteArray prefixed = "<e" + HostileXml::attributes(511, " r:a%1=\"\"").toLatin1() + "/>";
    QTest::newRow("128 levels of 500 over 200 elements of 511 prefixed attributes")
        << stackedNamespaces(128, 500, prefixed.repeated(200)) << true;
    // The root's prefix and 51 levels of 5: the most in scope at once.
    QTest::newRow("at the bound") << stackedNamespaces((bound - 1) / 5, 5, prefixed.repeated(20)) << false;
    // The 256 of the row before are in scope, and the element adds the 257th. It is empty and
    // closes at once, yet its own declaration counts while its names are resolved.
    QTest::newRow("one past, on an empty element")
        << stackedNamespaces((bound - 1) / 5, 5, "<r:e xmlns:q=\"urn:q\"/>") << true;
    // 20,000 declarations in all, but those of one sibling go out of scope at its end, so no more
    // than 200 count at any time.
    QTest::newRow("siblings of 200 each") << "<r>"
            + QByteArray("<a" + HostileXml::attributes(200, " xmlns:p%1=\"urn:p\"").toLatin1() + "/>").repeated(100)
            + "</r>" << false;
    // Redeclaring the default namespace adds one for each level, which makes 300. The document is
    // also deeper than the nesting bound, so the namespace refusal has to be the one that is
    // reported.
    QTest::newRow("a default namespace on each of 300 levels")
        << QByteArray("<a xmlns=\"urn:d\">").repeated(300) + QByteArray("</a>").repeated(300) << true;
    // Qt adds a document type's default namespace declarations to every such element.
    QTest::newRow("64 by default on 5 levels") << defaultedNamespaces(64, 5, "<x/>") << true;
    // 64 on each of 4 open elements make 256, which is just allowed, while the fifth level of the
    // row before brings 320.
    QTest::newRow("64 by default on 4 levels") << defaultedNamespaces(64, 4, "<x/>") << false;
    QTest::newRow("512 by default on 5,000 levels over 5,000 elements")
        << defaultedNamespaces(512, 5000, QByteArray("<x/>").repeated(5000)) << true;
    const QByteArray entity = "<!DOCTYPE r:r [<!ENTITY e \"<b"
        + HostileXml::attributes(100, " xmlns:x%1='urn:x'").toLatin1() + "><c/></b>\">]>";
    // Where the entity is used its 100 declarations join those already open: 40 levels of 5 and
    // the root's one make 301. Under 20 levels it is 201, which is within the bound.
    QTest::newRow("an entity's declarations under 40 levels of 5") << entity + stackedNamespaces(40, 5, "&e;") << true;
    QTest::newRow("an entity's declarations under 20 levels of 5") << entity + stackedNamespaces(20, 5, "&e;") << false;
    // The entity is never referenced and is still refused: its own 100 elements of 3 declarations
    // hold 300 in scope by themselves.
    QTest::newRow("an entity stacking 300") << "<!DOCTYPE r [<!ENTITY e \""
            + QByteArray("<b xmlns:x='urn:x' xmlns:y='urn:y' xmlns:z='urn:z'>").repeated(100)
            + QByteArray("</b>").repeated(100)
            + "\">]><r/>" << true;
}

// Namespace declarations in scope at once, written or given by a document type, are bounded
// before a reader resolves names through them (Qt's reader looks each prefixed name up through
// all of them): summed over the open elements, through every way a document is read.
void TestXmlUtils::namespacesAreBounded()
{
    QFETCH(QByteArray, xml);
    QFETCH(bool, refused);

    const QString error
        = QStringLiteral("more than %1 namespace declarations in scope").arg(XmlUtils::MaximumNamespaces);
    // The second sentence is for the rows whose document type declares 512 attributes, as those
    // are refused for the declarations before any scope is summed up.
    readsUnlessRefused(xml, refused, {error, QStringLiteral("declares more than")});
}

void TestXmlUtils::charactersAsXmlReadsThem_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("attribute");

    // 127916 is 0x1F3AC, which takes two code units in a QString. The reference has to become the
    // pair and not a value cut to 16 bits.
    QTest::newRow("reference past the BMP, decimal")
        << QByteArray("<r a=\"&#127916;\">&#127916;</r>") << QString::fromUcs4(U"\U0001F3AC")
        << QString::fromUcs4(U"\U0001F3AC");
    QTest::newRow("first character past the BMP, hexadecimal")
        << QByteArray("<r a=\"&#x10000;\">&#x10000;</r>") << QString::fromUcs4(U"\U00010000")
        << QString::fromUcs4(U"\U00010000");
    QTest::newRow("written past the BMP") << QByteArray("<r a=\"\xF0\x9F\x8E\xAC\">\xF0\x9F\x8E\xAC</r>")
                                          << QString::fromUcs4(U"\U0001F3AC") << QString::fromUcs4(U"\U0001F3AC");
    // In text a CR LF and a lone CR each become one line feed. In the attribute the pair becomes a
    // single space and not two. The row after it writes the same characters as references, which
    // are left as they are.
    QTest::newRow("CR LF and CR") << QByteArray("<r a=\"1\r\n2\">1\r\n2\r3</r>") << "1\n2\n3"
                                  << "1 2";
    QTest::newRow("referenced CR") << QByteArray("<r a=\"1&#13;&#10;2\">1&#13;&#10;2</r>") << "1\r\n2"
                                   << "1\r\n2";
    QTest::newRow("tab in an attribute") << QByteArray("<r a=\"1\t2\">1\t2</r>") << "1\t2"
                                         << "1 2";
}

// Character references and line ends read as XML 1.0 has every reader see them.
void TestXmlUtils::charactersAsXmlReadsThem()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, text);
    QFETCH(QString, attribute);

    QDomDocument document;
    QVERIFY(XmlUtils::loadDomDocument(document, xml));
    QCOMPARE(document.documentElement().text(), text);
    // readNodeText looks at the first child only, so its being equal to the whole text shows that
    // references do not split the text into several nodes.
    QCOMPARE(XmlUtils::readNodeText(document.documentElement()), text);
    QCOMPARE(document.documentElement().attribute("a"), attribute);
}

// The nodes a reader meets are those the file holds, as the readers have always had them.
void TestXmlUtils::documentNodes()
{
    QDomDocument document;
    QVERIFY(XmlUtils::loadDomDocument(document,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- first -->\n<!DOCTYPE xmeml PUBLIC \"p\" \"s\" "
        "[<!ATTLIST a d CDATA \"default\">]>\n<?pi x?>\n<xmeml xmlns:q=\"urn:q\" q:v=\"1\">\n  <a/>\n  <b>  </b>"
        "<c><![CDATA[  ]]></c><d>t<!--c-->u</d><e>x &amp; y</e>\n</xmeml><!-- after -->"));
    QCOMPARE(document.doctype().name(), QStringLiteral("xmeml"));
    QCOMPARE(document.doctype().publicId(), QStringLiteral("p"));
    QCOMPARE(document.doctype().systemId(), QStringLiteral("s"));
    // Lists the children of the document with name and value. The declaration appears as a
    // processing instruction named xml, an element has no value, and the document type is not
    // among the children but is reached through doctype().
    QStringList top;
    for (QDomNode node = document.firstChild(); !node.isNull(); node = node.nextSibling())
        top << node.nodeName() + "=" + node.nodeValue();
    // The parentheses round the list are needed, as the commas in its braces would otherwise
    // separate arguments of the macro.
    QCOMPARE(top,
        (QStringList {"xml=version='1.0' encoding='UTF-8'", "#comment= first ", "pi=x", "xmeml=", "#comment= after "}));
    const QDomElement root = document.documentElement();
    // Without namespace processing the declaration xmlns:q is an attribute like any other, and
    // prefixed names are looked up as written.
    QCOMPARE(root.attributes().size(), 2);
    QCOMPARE(root.attribute("q:v"), QStringLiteral("1"));
    QCOMPARE(root.attribute("xmlns:q"), QStringLiteral("urn:q"));
    // Defaults from the document type are not the element's own; white space alone is no text.
    QVERIFY(!root.firstChildElement("a").hasAttribute("d"));
    QVERIFY(!root.firstChildElement("b").hasChildNodes());
    QVERIFY(root.firstChildElement("c").firstChild().isCDATASection());
    QCOMPARE(root.firstChildElement("c").text(), QStringLiteral("  "));
    // A comment splits the text round it, which gives a text, a comment and a text.
    QCOMPARE(root.firstChildElement("d").childNodes().size(), 3);
    QCOMPARE(XmlUtils::readNodeText(root.firstChildElement("e")), QStringLiteral("x & y"));

    // What parses before a fault is kept.
    QDomDocument broken;
    // A fault in the syntax leaves the elements read so far in the document, unlike a refusal by
    // the bounds, which leaves no root. Callers must therefore go by the returned value and not by
    // the document being empty.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^readXMLFile:"));
    QVERIFY(!XmlUtils::loadDomDocument(broken, "<r><name>kept</name><open></r>"));
    QCOMPARE(XmlUtils::readTextContainingElement(broken.documentElement(), "name"), QStringLiteral("kept"));

    // A declaration and a comment alone make no document: the load has to report failure, although
    // each part is correct by itself.
    QDomDocument empty;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^readXMLFile:"));
    QVERIFY(!XmlUtils::loadDomDocument(empty, "<?xml version=\"1.0\"?><!-- nothing -->"));
    QVERIFY(empty.documentElement().isNull());
}

// A streaming reader given the bound stops before the parser expands anything.
void TestXmlUtils::streamReaderStopsAtEntityBound()
{
    const QByteArray bomb = entityDocument(QByteArray(4000, 'x'), 100000);
    QXmlStreamReader reader;
    XmlUtils::addBoundedData(reader, bomb);
    // Adds up what the reader delivers as text. It stays 0, so the refusal comes before the first
    // expansion and not after the first 8 MiB.
    qint64 characters = 0;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::Characters)
            characters += reader.text().size();
    }
    QCOMPARE(characters, qint64(0));
    QVERIFY(reader.hasError());
    QVERIFY(reader.errorString().contains("expand to more than 8 MiB"));

    // The counterpart within the bound: the same form with 2 references must be read in full, so
    // the bound does not refuse entities as such.
    const QByteArray fine = entityDocument("ok", 2);
    QXmlStreamReader within;
    XmlUtils::addBoundedData(within, fine);
    QString text;
    while (!within.atEnd()) {
        if (within.readNext() == QXmlStreamReader::Characters)
            text += within.text();
    }
    QVERIFY(!within.hasError());
    QCOMPARE(text, QStringLiteral("okok"));
}

// A parsed document keeps its XML declaration as a node; writing it must not give two.
void TestXmlUtils::serialiseLoadedDocument()
{
    QDomDocument document;
    // The input is Latin-1, where 0xE9 is "é". After loading, the tree holds characters, and the
    // output must be UTF-8 with a declaration that says so.
    QVERIFY(XmlUtils::loadDomDocument(document, "<?xml version='1.0' encoding='ISO-8859-1'?>\n<r><a>\xE9</a></r>"));

    const QByteArray bytes = XmlUtils::docToXMLData(document);
    QCOMPARE(bytes, QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r>\n    <a>\xC3\xA9</a>\n</r>\n"));

    // The root follows the declaration directly here, with no line break, as the document has no
    // type that was taken out.
    const QByteArray without = XmlUtils::docToXMLDataWithoutDOCTYPE(document, "UTF-8");
    QCOMPARE(without, QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>\n    <a>\xC3\xA9</a>\n</r>\n"));

    QDomDocument back;
    QVERIFY(XmlUtils::loadDomDocument(back, bytes));
    QCOMPARE(back.documentElement().text(), QString::fromUtf8("é"));
}

// A document is written as UTF-8 whatever encoding it declares, without asking that encoding's
// codec about each character (for millions of them, UTF-7's takes tens of seconds); what is
// written is what QDom writes.
void TestXmlUtils::serialiseAsksNoCodec_data()
{
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QByteArray>("written"); // after the UTF-8 declaration

    // Asking for the name creates the codec and so registers it with Qt. QtTest runs this slot
    // before the test itself, so the encoding is known by the time a document declaring it is
    // loaded.
    const QByteArray counting = CountingCodec::instance()->name();
    // On writing, "&" and "<" are escaped again and ">" is left plain, as it needs escaping only
    // where it follows "]]".
    QTest::newRow("text and attributes") << counting << QByteArray("<r a=\"caf\xE9\"><t>\xE9 &amp; &lt; &gt;</t></r>")
                                         << QByteArray(
                                                "<r a=\"caf\xC3\xA9\">\n    <t>\xC3\xA9 &amp; &lt; ></t>\n</r>\n");
    QTest::newRow("document type") << counting << QByteArray("<!DOCTYPE r SYSTEM \"r.dtd\"><r>x</r>")
                                   << QByteArray("<!DOCTYPE r SYSTEM 'r.dtd'>\n<r>x</r>\n");
    QTest::newRow("public document type, comment and instruction first")
        << counting << QByteArray("<!DOCTYPE r PUBLIC \"-//Z//R\" \"r.dtd\"><!-- c --><?p d?><r><![CDATA[a<b]]></r>")
        << QByteArray("<!DOCTYPE r PUBLIC '-//Z//R' 'r.dtd'>\n<!-- c -->\n<?p d?>\n<r><![CDATA[a<b]]></r>\n");
    // The references were replaced by their text on loading, so the output has six characters and
    // the type is written without the declaration of the entity.
    QTest::newRow("entities") << counting << entityDocument("\xE9\xE9", 3)
                              << QByteArray("<!DOCTYPE r>\n<r>\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9</r>\n");
    // UTF-7 "+ACY-" is "&": a million characters from entities, under the bound.
    const QByteArray utf7 = "<!DOCTYPE r [<!ENTITY e \"" + QByteArray(4000, 'x') + "\">]><r>"
        + QByteArray("+ACY-e;").repeated(250) + "+AOk-</r>";
    QTest::newRow("UTF-7, a million characters")
        << QByteArray("UTF-7") << utf7 << "<!DOCTYPE r>\n<r>" + QByteArray(1000000, 'x') + "\xC3\xA9</r>\n";
}

void TestXmlUtils::serialiseAsksNoCodec()
{
    QFETCH(QByteArray, encoding);
    QFETCH(QByteArray, document);
    QFETCH(QByteArray, written);
    QDomDocument loaded;
    QVERIFY(XmlUtils::loadDomDocument(loaded, "<?xml version='1.0' encoding='" + encoding + "'?>" + document));
    // Set to zero after the load, so that only what the writer asks of the codec is counted.
    CountingCodec::instance()->encodes = 0;
    const QByteArray bytes = XmlUtils::docToXMLData(loaded);
    QCOMPARE(bytes, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + written);
    QCOMPARE(CountingCodec::instance()->encodes, 0);
    // Reading the output back and comparing the texts shows that nothing was lost, apart from the
    // form of the bytes.
    QDomDocument back;
    QVERIFY(XmlUtils::loadDomDocument(back, bytes));
    QCOMPARE(back.documentElement().text(), loaded.documentElement().text());
}

void TestXmlUtils::writtenAsQDomWrites_data()
{
    QTest::addColumn<QByteArray>("xml");

    QTest::newRow("mixed content") << QByteArray("<r>a<b>c</b>d<e/>f<!--g-->h<![CDATA[i]]>j<?k l?>m</r>");
    QTest::newRow("comments and instructions between elements")
        << QByteArray("<r><!--one--><a/><!--two--><?p d?><b><!--in--></b><?q?></r>");
    QTest::newRow("elements empty and nested") << QByteArray("<r><a/><b><c><d/></c></b><e></e></r>");
    QTest::newRow("texts beside elements at each level") << QByteArray("<r>t<a>u<b/>v<c>w</c></a>x</r>");
    QTest::newRow("40 attributes of every character escaped")
        << "<r" + attributes(40, " a%1=\"&lt;&amp;&quot;'&gt;]]&gt;&#10;&#13;&#9;\"") + "><e b='\"'/></r>";
    QTest::newRow("public document type") << QByteArray("<!DOCTYPE r PUBLIC \"-//Z//R\" \"r.dtd\"><r>x</r>");
    QTest::newRow("declaration, then nodes round the root")
        << QByteArray("<?xml version=\"1.0\"?><!-- c --><?p d?><r/><!-- after --><?q e?>");
    // 255 nested elements and the <b/> inside the last one make 256 levels, the most that the
    // loader accepts, with text on both sides of the innermost element.
    QTest::newRow("256 levels") << nested(XmlUtils::MaximumDepth - 1, "x<b/>y");
}

// Documents as the readers load them are written byte for byte as QDom's own writer writes them.
void TestXmlUtils::writtenAsQDomWrites()
{
    QFETCH(QByteArray, xml);
    QDomDocument document;
    QVERIFY(XmlUtils::loadDomDocument(document, xml));
    checkWrittenAsQDomWrites(document);
}

void TestXmlUtils::textsWrittenAsQDomWrites_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("markup") << QStringLiteral("<a href=\"x\">&amp; 'q'</a>");
    // Only a ">" right after "]]" must be escaped. The row mixes that with a blank in between,
    // three brackets, an overlapping second "]]>" and an ampersand in between, where a writer that
    // looks back too little or too far would go wrong.
    QTest::newRow("]]> and the forms near it") << QStringLiteral("]]> ]] > ]]]> ]>]]> ]&]> ]]");
    QTest::newRow("line ends and tabs") << QStringLiteral("a\r\nb\rc\nd\te\r");
    QTest::newRow("characters past the BMP") << QStringLiteral("\U0001F3AC \U0001F600");
    // Halves without a partner cannot be encoded as UTF-8. The writers must put in their place
    // what QDom's stream does, also for one at the very end of the text.
    QTest::newRow("halves of characters") << QString(QChar(0xD83D)) + "x" + QChar(0xDE00) + QChar(0xD800);
    QTest::newRow("non-characters and controls") << QStringLiteral("\uFFFE\uFFFF\u0001\u001F");
    QTest::newRow("blanks") << QStringLiteral("   ");
    QTest::newRow("empty") << QString();
    QTest::newRow("ending in a dash") << QStringLiteral("a -");
}

// Every text and attribute of a document made by code, the exports', is written as QDom writes
// it, in every place a text stands; a document holding a node of a kind QDom writes itself
// (made with a namespace, an entity reference) is written by QDom.
void TestXmlUtils::textsWrittenAsQDomWrites()
{
    QFETCH(QString, text);
    // Runs once without and once with a document type, since the type affects where the writers
    // put their line breaks and what is cut out.
    for (const bool typed : {false, true}) {
        QDomDocument document
            = typed ? QDomDocument(QDomImplementation().createDocumentType("r", QString(), "r.dtd")) : QDomDocument();
        document.appendChild(document.createComment(text));
        QDomElement root = XmlUtils::createElement(document, document, "r");
        root.setAttribute("a", text);
        // The second attribute has a letter behind the text, so an ending such as "]]" or a lone
        // half is also tried with something following it.
        root.setAttribute("b", text + "b");
        XmlUtils::createTextContainingElement(document, root, "t", text);
        QDomElement mixed = XmlUtils::createElement(document, root, "m");
        mixed.appendChild(document.createTextNode(text));
        mixed.appendChild(document.createElement("e"));
        mixed.appendChild(document.createTextNode(text));
        mixed.appendChild(document.createComment(text));
        mixed.appendChild(document.createCDATASection(text));
        mixed.appendChild(document.createProcessingInstruction("p", text));
        mixed.appendChild(document.createTextNode(text));
        mixed.appendChild(document.createComment(text));
        root.appendChild(document.createProcessingInstruction("q", text));
        // Outside any element a double quote is escaped too.
        document.appendChild(document.createTextNode(text));
        checkWrittenAsQDomWrites(document);

        // An attribute made with a namespace is one of the kinds handed to QDom. It is removed
        // again after the check, so that the entity reference added next is tested as the only
        // reason for that.
        root.setAttributeNS("urn:z", "z:n", text);
        checkWrittenAsQDomWrites(document);
        root.removeAttributeNS("urn:z", "n");
        XmlUtils::createElement(document, mixed, "x").appendChild(document.createEntityReference("amp"));
        checkWrittenAsQDomWrites(document);
    }
}

void TestXmlUtils::textsWrittenInLinearWork_data()
{
    QTest::addColumn<QString>("text");

    const QPair<const char *, QString> units[] = {{"less-than signs", "<"}, {"ampersands", "&"}, {"\"]]>\"", "]]>"},
        {"line ends, tabs and double quotes", "\r\n\t\""}};
    for (const auto &unit : units) {
        for (const int size : {1000, 8000, 64000}) {
            // The number of repeats is rounded down: "]]>" at 1,000 is repeated 333 times and
            // gives 999 characters. Sizes grow by a factor of 8, at which work that grows with the
            // square rises 64 times.
            QTest::newRow(qPrintable(QStringLiteral("%L1 characters of %2").arg(size).arg(unit.first)))
                << unit.second.repeated(size / unit.second.size());
        }
    }
}

// A text of characters to escape, in an element and in an attribute, is written in work linear
// in its size by every writer: none moves more bytes than it writes (QDom's writer escaped each
// character in place, moving the rest of the text along: the square of its size).
void TestXmlUtils::textsWrittenInLinearWork()
{
    QFETCH(QString, text);
    QDomDocument document;
    QDomElement root = XmlUtils::createElement(document, document, "r");
    XmlUtils::createTextContainingElement(document, root, "t", text).setAttribute("a", text);
    HtmlDocument page;
    // One heading, one text cell and one image cell, so the text passes through the page both as
    // content and as an attribute.
    page.headings = {{false, text}};
    page.rows = {{{false, text}, {true, text}}};

    const QVector<QPair<const char *, std::function<QByteArray()>>> writers {
        {"the XML data", [&] { return XmlUtils::docToXMLData(document); }},
        {"the XML data without a document type",
            [&] { return XmlUtils::docToXMLDataWithoutDOCTYPE(document, QStringLiteral("UTF-8")); }},
        {"the document's bytes", [&] { return XmlUtils::documentBytes(document); }},
        {"the HTML page", [&] { return HtmlUtils::writeHtmlDocument(page); }},
    };
    for (const auto &writer : writers) {
        QByteArray written;
        // Runs the writer and returns how many bytes were moved meanwhile. The result is stored by
        // the same lambda, so size and work belong to one run.
        const qint64 moved = MovedBytes::of([&] { written = writer.second(); });
        // The text stands at least twice in the output and grows by being escaped. Without this
        // check a writer that returned nothing would pass, having moved nothing.
        QVERIFY2(written.size() > 2 * text.size(), writer.first);
        // For 64,000 "<" the text takes 4 bytes each in two places, about half a million bytes.
        // Escaping in place would move the rest of the text at each sign, some 2,000 million
        // characters, so the limit separates the two ways clearly.
        QVERIFY2(moved <= written.size(),
            qPrintable(
                QStringLiteral("%1: %2 bytes moved for %3 written").arg(writer.first).arg(moved).arg(written.size())));
    }
}

void TestXmlUtils::withoutDoctype()
{
    QDomDocument plain;
    QDomElement root = XmlUtils::createElement(plain, plain, "root");
    XmlUtils::createTextContainingElement(plain, root, "a", "1");
    QCOMPARE(XmlUtils::docToXMLDataWithoutDOCTYPE(plain, "UTF-8"),
        QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><root>\n    <a>1</a>\n</root>\n"));
    // The encoding passed in is named in the declaration, where UTF-8 was named before.
    QVERIFY(XmlUtils::docToXMLDataWithoutDOCTYPE(plain, "ISO-8859-1")
                .startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><root>"));

    QDomDocument typed(QDomImplementation().createDocumentType("xmeml", QString(), QString()));
    root = XmlUtils::createElement(typed, typed, "xmeml");
    XmlUtils::createElement(typed, root, "sequence");
    QVERIFY(XmlUtils::docToXMLData(typed).contains("<!DOCTYPE xmeml>"));
    // When a type is taken out, the line break behind it stays, so the root begins on a new line.
    // In the plain document above it follows the declaration directly.
    QCOMPARE(XmlUtils::docToXMLDataWithoutDOCTYPE(typed, "UTF-8"),
        QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xmeml>\n    <sequence/>\n</xmeml>\n"));

    // An internal subset holds ">" of its own; all of it goes.
    QDomDocument subset;
    // Both quoted names contain a ">". Cutting the type off at the first one would leave part of
    // the subset in the output, which would then no longer be read back.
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
    // The flag of a cell says how its text is used: as content when false and as the source of an
    // image when true. In the heading row both kinds come out as text.
    document.headings = {{false, "Time"}, {true, "Picture"}};
    // The second row has no cells and must still give an empty <tr/>, so the number of rows in the
    // page matches the data.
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
    // An exact comparison of bytes, so a change to the indentation, the style or a line break
    // shows up here. The title is expected twice, in the head and as a heading above the table.
    QCOMPARE(HtmlUtils::writeHtmlDocument(document), expected);
}

void TestXmlUtils::htmlWithoutTitleOrHeadings()
{
    HtmlDocument document;
    document.rows = {{{false, "a"}}};
    const QByteArray page = HtmlUtils::writeHtmlDocument(document);

    QDomDocument parsed;
    QVERIFY(parsed.setContent(page));
    // Without a title both the title element and the h3 are left out, and without headings there
    // is no heading row. The one tr in the list belongs to the data.
    QCOMPARE(
        elementNames(parsed.documentElement()), (QStringList {"head", "meta", "style", "body", "table", "tr", "td"}));
}

// Texts from the exported data cannot add markup to the page.
void TestXmlUtils::htmlEscapesText()
{
    // Each value tries to leave its place in another way: closing the element it stands in,
    // bringing an entity that looks escaped already, adding elements, and ending the attribute
    // with a quote to start another.
    const QString title = "</title><script>alert(1)</script>";
    const QString heading = "<th>&amp;";
    const QString text = "<b>bold</b> & \"quoted\" 'single'";
    const QString image = "x.jpg\" onerror=\"alert(1)";

    HtmlDocument document;
    document.title = title;
    document.headings = {{false, heading}};
    document.rows = {{{false, text}, {true, image}}};
    const QByteArray page = HtmlUtils::writeHtmlDocument(document);

    // Looks at the raw bytes, where none of the inserted markup may stand in a form that a browser
    // would act on.
    QVERIFY(!page.contains("<script"));
    QVERIFY(!page.contains("<b>"));
    QVERIFY(!page.contains("onerror=\"alert"));

    QDomDocument parsed;
    QVERIFY(parsed.setContent(page));
    // The element names must be just those of the page's own structure. The second td and the img
    // inside it belong to the image cell.
    QCOMPARE(elementNames(parsed.documentElement()),
        (QStringList {"head", "meta", "title", "style", "body", "h3", "table", "tr", "th", "tr", "td", "td", "img"}));
    const QDomElement html = parsed.documentElement();
    // Parsing takes the escapes off again, and the texts must come back unchanged. That rules out
    // a writer that drops or alters characters, and also one that leaves "&amp;" unescaped because
    // it looks escaped already.
    QCOMPARE(XmlUtils::readTextContainingElement(html, "title"), title);
    QCOMPARE(XmlUtils::readTextContainingElement(html, "h3"), title);
    QCOMPARE(XmlUtils::readTextContainingElement(html, "th"), heading);
    QCOMPARE(XmlUtils::readTextContainingElement(html, "td"), text);
    const QDomElement img = html.elementsByTagName("img").at(0).toElement();
    // One attribute only: the quote in the image name did not end src, so its whole text is the
    // value.
    QCOMPARE(img.attributes().size(), 1);
    QCOMPARE(img.attribute("src"), image);
}

// Runs the tests with a QCoreApplication and needs no display. The generated file below has to be
// included here because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestXmlUtils)
#include "tst_xmlutils.moc"
