#pragma once

#include "LiveModelMessageHandler.h"

namespace Qorm {

// Applies the servers' announcements about stored sequences to the registered live sequences:
// a refresh makes the sequence update itself, a lock or release gives it its owner.
class SequenceMessageHandler : public LiveModelMessageHandler
{
    Q_OBJECT

public:
    // Installs itself on the process-wide bus and acts through the asset register.
    explicit SequenceMessageHandler(QObject *parent = nullptr);
    SequenceMessageHandler(
        std::shared_ptr<LiveModelMessageActions> actions, SystemMessageHandler *bus, QObject *parent = nullptr);

    bool handleMessage(const QString &name, const QVariant &value) override;
};

} // namespace Qorm
