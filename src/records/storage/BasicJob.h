#pragma once

#include "util/rest/JobState.h"

#include <QString>
#include <QUuid>
#include <QVariant>

namespace Qorm {

// A server-side job seen from the client: its ID, state and error text. The daemon
// configuration job derives from it and relies on isValid, toJSON and fromJSON as they are.
class BasicJob
{
public:
    BasicJob() = default;
    BasicJob(const QUuid &id, JobState state, const QString &error);
    BasicJob(const BasicJob &) = default;
    BasicJob &operator=(const BasicJob &) = default;
    virtual ~BasicJob();

    JobState state() const { return m_state; }
    void setState(JobState state) { m_state = state; }
    QString error() const { return m_error; }
    void setError(const QString &error) { m_error = error; }
    QUuid id() const { return m_id; }
    void setID(const QUuid &id) { m_id = id; }

    void clear();
    virtual bool isValid() const { return m_state != JobStateInvalid; }
    // "state", "error" and "id" every time (a null ID as the all-zero text).
    virtual QVariant toJSON() const;
    // Clears first; never fails.
    virtual bool fromJSON(const QVariant &value);

private:
    JobState m_state = JobStateInvalid;
    QString m_error;
    QUuid m_id;
};

} // namespace Qorm
