/*
 * Creates, reads and deletes still-image records through the service's /images resource, where an
 * image is addressed by its id or its UUID in the same path position. The typed getImage overloads
 * wrap their key in a QVariant and meet in one method that validates it. The deletes check their
 * key first and then meet in deleteImageAt, differing only in the query they append.
 */
#include "records/assets/ImageEssenceData.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/RecordRequests.h"
#include "services/metadata/ReplyReaders.h"
#include "util/uuid/Uuid.h"

namespace Metadata {

bool JSONClient::createImage(Qorm::ImageEssenceData &image)
{
    Util::JSONClientLastError scope(this);
    if (logging())
        qDebug() << "API::createImage:" << image;
    QByteArray reply;
    if (!doPost(QStringLiteral("/images"), scope, Requests::body(image, 0), reply))
        return false;
    if (logging())
        qDebug() << "output:" << JSON::maskedForLog(reply);
    // Only an id the reply gives counts as created: the one the record held before is no proof.
    Qorm::ImageEssenceData stored = image;
    // With the old id wiped, a reply without an id leaves the copy invalid. A record that came in
    // with id 7 would otherwise pass the check below on that 7.
    stored.setEssenceID(-1);
    stored.fromJSON(JSON::JSONToVariant(reply));
    if (!stored.isValid()) {
        scope.set(QStringLiteral("Invalid id in reply"));
        return false;
    }
    // The caller's record is replaced only here, so both failure returns leave it untouched.
    image = stored;
    return true;
}

Qorm::ImageEssenceData JSONClient::getImage(const QVariant &key)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API::getImage"));
    QString name;
    // The stored type must match exactly: a number held as text is tried as a UUID, and a 64-bit
    // integer falls through to the empty result.
    if (key.type() == QVariant::Int) {
        if (key.toInt() <= 0)
            return Qorm::ImageEssenceData();
        name = QString::number(key.toInt());
    } else if (key.type() == QVariant::String) {
        // Text that is no UUID parses to the null UUID and is turned away. Writing the parsed
        // value out again gives the path one spelling, whatever form the caller used.
        const QUuid uuid(key.toString());
        if (uuid.isNull())
            return Qorm::ImageEssenceData();
        name = uuidToStrippedString(uuid);
    } else {
        return Qorm::ImageEssenceData();
    }
    return Requests::getOne<Qorm::ImageEssenceData>(*this, scope, QStringLiteral("/images/") + name, dataStreamType());
}

Qorm::ImageEssenceData JSONClient::getImage(int id)
{
    return getImage(QVariant(id));
}

Qorm::ImageEssenceData JSONClient::getImage(const QUuid &uuid)
{
    return getImage(QVariant(uuidToStrippedString(uuid)));
}

// Does not check the key: callers pass only an id or UUID that has already got past refusesId or
// refusesUuid.
bool JSONClient::deleteImageAt(const QString &key, const QString &query)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API::deleteImage:"), key);
    return deleteItem(QStringLiteral("/images/") + key + query, scope);
}

bool JSONClient::deleteImage(int id, bool all)
{
    if (Requests::refusesId(*this, "deleteImage", id))
        return false;
    return deleteImageAt(QString::number(id), Requests::allSuffix(all));
}

bool JSONClient::deleteImage(const QUuid &uuid, bool all)
{
    if (Requests::refusesUuid(*this, "deleteImage", uuid))
        return false;
    return deleteImageAt(uuidToStrippedString(uuid), Requests::allSuffix(all));
}

// Deletes by the record's integer id alone, so a record that has only a UUID is refused.
bool JSONClient::deleteImage(const Qorm::ImageEssenceData &image, bool all)
{
    return deleteImage(image.imageID(), all);
}

bool JSONClient::deleteImage(int id, QFlags<DeleteOption> options)
{
    if (Requests::refusesId(*this, "deleteImage", id))
        return false;
    return deleteImageAt(QString::number(id), Requests::querySuffix(buildDeleteQueryParameters(options)));
}

bool JSONClient::deleteImage(const QUuid &uuid, QFlags<DeleteOption> options)
{
    if (Requests::refusesUuid(*this, "deleteImage", uuid))
        return false;
    return deleteImageAt(uuidToStrippedString(uuid), Requests::querySuffix(buildDeleteQueryParameters(options)));
}

bool JSONClient::deleteImage(const Qorm::ImageEssenceData &image, QFlags<DeleteOption> options)
{
    return deleteImage(image.imageID(), options);
}

} // namespace Metadata
