#pragma once

#include "playback/cache/Layer.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QNetworkRequest>
#include <QPair>
#include <QString>
#include <QUrl>

#include <map>
#include <utility>

class HttpWrapper;
class WrappableHttpRequest;

namespace Cache {

// The bottom layer of every chain: it knows where each file lives while a device reads it,
// learns each file's size from the server (HEAD, "Content-Length") and fetches single blocks
// with one "Range" per request. It keeps no block data. Requests go through one blocking client
// per host and port, each with its own network thread, and several may be in flight at once.
//
// The size query also learns the file's validator (a strong "ETag", else "Last-Modified"), and
// blocks are named by its version: each block request carries it in "If-Range", so that a file
// replaced on the server answers with the whole new file instead of a range of it. A block of a
// version other than the one last learned, or a reply of another version, is refused, and the
// file's size and validator are asked again at the next query.
//
// A block is taken only when the reply holds exactly its bytes: a 206 whose "Content-Range"
// names the block's first and last byte, or a 200 of the same version (a server that ignores
// ranges) that holds the whole file, from which the block is cut. Anything else is a failed
// block: nothing is cached for it and the next request asks the server again.
class HttpLayer : public Layer
{
public:
    // What a reply to a block request gave.
    struct BlockReply
    {
        QByteArray bytes; // the block; empty when the reply is refused
        qint64 totalSize = -1; // the file's size the reply told, -1 when it told none
        QString problem; // why it was refused
    };

    // A time-out of 0 or less waits for replies without limit.
    HttpLayer(int blockSize, int timeoutMs);
    ~HttpLayer() override;

    qint64 internalFileSize(const QUuid &fileId) override;
    QByteArray internalGetBlock(const FileBlock &block) override;
    void insertBlock(const FileBlock &block, const QByteArray &bytes) override;

    // Registers a location; every registration is ended by one removeFileLocation. A new
    // registration asks the server for the size again.
    void addFileLocation(const QUuid &fileId, const QUrl &url);
    void removeFileLocation(const QUuid &fileId);
    // Whether the server now gives a size other than the one learned last (false when none was).
    bool fileSizeHasChanged(const QUuid &fileId);
    // Asks the server for the size, and the validator when one is given; -1 on any failure.
    // Called with the location lock held.
    qint64 fetchSize(const QUuid &fileId, QByteArray *validator = nullptr);
    // The validator of the registered file, asking the server when its size is not known yet;
    // empty when the server gives none, or when the file is not registered or cannot be sized.
    QByteArray fileValidator(const QUuid &fileId);
    // Asks the server for the registered file's size and validator now and keeps them; false
    // when the server cannot be asked or the file is not registered.
    bool refreshValidator(const QUuid &fileId, QByteArray &validator);
    // The validator of a reply's headers: its "ETag" unless weak (those cannot ask for ranges),
    // else its "Last-Modified"; empty when it has neither.
    static QByteArray validatorOf(const QList<QPair<QByteArray, QByteArray>> &headers);
    // The registered location, or an invalid URL.
    QUrl urlForFile(const QUuid &fileId) const;
    HttpWrapper *findOrCreateHttp(const QString &host, quint16 port);
    int timeout() const { return m_timeout; }
    // The host and port of each client made so far.
    QList<QPair<QString, quint16>> clientAddresses() const;

    // The port a URL is asked on: its own, else its scheme's default.
    static quint16 portOf(const QUrl &url);
    // Judges a 200 or 206 reply to the request for length bytes from start.
    static BlockReply readBlockReply(
        int status, const QByteArray &contentRange, const QByteArray &body, qint64 start, int length);
    // A "Content-Range" value "bytes first-last/total" ("*" for an unknown total: -1); false
    // for any other form.
    static bool parseContentRange(const QByteArray &value, qint64 &first, qint64 &last, qint64 &total);

private:
    // The request for the URL with the layer's headers, and a "Range" when one is given.
    static QNetworkRequest networkRequest(const QUrl &url, const QByteArray &range = QByteArray());
    // Runs the request with the layer's time-out.
    void run(HttpWrapper *client, WrappableHttpRequest &request) const;

    mutable QMutex m_locationMutex;
    QMap<QUuid, int> m_locationCounts;
    QMap<QUuid, QUrl> m_urls;
    QMap<QUuid, qint64> m_sizes; // -1: registered, size not asked yet
    QMap<QUuid, qint64> m_knownSizes; // kept when the location goes
    QMap<QUuid, QByteArray> m_validators; // learned with the size
    mutable QMutex m_clientsMutex;
    std::map<std::pair<QString, quint16>, HttpWrapper *> m_clients;
    const int m_timeout;
};

} // namespace Cache
