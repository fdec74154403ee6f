// Gives the template provider's message reader system messages as they come off the bus (any
// JSON object another client publishes), and the bytes as a bare name, and checks that only
// template messages with an id above 0 are acted on or reported as handled, and that mapping
// messages are acted on only under their three names and never reported as handled.
#include "FuzzSupport.h"
#include "model/customui/TemplateMessages.h"
#include "services/messages/SystemMessageHandler.h"

#include <QStringList>

#include <cstdint>

namespace {

void readAndCheck(const QString &name, const QVariant &value)
{
    using TemplateMessages::Action;
    const TemplateMessages::Reading reading = TemplateMessages::read(name, value);
    const bool isTemplate = name.startsWith(QLatin1String("template:"));
    check(reading.handled == (reading.action != Action::Ignore && reading.action != Action::FetchMappings));
    check(reading.templateId >= 0);
    if (reading.handled)
        check(isTemplate && reading.templateId >= 1);
    else
        check(reading.templateId == 0 || !isTemplate);
    if (reading.action == Action::ReloadTemplate)
        check(name == QLatin1String("template:changed"));
    if (reading.action == Action::FetchMappings) {
        static const QStringList mappingNames {QStringLiteral("metadata:mapping:added"),
            QStringLiteral("metadata:mapping:removed"), QStringLiteral("metadata:mapping:deleted")};
        check(mappingNames.contains(name));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    const SystemMessage message = SystemMessageHandler::messageFromJSON(bytes);
    if (message.isValid())
        readAndCheck(message.key(), message.value());
    // A name without a value is never acted on as a template message.
    const QString name = QString::fromUtf8(bytes);
    readAndCheck(name, QVariant());
    check(TemplateMessages::read(name, QVariant()).action == TemplateMessages::Action::Ignore
        || !name.startsWith(QLatin1String("template:")));
    return 0;
}
