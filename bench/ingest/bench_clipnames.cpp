// Clip names of 100,000 patterns ("<word> %n(<width>)_<take>"): each numbered by its position
// with Ingest::maybeDoSubstitutions and counted on with Ingest::incrementClipName, as configuration
// jobs name their clips, beside the floor: the same texts from QString::arg chains over the
// pattern's parts, known beforehand. The set-up checks that both give the same texts.
#include "PeerRatios.h"

#include "ingest/capture/ConfigurationPrivate.h"

#include <QRandomGenerator>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int patternCount = 100000;

struct Pattern
{
    QString word;
    // From 1 to 5, the least number of digits; a longer number is not cut.
    int width;
    int take;
    QString text;
};

// Built once, on the first call, which checked() makes before any timing. The fixed seed gives the
// same patterns in every run.
const std::vector<Pattern> &patterns()
{
    static const std::vector<Pattern> made = [] {
        const QStringList words = {QStringLiteral("Cam"), QStringLiteral("Studio B"), QStringLiteral("Interview"),
            QStringLiteral("ENG-7"), QStringLiteral("Drone")};
        QRandomGenerator random(118);
        std::vector<Pattern> list;
        list.reserve(patternCount);
        for (int i = 0; i < patternCount; ++i) {
            Pattern p;
            p.word = words.at(int(random.bounded(words.size())));
            p.width = 1 + int(random.bounded(5));
            p.take = int(random.bounded(100));
            // QString::arg replaces only numbered markers, so %n stays in the text: "Cam", 3 and 7
            // give "Cam %n(3)_7".
            p.text = QStringLiteral("%1 %n(%2)_%3").arg(p.word).arg(p.width).arg(p.take);
            list.push_back(p);
        }
        return list;
    }();
    return made;
}

// The fifth pattern, if it is "Cam %n(3)_7", becomes "Cam 005_7" and then, counted on, "Cam
// 005_8". Numbers start at 1.
QStringList ours()
{
    QStringList names;
    names.reserve(patternCount);
    int number = 0;
    for (const Pattern &p : patterns())
        names << Ingest::incrementClipName(Ingest::maybeDoSubstitutions(p.text, ++number).toString());
    return names;
}

// Has to give the same text as ours(), so the take goes in already raised by one. Position 5 at
// width 3 is padded to "005", while position 100000 keeps its six digits.
QStringList floor()
{
    QStringList names;
    names.reserve(patternCount);
    int number = 0;
    for (const Pattern &p : patterns())
        names << QStringLiteral("%1 %2_%3").arg(p.word).arg(++number, p.width, 10, QLatin1Char('0')).arg(p.take + 1);
    return names;
}

bool checked(benchmark::State &state)
{
    // Static, so the two lists are compared once per process, though both benchmarks ask on every
    // run.
    static const bool same = ours() == floor();
    if (!same)
        state.SkipWithError("the floor does not give the same clip names");
    return same;
}

void BM_ClipNames(benchmark::State &state)
{
    if (!checked(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(ours());
    // One iteration makes the whole list, so the rate is per clip name.
    state.SetItemsProcessed(state.iterations() * patternCount);
}

void BM_ArgChains(benchmark::State &state)
{
    if (!checked(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(floor());
    state.SetItemsProcessed(state.iterations() * patternCount);
}

} // namespace

BENCHMARK(BM_ClipNames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArgChains)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return Bench::runWithPeers(argc, argv, {{"BM_ClipNames", "BM_ArgChains"}});
}
