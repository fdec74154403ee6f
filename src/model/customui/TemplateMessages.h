#pragma once

#include <QString>
#include <QVariant>

// What the template provider does with a system message, read from its name and value alone,
// so the reading can be checked without a metadata service.
namespace TemplateMessages {

enum class Action {
    Ignore,
    // Reload the current template when its id is the message's, and announce it.
    ReloadTemplate,
    // Fetch the user's template list again.
    FetchTemplates,
    // A template message this client does not know: logged.
    UnknownTemplate,
    // Fetch the mappings for manual import again.
    FetchMappings,
};

struct Reading
{
    Action action = Action::Ignore;
    // Of a template message: its value as an id, above 0; else 0.
    int templateId = 0;
    // What the handler answers the bus.
    bool handled = false;
};

// Names are compared case-sensitively. A template message whose value is no number above 0
// is ignored; mapping messages are never reported as handled, even those acted on.
Reading read(const QString &name, const QVariant &value);

} // namespace TemplateMessages
