/*
 * Runs the registered benchmarks through a console reporter that also keeps their times and
 * counters, then prints how the named pairs compare. As the library reports runs, the reporter
 * files the usable repetitions under a name without suffixes. When the library finalizes it, it
 * looks up both sides of each pair there and divides their medians. A pair with a side that left
 * no usable figures gets no ratio line, and the remaining pairs still print.
 */
#include "PeerRatios.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>

namespace Bench {

namespace {

using Run = benchmark::BenchmarkReporter::Run;

// Uses the function name and arguments alone, so a benchmark printed as
// BM_RpcPing/iterations:10000/manual_time is found as BM_RpcPing. Registrations that differ solely
// in the dropped suffixes share one key, and the later report overwrites the same repetition.
std::string keyOf(const Run &run)
{
    const benchmark::BenchmarkName &name = run.run_name;
    return name.args.empty() ? name.function_name : name.function_name + "/" + name.args;
}

// Sorts its own copy, so the caller's list keeps its order. The list must not be empty, or middle
// - 1 would wrap around. Seven values give index 3; four give the mean of indexes 1 and 2.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The console report, with repeated runs shown by their aggregates only, keeping each run's
// real time per iteration for the ratios.
class PeerReporter : public benchmark::ConsoleReporter
{
public:
    explicit PeerReporter(const std::vector<Peer> &peers)
        : m_peers(peers)
    {
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        std::vector<Run> shown;
        for (const Run &run : runs) {
            // Aggregates and failed runs stay out of the figures, and the iteration check keeps
            // the division below from dividing by zero.
            if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0) {
                // Benchmarks timed by the wall clock (threads, other processes, manual timing)
                // say so in their names; the others are compared by the time the processor gave them.
                Timings &timings = m_timings[keyOf(run)];
                timings.wallClock = !run.run_name.time_type.empty();
                timings.seconds[run.repetition_index]
                    = (timings.wallClock ? run.real_accumulated_time : run.cpu_accumulated_time)
                    / double(run.iterations);
                for (const auto &[name, counter] : run.counters)
                    timings.counters[name][run.repetition_index] = counter.value;
            }
            // A run that is not repeated has no aggregates to stand for it, so it is shown itself.
            if (run.repetitions <= 1 || run.run_type == Run::RT_Aggregate)
                shown.push_back(run);
        }
        if (!shown.empty())
            ConsoleReporter::ReportRuns(shown);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        printRatios();
    }

private:
    void printRatios() const
    {
        bool heading = false;
        for (const Peer &peer : m_peers) {
            const auto ours = m_timings.find(peer.ours);
            const auto theirs = m_timings.find(peer.peer);
            if (ours == m_timings.end() || theirs == m_timings.end())
                continue; // filtered out, or failed
            if (!heading) {
                std::printf("\nRatio to the peer: our median time over the peer's (lower is faster), in processor "
                            "time or, where a side is timed by the wall clock, in real time, or where a counter is "
                            "named, our median of that figure over the peer's; in brackets the lowest and highest "
                            "ratio between repetitions of the same number\n");
                heading = true;
            }
            std::vector<double> ourTimes;
            std::vector<double> peerTimes;
            std::vector<double> pairRatios;
            // Processor time over real time would mean nothing, but a named counter is compared
            // whichever clocks timed the two sides.
            if (peer.counter.empty() && ours->second.wallClock != theirs->second.wallClock) {
                std::printf("  %s / %s: timed by different clocks, no ratio\n", peer.ours.c_str(), peer.peer.c_str());
                continue;
            }
            const std::map<int64_t, double> &ourFigures = ours->second.figures(peer.counter);
            const std::map<int64_t, double> &peerFigures = theirs->second.figures(peer.counter);
            for (const auto &[repetition, seconds] : ourFigures) {
                ourTimes.push_back(seconds);
                const auto match = peerFigures.find(repetition);
                // A repetition the peer lacks, say because it failed there, gives no pair ratio
                // but still counts in our median.
                if (match != peerFigures.end() && match->second > 0)
                    pairRatios.push_back(seconds / match->second);
            }
            for (const auto &entry : peerFigures)
                peerTimes.push_back(entry.second);
            // Also met when a side never reported the named counter; median() needs at least one
            // value.
            if (ourTimes.empty() || peerTimes.empty())
                continue;
            const double peerMedian = median(peerTimes);
            if (peerMedian <= 0)
                continue;
            const std::string ourName = peer.counter.empty() ? peer.ours : peer.ours + " " + peer.counter;
            // The main figure divides medians, while the brackets come from paired repetitions: 2,
            // 3, 4 against 1, 2, 4 prints 1.50 (1.00 to 2.00 over 3).
            std::printf("  %-44s / %-40s %6.2f", ourName.c_str(), peer.peer.c_str(), median(ourTimes) / peerMedian);
            if (pairRatios.size() > 1) {
                const auto [low, high] = std::minmax_element(pairRatios.begin(), pairRatios.end());
                std::printf("  (%.2f to %.2f over %zu)", *low, *high, pairRatios.size());
            }
            std::printf("\n");
        }
        std::fflush(stdout);
    }

    struct Timings
    {
        bool wallClock = false;
        std::map<int64_t, double> seconds; // per iteration, by repetition
        // The counters the runs report, by name, by repetition.
        std::map<std::string, std::map<int64_t, double>> counters;

        // The times, or the counter of that name.
        const std::map<int64_t, double> &figures(const std::string &counter) const
        {
            // Static, so that the reference returned for an unreported counter stays valid after
            // the call.
            static const std::map<int64_t, double> none;
            if (counter.empty())
                return seconds;
            const auto found = counters.find(counter);
            return found == counters.end() ? none : found->second;
        }
    };

    std::vector<Peer> m_peers;
    std::map<std::string, Timings> m_timings;
};

} // namespace

int runWithPeers(int argc, char **argv, const std::vector<Peer> &peers)
{
    // Defaults first: the benchmark library lets a later flag override an earlier one.
    std::vector<char *> args;
    args.push_back(argv[0]);
    static char repetitions[] = "--benchmark_repetitions=7";
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    args.push_back(repetitions);
    args.push_back(interleaving);
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);
    // Counted before the closing null pointer is added, as argc leaves it out. Initialize removes
    // the flags it knows and lowers the count, so anything left after the program name is unknown
    // and ends the run with 1.
    int count = int(args.size());
    args.push_back(nullptr);

    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    PeerReporter reporter(peers);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace Bench
