#pragma once

#include "LiveModelMessageHandler.h"

namespace Qorm {

// Applies the servers' announcements about files, clips and assets to the live model: clips are
// reloaded from the metadata service, the register hears of added and removed clips, and single
// changed metadata values are pushed into the live clips, captures and assets, so that every
// open browser and player follows other users' changes without reloading.
class FileMessageHandler : public LiveModelMessageHandler
{
    Q_OBJECT

public:
    // Installs itself on the process-wide bus and acts through the asset register.
    explicit FileMessageHandler(QObject *parent = nullptr);
    FileMessageHandler(
        std::shared_ptr<LiveModelMessageActions> actions, SystemMessageHandler *bus, QObject *parent = nullptr);

    // Whether the message was one of this handler's.
    bool handleMessage(const QString &name, const QVariant &value) override;

private:
    void handleFilesMessage(const QString &name, const QVariant &value, bool &handled);
};

} // namespace Qorm
