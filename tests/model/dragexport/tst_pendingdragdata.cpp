// The data of a drag whose files are still to come: the file list is offered from the start with
// no bytes, taken away when no file comes; another application's drop that takes it before the
// files are written is told in the window's notice once the drag ends, and the next drag forgets
// it. What the drag reads runs on threads of its own and ends with the drag.
#include "ReleaseGate.h"
#include "StandInServices.h"
#include "TestHttpServer.h"

#include "model/dragexport/DragExportAccess.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/QormAPI.h"
#include "util/rest/JSONClient.h"
#include "util/rest/JSONClientLastError.h"

#include <QDropEvent>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QUrl>
#include <QWindow>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

const QString UriList = QStringLiteral("text/uri-list");

// A window of this program that a drag is dropped on: its drop reads what a drop reads.
class OwnDropTarget : public QObject
{
public:
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::Drop)
            return QObject::event(event);
        (void)static_cast<QDropEvent *>(event)->mimeData()->urls();
        return true;
    }
};

// The metadata client as drags use it: retrying, with the default time-out.
class RetryingClient : public Util::JSONClient
{
public:
    explicit RetryingClient(quint16 port)
        : JSONClient(QHostAddress(QHostAddress::LocalHost), Credentials())
    {
        m_portSet = true;
        m_port = port;
        m_connectionMode = Http::HTTP;
        setRetryEnabled(true);
    }
};

} // namespace

class TestPendingDragData : public QObject
{
    Q_OBJECT

private slots:
    void formatsFromTheStart_data();
    void formatsFromTheStart();
    void dropBeforeTheFiles_data();
    void dropBeforeTheFiles();
    void dropBeforeTheFilesAfterAFailure();
    void dropBeforeTheFilesNamesWhatTheyWaitOn_data();
    void dropBeforeTheFilesNamesWhatTheyWaitOn();
    void nextDragForgetsTheNotice();
    void endedDragsLetGo();
};

void TestPendingDragData::formatsFromTheStart_data()
{
    QTest::addColumn<bool>("files");
    QTest::newRow("files come") << true;
    QTest::newRow("none comes") << false;
}

void TestPendingDragData::formatsFromTheStart()
{
    QFETCH(bool, files);
    PendingDragData data;
    data.setData(QStringLiteral("application/clip.id.list"), QByteArray("\0\0\0\1", 4));
    data.offerPending(UriList);
    QCOMPARE(data.formats(), (QStringList {QStringLiteral("application/clip.id.list"), UriList}));
    QVERIFY(!data.isComplete());

    QSignalSpy completed(&data, &PendingDragData::completed);
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/tmp/clip.fcpxml"));
    if (files)
        data.setUrls({file});
    data.setComplete();
    QCOMPARE(completed.count(), 1);
    QVERIFY(data.isComplete());
    if (files) {
        QCOMPARE(data.formats(), (QStringList {QStringLiteral("application/clip.id.list"), UriList}));
        QCOMPARE(data.urls(), QList<QUrl> {file});
    } else {
        QCOMPARE(data.formats(), QStringList {QStringLiteral("application/clip.id.list")});
    }
}

void TestPendingDragData::dropBeforeTheFiles_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<bool>("told");

    // What happens before the drag ends: "take" another application's drop takes the file list,
    // "held" a view of this program reads it while the drag is held over it, "here" the drag is
    // dropped on a window of this program, which reads it, "files" the files are written, "none"
    // the drag is complete without files.
    QTest::newRow("dropped before the files: nothing came") << "take" << true;
    QTest::newRow("dropped before the files, which came after") << "take files" << true;
    QTest::newRow("dropped once the files came") << "files take" << false;
    QTest::newRow("looked at early, dropped once the files came") << "take files take" << false;
    QTest::newRow("not dropped") << "files" << false;
    QTest::newRow("ended without any take") << "" << false;
    QTest::newRow("dropped early, but no file was ever to come") << "take none" << false;
    QTest::newRow("passed over a view of this program, files came, dropped") << "held files take" << false;
    QTest::newRow("passed over a view of this program, not dropped") << "held" << false;
    QTest::newRow("dropped on this program before the files") << "here" << false;
    QTest::newRow("passed over a view of this program, dropped elsewhere before the files") << "held take" << true;
}

void TestPendingDragData::dropBeforeTheFiles()
{
    QFETCH(QString, road);
    QFETCH(bool, told);
    DragNotices *notices = DragNotices::instance();
    auto data = std::make_unique<PendingDragData>();
    QVERIFY(notices->text().isEmpty());
    QSignalSpy changed(notices, &DragNotices::changed);
    data->offerPending(UriList);
    data->setData(QStringLiteral("application/clip.id.list"), QByteArray("\0\0\0\1", 4));
    for (const QString &step : road.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (step == QLatin1String("take")) {
            // What a drop target reads: the addresses, by their format.
            (void)data->urls();
            (void)data->data(QStringLiteral("application/clip.id.list"));
        } else if (step == QLatin1String("held")) {
            QWindow window;
            QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
            QCOMPARE(QGuiApplication::mouseButtons(), Qt::LeftButton);
            (void)data->urls();
            QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        } else if (step == QLatin1String("here")) {
            OwnDropTarget target;
            QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data.get(), Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&target, &drop);
        } else if (step == QLatin1String("files")) {
            data->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/clip.fcpxml"))});
            data->setComplete();
        } else {
            data->setComplete();
        }
    }
    // Told only once the drag has ended: a drop may look before the files come, and take them
    // whole later.
    QVERIFY(changed.isEmpty());
    data.reset();
    QCOMPARE(notices->text().isEmpty(), !told);
    QCOMPARE(changed.count(), told ? 1 : 0);
    if (told)
        QVERIFY2(
            notices->text().contains(QLatin1String("before the dragged files were made")), qPrintable(notices->text()));
    // The next drag starts without it.
    PendingDragData next;
    QVERIFY(notices->text().isEmpty());
}

// A drop that came before the files of a drag whose read failed meanwhile: what the failure told
// stays (a refusal is no service that had not answered yet), and the drop is told after it.
void TestPendingDragData::dropBeforeTheFilesAfterAFailure()
{
    DragNotices *notices = DragNotices::instance();
    auto data = std::make_unique<PendingDragData>();
    data->offerPending(UriList);
    QWindow window;
    QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    (void)data->urls();
    QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    (void)data->urls();
    notices->tellMarkersUnread(QStringLiteral("Cut"), QStringLiteral("HTTP 403: not yours"), true, false);
    QTRY_VERIFY(!notices->text().isEmpty());
    const QString failure = notices->text();
    data.reset();
    QTRY_VERIFY(notices->text() != failure);
    QVERIFY2(notices->text().startsWith(failure + QLatin1Char(' ')), qPrintable(notices->text()));
    QVERIFY2(notices->text().endsWith(QLatin1String("A drop came before the dragged files were made and got none.")),
        qPrintable(notices->text()));
    QVERIFY(!notices->text().contains(QLatin1String("had not answered yet")));
    PendingDragData next;
}

void TestPendingDragData::dropBeforeTheFilesNamesWhatTheyWaitOn_data()
{
    QTest::addColumn<QString>("wait"); // what the drag's read waits on
    QTest::addColumn<QString>("said");
    QTest::newRow("the metadata service") << "metadata"
                                          << "the metadata service had not answered yet";
    QTest::newRow("the files service") << "files"
                                       << "the files service had not answered yet";
    QTest::newRow("the database or a disk") << "elsewhere"
                                            << "the database or the disks had not answered yet";
    QTest::newRow("a thread for the read, all held by other work")
        << "thread"
        << "their reads had not begun, the program's other work held every thread they run on";
}

// Another application's drop took the file list while the drag's read was waiting: the notice
// names what it waited on, the service it asked (not another that had answered), or that it had
// not begun for want of a thread.
void TestPendingDragData::dropBeforeTheFilesNamesWhatTheyWaitOn()
{
    QFETCH(QString, wait);
    QFETCH(QString, said);
    TestMetadata::StandInServices standIns;
    QVERIFY(standIns.start());
    const auto stopped = qScopeGuard([&standIns] { standIns.stop(); });
    standIns.service.setSilent(wait == QLatin1String("metadata"));
    standIns.files.setSilent(wait == QLatin1String("files"));
    ReleaseGate gate;
    gate.hold();
    // The read ends before the stand-ins and the client it asks go, also when a check fails.
    std::atomic<bool> asked {false};
    std::atomic<bool> ended {false};
    const auto released = qScopeGuard([&gate, &ended] {
        gate.release();
        QTRY_VERIFY(ended.load());
        QTRY_COMPARE(gate.waiting(), 0);
    });
    // Other work holding every thread of the pool.
    QObject context;
    if (wait == QLatin1String("thread")) {
        for (int i = 0; i < Thread::backgroundPool()->maxThreadCount(); ++i)
            Thread::runInBackground(
                &context, [&gate] { gate.pass(); }, [] {});
        QTRY_COMPARE(gate.waiting(), Thread::backgroundPool()->maxThreadCount());
    }

    DragNotices *notices = DragNotices::instance();
    auto data = std::make_unique<PendingDragData>();
    data->offerPending(UriList);
    data->readInBackground(
        [wait, &gate, &asked, &ended] {
            asked = true;
            if (wait == QLatin1String("metadata"))
                QormAPI::client()->getClip(7);
            else if (wait == QLatin1String("files"))
                QormAPI::client()->getThumbnailData(QStringLiteral("held.png"));
            else
                gate.pass();
            ended = true;
        },
        [] {});
    if (wait == QLatin1String("metadata"))
        QTRY_COMPARE(standIns.service.server().requestCount(), 1);
    else if (wait == QLatin1String("files"))
        QTRY_COMPARE(standIns.files.server().requestCount(), 1);
    else if (wait == QLatin1String("elsewhere"))
        QTRY_COMPARE(gate.waiting(), 1);
    QCOMPARE(asked.load(), wait != QLatin1String("thread"));
    (void)data->urls();
    data.reset();
    QCOMPARE(notices->text(),
        QStringLiteral("A drop came before the dragged files were made and got none: %1. Drag again in a moment.")
            .arg(said));
    PendingDragData next;
}

void TestPendingDragData::nextDragForgetsTheNotice()
{
    DragNotices *notices = DragNotices::instance();
    {
        PendingDragData early;
        early.offerPending(UriList);
        (void)early.urls();
    }
    QVERIFY(!notices->text().isEmpty());
    QSignalSpy changed(notices, &DragNotices::changed);
    PendingDragData next;
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toString(), QString());
    QVERIFY(notices->text().isEmpty());
}

// Drags made while the metadata service takes requests and never answers, each given up: their
// reads end with them rather than with the client's time-outs and retries (60 s, then 5 · 2ⁿ s),
// and while they wait, neither the other background work nor a later drag waits behind them.
void TestPendingDragData::endedDragsLetGo()
{
    TestHttp::Server silent;
    QVERIFY2(silent.start(), qPrintable(silent.errorString()));
    silent.setSilent(true);
    const quint16 port = silent.port();
    std::atomic<int> ended {0};
    std::vector<std::unique_ptr<PendingDragData>> drags;
    for (int i = 0; i < 4; ++i) {
        drags.push_back(std::make_unique<PendingDragData>());
        drags.back()->offerPending(UriList);
        drags.back()->readInBackground(
            [port, &ended] {
                RetryingClient client(port);
                Util::JSONClientLastError scope(&client);
                QByteArray reply;
                const bool got = client.doGet(QStringLiteral("/clips/1"), scope, reply);
                ++ended;
                return got;
            },
            [](bool) {});
    }
    QTRY_COMPARE(silent.requestCount(), 4);
    QCOMPARE(ended.load(), 0);

    // Dropped or given up: the data goes, and so do its reads.
    drags.clear();
    QTRY_COMPARE_WITH_TIMEOUT(ended.load(), 4, 30000);

    // Their threads are free again: the background work and the next drag's read go on.
    std::atomic<bool> listed {false};
    QObject context;
    Thread::runInBackground(
        &context, [&listed] { listed = true; }, [] {});
    QTRY_VERIFY(listed.load());
    PendingDragData next;
    bool nextRead = false;
    next.readInBackground([] { return true; }, [&nextRead](bool) { nextRead = true; });
    QTRY_VERIFY(nextRead);
    QCOMPARE(silent.requestCount(), 4);
}

QTEST_MAIN(TestPendingDragData)
#include "tst_pendingdragdata.moc"
