#pragma once

#include "services/messages/SystemMessageHandlerInterface.h"

#include <QObject>
#include <QPointer>

class SystemMessageHandler;

namespace Markers {
class MarkerRegister;
}

// Turns the bus's marker and log-entry notifications of other clients into signals of the marker
// register. It installs itself on the bus it is given and leaves it when destroyed, so the bus
// never calls a handler that has gone.
class MarkersMessageHandler : public QObject, public SystemMessageHandlerInterface
{
    Q_OBJECT
    Q_INTERFACES(SystemMessageHandlerInterface)

public:
    // Installs itself on the process-wide bus and emits on the process-wide register.
    explicit MarkersMessageHandler(QObject *parent = nullptr);
    // A null bus installs nothing (the handler is then called directly).
    MarkersMessageHandler(Markers::MarkerRegister *actions, SystemMessageHandler *bus, QObject *parent = nullptr);
    ~MarkersMessageHandler() override;

    // True for the nine marker and log-entry names, whether or not a signal was emitted.
    bool handleMessage(const QString &name, const QVariant &value) override;

private:
    QPointer<Markers::MarkerRegister> m_register;
    QPointer<SystemMessageHandler> m_bus;
};
