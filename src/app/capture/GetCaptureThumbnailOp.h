#pragma once

#include "app/capture/CaptureStore.h"
#include "ingest/servers/Servers.h"
#include "util/async/Op.h"

#include <memory>

// One capture's thumbnail request, run in the capture view's thumbnail queue: asks the capture's
// server (or a server without a known id) for the picture and puts it into the view's store. It
// works on its own copies of the capture and of the client list of its thumbnail pass, and shares
// the store with the view; once the store is closed it asks nothing.
class GetCaptureThumbnailOp : public Async::Op
{
public:
    GetCaptureThumbnailOp(const CaptureDescription &capture, const Ingest::Servers::ClientList &clients,
        std::shared_ptr<CaptureStore> store);
    ~GetCaptureThumbnailOp() override;

protected:
    void started() override;

private:
    // The picture of one client, timed; null when it has none.
    QImage ask(Ingest::JSONClient &client) const;

    CaptureDescription m_capture;
    void end();

    std::shared_ptr<CaptureStore> m_store;
    bool m_ended = false;
    Ingest::Servers::ClientList m_clients;
};
