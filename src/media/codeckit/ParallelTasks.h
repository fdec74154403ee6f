#pragma once

#include <functional>

namespace Media {
namespace CodecKit {

// Runs task(0) to task(count - 1), which touch disjoint data, and returns when every one has
// finished. The kit has no thread pool of its own: a layer that has one installs it here, and
// until then the tasks run on the calling thread, in order.
using TaskRunner = void (*)(int count, const std::function<void(int index)> &task);
void setTaskRunner(TaskRunner runner);
void runTasks(int count, const std::function<void(int index)> &task);

// How many bands a picture of that many lines is worked in: one per 64 lines, at most 4.
int bandCountForLines(int lines);

} // namespace CodecKit
} // namespace Media
