#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariant>

// A receiver of system messages, installed on a SystemMessageHandler. Called in the
// handler's thread, with no lock held.
class SystemMessageHandlerInterface
{
public:
    // True when the receiver acted on the message.
    virtual bool handleMessage(const QString &key, const QVariant &value) = 0;
    // The raw JSON of a message, for handlers that prefer it; does nothing by default.
    virtual bool handleRawMessage(const QByteArray &json);

    virtual ~SystemMessageHandlerInterface();
};

// Receivers that are QObjects name the interface with Q_INTERFACES, so qobject_cast finds it.
Q_DECLARE_INTERFACE(SystemMessageHandlerInterface, "zuredi.SystemMessageHandlerInterface")
