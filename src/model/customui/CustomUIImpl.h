#pragma once

#include "model/customui/CustomUI.h"

#include "services/messages/SystemMessageHandlerInterface.h"

#include <QPointer>
#include <QQueue>

#include <functional>

class SystemMessageHandler;

// The provider's state and its receiver of the system-message bus. It joins the process-wide
// bus when made and leaves it when destroyed, so the bus never calls a provider that has gone.
// Its fetches are jobs run one at a time: each reads the state it needs when it starts, asks
// the service on a worker and applies the answer on the GUI thread before the next starts.
class CustomUI::CustomUIImpl : public QObject, public SystemMessageHandlerInterface
{
    Q_OBJECT
    Q_INTERFACES(SystemMessageHandlerInterface)

public:
    // Starts fetching the template list, the current template, the fields and the mappings.
    explicit CustomUIImpl(CustomUI *owner);
    ~CustomUIImpl() override;

    bool handleMessage(const QString &name, const QVariant &value) override;

    void setCurrentTemplate(int id, const std::function<void()> &applied);
    void updateFields(const QList<Qorm::CustomMetaDataFieldData> &changed);
    bool isFetching() const;

    Qorm::CustomConfiguration configuration;
    QList<Metadata::CustomMetaDataConfigurationBasicDetails> templates;
    QList<Qorm::CustomMetaDataFieldData> fields;
    QList<Qorm::MetadataMapping> mappings;
    bool loaded = false;
    CustomUI *owner;

private:
    // A job starts its worker call; the call's completion calls next().
    using Job = std::function<void()>;
    void enqueue(Job job);
    void next();

    void load();
    void reloadTemplate(int id);
    void refetchTemplates();
    void refetchMappings();

    QQueue<Job> m_jobs;
    bool m_running = false;
    QPointer<SystemMessageHandler> m_bus;
};
