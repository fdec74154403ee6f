// Gives the main window's message handler system messages as they come off the bus (any JSON
// object another client publishes) and asks it for the defaults of a few fields and captures:
// only "set:field:value" with a list is taken, a taken list replaces the records whole, and a
// default is always the value of a record whose source and field match.
#include "FuzzSupport.h"
#include "app/mainwindow/ZurediMessageHandler.h"
#include "services/messages/SystemMessageHandler.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    const SystemMessage message = SystemMessageHandler::messageFromJSON(bytes);
    if (!message.isValid())
        return 0;
    ZurediMessageHandler handler(nullptr);
    handler.setCaptureSources(1, {QStringLiteral("Cam A"), QStringLiteral("Cam B")});
    handler.setCaptureSources(2, {QString(), QStringLiteral("12")});
    const bool handled = handler.handleMessage(message.key(), message.value());
    const bool isList = message.value().type() == QVariant::List || message.value().type() == QVariant::StringList;
    check(handled == (message.key() == QLatin1String("set:field:value") && isList));
    check(handled ? handler.fieldValues() == message.value().toList() : handler.fieldValues().isEmpty());
    for (const QString &field : {QStringLiteral("shot"), QString(), QStringLiteral("12")}) {
        for (int capture : {1, 2, 3}) {
            const QVariant value = handler.defaultValue(field, capture);
            if (!value.isValid())
                continue;
            check(handled && capture != 3 && !field.isEmpty());
            bool found = false;
            for (const QVariant &element : handler.fieldValues()) {
                const QVariantMap record = element.toMap();
                found = found
                    || (record.value(QStringLiteral("field")).toString() == field
                        && handler.captureSources(capture).contains(record.value(QStringLiteral("source")).toString())
                        && record.value(QStringLiteral("value")) == value);
            }
            check(found);
        }
    }
    return 0;
}
