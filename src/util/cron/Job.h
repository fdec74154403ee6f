#pragma once

#include "util/cron/Config.h"

class QDateTime;

namespace Cron {

// A timed job. It is created disabled; enable() hands it to the process-wide scheduler, which runs
// exec() on a pool thread at every matching minute. The job must outlive every run started for it.
class Job
{
public:
    explicit Job(const QString &schedule);
    explicit Job(const Config &config);
    virtual ~Job();

    Job(const Job &) = delete;
    Job &operator=(const Job &) = delete;

    void enable();
    void disable();

    // Whether the job is due in the minute of when; an invalid schedule is never due.
    bool matched(const QDateTime &when) const;

    virtual void exec() = 0;

private:
    Config m_config;
};

} // namespace Cron
