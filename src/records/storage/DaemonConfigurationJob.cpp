/*
 * Builds a configuration job from a plain one, with name and values empty.
 */
#include "records/storage/DaemonConfigurationJob.h"

namespace Qorm {

DaemonConfigurationJob::DaemonConfigurationJob(const BasicJob &job)
    : BasicJob(job)
{
}

} // namespace Qorm
