#pragma once

#include "services/metadata/JSONClient.h"
#include "util/json/JSON.h"
#include "util/json/VariantBody.h"
#include "util/rest/JSONClientLastError.h"

#include <QDebug>
#include <QList>
#include <QString>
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

// GET of a full path; a refused reply keeps what fromJSON filled in, with its dirty marks,
// and sets "Invalid reply".
template<class Record>
Record getOne(JSONClient &client, Util::JSONClientLastError &scope, const QString &path, const QString &contentType)
{
    Record record;
    QByteArray reply;
    if (!client.doGet(path, scope, reply, QString(), contentType))
        return record;
    if (record.fromJSON(Util::qvariantFromContent(reply, contentType)))
        record.clearDirty();
    else
        scope.set(QStringLiteral("Invalid reply"));
    return record;
}

// GET of "<basePath>/<id>"; an id of 0 or less gives the empty record without a request.
template<class Record>
Record getOneById(JSONClient &client, Util::JSONClientLastError &scope, const QString &label, const QString &basePath,
    int id, const QString &contentType)
{
    logLabel(client, label);
    if (id <= 0)
        return Record();
    return getOne<Record>(client, scope, QStringLiteral("%1/%2").arg(basePath).arg(id), contentType);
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

// A list reply decoded by its content type; a reply that is no list gives no records.
template<class Record>
QList<Record> listFromReply(const QByteArray &reply, const QString &contentType)
{
    const QVariant value = Util::qvariantFromContent(reply, contentType);
    if (value.type() != QVariant::List)
        return {};
    return recordsFrom<Record>(value.toList());
}

template<class Record>
QList<Record> getList(
    JSONClient &client, Util::JSONClientLastError &scope, const QString &path, const QString &contentType)
{
    QByteArray reply;
    if (!client.doGet(path, scope, reply, QString(), contentType))
        return {};
    return listFromReply<Record>(reply, contentType);
}

// As getList, but a reply that is one record gives a list of that one.
template<class Record>
QList<Record> getListSingleAllowed(
    JSONClient &client, Util::JSONClientLastError &scope, const QString &label, const QString &path)
{
    logLabel(client, label);
    QByteArray reply;
    if (!client.doGet(path, scope, reply, QString(), QString()))
        return {};
    const QVariant value = JSON::JSONToVariant(reply);
    return recordsFrom<Record>(value.type() == QVariant::List ? value.toList() : QVariantList {value});
}

// POST of every field; the new id the service answers (0 for a reply that is no number),
// -1 when the POST failed. The record is not touched.
template<class Record>
int createId(JSONClient &client, Util::JSONClientLastError &scope, const QString &path, const Record &record)
{
    QByteArray reply;
    if (!client.doPost(path, scope, body(record, 0), reply))
        return -1;
    return Util::JSONClient::getID(reply);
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

// POST whose reply is the stored record: it replaces the caller's record; the result is its
// validity, and a valid record loses its dirty marks unless keepMarks.
template<class Record>
bool createWithRecordReply(JSONClient &client, Util::JSONClientLastError &scope, const QString &label,
    const QString &path, Record &record, int flags, bool keepMarks = false)
{
    logLabel(client, label);
    QByteArray reply;
    if (!client.doPost(path, scope, body(record, flags), reply))
        return false;
    Record stored;
    stored.fromJSON(JSON::JSONToVariant(reply));
    record = stored;
    const bool valid = record.isValid();
    if (valid && !keepMarks)
        record.clearDirty();
    return valid;
}

// POST of every record (each whole) as one array; the service answers the new ids in order,
// and the stored records read back by them replace the caller's list. A reply that is no
// array of ids leaves the list as it was and gives false with "Invalid reply"; so does a
// reply with fewer or more ids than records sent (after the read-back, as the ids that came
// are stored): records sent but not reported are not created, as far as the caller knows.
// Every id is read back even when one record comes back invalid.
template<class Record>
bool createList(JSONClient &client, const QString &label, const QString &path, QList<Record> &records,
    const ReadBack<Record> &readBack)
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
    const int sent = records.size();
    records.clear();
    bool allValid = true;
    for (const QVariant &id : idList) {
        const Record stored = readBack(id.toInt());
        allValid = allValid && stored.isValid();
        records.append(stored);
    }
    if (idList.size() != sent) {
        scope.set(QStringLiteral("Invalid reply"));
        return false;
    }
    return allValid;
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

// DELETE without a body; the reply is not read.
inline bool remove(JSONClient &client, Util::JSONClientLastError &scope, const QString &label, const QString &path)
{
    logLabel(client, label);
    return client.doDelete(path, scope);
}

// "?all=true" when set, nothing otherwise.
inline QString allSuffix(bool all)
{
    return all ? QStringLiteral("?all=true") : QString();
}

} // namespace Metadata::Requests
