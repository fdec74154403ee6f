#include "services/messages/SystemMessageHandlerInterface.h"

bool SystemMessageHandlerInterface::handleRawMessage(const QByteArray &)
{
    return false;
}

SystemMessageHandlerInterface::~SystemMessageHandlerInterface() = default;
