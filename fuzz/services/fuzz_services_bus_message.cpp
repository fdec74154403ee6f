// Feeds fuzzed bytes to the readers of what the broker delivers: the system-message JSON of
// a delivery's body, and the basic properties of its header frame (decoded by librabbitmq as
// on a live connection, then taken over by the transport). A message that was read reads
// back the same from its written form; a property is taken over exactly when it is set.
#include "FuzzSupport.h"
#include "services/amqp/RabbitTransport.h"
#include "services/messages/SystemMessageHandler.h"
#include "util/json/JSON.h"

#include <QByteArray>
#include <QVariantMap>

#include <amqp.h>
#include <amqp_framing.h>

#include <cstdint>
#include <cstdlib>

namespace {

QByteArray wireForm(const SystemMessage &message)
{
    QVariantMap map;
    map.insert(QStringLiteral("key"), message.key());
    if (message.value().isValid())
        map.insert(QStringLiteral("value"), message.value());
    if (!message.origin().isEmpty())
        map.insert(QStringLiteral("origin"), message.origin());
    return JSON::VariantToJSON(map);
}

void fuzzMessage(const QByteArray &bytes)
{
    const SystemMessage message = SystemMessageHandler::messageFromJSON(bytes);
    if (!message.isValid())
        return;
    const QByteArray written = wireForm(message);
    const SystemMessage again = SystemMessageHandler::messageFromJSON(written);
    check(again.isValid());
    check(again.key() == message.key() && again.origin() == message.origin());
    check(wireForm(again) == written);
}

void fuzzProperties(const QByteArray &bytes)
{
    amqp_pool_t pool;
    init_amqp_pool(&pool, 4096);
    amqp_bytes_t encoded;
    encoded.len = size_t(bytes.size());
    encoded.bytes = const_cast<char *>(bytes.constData());
    void *decoded = nullptr;
    if (amqp_decode_properties(AMQP_BASIC_CLASS, &pool, encoded, &decoded) == AMQP_STATUS_OK && decoded) {
        const auto &properties = *static_cast<const amqp_basic_properties_t *>(decoded);
        const Qorm::AMQP::Message::PropertyHash taken = Qorm::AMQP::receivedProperties(properties);
        const amqp_flags_t known = AMQP_BASIC_CONTENT_TYPE_FLAG | AMQP_BASIC_CONTENT_ENCODING_FLAG
            | AMQP_BASIC_DELIVERY_MODE_FLAG | AMQP_BASIC_PRIORITY_FLAG | AMQP_BASIC_CORRELATION_ID_FLAG
            | AMQP_BASIC_REPLY_TO_FLAG | AMQP_BASIC_EXPIRATION_FLAG | AMQP_BASIC_MESSAGE_ID_FLAG
            | AMQP_BASIC_TIMESTAMP_FLAG | AMQP_BASIC_TYPE_FLAG | AMQP_BASIC_USER_ID_FLAG | AMQP_BASIC_APP_ID_FLAG
            | AMQP_BASIC_CLUSTER_ID_FLAG;
        int expected = 0;
        for (amqp_flags_t flags = properties._flags & known; flags != 0; flags &= flags - 1)
            ++expected;
        check(taken.size() == expected);
        if (properties._flags & AMQP_BASIC_CONTENT_TYPE_FLAG) {
            const QByteArray text(
                static_cast<const char *>(properties.content_type.bytes), int(properties.content_type.len));
            check(taken.value(Qorm::AMQP::Message::ContentType).toString() == QString::fromUtf8(text));
        }
        if (properties._flags & AMQP_BASIC_PRIORITY_FLAG)
            check(taken.value(Qorm::AMQP::Message::Priority).toUInt() == properties.priority);
    }
    empty_amqp_pool(&pool);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes = fuzzBytes(data, size, 1);
    if (data[0] % 2 == 0)
        fuzzMessage(bytes);
    else
        fuzzProperties(bytes);
    return 0;
}
