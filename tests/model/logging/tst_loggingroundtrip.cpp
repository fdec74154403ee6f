#include "CustomUIWait.h"
#include "LocalServices.h"
#include "MessageCapture.h"
#include "MetadataTestClient.h"
#include "TestMetadataService.h"

#include "model/logging/LoggingModel.h"
#include "model/logging/LoggingModelPrivate.h"
#include "model/logging/QormLogDataProvider.h"
#include "model/markers/MarkerRegister.h"
#include "services/metadata/QormAPI.h"

#include <QAbstractItemModelTester>
#include <QUuid>
#include <QtTest>

#include <memory>

using Logging::LoggingModel;
using Logging::LogListEntry;
using MetadataTest::bodyOf;
using MetadataTest::targets;
using Qorm::Sequence;
using Qorm::SequencePtr;
using TestHttp::Request;

namespace {

const Media::FrameRate rate25(25, 1, false);

Media::Timecode at(int minute)
{
    return Media::Timecode(10, minute, 0, 0, rate25);
}

QVariantMap storedLogEntry(int capture, const QString &name)
{
    return {{"capture_id", capture}, {"name", name}, {"comment", "theirs"},
        {"in_time", at(1).toString(Media::Timecode::FormatColon) + ":25/1"},
        {"log_entry_uuid", QUuid::createUuid().toString(QUuid::WithoutBraces)}};
}

} // namespace

// The road of a log entry from the table to the metadata service and back, through the provider
// the program uses, against the stand-in service.
class TestLoggingRoundTrip : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_service.start());
        m_client = std::make_unique<TestMetadata::StandInClient>(m_service.port());
        QormAPI::setClientForTesting(m_client.get());
        TestMetadata::routeServicesToLocalHost();
        // The template provider, which a model is made with, asks the service for its templates,
        // fields and mappings on a worker: done before the tests count what a flush sends.
        QVERIFY(CustomUIWait::settled());
    }

    void cleanupTestCase() { QormAPI::setClientForTesting(nullptr); }

    void init()
    {
        m_service.reset();
        m_service.setUuidKey("log_entries", "log_entry_uuid");
        m_service.addListFilter("log_entries", "capture_id");
    }

    void typedEntryReachesTheService()
    {
        // The provider opens its database connections on every tick; there is no database server here.
        MessageCapture quiet;
        m_service.put("log_entries", 1, storedLogEntry(7, "Other client"));

        const auto provider = std::make_shared<Logging::QormLogDataProvider>();
        LoggingModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setLogDataProviderInterface(provider);
        model.setSequences({SequencePtr(new Sequence(QList<int> {7}, Sequence::SEQUENCE_LOGGING))});
        // Read on the model's worker.
        QVERIFY(model.impl()->isLoading());
        QTRY_COMPARE(model.rowCount(), 1);
        QVERIFY(!model.impl()->isLoading());
        QCOMPARE(model.index(0, Logging::ColumnName).data().toString(), QStringLiteral("Other client"));

        // Added, then sent by the next tick.
        const LogListEntry typed(
            QList<int> {7}, QImage(), QStringLiteral("Goal"), at(3), at(4), QStringLiteral("header"), 4);
        const int id = model.addEntry(typed, -1);
        QList<Request> sent = sentBy([&] { flush(model); });
        QCOMPARE(targets(sent).first(), QStringLiteral("POST /log_entries"));
        QCOMPARE(bodyOf(sent.first()).toMap().value("name").toString(), QStringLiteral("Goal"));
        QCOMPARE(bodyOf(sent.first()).toMap().value("capture_id").toInt(), 7);
        const int databaseID = model.entry(id)->databaseID();
        QCOMPARE(databaseID, 2);
        QCOMPARE(m_service.record("log_entries", databaseID).value("comment").toString(), QStringLiteral("header"));

        // The service's notification of our own addition changes nothing and asks nothing.
        sent = sentBy([&] { emit Markers::MarkerRegister::instance()->clipLogEntryAdded(7, databaseID); });
        QVERIFY(sent.isEmpty());
        QCOMPARE(model.rowCount(), 2);

        // An edit goes out as an update of the changed field only.
        QVERIFY(model.setData(model.index(1, Logging::ColumnComment), "free kick", Qt::EditRole));
        sent = sentBy([&] { flush(model); });
        QCOMPARE(targets(sent), QStringList({QStringLiteral("PUT /log_entries/%1").arg(databaseID)}));
        const QVariantMap update = bodyOf(sent.first()).toMap();
        QCOMPARE(update.value("comment").toString(), QStringLiteral("free kick"));
        QVERIFY(!update.contains("name"));
        QCOMPARE(m_service.record("log_entries", databaseID).value("comment").toString(), QStringLiteral("free kick"));

        // Another client's change comes back through the register.
        QVariantMap theirs = m_service.record("log_entries", 1);
        theirs.insert("comment", "changed elsewhere");
        m_service.put("log_entries", 1, theirs);
        emit Markers::MarkerRegister::instance()->clipLogEntryUpdated(7, 1);
        QTRY_COMPARE(model.index(0, Logging::ColumnComment).data().toString(), QStringLiteral("changed elsewhere"));
        QVERIFY(!model.entry(model.index(0, 0))->needsUpdate());

        // Removed here: deleted on the service by the next tick.
        QVERIFY(model.removeEntry(id));
        sent = sentBy([&] { flush(model); });
        QVERIFY(targets(sent).contains(QStringLiteral("DELETE /log_entries/%1").arg(databaseID)));
        QCOMPARE(m_service.count("log_entries"), 1);
        model.setLogDataProviderInterface(nullptr);
    }

    // The service fails: the entry stays pending and goes out once it answers again; a deletion of a
    // record the service no longer has is done.
    void serviceFailures()
    {
        MessageCapture quiet;
        const auto provider = std::make_shared<Logging::QormLogDataProvider>();
        LoggingModel model;
        model.setLogDataProviderInterface(provider);
        model.setSequences({SequencePtr(new Sequence(QList<int> {7}, Sequence::SEQUENCE_LOGGING))});
        const int id = model.addEntry(
            LogListEntry(QList<int> {7}, QImage(), QStringLiteral("Late"), at(3), at(4), QString(), 3), -1);
        m_service.failNext("POST", "/log_entries", 503);
        flush(model);
        QVERIFY(!model.entry(id)->haveDatabaseID());
        QVERIFY(model.impl()->backoff > 0);
        flush(model);
        QVERIFY(model.entry(id)->haveDatabaseID());
        QCOMPARE(model.impl()->backoff, 0);

        const int databaseID = model.entry(id)->databaseID();
        m_service.server().clearRequests();
        sentBy([&] { QormAPI::deleteLogEntry(databaseID); });
        QVERIFY(model.removeEntry(id));
        const QList<Request> sent = sentBy([&] { flush(model); });
        QCOMPARE(targets(sent), QStringList({QStringLiteral("DELETE /log_entries/%1").arg(databaseID)}));
        QVERIFY(model.impl()->pendingDeletions.isEmpty());
        model.setLogDataProviderInterface(nullptr);
    }

private:
    // The provider sends from the model's worker: one flush, after the one that may be out, to its end.
    static void flush(LoggingModel &model)
    {
        QTRY_VERIFY(!model.impl()->flushRunning());
        model.impl()->onTimeout();
        QTRY_VERIFY(!model.impl()->flushRunning());
    }

    template<typename Work>
    QList<Request> sentBy(Work &&work)
    {
        m_service.server().clearRequests();
        work();
        return m_service.server().requests();
    }

    TestMetadataService m_service;
    std::unique_ptr<TestMetadata::StandInClient> m_client;
};

QTEST_MAIN(TestLoggingRoundTrip)
#include "tst_loggingroundtrip.moc"
