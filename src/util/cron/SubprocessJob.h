#pragma once

#include "util/cron/Job.h"

#include <QStringList>

namespace Cron {

// Runs an external program with an argument list at each matching minute, waiting for it without a
// time-out; a failed run is logged and not retried.
class SubprocessJob : public Job
{
public:
    SubprocessJob(const QString &schedule, const QString &program, const QStringList &arguments);
    SubprocessJob(const Config &config, const QString &program, const QStringList &arguments);

    void exec() override;

private:
    QString m_program;
    QStringList m_arguments;
};

} // namespace Cron
