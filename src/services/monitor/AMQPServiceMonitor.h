#pragma once

#include <QObject>

// Hands the addresses of the message-broker hosts that the service monitor knows to the
// system-message bus, now and whenever the discovered services change. Lives in the thread
// that first asks for it (the GUI thread).
class AMQPServiceMonitor : public QObject
{
    Q_OBJECT

public:
    // Made on first use, with no parent; it brings the service monitor and the bus into being.
    static AMQPServiceMonitor *instance();

private slots:
    void onServicesChanged();

private:
    AMQPServiceMonitor();
};
