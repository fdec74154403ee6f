#include "KernelBench.h"

#include "media/kernels/KernelPath.h"
#include "media/pictures/Bands.h"

#include <QMap>
#include <QSet>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace KernelBench {

const QVector<Size> &frameSizes()
{
    static const QVector<Size> sizes = {{"1080p", 1920, 1080}, {"UHD", 3840, 2160}};
    return sizes;
}

const QVector<int> &bandCounts()
{
    static const QVector<int> counts = {1, 4};
    return counts;
}

void runInBands(int lines, int bands, const LineWork &work)
{
    Media::Bands::run(lines, bands, work);
}

QByteArray randomFrameBytes(qint64 count, quint32 seed)
{
    QByteArray bytes(int(count), Qt::Uninitialized);
    quint32 state = seed;
    for (qint64 i = 0; i < count; ++i) {
        state = state * 1664525u + 1013904223u;
        bytes[int(i)] = char(state >> 24);
    }
    return bytes;
}

void registerConversion(const QString &conversion, const QString &implementation, const Setup &setup)
{
    for (const Size &size : frameSizes()) {
        for (int bands : bandCounts()) {
            const std::string name = QStringLiteral("%1/%2/bands:%3/%4")
                                         .arg(conversion, QString::fromLatin1(size.name))
                                         .arg(bands)
                                         .arg(implementation)
                                         .toStdString();
            benchmark::RegisterBenchmark(name.c_str(),
                [setup, size, bands](benchmark::State &state) {
                    const LineWork work = setup(size, bands);
                    for (auto _ : state)
                        runInBands(size.height, bands, work);
                    state.SetItemsProcessed(state.iterations() * qint64(size.width) * size.height);
                })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->MinTime(0.5);
        }
    }
}

void registerOurs(const QString &conversion, const OursSetup &setup)
{
    registerConversion(
        conversion, QStringLiteral("ours"), [setup](const Size &size, int) { return setup(size, nullptr); });
    registerConversion(conversion, QStringLiteral("ours-scalar"), [setup](const Size &size, int) {
        return setup(size, std::make_shared<Media::ScopedKernelPath>(Media::KernelPath::Scalar));
    });
}

void registerCopyFloor(const QString &conversion, double bytesPerPixel)
{
    registerConversion(conversion, QStringLiteral("memcpy"), [bytesPerPixel](const Size &size, int) {
        const qint64 lineBytes = qint64(bytesPerPixel * size.width);
        auto from = std::make_shared<QByteArray>(randomFrameBytes(lineBytes * size.height, 1));
        auto to = std::make_shared<QByteArray>(int(lineBytes * size.height), 0);
        return [from, to, lineBytes](int first, int count) {
            memcpy(to->data() + first * lineBytes, from->constData() + first * lineBytes, size_t(count * lineBytes));
            benchmark::DoNotOptimize(to->data());
        };
    });
}

namespace {

// The console report, and afterwards the ratio of our time to every other implementation's
// in the same group (conversion, size and band count).
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            // With repetitions the median stands for the benchmark; without, its one run.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.error_occurred || (run.run_type != Run::RT_Iteration && !median))
                continue;
            // The registered name, without the options the library appends.
            const QString name = QString::fromStdString(run.run_name.function_name);
            const int cut = name.lastIndexOf('/');
            const QString group = name.left(cut);
            const QString implementation = name.mid(cut + 1);
            if (median || !m_medians[group].contains(implementation))
                m_times[group][implementation] = run.GetAdjustedRealTime();
            if (median)
                m_medians[group].insert(implementation);
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nOur time divided by each other implementation's (below 1: ours is faster; "
                    "memcpy copies the bytes the conversion writes, the floor):\n");
        for (auto group = m_times.cbegin(); group != m_times.cend(); ++group) {
            const auto ours = group.value().constFind(QStringLiteral("ours"));
            if (ours == group.value().cend())
                continue;
            QString line = QStringLiteral("  %1: ours %2 ms").arg(group.key(), -40).arg(ours.value(), 0, 'f', 2);
            for (auto other = group.value().cbegin(); other != group.value().cend(); ++other) {
                if (other.key() != QLatin1String("ours"))
                    line += QStringLiteral(", /%1 %2").arg(other.key()).arg(ours.value() / other.value(), 0, 'f', 2);
            }
            std::printf("%s\n", qPrintable(line));
        }
    }

private:
    QMap<QString, QMap<QString, double>> m_times;
    QMap<QString, QSet<QString>> m_medians;
};

} // namespace

int runAndReport(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace KernelBench
