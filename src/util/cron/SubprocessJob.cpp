#include "util/cron/SubprocessJob.h"
#include "LibraryLogging.h"

#include "util/process/SyncSubprocess.h"

#include <QDebug>

namespace Cron {

SubprocessJob::SubprocessJob(const QString &schedule, const QString &program, const QStringList &arguments)
    : Job(schedule)
    , m_program(program)
    , m_arguments(arguments)
{
}

SubprocessJob::SubprocessJob(const Config &config, const QString &program, const QStringList &arguments)
    : Job(config)
    , m_program(program)
    , m_arguments(arguments)
{
}

void SubprocessJob::exec()
{
    qCDebug(lcLibrary) << "Cron::SubprocessJob::exec()" << m_program << m_arguments;
    SyncSubprocess process(m_program, m_arguments);
    if (process.exec(-1))
        return;
    qCWarning(lcLibrary) << "Cron failed:" << m_program << m_arguments;
    qCWarning(lcLibrary) << "Cron output:" << process.allStandardOutput();
    qCWarning(lcLibrary) << "Cron error: " << process.allStandardError();
}

} // namespace Cron
