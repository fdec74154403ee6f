#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <optional>

namespace Bench {

// One iteration of a Python peer: python3 runs with the arguments (the script first) and prints,
// on one line, the seconds its own work took and then figures of its own. The iteration's time
// is set from those seconds (the interpreter's start is left out), and the figures after them
// are answered. Nothing is answered once the benchmark is skipped with the reason: no python3,
// a run that failed or outlasted the time given, or a line without its seconds.
std::optional<QList<QByteArray>> runPythonPeer(
    benchmark::State &state, const QStringList &arguments, int timeoutMs = 300000);

} // namespace Bench
