#include "app/capture/GetCaptureThumbnailOp.h"

#include "LibraryLogging.h"

#include <QElapsedTimer>

namespace {

// A slower answer is worth a warning: the pass asks every capture once a second.
const qint64 slowRequestMs = 200;

} // namespace

GetCaptureThumbnailOp::GetCaptureThumbnailOp(
    const CaptureDescription &capture, const Ingest::Servers::ClientList &clients, CaptureStore *store)
    : m_capture(capture)
    , m_store(store)
    , m_clients(clients)
{
}

GetCaptureThumbnailOp::~GetCaptureThumbnailOp()
{
    shutdownOp();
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
    for (const QSharedPointer<Ingest::JSONClient> &client : qAsConst(m_clients)) {
        if (client->serverID() == m_capture.serverId) {
            const QImage picture = ask(*client);
            if (!picture.isNull())
                m_store->putThumbnail(m_capture, picture);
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
    done();
}
