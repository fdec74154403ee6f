// The stored entries of a shown clip that the metadata service would not give: the model says
// which and why instead of passing an empty table off as the clip's, keeps what is typed
// meanwhile, sends nothing because of the failed read, and reads them again with the flush that
// finds the service answering.
#include "LogFixtures.h"
#include "MessageCapture.h"
#include "WorkerStandIn.h"

#include "model/logging/FlushTimer.h"
#include "model/logging/LoggingModel.h"
#include "model/logging/LoggingModelPrivate.h"
#include "model/logging/QormLogDataProvider.h"
#include "model/sequences/Sequence.h"

#include <QtTest>

#include <memory>

using Logging::LoggingModel;
using Logging::LogListEntry;
using WorkerTest::flushed;
using WorkerTest::StandIn;

namespace {

// Fires only when the test flushes: no tick of its own comes between the steps.
class ManualFlushTimer : public Logging::FlushTimer
{
public:
    void start(int) override { m_active = true; }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }
    int interval() const override { return 0; }

private:
    bool m_active = false;
};

Qorm::SequencePtr clip(const QString &name, int captureID)
{
    Qorm::SequencePtr sequence = LogFixtures::loggingSequence("10:00:00:00", "11:00:00:00", captureID);
    sequence->setName(name, false);
    return sequence;
}

LogListEntry typed(const QString &comment)
{
    return LogListEntry(QList<int> {7}, QImage(), QStringLiteral("Goal"), LogFixtures::tc("10:01:00:00"),
        LogFixtures::tc("10:02:00:00"), comment, 4);
}

QStringList comments(const LoggingModel &model)
{
    QStringList shown;
    for (int row = 0; row < model.rowCount(); ++row)
        shown << model.index(row, Logging::ColumnComment).data().toString();
    shown.sort();
    return shown;
}

// The requests of that method since the mark.
int requestsOf(TestMetadataService &service, const QByteArray &method, int mark = 0)
{
    const QList<TestHttp::Request> requests = service.server().requests();
    int count = 0;
    for (int i = mark; i < requests.size(); ++i)
        count += requests.at(i).method == method ? 1 : 0;
    return count;
}

// The model over the stand-in with capture 7's two stored entries, on a flush the test fires.
struct Fixture
{
    StandIn standIn;
    std::shared_ptr<Logging::QormLogDataProvider> provider = std::make_shared<Logging::QormLogDataProvider>();
    LoggingModel model;

    Fixture()
    {
        standIn.service.put("log_entries", 1, {{"capture_id", 7}, {"comment", "stored one"}});
        standIn.service.put("log_entries", 2, {{"capture_id", 7}, {"comment", "stored two"}});
        standIn.service.put("log_entries", 3, {{"capture_id", 8}, {"comment", "of another clip"}});
        model.impl()->setFlushTimer(std::make_unique<ManualFlushTimer>());
        model.setLogDataProviderInterface(provider);
    }
    ~Fixture() { model.setLogDataProviderInterface(nullptr); }

    bool show(const QString &name, int captureID)
    {
        model.setSequences({clip(name, captureID)});
        return QTest::qWaitFor([this] { return !model.impl()->isLoading(); }, 10000);
    }
};

} // namespace

class TestLoggingUnread : public QObject
{
    Q_OBJECT

private slots:
    void failedReadNamedAndReadAgain_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("reason");
        QTest::addColumn<QString>("detail");

        const int unreachable = LoggingModel::Unsent::Unreachable;
        QTest::newRow("connection refused") << "closed" << unreachable << "refused";
        QTest::newRow("silent") << "silent" << unreachable << "no answer in 1 s";
        QTest::newRow("unavailable") << "503" << unreachable << "HTTP 503";
        QTest::newRow("refused by the service") << "403" << int(LoggingModel::Unsent::Refused) << "HTTP 403";
        // Answered, with something other than the entries: neither refused nor out of reach.
        QTest::newRow("a sign-in page") << "sign-in page" << int(LoggingModel::Unsent::OtherAnswer)
                                        << "the metadata service answered with a web page titled \"Sign in\", not a "
                                           "list of log entries";
    }

    void failedReadNamedAndReadAgain()
    {
        QFETCH(QString, fault);
        QFETCH(int, reason);
        QFETCH(QString, detail);

        MessageCapture quiet;
        Fixture f;
        QVERIFY(f.standIn.client);
        TestMetadataService &service = f.standIn.service;
        f.standIn.client->setTimeout(1);
        const auto setFault = [&](bool on) {
            if (fault == "closed")
                QVERIFY(service.server().setRefusing(on));
            else if (fault == "silent")
                service.setSilent(on);
            else if (fault == "sign-in page" && on)
                service.answerNext("GET", "/log_entries",
                    TestHttp::Reply::text(200, "<html><head><title>Sign in</title></head></html>", "text/html"), 2);
            else if (fault == "sign-in page")
                ;
            else if (on)
                // The load's read, and the one tried with the flush while the fault lasts.
                service.failNext("GET", "/log_entries", fault.toInt(), 2);
        };
        QSignalSpy unreadChanged(&f.model, &LoggingModel::unreadChanged);

        setFault(true);
        QVERIFY(f.show(QStringLiteral("Bars and Tone"), 7));
        QCOMPARE(f.model.rowCount(), 0);
        QCOMPARE(f.model.unread().names, QStringList {QStringLiteral("Bars and Tone")});
        QCOMPARE(int(f.model.unread().reason), reason);
        QVERIFY2(f.model.unread().detail.contains(detail), qPrintable(f.model.unread().detail));
        QVERIFY(f.model.unread().worthTelling());
        QCOMPARE(unreadChanged.count(), 1);

        // Typed meanwhile: shown, and kept through the tries.
        f.model.addEntry(typed(QStringLiteral("typed meanwhile")), -1);
        QVERIFY(flushed(f.model, 20000));
        QCOMPARE(comments(f.model), QStringList {QStringLiteral("typed meanwhile")});
        QVERIFY(f.model.unread().worthTelling());

        setFault(false);
        QVERIFY(flushed(f.model, 20000));
        QCOMPARE(comments(f.model),
            QStringList(
                {QStringLiteral("stored one"), QStringLiteral("stored two"), QStringLiteral("typed meanwhile")}));
        QVERIFY(!f.model.unread().worthTelling());
        QCOMPARE(f.model.unread().reason, LoggingModel::Unsent::None);
        QCOMPARE(unreadChanged.count(), 2);
        // Nothing written or deleted because of the failed reads: the typed entry, stored once.
        QCOMPARE(service.count("log_entries"), 4);
        QCOMPARE(service.record("log_entries", 4).value("comment").toString(), QStringLiteral("typed meanwhile"));
        QVERIFY(requestsOf(service, "POST") >= 1);
        for (const TestHttp::Request &request : service.server().requests()) {
            if (request.method == "POST")
                QVERIFY2(request.body.contains("typed meanwhile"), request.body.constData());
        }
        QCOMPARE(requestsOf(service, "PUT"), 0);
        QCOMPARE(requestsOf(service, "DELETE"), 0);

        // Read, they are not read again.
        const int mark = service.server().requestCount();
        QVERIFY(flushed(f.model));
        QCOMPARE(requestsOf(service, "GET", mark), 0);
        QCOMPARE(f.model.rowCount(), 3);
    }

    // An answer with no entries is the clip's: nothing to say, nothing read again; an answer with
    // some is read once.
    void answeredReadIsTheClips_data()
    {
        QTest::addColumn<int>("captureID");
        QTest::addColumn<int>("rows");

        QTest::newRow("two entries") << 7 << 2;
        QTest::newRow("none") << 9 << 0;
    }

    void answeredReadIsTheClips()
    {
        QFETCH(int, captureID);
        QFETCH(int, rows);

        MessageCapture quiet;
        Fixture f;
        QVERIFY(f.standIn.client);
        QSignalSpy unreadChanged(&f.model, &LoggingModel::unreadChanged);
        QVERIFY(f.show(QStringLiteral("Test Pattern"), captureID));
        QCOMPARE(f.model.rowCount(), rows);
        QVERIFY(!f.model.unread().worthTelling());
        QCOMPARE(unreadChanged.count(), 0);
        const int reads = requestsOf(f.standIn.service, "GET");
        QVERIFY(flushed(f.model));
        QCOMPARE(requestsOf(f.standIn.service, "GET"), reads);
    }

    // Another clip shown: what the one before could not read is not read again, nor said.
    void otherClipForgetsTheUnread()
    {
        MessageCapture quiet;
        Fixture f;
        QVERIFY(f.standIn.client);
        QVERIFY(f.standIn.service.server().setRefusing(true));
        QVERIFY(f.show(QStringLiteral("Bars and Tone"), 7));
        QVERIFY(f.model.unread().worthTelling());

        QVERIFY(f.standIn.service.server().setRefusing(false));
        QVERIFY(f.show(QStringLiteral("Test Pattern"), 8));
        QVERIFY(!f.model.unread().worthTelling());
        QCOMPARE(comments(f.model), QStringList {QStringLiteral("of another clip")});
        const int mark = f.standIn.service.server().requestCount();
        QVERIFY(flushed(f.model));
        QCOMPARE(requestsOf(f.standIn.service, "GET", mark), 0);
        QCOMPARE(comments(f.model), QStringList {QStringLiteral("of another clip")});
    }
};

QTEST_MAIN(TestLoggingUnread)
#include "tst_loggingunread.moc"
