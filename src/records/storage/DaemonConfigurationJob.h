#pragma once

#include "records/storage/BasicJob.h"

#include <QString>
#include <QVariantMap>

namespace Qorm {

// A configuration job of the admin service or of a server daemon. Its JSON is exactly that of
// BasicJob; the name and the values travel with the job in this program only, and no request
// fills or reads them.
class DaemonConfigurationJob : public BasicJob
{
public:
    DaemonConfigurationJob() = default;
    explicit DaemonConfigurationJob(const BasicJob &job);

    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    QVariantMap values() const { return m_values; }
    void setValues(const QVariantMap &values) { m_values = values; }

private:
    QString m_name;
    QVariantMap m_values;
};

} // namespace Qorm
