// 1,000 log entries typed into the main window's text entry: ten characters and Return each,
// through QTest's key clicks. Per keystroke, the time from the key until the logging panel shows
// what it changed (a new row for the first key, the comment and out point for Return; the key's
// own handling otherwise), with its median and 95th percentile, beside one frame at 60 Hz, the
// time a user would notice. Once over the in-memory provider, once over the metadata stand-in on
// 127.0.0.1, where the logging model's hand-over sends the entries while the user types (and the
// time until the stand-in holds them all is reported).
#include "LogEntryStandIn.h"
#include "MainWindowFixture.h"
#include "MessageCapture.h"

#include "Latencies.h"
#include "PeerRatios.h"

#include "ui/widgets/WrappingTextEdit.h"

#include <QApplication>
#include <QTabWidget>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

const int entries = 1000;
const QString typed = QStringLiteral("entry 0000");

MainWindowTest::Fixture *g = nullptr;

double percentile(std::vector<double> micros, double fraction)
{
    std::sort(micros.begin(), micros.end());
    return micros[std::min(micros.size() - 1, static_cast<size_t>(micros.size() * fraction))];
}

// Into a live logging sequence of the capture, so that the model hands every entry to the
// provider; each run of each benchmark logs a capture of its own, so that every repetition
// starts with an empty panel.
void typeEntries(benchmark::State &state, int captureBase)
{
    g->chooseClip();
    g->panel->setSequence(LogFixtures::loggingSequence(
        QStringLiteral("10:00:00:00"), QStringLiteral("11:00:00:00"), freshCaptureID(captureBase)));
    g->d->loggingTabWidget->setCurrentWidget(g->d->loggingPage);
    g->d->loggingText->clear();
    WrappingTextEdit *edit = g->d->loggingText;
    std::vector<double> keystrokes;
    keystrokes.reserve(entries * (typed.size() + 1));
    int entry = 0;
    for (auto _ : state) {
        const QString text = typed.left(6) + QStringLiteral("%1").arg(entry++, 4, 10, QLatin1Char('0'));
        double total = 0;
        const int before = g->panel->count();
        g->setTime(Media::Timecode::fromFrameCount(qint64(10 * 3600 + entry) * 25, LogFixtures::rate25)
                       .toString(Media::Timecode::FormatColon));
        for (int n = 0; n < text.size(); ++n) {
            const auto start = std::chrono::steady_clock::now();
            QTest::keyClick(edit, text.at(n).toLatin1());
            if (n == 0) {
                while (g->panel->count() == before)
                    QCoreApplication::processEvents();
            }
            const double micros = Bench::microsSince(start);
            keystrokes.push_back(micros);
            total += micros;
        }
        const auto start = std::chrono::steady_clock::now();
        const int id = g->d->currentLogEntryId;
        QTest::keyClick(edit, Qt::Key_Return);
        while (g->panel->byID(static_cast<unsigned int>(id)).comments() != text)
            QCoreApplication::processEvents();
        const double micros = Bench::microsSince(start);
        keystrokes.push_back(micros);
        total += micros;
        state.SetIterationTime(total / 1e6 / (text.size() + 1));
    }
    if (g->panel->count() != entries)
        state.SkipWithError("not every entry reached the logging panel");
    state.counters["median_us"] = percentile(keystrokes, 0.5);
    state.counters["p95_us"] = percentile(keystrokes, 0.95);
}

void BM_TypedLogEntries(benchmark::State &state)
{
    typeEntries(state, 7);
}

void BM_TypedLogEntriesToStandIn(benchmark::State &state)
{
    // The provider also asks the asset database, which is not here: its warnings are kept quiet.
    MessageCapture quiet;
    LogEntryStandIn standIn;
    if (!standIn.start(g->panel, g->provider)) {
        state.SkipWithError("the metadata stand-in did not start");
        return;
    }
    TestMetadataService &service = standIn.service;
    typeEntries(state, 8);
    const auto typedAll = std::chrono::steady_clock::now();
    while (service.count("log_entries") < entries && Bench::microsSince(typedAll) < 60e6)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    state.counters["stored"] = service.count("log_entries");
    state.counters["stored_after_last_ms"] = Bench::microsSince(typedAll) / 1000;
}

// The bar: one frame at 60 Hz.
void BM_OneFrameAt60Hz(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(1.0 / 60.0);
}

} // namespace

BENCHMARK(BM_TypedLogEntries)->Iterations(entries)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypedLogEntriesToStandIn)->Iterations(entries)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneFrameAt60Hz)->Iterations(entries)->UseManualTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    MainWindowTest::Fixture fixture;
    fixture.window->resize(1200, 800);
    g = &fixture;
    std::printf("%d log entries of %d characters and Return each\n", entries, int(typed.size()));
    const int result = Bench::runWithPeers(argc, argv,
        {{"BM_TypedLogEntries", "BM_OneFrameAt60Hz"}, {"BM_TypedLogEntriesToStandIn", "BM_OneFrameAt60Hz"}});
    g = nullptr;
    return result;
}
