#pragma once

// What the tests of the log-entry flush on the model's worker share: the metadata stand-in with
// the facade pointed at it, and a wait for the flushes.

#include "LocalServices.h"
#include "TestMetadataService.h"

#include "model/logging/LoggingModel.h"
#include "model/logging/LoggingModelPrivate.h"
#include "services/metadata/QormAPI.h"

#include <QtTest>

#include <memory>

namespace WorkerTest {

// The metadata stand-in with the facade pointed at it, one per test: a test that leaves a request
// hanging ends the stand-in, and with it the request.
struct StandIn
{
    StandIn()
    {
        if (!service.start())
            return;
        service.addListFilter("log_entries", "capture_id");
        client = std::make_unique<TestMetadata::StandInClient>(service.port());
        QormAPI::setClientForTesting(client.get());
        TestMetadata::routeServicesToLocalHost();
    }
    ~StandIn()
    {
        service.releaseHeld();
        service.server().stop();
        // The facade's client stays until no worker can use it any more.
        QTRY_COMPARE_WITH_TIMEOUT(Logging::LoggingModelPrivate::flushThreads(), 0, 10000);
        QormAPI::setClientForTesting(nullptr);
    }

    TestMetadataService service;
    std::unique_ptr<TestMetadata::StandInClient> client;
};

// A flush after the one that may be out, to its end.
inline bool flushed(Logging::LoggingModel &model, int timeout = 10000)
{
    const auto idle = [&] { return QTest::qWaitFor([&] { return !model.impl()->flushRunning(); }, timeout); };
    if (!idle())
        return false;
    model.impl()->onTimeout();
    return idle();
}

} // namespace WorkerTest
