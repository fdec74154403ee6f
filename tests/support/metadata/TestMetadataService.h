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
// UUID text in place of the id (the key "uuid" unless set; "log_entry_uuid" and
// "sequence_marker_uuid" for log entries and sequence markers), also as the query item "uuid" of
// a GET of the collection; a UUID no record holds is a 404. A POST stores the UUID it is given,
// also one a record holds already, as the service does. A GET with a body is accepted.
// A GET of a collection lists the records its query names, as the service selects them
// (TestMetadataQueries.cpp): "/log_entries" by "capture_id", "clip_id" (the entries of the clip's
// capture) and "source" (names joined by ","; an entry stored without one is the user's);
// "/sequence_markers" by "sequence_id"; "/projects" by "user" (public and ownerless projects, the
// user's own, and, while not deleted, those the user is a member or inherited member of;
// "all=true" lists every one); "/custom_metadata_fields" by "extends" ("all", "assets",
// "logging" for the fields that extend "logs", "markers"). "/users?username=" and
// "/groups?groupname=" name one record.
// "/thumbnail/<kind>/<id>" stores the picture and answers its name as a JSON text; for the kinds
// "asset", "log_entry" and "project" the picture becomes the stored record's "thumbnail" (with its
// "thumbnail_path"). A record is stored without the thumbnail id "_pending_" (the mark of a
// picture uploaded after it), and an update never writes that id over the stored one. POST
// "/sequences?source=<id>" stores a copy of that sequence under a new id (404 for none); POST
// "/aaf/<id>" and "/clips/<id>/aaf" store the AAF bytes and answer their name the same way,
// and GET "/clips/<id>/aaf" answers the clip's last ones. TestFilesService serves both by name.
//
// The clip families (TestMetadataFamilies.cpp): shared resources answer their stored record to
// a create, take their bytes on "/shared_resources/data" and "/shared_resources/<id>/data", and
// are looked up by the query items "name" and "type"; "/clips/<id>/proxy_links" keeps a clip's
// proxy links (a "media_space_name" item narrows them to the links whose "mediaspace" it names) and
// "/clips/<id>/locations" lists them;
// "/<log_entries|sequence_markers>/<id>/comments" keeps a thread and answers a new comment's id
// as bare decimal text, and "?include_comments=true" embeds the thread in its entry;
// GET "/projects?names=true" answers the names of every project; DELETE
// "/projects/<id>?contents=true" removes the project's folders and entries and keeps it;
// GET "/projects/<id>?contents=true&folder_id=<folder>" lists one level of the project: the
// "project_folders" records under the folder as folder entries, then the "project_entries" there;
// GET "/sequences/<id>/project_entries" lists the "project_entries" whose "sequence_id" is the
// stored sequence's;
// "/interchange/<kind>" answers the AAF bytes of interchangeBytes(); "/clips/status" takes
// the capturing clips; "/clips/<id>/image_sequence/" puts file names from "start" on; GET
// "/clips" answers ids for "offset" and "limit", the clip holding an essence of a "file_id",
// the clips whose "master_mob_id" is among "master_mob_ids"; PUT "/metadata/<uuid>" of a stored
// clip's "metadata_uuid" changes that clip's "metadata" map; "/mediaspaces/<id>/defaultDir"
// answers the space's "default_dir" and the wrapper name as a JSON text.
//
// Asset changes (TestMetadataDeletes.cpp): DELETE "/files/<id>?location_id=<place>" removes the
// online copy at that place of a file the service knows (a "files" record or a clip's essence),
// noted in "files/deleted_locations"; DELETE "/clips/<id>?proxy=true&metadata=false" removes the
// clip's proxy and keeps the clip; DELETE "/captures/<id>/log_entries" removes the capture's log
// entries, of the "source" names only when given; POST "/assets/<id>/events" of a known asset
// stores the event in "assets/events" and answers it as stored, GET lists the asset's; POST
// "/clips/<id>/subclip" stores a virtual sub-clip that names its parent, which lists it. Each
// DELETE answers the item's map, with "error" where nothing went.
//
// AAF readings: GET "/aaf/" with a file's bytes as its body answers the reading given for
// exactly those bytes (addAafReading; canned ones under tests/data/aaf), and 500 for bytes it
// has none for, as the service does for a file it cannot read. While readings are held, such a
// request waits in the server thread until they are released.
//
// Templates: GET "/custom_metadata_configurations?basic=true" answers the user's templates (all
// stored ones unless setUserTemplates names them) as their five basic keys only;
// "&all=true" answers every stored one.
//
// Odd replies, statuses, delays and dropped connections are routes on server(): routes
// added later win over the service's own. The request log is server().requests().

#include "TestHttpServer.h"

#include <QByteArray>
#include <QMap>
#include <QMutex>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrlQuery>
#include <QVariantMap>
#include <QWaitCondition>

#include <atomic>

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
    // Forgets the records, the pictures, the odd routes, the delay and the request log; ids start
    // again at 1.
    void reset();
    quint16 port() const { return m_server.port(); }
    TestHttp::Server &server() { return m_server; }

    // The key a collection's records hold their id under: "id" unless set ("log_entries" uses
    // "log_entry_id", "users" "user_id", as the service writes them).
    void setIdKey(const QString &collection, const QString &key);
    void setUuidKey(const QString &collection, const QString &key);
    // A GET of the collection with the query item answers the first record (in id order) whose
    // field (the item's own name unless given) holds the item's value, or 404; a collection may
    // have several. Without any of its items the GET answers the list as before.
    void addLookupKey(const QString &collection, const QString &queryItem, const QString &field = QString());
    // A GET of the collection with the query item lists the records (in id order) whose field (the
    // item's own name unless given) holds the item's value, among those the service's own query
    // rules (above) list. Lookup keys are asked first.
    void addListFilter(const QString &collection, const QString &queryItem, const QString &field = QString());
    // The next `times` requests of that method whose path starts with the prefix answer the
    // status and change nothing; the request log still holds them.
    void failNext(const QByteArray &method, const QString &pathPrefix, int status, int times = 1);
    // The same with that reply in place of the service's (a proxy's sign-in page, an error object).
    void answerNext(const QByteArray &method, const QString &pathPrefix, const TestHttp::Reply &reply, int times = 1);
    // A POST to that collection answers the stored record (with its new id) instead of the id;
    // with assignUuid a record stored without a UUID (under its UUID key) is given one.
    void setPostAnswersRecord(const QString &collection, bool assignUuid = false);
    // A POST to that collection still answers the id, but a record stored without a UUID is
    // given one, as the service does for projects.
    void setPostAssignsUuid(const QString &collection);
    // A POST "/sequences" naming a "project_folder_id" of a stored folder also files the new
    // sequence there, as the service does: a project entry with the sequence id, the folder's
    // project id and the folder as parent. Off by default and after reset().
    void setSequencesFiledInFolders(bool file);
    // Keeps the records and the pictures in that file from now on: those it holds are read back
    // (with the id count), and every write that succeeds writes them all there again; an empty
    // path keeps them in memory only. AAF files are not kept.
    bool setStoreFile(const QString &path);
    // Puts a record under its id (its id key is set to it).
    void put(const QString &collection, int id, QVariantMap record);
    QVariantMap record(const QString &collection, int id) const;
    // A DELETE of that record keeps it and answers its item map with this "error" text.
    void setDeleteError(const QString &collection, int id, const QString &error);
    int count(const QString &collection) const;
    // The stored pictures and AAF files by name.
    QByteArray thumbnail(const QString &name) const;
    // Keeps a picture under that name, as an upload there does, for records that name it.
    void putThumbnail(const QString &name, const QByteArray &bytes);
    QByteArray aaf(const QString &name) const;
    int nextId() const;
    // The bytes of a shared resource, as last sent.
    QByteArray sharedResourceBytes(int id) const;
    // What "/interchange/<kind>" answers to a request with that body.
    static QByteArray interchangeBytes(const QString &kind, const QByteArray &body);
    // The templates the user's list names, in its order (stored ones only); reset() lists all.
    void setUserTemplates(const QList<int> &ids);
    // Every reply from now on comes that much later (0: at once), the server thread staying free
    // meanwhile; a silent service reads each request and never answers it (nor acts on it).
    // reset() answers at once again.
    void setReplyDelay(int milliseconds) { m_replyDelay.store(milliseconds); }
    void setSilent(bool silent) { m_silent.store(silent); }

    // The reading answered to a GET "/aaf/" of exactly these bytes.
    void addAafReading(const QByteArray &fileBytes, const QByteArray &readingJson);
    // A canned reading of tests/data/aaf by its base name; empty when there is none.
    static QByteArray cannedAafReading(const QString &name);
    // Held readings wait until released; releasing answers those waiting. reset() and the
    // destructor release them.
    void holdAafReadings(bool hold);
    // The "/aaf/" requests waiting now.
    int aafReadingsWaiting() const;
    // The next request of that method whose path starts with the prefix, and whose query holds
    // the item when one is given, waits in the server thread until releaseHeld(); the server
    // answers nothing else meanwhile. reset() and the destructor release it.
    void holdNext(const QByteArray &method, const QString &pathPrefix, const QString &queryItem = QString());
    void releaseHeld();
    // Whether the held request has come in and waits.
    bool heldWaiting() const;

private:
    QString idKey(const QString &collection) const;
    // The id the segment names: a number, or the UUID of a stored record; 0 when neither.
    int idOf(const QString &collection, const QString &segment, bool *haveId) const;
    TestHttp::Reply handle(const TestHttp::Request &request);
    void saveStore();
    // The project entry of a new sequence in that folder (the lock held); none for a folder not stored.
    void fileSequence(int sequenceId, int folderId);
    // The clip families' routes; false when the request is none of theirs.
    bool handleFamily(const TestHttp::Request &request, const QStringList &segments, TestHttp::Reply &reply);
    // Files, proxies, a capture's log entries, asset events and sub-clips
    // (TestMetadataDeletes.cpp); false when the request is none of theirs.
    bool handleAssetChanges(const TestHttp::Request &request, const QStringList &segments, TestHttp::Reply &reply);
    // Whether the record is among those a GET of its collection with that query lists, as the
    // service selects them (TestMetadataQueries.cpp).
    bool answersQuery(const QString &collection, const QUrlQuery &query, const QVariantMap &record) const;

    TestHttp::Server m_server;
    mutable QMutex m_mutex;
    QMap<QString, QMap<int, QVariantMap>> m_collections;
    QMap<QString, QByteArray> m_thumbnails;
    QMap<QString, QByteArray> m_aafs;
    QMap<int, QString> m_clipAafs; // clip id -> AAF name
    QMap<QString, QString> m_idKeys;
    QMap<QString, QString> m_uuidKeys;
    QMap<QPair<QString, int>, QString> m_deleteErrors;
    QMap<int, QByteArray> m_resourceBytes;
    QMap<QString, bool> m_recordReplies; // collection -> whether it assigns UUIDs
    QSet<QString> m_uuidAssigned;
    bool m_sequencesFiled = false;
    QMap<QString, QList<QPair<QString, QString>>> m_lookupKeys;
    QMap<QString, QList<QPair<QString, QString>>> m_listFilters;
    struct Failure
    {
        QByteArray method;
        QString pathPrefix;
        TestHttp::Reply reply;
        int times = 0;
    };
    QList<Failure> m_failures;
    int m_nextId = 1;
    QList<int> m_userTemplates;
    bool m_userTemplatesSet = false;
    QString m_storeFile;
    QMap<QByteArray, QByteArray> m_aafReadings; // file bytes -> reading
    mutable QMutex m_holdMutex;
    QWaitCondition m_holdReleased;
    bool m_holdReadings = false;
    int m_readingsWaiting = 0;
    struct Hold
    {
        QByteArray method;
        QString pathPrefix;
        QString queryItem;
        bool armed = false;
        bool waiting = false;
    } m_hold;
    std::atomic<int> m_replyDelay {0};
    std::atomic<bool> m_silent {false};
};
