#pragma once

#include <QList>
#include <QNetworkAddressEntry>
#include <QObject>
#include <QString>

#include <functional>

// Watches this machine's broadcast-capable addresses and signals each entry that appears or
// disappears. Lives in the thread that creates it.
class IPMonitor : public QObject
{
    Q_OBJECT
public:
    // One interface as the monitor reads it.
    struct Interface
    {
        QString name;
        QList<QNetworkAddressEntry> entries;
    };
    // Where the interfaces come from; the system's list unless a test gives another.
    using Source = std::function<QList<Interface>()>;

    class IPMonitorPrivate;

    explicit IPMonitor(QObject *parent = nullptr);
    IPMonitor(Source source, QObject *parent);
    ~IPMonitor() override;

    // The entries found by the last check.
    QList<QNetworkAddressEntry> currentIps() const;
    // Milliseconds between checks; 10000 unless changed.
    void setInterval(int milliseconds);

    // The system's interfaces.
    static QList<Interface> systemInterfaces();

signals:
    void networkEntryAdded(const QNetworkAddressEntry &entry);
    void networkEntryRemoved(const QNetworkAddressEntry &entry);

private:
    IPMonitorPrivate *d;
};
