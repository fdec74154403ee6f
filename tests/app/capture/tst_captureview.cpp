// The capture view against four stand-in ingest servers of eight captures: the tiles' order and
// labels, classic and ganged choice and what each announces, a refresh keeping the choice by job
// id, the thumbnail passes with their pending counts, a hidden view, a refresh against slow servers
// that leaves the window free, and the view destroyed while its lists are read or a thumbnail
// request hangs, which it does not wait for.
#include "CaptureViewFixture.h"
#include "FixtureResources.h"
#include "GuiGapProbe.h"
#include "MarkupNames.h"
#include "MessageCapture.h"

#include "util/async/Queue.h"
#include "util/thread/GuiThreadCheck.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPointer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QToolTip>

#include <algorithm>
#include <atomic>
#include <thread>

Q_DECLARE_METATYPE(CaptureView::CaptureLabel)

namespace {

CaptureDescription lastPreview(const QSignalSpy &spy)
{
    return qvariant_cast<CaptureDescription>(spy.last().at(0));
}

CaptureDescriptionList lastChosen(const QSignalSpy &spy)
{
    return qvariant_cast<CaptureDescriptionList>(spy.last().at(0));
}

QList<QUuid> jobsOf(const CaptureDescriptionList &captures)
{
    QList<QUuid> jobs;
    for (const CaptureDescription &capture : captures)
        jobs.append(capture.jobId);
    return jobs;
}

CaptureDescription sortable(int channel, const QStringList &sources, const QString &clip)
{
    CaptureDescription capture;
    capture.channel = channel;
    capture.sourceNames = sources;
    capture.clipName = clip;
    return capture;
}

} // namespace

class TestCaptureView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void tiles();
    void sourceNamesAsWritten_data();
    void sourceNamesAsWritten();
    void sortOrder_data();
    void sortOrder();
    void labels_data();
    void labels();
    void labelChangeKeepsPictures();
    void classicChoice();
    void gangedChoice();
    void refreshKeepsGangedChoice();
    void refreshKeepsClassicChoice();
    void captureWithoutJobTakesNoChoice();
    void thumbnailTimer_data();
    void thumbnailTimer();
    void thumbnails();
    void requestWithoutPictureRepeatedEveryTwentiethPass();
    void hiddenViewChangesNothing();
    void refreshAgainstSlowServers();
    void destroyedWhileRefreshRuns();
    void destroyedWhileThumbnailRequestHangs();
    void destroyedIdleEndsItsQueue();

private:
    std::unique_ptr<CaptureView> shownView();
    // Notes the view's store, so that cleanup can wait for the requests of views gone.
    void follow(CaptureView &view);
    // Row of capture k once the view shows them all (by channel, 7 - k).
    static int rowOf(int k) { return 7 - k; }

    CaptureViewFixture m_fixture;
    std::vector<std::weak_ptr<CaptureStore>> m_stores;
};

void TestCaptureView::initTestCase()
{
    qRegisterMetaType<CaptureDescription>();
    qRegisterMetaType<CaptureDescriptionList>();
    FixtureResources::install();
    QVERIFY(m_fixture.start());
}

void TestCaptureView::cleanupTestCase()
{
    m_fixture.stop();
}

void TestCaptureView::init()
{
    m_fixture.listAll();
    for (const auto &server : m_fixture.servers) {
        server->resetRoutes();
        server->setThumbnailDelay(0);
        server->setDelay(0);
    }
}

void TestCaptureView::cleanup()
{
    // A view gone while a request ran leaves it to end on its own; the next test counts requests.
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(m_stores.begin(), m_stores.end(),
                                 [](const std::weak_ptr<CaptureStore> &store) { return store.expired(); }),
        10000);
    m_stores.clear();
}

void TestCaptureView::follow(CaptureView &view)
{
    m_stores.push_back(CaptureViewFixture::privateOf(view)->store);
}

std::unique_ptr<CaptureView> TestCaptureView::shownView()
{
    std::unique_ptr<CaptureView> view(new CaptureView);
    view->resize(480, 300);
    view->show();
    follow(*view);
    if (!CaptureViewFixture::refreshed(*view))
        qWarning("the capture lists did not come");
    return view;
}

void TestCaptureView::tiles()
{
    auto view = shownView();
    QCOMPARE(view->viewMode(), QListView::IconMode);
    QCOMPARE(view->iconSize(), QSize(100, 50));
    QCOMPARE(view->spacing(), 4);
    QCOMPARE(view->textElideMode(), Qt::ElideMiddle);
    QCOMPARE(view->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(view->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(CaptureViewFixture::texts(*view),
        (QStringList {"Clip 7", "Clip 6", "Clip 5", "Clip 4", "Clip 3", "Clip 2", "Clip 1", "Clip 0"}));
    QStandardItemModel *model = CaptureViewFixture::modelOf(*view);
    const QStandardItem *item = model->item(rowOf(2));
    QCOMPARE(item->data(Qt::UserRole).toString(), m_fixture.jobs.at(2).toString());
    VERIFY_SHOWN_AS_WRITTEN(item->toolTip(), QStringLiteral("Cam 2, Spare"));
    QCOMPARE(item->checkState(), Qt::Unchecked);
    QCOMPARE(item->flags(), Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    QCOMPARE(view->visualRect(model->index(0, 0)).size(), QSize(100, 80));
    QVERIFY(view->selectedCaptures().isEmpty());
}

void TestCaptureView::sourceNamesAsWritten_data()
{
    MarkupNames::addRows();
}

// The ingest server names the sources: hovering a tile shows them as written, and loads nothing.
void TestCaptureView::sourceNamesAsWritten()
{
    QFETCH(QString, name);
    QVariantMap named = m_fixture.captureMap(0);
    named.insert(QStringLiteral("source_names"), QStringList {name, QStringLiteral("Spare")});
    m_fixture.servers.at(0)->setCaptures({named});
    auto view = shownView();
    QStandardItemModel *model = CaptureViewFixture::modelOf(*view);
    QList<QStandardItem *> found = model->findItems(QStringLiteral("Clip 0"));
    QCOMPARE(found.size(), 1);
    const QString shown = name + QStringLiteral(", Spare");
    VERIFY_SHOWN_AS_WRITTEN(found.first()->toolTip(), shown);

    const QPoint centre = view->visualRect(found.first()->index()).center();
    QHelpEvent hover(QEvent::ToolTip, centre, view->viewport()->mapToGlobal(centre));
    QApplication::sendEvent(view->viewport(), &hover);
    QTRY_VERIFY(QToolTip::isVisible());
    VERIFY_SHOWN_AS_WRITTEN(QToolTip::text(), shown);
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());
}

void TestCaptureView::sortOrder_data()
{
    QTest::addColumn<CaptureDescriptionList>("captures");
    QTest::addColumn<QStringList>("order");

    QTest::newRow("channels 2, 0, 1") << CaptureDescriptionList {sortable(2, {}, "c"), sortable(0, {}, "a"),
        sortable(1, {}, "b")} << QStringList {"a", "b", "c"};
    QTest::newRow("no channel: first source names") << CaptureDescriptionList {sortable(-1, {"Cam B", "A"}, "x"),
        sortable(-1, {"Cam A", "Z"}, "y")} << QStringList {"y", "x"};
    QTest::newRow("no channel, same source: clip names") << CaptureDescriptionList {sortable(-1, {"Cam"}, "Delta"),
        sortable(-1, {"Cam"}, "Bravo")} << QStringList {"Bravo", "Delta"};
    QTest::newRow("no sources: clip names")
        << CaptureDescriptionList {sortable(-1, {}, "b"), sortable(-1, {}, "a")} << QStringList {"a", "b"};
    QTest::newRow("same channel: sources decide")
        << CaptureDescriptionList {sortable(3, {"Z"}, "p"), sortable(3, {"A"}, "q")} << QStringList {"q", "p"};
}

void TestCaptureView::sortOrder()
{
    QFETCH(CaptureDescriptionList, captures);
    QFETCH(QStringList, order);
    std::stable_sort(captures.begin(), captures.end(), CaptureView::CaptureViewPrivate::comesBefore);
    QStringList names;
    for (const CaptureDescription &capture : captures)
        names.append(capture.clipName);
    QCOMPARE(names, order);
}

void TestCaptureView::labels_data()
{
    QTest::addColumn<CaptureView::CaptureLabel>("label");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");

    QTest::newRow("clip name") << CaptureView::ClipNameLabel << "Clip 7"
                               << "Clip 0";
    QTest::newRow("source") << CaptureView::SourceLabel << "Cam 7"
                            << "Cam 0";
    // Capture 7 is on channel 0.
    QTest::newRow("channel") << CaptureView::ChannelLabel << "Channel 1"
                             << "Channel 8";
}

void TestCaptureView::labels()
{
    QFETCH(CaptureView::CaptureLabel, label);
    QFETCH(QString, first);
    QFETCH(QString, last);

    auto view = shownView();
    view->setCaptureLabel(label);
    QCOMPARE(CaptureViewFixture::texts(*view).first(), first);
    QCOMPARE(CaptureViewFixture::texts(*view).last(), last);

    // Without a channel or a source, the clip name.
    QVariantMap bare = m_fixture.captureMap(0);
    bare.insert(QStringLiteral("channel"), -1);
    bare.insert(QStringLiteral("source_names"), QStringList());
    m_fixture.servers.at(0)->setCaptures({bare});
    QVERIFY(CaptureViewFixture::refreshed(*view));
    QVERIFY(CaptureViewFixture::texts(*view).contains(QStringLiteral("Clip 0")));
}

void TestCaptureView::labelChangeKeepsPictures()
{
    auto view = shownView();
    QTRY_VERIFY(CaptureViewFixture::allPictured(*view));
    view->enableClassicMode(false);
    CaptureViewFixture::modelOf(*view)->item(2)->setCheckState(Qt::Checked);
    QSignalSpy chosen(view.get(), &CaptureView::selectedCapturesChanged);
    QSignalSpy preview(view.get(), &CaptureView::previewCaptureChanged);
    view->setCaptureLabel(CaptureView::SourceLabel);
    QVERIFY(CaptureViewFixture::allPictured(*view));
    QVERIFY(view->selectedCaptures().isEmpty());
    QVERIFY(!view->currentIndex().isValid());
    QCOMPARE(chosen.count(), 0);
    QCOMPARE(preview.count(), 0);
}

void TestCaptureView::classicChoice()
{
    auto view = shownView();
    QSignalSpy chosen(view.get(), &CaptureView::selectedCapturesChanged);
    QSignalSpy preview(view.get(), &CaptureView::previewCaptureChanged);

    view->selectionModel()->setCurrentIndex(view->model()->index(rowOf(2), 0), QItemSelectionModel::ClearAndSelect);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(jobsOf(lastChosen(chosen)), QList<QUuid> {m_fixture.jobs.at(2)});
    QCOMPARE(preview.count(), 1);
    QCOMPARE(lastPreview(preview).jobId, m_fixture.jobs.at(2));
    QCOMPARE(lastPreview(preview).clipName, QStringLiteral("Clip 2"));

    // The row becomes the current and only checked tile, announced once.
    view->setSelectedCapture(rowOf(5));
    QCOMPARE(chosen.count(), 2);
    QCOMPARE(jobsOf(lastChosen(chosen)), QList<QUuid> {m_fixture.jobs.at(5)});
    QCOMPARE(preview.count(), 2);
    QCOMPARE(jobsOf(view->selectedCaptures()), QList<QUuid> {m_fixture.jobs.at(5)});
    for (int row : {-1, rowOf(5), 8, 100})
        view->setSelectedCapture(row);
    QCOMPARE(chosen.count(), 2);
    QCOMPARE(preview.count(), 2);

    view->clearSelection();
    QCOMPARE(chosen.count(), 3);
    QVERIFY(lastChosen(chosen).isEmpty());
    QCOMPARE(preview.count(), 3);
    QCOMPARE(lastPreview(preview), CaptureDescription());
    QVERIFY(view->selectionModel()->selectedIndexes().isEmpty());
    // Check marks stay.
    QCOMPARE(jobsOf(view->selectedCaptures()), QList<QUuid> {m_fixture.jobs.at(5)});
}

void TestCaptureView::gangedChoice()
{
    auto view = shownView();
    view->enableClassicMode(false);
    QSignalSpy chosen(view.get(), &CaptureView::selectedCapturesChanged);
    QSignalSpy preview(view.get(), &CaptureView::previewCaptureChanged);
    QStandardItemModel *model = CaptureViewFixture::modelOf(*view);

    // Checking a tile while none is current makes it current.
    model->item(rowOf(3))->setCheckState(Qt::Checked);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(jobsOf(lastChosen(chosen)), QList<QUuid> {m_fixture.jobs.at(3)});
    QCOMPARE(preview.count(), 1);
    QCOMPARE(lastPreview(preview).jobId, m_fixture.jobs.at(3));
    QCOMPARE(view->currentIndex().row(), rowOf(3));

    model->item(rowOf(6))->setCheckState(Qt::Checked);
    QCOMPARE(jobsOf(lastChosen(chosen)), (QList<QUuid> {m_fixture.jobs.at(6), m_fixture.jobs.at(3)}));
    QCOMPARE(preview.count(), 1);

    // Moving the current tile changes the preview only.
    const int chosenBefore = chosen.count();
    view->selectionModel()->setCurrentIndex(model->index(rowOf(0), 0), QItemSelectionModel::ClearAndSelect);
    QCOMPARE(chosen.count(), chosenBefore);
    QCOMPARE(lastPreview(preview).jobId, m_fixture.jobs.at(0));

    view->setSelectedCapture(rowOf(1));
    QCOMPARE(chosen.count(), chosenBefore);
    QCOMPARE(view->currentIndex().row(), rowOf(0));
}

void TestCaptureView::refreshKeepsGangedChoice()
{
    auto view = shownView();
    view->enableClassicMode(false);
    QStandardItemModel *model = CaptureViewFixture::modelOf(*view);
    model->item(rowOf(1))->setCheckState(Qt::Checked);
    model->item(rowOf(4))->setCheckState(Qt::Checked);
    QSignalSpy chosen(view.get(), &CaptureView::selectedCapturesChanged);
    QSignalSpy preview(view.get(), &CaptureView::previewCaptureChanged);

    QVERIFY(CaptureViewFixture::refreshed(*view));
    QCOMPARE(chosen.count(), 0);
    QCOMPARE(preview.count(), 0);
    QCOMPARE(jobsOf(view->selectedCaptures()), (QList<QUuid> {m_fixture.jobs.at(4), m_fixture.jobs.at(1)}));
    QCOMPARE(view->currentIndex().row(), rowOf(1));

    // Capture 4 ends: the list shrinks, and only the checked list that really changed is told.
    m_fixture.listAll({4});
    QVERIFY(CaptureViewFixture::refreshed(*view));
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(jobsOf(lastChosen(chosen)), QList<QUuid> {m_fixture.jobs.at(1)});
    QCOMPARE(preview.count(), 0);
    QCOMPARE(CaptureViewFixture::texts(*view).size(), 7);
}

void TestCaptureView::refreshKeepsClassicChoice()
{
    auto view = shownView();
    view->setSelectedCapture(rowOf(6));
    QSignalSpy chosen(view.get(), &CaptureView::selectedCapturesChanged);
    QSignalSpy preview(view.get(), &CaptureView::previewCaptureChanged);

    // Capture 7 ends: capture 6 moves up a row and stays the current one.
    m_fixture.listAll({7});
    QVERIFY(CaptureViewFixture::refreshed(*view));
    QCOMPARE(view->currentIndex().row(), rowOf(6) - 1);
    QCOMPARE(chosen.count(), 0);
    QCOMPARE(preview.count(), 0);

    // The current capture ends: both are told.
    m_fixture.listAll({6, 7});
    QVERIFY(CaptureViewFixture::refreshed(*view));
    QCOMPARE(chosen.count(), 1);
    QVERIFY(lastChosen(chosen).isEmpty());
    QCOMPARE(preview.count(), 1);
    QCOMPARE(lastPreview(preview), CaptureDescription());
}

void TestCaptureView::captureWithoutJobTakesNoChoice()
{
    QVariantMap withoutJob = m_fixture.captureMap(0);
    withoutJob.remove(QStringLiteral("job_id"));
    m_fixture.servers.at(0)->setCaptures({withoutJob, m_fixture.captureMap(1)});
    auto view = shownView();
    QSignalSpy chosen(view.get(), &CaptureView::selectedCapturesChanged);
    QSignalSpy preview(view.get(), &CaptureView::previewCaptureChanged);
    // No tile was current: a capture without a job id does not become current for having the
    // same (null) job id as the empty preview capture.
    QVERIFY(CaptureViewFixture::refreshed(*view));
    QCOMPARE(CaptureViewFixture::texts(*view).size(), 8);
    QVERIFY(!view->currentIndex().isValid());
    QCOMPARE(chosen.count(), 0);
    QCOMPARE(preview.count(), 0);
}

void TestCaptureView::thumbnailTimer_data()
{
    QTest::addColumn<int>("interval");
    QTest::addColumn<bool>("running");
    QTest::newRow("1000") << 1000 << true;
    QTest::newRow("0") << 0 << false;
    QTest::newRow("-5") << -5 << false;
}

void TestCaptureView::thumbnailTimer()
{
    QFETCH(int, interval);
    QFETCH(bool, running);
    const Settings::Key key("refresh-thumbnail-interval");
    Settings::instance()->setValue(key, interval, Settings::MemoryStore);
    CaptureView view;
    Settings::instance()->setValue(key, 0, Settings::MemoryStore);
    const QTimer &timer = CaptureViewFixture::privateOf(view)->thumbnailTimer;
    QCOMPARE(timer.isActive(), running);
    if (running)
        QCOMPARE(timer.interval(), interval);
}

void TestCaptureView::thumbnails()
{
    // Pictures are read as images in the worker; Qt would warn of a pixmap made there.
    MessageCapture messages(MessageCapture::PassOn);
    QList<int> before;
    for (int k = 0; k < CaptureViewFixture::CaptureCount; ++k)
        before.append(m_fixture.serverOf(k).thumbnailRequests(m_fixture.jobs.at(k)));
    auto view = shownView();
    QTRY_VERIFY(CaptureViewFixture::allPictured(*view));
    for (int k = 0; k < CaptureViewFixture::CaptureCount; ++k) {
        const QPixmap picture = qvariant_cast<QPixmap>(view->model()->index(rowOf(k), 0).data(Qt::DecorationRole));
        QCOMPARE(picture.toImage().pixelColor(10, 10), TestIngestServer::thumbnailColour(m_fixture.jobs.at(k)));
        QCOMPARE(m_fixture.serverOf(k).thumbnailRequests(m_fixture.jobs.at(k)), before.at(k) + 1);
    }
    QTRY_VERIFY(CaptureViewFixture::privateOf(*view)->pending.isEmpty());
    for (const QString &text : messages.texts(QtWarningMsg))
        QVERIFY2(!text.contains(QLatin1String("pixmaps outside the GUI thread")), qPrintable(text));

    // An answered capture is asked again at the next pass.
    view->refreshThumbnails();
    QTRY_COMPARE(m_fixture.serverOf(3).thumbnailRequests(m_fixture.jobs.at(3)), before.at(3) + 2);
}

void TestCaptureView::requestWithoutPictureRepeatedEveryTwentiethPass()
{
    const QUuid job = m_fixture.jobs.at(5);
    TestIngestServer &server = m_fixture.serverOf(5);
    server.setThumbnailBytes(job, "no picture");
    const int before = server.thumbnailRequests(job);
    auto view = shownView();
    CaptureView::CaptureViewPrivate *d = CaptureViewFixture::privateOf(*view);
    QVERIFY(d);
    QTRY_COMPARE(server.thumbnailRequests(job), before + 1);
    // Once the others are in, only the capture without a picture is pending.
    QTRY_VERIFY(CaptureViewFixture::allPicturedBut(*view, rowOf(5)));
    QTRY_COMPARE(d->pending.keys(), QList<int> {105});
    QCOMPARE(d->pending.value(105), 1);

    for (int pass = 1; pass <= 19; ++pass)
        view->refreshThumbnails();
    QCOMPARE(d->pending.value(105), 20);
    view->refreshThumbnails();
    QCOMPARE(d->pending.value(105), 1);
    QTRY_COMPARE(server.thumbnailRequests(job), before + 2);
    // The capture has a picture again for the tests after this one.
    QImage picture(64, 36, QImage::Format_RGB32);
    picture.fill(TestIngestServer::thumbnailColour(job));
    server.setThumbnail(job, picture);
}

void TestCaptureView::hiddenViewChangesNothing()
{
    CaptureView view;
    follow(view);
    const int lists = m_fixture.servers.at(0)->captureListRequests();
    view.refresh();
    emit Ingest::Servers::instance()->serversChanged();
    emit Ingest::Servers::instance()->recordingJobsChanged();
    view.refreshThumbnails();
    QVERIFY(!view.isRefreshing());
    QCOMPARE(m_fixture.servers.at(0)->captureListRequests(), lists);
    QCOMPARE(view.model()->rowCount(), 0);

    view.show();
    QVERIFY(CaptureViewFixture::refreshed(view));
    QCOMPARE(m_fixture.servers.at(0)->captureListRequests(), lists + 1);
    QCOMPARE(view.model()->rowCount(), CaptureViewFixture::CaptureCount);
    // A server change refreshes a shown view.
    emit Ingest::Servers::instance()->serversChanged();
    QVERIFY(view.isRefreshing());
    QTRY_VERIFY(!view.isRefreshing());
    QCOMPARE(m_fixture.servers.at(0)->captureListRequests(), lists + 2);
}

void TestCaptureView::refreshAgainstSlowServers()
{
    // Every server answers its list late; the window keeps turning meanwhile, and the tiles come.
    for (const auto &server : m_fixture.servers)
        server->setDelay(400);
    std::unique_ptr<CaptureView> view(new CaptureView);
    view->resize(480, 300);
    view->show();
    follow(*view);
    Thread::GuiThreadCheck::setEnabled(true);
    Thread::GuiThreadCheck::reset();
    QSignalSpy chosen(view.get(), &CaptureView::selectedCapturesChanged);

    const int lists = m_fixture.servers.at(0)->captureListRequests();
    GuiGapProbe probe(400);
    view->refresh();
    QVERIFY(view->isRefreshing());
    QCOMPARE(view->viewport()->cursor().shape(), Qt::BusyCursor);
    // A refresh asked for meanwhile follows the first.
    view->refresh();
    QTRY_VERIFY_WITH_TIMEOUT(
        m_fixture.servers.at(0)->captureListRequests() == lists + 2 && !view->isRefreshing(), 10000);
    QCOMPARE(CaptureViewFixture::texts(*view).size(), CaptureViewFixture::CaptureCount);
    QCOMPARE(view->viewport()->cursor().shape(), Qt::ArrowCursor);
    QTRY_VERIFY_WITH_TIMEOUT(CaptureViewFixture::allPictured(*view), 10000);
    QVERIFY2(probe.withoutWaiting(), qPrintable(probe.report()));
    QVERIFY2(Thread::GuiThreadCheck::warnings().isEmpty(), qPrintable(Thread::GuiThreadCheck::warnings().join('\n')));
    QCOMPARE(chosen.count(), 0);
    for (const auto &server : m_fixture.servers)
        server->setDelay(0);
}

void TestCaptureView::destroyedWhileRefreshRuns()
{
    // The view goes while its lists are being read: they are dropped when they come. Server 1
    // holds its list until the test lets it go.
    QSemaphore release;
    std::atomic<int> entered {0};
    std::atomic<int> answered {0};
    TestIngestServer &slow = *m_fixture.servers.at(1);
    slow.server().route("GET", "/getCaptures", [&](const TestHttp::Request &) {
        ++entered;
        release.tryAcquire(1, 10000);
        ++answered;
        return TestHttp::Reply::json("[]");
    });
    auto view = std::unique_ptr<CaptureView>(new CaptureView);
    view->show();
    view->refresh();
    QVERIFY(view->isRefreshing());
    QTRY_COMPARE(entered.load(), 1);
    // Gone with the list still held: a view that waited for it would have gone only once the
    // hold gave up.
    GuiGapProbe probe(10000);
    view.reset();
    const int answeredMeanwhile = answered.load();
    release.release();
    QCOMPARE(answeredMeanwhile, 0);
    QTRY_COMPARE(answered.load(), 1);
    QVERIFY2(probe.withoutWaiting() && probe.warnings().isEmpty(), qPrintable(probe.report()));
}

void TestCaptureView::destroyedWhileThumbnailRequestHangs()
{
    // Server 0 holds its thumbnail replies until the test lets them go.
    QSemaphore release;
    std::atomic<int> entered {0};
    std::atomic<int> answered {0};
    TestIngestServer &slow = *m_fixture.servers.at(0);
    slow.server().route("POST", "/getThumbnail", [&](const TestHttp::Request &) {
        ++entered;
        release.tryAcquire(1, 10000);
        ++answered;
        return TestHttp::Reply::text(404, "gone");
    });
    auto view = shownView();
    QTRY_COMPARE(entered.load(), 1);
    QPointer<Async::Queue> queue = CaptureViewFixture::privateOf(*view)->thumbnailQueue;
    QVERIFY(queue);

    // The view goes at once, its request still hanging: one that waited for it would have gone
    // only once the hold gave up.
    GuiGapProbe probe(10000);
    view.reset();
    const int answeredMeanwhile = answered.load();
    release.release(2);
    QCOMPARE(answeredMeanwhile, 0);

    // Its queue ends once the request has returned; the requests that waited behind it are not
    // made, and the picture that comes is dropped with the store.
    QTRY_VERIFY_WITH_TIMEOUT(queue.isNull(), 10000);
    QCOMPARE(answered.load(), 1);
    QCOMPARE(entered.load(), 1);
    QVERIFY2(probe.withoutWaiting(), qPrintable(probe.report()));
}

void TestCaptureView::destroyedIdleEndsItsQueue()
{
    auto view = shownView();
    QTRY_VERIFY(CaptureViewFixture::allPictured(*view));
    QTRY_VERIFY(CaptureViewFixture::privateOf(*view)->pending.isEmpty());
    QPointer<Async::Queue> queue = CaptureViewFixture::privateOf(*view)->thumbnailQueue;
    view.reset();
    QVERIFY(queue.isNull());
}

QTEST_MAIN(TestCaptureView)
#include "tst_captureview.moc"
