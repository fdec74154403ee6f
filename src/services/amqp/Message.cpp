/*
 * Builds a message from body and properties; its exchange name and routing key start empty.
 */
#include "services/amqp/Message.h"

namespace Qorm {
namespace AMQP {

Message::Message(const QByteArray &payload, const PropertyHash &properties)
    : m_payload(payload)
    , m_properties(properties)
{
}

} // namespace AMQP
} // namespace Qorm
