#pragma once

#include "services/messages/SystemMessageHandlerInterface.h"

#include <QObject>
#include <QPointer>

#include <memory>

class SystemMessageHandler;

namespace Qorm {

class LiveModelMessageActions;

// A receiver of the system-message bus that applies messages to the live model. It installs
// itself on the bus it is given and leaves it when destroyed, so the bus never calls a receiver
// that has gone.
class LiveModelMessageHandler : public QObject, public SystemMessageHandlerInterface
{
    Q_OBJECT
    Q_INTERFACES(SystemMessageHandlerInterface)

public:
    // A null bus installs nothing (the handler is then called directly).
    LiveModelMessageHandler(
        std::shared_ptr<LiveModelMessageActions> actions, SystemMessageHandler *bus, QObject *parent);
    ~LiveModelMessageHandler() override;

protected:
    LiveModelMessageActions &actions() const { return *m_actions; }

private:
    std::shared_ptr<LiveModelMessageActions> m_actions;
    QPointer<SystemMessageHandler> m_bus;
};

} // namespace Qorm
