#include "media/codeckit/ParallelTasks.h"

#include <QtGlobal>

#include <atomic>

namespace Media {
namespace CodecKit {

namespace {

std::atomic<TaskRunner> s_runner {nullptr};

// Fewer lines than this to a band cost more in hand-overs than they gain.
constexpr int MinimumBandLines = 64;
constexpr int MaximumBands = 4;

} // namespace

void setTaskRunner(TaskRunner runner)
{
    s_runner.store(runner);
}

void runTasks(int count, const std::function<void(int index)> &task)
{
    const TaskRunner runner = s_runner.load();
    if (runner && count > 1) {
        runner(count, task);
        return;
    }
    for (int index = 0; index < count; ++index)
        task(index);
}

int bandCountForLines(int lines)
{
    return qBound(1, lines / MinimumBandLines, MaximumBands);
}

} // namespace CodecKit
} // namespace Media
