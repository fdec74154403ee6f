// Ordering 10,000 codec names (word, number, word, number, word in a few hundred shapes, values
// up to beyond an int): Ingest::sort, which splits both names on every comparison, beside the
// floor: the same order from std::sort over keys split once per name. The set-up checks that
// both give the same order.
#include "PeerRatios.h"

#include "ingest/servers/CodecSort.h"

#include <QRandomGenerator>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int nameCount = 10000;

// Made once from a fixed seed, so both sorts get the same names in the same order.
const QStringList &names()
{
    static const QStringList made = [] {
        const QStringList words = {QStringLiteral("AVC-Intra "), QStringLiteral("DNxHD "), QStringLiteral("XDCAM HD"),
            QStringLiteral("ProRes "), QStringLiteral("IMX "), QStringLiteral("XAVC "), QStringLiteral("h:")};
        const QStringList tails = {QString(), QStringLiteral(" HQ"), QStringLiteral(" LT"), QStringLiteral(" Proxy")};
        QRandomGenerator random(117);
        QStringList list;
        for (int i = 0; i < nameCount; ++i) {
            QString name = words.at(int(random.bounded(words.size())));
            name += QString::number(random.bounded(1000));
            name += tails.at(int(random.bounded(tails.size())));
            // About one name in four gets a second number of up to 14 digits, well beyond the
            // 2147483647 an int can hold.
            if (random.bounded(4) == 0)
                name += QLatin1Char(' ') + QString::number(quint64(random.generate64() % 100000000000000ULL));
            list << name;
        }
        return list;
    }();
    return made;
}

// The five runs of a name, each digit run as (length without leading zeros, that text, the text).
struct Key
{
    // Runs 0, 2 and 4 of the name; runs 1 and 3 are the digits.
    QString words[3];
    int digitLength[2] = {0, 0};
    QString digitValue[2];
    QString digits[2];
    QString whole;

    // Compares run by run, and the first difference decides. Without leading zeros the longer
    // number is the larger one, so numbers of any size are ordered without converting them:
    // "AVC-Intra 50" comes before "AVC-Intra 100" because 2 digits are fewer than 3.
    bool operator<(const Key &o) const
    {
        for (int g = 0; g < 5; ++g) {
            if (g % 2 == 0) {
                const int c = words[g / 2].compare(o.words[g / 2]);
                if (c != 0)
                    return c < 0;
                continue;
            }
            const int d = g / 2;
            if (digitLength[d] != o.digitLength[d])
                return digitLength[d] < o.digitLength[d];
            if (int c = digitValue[d].compare(o.digitValue[d]))
                return c < 0;
            // Equal values can differ in leading zeros: "007" sorts before "07".
            if (int c = digits[d].compare(o.digits[d]))
                return c < 0;
        }
        // Decides between names that differ only after the fifth run.
        return whole < o.whole;
    }
};

// Splits "DNxHD 220 HQ 5" into "DNxHD ", "220", " HQ ", "5" and an empty run. A character that
// fits neither kind stops the split, and the remaining runs stay empty.
Key keyOf(const QString &name)
{
    Key key;
    key.whole = name;
    int pos = 0;
    const auto word = [](QChar c) { return c.isLetter() && c.unicode() < 128 || c == ':' || c == '-' || c == ' '; };
    const auto digit = [](QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; };
    for (int g = 0; g < 5; ++g) {
        const int start = pos;
        // May take nothing: a name that starts with a digit gets an empty first word, which keeps
        // words and digits in their places.
        while (pos < name.size() && (g % 2 ? digit(name.at(pos)) : word(name.at(pos))))
            ++pos;
        const QString run = name.mid(start, pos - start);
        if (g % 2 == 0) {
            key.words[g / 2] = run;
            continue;
        }
        // "007" gives value "7" and length 1; "000" gives an empty value and length 0.
        int zeros = 0;
        while (zeros < run.size() && run.at(zeros) == QLatin1Char('0'))
            ++zeros;
        key.digits[g / 2] = run;
        key.digitValue[g / 2] = run.mid(zeros);
        key.digitLength[g / 2] = run.size() - zeros;
    }
    return key;
}

QStringList floorSorted(const QStringList &input)
{
    std::vector<std::pair<Key, int>> keyed;
    keyed.reserve(size_t(input.size()));
    for (int i = 0; i < input.size(); ++i)
        keyed.emplace_back(keyOf(input.at(i)), i);
    // Compares the keys alone. Names with equal keys are identical, so it doesn't matter that
    // std::sort is not stable.
    std::sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList sorted;
    sorted.reserve(input.size());
    for (const auto &entry : keyed)
        sorted << input.at(entry.second);
    return sorted;
}

bool checked(benchmark::State &state)
{
    // Sorting changes the list in place, so it works on a copy and names() keeps its unsorted
    // order.
    QStringList ours = names();
    Ingest::sort(ours);
    if (ours != floorSorted(names())) {
        state.SkipWithError("the floor does not give codecSort's order");
        return false;
    }
    return true;
}

void BM_CodecSort(benchmark::State &state)
{
    if (!checked(state))
        return;
    for (auto _ : state) {
        // Every iteration needs the unsorted list again, otherwise all but the first would sort
        // sorted names.
        QStringList copy = names();
        // QStringList shares its data until written to; this makes the real copy here. It is part
        // of the measured time.
        copy.detach();
        Ingest::sort(copy);
        benchmark::DoNotOptimize(copy);
    }
    state.SetItemsProcessed(state.iterations() * nameCount);
}

void BM_KeyedStdSort(benchmark::State &state)
{
    if (!checked(state))
        return;
    // Splitting the keys and building the result list are measured too, not just the sort.
    for (auto _ : state)
        benchmark::DoNotOptimize(floorSorted(names()));
    state.SetItemsProcessed(state.iterations() * nameCount);
}

} // namespace

BENCHMARK(BM_CodecSort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyedStdSort)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return Bench::runWithPeers(argc, argv, {{"BM_CodecSort", "BM_KeyedStdSort"}});
}
