#pragma once

#include <functional>

namespace Thread {

// The calling thread sleeps; a negative duration is refused with a warning.
void sleep(int seconds);
void msleep(int milliseconds);
void usleep(int microseconds);

// How a polling wait sleeps between its looks (milliseconds). Waits take one so that
// tests can run them without real time passing.
using Sleeper = std::function<void(int milliseconds)>;

// The sleeper that really sleeps (msleep).
Sleeper defaultSleeper();

} // namespace Thread
