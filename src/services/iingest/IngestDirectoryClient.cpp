#include "services/iingest/IngestDirectoryClient.h"

#include "services/iingest/IngestServer.h"
#include "services/rpc/ConnectionSettings.h"
#include "services/rpc/Exception.h"

#include <utility>

namespace iingest {

namespace {

// The stub's reply as the tree's answer; the RPC exception becomes the tree's failure.
template<typename Value, typename Result, typename Convert>
ServerDirectoryClient::Answer<Value> answerOf(const QRPC::Reply<Result> &reply, Convert convert)
{
    try {
        if constexpr (std::is_void_v<Result>) {
            reply.get();
            return ServerDirectoryClient::Answer<Value>::of(convert());
        } else {
            return ServerDirectoryClient::Answer<Value>::of(convert(reply.get()));
        }
    } catch (const QRPC::Exception &exception) {
        return ServerDirectoryClient::Answer<Value>::failed({exception.type(), exception.reason()});
    }
}

template<typename Value>
Value same(Value value)
{
    return value;
}

} // namespace

IngestDirectoryClient::IngestDirectoryClient()
    : m_server(std::make_unique<IngestServer>())
    , m_alive(std::make_shared<bool>(true))
{
    m_server->setTimeout(QRPC::timeout());
    m_server->setSignalQueueLimit(QRPC::signalQueueBytes(), QRPC::signalQueuePackets());
    if (QRPC::heartbeatEnabled())
        m_server->enableKeepAlive(QRPC::heartbeatInterval(), QRPC::heartbeatTimeout());
}

IngestDirectoryClient::~IngestDirectoryClient()
{
    *m_alive = false;
    m_server->disconnectFromServer();
}

void IngestDirectoryClient::connectToServer(const QString &host, quint16 port, const Done<Version> &done)
{
    const std::weak_ptr<bool> alive = m_alive;
    IngestServer *server = m_server.get();
    server->connectAsync(host, port, [alive, server, done](const QRPC::Reply<void> &connected) {
        if (alive.expired() || !*alive.lock())
            return;
        if (!connected.ok()) {
            done(answerOf<Version>(connected, [] { return Version(); }));
            return;
        }
        server->versionAsync([alive, done](const QRPC::Reply<Version> &version) {
            if (!alive.expired() && *alive.lock())
                done(answerOf<Version>(version, same<Version>));
        });
    });
}

void IngestDirectoryClient::getDirectoryListing(
    const QString &path, const QString &mountPointKey, const Done<QList<Entry>> &done)
{
    const std::weak_ptr<bool> alive = m_alive;
    m_server->getDirectoryListingAsync(path, mountPointKey, [alive, done](const QRPC::Reply<QList<Directory>> &reply) {
        if (alive.expired() || !*alive.lock())
            return;
        done(answerOf<QList<Entry>>(reply, [](const QList<Directory> &listing) {
            QList<Entry> entries;
            entries.reserve(listing.size());
            for (const Directory &directory : listing)
                entries.append({directory.name, directory.hasChildren, directory.extraFlag});
            return entries;
        }));
    });
}

void IngestDirectoryClient::makeDirectory(const QString &path, const QString &mountPointKey, const Done<bool> &done)
{
    const std::weak_ptr<bool> alive = m_alive;
    m_server->makeDirectoryAsync(path, mountPointKey, [alive, done](const QRPC::Reply<bool> &reply) {
        if (!alive.expired() && *alive.lock())
            done(answerOf<bool>(reply, same<bool>));
    });
}

void IngestDirectoryClient::install()
{
    ServerDirectoryClient::installMaker([] { return std::make_unique<IngestDirectoryClient>(); });
}

} // namespace iingest
