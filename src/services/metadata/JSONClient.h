#pragma once

#include "services/client/JSONClient.h"

#include <QFlags>
#include <QUrlQuery>

namespace Util {
class JSONClientLastError;
}

namespace Metadata {

// What a delete of a clip, file or image removes; each bit is one query item.
enum DeleteOption {
    DeleteMetadata = 0x01,
    DeleteProxy = 0x02,
    DeleteOnline = 0x04,
    DeleteKebDisk = 0x08,
    DeleteKebTape = 0x10,
    DeleteArchive = 0x20,
    DeleteNearline = 0x40,
    DeleteAaf = 0x80
};
Q_DECLARE_FLAGS(DeleteOptions, DeleteOption)

// All eight items, "metadata" first and "aaf" last, each "true" or "false": never empty.
QUrlQuery buildDeleteQueryParameters(QFlags<DeleteOption> options);

// The REST client of the metadata service, the server of the asset database. Every request
// blocks the calling thread until its reply or the time-out and reports failure through its
// result and the calling thread's last error. The request forms shared by all requests live
// in RecordRequests.h.
class JSONClient : public Qorm::JSONClient
{
public:
    JSONClient();
    JSONClient(const QString &user, const QString &password);
    explicit JSONClient(const Credentials &credentials);
    JSONClient(const QHostAddress &address, const QString &user, const QString &password);
    JSONClient(const QHostAddress &address, const Credentials &credentials);
    ~JSONClient() override;

    // A DELETE with an empty body whose reply maps each deleted item to a map; the "error"
    // texts of the items, joined without separator, become the last error and give false.
    virtual bool deleteItem(const QString &path, Util::JSONClientLastError &lastError);

    // The content type of a data-stream reply: the data-stream type while allowed, else empty (JSON).
    QString dataStreamType() const;
};

} // namespace Metadata

Q_DECLARE_OPERATORS_FOR_FLAGS(Metadata::DeleteOptions)
