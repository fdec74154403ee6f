#pragma once

#include <string>
#include <vector>

namespace Bench {

// One of our benchmarks and the peer that does the same work, named as the benchmark library
// prints them without their repetition, iteration and thread suffixes ("BM_Ours/df:1"). With a
// counter, the pair compares that figure of both (a latency the benchmarks measure themselves)
// in place of their times.
struct Peer
{
    std::string ours;
    std::string peer;
    std::string counter = {};
};

// Runs the benchmarks chosen on the command line, by default as seven repetitions of each in
// random order, so that both sides of a pair meet the same machine, and prints every pair's
// ratio: our median time over the peer's, with the spread of the ratios between repetitions
// of the same number. Pairs timed by the processor are compared in processor time, which a
// busy machine disturbs least; pairs timed by the wall clock (UseRealTime, UseManualTime) in
// real time. The console shows only the aggregates of repeated runs.
int runWithPeers(int argc, char **argv, const std::vector<Peer> &peers);

} // namespace Bench
