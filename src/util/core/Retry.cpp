#include "util/core/Retry.h"
#include "LibraryLogging.h"

#include <QDebug>

#include <limits>

namespace Retry {

unsigned int multiplier(unsigned int retry, RetryAlgorithm algorithm)
{
    if (retry == 0) {
        qCWarning(lcLibrary) << "Unexpected value for retry.  Should be at least 1";
        retry = 1;
    }
    switch (algorithm) {
    case Linear:
        return retry;
    case Exponential:
        // Past 2^31 the factor no longer fits; stay at the largest one rather than shift out.
        if (retry > 32)
            return std::numeric_limits<unsigned int>::max();
        return 1u << (retry - 1);
    case Constant:
    default:
        return 1;
    }
}

} // namespace Retry
