// A 200-character comment typed into the main window's logging text at a typist's pace (a key
// every 50 ms, so that the logging model's hand-over runs while the user types), with the logging
// panel over the metadata stand-in on 127.0.0.1 answering at once and 2 s late, beside the same
// typing into a bare QLineEdit window. Each run reports the longest gap between the ticks of a
// 10 ms timer on the GUI thread and the key-to-paint time of each key (from when the typist
// pressed it, on her own clock, until the text's next paint event: a key pressed while the
// window is busy waits), its median and 99th percentile; then the ratios of both figures to the
// bare window's. The window is the one the tests use, offscreen, its players fakes.
#include "LogEntryStandIn.h"
#include "MainWindowFixture.h"
#include "MessageCapture.h"

#include "Latencies.h"

#include "ui/widgets/WrappingTextEdit.h"

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

const int Characters = 200;
const int KeyIntervalMs = 50;
const int TickMs = 10;
const int SlowReplyMs = 2000;

MainWindowTest::Fixture *g = nullptr;

struct Figures
{
    double longestGapMs = 0;
    double medianKeyToPaintMs = 0;
    double p99KeyToPaintMs = 0;
    int unpainted = 0; // keys whose paint had not come at the end
};

std::map<std::string, Figures> results;

// Notes when the watched widget paints.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget *painted) { painted->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
    bool painted = false;
};

// Types the comment into the edit, a key every KeyIntervalMs from the event loop, while a timer
// on the same thread ticks; painted is the widget whose paint shows the key.
Figures typeComment(QWidget *edit, QWidget *painted)
{
    const QString comment = QString(QStringLiteral("Presenter walks in from the left, ")).repeated(7).left(Characters);
    PaintWatch watch(painted);
    QEventLoop loop;
    Figures figures;
    std::vector<double> keyToPaint;
    auto lastTick = std::chrono::steady_clock::now();
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        figures.longestGapMs = std::max(figures.longestGapMs, Bench::microsSince(lastTick) / 1000);
        lastTick = std::chrono::steady_clock::now();
    });
    // The typist keeps a pace of her own: key n is pressed at n times the interval, whether the
    // window keeps up or not; keys pressed while it does not wait in the queue, as the window
    // system's would, and each one's time runs from its press.
    int typed = 0;
    const auto typingStart = std::chrono::steady_clock::now();
    std::vector<std::chrono::steady_clock::time_point> unpainted;
    QTimer paints;
    paints.setTimerType(Qt::PreciseTimer);
    QObject::connect(&paints, &QTimer::timeout, [&] {
        if (!unpainted.empty() && watch.painted) {
            for (const auto &pressed : unpainted)
                keyToPaint.push_back(Bench::microsSince(pressed) / 1000);
            unpainted.clear();
        }
    });
    QTimer keys;
    keys.setTimerType(Qt::PreciseTimer);
    QObject::connect(&keys, &QTimer::timeout, [&] {
        const auto now = std::chrono::steady_clock::now();
        // The last paint ends the typing, or a while without it.
        if (typed == comment.size()) {
            if (unpainted.empty() || now - unpainted.back() > std::chrono::seconds(5)) {
                figures.unpainted = int(unpainted.size());
                loop.quit();
            }
            return;
        }
        while (typed < comment.size()) {
            const auto pressed = typingStart + std::chrono::milliseconds(KeyIntervalMs * (typed + 1));
            if (pressed > now)
                break;
            watch.painted = false;
            unpainted.push_back(pressed);
            QTest::keyClick(edit, comment.at(typed++).toLatin1());
        }
    });
    // The paint is asked for with the key and comes from the event loop: looked for right after
    // every event the loop handles would be finer, a 1 ms timer is close enough for a 16 ms bar.
    paints.start(1);
    ticks.start(TickMs);
    keys.start(1);
    loop.exec();
    std::vector<double> micros;
    for (double ms : keyToPaint)
        micros.push_back(ms);
    std::sort(micros.begin(), micros.end());
    if (!micros.empty()) {
        figures.medianKeyToPaintMs = micros[micros.size() / 2];
        figures.p99KeyToPaintMs = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    }
    return figures;
}

void report(benchmark::State &state, const char *name, const Figures &figures)
{
    state.counters["longest_gap_ms"] = figures.longestGapMs;
    state.counters["median_key_to_paint_ms"] = figures.medianKeyToPaintMs;
    state.counters["p99_key_to_paint_ms"] = figures.p99KeyToPaintMs;
    state.counters["unpainted_keys"] = figures.unpainted;
    results[name] = figures;
}

// Into a live logging sequence of the capture, so that the model hands the entry to the
// stand-in while the comment is typed; each run logs a capture of its own, so that every
// repetition starts with an empty panel.
void typeIntoTheWindow(benchmark::State &state, const char *name, int replyDelayMs, int captureBase)
{
    // The provider also asks the asset database, which is not here: its warnings are kept quiet.
    MessageCapture quiet;
    LogEntryStandIn standIn;
    if (!standIn.start(g->panel, &g->provider, replyDelayMs)) {
        state.SkipWithError("the metadata stand-in did not start");
        return;
    }
    TestMetadataService &service = standIn.service;
    g->chooseClip();
    // What the choice leaves to the event loop comes before the sequence and the time are set.
    const auto chosen = std::chrono::steady_clock::now();
    while (Bench::microsSince(chosen) < 500e3)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    g->setTime(QStringLiteral("10:00:05:00"));
    g->panel->setSequence(LogFixtures::loggingSequence(
        QStringLiteral("10:00:00:00"), QStringLiteral("11:00:00:00"), freshCaptureID(captureBase)));
    g->d->loggingTabWidget->setCurrentWidget(g->d->loggingPage);
    WrappingTextEdit *edit = g->d->loggingText;
    edit->clear();
    edit->setFocus();
    Figures figures;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        figures = typeComment(edit, edit->viewport());
        state.SetIterationTime(Bench::microsSince(start) / 1e6);
    }
    QTest::keyClick(edit, Qt::Key_Return);
    // The entry reaches the stand-in before it goes.
    const auto typedAll = std::chrono::steady_clock::now();
    while (service.count("log_entries") < 1 && Bench::microsSince(typedAll) < 30e6)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    state.counters["stored"] = service.count("log_entries");
    state.counters["listed"] = g->panel->count();
    state.counters["requests"] = service.server().requestCount();
    report(state, name, figures);
}

void BM_CommentStandInsAtOnce(benchmark::State &state)
{
    typeIntoTheWindow(state, "BM_CommentStandInsAtOnce", 0, 31);
}

void BM_CommentStandInsAt2s(benchmark::State &state)
{
    typeIntoTheWindow(state, "BM_CommentStandInsAt2s", SlowReplyMs, 32);
}

// The bar: the same typing into a line edit alone in its window.
void BM_CommentBareLineEdit(benchmark::State &state)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *edit = new QLineEdit(&window);
    edit->setAccessibleName(QStringLiteral("Comment"));
    layout->addWidget(edit);
    window.resize(600, 80);
    window.show();
    edit->setFocus();
    if (!QTest::qWaitForWindowExposed(&window))
        state.SkipWithError("the window was not shown");
    Figures figures;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        figures = typeComment(edit, edit);
        state.SetIterationTime(Bench::microsSince(start) / 1e6);
    }
    report(state, "BM_CommentBareLineEdit", figures);
}

double ratio(double ours, double bare)
{
    return bare > 0 ? ours / bare : 0;
}

} // namespace

BENCHMARK(BM_CommentBareLineEdit)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommentStandInsAtOnce)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommentStandInsAt2s)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    MainWindowTest::Fixture fixture;
    fixture.window->resize(1200, 800);
    fixture.window->show();
    if (!QTest::qWaitForWindowExposed(fixture.window))
        std::fprintf(stderr, "the main window was not shown\n");
    g = &fixture;
    std::printf("a comment of %d characters, a key every %d ms; the GUI thread's timer ticks every %d ms\n", Characters,
        KeyIntervalMs, TickMs);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g = nullptr;
    const auto bare = results.find("BM_CommentBareLineEdit");
    if (bare != results.end()) {
        std::printf("\nto the bare line edit (goal: 1.5 at most)   longest gap   p99 key to paint\n");
        for (const char *name : {"BM_CommentStandInsAtOnce", "BM_CommentStandInsAt2s"}) {
            const auto ours = results.find(name);
            if (ours == results.end())
                continue;
            std::printf("%-44s %11.2f %18.2f\n", name, ratio(ours->second.longestGapMs, bare->second.longestGapMs),
                ratio(ours->second.p99KeyToPaintMs, bare->second.p99KeyToPaintMs));
        }
    }
    return 0;
}
