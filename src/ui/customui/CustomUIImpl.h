#pragma once

#include "ui/customui/CustomUI.h"

#include "services/messages/SystemMessageHandlerInterface.h"

#include <QPointer>

class SystemMessageHandler;

// The provider's state and its receiver of the system-message bus. It joins the process-wide
// bus when made and leaves it when destroyed, so the bus never calls a provider that has gone.
class CustomUI::CustomUIImpl : public QObject, public SystemMessageHandlerInterface
{
    Q_OBJECT
    Q_INTERFACES(SystemMessageHandlerInterface)

public:
    // Fetches the template list, the current template, the fields and the mappings (blocking).
    explicit CustomUIImpl(CustomUI *owner);
    ~CustomUIImpl() override;

    bool handleMessage(const QString &name, const QVariant &value) override;

    void setCurrentTemplate(int id);
    void updateFields(const QList<Qorm::CustomMetaDataFieldData> &changed);

    Qorm::CustomConfiguration configuration;
    QList<Metadata::CustomMetaDataConfigurationBasicDetails> templates;
    QList<Qorm::CustomMetaDataFieldData> fields;
    QList<Qorm::MetadataMapping> mappings;
    CustomUI *owner;

private:
    void chooseStartTemplate();
    // Each keeps what it had when the service cannot be asked; false then.
    bool reloadConfiguration();
    void refetchFields();
    void refetchTemplates();
    void refetchMappings();

    QPointer<SystemMessageHandler> m_bus;
};
