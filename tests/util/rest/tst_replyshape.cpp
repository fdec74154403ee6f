/*
 * Checks the exact words built for a reply that is not what a read asked for, and for a service's
 * failure. The shape tests hand Util::replyShape both the raw bytes and the variant read from
 * them, since the words depend on both: the same bytes are "a list" when read as JSON and just
 * "JSON" when read as a data stream. The rows are independent of each other and share no state.
 */
#include "MessageCapture.h"

#include "util/json/JSON.h"
#include "util/json/VariantBody.h"
#include "util/rest/ReplyShape.h"

#include <QtTest>

// The words for what a reply held when it is not what a read asked for, and a service's words on
// a failure as people see them.
class TestReplyShape : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs the slot ending in "_data" first, then the slot without it once for each row.
    void shapes_data();
    void shapes();
    void dataStreamShapes_data();
    void dataStreamShapes();
    void otherAnswer();
    void failureWords_data();
    void failureWords();
};

void TestReplyShape::shapes_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("shape");

    QTest::newRow("nothing") << QByteArray() << "an empty reply";
    // White space alone counts as nothing, so this row expects the same words as a null array.
    QTest::newRow("blanks") << QByteArray(" \r\n") << "an empty reply";
    // A byte order mark, a line break and tags in mixed case come before or around the title, and
    // none of them may hide the page. White space in the title shrinks to single spaces and its
    // ends are trimmed.
    QTest::newRow("sign-in page") << QByteArray(
        "\xEF\xBB\xBF\n<!DOCTYPE html>\n<html><head><TITLE>\n  Sign   in\n</TITLE></head></html>")
                                  << "a web page titled \"Sign in\"";
    QTest::newRow("page without title") << QByteArray("<html><body>login</body></html>") << "a web page";
    QTest::newRow("title never closed") << QByteArray("<html><title>Sign in") << "a web page";
    // A title is cut at 60 characters: 100 give 60 and three dots.
    QTest::newRow("long title cut") << QByteArray("<html><title>" + QByteArray(100, 'x') + "</title>")
                                    << "a web page titled \"" + QString(60, 'x') + "...\"";
    QTest::newRow("XML") << QByteArray("<?xml version=\"1.0\"?><error/>") << "markup";
    // Cut short means that the bytes end inside something still open, here a string in an object
    // in a list.
    QTest::newRow("list cut short") << QByteArray(R"([{"id":3,"name":"A0)") << "JSON cut short";
    QTest::newRow("object cut short") << QByteArray(R"({"id":3,)") << "JSON cut short";
    QTest::newRow("text cut short") << QByteArray(R"("/mnt/a)") << "JSON cut short";
    // One bracket too many is broken, not cut short, because no further bytes could complete it.
    QTest::newRow("closes more than it opens") << QByteArray("[1]]") << "broken JSON";
    QTest::newRow("broken inside") << QByteArray("[1,,2]") << "broken JSON";
    QTest::newRow("plain words") << QByteArray("Service Unavailable") << "a reply that does not read";
    QTest::newRow("error text") << QByteArray(R"({"error":"session expired"})")
                                << "an error object (\"session expired\")";
    // The JSON escape for a line break becomes a space, so that the message stays on one line.
    QTest::newRow("error object's message") << QByteArray(R"({"error":{"code":401,"message":"Login\nrequired"}})")
                                            << "an error object (\"Login required\")";
    QTest::newRow("error object without words") << QByteArray(R"({"error":{"code":401}})") << "an error object";
    // A field beside "error" makes the reply a record, even though the field is there.
    QTest::newRow("a record with an error field") << QByteArray(R"({"id":3,"error":"none"})") << "a single record";
    QTest::newRow("record") << QByteArray(R"({"id":3})") << "a single record";
    QTest::newRow("list") << QByteArray(R"([{"id":3}])") << "a list";
    QTest::newRow("empty list") << QByteArray("[]") << "a list";
    QTest::newRow("text") << QByteArray(R"("ada")") << "a text";
    QTest::newRow("number") << QByteArray("3") << "a number";
    QTest::newRow("true") << QByteArray("true") << "true or false";
    QTest::newRow("null") << QByteArray("null") << "null";
}

void TestReplyShape::shapes()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, shape);
    // In place before the body is parsed, as the broken bodies go through the reader as well.
    MessageCapture quiet;
    QCOMPARE(Util::replyShape(body, JSON::JSONToVariant(body)), shape);
}

void TestReplyShape::dataStreamShapes_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("shape");

    // What a data stream carries reads as its JSON would.
    QTest::newRow("streamed error object") << Util::qvariantToByteArray(QVariantMap {{"error", "session expired"}})
                                           << "an error object (\"session expired\")";
    // A sign-in page in place of a data stream is still a page.
    QTest::newRow("sign-in page") << QByteArray("<html><title>Sign in</title></html>")
                                  << "a web page titled \"Sign in\"";
    // JSON in place of a data stream (a service that answers its errors so): not broken.
    QTest::newRow("JSON error object") << QByteArray(R"({"error":"session expired"})")
                                       << "an error object (\"session expired\")";
    // The blank before the brace must not keep the body from being seen as JSON.
    QTest::newRow("JSON error object's message") << QByteArray(R"( {"error":{"code":401,"message":"Login required"}})")
                                                 << "an error object (\"Login required\")";
    QTest::newRow("JSON list") << QByteArray(R"([{"id":3}])") << "JSON";
    QTest::newRow("JSON record") << QByteArray(R"({"id":3})") << "JSON";
    QTest::newRow("JSON cut short") << QByteArray(R"({"error":"sess)") << "JSON cut short";
    QTest::newRow("broken JSON") << QByteArray("[1]]") << "broken JSON";
}

void TestReplyShape::dataStreamShapes()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, shape);
    MessageCapture quiet;
    // For the page and JSON rows the reader gets bytes that are no data stream, so the words have
    // to come from the body.
    QCOMPARE(Util::replyShape(body, Util::qvariantFromByteArray(body)), shape);
}

void TestReplyShape::otherAnswer()
{
    QCOMPARE(Util::otherAnswer("the metadata service", "{\"id\":3}", QVariantMap {{"id", 3}}, "a list of clips"),
        "the metadata service answered with a single record, not a list of clips");
}

void TestReplyShape::failureWords_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("details");
    QTest::addColumn<QString>("words");

    const QString page = "<html>\r\n<head><title>502 Bad Gateway</title></head>\r\n<body>\r\n<center><h1>502 Bad "
                         "Gateway</h1></center>\r\n<hr><center>nginx</center>\r\n</body>\r\n</html>\r\n";
    // A page's own text is not shown; the status gives the words. The same page with 599, below,
    // has no such words and becomes "an error page".
    QTest::newRow("gateway's page") << 502 << page << "Bad Gateway";
    QTest::newRow("page after blanks") << 504 << "\n  <!DOCTYPE html><html></html>"
                                       << "Gateway Timeout";
    QTest::newRow("page of an unknown status") << 599 << page << "an error page";
    QTest::newRow("service's words") << 404 << "no clip 9"
                                     << "no clip 9";
    QTest::newRow("lines joined") << 500 << "disk full\n  on /srv\n"
                                  << "disk full on /srv";
    // A service's words are cut at 200 characters, not at a title's 60: 300 give 200 and three
    // dots.
    QTest::newRow("long words cut") << 500 << QString(300, 'w') << QString(200, 'w') + "...";
    // Status 0 goes with a failure that has no HTTP status; the details then stand as they are.
    QTest::newRow("network's words") << 0 << "Connection refused"
                                     << "Connection refused";
}

void TestReplyShape::failureWords()
{
    QFETCH(int, status);
    QFETCH(QString, details);
    QFETCH(QString, words);
    QCOMPARE(Util::failureWords(status, details), words);
}

QTEST_GUILESS_MAIN(TestReplyShape)
#include "tst_replyshape.moc"
