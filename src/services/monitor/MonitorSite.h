#pragma once

#include <QMetaType>
#include <QString>
#include <QUuid>

// What the service monitor keeps of a site: its UUID (which identifies it) and its name
// (for messages). A default site has a null UUID.
class MonitorSite
{
public:
    MonitorSite() = default;
    MonitorSite(const QUuid &uuid, const QString &name)
        : m_uuid(uuid)
        , m_name(name)
    {
    }

    const QUuid &uuid() const { return m_uuid; }
    const QString &name() const { return m_name; }

private:
    QUuid m_uuid;
    QString m_name;
};

Q_DECLARE_METATYPE(MonitorSite)
