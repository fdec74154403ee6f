#include "media/codeckit/ParallelTasks.h"

#include <atomic>

namespace Media {
namespace CodecKit {

namespace {

std::atomic<TaskRunner> s_runner {nullptr};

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

} // namespace CodecKit
} // namespace Media
