// The capture view's two costs that users feel. One refresh of 32 captures on four ingest servers
// that answer in 50 ms each: the time until the tiles show (and the GUI thread's share of it),
// beside the same four requests sent in parallel (the floor: one server's answer time). And 100
// repaints of 64 tiles whose pictures are 1920 x 1080, beside Qt's styled delegate painting the
// same pictures in icon mode.
#include "TestIngestServer.h"

#include "app/capture/CaptureView.h"
#include "app/capture/CaptureViewItemDelegate.h"
#include "ingest/servers/Servers.h"
#include "ui/resources/KitResources.h"
#include "util/json/JSON.h"
#include "util/settings/Settings.h"

#include "PeerRatios.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QPainter>
#include <QStandardItemModel>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

const int serverCount = 4;
const int capturesPerServer = 8;
const int replyMs = 50;
const int tileCount = 64;
const int repaints = 100;

struct Setup
{
    std::vector<std::unique_ptr<TestIngestServer>> servers;
    CaptureView *view = nullptr;
    QStandardItemModel tiles;
    QStyleOptionViewItem option;
};

Setup *g = nullptr;

// From the refresh asked for to the tiles rebuilt. The lists are read off the GUI thread, which
// waits here for the events that bring them; what it is busy with meanwhile (the call, the tiles
// rebuilt), from each wake-up of its event loop to the next wait, is the "held_ms" counter.
void BM_CaptureViewRefresh(benchmark::State &state)
{
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    QElapsedTimer busy;
    qint64 heldNs = 0;
    const QMetaObject::Connection awake
        = QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [&busy] { busy.start(); });
    const QMetaObject::Connection blocking
        = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [&busy, &heldNs] {
              if (busy.isValid())
                  heldNs += busy.nsecsElapsed();
              busy.invalidate();
          });
    for (auto _ : state) {
        busy.start();
        g->view->refresh();
        while (g->view->isRefreshing())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (busy.isValid())
            heldNs += busy.nsecsElapsed();
        busy.invalidate();
    }
    QObject::disconnect(awake);
    QObject::disconnect(blocking);
    state.counters["held_ms"] = benchmark::Counter(double(heldNs) / 1e6, benchmark::Counter::kAvgIterations);
    if (g->view->model()->rowCount() != serverCount * capturesPerServer)
        state.SkipWithError("the view does not show every capture");
}

// The floor: each server asked once, all at the same time, each on a thread of its own.
void BM_ParallelCaptureRequests(benchmark::State &state)
{
    std::vector<QSharedPointer<Ingest::JSONClient>> clients;
    for (const auto &server : g->servers)
        clients.push_back(server->client());
    for (auto _ : state) {
        std::vector<std::thread> threads;
        for (const auto &client : clients)
            threads.emplace_back([client] { benchmark::DoNotOptimize(client->getCaptureDescriptions()); });
        for (std::thread &thread : threads)
            thread.join();
    }
}

// 64 tiles on a 8 x 8 grid of 100 x 80 tiles, painted 100 times.
void paintTiles(benchmark::State &state, const QAbstractItemDelegate &delegate)
{
    QImage canvas(8 * 104, 8 * 84, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        for (int repaint = 0; repaint < repaints; ++repaint) {
            QPainter painter(&canvas);
            for (int tile = 0; tile < tileCount; ++tile) {
                QStyleOptionViewItem option = g->option;
                option.rect = QRect((tile % 8) * 104, (tile / 8) * 84, 100, 80);
                delegate.paint(&painter, option, g->tiles.index(tile, 0));
            }
        }
        benchmark::DoNotOptimize(canvas.bits());
    }
}

void BM_CaptureTilesRepaint(benchmark::State &state)
{
    CaptureViewItemDelegate delegate;
    delegate.enableClassicMode(true);
    paintTiles(state, delegate);
}

void BM_StyledDelegateIconRepaint(benchmark::State &state)
{
    QStyledItemDelegate delegate;
    paintTiles(state, delegate);
}

BENCHMARK(BM_CaptureViewRefresh)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ParallelCaptureRequests)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CaptureTilesRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StyledDelegateIconRepaint)->Unit(benchmark::kMillisecond);

QPixmap livePicture(int index)
{
    QImage image(1920, 1080, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((index * 37) % 360, 200, 200));
    QPainter painter(&image);
    painter.fillRect(200, 200, 800, 400, Qt::black);
    painter.end();
    return QPixmap::fromImage(image);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    KitResources::install();
    // The thumbnail requests' refusals are expected: not one warning each.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false"));
    // Thumbnail passes only with the refresh, and their requests kept off the timed servers.
    Settings::instance()->setValue(Settings::Key("refresh-thumbnail-interval"), 0, Settings::MemoryStore);

    Setup setup;
    for (int i = 0; i < serverCount; ++i) {
        setup.servers.emplace_back(new TestIngestServer);
        TestIngestServer &server = *setup.servers.back();
        if (!server.start()) {
            std::fprintf(stderr, "a stand-in server did not start\n");
            return 1;
        }
        QVariantList captures;
        for (int k = 0; k < capturesPerServer; ++k) {
            captures.append(server.capture(QUuid::createUuid(), i * 100 + k, i * capturesPerServer + k,
                QStringLiteral("Clip %1-%2").arg(i).arg(k), {QStringLiteral("Cam %1").arg(k)}));
        }
        server.setCaptures(captures);
        server.server().route("GET", "/getCaptures", [captures](const TestHttp::Request &) {
            return TestHttp::Reply::json(JSON::VariantToJSON(captures)).withDelay(replyMs);
        });
        // The thumbnail pass's requests are not what is timed: answered at once, with nothing.
        server.server().route("POST", "/getThumbnail", TestHttp::Reply::text(404, "none"));
    }
    Ingest::Servers::instance()->setClientMaker([&setup] {
        Ingest::Servers::ClientList clients;
        for (const auto &server : setup.servers)
            clients.append(server->client());
        return clients;
    });
    CaptureView view;
    view.resize(900, 700);
    view.show();
    setup.view = &view;

    for (int tile = 0; tile < tileCount; ++tile) {
        auto *item = new QStandardItem(QStringLiteral("Camera %1 - live").arg(tile));
        item->setData(livePicture(tile), Qt::DecorationRole);
        setup.tiles.appendRow(item);
    }
    setup.option.decorationSize = QSize(100, 50);
    setup.option.decorationPosition = QStyleOptionViewItem::Top;
    setup.option.displayAlignment = Qt::AlignHCenter | Qt::AlignTop;
    setup.option.state = QStyle::State_Enabled;
    setup.option.font = QApplication::font();
    setup.option.fontMetrics = QFontMetrics(setup.option.font);
    setup.option.palette = QApplication::palette();
    setup.option.textElideMode = Qt::ElideMiddle;
    setup.option.features
        = QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::WrapText;
    g = &setup;

    std::printf("%d servers of %d captures answering in %d ms; %d tiles of 1920 x 1080 pictures, %d repaints\n",
        serverCount, capturesPerServer, replyMs, tileCount, repaints);
    const int result = Bench::runWithPeers(argc, argv,
        {{"BM_CaptureViewRefresh", "BM_ParallelCaptureRequests"},
            {"BM_CaptureTilesRepaint", "BM_StyledDelegateIconRepaint"}});
    g = nullptr;
    Ingest::Servers::instance()->setClientMaker(Ingest::Servers::ClientMaker());
    return result;
}
