// The window's latencies that users feel, each beside a bare QLineEdit window in the same run.
// Typing: a 200-character comment typed into the main window's logging text at a typist's pace
// (a key every 50 ms, so that the logging model's hand-over runs while the user types), with the
// logging panel over the metadata stand-in on 127.0.0.1 answering at once and 2 s late, beside
// the same typing into the bare window. Each run reports the longest gap between the ticks of a
// 10 ms timer on the GUI thread and the key-to-paint time of each key (from when the typist
// pressed it, on her own clock, until the text's next paint event: a key pressed while the
// window is busy waits), its median and 99th percentile; the ratios compare those figures.
// Closing: the main window closed with an entry's request held by the stand-in, timed from the
// close until the window and the logging panel are gone, each run in a process of its own,
// beside the bare window's close. The window is the one the tests use, offscreen, its players
// fakes.
#include "LogEntryStandIn.h"
#include "MainWindowFixture.h"
#include "MessageCapture.h"

#include "Latencies.h"
#include "PeerRatios.h"

#include "ui/widgets/WrappingTextEdit.h"

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QProcess>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

const int Characters = 200;
const int KeyIntervalMs = 50;
const int TickMs = 10;
const int SlowReplyMs = 2000;
// The stand-in's reply to the entry the close leaves out: later than any close.
const int HeldReplyMs = 3600 * 1000;

struct Figures
{
    double longestGapMs = 0;
    double medianKeyToPaintMs = 0;
    double p99KeyToPaintMs = 0;
    int unpainted = 0; // keys whose paint had not come at the end
};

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

// Runs the event loop for the milliseconds given.
void runEvents(int ms)
{
    const auto start = std::chrono::steady_clock::now();
    while (Bench::microsSince(start) < ms * 1000.0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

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
    std::sort(keyToPaint.begin(), keyToPaint.end());
    if (!keyToPaint.empty()) {
        figures.medianKeyToPaintMs = keyToPaint[keyToPaint.size() / 2];
        figures.p99KeyToPaintMs = keyToPaint[std::min(keyToPaint.size() - 1, keyToPaint.size() * 99 / 100)];
    }
    return figures;
}

void report(benchmark::State &state, const Figures &figures)
{
    state.counters["longest_gap_ms"] = figures.longestGapMs;
    state.counters["median_key_to_paint_ms"] = figures.medianKeyToPaintMs;
    state.counters["p99_key_to_paint_ms"] = figures.p99KeyToPaintMs;
    state.counters["unpainted_keys"] = figures.unpainted;
}

// The logging panel over the metadata stand-in, and a live logging sequence of a capture no run
// logged before (so that the panel starts empty) with the text entry focused: the model hands
// the entry to the stand-in while the comment is typed.
WrappingTextEdit *startLogging(MainWindowTest::Fixture &fixture, LogEntryStandIn &standIn, int replyDelayMs)
{
    if (!standIn.start(fixture.panel, fixture.provider, replyDelayMs))
        return nullptr;
    fixture.chooseClip();
    // What the choice leaves to the event loop comes before the sequence and the time are set.
    runEvents(500);
    fixture.setTime(QStringLiteral("10:00:05:00"));
    fixture.panel->setSequence(
        LogFixtures::loggingSequence(QStringLiteral("10:00:00:00"), QStringLiteral("11:00:00:00"), freshCaptureID(31)));
    fixture.d->loggingTabWidget->setCurrentWidget(fixture.d->loggingPage);
    WrappingTextEdit *edit = fixture.d->loggingText;
    edit->clear();
    edit->setFocus();
    return edit;
}

// The main window the typing runs share: the program makes one window in a process.
MainWindowTest::Fixture *g = nullptr;

void typeIntoTheWindow(benchmark::State &state, int replyDelayMs)
{
    // The provider also asks the asset database, which is not here: its warnings are kept quiet.
    MessageCapture quiet;
    for (auto _ : state) {
        state.PauseTiming();
        LogEntryStandIn standIn;
        WrappingTextEdit *edit = startLogging(*g, standIn, replyDelayMs);
        if (!edit) {
            state.SkipWithError("the metadata stand-in did not start");
            return;
        }
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const Figures figures = typeComment(edit, edit->viewport());
        state.SetIterationTime(Bench::microsSince(start) / 1e6);
        report(state, figures);
        QTest::keyClick(edit, Qt::Key_Return);
        // The entry reaches the stand-in before it goes.
        const auto typedAll = std::chrono::steady_clock::now();
        while (standIn.service.count("log_entries") < 1 && Bench::microsSince(typedAll) < 30e6)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        state.counters["stored"] = standIn.service.count("log_entries");
    }
}

void BM_TypingWindowAtOnce(benchmark::State &state)
{
    typeIntoTheWindow(state, 0);
}

void BM_TypingWindowAt2s(benchmark::State &state)
{
    typeIntoTheWindow(state, SlowReplyMs);
}

// The bare window: a line edit alone in it.
QLineEdit *bareWindow(QWidget &window)
{
    auto *layout = new QVBoxLayout(&window);
    auto *edit = new QLineEdit(&window);
    edit->setAccessibleName(QStringLiteral("Comment"));
    layout->addWidget(edit);
    window.resize(600, 80);
    window.show();
    edit->setFocus();
    return QTest::qWaitForWindowExposed(&window) ? edit : nullptr;
}

void BM_TypingBareLineEdit(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QWidget window;
        QLineEdit *edit = bareWindow(window);
        if (!edit) {
            state.SkipWithError("the window was not shown");
            return;
        }
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const Figures figures = typeComment(edit, edit);
        state.SetIterationTime(Bench::microsSince(start) / 1e6);
        report(state, figures);
    }
}

const char CloseChild[] = "--close-child";

// The close, in a process of its own as the program's end is: the window made, an entry typed
// and returned (its request held by the stand-in for the window's kind), then the time from the
// close until the window and the logging panel with its model are gone; printed in ms.
int runCloseChild(const QString &kind)
{
    double ms = -1;
    if (kind == QLatin1String("window")) {
        MessageCapture quiet;
        auto *fixture = new MainWindowTest::Fixture;
        fixture->window->resize(1200, 800);
        fixture->window->show();
        auto *standIn = new LogEntryStandIn;
        WrappingTextEdit *edit
            = QTest::qWaitForWindowExposed(fixture->window) ? startLogging(*fixture, *standIn, HeldReplyMs) : nullptr;
        if (!edit)
            return 2;
        QTest::keyClicks(edit, QStringLiteral("Typed before the close"));
        QTest::keyClick(edit, Qt::Key_Return);
        const int before = standIn->service.server().requestCount();
        const auto typed = std::chrono::steady_clock::now();
        while (standIn->service.server().requestCount() == before && Bench::microsSince(typed) < 30e6)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        const auto start = std::chrono::steady_clock::now();
        fixture->window->close();
        // The window takes the logging panel and its model with it.
        delete fixture->window;
        ms = Bench::microsSince(start) / 1000;
    } else {
        auto *window = new QWidget;
        QLineEdit *edit = bareWindow(*window);
        if (!edit)
            return 2;
        QTest::keyClicks(edit, QStringLiteral("Typed before the close"));
        QTest::keyClick(edit, Qt::Key_Return);
        const auto start = std::chrono::steady_clock::now();
        window->close();
        delete window;
        ms = Bench::microsSince(start) / 1000;
    }
    std::printf("close ms: %.3f\n", ms);
    std::fflush(stdout);
    // What is left (the stand-in holding its reply) ends with the process.
    std::_Exit(0);
}

void closeInAChild(benchmark::State &state, const char *kind)
{
    for (auto _ : state) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QLatin1String(CloseChild), QLatin1String(kind)});
        const bool ended = child.waitForFinished(120000);
        const QByteArray output = child.readAllStandardOutput();
        const int at = output.indexOf("close ms: ");
        if (!ended || child.exitCode() != 0 || at < 0) {
            state.SkipWithError("the closing child failed");
            return;
        }
        state.SetIterationTime(output.mid(at + 10).trimmed().toDouble() / 1000);
    }
}

void BM_CloseWindowRequestHeld(benchmark::State &state)
{
    closeInAChild(state, "window");
}

void BM_CloseBareLineEdit(benchmark::State &state)
{
    closeInAChild(state, "bare");
}

} // namespace

BENCHMARK(BM_TypingBareLineEdit)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypingWindowAtOnce)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypingWindowAt2s)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CloseBareLineEdit)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CloseWindowRequestHeld)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc >= 3 && qstrcmp(argv[1], CloseChild) == 0)
        return runCloseChild(QString::fromLatin1(argv[2]));
    MainWindowTest::Fixture fixture;
    fixture.window->resize(1200, 800);
    fixture.window->show();
    if (!QTest::qWaitForWindowExposed(fixture.window))
        std::fprintf(stderr, "the main window was not shown\n");
    g = &fixture;
    std::printf("a comment of %d characters, a key every %d ms; the GUI thread's timer ticks every %d ms\n", Characters,
        KeyIntervalMs, TickMs);
    const int result = Bench::runWithPeers(argc, argv,
        {{"BM_TypingWindowAtOnce", "BM_TypingBareLineEdit", "longest_gap_ms"},
            {"BM_TypingWindowAtOnce", "BM_TypingBareLineEdit", "p99_key_to_paint_ms"},
            {"BM_TypingWindowAt2s", "BM_TypingBareLineEdit", "longest_gap_ms"},
            {"BM_TypingWindowAt2s", "BM_TypingBareLineEdit", "p99_key_to_paint_ms"},
            {"BM_CloseWindowRequestHeld", "BM_CloseBareLineEdit"}});
    g = nullptr;
    return result;
}
