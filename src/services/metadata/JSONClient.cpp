/*
 * Holds the parts of the metadata client that its requests share: the constructors, which bind the
 * base client to the metadata service, the delete-option query, the common DELETE and the choice
 * of reply format. A delete passes two tests, the request itself and then the errors its reply may
 * list per item.
 */
#include "services/metadata/JSONClient.h"
#include "LibraryLogging.h"
#include "util/json/JSON.h"
#include "util/json/VariantBody.h"
#include "util/rest/JSONClientLastError.h"

namespace Metadata {

// Options that are not set are sent as "false" and not left out. DeleteProxy | DeleteAaf gives
// proxy=true and aaf=true, and "false" for the other six.
QUrlQuery buildDeleteQueryParameters(QFlags<DeleteOption> options)
{
    static const struct
    {
        DeleteOption bit;
        const char *item;
    } items[]
        = {{DeleteMetadata, "metadata"}, {DeleteProxy, "proxy"}, {DeleteOnline, "online"}, {DeleteKebDisk, "keb_disk"},
            {DeleteKebTape, "keb_tape"}, {DeleteArchive, "archive"}, {DeleteNearline, "nearline"}, {DeleteAaf, "aaf"}};
    QUrlQuery query;
    for (const auto &entry : items)
        query.addQueryItem(QString::fromLatin1(entry.item),
            options.testFlag(entry.bit) ? QStringLiteral("true") : QStringLiteral("false"));
    return query;
}

JSONClient::JSONClient()
    : Qorm::JSONClient(Qorm::MetadataService, Credentials())
{
}

JSONClient::JSONClient(const QString &user, const QString &password)
    : Qorm::JSONClient(Qorm::MetadataService, Credentials(user, password))
{
}

JSONClient::JSONClient(const Credentials &credentials)
    : Qorm::JSONClient(Qorm::MetadataService, credentials)
{
}

JSONClient::JSONClient(const QHostAddress &address, const QString &user, const QString &password)
    : Qorm::JSONClient(Qorm::MetadataService, address, Credentials(user, password))
{
}

JSONClient::JSONClient(const QHostAddress &address, const Credentials &credentials)
    : Qorm::JSONClient(Qorm::MetadataService, address, credentials)
{
}

JSONClient::~JSONClient() = default;

bool JSONClient::deleteItem(const QString &path, Util::JSONClientLastError &lastError)
{
    QByteArray reply;
    if (!doDeleteWithData(path, lastError, QByteArray(), reply, QString()))
        return false;
    // A DELETE can go through while single items fail, so the reply decides the result.
    const QString errors = deleteErrorsFromReply(reply);
    if (errors.isEmpty())
        return true;
    lastError.set(errors);
    return false;
}

QString deleteErrorsFromReply(const QByteArray &reply)
{
    QString errors;
    const QVariantMap items = JSON::JSONToVariant(reply).toMap();
    // A QVariantMap runs in key order, so the joined texts follow the sorted item keys and not the
    // order in the reply.
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        const QVariantMap item = it.value().toMap();
        if (item.contains(QStringLiteral("error")))
            errors += item.value(QStringLiteral("error")).toString();
    }
    return errors;
}

QString JSONClient::dataStreamType() const
{
    return allowQVariant() ? QString::fromLatin1(Util::QVariantContentType) : QString();
}

} // namespace Metadata
