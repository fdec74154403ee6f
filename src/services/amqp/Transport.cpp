#include "services/amqp/Transport.h"
#include "services/amqp/RabbitTransport.h"

namespace Qorm {
namespace AMQP {

TransportListener::~TransportListener() = default;

Transport::~Transport() = default;

std::unique_ptr<Transport> createNetworkTransport()
{
    return std::make_unique<RabbitTransport>();
}

} // namespace AMQP
} // namespace Qorm
