#pragma once

#include "services/records/Service.h"
#include "services/records/ServiceLeaderInfo.h"

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QVariant>

// Leader election over a Consul lock: the instance whose session holds the key
// "service/<name>/leader" leads, and the key's value tells the others who that is. Once
// enabled it polls Consul on a timer in a thread of its own (each poll on the global pool):
// it takes the key when nobody holds it, renews its session while it leads and notices
// when another instance has taken over. Configure it before enable(); the session it leads
// with is kept in the setting "consul/leader-session" so that a restart can resume it.
class ServiceLeader : public QObject
{
    Q_OBJECT

public:
    class ServiceLeaderImplThread;

    ServiceLeader();
    ~ServiceLeader() override;

    void setService(const QString &name);
    void setService(const Qorm::Service &service);
    void setConsulDetails(const QHostAddress &address, quint16 port);
    // Seconds; takes effect at the next switch-on and the next session made.
    void setPollInterval(int seconds);
    // The value written into the key when this instance takes it.
    void setValue(const QVariant &value);
    QVariant value() const;
    // The value built from the record's machine id and host name, and the record's kind.
    void setLeaderInfo(const ServiceLeaderInfo &info);
    // The kind set, with the machine id and host name of the leader value.
    ServiceLeaderInfo leaderInfo() const;

    void enable();
    // When this instance leads, the key is released.
    void disable();
    bool isEnabled() const;
    void release();
    bool isLeader() const;
    // The key's value as last seen while another instance leads.
    QVariant leaderValue() const;

    // Runs one poll in the calling thread, as the timer would start one; false when the
    // election is off or a poll is already running. For callers (and tests) that cannot
    // wait for the timer.
    bool pollNow();

signals:
    void leaderChanged();

private:
    ServiceLeaderImplThread *m_thread;
};
