#pragma once

// The metadata stand-in as the window's log entries reach it: log entries looked up by their uuid
// and listed by capture, the facade pointed at it, and the logging panel handing its entries over
// through the program's own provider. When it goes, the panel and the facade are put back.

#include "LocalServices.h"
#include "TestMetadataService.h"

#include "app/logging/Panel.h"
#include "app/logging/PanelPrivate.h"
#include "model/logging/LoggingModel.h"
#include "model/logging/LoggingModelPrivate.h"
#include "model/logging/QormLogDataProvider.h"
#include "services/metadata/QormAPI.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <memory>

// A capture no run before this one logged: a run starts with an empty panel. The providers keep
// a capture's entries, and a new sequence of that capture would list them all again.
inline int freshCaptureID(int base)
{
    static int runs = 0;
    return base * 1000 + ++runs;
}

struct LogEntryStandIn
{
    // False when the stand-in did not start; the panel is then left as it was.
    bool start(Logging::Panel *shown, std::shared_ptr<Logging::LogDataProviderInterface> back, int replyDelayMs = 0)
    {
        service.setUuidKey("log_entries", "log_entry_uuid");
        service.addListFilter("log_entries", "capture_id");
        service.server().setReplyDelay(replyDelayMs);
        if (!service.start())
            return false;
        TestMetadata::routeServicesToLocalHost();
        client = std::make_unique<TestMetadata::StandInClient>(service.port());
        QormAPI::setClientForTesting(client.get());
        panel = shown;
        previous = back;
        panel->setLogDataProviderInterface(provider);
        return true;
    }
    ~LogEntryStandIn()
    {
        if (!panel)
            return;
        // A flush still out on the model's worker uses this provider: it goes only after that
        // flush, and no other starts before the panel is put back.
        Logging::LoggingModelPrivate *model = panel->impl()->model->impl();
        QElapsedTimer waited;
        waited.start();
        while (model->flushRunning() && waited.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        panel->setLogDataProviderInterface(previous);
        QormAPI::setClientForTesting(nullptr);
    }

    TestMetadataService service;
    std::unique_ptr<TestMetadata::StandInClient> client;
    std::shared_ptr<Logging::QormLogDataProvider> provider = std::make_shared<Logging::QormLogDataProvider>();
    Logging::Panel *panel = nullptr;
    std::shared_ptr<Logging::LogDataProviderInterface> previous;
};
