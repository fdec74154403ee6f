/*
 * Ties the handler's lifetime to its place on the bus, which derived handlers inherit.
 */
#include "LiveModelMessageHandler.h"

#include "LiveModelMessageActions.h"

#include "services/messages/SystemMessageHandler.h"

namespace Qorm {

LiveModelMessageHandler::LiveModelMessageHandler(
    std::shared_ptr<LiveModelMessageActions> actions, SystemMessageHandler *bus, QObject *parent)
    : QObject(parent)
    , m_actions(std::move(actions))
    , m_bus(bus)
{
    if (m_bus)
        m_bus->installMessageHandler(this);
}

LiveModelMessageHandler::~LiveModelMessageHandler()
{
    // The QPointer reads null if the bus was destroyed first, so nothing is uninstalled then.
    if (m_bus)
        m_bus->uninstallMessageHandler(this);
}

} // namespace Qorm
