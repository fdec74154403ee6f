#include "LogDataProviderInterface.h"

namespace Logging {

void LogDataProviderInterface::init(const Media::FrameRate &) { }

Logging::LogListEntry *LogDataProviderInterface::getEntry(Qorm::Sequence::SequenceType, int, bool) const
{
    return nullptr;
}

bool LogDataProviderInterface::lastFailureWasRefusal() const
{
    return false;
}

bool LogDataProviderInterface::waitsOnService() const
{
    return false;
}

} // namespace Logging
