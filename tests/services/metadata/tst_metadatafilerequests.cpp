#include "MetadataTestClient.h"
#include "TestMetadataService.h"

#include "records/assets/FileData.h"
#include "records/assets/FileLocationData.h"
#include "records/assets/ImageEssenceData.h"
#include "records/assets/LocationData.h"
#include "util/json/VariantBody.h"

#include <QtTest>

using MetadataTest::Client;
using TestHttp::Reply;

// Qt Test keeps column values in QVariant, so the callable type has to be a known metatype before
// it can be a column. The local alias Call in the tests names this same type.
Q_DECLARE_METATYPE(std::function<QVariant(Client &)>)

namespace {

// The same id in two forms. QUuid::toString() puts braces around the text, while the request
// targets are expected without them, so the plain text is kept apart for building targets.
const QUuid someUuid("{12345678-90ab-cdef-1234-567890abcdef}");
const QString someUuidText = QStringLiteral("12345678-90ab-cdef-1234-567890abcdef");

// The query that an empty DeleteOptions produces. Targets are compared as whole strings, so the
// order of the eight flags matters as much as their values.
QString allOptionsFalse()
{
    return "metadata=false&proxy=false&online=false&keb_disk=false&keb_tape=false&archive=false&nearline=false&"
           "aaf=false";
}

// Of these values, the two ids are what the delete by record puts in its target: location(12, 3)
// gives /files/12?location_id=3. The space, user and path are filler there.
Qorm::LocationData location(int fileId, int locationId)
{
    return Qorm::LocationData(fileId, locationId, "space", someUuid, "ada", "a/b", false, QDateTime(), QVariant());
}

} // namespace

// Still images, files and file locations against the stand-in.
class TestMetadataFileRequests : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase() once before the tests and init() before every test function and
    // every data row.
    void initTestCase();
    void init();

    void requestTargets_data();
    void requestTargets();
    void itemDeleteErrors_data();
    void itemDeleteErrors();
    void imageReadAndCreate();
    void createFileEx_data();
    void createFileEx();
    void fileLocationsClearMarks();
    void uncPaths_data();
    void uncPaths();

private:
    // Shared by all tests of the class, so anything set on it in a test lasts until init() resets
    // it.
    TestMetadataService m_service;
};

void TestMetadataFileRequests::initTestCase()
{
    // When this check fails, Qt Test skips the test functions, so none of them runs without a
    // service.
    QVERIFY(m_service.start());
    TestMetadata::routeServicesToLocalHost();
}

void TestMetadataFileRequests::init()
{
    m_service.reset();
}

// Each row holds one client call and the exact list of requests it must cause. The lambdas return
// QVariant so that getters of different result types fit in one column; requestTargets() ignores
// the value. An empty list is a real expectation, namely that the client turns the key down before
// any request is made.
void TestMetadataFileRequests::requestTargets_data()
{
    using Call = std::function<QVariant(Client &)>;
    QTest::addColumn<Call>("call");
    QTest::addColumn<QStringList>("sent"); // empty: nothing sent

    QTest::newRow("image 0 sends nothing") << Call([](Client &c) { return c.getImage(0).imageID(); }) << QStringList();
    QTest::newRow("image 12") << Call([](Client &c) { return c.getImage(12).imageID(); })
                              << QStringList {"GET /images/12"};
    QTest::newRow("image by null uuid sends nothing")
        << Call([](Client &c) { return c.getImage(QUuid()).imageID(); }) << QStringList();
    QTest::newRow("image by uuid") << Call([](Client &c) { return c.getImage(someUuid).imageID(); })
                                   << QStringList {"GET /images/" + someUuidText};
    // toString() yields the text with braces; the client must accept that form and still send the
    // id without them.
    QTest::newRow("braced uuid text") << Call([](Client &c) {
        return c.getImage(QVariant(someUuid.toString())).imageID();
    }) << QStringList {"GET /images/" + someUuidText};
    QTest::newRow("text that is no uuid sends nothing")
        << Call([](Client &c) { return c.getImage(QVariant("abc")).imageID(); }) << QStringList();
    // The type of the key counts, not just its value: 12 as a plain int sends GET /images/12, but
    // 12 held as qlonglong in a QVariant sends nothing.
    QTest::newRow("64-bit key sends nothing")
        << Call([](Client &c) { return c.getImage(QVariant(qlonglong(12))).imageID(); }) << QStringList();
    QTest::newRow("invalid key sends nothing")
        << Call([](Client &c) { return c.getImage(QVariant()).imageID(); }) << QStringList();
    // With the bool overloads, true adds all=true and false adds no query at all. With
    // DeleteOptions the full set of flags is written out, even when none is set.
    QTest::newRow("image delete all") << Call([](Client &c) { return c.deleteImage(12, true); })
                                      << QStringList {"DELETE /images/12?all=true"};
    QTest::newRow("image delete") << Call([](Client &c) { return c.deleteImage(12, false); })
                                  << QStringList {"DELETE /images/12"};
    QTest::newRow("image delete by uuid") << Call([](Client &c) { return c.deleteImage(someUuid, true); })
                                          << QStringList {"DELETE /images/" + someUuidText + "?all=true"};
    QTest::newRow("image delete, no options")
        << Call([](Client &c) { return c.deleteImage(12, Metadata::DeleteOptions()); })
        << QStringList {"DELETE /images/12?" + allOptionsFalse()};
    // A single set option changes its own flag to true and leaves the other seven in the query as
    // false.
    QTest::newRow("image delete by uuid, proxy")
        << Call([](Client &c) { return c.deleteImage(someUuid, Metadata::DeleteOptions(Metadata::DeleteProxy)); })
        << QStringList {"DELETE /images/" + someUuidText + "?"
               + QString(allOptionsFalse()).replace("proxy=false", "proxy=true")};
    // A delete by record takes the id from the record, here the 4 given to setEssenceID().
    QTest::newRow("image record delete") << Call([](Client &c) {
        Qorm::ImageEssenceData image;
        image.setEssenceID(4);
        return c.deleteImage(image, false);
    }) << QStringList {"DELETE /images/4"};

    QTest::newRow("file create") << Call([](Client &c) { return c.createFile(Qorm::FileData()); })
                                 << QStringList {"POST /files"};
    QTest::newRow("file") << Call([](Client &c) { return c.getFile(7).isValid(); }) << QStringList {"GET /files/7"};
    // An empty hash is still sent by getFile(), as hash= with no value, whereas getFileLocations()
    // with an empty hash sends nothing. The two lookups must not be merged without keeping this
    // difference.
    QTest::newRow("empty hash") << Call([](Client &c) { return c.getFile(QByteArray()).isValid(); })
                                << QStringList {"GET /files?hash="};
    // The length 16 covers 11 bytes of hash, the zero and the 4 bytes of "tail"; without it
    // QByteArray would stop at the zero by itself and the row would prove nothing. The target must
    // end after the "d", with the colon, plus, slash and ampersand percent-encoded.
    QTest::newRow("hash bytes up to the zero, encoded")
        << Call([](Client &c) { return c.getFile(QByteArray("md5:a+b/c&d\0tail", 16)).isValid(); })
        << QStringList {"GET /files?hash=md5%3Aa%2Bb%2Fc%26d"};
    QTest::newRow("locations") << Call([](Client &c) { return c.getFileLocations(7).isValid(); })
                               << QStringList {"GET /files/7"};
    QTest::newRow("locations by empty hash send nothing")
        << Call([](Client &c) { return c.getFileLocations(QString()).isValid(); }) << QStringList();
    // The space must become %20 and not a plus, and the & and = inside the hash must be encoded,
    // or they would read as a second query parameter.
    QTest::newRow("locations by hash with a colon")
        << Call([](Client &c) { return c.getFileLocations(QString("sha1:ab cd&x=1")).isValid(); })
        << QStringList {"GET /files?hash=sha1%3Aab%20cd%26x%3D1"};
    QTest::newRow("unc of file 0 sends nothing")
        << Call([](Client &c) { return c.getFileLocationsAsUNCPaths(0).size(); }) << QStringList();
    QTest::newRow("unc list") << Call([](Client &c) { return c.getFileLocationsAsUNCPaths(5).size(); })
                              << QStringList {"GET /files/5/unc"};
    QTest::newRow("one unc of file 0 sends nothing")
        << Call([](Client &c) { return c.getFileLocationAsUNCPath(0, 3).pathInShare(); }) << QStringList();
    QTest::newRow("one unc at location 7")
        << Call([](Client &c) { return c.getFileLocationAsUNCPath(5, 7).pathInShare(); })
        << QStringList {"GET /files/5/unc?location_id=7"};

    // Flags that are true appear as name=true after the location id; the next row shows that false
    // ones are left out.
    QTest::newRow("location delete, both flags")
        << Call([](Client &c) { return c.deleteFileLocation(location(12, 3), true, true); })
        << QStringList {"DELETE /files/12?location_id=3&online=true&preserve=true"};
    QTest::newRow("location delete, no flags")
        << Call([](Client &c) { return c.deleteFileLocation(location(12, 3), false, false); })
        << QStringList {"DELETE /files/12?location_id=3"};
    // Without a file id the target uses file 0, and the media space and path in the query name the
    // location. The slash within the path is encoded as well, since it is part of a query value
    // here.
    QTest::newRow("location delete by path")
        << Call([](Client &c) { return c.deleteFileLocation(someUuid, "Day 1/a+b.mov", false, true); })
        << QStringList {"DELETE /files/0?media_space_uuid=" + someUuidText + "&path=Day%201%2Fa%2Bb.mov&preserve=true"};
    QTest::newRow("file delete") << Call([](Client &c) { return c.deleteFile(7, false); })
                                 << QStringList {"DELETE /files/7"};
    QTest::newRow("file delete all") << Call([](Client &c) { return c.deleteFile(7, true); })
                                     << QStringList {"DELETE /files/7?all=true"};
    QTest::newRow("file delete, no options")
        << Call([](Client &c) { return c.deleteFile(7, Metadata::DeleteOptions()); })
        << QStringList {"DELETE /files/7?" + allOptionsFalse()};
    QTest::newRow("file record delete, options") << Call([](Client &c) {
        Qorm::FileData file;
        file.setFileID(8);
        return c.deleteFile(file, Metadata::DeleteOptions());
    }) << QStringList {"DELETE /files/8?" + allOptionsFalse()};
}

// Runs one row's call and compares the complete list of requests, so an extra or repeated request
// fails the row just like a missing one.
void TestMetadataFileRequests::requestTargets()
{
    using Call = std::function<QVariant(Client &)>;
    QFETCH(Call, call);
    QFETCH(QStringList, sent);
    // Answers any method and path, so that no call fails for want of a route. The reply is the
    // same for all calls, which is why the rows that send something do not have their results or
    // error state checked.
    m_service.server().route("*", "/*", Reply::json("[]"));
    Client client(m_service.port());
    call(client);
    QCOMPARE(MetadataTest::targets(m_service.server().requests()), sent);
    // Turning down a key without sending is not reported as an error; callers see merely an empty
    // result.
    if (sent.isEmpty())
        QVERIFY(!client.didError());
}

// The service can answer a delete with status 200 and still report failures per item. The reply
// maps item ids to objects, and an object with an "error" text makes the whole delete fail. The
// texts are joined with a semicolon that is not doubled: "in use;" and "locked" become "in
// use;locked".
void TestMetadataFileRequests::itemDeleteErrors_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("error");
    QTest::newRow("two items fail") << QByteArray(R"({"7":{"error":"in use;"},"8":{"error":"locked"}})") << false
                                    << "in use;locked";
    QTest::newRow("none fail") << QByteArray(R"({"7":{},"8":{"name":"x"}})") << true << QString();
}

// All six delete calls must treat the per-item reply alike. They share one client on purpose: if
// errors piled up from call to call, the second getError() would already be longer than expected.
void TestMetadataFileRequests::itemDeleteErrors()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, result);
    QFETCH(QString, error);
    m_service.server().route("DELETE", "/*", Reply::json(reply));
    Client client(m_service.port());
    const std::function<bool()> deletes[]
        = {[&] { return client.deleteFile(7, true); }, [&] { return client.deleteFile(7, Metadata::DeleteOptions()); },
            [&] { return client.deleteFileLocation(location(7, 3), true, false); },
            [&] { return client.deleteFileLocation(someUuid, "a", false, false); },
            [&] { return client.deleteImage(7, false); },
            [&] { return client.deleteImage(someUuid, Metadata::DeleteOptions()); }};
    for (const auto &remove : deletes) {
        QCOMPARE(remove(), result);
        QCOMPARE(client.getError(), error);
    }
}

void TestMetadataFileRequests::imageReadAndCreate()
{
    m_service.put("images", 12, {{"image_id", 12}, {"width", 640}});
    m_service.setIdKey("images", "image_id");
    Client client(m_service.port());
    const Qorm::ImageEssenceData image = client.getImage(12);
    // The content type is sent with the GET too, although the request is a plain read.
    QCOMPARE(m_service.server().lastRequest().header("Content-Type"), QByteArray("application/x-qvariant"));
    QCOMPARE(image.imageID(), 12);
    // Filling a record from a reply must not leave it marked as changed.
    QVERIFY(!image.isDirty());

    // The reply is read into the record; only an id above 0 makes it valid.
    m_service.server().route("POST", "/images", Reply::json(R"({"image_id":14})"));
    Qorm::ImageEssenceData created;
    QVERIFY(client.createImage(created));
    QCOMPARE(created.imageID(), 14);
    m_service.server().route("POST", "/images", Reply::json(R"({"image_id":0})"));
    Qorm::ImageEssenceData refused;
    QVERIFY(!client.createImage(refused));
    // On a failed request the record passed in stays as it was, so the id 3 set before the call is
    // still there afterwards.
    m_service.server().route("POST", "/images", Reply::json("", 500));
    Qorm::ImageEssenceData failed;
    failed.setEssenceID(3);
    QVERIFY(!client.createImage(failed));
    QCOMPARE(failed.imageID(), 3);
}

void TestMetadataFileRequests::createFileEx_data()
{
    QTest::addColumn<QByteArray>("postReply");
    QTest::addColumn<QByteArray>("readReply");
    QTest::addColumn<int>("readStatus");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("id");
    QTest::addColumn<QByteArray>("hash");
    QTest::addColumn<int>("requests");
    const QByteArray stored = R"({"file":{"file_id":1,"hash":"stored-hash-of-the-file"}})";
    QTest::newRow("read back") << QByteArray() << stored << 200 << true << 1 << QByteArray("stored-hash-of-the-file")
                               << 2;
    // The record is left untouched: the id stays at the -1 of a new FileData and the hash stays
    // "mine".
    QTest::newRow("reply 0 is no id") << QByteArray("0") << stored << 200 << false << -1 << QByteArray("mine") << 1;
    // The body is the same good one as in the first row, so the status 500 alone makes the
    // read-back fail. The file exists by then, hence the result true and the new id.
    QTest::newRow("failed read-back keeps the new id")
        << QByteArray() << stored << 500 << true << 1 << QByteArray("mine") << 2;
    QTest::newRow("read-back without a file keeps the new id")
        << QByteArray() << QByteArray("{}") << 200 << true << 1 << QByteArray("mine") << 2;
}

void TestMetadataFileRequests::createFileEx()
{
    QFETCH(QByteArray, postReply);
    QFETCH(QByteArray, readReply);
    QFETCH(int, readStatus);
    QFETCH(bool, result);
    QFETCH(int, id);
    QFETCH(QByteArray, hash);
    QFETCH(int, requests);
    if (!postReply.isEmpty())
        m_service.server().route("POST", "/files", Reply::json(postReply));
    m_service.server().route("GET", "/files/*", Reply::json(readReply, readStatus));
    Client client(m_service.port());
    Qorm::FileData file;
    file.setHash("mine");
    QCOMPARE(client.createFileEx(file), result);
    QCOMPARE(file.fileID(), id);
    QCOMPARE(file.hash(), hash);
    QCOMPARE(m_service.server().requestCount(), requests);
    // The result and the error state answer different questions. True together with didError()
    // means that the file was created but could not be read back, which shows in the hash still
    // being "mine"; a clean success replaces it with the stored hash.
    QCOMPARE(client.didError(), !result || hash == "mine");
}

// Reads the locations by id and by hash, checks that neither the record nor the file record inside
// it is marked as changed, and then that a 404 gives an invalid record with the status kept on the
// client.
void TestMetadataFileRequests::fileLocationsClearMarks()
{
    const QVariantMap stored {{"file", QVariantMap {{"file_id", 5}, {"hash", "a:b"}}}};
    // The pattern has to match both /files/5 and /files?hash=..., because the two lookups use
    // different targets. The handler captures stored by reference, so stored must outlive the
    // requests made here.
    m_service.server().route("GET", "/files*", [&](const TestHttp::Request &request) {
        return Reply::text(200, Util::qvariantToByteArray(stored), Util::QVariantContentType);
    });
    Client client(m_service.port());
    const Qorm::FileLocationData byId = client.getFileLocations(5);
    QCOMPARE(m_service.server().lastRequest().header("Content-Type"), QByteArray("application/x-qvariant"));
    QCOMPARE(byId.fileData().fileID(), 5);
    QVERIFY(!byId.isDirty() && !byId.fileData().isDirty());
    QCOMPARE(client.getFileLocations(QString("a:b")).fileData().fileID(), 5);
    m_service.server().route("GET", "/files*", Reply::json("", 404));
    QVERIFY(!client.getFileLocations(5).isValid());
    QCOMPARE(client.getHttpStatusCode(), 404);
}

// An entry that is not a map still takes its place in the result as an empty path, so the list
// reply with the number 7 gives three shares, the last one empty. A reply that is no list, or a
// failed request, gives an empty list.
void TestMetadataFileRequests::uncPaths_data()
{
    QTest::addColumn<QVariant>("reply");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("shares");
    const QVariantMap first {{"server-ip", "10.0.0.1"}, {"share-name", "media"}, {"path-in-share", "a/b.mov"}};
    const QVariantMap second {{"share-name", "archive"}};
    QTest::newRow("two maps and a number")
        << QVariant(QVariantList {first, second, 7}) << 200 << QStringList {"media", "archive", ""};
    QTest::newRow("not a list") << QVariant(first) << 200 << QStringList();
    QTest::newRow("failed") << QVariant(QVariantList {first}) << 500 << QStringList();
}

// The same reply is fed to the list call and to the single call, which expect opposite shapes: the
// list call wants a list and the single call a map.
void TestMetadataFileRequests::uncPaths()
{
    QFETCH(QVariant, reply);
    QFETCH(int, status);
    QFETCH(QStringList, shares);
    m_service.server().route(
        "GET", "/files/5/unc", Reply::text(status, Util::qvariantToByteArray(reply), Util::QVariantContentType));
    Client client(m_service.port());
    QStringList read;
    const QList<Qorm::UNC::UNCPath> paths = client.getFileLocationsAsUNCPaths(5);
    for (const Qorm::UNC::UNCPath &path : paths)
        read.append(path.shareName());
    QCOMPARE(read, shares);
    const Qorm::UNC::UNCPath one = client.getFileLocationAsUNCPath(5, 3);
    QCOMPARE(m_service.server().lastRequest().query, QString("location_id=3"));
    // In the "not a list" row the single call finds its map and returns "media", though the list
    // call got nothing from it. In the other rows the reply is a list or the status is 500, so the
    // share name is empty.
    QCOMPARE(one.shareName(), status == 200 && reply.type() == QVariant::Map ? QString("media") : QString());
}

QTEST_MAIN(TestMetadataFileRequests)
#include "tst_metadatafilerequests.moc"
