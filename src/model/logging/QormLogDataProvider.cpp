#include "QormLogDataProvider.h"

#include "database/core/Connection.h"
#include "records/projects/SequenceMarkerData.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/QormAPI.h"

namespace Logging {

namespace {

const int HttpNotFound = 404;

LogListEntry *newEntry(const Qorm::LogEntryData &record)
{
    auto *entry = new LogListEntry(record);
    entry->clearDirty();
    return entry;
}

} // namespace

QormLogDataProvider::QormLogDataProvider()
    : LogDataProviderInterface(nullptr)
{
}

void QormLogDataProvider::init(const Media::FrameRate &frameRate)
{
    // A failure to open shows on the first statement that needs the connection.
    for (const QString &name : {QStringLiteral("velmorant"), QStringLiteral("qorm_custom")}) {
        Database::Connection *connection = Database::Connection::instance(name);
        if (!connection->connected())
            connection->open();
    }
    QMutexLocker lock(&m_mutex);
    m_frameRate = frameRate;
}

Media::FrameRate QormLogDataProvider::frameRate() const
{
    QMutexLocker lock(&m_mutex);
    return m_frameRate;
}

void QormLogDataProvider::setCustomColumns(const QList<CustomModelField> &columns)
{
    m_customColumns = columns;
}

QList<LogListEntry *> QormLogDataProvider::getEntries(Qorm::Sequence::SequenceType type, int id, const QString &) const
{
    // A read that fails is read again by the model with its flush, not after the client's waits.
    const Util::JSONClient::SingleAttempts once;
    QList<LogListEntry *> entries;
    if (type == Qorm::Sequence::SEQUENCE_DATABASE) {
        const QList<Qorm::SequenceMarkerData> markers = QormAPI::getSequenceMarkers(id);
        for (const Qorm::SequenceMarkerData &marker : markers)
            entries.append(newEntry(marker));
    } else {
        const QList<Qorm::LogEntryData> records = QormAPI::getLogEntriesForCapture(id);
        for (const Qorm::LogEntryData &record : records)
            entries.append(newEntry(record));
    }
    return entries;
}

bool QormLogDataProvider::lastReadFailed() const
{
    return QormAPI::lastRequestFailed();
}

LogListEntry *QormLogDataProvider::getEntry(Qorm::Sequence::SequenceType type, int databaseID, bool custom) const
{
    if (type == Qorm::Sequence::SEQUENCE_DATABASE) {
        const Qorm::SequenceMarkerData marker = QormAPI::getSequenceMarker(databaseID);
        return marker.isValid() ? newEntry(marker) : nullptr;
    }
    const Qorm::LogEntryData record = QormAPI::getLogEntry(databaseID, custom);
    return record.isValid() ? newEntry(record) : nullptr;
}

bool QormLogDataProvider::canAddEntry(const LogListEntry &) const
{
    return true;
}

void QormLogDataProvider::addEntry(LogListEntry &entry)
{
    const Util::JSONClient::SingleAttempts once;
    for (int captureID : entry.captureIDs()) {
        Qorm::LogEntryData &record = entry.data(captureID);
        // A record stored by an earlier flush stays as it is: only the captures whose create
        // failed are tried again, so no capture gets a second stored entry.
        if (record.databaseEntryID() != -1)
            continue;
        // The record as sent is the one stored: no read-back.
        QormAPI::client()->createLogEntry(record, Metadata::JSONClient::StoredCopy::AsSent);
        if (record.databaseEntryID() == -1)
            return;
    }
}

bool QormLogDataProvider::findStored(LogListEntry &entry)
{
    const Util::JSONClient::SingleAttempts once;
    for (int captureID : entry.captureIDs()) {
        const Qorm::LogEntryData &reading = static_cast<const LogListEntry &>(entry).data(captureID);
        if (reading.databaseEntryID() != -1 || reading.uuid().isNull())
            continue;
        const Qorm::LogEntryData stored = QormAPI::client()->getLogEntry(reading.uuid(), false);
        if (stored.databaseEntryID() <= 0) {
            // Not there: it is created. Any other answer that names no record (a failure, or one
            // that cannot be read) says nothing of it: the look is tried again later.
            if (QormAPI::client()->getHttpStatusCode() == HttpNotFound)
                continue;
            return false;
        }
        Qorm::LogEntryData &record = entry.data(captureID);
        record.setDatabaseEntryID(stored.databaseEntryID());
        // Only what differs from the stored copy is still to send.
        record.flattenDirtyFields(stored);
        if (record.user() == stored.user())
            record.clearDirty(Qorm::LogEntryFieldUser);
        if (record.approved() == stored.approved())
            record.clearDirty(Qorm::LogEntryFieldApproved);
        // The picture reached the service with the record when it names one; otherwise it is
        // still to upload.
        const QString picture = stored.thumbnailID();
        if (!picture.isEmpty() && picture != Qorm::PendingThumbnailID) {
            record.setThumbnailID(picture);
            record.clearDirty(Qorm::LogEntryFieldThumbnail);
        } else if (!record.thumbnail().isNull()) {
            record.markThumbnailDirty();
        }
    }
    return true;
}

void QormLogDataProvider::updateEntry(LogListEntry &entry)
{
    const Util::JSONClient::SingleAttempts once;
    for (int captureID : entry.captureIDs())
        QormAPI::updateLogEntry(entry.data(captureID));
}

bool QormLogDataProvider::deleteEntry(const LogListEntry &entry)
{
    const Util::JSONClient::SingleAttempts once;
    bool gone = true;
    for (int captureID : entry.captureIDs()) {
        const Qorm::LogEntryData &record = entry.data(captureID);
        const int databaseID = record.databaseEntryID();
        if (databaseID == -1 && record.uuid().isNull())
            continue;
        const bool deleted
            = databaseID != -1 ? QormAPI::deleteLogEntry(databaseID) : QormAPI::client()->deleteLogEntry(record.uuid());
        if (!deleted && QormAPI::client()->getHttpStatusCode() != HttpNotFound)
            gone = false;
    }
    return gone;
}

bool QormLogDataProvider::lastFailureWasRefusal() const
{
    return QormAPI::lastFailureWasRefusal();
}

bool QormLogDataProvider::lastFailureWasOtherAnswer() const
{
    return QormAPI::lastFailureWasOtherAnswer();
}

QString QormLogDataProvider::lastFailureText() const
{
    return QormAPI::lastFailureText();
}

bool QormLogDataProvider::preferImmediateUpdates() const
{
    return false;
}

bool QormLogDataProvider::waitsOnService() const
{
    return true;
}

} // namespace Logging
