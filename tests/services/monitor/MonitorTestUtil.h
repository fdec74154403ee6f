#pragma once

#include "records/base/SiteData.h"
#include "services/broadcast/BroadcastPacket.h"

#include <QDateTime>
#include <QHostAddress>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

// Helpers shared by the service monitor tests.
namespace MonitorTest {

inline QVariantMap service(const QString &name, int port, const QString &state = QStringLiteral("running"),
    const QString &type = QStringLiteral("monitored_process"))
{
    return QVariantMap {{QStringLiteral("name"), name}, {QStringLiteral("port"), port},
        {QStringLiteral("state"), state}, {QStringLiteral("type"), type}};
}

inline QVariantMap leading(QVariantMap entry, bool leader = true)
{
    entry.insert(QStringLiteral("leader"), leader);
    return entry;
}

inline BroadcastPacket packet(const QString &ip, const QUuid &id, const QVariantList &services,
    const QUuid &group = QUuid(), const QString &groupName = QString(), const QString &hostname = QString())
{
    BroadcastPacket result;
    result.ip = QHostAddress(ip);
    result.id = id;
    result.groupId = group;
    result.groupName = groupName;
    result.hostname = hostname;
    result.data = services;
    return result;
}

// A site as the monitor sees it: its UUID and a name for messages.
inline Qorm::SiteData namedSite(const QUuid &uuid, const QString &name)
{
    Qorm::SiteData result;
    result.setUuid(uuid);
    result.setName(name);
    return result;
}

// Message texts without the blank that the logging object's lines end with.
inline QStringList trimmed(const QStringList &texts)
{
    QStringList result;
    for (const QString &text : texts)
        result << text.trimmed();
    return result;
}

// A UTC clock the test moves by hand; read from any thread.
class ManualClock
{
public:
    QDateTime now() const
    {
        QMutexLocker lock(&m_mutex);
        return m_now;
    }
    void advance(int seconds)
    {
        QMutexLocker lock(&m_mutex);
        m_now = m_now.addSecs(seconds);
    }
    std::function<QDateTime()> function() const
    {
        return [this] { return now(); };
    }

private:
    mutable QMutex m_mutex;
    QDateTime m_now = QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC);
};

} // namespace MonitorTest
