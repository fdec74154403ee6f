/*
 * Counts the calls made to it, hands control to optional test callbacks, and makes base-class
 * operations public so that a test can fill the registry itself.
 */
#pragma once

#include "services/monitor/ServiceMonitor.h"
#include "services/monitor/ServiceMonitorInterface.h"

#include <QAtomicInt>
#include <QString>

#include <functional>

// A provider whose discovery the test drives through the registry operations.
class FakeProvider : public ServiceMonitorInterface
{
public:
    explicit FakeProvider(ServiceMonitor *monitor, const QString &type = QStringLiteral("fake"))
        : ServiceMonitorInterface(monitor)
        , m_type(type)
    {
    }
    ~FakeProvider() override
    {
        // Runs while this class's members are still alive, so the callback may read the counters,
        // but it must not delete the object.
        if (onDestroyed)
            onDestroyed(this);
    }

    QString providerType() const override { return m_type; }
    void start() override { ++starts; }
    void shutdown() override { ++shutdowns; }
    void reload() override
    {
        // Counted before the callback, so onReload sees its own call included.
        ++reloads;
        if (onReload)
            onReload();
    }
    void setRunningRemotelyToCentralSite(bool remotely) override
    {
        runningRemotely = remotely;
        ++remoteCalls;
    }

    using ServiceMonitorInterface::addAvailableCluster;
    using ServiceMonitorInterface::addIgnoredHost;
    using ServiceMonitorInterface::isIgnoredHost;
    using ServiceMonitorInterface::markIgnoredHostReported;
    using ServiceMonitorInterface::scheduleClustersChanged;

    QAtomicInt starts;
    QAtomicInt shutdowns;
    QAtomicInt reloads;
    // Unlike the atomic counters above, these two must not be written from several threads at
    // once.
    bool runningRemotely = false;
    int remoteCalls = 0;
    std::function<void()> onReload;
    std::function<void(FakeProvider *)> onDestroyed;

private:
    QString m_type;
};
