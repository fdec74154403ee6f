#include "model/customui/TemplateMessages.h"

#include "model/messages/MessageValues.h"

#include <QLatin1String>

namespace TemplateMessages {

Reading read(const QString &name, const QVariant &value)
{
    Reading reading;
    if (name.startsWith(QLatin1String("template:"))) {
        const int id = Qorm::MessageValues::id(value);
        if (id < 1)
            return reading;
        reading.templateId = id;
        reading.handled = true;
        if (name == QLatin1String("template:changed"))
            reading.action = Action::ReloadTemplate;
        else if (name == QLatin1String("template:added") || name == QLatin1String("template:removed")
            || name == QLatin1String("template:renamed") || name == QLatin1String("template:permissions"))
            reading.action = Action::FetchTemplates;
        else
            reading.action = Action::UnknownTemplate;
        return reading;
    }
    if (name == QLatin1String("metadata:mapping:added") || name == QLatin1String("metadata:mapping:removed")
        || name == QLatin1String("metadata:mapping:deleted"))
        reading.action = Action::FetchMappings;
    return reading;
}

} // namespace TemplateMessages
