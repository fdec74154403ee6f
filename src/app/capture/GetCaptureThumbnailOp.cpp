/*
 * Asks the ingest clients of one thumbnail pass for a capture's picture and puts what it gets into
 * the shared store. started does the asking and then calls end; the destructor calls end as well,
 * for an op that never ran, and the m_ended flag makes the store hear of the request's end just
 * once.
 */
#include "app/capture/GetCaptureThumbnailOp.h"

#include "LibraryLogging.h"

#include <QElapsedTimer>

namespace {

// A slower answer is worth a warning: the pass asks every capture once a second.
const qint64 slowRequestMs = 200;

} // namespace

GetCaptureThumbnailOp::GetCaptureThumbnailOp(
    const CaptureDescription &capture, const Ingest::Servers::ClientList &clients, std::shared_ptr<CaptureStore> store)
    : m_capture(capture)
    , m_store(std::move(store))
    , m_clients(clients)
{
}

GetCaptureThumbnailOp::~GetCaptureThumbnailOp()
{
    shutdownOp();
    // Dropped by its queue before it ran.
    end();
}

void GetCaptureThumbnailOp::end()
{
    if (m_ended)
        return;
    m_ended = true;
    m_store->requestEnded();
}

QImage GetCaptureThumbnailOp::ask(Ingest::JSONClient &client) const
{
    QElapsedTimer timer;
    timer.start();
    const QImage picture = client.getCaptureThumbnail(m_capture);
    const qint64 elapsed = timer.elapsed();
    if (elapsed > slowRequestMs) {
        qCWarning(lcLibrary).nospace() << "CaptureThumbnail: too slow: clip: " << m_capture.clipName << " ( " << elapsed
                                       << "ms )";
    }
    return picture;
}

void GetCaptureThumbnailOp::started()
{
    // The store is checked before each client, so once it is closed no further server is asked.
    for (int i = 0; i < m_clients.size() && !m_store->isClosed(); ++i) {
        const QSharedPointer<Ingest::JSONClient> &client = m_clients.at(i);
        if (client->serverID() == m_capture.serverId) {
            const QImage picture = ask(*client);
            if (!picture.isNull())
                m_store->putThumbnail(m_capture, picture);
            // The capture's own server ends the search even when it had no picture; a null picture
            // is not put into the store.
            break;
        }
        // A server without a known id may be the capture's.
        if (client->serverID().isNull()) {
            const QImage picture = ask(*client);
            if (!picture.isNull()) {
                m_store->putThumbnail(m_capture, picture);
                break;
            }
        }
    }
    end();
    done();
}
