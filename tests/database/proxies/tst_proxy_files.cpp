// Proxy files and their links to clips: lookups by clip and type, by id and by name; adding,
// linking, relinking and unlinking, where the last link's removal takes the proxy file's row with
// it; the JSON details. Bad ids and ids without rows reach no statement, and a step that fails
// leaves nothing half written.
#include "DatabaseTestSupport.h"
#include "MessageCapture.h"
#include "PinnedTimeZone.h"
#include "ProxyFixture.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "database/proxies/ProxyFile.h"

#include <QtTest>

#include <functional>

using Database::Connection;
using DatabaseTest::DirectConnection;
using DatabaseTest::FailureInjector;
using DatabaseTest::StatementLog;
using Qorm::ProxyFile;

// Qt Test hands column values over as QVariant, so the enum must be a registered metatype before
// addColumn and QFETCH can carry it.
Q_DECLARE_METATYPE(Media::ProxyType)

using Operation = std::function<QVariant()>;
// A whole call as a table column: badInputs runs calls with different signatures through one body.
// QVariant is the return type because the wrapped calls answer with int, bool or QString.
Q_DECLARE_METATYPE(Operation)

class TestProxyFiles : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these three by name. A failed check in initTestCase keeps the test functions
    // from running, while init runs before each function and again before each data row.
    void initTestCase();
    void init();
    void cleanupTestCase();

    // A slot whose name ends in _data fills the table for the slot of the same name without the
    // ending, which then runs once per row.
    void columnTypes_data();
    void columnTypes();
    void byClip_data();
    void byClip();
    void byIdAndName();
    void badInputs_data();
    void badInputs();

    void addProxyFile_data();
    void addProxyFile();
    void link();
    void relink_data();
    void relink();
    void failedRevisionKeepsLink();
    void unlinkSharedThenLast();
    void failedDeleteKeepsLinkAndRow();
    void failedUnlink();

    void details_data();
    void details();
    void detailsOfUnknown();

private:
    // Members are built from top to bottom and destroyed in reverse, so the zone is pinned before
    // the environment comes up and is still pinned while it goes down.
    PinnedTimeZone m_zone {"ZUR-3"};
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
};

void TestProxyFiles::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    // Checked before the server is used, so that a missing server shows up with its reason and not
    // as a connection that fails later.
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    QVERIFY(DatabaseTest::useFixtureServer());
    // Opened once here, so that the tests begin with a connection already up.
    QVERIFY(Connection::instance()->openIfNecessary());
}

void TestProxyFiles::init()
{
    DirectConnection direct;
    // Filled anew for every row, since many tests add, relink or delete. The fixed numbers further
    // down (10 proxy files, 10 links, clip 1 on proxy 1) rest on this.
    const QString error = ProxyFixture::fill(direct);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestProxyFiles::cleanupTestCase()
{
    // Also reached when initTestCase failed early. The check keeps the clean-up from asking for
    // the removal of a connection that was not made.
    if (Connection::haveInstance())
        Connection::remove();
}

void TestProxyFiles::columnTypes_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    // The types are alternatives: a column passes when its type is one of them.
    QTest::addColumn<QStringList>("types");

    const QStringList integer {"int"};
    const QStringList text {"varchar", "text"};
    QTest::newRow("proxy id") << "proxy_files"
                              << "proxy_file_id" << integer;
    QTest::newRow("file name") << "proxy_files"
                               << "filename" << text;
    QTest::newRow("version") << "proxy_files"
                             << "version" << integer;
    QTest::newRow("source") << "proxy_files"
                            << "source" << integer;
    // Expected as plain text because the proxy type is stored as a word such as "streaming" (see
    // addProxyFile). An ENUM column would report "enum" and fail.
    QTest::newRow("type") << "proxy_files"
                          << "type" << text;
    // JSON bound as bytes.
    QTest::newRow("details") << "proxy_files"
                             << "details" << QStringList {"blob", "text", "longblob", "mediumblob"};
    QTest::newRow("link clip") << "link_clips_proxies"
                               << "clip_id" << integer;
    QTest::newRow("link proxy") << "link_clips_proxies"
                                << "proxy_file_id" << integer;
}

void TestProxyFiles::columnTypes()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QStringList, types);
    DirectConnection direct;
    // DATA_TYPE is the bare type name without a length: a varchar(255) column answers "varchar",
    // which is why the lists above hold no sizes.
    const QString type = direct
                             .value(QStringLiteral("SELECT DATA_TYPE FROM information_schema.columns WHERE "
                                                   "TABLE_SCHEMA = 'velmorant' AND TABLE_NAME = ? AND COLUMN_NAME = ?"),
                                 {table, column})
                             .toString();
    // The list compares whole strings, so "bigint" or "tinyint" does not pass for "int".
    QVERIFY2(types.contains(type), qPrintable(type));
}

void TestProxyFiles::byClip_data()
{
    QTest::addColumn<int>("clip");
    QTest::addColumn<Media::ProxyType>("type");
    // An id of -1 together with an empty name stands for "no such proxy file".
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");

    QTest::newRow("streaming") << 1 << Media::ProxyTypeStreaming << 1 << "proxy-1.mp4";
    QTest::newRow("editing") << 10 << Media::ProxyTypeEditing << 10 << "proxy-10.mp4";
    // Clip 10 has a proxy file, but of the editing type. Asking for streaming must find nothing
    // rather than fall back to the other type.
    QTest::newRow("other type") << 10 << Media::ProxyTypeStreaming << -1 << "";
    QTest::newRow("clip without proxy") << 99 << Media::ProxyTypeStreaming << -1 << "";
}

void TestProxyFiles::byClip()
{
    QFETCH(int, clip);
    QFETCH(Media::ProxyType, type);
    QFETCH(int, id);
    QFETCH(QString, name);
    MessageCapture capture;
    QCOMPARE(ProxyFile::proxyFileIdForClip(clip, type), id);
    QCOMPARE(ProxyFile::proxyFileNameForClip(clip, type), name);
    // The capture spans both lookups. A row that finds its file must give no such warning from
    // either, and a row with an empty name must give it at least once.
    QCOMPARE(capture.mentions(QStringLiteral("No proxy file for clip from database:")), name.isEmpty());
}

void TestProxyFiles::byIdAndName()
{
    QCOMPARE(ProxyFile::proxyFileNameForProxyId(3), QStringLiteral("proxy-3.mp4"));
    QCOMPARE(ProxyFile::proxyFileNameForProxyId(99), QString());
    QCOMPARE(ProxyFile::proxyFileIdForFileName(QStringLiteral("proxy-3.mp4")), 3);
    // Names match by exact case. A lookup that followed a case-insensitive collation would answer
    // 3 here.
    QCOMPARE(ProxyFile::proxyFileIdForFileName(QStringLiteral("PROXY-3.mp4")), -1);
    QCOMPARE(ProxyFile::countClipsLinkedToAProxy(3), 1);
    // An id without a row counts 0 links. That differs from -1, which badInputs expects for an id
    // that cannot exist.
    QCOMPARE(ProxyFile::countClipsLinkedToAProxy(99), 0);
}

void TestProxyFiles::badInputs_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QVariant>("result");
    QTest::addColumn<QString>("warning");

    // Held as an int, as the relink rows below cast their answers too, so that both sides turn
    // into the same text when badInputs compares them.
    const QVariant failed = int(Database::Util::UpdateFailed);
    // Ids start at 1, so 0 is the nearest bad value and -1 is what the lookups give for "not
    // found": passing a failed lookup's answer straight on must be refused too.
    for (int bad : {-1, 0}) {
        const QByteArray id = QByteArray::number(bad);
        // The lambdas run later, in badInputs, when this loop is long over. They therefore capture
        // the id by value; a reference would dangle.
        QTest::newRow("id for clip " + id)
            << Operation([bad] { return ProxyFile::proxyFileIdForClip(bad, Media::ProxyTypeStreaming); })
            << QVariant(-1) << "Qorm::ProxyFile::proxyFileIdForClip: bad inputs";
        QTest::newRow("name for clip " + id)
            << Operation([bad] { return ProxyFile::proxyFileNameForClip(bad, Media::ProxyTypeStreaming); })
            << QVariant(QString()) << "Qorm::ProxyFile::proxyFileNameForClip: bad inputs";
        QTest::newRow("name for proxy " + id)
            << Operation([bad] { return ProxyFile::proxyFileNameForProxyId(bad); }) << QVariant(QString())
            << "Qorm::ProxyFile::proxyFileNameForProxyId: bad proxy_file_id";
        QTest::newRow("delete " + id) << Operation([bad] { return ProxyFile::deleteProxyFile(bad); }) << QVariant(false)
                                      << "Qorm::deleteProxyFile: invalid ids:";
        // One argument is bad at a time and the other is a valid id, so a check that looked at
        // just one of the two would be caught by this row or the next.
        QTest::newRow("link clip " + id) << Operation([bad] { return ProxyFile::linkFileToProxy(bad, 1); })
                                         << QVariant(-1) << "Qorm::linkFileToProxy: invalid ids:";
        QTest::newRow("link proxy " + id) << Operation([bad] { return ProxyFile::linkFileToProxy(1, bad); })
                                          << QVariant(-1) << "Qorm::linkFileToProxy: invalid ids:";
        QTest::newRow("relink clip " + id)
            << Operation([bad] { return int(ProxyFile::updateLinkClipToProxy(bad, 1, 2)); }) << failed
            << "Qorm::updateLinkClipToProxy: invalid ids:";
        QTest::newRow("relink old " + id)
            << Operation([bad] { return int(ProxyFile::updateLinkClipToProxy(1, bad, 2)); }) << failed
            << "Qorm::updateLinkClipToProxy: invalid ids:";
        QTest::newRow("relink new " + id)
            << Operation([bad] { return int(ProxyFile::updateLinkClipToProxy(1, 1, bad)); }) << failed
            << "Qorm::updateLinkClipToProxy: invalid ids:";
        QTest::newRow("unlink " + id) << Operation([bad] { return ProxyFile::unlinkFileFromProxy(1, bad); })
                                      << QVariant(false) << "Qorm::unlinkFileFromProxy: invalid ids:";
        QTest::newRow("unlink and delete clip " + id)
            << Operation([bad] { return ProxyFile::unlinkProxyFromClipAndDeleteIfNoMoreLinks(bad, 1); }) << QVariant(-1)
            << "Qorm::unlinkProxyFromClipAndDeleteIfNoMoreLinks: invalid ids:";
        QTest::newRow("unlink and delete proxy " + id)
            << Operation([bad] { return ProxyFile::unlinkProxyFromClipAndDeleteIfNoMoreLinks(1, bad); }) << QVariant(-1)
            << "Qorm::unlinkProxyFromClipAndDeleteIfNoMoreLinks: invalid ids:";
        QTest::newRow("count " + id) << Operation([bad] { return ProxyFile::countClipsLinkedToAProxy(bad); })
                                     << QVariant(-1) << "Qorm::ProxyFile::countClipsLinkedToAProxy: bad proxy_file_id";
        // Two conditions folded into one bool: the lambda gives true if details were reported or
        // if the 42 was overwritten. The expected false therefore proves both that the call failed
        // and that the caller's value was left alone.
        QTest::newRow("get details " + id) << Operation([bad] {
            QVariant value(42);
            return ProxyFile::getDetails(bad, value) || value != QVariant(42);
        }) << QVariant(false) << "Qorm::ProxyFile::getDetails: bad proxy_file_id";
        QTest::newRow("set details " + id) << Operation([bad] {
            return ProxyFile::setDetails(bad, QVariantMap {{"a", 1}});
        }) << QVariant(false) << "Qorm::ProxyFile::setDetails: bad proxy_file_id";
    }
    // Clip 1 is valid, so the refusal can come only from the type.
    QTest::newRow("id for clip, type none")
        << Operation([] { return ProxyFile::proxyFileIdForClip(1, Media::ProxyTypeNone); }) << QVariant(-1)
        << "Qorm::ProxyFile::proxyFileIdForClip: bad inputs";
    QTest::newRow("id for empty name") << Operation([] { return ProxyFile::proxyFileIdForFileName(QString()); })
                                       << QVariant(-1) << "Qorm::ProxyFile::proxyFileIdForFileName: bad filename";
    // An empty name with a good type here, a good name with no type in the next row: either fault
    // alone is enough for -1.
    QTest::newRow("add empty name") << Operation([] {
        return ProxyFile::addProxyFile(QString(), Media::ProxyTypeStreaming);
    }) << QVariant(-1) << "Qorm::ProxyFile::addProxyFile: bad inputs";
    QTest::newRow("add type none") << Operation([] {
        return ProxyFile::addProxyFile(QStringLiteral("p.mp4"), Media::ProxyTypeNone);
    }) << QVariant(-1) << "Qorm::ProxyFile::addProxyFile: bad inputs";
}

// A clear failure with its warning, and nothing reaches the server.
void TestProxyFiles::badInputs()
{
    QFETCH(Operation, operation);
    QFETCH(QVariant, result);
    QFETCH(QString, warning);
    QVariant answer;
    {
        // Log and capture live in this inner block, so they cover the operation and are gone
        // before the direct connection below does its counting.
        StatementLog log;
        MessageCapture capture;
        answer = operation();
        QVERIFY2(capture.mentions(warning), qPrintable(capture.warnings().join('\n')));
        // Stricter than the row counts below: a SELECT with a bad id would change no table but
        // would still fail here.
        QCOMPARE(log.statements(), QStringList());
    }
    // Compared as text, which suits the mixed result types: false becomes "false", -1 becomes "-1"
    // and a null string becomes "".
    QCOMPARE(answer.toString(), result.toString());
    DirectConnection direct;
    // The counts the fixture starts with, so nothing was added or deleted; the last count shows
    // that no details were written either.
    QCOMPARE(direct.count(QStringLiteral("velmorant.proxy_files")), 10);
    QCOMPARE(direct.count(QStringLiteral("velmorant.link_clips_proxies")), 10);
    QCOMPARE(direct.count(QStringLiteral("velmorant.proxy_files WHERE details IS NOT NULL")), 0);
}

void TestProxyFiles::addProxyFile_data()
{
    QTest::addColumn<Media::ProxyType>("type");
    // The word expected in the type column for the enum value.
    QTest::addColumn<QString>("text");

    QTest::newRow("streaming") << Media::ProxyTypeStreaming << "streaming";
    QTest::newRow("editing") << Media::ProxyTypeEditing << "editing";
    QTest::newRow("all") << Media::ProxyTypeAll << "all";
}

void TestProxyFiles::addProxyFile()
{
    QFETCH(Media::ProxyType, type);
    QFETCH(QString, text);
    const int id = ProxyFile::addProxyFile(QStringLiteral("new.mp4"), type);
    // The fixture's ids end at 10. A larger id is a new row's, and a failure's -1 stops the test
    // here.
    QVERIFY(id > 10);
    DirectConnection direct;
    // One count over the conditions together: a single wrong column gives 0 instead of 1. Version
    // and source are not passed in, so 2 and 1 are what addProxyFile writes by itself.
    QCOMPARE(direct.count(QStringLiteral("velmorant.proxy_files WHERE proxy_file_id = ? AND filename = 'new.mp4' AND "
                                         "version = 2 AND source = 1 AND type = ? AND details IS NULL"),
                 {id, text}),
        1);
    QCOMPARE(ProxyFile::proxyFileIdForFileName(QStringLiteral("new.mp4")), id);
}

void TestProxyFiles::link()
{
    DirectConnection direct;
    // Success is 0 here, not true or a new id; -1 is failure.
    QCOMPARE(ProxyFile::linkFileToProxy(2, 10), 0);
    QCOMPARE(ProxyFile::proxyFileIdForClip(2, Media::ProxyTypeEditing), 10);
    // Clip 10 from the fixture and clip 2 from the call above.
    QCOMPARE(ProxyFile::countClipsLinkedToAProxy(10), 2);

    // A clip or proxy file without a row gets no link.
    MessageCapture capture;
    // 99 is a possible id without a row, unlike the 0 and -1 of badInputs, yet it ends in the same
    // answer and the same warning.
    QCOMPARE(ProxyFile::linkFileToProxy(99, 10), -1);
    QCOMPARE(ProxyFile::linkFileToProxy(2, 99), -1);
    QCOMPARE(capture.count(QtWarningMsg, QStringLiteral("Qorm::linkFileToProxy: invalid ids:")), 2);
    // The fixture's 10 links and the one good call; the two refused calls added none.
    QCOMPARE(direct.count(QStringLiteral("velmorant.link_clips_proxies")), 11);
}

void TestProxyFiles::relink_data()
{
    QTest::addColumn<int>("oldProxy");
    QTest::addColumn<int>("newProxy");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("linkedProxy");
    // The revision starts at 1 and goes up only with a real change of the link, so 2 appears in
    // the first row alone.
    QTest::addColumn<int>("revision");

    QTest::newRow("another proxy") << 1 << 2 << int(Database::Util::Updated) << 2 << 2;
    QTest::newRow("the proxy it has") << 1 << 1 << int(Database::Util::Unchanged) << 1 << 1;
    // Clip 1 is linked to proxy 1, not 3. With no such link to replace, the answer is Unchanged
    // rather than a failure, and proxy 2 is not linked.
    QTest::newRow("a link it has not") << 3 << 2 << int(Database::Util::Unchanged) << 1 << 1;
    QTest::newRow("a proxy without row") << 1 << 99 << int(Database::Util::UpdateFailed) << 1 << 1;
}

void TestProxyFiles::relink()
{
    QFETCH(int, oldProxy);
    QFETCH(int, newProxy);
    QFETCH(int, result);
    QFETCH(int, linkedProxy);
    QFETCH(int, revision);
    QCOMPARE(int(ProxyFile::updateLinkClipToProxy(1, oldProxy, newProxy)), result);
    DirectConnection direct;
    QCOMPARE(direct.value(QStringLiteral("SELECT proxy_file_id FROM velmorant.link_clips_proxies WHERE clip_id = 1"))
                 .toInt(),
        linkedProxy);
    // The clip's revision stands in assets under the clip's own id.
    QCOMPARE(
        direct.value(QStringLiteral("SELECT revision FROM velmorant.assets WHERE asset_id = 1")).toInt(), revision);
}

void TestProxyFiles::failedRevisionKeepsLink()
{
    DirectConnection direct;
    // Declared after the direct connection and so destroyed before it, while the connection it was
    // given still exists. The same order holds in the other tests that refuse a statement.
    FailureInjector refused(direct, QStringLiteral("velmorant.assets"), FailureInjector::Event::Update);
    QVERIFY2(refused.isValid(), qPrintable(refused.error()));
    // The same call as the "another proxy" row of relink, which succeeds when assets can be
    // updated.
    QCOMPARE(ProxyFile::updateLinkClipToProxy(1, 1, 2), Database::Util::UpdateFailed);
    // Other clients learn of a link only through the revision: without it, no new link.
    QCOMPARE(direct.value(QStringLiteral("SELECT proxy_file_id FROM velmorant.link_clips_proxies WHERE clip_id = 1"))
                 .toInt(),
        1);
    QCOMPARE(direct.value(QStringLiteral("SELECT revision FROM velmorant.assets WHERE asset_id = 1")).toInt(), 1);
}

void TestProxyFiles::unlinkSharedThenLast()
{
    DirectConnection direct;
    // Proxy 1 now has two clips, 1 and 2. The answers below are the links left: 1 after clip 1
    // goes, which keeps the file's row, then 0 after clip 2, which removes it.
    QCOMPARE(ProxyFile::linkFileToProxy(2, 1), 0);
    QCOMPARE(ProxyFile::unlinkProxyFromClipAndDeleteIfNoMoreLinks(1, 1), 1);
    QCOMPARE(direct.count(QStringLiteral("velmorant.proxy_files WHERE proxy_file_id = 1")), 1);
    QCOMPARE(ProxyFile::unlinkProxyFromClipAndDeleteIfNoMoreLinks(2, 1), 0);
    QCOMPARE(direct.count(QStringLiteral("velmorant.proxy_files WHERE proxy_file_id = 1")), 0);
    QCOMPARE(direct.count(QStringLiteral("velmorant.link_clips_proxies WHERE proxy_file_id = 1")), 0);
    // 10 less the one deleted: no other proxy file went with it.
    QCOMPARE(direct.count(QStringLiteral("velmorant.proxy_files")), 9);
}

// The last link's removal with a proxy row that cannot go: a failure, and the link stays.
void TestProxyFiles::failedDeleteKeepsLinkAndRow()
{
    DirectConnection direct;
    FailureInjector refused(direct, QStringLiteral("velmorant.proxy_files"), FailureInjector::Event::Delete);
    QVERIFY2(refused.isValid(), qPrintable(refused.error()));
    // Proxy 3 has a single link, so this call has to delete the row as well. The answer must be
    // -1, since 0 would say that the link and the row are gone.
    QCOMPARE(ProxyFile::unlinkProxyFromClipAndDeleteIfNoMoreLinks(3, 3), -1);
    QCOMPARE(direct.count(QStringLiteral("velmorant.proxy_files WHERE proxy_file_id = 3")), 1);
    QCOMPARE(direct.count(QStringLiteral("velmorant.link_clips_proxies WHERE clip_id = 3 AND proxy_file_id = 3")), 1);
    // Deleting directly, with a valid id, must report the server's refusal too.
    QCOMPARE(ProxyFile::deleteProxyFile(3), false);
}

void TestProxyFiles::failedUnlink()
{
    DirectConnection direct;
    FailureInjector refused(direct, QStringLiteral("velmorant.link_clips_proxies"), FailureInjector::Event::Delete);
    QVERIFY2(refused.isValid(), qPrintable(refused.error()));
    QCOMPARE(ProxyFile::unlinkFileFromProxy(3, 3), false);
    // With the link still there, the proxy file's row must stay, or the link would point at
    // nothing; the counts below check both.
    QCOMPARE(ProxyFile::unlinkProxyFromClipAndDeleteIfNoMoreLinks(3, 3), -1);
    QCOMPARE(direct.count(QStringLiteral("velmorant.proxy_files WHERE proxy_file_id = 3")), 1);
    QCOMPARE(direct.count(QStringLiteral("velmorant.link_clips_proxies WHERE proxy_file_id = 3")), 1);
}

void TestProxyFiles::details_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("byName");

    const QVariantMap map {{"width", 640}, {"codec", "h264"}, {"tracks", QVariantList {1, 2}}};
    // setDetails and getDetails take either a file name or an id, so each value goes through both
    // ways.
    for (bool byName : {true, false}) {
        const QByteArray how = byName ? " by name" : " by id";
        // The keys are stored in sorted order and without blanks: width is given first above but
        // comes last here.
        QTest::newRow("map" + how) << QVariant(map) << QByteArray(R"({"codec":"h264","tracks":[1,2],"width":640})")
                                   << byName;
        // Stored as UTF-8 within JSON quotes: ten letters, three of them two bytes long, make 13
        // bytes, or 15 with the quotes.
        QTest::newRow("text" + how) << QVariant(QStringLiteral("räksmörgås")) << QByteArray("\"räksmörgås\"") << byName;
        QTest::newRow("number" + how) << QVariant(12) << QByteArray("12") << byName;
        // A null value stores NULL, which reads as no details.
        QTest::newRow("null" + how) << QVariant() << QByteArray() << byName;
    }
}

void TestProxyFiles::details()
{
    QFETCH(QVariant, value);
    QFETCH(QByteArray, stored);
    QFETCH(bool, byName);
    const QString name = QStringLiteral("proxy-4.mp4");
    // Another value goes in first, so the next call has to replace something. For the null rows
    // this shows that existing details are really cleared.
    QVERIFY(byName ? ProxyFile::setDetails(name, QVariantMap {{"old", true}}) : ProxyFile::setDetails(4, QVariant(7)));
    QVERIFY(byName ? ProxyFile::setDetails(name, value) : ProxyFile::setDetails(4, value));
    // The same value again changes no row and is no failure.
    QVERIFY(byName ? ProxyFile::setDetails(name, value) : ProxyFile::setDetails(4, value));

    DirectConnection direct;
    const QVariant column
        = direct.value(QStringLiteral("SELECT details FROM velmorant.proxy_files WHERE proxy_file_id = 4"));
    // Needed beside the next line, where a null and an empty byte array compare equal. Only this
    // check tells a real NULL from an empty text.
    QCOMPARE(column.isNull(), stored.isNull());
    QCOMPARE(column.toByteArray(), stored);

    // A marker that getDetails must leave in place when there are no details to read.
    QVariant read(QStringLiteral("untouched"));
    const bool found = byName ? ProxyFile::getDetails(name, read) : ProxyFile::getDetails(4, read);
    QCOMPARE(found, !value.isNull());
    // QVariant equality converts between number types, so the 12 matches by value even if it is
    // read back as a wider integer or a double.
    QCOMPARE(read, value.isNull() ? QVariant(QStringLiteral("untouched")) : value);
}

void TestProxyFiles::detailsOfUnknown()
{
    QVariant read(5);
    QVERIFY(!ProxyFile::getDetails(QStringLiteral("nothing.mp4"), read));
    QVERIFY(!ProxyFile::getDetails(99, read));
    // One variable went through both failed reads, by name and by id, and still holds its 5.
    QCOMPARE(read, QVariant(5));

    // Details for a proxy file that has no row are not written, and the answer says so.
    MessageCapture capture;
    QVERIFY(!ProxyFile::setDetails(QStringLiteral("nothing.mp4"), QVariant(1)));
    QVERIFY(!ProxyFile::setDetails(99, QVariant(1)));
    // One warning for each of the two refused writes.
    QCOMPARE(capture.warnings().size(), 2);

    DirectConnection direct;
    // Set up only now, so that the two failures above come from the missing rows and not from
    // refused updates. Proxy 3 does have a row, which leaves the refusal as the reason for the
    // next failure.
    FailureInjector refused(direct, QStringLiteral("velmorant.proxy_files"), FailureInjector::Event::Update);
    QVERIFY2(refused.isValid(), qPrintable(refused.error()));
    QVERIFY(!ProxyFile::setDetails(3, QVariant(1)));
    QVERIFY(capture.mentions(QStringLiteral("Proxy::setDetails Failed to set")));
    QCOMPARE(direct.count(QStringLiteral("velmorant.proxy_files WHERE details IS NOT NULL")), 0);
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestProxyFiles)
#include "tst_proxy_files.moc"
