#include "GuiGapProbe.h"
#include "LocalServices.h"
#include "LogFixtures.h"
#include "MemoryLogProvider.h"
#include "MessageCapture.h"
#include "TestMetadataService.h"
#include "WorkerStandIn.h"

#include "model/logging/LoggingModel.h"
#include "model/logging/LoggingModelPrivate.h"
#include "model/logging/QormLogDataProvider.h"
#include "model/markers/MarkerRegister.h"
#include "services/metadata/QormAPI.h"
#include "util/thread/GuiThreadCheck.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <QtTest>

#include <memory>

using LogFixtures::loggingSequence;
using LogFixtures::tc;
using Logging::LoggingModel;
using Logging::LoggingModelPrivate;
using Logging::LogListEntry;
using WorkerTest::flushed;
using WorkerTest::StandIn;

namespace {

QString uuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

LogListEntry typed(const QString &comment)
{
    return LogListEntry(
        QList<int> {7}, QImage(), QStringLiteral("Goal"), tc("10:01:00:00"), tc("10:02:00:00"), comment, 4);
}

// What the table shows in the column, row by row.
QStringList columnTexts(const LoggingModel &model, int column)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.index(row, column).data().toString();
    return texts;
}

} // namespace

// The log-entry flush with a provider that waits on the service: the GUI thread goes on while
// the entries are sent from the worker, what changes meanwhile is kept, and the close is bounded.
class TestLoggingWorker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The check only watches a GUI application's main thread.
        QVERIFY(qobject_cast<QGuiApplication *>(QCoreApplication::instance()));
        Thread::GuiThreadCheck::setEnabled(true);
    }

    void init() { Thread::GuiThreadCheck::reset(); }

    // Results of a flush against what happened to the entry while it was out.
    void changesWhileSending_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QStringList>("firstCalls");
        QTest::addColumn<QStringList>("nextCalls");
        QTest::addColumn<QString>("storedComment");

        QTest::newRow("nothing") << "" << QStringList {"add 7"} << QStringList() << "typed";
        // The typing goes out with the next flush, as an update.
        QTest::newRow("edited") << "edit" << QStringList {"add 7"} << QStringList {"update 100"} << "more typed";
        // The record its create stored is deleted by the next flush.
        QTest::newRow("removed") << "remove" << QStringList {"add 7"} << QStringList {"delete 100"} << "";
        // A tick while the flush is out sends nothing of its own.
        QTest::newRow("tick") << "tick" << QStringList {"add 7"} << QStringList() << "typed";
        // Another capture shown: the entry waits in the outbox and leaves it once stored.
        QTest::newRow("capture changed") << "other capture" << QStringList {"add 7", "entries 8"} << QStringList()
                                         << "typed";
    }

    void changesWhileSending()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QStringList, firstCalls);
        QFETCH(QStringList, nextCalls);
        QFETCH(QString, storedComment);

        QSemaphore gate;
        QSemaphore loads;
        const auto provider = std::make_shared<MemoryLogProvider>();
        provider->onWorker = true;
        LoggingModel model;
        model.setLogDataProviderInterface(provider);
        model.setSequences({loggingSequence("10:00:00:00", "11:00:00:00")});
        QVERIFY(flushed(model));
        provider->takeCalls();
        const int id = model.addEntry(typed(QStringLiteral("typed")), -1);

        provider->gate = &gate;
        model.impl()->onTimeout();
        QVERIFY(model.impl()->flushRunning());
        if (meanwhile == "edit")
            QVERIFY(model.setData(model.indexForEntry(id, Logging::ColumnComment), "more typed", Qt::EditRole));
        else if (meanwhile == "remove")
            QVERIFY(model.removeEntry(id));
        else if (meanwhile == "tick")
            model.impl()->onTimeout();
        else if (meanwhile == "other capture") {
            // Its load goes out on the worker after the flush, and is still out when the flush is back.
            provider->loadGate = &loads;
            model.setSequences({loggingSequence("10:00:00:00", "11:00:00:00", 8)});
        }
        gate.release(100);
        QTRY_VERIFY(!model.impl()->flushRunning());
        QCOMPARE(model.impl()->isLoading(), meanwhile == "other capture");
        loads.release(100);
        QTRY_VERIFY(!model.impl()->isLoading());
        provider->loadGate = nullptr;
        QCOMPARE(provider->takeCalls(), firstCalls);
        if (meanwhile == "other capture") {
            QCOMPARE(model.rowCount(), 0);
            QVERIFY(model.impl()->outbox.isEmpty());
        } else if (meanwhile != "remove") {
            QCOMPARE(model.entry(id)->databaseID(), 100);
            QCOMPARE(model.entry(id)->needsUpdate(), meanwhile == "edit");
        }

        QVERIFY(flushed(model));
        QCOMPARE(provider->takeCalls(), nextCalls);
        QCOMPARE(provider->stored.value(100).comment(), storedComment);
        if (model.entry(id))
            QVERIFY(!model.entry(id)->needsUpdate());
        QVERIFY(flushed(model));
        QCOMPARE(provider->takeCalls(), QStringList());
        provider->gate = nullptr;
    }

    // Typing goes on at the GUI thread's pace while the service takes 2 s to answer each request;
    // the entry reaches the service once it answers, with what was typed meanwhile after it.
    void slowServiceKeepsTyping()
    {
        MessageCapture quiet;
        StandIn standIn;
        QVERIFY(standIn.client);
        const auto provider = std::make_shared<Logging::QormLogDataProvider>();
        LoggingModel model;
        model.setLogDataProviderInterface(provider);
        model.setSequences({loggingSequence("10:00:00:00", "11:00:00:00")});
        QVERIFY(flushed(model));
        standIn.service.setReplyDelay(2000);
        Thread::GuiThreadCheck::reset();

        GuiGapProbe probe(2000);
        const int id = model.addEntry(typed(QStringLiteral("a")), -1);
        model.impl()->onTimeout();
        QString comment = QStringLiteral("a");
        QTimer typing;
        typing.setInterval(30);
        connect(&typing, &QTimer::timeout, [&] {
            if (comment.size() >= 20)
                return;
            comment += QLatin1Char('b');
            model.setData(model.indexForEntry(id, Logging::ColumnComment), comment, Qt::EditRole);
        });
        typing.start();
        QTRY_VERIFY_WITH_TIMEOUT(!model.impl()->flushRunning(), 10000);
        QCOMPARE(standIn.service.count("log_entries"), 1);
        const int databaseID = model.entry(id)->databaseID();
        QVERIFY(databaseID > 0);
        QTRY_COMPARE(comment.size(), 20);
        QVERIFY(flushed(model));
        QCOMPARE(standIn.service.record("log_entries", databaseID).value("comment").toString(), comment);
        QVERIFY(!model.entry(id)->needsUpdate());

        QVERIFY2(probe.withoutWaiting(), qPrintable(probe.report()));
        QCOMPARE(Thread::GuiThreadCheck::warnings(), QStringList());
        QCOMPARE(Thread::GuiThreadCheck::blockingCalls(), 0);
        model.setLogDataProviderInterface(nullptr);
    }

    // The shown sequences' entries are read on the worker while the GUI thread goes on; the
    // model says it is loading until they come, and a load that a later one overtook is dropped.
    void loadOnWorker_data()
    {
        QTest::addColumn<QList<int>>("shown");
        QTest::addColumn<QStringList>("names");

        QTest::newRow("one capture") << QList<int> {7} << QStringList {"seven"};
        QTest::newRow("changed during the load") << QList<int> {7, 8} << QStringList {"eight"};
        QTest::newRow("changed twice") << QList<int> {7, 8, 9} << QStringList();
    }

    void loadOnWorker()
    {
        QFETCH(QList<int>, shown);
        QFETCH(QStringList, names);

        MessageCapture quiet;
        StandIn standIn;
        QVERIFY(standIn.client);
        standIn.service.put("log_entries", 1, {{"capture_id", 7}, {"name", "seven"}});
        standIn.service.put("log_entries", 2, {{"capture_id", 8}, {"name", "eight"}});
        const auto provider = std::make_shared<Logging::QormLogDataProvider>();
        LoggingModel model;
        model.setLogDataProviderInterface(provider);
        model.setSequences({});
        QVERIFY(flushed(model));
        standIn.service.setReplyDelay(300);
        QSignalSpy loading(&model, &LoggingModel::loadingChanged);
        Thread::GuiThreadCheck::reset();

        GuiGapProbe probe(300);
        for (int capture : shown) {
            model.setSequences({loggingSequence("10:00:00:00", "11:00:00:00", capture)});
            QVERIFY(model.impl()->isLoading());
            QCOMPARE(model.rowCount(), 0);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!model.impl()->isLoading(), 10000);
        QCOMPARE(columnTexts(model, Logging::ColumnName), names);
        QCOMPARE(loading.first().first().toBool(), true);
        QCOMPARE(loading.last().first().toBool(), false);
        // The stale loads' results come later and change nothing.
        QVERIFY(flushed(model));
        QTRY_COMPARE_WITH_TIMEOUT(standIn.service.server().requestCount(), int(shown.size()), 5000);
        QCOMPARE(model.rowCount(), names.size());

        QVERIFY2(probe.withoutWaiting(), qPrintable(probe.report()));
        QCOMPARE(Thread::GuiThreadCheck::warnings(), QStringList());
        model.setLogDataProviderInterface(nullptr);
    }

    // Another client's changes are read on the worker; what is typed here meanwhile stays, and an
    // addition for a capture no longer shown is dropped.
    void remoteChangesOnWorker_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("comments");

        QTest::newRow("added") << "added" << QStringList {"mine", "theirs"};
        QTest::newRow("added, capture changed meanwhile") << "added, other capture" << QStringList();
        QTest::newRow("updated") << "updated" << QStringList {"changed elsewhere"};
        QTest::newRow("updated, typed meanwhile") << "updated, typed" << QStringList {"typed here"};
    }

    void remoteChangesOnWorker()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, comments);

        MessageCapture quiet;
        StandIn standIn;
        QVERIFY(standIn.client);
        standIn.service.put("log_entries", 1, {{"capture_id", 7}, {"comment", "mine"}, {"log_entry_uuid", uuid()}});
        const auto provider = std::make_shared<Logging::QormLogDataProvider>();
        LoggingModel model;
        model.setLogDataProviderInterface(provider);
        model.setSequences({loggingSequence("10:00:00:00", "11:00:00:00")});
        QTRY_COMPARE(model.rowCount(), 1);
        QVERIFY(flushed(model));
        standIn.service.setReplyDelay(300);
        Thread::GuiThreadCheck::reset();
        GuiGapProbe probe(300);

        Markers::MarkerRegister *remote = Markers::MarkerRegister::instance();
        if (change.startsWith("added")) {
            standIn.service.put(
                "log_entries", 2, {{"capture_id", 7}, {"comment", "theirs"}, {"log_entry_uuid", uuid()}});
            emit remote->clipLogEntryAdded(7, 2);
            QCOMPARE(model.rowCount(), 1);
            if (change.endsWith("other capture"))
                model.setSequences({loggingSequence("10:00:00:00", "11:00:00:00", 8)});
        } else {
            QVariantMap theirs = standIn.service.record("log_entries", 1);
            theirs.insert("comment", "changed elsewhere");
            standIn.service.put("log_entries", 1, theirs);
            emit remote->clipLogEntryUpdated(7, 1);
            if (change.endsWith("typed"))
                QVERIFY(model.setData(model.index(0, Logging::ColumnComment), "typed here", Qt::EditRole));
        }
        // Queued on the worker before the flush: back before it.
        QVERIFY(flushed(model));
        QTRY_VERIFY_WITH_TIMEOUT(!model.impl()->isLoading(), 5000);
        QCOMPARE(columnTexts(model, Logging::ColumnComment), comments);
        if (change == "updated")
            QVERIFY(!model.entry(model.index(0, 0))->needsUpdate());

        QVERIFY2(probe.withoutWaiting(), qPrintable(probe.report()));
        QCOMPARE(Thread::GuiThreadCheck::warnings(), QStringList());
        model.setLogDataProviderInterface(nullptr);
    }

    // A request that fails keeps the entry, in the table or, when another capture is shown, in
    // the outbox, and a later flush sends it.
    void failedRequestKeepsEntry_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("otherCapture");

        QTest::newRow("unavailable") << 503 << false;
        QTest::newRow("server error, capture changed") << 500 << true;
        QTest::newRow("refused") << 400 << false;
        QTest::newRow("refused, capture changed") << 400 << true;
    }

    void failedRequestKeepsEntry()
    {
        QFETCH(int, status);
        QFETCH(bool, otherCapture);

        MessageCapture quiet;
        StandIn standIn;
        QVERIFY(standIn.client);
        const auto provider = std::make_shared<Logging::QormLogDataProvider>();
        LoggingModel model;
        model.setLogDataProviderInterface(provider);
        model.setSequences({loggingSequence("10:00:00:00", "11:00:00:00")});
        QVERIFY(flushed(model));
        const int id = model.addEntry(typed(QStringLiteral("kept")), -1);
        standIn.service.failNext("POST", "/log_entries", status);
        QVERIFY(flushed(model));
        QCOMPARE(standIn.service.count("log_entries"), 0);
        QVERIFY(!model.entry(id)->haveDatabaseID());
        if (otherCapture) {
            model.setSequences({loggingSequence("10:00:00:00", "11:00:00:00", 8)});
            QCOMPARE(model.impl()->outbox.size(), 1);
        }

        QVERIFY(flushed(model));
        QCOMPARE(standIn.service.count("log_entries"), 1);
        QCOMPARE(standIn.service.record("log_entries", 1).value("comment").toString(), QStringLiteral("kept"));
        QVERIFY(model.impl()->outbox.isEmpty());
        if (!otherCapture)
            QCOMPARE(model.entry(id)->databaseID(), 1);
        model.setLogDataProviderInterface(nullptr);
    }

    // A flush or a read held in a call of the provider on the worker while the model closes (the
    // provider goes with the model) or lets go of its provider: the provider stays until the job
    // ends, then goes, also with the close's own flush queued behind the held job. Many times, as
    // a thread's end may race.
    void abandonedJobsKeepTheProvider_data()
    {
        QTest::addColumn<QString>("held");
        QTest::addColumn<bool>("closed");

        QTest::newRow("a create, model closed") << "create" << true;
        QTest::newRow("a read again after the flush, model closed") << "read again" << true;
        QTest::newRow("a load, model closed") << "load" << true;
        QTest::newRow("a create, provider let go") << "create" << false;
        QTest::newRow("a read again after the flush, provider let go") << "read again" << false;
    }

    void abandonedJobsKeepTheProvider()
    {
        QFETCH(QString, held);
        QFETCH(bool, closed);

        MessageCapture quiet;
        // Outlive every job: the provider waits on them.
        QSemaphore gate;
        QSemaphore loads;
        // A check that fails leaves no job waiting on them as they go.
        const auto letGo = qScopeGuard([&] {
            gate.release(100);
            loads.release(100);
            (void)QTest::qWaitFor([] { return LoggingModelPrivate::flushThreads() == 0; }, 10000);
        });
        for (int round = 0; round < 20; ++round) {
            auto provider = std::make_shared<MemoryLogProvider>();
            provider->onWorker = true;
            auto model = std::make_unique<LoggingModel>();
            model->impl()->shutdownWait = 0;
            model->setLogDataProviderInterface(provider);
            if (held == "read again")
                provider->readFailures = 1;
            if (held == "load")
                provider->loadGate = &loads;
            model->setSequences({loggingSequence("10:00:00:00", "11:00:00:00")});
            if (held == "create") {
                QTRY_VERIFY(!model->impl()->isLoading());
                model->addEntry(typed(QStringLiteral("typed")), -1);
                provider->gate = &gate;
                model->impl()->onTimeout();
                QVERIFY(model->impl()->flushRunning());
            } else if (held == "read again") {
                QTRY_VERIFY(!model->impl()->isLoading());
                QCOMPARE(model->unread().names.size(), 1);
                provider->loadGate = &loads;
                model->impl()->onTimeout();
                QVERIFY(model->impl()->flushRunning());
            } else {
                QVERIFY(model->impl()->isLoading());
            }
            // Inside the provider's call when it is let go.
            QTRY_COMPARE(provider->atGate.load(), 1);

            const std::weak_ptr<MemoryLogProvider> watched = provider;
            provider.reset();
            if (closed)
                model.reset();
            else
                model->setLogDataProviderInterface(nullptr);
            QVERIFY2(!watched.expired(), "the provider went while a job held on the worker was to call it");

            gate.release(100);
            loads.release(100);
            QTRY_VERIFY_WITH_TIMEOUT(watched.expired(), 10000);
            if (!closed) {
                QTRY_VERIFY(!model->impl()->flushRunning());
                model.reset();
            }
            QTRY_COMPARE_WITH_TIMEOUT(LoggingModelPrivate::flushThreads(), 0, 10000);
            gate.acquire(gate.available());
            loads.acquire(loads.available());
        }
    }
};

QTEST_MAIN(TestLoggingWorker)
#include "tst_loggingworker.moc"
