/*
 * Fetches resource files such as images and AAF over plain HTTP from a separate files service, and
 * moves AAF bytes to and from the metadata service itself. getThumbnailPixmap, getThumbnailImage
 * and getThumbnailData form a chain that ends in getResourceData, where the name check, host
 * lookup and transfer happen; getAafData ends there too. The two AAF writers share postAaf, while
 * getClipAafData and readAafData go through doGet and doGetWithData. Results are empty or null on
 * failure, and the reason, where one is recorded, goes into the JSONClientLastError scope.
 */
#include "LibraryLogging.h"
#include "records/aafimport/AafQormData.h"
#include "services/client/ServiceMonitorAccess.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/RecordRequests.h"
#include "services/metadata/ReplyReaders.h"
#include "util/http/SyncHttp.h"
#include "util/thread/Cancellation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>

#include <atomic>

namespace Metadata {

namespace {

const quint16 defaultFilesHttpPort = 12010;
// One value for the whole process; atomic, so setting the port on one thread while another starts
// a fetch is no data race.
std::atomic<quint16> filesPort {defaultFilesHttpPort};

// Fetches slower than this write their timing to the debug log.
const qint64 slowFetchMs = 20;

} // namespace

quint16 JSONClient::filesHttpPort()
{
    return filesPort;
}

void JSONClient::setFilesHttpPortForTesting(quint16 port)
{
    // Port 0 restores the default: setting 8080 and then 0 leaves 12010 in force.
    filesPort = port ? port : defaultFilesHttpPort;
}

QByteArray JSONClient::getResourceData(ResourceLocation::ResourceType type, const QString &name)
{
    Util::JSONClientLastError scope(this);
    // An empty name is an empty answer with no request and no error set here, unlike a malformed
    // name, which records one.
    if (name.isEmpty())
        return QByteArray();
    // Names come from records; one that could leave its folder never reaches a path.
    if (!ResourceLocation::isValidResourceName(name)) {
        qCWarning(lcLibrary) << "get resource: invalid resource name" << name;
        scope.set(QStringLiteral("invalid resource name '%1'").arg(name));
        return QByteArray();
    }
    const std::shared_ptr<ServiceMonitorAccess> monitor = ServiceMonitorAccess::installed();
    // A null address stands both for no installed monitor and for a host it does not know, so the
    // one check below covers the two.
    const QHostAddress host = monitor ? monitor->host(Qorm::FilesHttpService).address : QHostAddress();
    if (host.isNull()) {
        qCWarning(lcLibrary) << "no files http server could be found";
        scope.set(QStringLiteral("no files service could be found"));
        return QByteArray();
    }
    // Only the name is encoded, so slashes in the folder part stay separators, while "a#1.png"
    // goes out as "a%231.png".
    const QString path = QStringLiteral("/") + ResourceLocation::dirForFilename(type, name) + QStringLiteral("/")
        + Requests::pathSegment(name);
    const Thread::Cancellation::Asking asking(QCoreApplication::translate("Metadata::JSONClient", "the files service"));
    QElapsedTimer timer;
    timer.start();
    SyncHttp connection(host, Http::HTTP, filesHttpPort(), true);
    // A timeout of 30 is passed on as 30000.
    connection.setTimeout(timeout() * 1000);
    // The size limit follows the resource type and has to be set before syncGet for it to bound
    // this transfer.
    connection.setMaxReplyBytes(
        maxReplyBytes(type == ResourceLocation::ResourceTypeImages ? Util::ReplyKind::Image : Util::ReplyKind::File));
    QByteArray data;
    const bool fetched = connection.syncGet(path, data);
    // Timed before the result is looked at, so slow failures are logged too; 20 ms is not
    // reported, 21 ms is.
    if (timer.elapsed() > slowFetchMs)
        qCDebug(lcLibrary) << path << "took" << timer.elapsed() << "ms";
    if (fetched)
        return data;
    qCWarning(lcLibrary) << "get resource:" << path << "failed" << connection.errorString();
    // Error text, status code and timeout flag are copied out here because the connection ends
    // with this method. Bytes that did arrive in data are not handed on.
    scope.set(QStringLiteral("get resource failed '%1'").arg(makeUrl(path)), connection.errorString(),
        connection.statusCode(), connection.timedOut(), QByteArray());
    return QByteArray();
}

QByteArray JSONClient::getThumbnailData(const QString &name)
{
    if (logging())
        qDebug() << "getThumbnail:" << name;
    return getResourceData(ResourceLocation::ResourceTypeImages, name);
}

QImage JSONClient::getThumbnailImage(const QString &name, const QSize &fitWithin)
{
    Util::JSONClientLastError scope(this);
    const QByteArray data = getThumbnailData(name);
    // Empty bytes alone are no sign of failure, since an empty name gives them as well; the last
    // error decides.
    if (didError())
        return QImage();
    return Requests::pictureFromReply(data, scope, QStringLiteral("the files service"), fitWithin);
}

QPixmap JSONClient::getThumbnailPixmap(const QString &name)
{
    // Qt ties pixmaps to the GUI thread, so work on other threads should take getThumbnailImage. A
    // null image gives a null pixmap.
    return QPixmap::fromImage(getThumbnailImage(name));
}

QString JSONClient::postAaf(const QString &path, const QByteArray &data)
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    if (!doPost(path, scope, data, reply, QStringLiteral("application/octet-stream")))
        return QString();
    // toString turns a numeric id such as 42 into "42"; an object or null gives an empty text and
    // so ends as an invalid reply.
    const QString id = JSON::JSONToVariant(reply).toString();
    if (id.isEmpty()) {
        qCWarning(lcLibrary) << "aaf id was empty!";
        scope.set(QStringLiteral("Invalid reply"));
    }
    return id;
}

QString JSONClient::setClipAafData(int clipId, const QByteArray &data)
{
    if (logging())
        qDebug() << "API::setClipAafData:" << clipId << data.size();
    if (Requests::refusesId(*this, "setClipAafData", clipId))
        return QString();
    return postAaf(QStringLiteral("/clips/%1/aaf").arg(clipId), data);
}

QByteArray JSONClient::getClipAafData(int clipId)
{
    Util::JSONClientLastError scope(this);
    // The reply is raw AAF bytes and not JSON, so the scope is told its kind before doGet runs.
    scope.setReplyKind(Util::ReplyKind::File);
    Requests::logLabel(*this, QStringLiteral("API::getClipAafData:"));
    if (clipId <= 0)
        return QByteArray();
    QByteArray reply;
    if (!doGet(QStringLiteral("/clips/%1/aaf").arg(clipId), scope, reply))
        return QByteArray();
    return reply;
}

QString JSONClient::setAafData(int id, const QByteArray &data)
{
    if (logging())
        qDebug() << "setAafData:" << id << data.size();
    if (Requests::refusesId(*this, "setAafData", id))
        return QString();
    return postAaf(QStringLiteral("/aaf/%1").arg(id), data);
}

QByteArray JSONClient::getAafData(const QString &name)
{
    if (logging())
        qDebug() << "getAafData:" << name;
    return getResourceData(ResourceLocation::ResourceTypeAAF, name);
}

AafImport::AafQormData *JSONClient::readAafData(const QByteArray &data)
{
    Util::JSONClientLastError scope(this);
    if (logging())
        qDebug() << "readAafData:" << data.size();
    QByteArray reply;
    if (!doGetWithData(QStringLiteral("/aaf/"), scope, data, reply)) {
        qCWarning(lcLibrary) << "Failed to read aaf data";
        return nullptr;
    }
    const QVariant value = JSON::JSONToVariant(reply);
    if (!Requests::recordReply(reply, value, scope, "a reading of an AAF file")) {
        qCWarning(lcLibrary) << "Failed to read aaf data";
        return nullptr;
    }
    // Allocated only after both checks, so the early returns have nothing to free. The object is
    // kept nowhere here and passes to the caller.
    auto *reading = new AafImport::AafQormData;
    reading->fromJSON(value.toMap());
    return reading;
}

} // namespace Metadata
