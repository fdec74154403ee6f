#include "LibraryLogging.h"
#include "records/assets/TimelineThumbnailData.h"
#include "services/messages/SystemMessage.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/RecordRequests.h"
#include "util/images/UtilImage.h"

#include <QElapsedTimer>
#include <QImage>

namespace Metadata {

QString thumbnailIdFromReply(const QByteArray &reply)
{
    const QVariant value = JSON::JSONToVariant(reply);
    if (value.type() == QVariant::String)
        return value.toString();
    if (value.type() == QVariant::Map)
        return value.toMap().value(QStringLiteral("thumbnail")).toString();
    return QString();
}

bool JSONClient::sendSystemMessage(const QString &key, const QVariant &value)
{
    return sendSystemMessage(SystemMessage(key, value));
}

bool JSONClient::sendSystemMessage(const SystemMessage &message)
{
    Util::JSONClientLastError scope(this);
    if (logging())
        qDebug().noquote() << "sendSystemMessage:" << message.key()
                           << JSON::valueForLog(message.key(), message.value());
    QVariantMap body {{QStringLiteral("key"), message.key()}, {QStringLiteral("value"), message.value()}};
    if (!message.origin().isEmpty())
        body.insert(QStringLiteral("origin"), message.origin());
    QElapsedTimer timer;
    timer.start();
    QByteArray reply;
    const bool sent = doPost(QStringLiteral("/send_message"), scope, JSON::VariantToJSON(body), reply);
    if (sent && timer.elapsed() > 20)
        qDebug() << "took:" << timer.elapsed() << "ms";
    return sent;
}

bool JSONClient::sendSystemMessage(const QList<SystemMessage> &messages)
{
    bool allSent = true;
    for (const SystemMessage &message : messages)
        allSent = sendSystemMessage(message) && allSent;
    return allSent;
}

QString JSONClient::postThumbnail(const QString &path, const QByteArray &data, const QString &contentType)
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    if (!doPost(path, scope, data, reply, contentType))
        return QString();
    const QString id = thumbnailIdFromReply(reply);
    if (id.isEmpty()) {
        // Stored or not, no picture can be named: the upload failed for the caller.
        qCWarning(lcLibrary) << "thumbnail id was empty!";
        qCWarning(lcLibrary) << "output:" << JSON::maskedForLog(reply);
        scope.set(QStringLiteral("Invalid reply"));
    }
    return id;
}

QString JSONClient::setThumbnailData(ThumbnailType type, int id, const QByteArray &data, const QString &contentType)
{
    const QString word = thumbnailTypeWord(type);
    if (logging())
        qDebug() << "setThumbnail:" << word << id << data.size();
    if (Requests::refusesId(*this, "setThumbnailData", id))
        return QString();
    return postThumbnail(QStringLiteral("/thumbnail/%1/%2").arg(word).arg(id), data, contentType);
}

QString JSONClient::setThumbnail(ThumbnailType type, int id, const QImage &image)
{
    return setThumbnailData(type, id, UtilImage::imageToByteArray(image), QStringLiteral("image/png"));
}

QString JSONClient::cloneThumbnailData(ThumbnailType type, int id)
{
    const QString word = thumbnailTypeWord(type);
    if (logging())
        qDebug() << "cloneThumbnail:" << word << id;
    if (Requests::refusesId(*this, "cloneThumbnailData", id))
        return QString();
    return postThumbnail(QStringLiteral("/thumbnail/%1/%2/clone").arg(word).arg(id), QByteArray(), QString());
}

bool JSONClient::removeThumbnail(ThumbnailType type, int id)
{
    Util::JSONClientLastError scope(this);
    const QString word = thumbnailTypeWord(type);
    if (logging())
        qDebug() << "removeThumbnail:" << word << id;
    if (id < 1) {
        scope.set(QStringLiteral("Attempted to delete non existing %1 thumbnail").arg(word));
        return false;
    }
    return doDelete(QStringLiteral("/thumbnail/%1/%2").arg(word).arg(id), scope);
}

bool JSONClient::createTimelineThumbnail(Qorm::TimelineThumbnailData &strip)
{
    Util::JSONClientLastError scope(this);
    return Requests::createWithRecordReply(*this, scope, QString(), QStringLiteral("/timeline_thumbnails"), strip, 0);
}

namespace {

// Ids travel as signed 32-bit numbers: a larger one is none.
bool isTimelineThumbnailId(unsigned int id)
{
    return int(id) >= 1;
}

} // namespace

Qorm::TimelineThumbnailData JSONClient::getTimelineThumbnail(unsigned int id)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API::getTimelineThumbnail"));
    if (!isTimelineThumbnailId(id))
        return Qorm::TimelineThumbnailData();
    return Requests::getOne<Qorm::TimelineThumbnailData>(
        *this, scope, QStringLiteral("/timeline_thumbnails/%1").arg(id), QString());
}

bool JSONClient::updateTimelineThumbnail(Qorm::TimelineThumbnailData &strip)
{
    Util::JSONClientLastError scope(this);
    // As the reads and deletes: the id as the signed number it travels as.
    if (!Requests::storedId(scope, "updateTimelineThumbnail", int(strip.getTimelineThumbnailId())))
        return false;
    return Requests::update(*this, scope, QStringLiteral("API::updateTimelineThumbnail:"),
        QStringLiteral("/timeline_thumbnails/%1").arg(strip.getTimelineThumbnailId()), strip);
}

bool JSONClient::deleteTimelineThumbnail(unsigned int id)
{
    Util::JSONClientLastError scope(this);
    if (!isTimelineThumbnailId(id)) {
        scope.set(QStringLiteral("Attempted to delete timeline thumbnail with invalid id"));
        return false;
    }
    return doDelete(QStringLiteral("/timeline_thumbnails/%1").arg(id), scope);
}

bool JSONClient::deleteTimelineThumbnail(const Qorm::TimelineThumbnailData &strip)
{
    return deleteTimelineThumbnail(strip.getTimelineThumbnailId());
}

} // namespace Metadata
