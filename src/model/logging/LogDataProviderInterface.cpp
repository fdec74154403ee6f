/*
 * Supplies the defaults for a provider that answers at once: no failure is reported and the calls
 * stay on the caller's thread.
 */
#include "LogDataProviderInterface.h"

namespace Logging {

void LogDataProviderInterface::init(const Media::FrameRate &) { }

Logging::LogListEntry *LogDataProviderInterface::getEntry(Qorm::Sequence::SequenceType, int, bool) const
{
    return nullptr;
}

bool LogDataProviderInterface::lastReadFailed() const
{
    return false;
}

bool LogDataProviderInterface::findStored(LogListEntry &)
{
    // True says only that the asking succeeded; the entry keeps its missing id and pending marks.
    return true;
}

bool LogDataProviderInterface::lastFailureWasRefusal() const
{
    return false;
}

bool LogDataProviderInterface::lastFailureWasOtherAnswer() const
{
    return false;
}

QString LogDataProviderInterface::lastFailureText() const
{
    return QString();
}

bool LogDataProviderInterface::waitsOnService() const
{
    return false;
}

} // namespace Logging
