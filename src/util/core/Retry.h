#pragma once

namespace Retry {

enum RetryAlgorithm : int { Constant = 0, Linear = 1, Exponential = 2 };

// The factor by which the base interval grows before the given retry (1 for the first).
// Any other algorithm value behaves as Constant.
unsigned int multiplier(unsigned int retry, RetryAlgorithm algorithm);

} // namespace Retry
