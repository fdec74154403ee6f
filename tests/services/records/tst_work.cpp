/*
 * Checks how a Request is written to and read from JSON, and how a WorkJobState passes through
 * database text, JSON text, debug text and binary streams. A derived request with call counters
 * shows which base functions go through the virtual table. The state tests start from a table of
 * the numbers 0 to 9 with their three texts, then cover texts that belong to the other format and
 * a number beyond the table. Captured warnings tell a text that was understood from one that was
 * refused.
 */
#include "services/records/Request.h"
#include "services/records/WorkJobState.h"

#include "MessageCapture.h"

#include <QDataStream>
#include <QTest>

namespace {

const QUuid requestId("{6a0e2a52-4b7c-4d43-8d6e-0b1f5b2a7c01}");
const QUuid siteId("{0c6f5e1d-9a4e-4a8b-b1f2-3c4d5e6f7a02}");

// A derived request that counts the calls its base makes through the virtual table.
class CountingRequest : public Request
{
public:
    bool isValid() const override
    {
        ++validityCalls;
        return Request::isValid();
    }
    void clear() override
    {
        ++clearCalls;
        Request::clear();
    }
    // Declaring this overload hides the base's toJSON(int), which the using declaration below
    // brings back. The extra key marks output that came through this override.
    QVariantMap toJSON() const override
    {
        QVariantMap map = Request::toJSON();
        map.insert(QStringLiteral("kind"), QStringLiteral("proxy"));
        return map;
    }
    using Request::toJSON;

    // Mutable because isValid() is const and still has to count.
    mutable int validityCalls = 0;
    int clearCalls = 0;
};

} // namespace

class TestWork : public QObject
{
    Q_OBJECT

private slots:
    void requestJSON();
    void requestReading_data();
    void requestReading();
    void requestVirtualCalls();
    void requestEqualityAndDescriptions();

    void stateTexts_data();
    void stateTexts();
    void textsAreNotInterchangeable_data();
    void textsAreNotInterchangeable();
    void finishedStates();
    void stateDataStream();
    void stateOutsideTheTable();
    void stateVariant();
};

void TestWork::requestJSON()
{
    Request request;
    // Null ids are left out of the map instead of being written as empty texts.
    QCOMPARE(request.toJSON(), QVariantMap());
    request.setSiteId(siteId);
    QCOMPARE(request.toJSON(), (QVariantMap {{"site_id", "0c6f5e1d-9a4e-4a8b-b1f2-3c4d5e6f7a02"}}));
    request.setId(requestId);
    QCOMPARE(request.toJSON(7).toMap().value(QStringLiteral("id")).toString(),
        QStringLiteral("6a0e2a52-4b7c-4d43-8d6e-0b1f5b2a7c01"));
}

void TestWork::requestReading_data()
{
    QTest::addColumn<QVariantMap>("json");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QUuid>("id");
    QTest::addColumn<QUuid>("site");
    // Has to equal the site that requestReading() sets before it reads.
    const QUuid earlierSite("{11111111-2222-4333-8444-555555555555}");
    QTest::newRow("both") << QVariantMap {{"id", requestId.toString()}, {"site_id", siteId.toString()}} << true
                          << requestId << siteId;
    QTest::newRow("no site") << QVariantMap {{"id", requestId.toString()}} << true << requestId << QUuid();
    // Without an id, reading fails and resets the id, but the old site stays, although the map has
    // a new one.
    QTest::newRow("no id keeps site") << QVariantMap {{"site_id", siteId.toString()}} << false << QUuid()
                                      << earlierSite;
    // The presence of the id key decides the result, not its content: "x" becomes a null id and
    // reading still succeeds.
    QTest::newRow("bad texts") << QVariantMap {{"id", "x"}, {"site_id", "y"}} << true << QUuid() << QUuid();
}

void TestWork::requestReading()
{
    QFETCH(QVariantMap, json);
    QFETCH(bool, ok);
    QFETCH(QUuid, id);
    QFETCH(QUuid, site);
    // Filled in beforehand, so that a field reset by fromJSON() differs from one it leaves alone.
    Request request(QUuid("{99999999-2222-4333-8444-555555555555}"));
    request.setSiteId(QUuid("{11111111-2222-4333-8444-555555555555}"));
    QCOMPARE(request.fromJSON(json), ok);
    QCOMPARE(request.id(), id);
    QCOMPARE(request.siteId(), site);
}

void TestWork::requestVirtualCalls()
{
    CountingRequest request;
    request.setId(requestId);
    const Request &base = request;
    QVERIFY(base.isValid());
    QCOMPARE(request.validityCalls, 1);
    // An empty map takes the failing path, which has to reach the derived clear() and not just the
    // base's.
    QVERIFY(!request.fromJSON(QVariantMap()));
    QCOMPARE(request.clearCalls, 1);
    QVERIFY(!request.hasId());
    // Only the override without arguments inserts "kind", so finding it here proves that
    // toJSON(int) calls the virtual one.
    QCOMPARE(base.toJSON(0).toMap().value(QStringLiteral("kind")).toString(), QStringLiteral("proxy"));
}

void TestWork::requestEqualityAndDescriptions()
{
    Request a(requestId);
    a.setSiteId(siteId);
    const Request b(requestId);
    // Equality compares the ids alone: a has a site and b has none.
    QVERIFY(a == b);
    QVERIFY(!(a == Request()));
    QCOMPARE(a.fullDebugDesc(), QStringLiteral("6a0e2a52-4b7c-4d43-8d6e-0b1f5b2a7c01"));
    QCOMPARE(a.basicDesc(), a.fullDebugDesc());
    a.clear();
    QVERIFY(!a.hasId());
    QVERIFY(a.hasSiteId());
}

// The three texts agree for some states and not for others: 2 is "pending" in the database,
// "queued" in JSON and "Queued" in debug output. One column can't be derived from another.
void TestWork::stateTexts_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("debug");
    QTest::newRow("0") << 0 << "unknown"
                       << "unknown"
                       << "Unknown";
    QTest::newRow("1") << 1 << "unprocessed"
                       << "unprocessed"
                       << "Unprocessed";
    QTest::newRow("2") << 2 << "pending"
                       << "queued"
                       << "Queued";
    QTest::newRow("3") << 3 << "inprogress"
                       << "in progress"
                       << "InProgress";
    QTest::newRow("4") << 4 << "paused"
                       << "paused"
                       << "Paused";
    QTest::newRow("5") << 5 << "aborted"
                       << "aborted"
                       << "Aborted";
    QTest::newRow("6") << 6 << "errored"
                       << "failed"
                       << "Errored";
    QTest::newRow("7") << 7 << "completed"
                       << "complete"
                       << "Completed";
    QTest::newRow("8") << 8 << "cancelled"
                       << "cancelled"
                       << "Cancelled";
    QTest::newRow("9") << 9 << "none"
                       << "not required"
                       << "NotRequired";
}

void TestWork::stateTexts()
{
    QFETCH(int, value);
    QFETCH(QString, database);
    QFETCH(QString, json);
    QFETCH(QString, debug);
    const WorkJobState state {WorkJobState::InternalEnum(value)};
    QCOMPARE(state.toDatabaseValue(), database);
    QCOMPARE(state.toJSONValue(), json);
    QString text;
    QDebug(&text) << state;
    QCOMPARE(text.trimmed(), debug);
    // Installed just before reading: a text from the table must be understood without a warning.
    MessageCapture capture;
    QVERIFY(WorkJobState::fromDatabaseValue(database) == state);
    QVERIFY(WorkJobState::fromJSONValue(json) == state);
    QVERIFY(capture.warnings().isEmpty());
}

void TestWork::textsAreNotInterchangeable_data()
{
    QTest::addColumn<bool>("asJson");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    // The first two rows hold the other format's spelling and are accepted all the same. The rest
    // fall back to 0 with a warning, even "Pending", which differs from a valid text by its
    // capital alone.
    QTest::newRow("database in progress with a blank") << false << "in progress" << 3;
    QTest::newRow("JSON inprogress") << true << "inprogress" << 3;
    QTest::newRow("Pending") << false << "Pending" << 0;
    QTest::newRow("queued in a database") << false << "queued" << 0;
    QTest::newRow("failed in a database") << false << "failed" << 0;
    QTest::newRow("not required in a database") << false << "not required" << 0;
    QTest::newRow("pending in JSON") << true << "pending" << 0;
    QTest::newRow("errored in JSON") << true << "errored" << 0;
    QTest::newRow("completed in JSON") << true << "completed" << 0;
    QTest::newRow("none in JSON") << true << "none" << 0;
}

void TestWork::textsAreNotInterchangeable()
{
    QFETCH(bool, asJson);
    QFETCH(QString, text);
    QFETCH(int, value);
    MessageCapture capture;
    const WorkJobState state = asJson ? WorkJobState::fromJSONValue(text) : WorkJobState::fromDatabaseValue(text);
    QCOMPARE(int(state.value()), value);
    const QString warning = asJson ? QStringLiteral("WorkJobState::fromJSONValue bad value \"%1\"")
                                   : QStringLiteral("WorkJobState::fromDatabaseValue bad value \"%1\"");
    // A result of 0 stands for a refused text here. That works as long as no row uses "unknown", a
    // valid text that also reads as 0 but gives no warning.
    QCOMPARE(capture.warnings(), value == 0 ? QStringList {warning.arg(text)} : QStringList());
}

void TestWork::finishedStates()
{
    // The states 5 to 8 count as finished; 4 (paused) and 9 (not required) do not.
    const QList<WorkJobState> finished {
        WorkJobState::Aborted, WorkJobState::Errored, WorkJobState::Completed, WorkJobState::Cancelled};
    for (int value = 0; value <= 9; ++value) {
        const WorkJobState state {WorkJobState::InternalEnum(value)};
        QCOMPARE(state.isFinished(), finished.contains(state));
    }
    QVERIFY(!WorkJobState::NotRequired.isFinished());
    QVERIFY(WorkJobState() == WorkJobState::Unknown);
    QVERIFY(WorkJobState::Queued != WorkJobState::InProgress);
}

void TestWork::stateDataStream()
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_5_15);
        out << WorkJobState::Errored << WorkJobState::NotRequired;
    }
    // Four big-endian bytes per state: Errored is 6 and NotRequired is 9. Renumbering the enum
    // would change the stream.
    QCOMPARE(bytes.toHex(), QByteArray("0000000600000009"));
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_5_15);
    WorkJobState first;
    WorkJobState second;
    in >> first >> second;
    QVERIFY(first == WorkJobState::Errored);
    QVERIFY(second == WorkJobState::NotRequired);
}

void TestWork::stateOutsideTheTable()
{
    const QByteArray bytes = QByteArray::fromHex("0000002a");
    QDataStream in(bytes);
    WorkJobState state;
    in >> state;
    // 0x2a is 42: the stream operator takes over the number without checking its range, so the
    // functions below have to cope with it.
    QCOMPARE(int(state.value()), 42);
    QString text;
    QDebug(&text) << state;
    QCOMPARE(text.trimmed(), QStringLiteral("Bad WorkJobState"));
    // Both text functions give a number without a table entry the text of state 0, so a trip
    // through text loses the 42.
    QCOMPARE(state.toDatabaseValue(), QStringLiteral("unknown"));
    QCOMPARE(state.toJSONValue(), QStringLiteral("unknown"));
    QVERIFY(!state.isFinished());
}

void TestWork::stateVariant()
{
    QCOMPARE(QMetaType::type("WorkJobState"), qMetaTypeId<WorkJobState>());
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // QVariant streams a custom type by its name and through its registered stream operators,
        // so this round trip depends on the registration as well as on the operators.
        out << QVariant::fromValue(WorkJobState::Paused);
    }
    QDataStream in(bytes);
    QVariant read;
    in >> read;
    QVERIFY(read.value<WorkJobState>() == WorkJobState::Paused);
}

QTEST_GUILESS_MAIN(TestWork)
#include "tst_work.moc"
