#include "util/cron/SubprocessJob.h"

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
    qDebug() << "Cron::SubprocessJob::exec()" << m_program << m_arguments;
    SyncSubprocess process(m_program, m_arguments);
    if (process.exec(-1))
        return;
    qWarning() << "Cron failed:" << m_program << m_arguments;
    qWarning() << "Cron output:" << process.allStandardOutput();
    qWarning() << "Cron error: " << process.allStandardError();
}

} // namespace Cron
