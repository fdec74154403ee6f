#pragma once

#include "model/logging/LogDataProviderInterface.h"
#include "services/messages/SystemMessageHandlerInterface.h"

#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QVariantList>

class SystemMessageHandler;

// Lets another party on the system-message bus preset the custom-field values of the log entries
// this program creates, per ingest source: "set:field:value" carries a list of records naming a
// source, a field and a value, and a new entry of a capture takes the value of the first record
// whose source is one of that capture's sources and whose field it is. GUI thread only.
class ZurediMessageHandler : public SystemMessageHandlerInterface, public Logging::LogDefaultValueProviderInterface
{
public:
    // Installs itself on the process's bus, or on the one given; null installs nothing.
    ZurediMessageHandler();
    explicit ZurediMessageHandler(SystemMessageHandler *bus);
    ~ZurediMessageHandler() override;

    // "set:field:value" with a list replaces the records whole; anything else changes nothing.
    bool handleMessage(const QString &name, const QVariant &value) override;
    // The value of the first matching record, a null QVariant when none matches.
    QVariant defaultValue(const QString &fieldName, int captureId) override;

    // The capture's source names; a new selection replaces them, none are ever removed.
    void setCaptureSources(int captureId, const QStringList &sources);
    QStringList captureSources(int captureId) const;
    QVariantList fieldValues() const;

private:
    QPointer<SystemMessageHandler> m_bus;
    QMap<int, QStringList> m_captureSources;
    QVariantList m_fieldValues;
};
