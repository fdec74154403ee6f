#pragma once

// An in-memory metadata service on 127.0.0.1 for the metadata client's tests.
//
// Records are kept per collection (the first path segment, or the first two for the nested
// collections "assets/associations", "mediaspaces/locations" and "metadata/mappings"): POST "/<collection>" stores the
// body and answers the new id as a bare JSON number (ids count from 1 per service); GET "/<collection>/<id>" answers
// the record, GET
// "/<collection>" the list in id order, either as JSON or, when the request names
// "application/x-qvariant" as its accept or content type, as a data-stream QVariant; PUT
// merges the body's keys into the record; DELETE removes it. A record is also found by its
// UUID text in place of the id (the key "uuid" unless set), also as the query item "uuid" of a
// GET of the collection. A GET with a body is accepted.
// "/thumbnail/<kind>/<id>" stores the picture and answers its name as a JSON text; POST
// "/aaf/<id>" and "/clips/<id>/aaf" store the AAF bytes and answer their name the same way,
// and GET "/clips/<id>/aaf" answers the clip's last ones. TestFilesService serves both by name.
//
// Odd replies, statuses, delays and dropped connections are routes on server(): routes
// added later win over the service's own. The request log is server().requests().

#include "TestHttpServer.h"

#include <QByteArray>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace TestMetadata {

// Replies a client must survive, for routes on either stand-in.
enum class OddReply {
    BareZero, // 0
    JsonNull, // null
    Text, // a JSON text
    NonList, // an object where a list is due
};
TestHttp::Reply oddReply(OddReply kind);

} // namespace TestMetadata

class TestMetadataService
{
public:
    TestMetadataService();
    ~TestMetadataService();

    bool start();
    // Forgets the records, the pictures, the odd routes and the request log; ids start again at 1.
    void reset();
    quint16 port() const { return m_server.port(); }
    TestHttp::Server &server() { return m_server; }

    // The key a collection's records hold their id under: "id" unless set ("log_entries" uses
    // "log_entry_id").
    void setIdKey(const QString &collection, const QString &key);
    void setUuidKey(const QString &collection, const QString &key);
    // A GET of the collection with the query item "<key>=<value>" answers the first record (in
    // id order) whose key holds that text, or 404; without the item the list as before.
    void addLookupKey(const QString &collection, const QString &key);
    // A POST to the collection answers the stored record, not its id; a record stored without
    // a UUID (under its UUID key) is given one.
    void setCreateAnswersRecord(const QString &collection);
    // Puts a record under its id (its id key is set to it).
    void put(const QString &collection, int id, QVariantMap record);
    QVariantMap record(const QString &collection, int id) const;
    // A DELETE of that record keeps it and answers its item map with this "error" text.
    void setDeleteError(const QString &collection, int id, const QString &error);
    int count(const QString &collection) const;
    // The stored pictures and AAF files by name.
    QByteArray thumbnail(const QString &name) const;
    QByteArray aaf(const QString &name) const;
    int nextId() const;

private:
    QString idKey(const QString &collection) const;
    // The id the segment names: a number, or the UUID of a stored record; 0 when neither.
    int idOf(const QString &collection, const QString &segment, bool *haveId) const;
    TestHttp::Reply handle(const TestHttp::Request &request);

    TestHttp::Server m_server;
    mutable QMutex m_mutex;
    QMap<QString, QMap<int, QVariantMap>> m_collections;
    QMap<QString, QByteArray> m_thumbnails;
    QMap<QString, QByteArray> m_aafs;
    QMap<int, QString> m_clipAafs; // clip id -> AAF name
    QMap<QString, QString> m_idKeys;
    QMap<QString, QString> m_uuidKeys;
    QMap<QPair<QString, int>, QString> m_deleteErrors;
    QMap<QString, QStringList> m_lookupKeys;
    QStringList m_recordAnsweringCreates;
    int m_nextId = 1;
};
