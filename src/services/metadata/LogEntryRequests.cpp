#include "LibraryLogging.h"
#include "records/assets/CaptureData.h"
#include "records/assets/ClipData.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/RecordRequests.h"
#include "util/uuid/Uuid.h"

#include <QImage>

namespace Metadata {

namespace {

QString trueFalse(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

Qorm::LogEntryData JSONClient::getLogEntry(const int &id, bool custom)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API:getLogEntry:"), id);
    if (!Requests::storedId(scope, "getLogEntry", id))
        return Qorm::LogEntryData();
    return Requests::getOne<Qorm::LogEntryData>(
        *this, scope, QStringLiteral("/log_entries/%1?custom=%2").arg(id).arg(trueFalse(custom)), QString());
}

Qorm::LogEntryData JSONClient::getLogEntry(const QUuid &uuid, bool custom)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API:getLogEntry:"), uuid.toString());
    if (!Requests::storedUuid(scope, "getLogEntry", uuid))
        return Qorm::LogEntryData();
    return Requests::getOne<Qorm::LogEntryData>(*this, scope,
        QStringLiteral("/log_entries/%1?custom=%2").arg(uuidToStrippedString(uuid), trueFalse(custom)), QString());
}

QList<Qorm::LogEntryData> JSONClient::getLogEntriesFor(
    const char *label, const char *idKey, int id, QFlags<Qorm::LogEntrySource> sources)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QString::fromLatin1(label), id);
    if (id < 1)
        return {};
    QString path = QStringLiteral("/log_entries?%1=%2").arg(QLatin1String(idKey)).arg(id);
    if (sources)
        path += QStringLiteral("&source=") + Requests::sourceNames(sources);
    return Requests::getList<Qorm::LogEntryData>(*this, scope, path, dataStreamType());
}

QList<Qorm::LogEntryData> JSONClient::getLogEntriesForCapture(int captureId, QFlags<Qorm::LogEntrySource> sources)
{
    return getLogEntriesFor("API:getLogEntriesForCapture:", "capture_id", captureId, sources);
}

QList<Qorm::LogEntryData> JSONClient::getLogEntriesForCapture(
    const Qorm::CaptureData &capture, QFlags<Qorm::LogEntrySource> sources)
{
    return getLogEntriesForCapture(capture.captureID(), sources);
}

QList<Qorm::LogEntryData> JSONClient::getLogEntriesForClip(int clipId, QFlags<Qorm::LogEntrySource> sources)
{
    return getLogEntriesFor("API:getLogEntriesForClip:", "clip_id", clipId, sources);
}

QList<Qorm::LogEntryData> JSONClient::getLogEntriesForClip(
    const Qorm::ClipData &clip, QFlags<Qorm::LogEntrySource> sources)
{
    return getLogEntriesForClip(clip.clipID(), sources);
}

bool JSONClient::createLogEntry(Qorm::LogEntryData &entry)
{
    return createLogEntry(entry, StoredCopy::ReadBack);
}

bool JSONClient::createLogEntry(Qorm::LogEntryData &entry, StoredCopy copy)
{
    const bool withPicture = entry.isDirty(Qorm::LogEntryFieldThumbnail);
    const QImage picture = entry.thumbnail();
    if (withPicture)
        entry.setThumbnailID(Qorm::PendingThumbnailID);
    bool uploadFailed = false;
    QString uploaded;
    int createdId = -1;
    const bool created = Requests::create<Qorm::LogEntryData>(
        *this, QStringLiteral("API::createLogEntry:"), QStringLiteral("/log_entries"), entry,
        [&](Qorm::LogEntryData &stored, int id) {
            stored.setDatabaseEntryID(id);
            createdId = id;
            if (!withPicture)
                return;
            uploaded = setThumbnail(ThumbnailLogEntry, id, picture);
            uploadFailed = uploaded.isEmpty();
            if (!uploadFailed)
                stored.setThumbnailID(uploaded);
        },
        [this, copy, &entry](int id) {
            if (copy == StoredCopy::ReadBack)
                return getLogEntry(id, true);
            // Every field went with the POST: the service holds them as sent.
            Qorm::LogEntryData sent = entry;
            sent.clearDirty();
            return sent;
        });
    if (!created) {
        entry.setThumbnailID(QString());
        return false;
    }
    if (copy == StoredCopy::AsSent) {
        // A failed upload leaves the thread's last error, which keeps the copy above out.
        entry.clearDirty();
        if (entry.thumbnailID() == Qorm::PendingThumbnailID)
            entry.setThumbnailID(QString());
    }
    // The record read back carries no picture, only its id: the one just uploaded stays with it,
    // so that it is not fetched again (nor, while the service still files it, missed). A
    // service that names no picture yet, or only the placeholder, gets the uploaded id.
    const QString told = entry.thumbnailID();
    if (!uploaded.isEmpty() && entry.databaseEntryID() == createdId
        && (told.isEmpty() || told == Qorm::PendingThumbnailID || told == uploaded)) {
        entry.setThumbnailID(uploaded);
        entry.setThumbnail(picture);
        entry.clearDirty(Qorm::LogEntryFieldThumbnail);
    }
    // The picture was not stored: the entry keeps it marked, so the next update uploads it.
    if (uploadFailed) {
        entry.setThumbnail(picture);
        entry.markThumbnailDirty();
    }
    return true;
}

int JSONClient::createLogEntry_IDOnly(const Qorm::LogEntryData &entry)
{
    Util::JSONClientLastError scope(this);
    return Requests::createId(*this, scope, QStringLiteral("/log_entries"), entry);
}

bool JSONClient::updateLogEntry(Qorm::LogEntryData &entry)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API::updateLogEntry:"));
    if (!Requests::storedId(scope, "updateLogEntry", entry.databaseEntryID()))
        return false;
    bool uploadFailed = false;
    // A null picture is never uploaded: the mark then sends the thumbnail id alone.
    if (entry.isDirty(Qorm::LogEntryFieldThumbnail) && !entry.thumbnail().isNull()) {
        const QString thumbnail = setThumbnail(ThumbnailLogEntry, entry.databaseEntryID(), entry.thumbnail());
        uploadFailed = thumbnail.isEmpty();
        if (!uploadFailed)
            entry.setThumbnailID(thumbnail);
    }
    const QString path = QStringLiteral("/log_entries/%1").arg(entry.databaseEntryID());
    const QString current = entry.thumbnailID();
    // Without a stored picture the old thumbnail id stays on the service: the mark is kept
    // out of this PUT and stays set for the next update.
    if (uploadFailed)
        entry.clearDirty(Qorm::LogEntryFieldThumbnail);
    const bool pending
        = !uploadFailed && entry.isDirty(Qorm::LogEntryFieldThumbnail) && entry.isDirty(Qorm::LogEntryFieldInTime);
    if (pending)
        entry.setThumbnailID(Qorm::PendingThumbnailID);
    const QByteArray body = Requests::body(entry, 1);
    if (pending)
        entry.setThumbnailID(current);
    QByteArray reply;
    const bool sent = doPut(path, scope, body, reply, QString());
    if (sent)
        entry.clearDirty();
    if (uploadFailed)
        entry.markThumbnailDirty();
    return sent;
}

bool JSONClient::deleteLogEntry(const int &id)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "deleteLogEntry", id))
        return false;
    return Requests::remove(
        *this, scope, QStringLiteral("API::deleteLogEntry:"), QStringLiteral("/log_entries/%1").arg(id));
}

bool JSONClient::deleteLogEntry(const QUuid &uuid)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedUuid(scope, "deleteLogEntry", uuid))
        return false;
    return Requests::remove(*this, scope, QStringLiteral("API::deleteLogEntry:"),
        QStringLiteral("/log_entries/%1").arg(uuidToStrippedString(uuid)));
}

bool JSONClient::deleteLogEntry(const Qorm::LogEntryData &entry)
{
    return deleteLogEntry(entry.databaseEntryID());
}

namespace {

QString captureLogEntriesPath(const QString &capture, QFlags<Qorm::LogEntrySource> sources)
{
    return QStringLiteral("/captures/%1/log_entries").arg(capture) + Requests::sourceQuery(sources);
}

} // namespace

bool JSONClient::deleteLogEntriesForCapture(const int &captureId, QFlags<Qorm::LogEntrySource> sources)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "deleteLogEntriesForCapture", captureId))
        return false;
    return Requests::remove(*this, scope, QStringLiteral("API::deleteLogEntriesForCapture:"),
        captureLogEntriesPath(QString::number(captureId), sources));
}

bool JSONClient::deleteLogEntriesForCapture(const QUuid &captureUuid, QFlags<Qorm::LogEntrySource> sources)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedUuid(scope, "deleteLogEntriesForCapture", captureUuid))
        return false;
    return Requests::remove(*this, scope, QStringLiteral("API::deleteLogEntriesForCapture:"),
        captureLogEntriesPath(uuidToStrippedString(captureUuid), sources));
}

} // namespace Metadata
