#pragma once

#include <benchmark/benchmark.h>

#include <QAbstractProxyModel>

// Times one sort of a proxy by a column from the unsorted order; the return to source order
// stays outside the timing.
template<class Proxy>
void sortProxyRows(benchmark::State &state, Proxy *proxy, int column, int rowCount)
{
    for (auto _ : state) {
        state.PauseTiming();
        proxy->sort(-1);
        state.ResumeTiming();
        proxy->sort(column, Qt::AscendingOrder);
        benchmark::DoNotOptimize(proxy->index(0, 0).row());
    }
    state.SetItemsProcessed(state.iterations() * rowCount);
}
