/*
 * Creates, finds, updates and deletes shared resources, and creates placeholder clips. Both create
 * forms go through createResource, and the lookups by name and by type through
 * getSharedResourceByTypeOrName. Creating a resource, and updating one with raw data, read the
 * service's stored record back into the object the caller passed, so that object changes during
 * the call. Placeholder clips return only an id and no record.
 */
#include "LibraryLogging.h"
#include "records/assets/PlaceholderData.h"
#include "records/assets/SharedResourceData.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/RecordRequests.h"
#include "services/metadata/ReplyReaders.h"

namespace Metadata {

namespace {

const QString placeholdersPath = QStringLiteral("/clips/placeholders");
const QString lookupLabel = QStringLiteral("API::getSharedResourceByTypeOrName");
const QString updateLabel = QStringLiteral("API::updateSharedResource:");
const QString deleteLabel = QStringLiteral("API::deleteSharedResource:");

// Path of a single resource, /shared_resources/9 for id 9; the update with raw data adds /data to
// it.
QString resourcePath(int id)
{
    return QStringLiteral("/shared_resources/%1").arg(id);
}

// The stored record in the reply is read over the caller's (its marks kept). Only a reply that
// reads as a resource with an id above 0 counts as created; any other leaves the caller's record.
bool createResource(JSONClient &client, const QString &path, const QByteArray &body, Qorm::SharedResourceData &resource)
{
    // Opened here and not in the two callers, so that one scope covers both the post and the
    // reading of its reply.
    Util::JSONClientLastError scope(&client);
    QByteArray reply;
    if (!client.doPost(path, scope, body, reply))
        return false;
    return Requests::takeStoredRecord(scope, reply, resource, resource);
}

} // namespace

int JSONClient::createPlaceholderClip(const Qorm::PlaceholderData &placeholder)
{
    Util::JSONClientLastError scope(this);
    return Requests::createId(*this, scope, placeholdersPath, placeholder);
}

// Takes a ready JSON value in place of a record and sends it unexamined. -1 means that the post
// failed; otherwise the result is what newIdFromReply makes of the reply.
int JSONClient::createPlaceholderClip_JSON(const QVariant &placeholder)
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    if (!doPost(placeholdersPath, scope, JSON::VariantToJSON(placeholder), reply))
        return -1;
    return Requests::newIdFromReply(scope, reply);
}

bool JSONClient::createSharedResource(Qorm::SharedResourceData &resource)
{
    // The body is built before createResource starts, so it holds the caller's values even though
    // the reply is later read over the same object.
    return createResource(*this, QStringLiteral("/shared_resources"), Requests::body(resource, 0), resource);
}

bool JSONClient::createSharedResource(Qorm::SharedResourceData &resource, const QByteArray &data)
{
    // Only data is sent. The fields of resource play no part in the request; the object is there
    // to receive the stored record.
    return createResource(*this, QStringLiteral("/shared_resources/data"), data, resource);
}

QList<Qorm::SharedResourceData> JSONClient::getSharedResourceByName(const QString &name)
{
    return getSharedResourceByTypeOrName(QStringLiteral("by-name"), name);
}

QList<Qorm::SharedResourceData> JSONClient::getSharedResourceByType(const QString &type)
{
    return getSharedResourceByTypeOrName(QStringLiteral("by-type"), type);
}

QList<Qorm::SharedResourceData> JSONClient::getSharedResourceByTypeOrName(const QString &by, const QString &value)
{
    Util::JSONClientLastError scope(this);
    if (logging())
        qDebug().noquote() << lookupLabel << by << value;
    QString key;
    // by is matched against two fixed words and never enters the path itself. "by-type" with the
    // value "a/b" asks for /shared_resources?type=a%2Fb. Any other word gives an empty list and a
    // warning, with no request and no error set here.
    if (by == QLatin1String("by-type")) {
        key = QStringLiteral("type");
    } else if (by == QLatin1String("by-name")) {
        key = QStringLiteral("name");
    } else {
        qCWarning(lcLibrary) << "JSONClient::getSharedResourceByTypeOrName unrecognised 'by' value:" << by;
        return {};
    }
    // The service answers one match as the record itself: a list of one.
    return Requests::getListOrOne<Qorm::SharedResourceData>(
        *this, scope, QStringLiteral("/shared_resources?%1=%2").arg(key, Requests::pathSegment(value)));
}

Qorm::SharedResourceData JSONClient::getSharedResource(int id)
{
    Util::JSONClientLastError scope(this);
    Qorm::SharedResourceData resource;
    // The default record is returned without a request, and no error is set here.
    if (id <= 0)
        return resource;
    QByteArray reply;
    if (!doGet(resourcePath(id), scope, reply))
        return resource;
    const QVariant value = JSON::JSONToVariant(reply);
    // Checked before fromJSON, so a reply that is no record leaves the result in its default
    // state.
    if (!Requests::recordReply(reply, value, scope, Requests::RecordWords<Qorm::SharedResourceData>::one))
        return resource;
    resource.fromJSON(value);
    // The record now equals what the service holds. Marks left over from reading would make a
    // later update see changes that nobody made.
    resource.clearDirty();
    return resource;
}

bool JSONClient::updateSharedResource(Qorm::SharedResourceData &resource)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "updateSharedResource", resource.databaseID()))
        return false;
    return Requests::update(*this, scope, updateLabel, resourcePath(resource.databaseID()), resource);
}

bool JSONClient::updateSharedResource(Qorm::SharedResourceData &resource, const QByteArray &data)
{
    Util::JSONClientLastError scope(this);
    // Logged here because doPut takes no label; the overload without data passes the label to
    // update instead.
    Requests::logLabel(*this, updateLabel);
    if (!Requests::storedId(scope, "updateSharedResource", resource.databaseID()))
        return false;
    QByteArray reply;
    // Sends the bytes alone to the resource's data path. Changes in the record's own fields are
    // not part of this request.
    if (!doPut(resourcePath(resource.databaseID()) + QStringLiteral("/data"), scope, data, reply, QString()))
        return false;
    // Only a stored record is read back: any other reply would take the record's id away.
    const QVariant stored = JSON::JSONToVariant(reply);
    // Any other kind of reply still counts as success, since the PUT went through, and the record
    // keeps its present values.
    if (stored.type() == QVariant::Map)
        resource.fromJSON(stored);
    // Cleared whether or not a record came back, so after true the caller's object carries no
    // marks.
    resource.clearDirty();
    return true;
}

bool JSONClient::deleteSharedResource(Qorm::SharedResourceData &resource)
{
    // Only the id is used, and the caller's object keeps it after the delete.
    return deleteSharedResource(resource.databaseID());
}

bool JSONClient::deleteSharedResource(const int &id)
{
    Util::JSONClientLastError scope(this);
    // The check comes before the path is built, so a refused id sends nothing.
    if (!Requests::storedId(scope, "deleteSharedResource", id))
        return false;
    return Requests::remove(*this, scope, deleteLabel, resourcePath(id));
}

} // namespace Metadata
