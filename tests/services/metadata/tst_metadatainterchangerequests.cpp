/*
 * Checks how the client asks the service to build AAF files: the target and JSON body it posts,
 * the bytes and file name it returns, and what it does on failure, on an empty reply and with
 * logging on. One table of the kinds of file feeds both the success and the failure test, so a
 * kind added there is covered by both. The small builders at the top make numbered clips and
 * angles, and the expected bodies are put together from the same items that are passed to the
 * client.
 */
#include "MessageCapture.h"
#include "MetadataTestClient.h"
#include "TestMetadataService.h"

#include "records/interchange/InterchangeData.h"

#include <QRegularExpression>
#include <QtTest>

using MetadataTest::Client;
using TestHttp::Reply;

using Markers = QList<Interchange::MarkerEntry>;
using Fields = QList<Interchange::CustomField>;
using Build = std::function<Interchange::FileData(Client &, const Markers &, const Fields &)>;
// Lets the row's build callable be stored in a QVariant, which addColumn() and QFETCH rely on.
Q_DECLARE_METATYPE(Build)

namespace {

// The id is worked into every path, so entries can be told apart: file(4) has /mnt/v4.mxf and
// /mnt/a4.mxf.
Interchange::FileIDAndPaths file(int id)
{
    return Interchange::FileIDAndPaths {
        id, QStringLiteral("/mnt/v%1.mxf").arg(id), {QStringLiteral("/mnt/a%1.mxf").arg(id)}};
}

// The three timecodes lie one second apart at 25 frames per second, starting at 10:00:00:00.
Interchange::SubClipEntry subClip(int id)
{
    const Media::FrameRate rate(25, 1, false);
    return Interchange::SubClipEntry {file(id), Media::Timecode(10, 0, 0, 0, rate), Media::Timecode(10, 0, 1, 0, rate),
        Media::Timecode(10, 0, 2, 0, rate)};
}

// Holds two files whose ids differ by ten, so angle(2) has files 2 and 12 and shares none with
// angle(1).
Interchange::MulticamSequenceEntry angle(int number)
{
    Interchange::MulticamSequenceEntry entry;
    entry.files = {file(number), file(number + 10)};
    entry.angle = number;
    return entry;
}

// Uses the items' own toJSON() and keeps their order. The tests thus pin where items go in the
// body and in what order, not the layout of a single item.
template<typename Item>
QVariantList json(const QList<Item> &items)
{
    QVariantList list;
    for (const Item &item : items)
        list.append(item.toJSON());
    return list;
}

// Takes the expected value through JSON text and back, so that it is compared in the form values
// have after parsing and not with the C++ types it was built from.
QVariant roundTrip(const QVariant &value)
{
    return JSON::JSONToVariant(JSON::VariantToJSON(value));
}

} // namespace

// The AAF files the service builds: request bodies, returned bytes and names.
class TestMetadataInterchangeRequests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void builtFiles_data();
    void builtFiles();
    void failedRequest_data();
    void failedRequest();
    void emptyReplyStillNamed();
    void logging();

private:
    // Fills the table for both builtFiles() and failedRequest(). The columns go to whichever data
    // function is running, so it has to be called from one of those.
    void addKinds();
    TestMetadataService m_service;
};

void TestMetadataInterchangeRequests::initTestCase()
{
    QVERIFY(m_service.start());
    TestMetadata::routeServicesToLocalHost();
}

void TestMetadataInterchangeRequests::init()
{
    m_service.reset();
}

void TestMetadataInterchangeRequests::addKinds()
{
    QTest::addColumn<Build>("build");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("descriptionKey");
    QTest::addColumn<QVariant>("description");
    QTest::addColumn<QVariant>("name"); // invalid: no "name" key
    QTest::addColumn<QString>("suffix");

    QTest::newRow("master clip") << Build([](Client &c, const Markers &m, const Fields &f) {
        return c.createMasterClip(file(4), m, f);
    }) << "master_clip"
                                 << "clip" << file(4).toJSON() << QVariant() << "_clip.aaf";
    QTest::newRow("subclip") << Build([](Client &c, const Markers &m, const Fields &f) {
        return c.createSubClip(subClip(4), "Take 1", m, f);
    }) << "sub_clip"
                             << "subclip" << subClip(4).toJSON() << QVariant("Take 1") << "_subclip.aaf";
    // The expected name is an empty but valid QVariant, so the "name" key must be in the body even
    // for a null QString. A master clip, in contrast, must have no such key.
    QTest::newRow("subclip without a name sends an empty one") << Build(
        [](Client &c, const Markers &m, const Fields &f) { return c.createSubClip(subClip(4), QString(), m, f); })
                                                               << "sub_clip"
                                                               << "subclip" << subClip(4).toJSON() << QVariant("")
                                                               << "_subclip.aaf";
    // The clips are given as 5 then 4, so a client that sorted them by id would fail; the order of
    // the list is the order of the cut.
    QTest::newRow("sequence") << Build([](Client &c, const Markers &m, const Fields &f) {
        return c.createSequence({subClip(5), subClip(4)}, "Cut", m, f);
    }) << "sequence"
                              << "sequence" << QVariant(json(QList<Interchange::SubClipEntry> {subClip(5), subClip(4)}))
                              << QVariant("Cut") << "_sequence.aaf";
    // The client does not refuse an empty list but leaves that decision to the service.
    QTest::newRow("empty sequence sent as it is")
        << Build([](Client &c, const Markers &m, const Fields &f) { return c.createSequence({}, "Cut", m, f); })
        << "sequence"
        << "sequence" << QVariant(QVariantList()) << QVariant("Cut") << "_sequence.aaf";
    QTest::newRow("multicam") << Build([](Client &c, const Markers &m, const Fields &f) {
        return c.createMulticam({subClip(1), subClip(2)}, "Cams", m, f);
    }) << "multicam_clip"
                              << "angles" << QVariant(json(QList<Interchange::SubClipEntry> {subClip(1), subClip(2)}))
                              << QVariant("Cams") << "_multicam_clip.aaf";
    QTest::newRow("multicam sequence") << Build([](Client &c, const Markers &m, const Fields &f) {
        return c.createMulticamSequence({angle(2), angle(1)}, "Show", m, f);
    }) << "multicam_sequence"
                                       << "sequence"
                                       << QVariant(json(QList<Interchange::MulticamSequenceEntry> {angle(2), angle(1)}))
                                       << QVariant("Show") << "_multicam_sequence.aaf";
}

void TestMetadataInterchangeRequests::builtFiles_data()
{
    addKinds();
}

void TestMetadataInterchangeRequests::builtFiles()
{
    QFETCH(Build, build);
    QFETCH(QString, kind);
    QFETCH(QString, descriptionKey);
    QFETCH(QVariant, description);
    QFETCH(QVariant, name);
    QFETCH(QString, suffix);
    Client client(m_service.port());
    const Markers markers {{12, QColor(Qt::red), "cut here"}, {3, QColor(Qt::green), "start"}};
    const Fields fields {{"Scene", "4"}};

    // The first pass sends no markers or fields, the second sends both.
    for (const bool withLists : {false, true}) {
        const Interchange::FileData built
            = build(client, withLists ? markers : Markers(), withLists ? fields : Fields());
        // Taken as a copy before build() is called again at the end of the loop, since that call
        // replaces the last request.
        const TestHttp::Request sent = m_service.server().lastRequest();
        QCOMPARE(MetadataTest::targets({sent}), QStringList {"POST /interchange/" + kind});
        QVariantMap expected {{descriptionKey, description}, {"markers", withLists ? json(markers) : QVariantList()},
            {"fields", withLists ? json(fields) : QVariantList()}};
        if (name.isValid())
            expected.insert("name", name);
        // Empty lists still go out, as empty arrays.
        QCOMPARE(MetadataTest::bodyOf(sent), roundTrip(expected));
        // The expected bytes are worked out from the kind and the body that was sent, which ties
        // the returned data to this very request.
        QCOMPARE(built.data, TestMetadataService::interchangeBytes(kind, sent.body));
        QVERIFY(built.error.isEmpty());
        QVERIFY2(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"
                     + QRegularExpression::escape(suffix) + "$")
                     .match(built.fileName)
                     .hasMatch(),
            qPrintable(built.fileName));
        // In the pattern, $ would also match before a trailing newline, so the length is checked
        // as well: 36 characters of id plus the suffix, 45 in all for "_clip.aaf".
        QCOMPARE(built.fileName.size(), 36 + suffix.size());
        // A fresh name for every file.
        QVERIFY(build(client, markers, fields).fileName != built.fileName);
    }
}

void TestMetadataInterchangeRequests::failedRequest_data()
{
    addKinds();
}

// A refused request yields a wholly empty result, including its own error text. The failure is
// reported through the client, so callers have to ask didError() there.
void TestMetadataInterchangeRequests::failedRequest()
{
    QFETCH(Build, build);
    m_service.server().route("POST", "/interchange/*", Reply::text(503, "busy"));
    Client client(m_service.port());
    const Interchange::FileData built = build(client, {}, {});
    QVERIFY(built.fileName.isEmpty());
    QVERIFY(built.data.isEmpty());
    QVERIFY(built.error.isEmpty());
    QVERIFY(client.didError());
    QVERIFY(!client.getError().isEmpty());
}

// A successful reply with no bytes counts as a built file and gets its name. Empty data is
// therefore no sign of failure; the file name is empty only when the request failed.
void TestMetadataInterchangeRequests::emptyReplyStillNamed()
{
    m_service.server().route("POST", "/interchange/*", Reply::text(200, QByteArray(), "application/octet-stream"));
    Client client(m_service.port());
    const Interchange::FileData built = client.createMasterClip(file(1), {}, {});
    QVERIFY(built.data.isEmpty());
    QVERIFY(built.fileName.endsWith("_clip.aaf"));
    QVERIFY(!client.didError());
}

void TestMetadataInterchangeRequests::logging()
{
    Client client(m_service.port());
    {
        // The inner scope ends this capture before the second one starts, so the two phases do not
        // mix. It shows that nothing is logged until logging is enabled.
        MessageCapture capture;
        client.createMasterClip(file(1), {}, {});
        QVERIFY(MetadataTest::labels(capture.debugs()).isEmpty());
    }
    client.enabledLogging(true);
    MessageCapture capture;
    client.createSubClip(subClip(2), "Take", {}, {});
    const QStringList debugs = MetadataTest::labels(capture.debugs());
    QCOMPARE(debugs.size(), 1);
    const QVariantMap body {
        {"subclip", subClip(2).toJSON()}, {"name", "Take"}, {"markers", QVariantList()}, {"fields", QVariantList()}};
    QCOMPARE(debugs.first(), "API::createSubClip: " + JSON::prettyPrint(body));
    // The line above uses prettyPrint() for its own expected text, so this separately makes sure
    // that the logged body is really spread over indented lines.
    QVERIFY(debugs.first().contains("\n    "));
}

// No GUI application is needed: the QColor in the markers is a plain value type.
QTEST_GUILESS_MAIN(TestMetadataInterchangeRequests)
#include "tst_metadatainterchangerequests.moc"
