// The timeline slider's cost of following the player, and of its ruler zoomed into a long period:
// - the play position: one setCurrentTimecode a frame further on, then the scene rendered to
//   1920 x 55, over 2,000 log entries (every tenth a range) and 300 sequence entries, 10,000
//   times, against the same scene of plain QGraphicsRectItems with a cursor rectangle moved
//   instead (the floor: Qt's own cost of drawing that many items);
// - the ruler's tick walk zoomed into the last second of a 24-hour period, walking from the
//   tick left of the view (what the slider paints) against walking from the period's start, and
//   the slider's whole paint of the ruler there.
// The set-up checks that both walks give the same ticks.
#include "ui/timeline/Mark.h"
#include "ui/timeline/TimelineSlider.h"
#include "ui/timeline/TimelineSliderPrivate.h"

#include "PeerRatios.h"

#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QLoggingCategory>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int positionCount = 10000;
constexpr int logCount = 2000;
constexpr int sequenceCount = 300;
const QSize viewSize(1920, 55);
const Media::FrameRate pal(25, 1, false);

Media::Timecode frame(qint64 n)
{
    return Media::Timecode::fromFrameCount(n, pal);
}

struct Scene
{
    Scene()
    {
        view.setScene(&scene);
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.resize(viewSize);
        image.fill(Qt::black);
    }
    void render()
    {
        QPainter painter(&image);
        scene.render(&painter, QRectF(QPointF(0, 0), viewSize), QRectF(QPointF(0, 0), viewSize));
    }

    QGraphicsScene scene;
    QGraphicsView view;
    QImage image {viewSize, QImage::Format_ARGB32_Premultiplied};
};

// An hour's period with the log entries spread over it and the sequence entries laid end to end.
struct SliderScene : Scene
{
    SliderScene()
    {
        slider = new TimelineSlider(&scene);
        const int total = 90000;
        slider->setStartAndEnd(Media::TimecodePeriod(frame(0), frame(total - 1)));
        QList<AbstractTimelineInterface::SequenceEntry> entries;
        const int length = total / sequenceCount - 1;
        for (int i = 0; i < sequenceCount; ++i) {
            const Media::TimecodePeriod used(frame(1000), frame(1000 + length));
            entries.append({i + 1, {Media::TimecodePeriod(frame(900), frame(1100 + length)), used}});
        }
        slider->setBreakpoints(entries, {}, false);
        for (int i = 0; i < logCount; ++i) {
            const int in = i * (total / logCount);
            const Media::Timecode out = i % 10 == 0 ? frame(in + 200) : Media::Timecode();
            slider->addLogEntry(i + 1, frame(in), out, QImage(), QString(), QColor::fromHsv(i % 360, 200, 230));
        }
        slider->selectSequenceEntries({5, 6});
    }

    TimelineSlider *slider;
};

void BM_Ours_followPlayer(benchmark::State &state)
{
    SliderScene scene;
    qint64 position = 0;
    for (auto _ : state) {
        scene.slider->setCurrentTimecode(frame(position++ % 90000));
        scene.render();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Qt_followPlainRects(benchmark::State &state)
{
    Scene scene;
    const double scale = (viewSize.width() - 18) / 90000.0;
    for (int i = 0; i < sequenceCount; ++i) {
        auto *item
            = scene.scene.addRect(9 + i * 300 * scale, 22.5, 299 * scale, 9, Qt::NoPen, QColor(0x50, 0x50, 0x50));
        item->setOpacity(0.7);
    }
    for (int i = 0; i < logCount; ++i) {
        const double x = 9 + i * 45 * scale;
        const double width = i % 10 == 0 ? 200 * scale : 10;
        auto *item = scene.scene.addRect(x, 17, width, 10, Qt::NoPen, QColor::fromHsv(i % 360, 200, 230));
        item->setOpacity(0.5);
    }
    QGraphicsRectItem *cursor = scene.scene.addRect(0, 22, 1, 19, Qt::NoPen, Qt::red);
    qint64 position = 0;
    for (auto _ : state) {
        cursor->setX(9 + (position++ % 90000) * scale);
        scene.render();
    }
    state.SetItemsProcessed(state.iterations());
}

// A whole day, zoomed until its last second fills the view.
struct DayScene : Scene
{
    DayScene()
    {
        slider = new TimelineSlider(&scene);
        slider->setStartAndEnd(Media::TimecodePeriod(frame(0), Media::Timecode(23, 59, 59, 24, pal)));
        slider->impl()->zoomAround(1e9, 2160000 - 1);
    }
    TimelineSlider *slider;
};

void walk(benchmark::State &state, TickWalk how)
{
    DayScene scene;
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.slider->impl()->visibleTicks(how));
}

void BM_Ours_rulerWalkFromView(benchmark::State &state)
{
    walk(state, TickWalk::FromViewStart);
}

void BM_Peer_rulerWalkFromStart(benchmark::State &state)
{
    walk(state, TickWalk::FromPeriodStart);
}

void BM_Ours_rulerPaint(benchmark::State &state)
{
    DayScene scene;
    QStyleOptionGraphicsItem option;
    for (auto _ : state) {
        QPainter painter(&scene.image);
        painter.setTransform(scene.slider->sceneTransform());
        scene.slider->paint(&painter, &option, nullptr);
    }
}

bool checkSameWork()
{
    DayScene scene;
    const QVector<RulerTick> fromView = scene.slider->impl()->visibleTicks(TickWalk::FromViewStart);
    const QVector<RulerTick> fromStart = scene.slider->impl()->visibleTicks(TickWalk::FromPeriodStart);
    if (fromView.isEmpty() || fromStart.size() < fromView.size()
        || fromStart.mid(fromStart.size() - fromView.size()) != fromView) {
        std::fprintf(stderr, "the walks differ: %d ticks from the view, %d from the start\n", int(fromView.size()),
            int(fromStart.size()));
        return false;
    }
    std::fprintf(stderr, "ticks in view: %d; walked from the start: %d\n", int(fromView.size()), int(fromStart.size()));
    return true;
}

} // namespace

BENCHMARK(BM_Ours_followPlayer)->Unit(benchmark::kMicrosecond)->Iterations(positionCount);
BENCHMARK(BM_Qt_followPlainRects)->Unit(benchmark::kMicrosecond)->Iterations(positionCount);
BENCHMARK(BM_Ours_rulerWalkFromView)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Peer_rulerWalkFromStart)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Ours_rulerPaint)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The proximity announcements would fill the console.
    QLoggingCategory::setFilterRules(QStringLiteral("zuredi.ui.timeline.debug=false"));
    if (!checkSameWork())
        return EXIT_FAILURE;
    const std::vector<Bench::Peer> peers = {
        {"BM_Ours_followPlayer", "BM_Qt_followPlainRects"},
        {"BM_Ours_rulerWalkFromView", "BM_Peer_rulerWalkFromStart"},
    };
    return Bench::runWithPeers(argc, argv, peers);
}
