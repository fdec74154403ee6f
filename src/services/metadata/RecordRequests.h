#pragma once

#include "records/base/SystemData.h"
#include "services/client/StoredRecord.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/RecordWords.h"
#include "services/metadata/ThumbnailType.h"
#include "util/json/JSON.h"
#include "util/json/VariantBody.h"
#include "util/rest/JSONClientLastError.h"
#include "util/rest/ReplyShape.h"

#include <QDebug>
#include <QImage>
#include <QList>
#include <QString>
#include <QUuid>
#include <QVariant>

#include <functional>

// The shapes every metadata request is built from, generic over the record class (a
// Qorm::SystemData with toJSON(int), fromJSON(QVariant), clearDirty() and isValid()). A
// request opens its last-error scope, forms its path and calls one of these; the verbs of
// Util::JSONClient do everything below the path.
namespace Metadata::Requests {

// Labels go to the default category, and only while the client's request logging is on.
inline void logLabel(const Util::JSONClient &client, const QString &label)
{
    if (client.logging() && !label.isEmpty())
        qDebug().noquote() << label;
}

template<typename Argument>
void logLabel(const Util::JSONClient &client, const QString &label, const Argument &argument)
{
    if (client.logging() && !label.isEmpty())
        qDebug().noquote() << label << argument;
}

// A record's body: every field (flags 0) or the changed ones (flags 1).
template<class Record>
QByteArray body(const Record &record, int flags)
{
    return JSON::VariantToJSON(record.toJSON(flags));
}

// Whether the id can name a stored record. An id of 0 or less names none: the request is refused
// before anything is sent, with the call and the id as the last error.
inline bool storedId(Util::JSONClientLastError &scope, const char *call, qint64 id)
{
    if (id > 0)
        return true;
    scope.set(QStringLiteral("%1: invalid id %2").arg(QLatin1String(call)).arg(id));
    return false;
}

// The same check for a UUID: the null UUID names no stored record.
inline bool storedUuid(Util::JSONClientLastError &scope, const char *call, const QUuid &uuid)
{
    if (!uuid.isNull())
        return true;
    scope.set(QStringLiteral("%1: invalid uuid").arg(QLatin1String(call)));
    return false;
}

// The same check for a request whose own scope opens later: in a scope of its own, so that a
// refusal is the last error. True when the id names no stored record.
inline bool refusesId(Util::JSONClient &client, const char *call, qint64 id)
{
    Util::JSONClientLastError scope(&client);
    return !storedId(scope, call, id);
}

inline bool refusesUuid(Util::JSONClient &client, const char *call, const QUuid &uuid)
{
    Util::JSONClientLastError scope(&client);
    return !storedUuid(scope, call, uuid);
}

// Whether a decoded reply is an error object in place of what was asked: an object whose
// "error" holds an object, or that holds nothing but a non-null "error".
inline bool isErrorObject(const QVariant &value)
{
    return Util::isErrorObject(value);
}

// The failure of a read whose reply (status 200) is not what it asked for: a failed read whose
// words say what came and what was asked ("the metadata service answered with a web page titled
// "Sign in", not a list of log entries"). error, when given, is the last error callers compare
// ("Invalid reply"); the words are then the details people are shown.
inline void answeredOtherwise(Util::JSONClientLastError &scope, const QByteArray &reply, const QVariant &value,
    const QString &what, const QString &error = QString())
{
    const QString words = Util::otherAnswer(metadataService(), reply, value, what);
    scope.setOtherAnswer(error.isEmpty() ? words : error, words);
}

// Whether a decoded reply can be one record: an object that is no error object. Anything else
// (a sign-in page, a list, a reply cut short, an error object) is a failed read naming what was asked.
inline bool recordReply(
    const QByteArray &reply, const QVariant &value, Util::JSONClientLastError &scope, const char *what)
{
    if (value.type() == QVariant::Map && !isErrorObject(value))
        return true;
    answeredOtherwise(scope, reply, value, QLatin1String(what));
    return false;
}

// The same for a list of what is named ("log entries"): only a list is one (an empty one included).
inline bool listReply(
    const QByteArray &reply, const QVariant &value, Util::JSONClientLastError &scope, const char *what)
{
    if (value.type() == QVariant::List)
        return true;
    answeredOtherwise(scope, reply, value, QStringLiteral("a list of ") + QLatin1String(what));
    return false;
}

// The records of a reply that is a list of them (what names them, "clips"), or one record (an
// object) as a list of one. Any other reply (no JSON, null, a number, a text, an error object)
// holds none and is a failed read, "Invalid reply", whose words say what came instead.
inline QVariantList recordElements(
    const QByteArray &reply, const QVariant &value, Util::JSONClientLastError &scope, const char *what)
{
    if (value.type() == QVariant::List)
        return value.toList();
    if (value.type() == QVariant::Map && !isErrorObject(value))
        return QVariantList {value};
    answeredOtherwise(
        scope, reply, value, QStringLiteral("a list of ") + QLatin1String(what), QStringLiteral("Invalid reply"));
    return {};
}

// Whether a get-one names a reply that fromJSON refuses in the last error.
enum class Refusal { Reported, Quiet };

// One record of a reply decoded by its content type; a reply that is no record is a failed read
// (an unbound scope records nothing). A refused record keeps what fromJSON filled in, with its
// dirty marks, and sets "Invalid reply" (unless Quiet).
template<class Record>
Record recordFromReply(
    const QByteArray &reply, const QString &contentType, Util::JSONClientLastError &scope, Refusal refusal)
{
    Record record;
    const QVariant value = Util::qvariantFromContent(reply, contentType);
    if (!recordReply(reply, value, scope, RecordWords<Record>::one))
        return record;
    if (record.fromJSON(value))
        record.clearDirty();
    else if (refusal == Refusal::Reported)
        scope.set(QStringLiteral("Invalid reply"));
    return record;
}

// GET of a full path; a reply that is no record is a failed read. A refused record keeps what
// fromJSON filled in, with its dirty marks, and sets "Invalid reply" (unless Quiet).
template<class Record>
Record getOne(JSONClient &client, Util::JSONClientLastError &scope, const QString &path, const QString &contentType,
    Refusal refusal = Refusal::Reported)
{
    QByteArray reply;
    if (!client.doGet(path, scope, reply, QString(), contentType))
        return Record();
    return recordFromReply<Record>(reply, contentType, scope, refusal);
}

// GET of "<basePath>/<id>"; an id of 0 or less gives the empty record without a request.
template<class Record>
Record getOneById(JSONClient &client, Util::JSONClientLastError &scope, const QString &label, const QString &basePath,
    int id, const QString &contentType, Refusal refusal = Refusal::Reported)
{
    logLabel(client, label);
    if (id <= 0)
        return Record();
    return getOne<Record>(client, scope, QStringLiteral("%1/%2").arg(basePath).arg(id), contentType, refusal);
}

// The elements fromJSON accepts, in reply order; a reply that is no list gives none.
template<class Record>
QList<Record> recordsFrom(const QVariantList &elements)
{
    QList<Record> records;
    for (const QVariant &element : elements) {
        Record record;
        if (!record.fromJSON(element))
            continue;
        record.clearDirty();
        records.append(record);
    }
    return records;
}

// A list reply decoded by its content type; a reply that is no list gives no records and is a
// failed read naming what was asked (an unbound scope records nothing).
template<class Record>
QList<Record> listFromReply(const QByteArray &reply, const QString &contentType, Util::JSONClientLastError &scope)
{
    const QVariant value = Util::qvariantFromContent(reply, contentType);
    if (!listReply(reply, value, scope, RecordWords<Record>::many))
        return {};
    return recordsFrom<Record>(value.toList());
}

template<class Record>
QList<Record> listFromReply(const QByteArray &reply, const QString &contentType)
{
    Util::JSONClientLastError unbound;
    return listFromReply<Record>(reply, contentType, unbound);
}

// GET of a list; a reply that is no list is a failed read.
template<class Record>
QList<Record> getList(
    JSONClient &client, Util::JSONClientLastError &scope, const QString &path, const QString &contentType)
{
    QByteArray reply;
    if (!client.doGet(path, scope, reply, QString(), contentType))
        return {};
    return listFromReply<Record>(reply, contentType, scope);
}

// A JSON list of records, or one record as a list of that one; those fromJSON accepts. Any
// other reply gives none and "Invalid reply".
template<class Record>
QList<Record> listSingleAllowedFromReply(const QByteArray &reply, Util::JSONClientLastError &scope)
{
    return recordsFrom<Record>(recordElements(reply, JSON::JSONToVariant(reply), scope, RecordWords<Record>::many));
}

// As getList, but a reply that is one record gives a list of that one; without a label.
template<class Record>
QList<Record> getListOrOne(JSONClient &client, Util::JSONClientLastError &scope, const QString &path)
{
    QByteArray reply;
    if (!client.doGet(path, scope, reply, QString(), QString()))
        return {};
    return listSingleAllowedFromReply<Record>(reply, scope);
}

template<class Record>
QList<Record> getListSingleAllowed(
    JSONClient &client, Util::JSONClientLastError &scope, const QString &label, const QString &path)
{
    logLabel(client, label);
    return getListOrOne<Record>(client, scope, path);
}

// The new id of a create's reply; a reply that is no id above 0 gives 0 and "Invalid reply".
inline int newIdFromReply(Util::JSONClientLastError &scope, const QByteArray &reply)
{
    const int id = Util::JSONClient::getID(reply);
    if (id > 0)
        return id;
    scope.set(QStringLiteral("Invalid reply"));
    return 0;
}

// POST of every field; the new id the service answers (0 and "Invalid reply" for a reply that
// is no id above 0), -1 when the POST failed. The record is not touched.
template<class Record>
int createId(JSONClient &client, Util::JSONClientLastError &scope, const QString &path, const Record &record)
{
    QByteArray reply;
    if (!client.doPost(path, scope, body(record, 0), reply))
        return -1;
    return newIdFromReply(scope, reply);
}

// What a create does with a new id before the stored record is read back (writing the id
// into the record, uploading its picture, sending its remaining changes).
template<class Record>
using CreateSteps = std::function<void(Record &record, int id)>;
// Reads the stored record by its id (a request with its own last-error scope).
template<class Record>
using ReadBack = std::function<Record(int id)>;

// POST of every field, then the stored record read back over the caller's. Only an id
// above 0 counts as created (a reply that is no number reads as 0, and no record has id 0); a failed POST or a refused
// id leave the record as it was. A read-back that fails after the POST keeps the caller's record with what the steps
// wrote into it (its new id) and leaves the failure as the last error: the record exists on
// the service, so the result is still true and the caller must not create it again.
template<class Record>
bool create(JSONClient &client, const QString &label, const QString &path, Record &record,
    const CreateSteps<Record> &steps, const ReadBack<Record> &readBack)
{
    Util::JSONClientLastError scope(&client);
    logLabel(client, label);
    QByteArray reply;
    if (!client.doPost(path, scope, body(record, 0), reply))
        return false;
    const int id = Util::JSONClient::getID(reply);
    if (id <= 0) {
        scope.set(QStringLiteral("Invalid id in reply"));
        return false;
    }
    if (steps)
        steps(record, id);
    const Record stored = readBack(id);
    if (!client.didError())
        record = stored;
    return true;
}

using Qorm::takeStoredRecord;

// POST whose reply is the stored record: it replaces the caller's record (takeStoredRecord),
// and loses its dirty marks unless keepMarks.
template<class Record>
bool createWithRecordReply(JSONClient &client, Util::JSONClientLastError &scope, const QString &label,
    const QString &path, Record &record, int flags, bool keepMarks = false)
{
    logLabel(client, label);
    QByteArray reply;
    if (!client.doPost(path, scope, body(record, flags), reply) || !takeStoredRecord(scope, reply, record, Record()))
        return false;
    if (!keepMarks)
        record.clearDirty();
    return true;
}

// POST of every record (each whole) as one array; the service answers the new ids in order,
// and the stored records read back by them replace the caller's list. A reply that is no
// array of ids leaves the list as it was and gives false with "Invalid reply"; so does a
// reply with fewer or more ids than records sent (after the read-back, as the ids that came
// are stored): records sent but not reported are not created, as far as the caller knows.
// Only an id above 0 names a created record: any other stands as an empty record, is not read
// back and makes the result false with "Invalid reply". A record whose read-back fails exists all the same: when
// the reply matches the records sent it stays as sent with its new id (written by keepId),
// counts as created, and the read-back's failure stays as the last error. Every id is read
// back even when one record comes back invalid.
template<class Record>
bool createList(JSONClient &client, const QString &label, const QString &path, QList<Record> &records,
    const CreateSteps<Record> &keepId, const ReadBack<Record> &readBack)
{
    Util::JSONClientLastError scope(&client);
    QVariantList array;
    array.reserve(records.size());
    for (const Record &record : records)
        array.append(record.toJSON(0));
    if (client.logging())
        logLabel(client, label, JSON::prettyPrint(array));
    QByteArray reply;
    if (!client.doPost(path, scope, JSON::VariantToJSON(array), reply))
        return false;
    const QVariant ids = JSON::JSONToVariant(reply);
    if (ids.type() != QVariant::List) {
        scope.set(QStringLiteral("Invalid reply"));
        return false;
    }
    const QVariantList idList = ids.toList();
    const QList<Record> sent = records;
    const bool inOrder = idList.size() == sent.size();
    records.clear();
    bool allCreated = true;
    bool invalidId = false;
    QString readFailure;
    for (int i = 0; i < idList.size(); ++i) {
        const int id = idList.at(i).toInt();
        if (id <= 0) {
            allCreated = false;
            invalidId = true;
            records.append(Record());
            continue;
        }
        Record stored = readBack(id);
        if (client.didError()) {
            readFailure = client.getError();
            if (inOrder) {
                stored = sent.at(i);
                keepId(stored, id);
            } else {
                allCreated = false;
            }
        } else if (!stored.isValid()) {
            allCreated = false;
        }
        records.append(stored);
    }
    if (!inOrder || invalidId) {
        scope.set(QStringLiteral("Invalid reply"));
        return false;
    }
    if (!readFailure.isEmpty())
        scope.set(readFailure);
    return allCreated;
}

// The picture step of an update. When the record's thumbnail mark is set and its picture is not
// null (a null picture is never uploaded) the picture is uploaded and the id it gets is stored
// with storeId. With IdInPut::Carried the mark stays, so the PUT carries the new id; with
// IdInPut::Left it is cleared and the PUT leaves the id out. A failed upload (or a reply
// without id) stores nothing and takes the mark out of the PUT; the result true tells
// putAfterThumbnail to set it again, so that the next update uploads the picture again.
enum class IdInPut { Carried, Left };
inline bool uploadThumbnail(JSONClient &client, Qorm::SystemData &marks, int field, ThumbnailType type, int id,
    const QImage &picture, IdInPut idInPut, const std::function<void(const QString &)> &storeId)
{
    if (!marks.isDirty(field) || picture.isNull())
        return false;
    const QString thumbnail = client.setThumbnail(type, id, picture);
    if (thumbnail.isEmpty()) {
        marks.clearDirty(field);
        return true;
    }
    storeId(thumbnail);
    if (idInPut == IdInPut::Left)
        marks.clearDirty(field);
    return false;
}

// The PUT of an update after its picture step. A failed upload marks the picture again
// afterwards; when nothing else was to be sent (othersDirty false) no PUT goes and the result
// is false with the reason in the last error.
template<class Record>
bool putAfterThumbnail(JSONClient &client, Util::JSONClientLastError &scope, const QString &path, Record &record,
    Qorm::SystemData &marks, int field, bool uploadFailed, bool othersDirty)
{
    if (uploadFailed && !othersDirty) {
        marks.markDirty(field);
        scope.set(QStringLiteral("Thumbnail upload failed"));
        return false;
    }
    QByteArray reply;
    const bool sent = client.doPut(path, scope, body(record, 1), reply, QString());
    if (sent)
        record.clearDirty();
    if (uploadFailed)
        marks.markDirty(field);
    return sent;
}

// PUT of the changed fields (or, with flags 0, every field), sent whatever the dirty set
// holds; success clears the marks.
template<class Record>
bool update(JSONClient &client, Util::JSONClientLastError &scope, const QString &label, const QString &path,
    Record &record, int flags = 1)
{
    logLabel(client, label);
    QByteArray reply;
    if (!client.doPut(path, scope, body(record, flags), reply, QString()))
        return false;
    record.clearDirty();
    return true;
}

// The update of an entry whose picture (when marked and not null) goes up first under the
// entry's id, the new id carried by the PUT. The label goes before the picture step or after it.
// An entry not stored is refused (call names the request in the last error).
enum class LabelAt { Start, AfterPicture };
template<class Entry>
bool updateEntryWithPicture(JSONClient &client, const char *call, const QString &label, LabelAt labelAt,
    const QString &path, ThumbnailType kind, int thumbnailField, Entry &entry)
{
    Util::JSONClientLastError scope(&client);
    if (labelAt == LabelAt::Start)
        logLabel(client, label);
    if (!storedId(scope, call, entry.databaseEntryID()))
        return false;
    const bool uploadFailed = uploadThumbnail(client, entry, thumbnailField, kind, entry.databaseEntryID(),
        entry.thumbnail(), IdInPut::Carried, [&entry](const QString &id) { entry.setThumbnailID(id); });
    if (labelAt == LabelAt::AfterPicture)
        logLabel(client, label);
    return putAfterThumbnail(client, scope, path, entry, entry, thumbnailField, uploadFailed, entry.isDirty());
}

// The create of an entry with a picture: after the POST the entry's update uploads the picture
// once under the new id and sends its id with the rest, then the stored entry is read back. A
// picture that was not stored stays on the entry, marked, so the next update uploads it.
template<class Entry>
bool createEntryWithPicture(JSONClient &client, const QString &label, const QString &path, int thumbnailField,
    Entry &entry, const std::function<bool(Entry &)> &update, const ReadBack<Entry> &readBack)
{
    const QImage picture = entry.thumbnail();
    bool pictureStored = picture.isNull();
    const bool created = create<Entry>(
        client, label, path, entry,
        [&](Entry &stored, int id) {
            stored.setDatabaseEntryID(id);
            if (picture.isNull())
                return;
            stored.markDirty(thumbnailField);
            update(stored);
            pictureStored = !stored.isDirty(thumbnailField);
        },
        readBack);
    if (created && !pictureStored) {
        entry.setThumbnail(picture);
        entry.markDirty(thumbnailField);
    }
    return created;
}

// DELETE without a body; the reply is not read.
inline bool remove(JSONClient &client, Util::JSONClientLastError &scope, const QString &label, const QString &path)
{
    logLabel(client, label);
    return client.doDelete(path, scope);
}

// The internal names of the sources, in the order of their bits, joined by ",".
inline QString sourceNames(QFlags<Qorm::LogEntrySource> sources)
{
    return Qorm::logEntrySourcesToInternalStrings(sources).join(QLatin1Char(','));
}

// "?source=" and the names, nothing for no sources.
inline QString sourceQuery(QFlags<Qorm::LogEntrySource> sources)
{
    return sources ? QStringLiteral("?source=") + sourceNames(sources) : QString();
}

// "?all=true" when set, nothing otherwise.
inline QString allSuffix(bool all)
{
    return all ? QStringLiteral("?all=true") : QString();
}

} // namespace Metadata::Requests
