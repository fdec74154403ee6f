/*
 * Carries projects, their folders, their entries and their clip entries between records and the
 * service, each kind under its own path. Reads and updates usually check the id within an error
 * scope and then pass a path to a Requests helper. Creation works through callbacks: one writes
 * the new id into the record and another reads the record back, so the getters here are also part
 * of creating. Pictures travel in requests of their own, which need the record's id, and so the
 * order of steps matters in createProject and updateProject. Methods that call others which open a
 * scope keep their own scope in a closed block or do without one.
 */
#include "records/projects/FolderData.h"
#include "records/projects/ProjectClipEntryData.h"
#include "records/projects/ProjectData.h"
#include "records/projects/ProjectEntryData.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/RecordRequests.h"
#include "services/metadata/ReplyReaders.h"
#include "util/uuid/Uuid.h"

#include <QImage>

namespace Metadata {

namespace {

// The suffix brings its own "?", so it fits only at the end of a path that has no query yet.
QString countItemsSuffix(bool countItems)
{
    return countItems ? QStringLiteral("?countitems=true") : QString();
}

// Fetches a list of strings for the user and name getters. It opens the error scope itself, so
// callers check their id beforehand with refusesId or refusesUuid, which need no scope. An empty
// list can be a failure or a true empty answer. The last argument describes the expected texts to
// the reply reader.
QStringList getTexts(JSONClient &client, const QString &path, const char *what)
{
    Util::JSONClientLastError scope(&client);
    QByteArray reply;
    if (!client.doGet(path, scope, reply))
        return {};
    return Requests::textsFromReply(reply, scope, what);
}

// Passes the caller's query on unchanged and gives the reply back undecoded. An id that is refused
// ends the call before any request, and reply then keeps what it held.
bool getRaw(
    JSONClient &client, const char *call, int id, const QString &path, const QUrlQuery &query, QByteArray &reply)
{
    Util::JSONClientLastError scope(&client);
    if (!Requests::storedId(scope, call, id))
        return false;
    return client.doGet(path + Requests::querySuffix(query), scope, reply);
}

} // namespace

// The path is put together before the id is checked, but getRaw sends nothing for a refused id.
bool JSONClient::getProject(int id, const QUrlQuery &query, QByteArray &reply)
{
    return getRaw(*this, "getProject", id, QStringLiteral("/projects/%1").arg(id), query, reply);
}

Qorm::ProjectData JSONClient::getProject(const int &id, bool countItems)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "getProject", id))
        return Qorm::ProjectData();
    return Requests::getOne<Qorm::ProjectData>(
        *this, scope, QStringLiteral("/projects/%1").arg(id) + countItemsSuffix(countItems), QString());
}

Qorm::ProjectData JSONClient::getProject(const QUuid &uuid, bool countItems)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedUuid(scope, "getProject", uuid))
        return Qorm::ProjectData();
    return Requests::getOne<Qorm::ProjectData>(*this, scope,
        QStringLiteral("/projects/") + uuidToStrippedString(uuid) + countItemsSuffix(countItems), QString());
}

// The name is a query option on the list path, yet the reply is read as one record and not as a
// list.
Qorm::ProjectData JSONClient::findProject(const QString &name)
{
    Util::JSONClientLastError scope(this);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("name"), name);
    return Requests::getOne<Qorm::ProjectData>(
        *this, scope, QStringLiteral("/projects") + Requests::querySuffix(query), QString());
}

// The user option is sent even when user is empty, so passing an empty user is not the same
// request as calling the overload without one.
Qorm::ProjectData JSONClient::findProject(const QString &name, const QString &user)
{
    Util::JSONClientLastError scope(this);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("name"), name);
    query.addQueryItem(QStringLiteral("user"), user);
    return Requests::getOne<Qorm::ProjectData>(
        *this, scope, QStringLiteral("/projects") + Requests::querySuffix(query), QString());
}

QStringList JSONClient::getProjectUsers(const int &id)
{
    if (Requests::refusesId(*this, "getProjectUsers", id))
        return {};
    return getTexts(*this, QStringLiteral("/projects/%1/users").arg(id), "user names");
}

QStringList JSONClient::getProjectUsers(const QUuid &uuid)
{
    if (Requests::refusesUuid(*this, "getProjectUsers", uuid))
        return {};
    return getTexts(*this, QStringLiteral("/projects/%1/users").arg(uuidToStrippedString(uuid)), "user names");
}

// The all option is what sets this request apart from getProjects called without a user, which
// uses the bare "/projects" path.
QList<Qorm::ProjectData> JSONClient::getAllProjects()
{
    Util::JSONClientLastError scope(this);
    return Requests::getList<Qorm::ProjectData>(*this, scope, QStringLiteral("/projects?all=true"), QString());
}

QStringList JSONClient::getAllProjectNames()
{
    return getTexts(*this, QStringLiteral("/projects?names=true"), "project names");
}

Qorm::FolderData JSONClient::getProjectFolder(const int &id)
{
    Util::JSONClientLastError scope(this);
    return Requests::getOneById<Qorm::FolderData>(
        *this, scope, QStringLiteral("API::getProjectFolder:"), QStringLiteral("/project_folders"), id, QString());
}

Qorm::FolderData JSONClient::getProjectFolder(const QUuid &uuid)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedUuid(scope, "getProjectFolder", uuid))
        return Qorm::FolderData();
    return Requests::getOne<Qorm::FolderData>(
        *this, scope, QStringLiteral("/project_folders/") + uuidToStrippedString(uuid), QString());
}

bool JSONClient::getProjectFolder(int id, const QUrlQuery &query, QByteArray &reply)
{
    return getRaw(*this, "getProjectFolder", id, QStringLiteral("/project_folders/%1").arg(id), query, reply);
}

// The folder's path travels as a query value of the project, so its slashes do not become further
// segments of the request path.
Qorm::FolderData JSONClient::getProjectFolderByPath(int projectId, const QString &path)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "getProjectFolderByPath", projectId))
        return Qorm::FolderData();
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("folder"), path);
    return Requests::getOne<Qorm::FolderData>(
        *this, scope, QStringLiteral("/projects/%1").arg(projectId) + Requests::querySuffix(query), QString());
}

// Posts a project id and a path to the same address as an ordinary folder, but expects the created
// folder's record in the reply and not just an id. Any failure gives an empty folder, with its
// reason in the last error.
Qorm::FolderData JSONClient::createProjectFolderByPath(int projectId, const QString &path)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "createProjectFolderByPath", projectId))
        return Qorm::FolderData();
    Qorm::AbsoluteFolderData absolute;
    absolute.setProjectID(projectId);
    absolute.setPath(path);
    QByteArray reply;
    Qorm::FolderData folder;
    // Nothing has been read into the folder at this point, so returning it after a failed POST
    // returns an empty record.
    if (!doPost(QStringLiteral("/project_folders"), scope, Requests::body(absolute, 0), reply))
        return folder;
    // Only a folder the reply names by an id above 0 was created.
    const QVariant value = JSON::JSONToVariant(reply);
    if (value.type() != QVariant::Map || !folder.fromJSON(value) || folder.databaseFolderID() <= 0) {
        // A new record is returned because fromJSON may have filled part of the old one before the
        // reply was turned down.
        scope.set(QStringLiteral("Invalid reply"));
        return Qorm::FolderData();
    }
    return folder;
}

// Returns the result of createId as it is: -1 for a failed POST, 0 for a reply without an id above
// 0. Callers have to test for a value above 0. The folder is const, so it does not learn its id.
int JSONClient::createProjectFolder_IDOnly(const Qorm::FolderData &folder)
{
    Util::JSONClientLastError scope(this);
    return Requests::createId(*this, scope, QStringLiteral("/project_folders"), folder);
}

// A project id of 0 or below gives an empty list with no reason set here, which looks the same as
// a project without contents.
QList<Qorm::ProjectEntryData> JSONClient::getProjectContentsAsList(int projectId)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API::getProjectContents:"), projectId);
    if (projectId <= 0)
        return {};
    return Requests::getList<Qorm::ProjectEntryData>(
        *this, scope, QStringLiteral("/projects/%1?contents=true").arg(projectId), QString());
}

// Reads the project's contents and searches them in order. The first matching entry decides: if
// the sequence is in folders 4 and 9 and the entry for 4 comes first, folderId becomes 4. Without
// a match folderId keeps its old value, so it means something only after true. False also covers a
// project that could not be read.
bool JSONClient::isSequenceInProject(const int &projectId, const int &sequenceId, int &folderId)
{
    const QList<Qorm::ProjectEntryData> entries = getProjectContentsAsList(projectId);
    for (const Qorm::ProjectEntryData &entry : entries) {
        if (entry.isSequenceEntry() && entry.sequenceID() == sequenceId) {
            folderId = entry.parentFolderID();
            return true;
        }
    }
    return false;
}

Qorm::ProjectEntryData JSONClient::getProjectEntry(const int &id)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API::getProjectEntry:"));
    if (id <= 0)
        return Qorm::ProjectEntryData();
    return Requests::getOne<Qorm::ProjectEntryData>(
        *this, scope, QStringLiteral("/project_entries/%1").arg(id), QString());
}

// Only an entry whose id is still -1 and which has a type is posted; an id of 0 is refused just
// like that of a stored entry.
bool JSONClient::createProjectEntry(Qorm::ProjectEntryData &entry)
{
    const QString label = QStringLiteral("API::createProjectEntry:");
    if (entry.databaseEntryID() != -1 || entry.entryType() == Qorm::EntryTypeNone) {
        Util::JSONClientLastError scope(this);
        Requests::logLabel(*this, label);
        return false;
    }
    // The first callback writes the new id into the record, and the second reads the entry back by
    // that id, so getProjectEntry is part of creating.
    const bool created = Requests::create<Qorm::ProjectEntryData>(
        *this, label, QStringLiteral("/project_entries"), entry,
        [](Qorm::ProjectEntryData &stored, int id) { stored.setDatabaseEntryID(id); },
        [this](int id) { return getProjectEntry(id); });
    // An entry that could not be read back exists all the same (the error says why).
    return created && (didError() || entry.isValid());
}

// Uses the same two callbacks as the single create, one to write an entry's id and one to read it
// back. The checks for an id of -1 and for a type are made only in createProjectEntry, not here.
bool JSONClient::createProjectEntries(QList<Qorm::ProjectEntryData> &entries)
{
    return Requests::createList<Qorm::ProjectEntryData>(
        *this, QStringLiteral("API::createProjectEntries:"), QStringLiteral("/project_entries"), entries,
        [](Qorm::ProjectEntryData &kept, int id) { kept.setDatabaseEntryID(id); },
        [this](int id) { return getProjectEntry(id); });
}

// Common lookup behind the five getProjectEntryFor...InFolder methods. The label must begin with
// "API::" and end with one ":", because five characters are cut from the front and one from the
// end without looking: "API::getProjectEntryForClipInFolder:" becomes
// "getProjectEntryForClipInFolder". A bad project id returns silently, while a bad item id goes
// through storedId.
Qorm::ProjectEntryData JSONClient::getProjectEntryInFolder(
    const char *label, const char *itemKey, int projectId, int folderId, int itemId)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QString::fromLatin1(label));
    if (projectId <= 0)
        return Qorm::ProjectEntryData();
    // The call's name is its label without "API::" and the closing ":".
    const QByteArray call = QByteArray(label).mid(5).chopped(1);
    if (!Requests::storedId(scope, call.constData(), itemId))
        return Qorm::ProjectEntryData();
    // Project 3, folder 8 and image 41 give
    // "/project_entries?project_id=3&folder_id=8&image_id=41". The values are filled in one after
    // another, so itemKey must not contain a "%" followed by a digit. The folder id is passed on
    // as given.
    return Requests::getOne<Qorm::ProjectEntryData>(*this, scope,
        QStringLiteral("/project_entries?project_id=%1&folder_id=%2&%3=%4")
            .arg(projectId)
            .arg(folderId)
            .arg(QLatin1String(itemKey))
            .arg(itemId),
        QString());
}

// This method and the four after it differ only in the label and in the query key that says which
// kind of item the last id belongs to.
Qorm::ProjectEntryData JSONClient::getProjectEntryForImageInFolder(int projectId, int folderId, int imageId)
{
    return getProjectEntryInFolder("API::getProjectEntryForImageInFolder:", "image_id", projectId, folderId, imageId);
}

Qorm::ProjectEntryData JSONClient::getProjectEntryForFileInFolder(int projectId, int folderId, int fileId)
{
    return getProjectEntryInFolder("API::getProjectEntryForFileInFolder:", "file_id", projectId, folderId, fileId);
}

Qorm::ProjectEntryData JSONClient::getProjectEntryForLogEntryInFolder(int projectId, int folderId, int logEntryId)
{
    return getProjectEntryInFolder(
        "API::getProjectEntryForLogEntryInFolder:", "log_entry_id", projectId, folderId, logEntryId);
}

Qorm::ProjectEntryData JSONClient::getProjectEntryForClipInFolder(int projectId, int folderId, int clipId)
{
    return getProjectEntryInFolder("API::getProjectEntryForClipInFolder:", "clip_id", projectId, folderId, clipId);
}

Qorm::ProjectEntryData JSONClient::getProjectEntryForSequenceInFolder(int projectId, int folderId, int sequenceId)
{
    return getProjectEntryInFolder(
        "API::getProjectEntryForSequenceInFolder:", "sequence_id", projectId, folderId, sequenceId);
}

// Posts the project, uploads its picture under the new id and reads the project back. A failed
// upload does not undo the creation, so the result can be true while the picture is still waiting.
bool JSONClient::createProject(Qorm::ProjectData &project)
{
    // The picture is kept aside because reading the project back may replace the record's content,
    // and it is needed again if the upload fails.
    const QImage picture = project.image();
    // Without a picture there is nothing to store, so the flag starts as true and the project is
    // not marked for a later upload.
    bool pictureStored = picture.isNull();
    const bool created = Requests::create<Qorm::ProjectData>(
        *this, QStringLiteral("API::createProject:"), QStringLiteral("/projects"), project,
        [&](Qorm::ProjectData &stored, int id) {
            // The upload below is filed under the project's id, so it cannot start before the POST
            // has supplied one.
            stored.setDatabaseProjectID(id);
            if (!picture.isNull()) {
                const QString thumbnail = setThumbnail(ThumbnailProject, id, picture);
                // An empty thumbnail id means the upload failed. The record then gets no thumbnail
                // id, and the picture is put back after the create has finished.
                pictureStored = !thumbnail.isEmpty();
                if (pictureStored)
                    stored.setThumbnailID(thumbnail);
            }
            // Everything went with the POST; no PUT follows.
            stored.clearDirty();
        },
        [this](int id) { return getProject(id, false); });
    // When the POST fails there is no stored project to attach a picture to, so the steps below
    // are skipped.
    if (!created)
        return false;
    // The picture was not stored: it stays marked, so the next update uploads it.
    if (!pictureStored)
        project.setImage(picture);
    // A project that could not be read back exists all the same (the last error says why).
    return didError() || project.isValid();
}

// Posts the record alone: no picture is uploaded, nothing is read back, and the const project does
// not receive its id. The result is that of createId, so only a value above 0 means success.
int JSONClient::createProject_IDOnly(const Qorm::ProjectData &project)
{
    Util::JSONClientLastError scope(this);
    return Requests::createId(*this, scope, QStringLiteral("/projects"), project);
}

// Sends a changed project in two steps, the picture first and the record after it, so that the
// second step knows how the upload went.
bool JSONClient::updateProject(Qorm::ProjectData &project)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API::updateProject:"));
    if (!Requests::storedId(scope, "updateProject", project.databaseProjectID()))
        return false;
    // The callback writes the new thumbnail id into the project during the upload. The outcome is
    // kept and handed to the PUT step instead of ending the update here.
    const bool uploadFailed = Requests::uploadThumbnail(*this, project, Qorm::ProjectThumbnail, ThumbnailProject,
        project.databaseProjectID(), project.image(), Requests::IdInPut::Left,
        [&project](const QString &id) { project.setThumbnailID(id); });
    // isDirty() is read after the upload, so it reflects whatever the upload did to the marks.
    // Reading it earlier could give a different answer.
    return Requests::putAfterThumbnail(*this, scope, QStringLiteral("/projects/%1").arg(project.databaseProjectID()),
        project, project, Qorm::ProjectThumbnail, uploadFailed, project.isDirty());
}

QList<Qorm::ProjectData> JSONClient::getProjects(bool countItems)
{
    {
        // This scope serves the log label alone. It ends with the block, before the overload opens
        // its own scope for the request.
        Util::JSONClientLastError scope(this);
        Requests::logLabel(*this, QStringLiteral("API::getProjects:"));
    }
    return getProjects(QString(), countItems);
}

// An empty user means no user filter, and that is how the overload without a user gets its list.
// Unlike in findProject, the option is then left out entirely.
QList<Qorm::ProjectData> JSONClient::getProjects(const QString &user, bool countItems)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API::getProjects for user:"), user);
    QUrlQuery query;
    if (!user.isEmpty())
        query.addQueryItem(QStringLiteral("user"), user);
    if (countItems)
        query.addQueryItem(QStringLiteral("countitems"), QStringLiteral("true"));
    return Requests::getList<Qorm::ProjectData>(
        *this, scope, QStringLiteral("/projects") + Requests::querySuffix(query), QString());
}

// Narrows the contents request to one folder by adding its id, which is not checked here. The log
// label is the same as for the whole project, so the two calls look alike there.
QList<Qorm::ProjectEntryData> JSONClient::getProjectContentsAsListForFolder(int projectId, int folderId)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API::getProjectContents:"), projectId);
    if (projectId <= 0)
        return {};
    return Requests::getList<Qorm::ProjectEntryData>(*this, scope,
        QStringLiteral("/projects/%1?contents=true&folder_id=%2").arg(projectId).arg(folderId), QString());
}

// Reads the contents as one nested root entry instead of a flat list. A refused id, a failed
// request and an unusable reply all return an empty root; for a refused id no reason is set here.
Qorm::ProjectEntryData JSONClient::getProjectContentsAsTree(int projectId)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API::getProjectContents:"));
    Qorm::ProjectEntryData root;
    if (projectId <= 0)
        return root;
    // The type is fetched once and used both to ask for the reply and to decode it. The two must
    // agree, or the bytes would be read in the wrong format.
    const QString contentType = dataStreamType();
    QByteArray reply;
    if (!doGet(QStringLiteral("/projects/%1?contents=true&tree=true").arg(projectId), scope, reply, QString(),
            contentType))
        return root;
    const QVariant value = Util::qvariantFromContent(reply, contentType);
    // The reply is checked before it is read into the root, so a rejected one leaves the root
    // empty and not half filled.
    if (Requests::recordReply(reply, value, scope, Requests::RecordWords<Qorm::ProjectEntryData>::one))
        root.fromJSON(value);
    return root;
}

// The force option is sent whether it is true or false. The caller's record is not changed here
// and still holds its old id after a successful delete.
bool JSONClient::deleteProject(Qorm::ProjectData &project, bool force)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "deleteProject", project.databaseProjectID()))
        return false;
    return Requests::remove(*this, scope, QStringLiteral("API::deleteProject:"),
        QStringLiteral("/projects/%1?force=%2").arg(project.databaseProjectID()).arg(Requests::trueFalse(force)));
}

// Only the contents option separates this request from one that deletes the project itself: both
// go to "/projects/" and the id. It must not be dropped from the path.
bool JSONClient::deleteProjectContents(Qorm::ProjectData &project)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "deleteProjectContents", project.databaseProjectID()))
        return false;
    return Requests::remove(*this, scope, QStringLiteral("API::deleteProjectContents:"),
        QStringLiteral("/projects/%1?contents=true").arg(project.databaseProjectID()));
}

// A PUT with an empty body, since the path names both the project and the action. The record is
// not refreshed; read the project again to see its restored state.
bool JSONClient::restoreProject(Qorm::ProjectData &project)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API::restoreProject:"));
    if (!Requests::storedId(scope, "restoreProject", project.databaseProjectID()))
        return false;
    return doPut(QStringLiteral("/projects/%1/restore").arg(project.databaseProjectID()), scope, QByteArray());
}

// The scope around the trace line ends before the create starts. The helper gets an empty label
// because the label has already been written here.
bool JSONClient::createProjectFolder(Qorm::FolderData &folder)
{
    {
        Util::JSONClientLastError scope(this);
        // Written whatever the logging switch: folders made by imports are traced this way.
        qDebug().noquote() << "API::createProjectFolder:";
    }
    return Requests::create<Qorm::FolderData>(
        *this, QString(), QStringLiteral("/project_folders"), folder,
        [](Qorm::FolderData &stored, int id) { stored.setDatabaseFolderID(id); },
        [this](int id) { return getProjectFolder(id); });
}

// In the log this call appears as "API::updateFolderEntry:", not under the method's own name.
bool JSONClient::updateProjectFolder(Qorm::FolderData &folder)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "updateProjectFolder", folder.databaseFolderID()))
        return false;
    return Requests::update(*this, scope, QStringLiteral("API::updateFolderEntry:"),
        QStringLiteral("/project_folders/%1").arg(folder.databaseFolderID()), folder);
}

bool JSONClient::deleteProjectFolder(Qorm::FolderData &folder)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "deleteProjectFolder", folder.databaseFolderID()))
        return false;
    // The service answers a refused item in the reply's item map, under a success status.
    Requests::logLabel(*this, QStringLiteral("API::deleteProjectFolder:"));
    return deleteItem(QStringLiteral("/project_folders/%1").arg(folder.databaseFolderID()), scope);
}

bool JSONClient::updateProjectEntry(Qorm::ProjectEntryData &entry)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "updateProjectEntry", entry.databaseEntryID()))
        return false;
    return Requests::update(*this, scope, QStringLiteral("API::updateProjectEntry:"),
        QStringLiteral("/project_entries/%1").arg(entry.databaseEntryID()), entry);
}

bool JSONClient::deleteProjectEntry(Qorm::ProjectEntryData &entry)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "deleteProjectEntry", entry.databaseEntryID()))
        return false;
    // The service answers a refused item in the reply's item map, under a success status.
    Requests::logLabel(*this, QStringLiteral("API::deleteProjectEntry:"));
    return deleteItem(QStringLiteral("/project_entries/%1").arg(entry.databaseEntryID()), scope);
}

// Creation relies on the two methods below: the helper is given updateProjectClipEntry for the
// stored entry and getProjectClipEntry to read it back. A change to either one also changes how
// clip entries are created.
bool JSONClient::createProjectClipEntry(Qorm::ProjectClipEntryData &entry)
{
    return Requests::createEntryWithPicture<Qorm::ProjectClipEntryData>(
        *this, QStringLiteral("API::createProjectClipEntry:"), QStringLiteral("/project_clips"),
        Qorm::SequenceEntryThumbnail, entry,
        [this](Qorm::ProjectClipEntryData &stored) { return updateProjectClipEntry(stored); },
        [this](int id) { return getProjectClipEntry(id); });
}

bool JSONClient::updateProjectClipEntry(Qorm::ProjectClipEntryData &entry)
{
    // The path is built from the entry's id before the helper runs, so the id has to be set by
    // then. During a create the entry arrives here as the helper's stored record.
    return Requests::updateEntryWithPicture(*this, "updateProjectClipEntry",
        QStringLiteral("API::updateProjectClipEntry:"), Requests::LabelAt::Start,
        QStringLiteral("/project_clips/%1").arg(entry.databaseEntryID()), ThumbnailProjectClipEntry,
        Qorm::SequenceEntryThumbnail, entry);
}

// Also serves as the read-back step of createProjectClipEntry, so its result can end up in the
// caller's new entry.
Qorm::ProjectClipEntryData JSONClient::getProjectClipEntry(int id)
{
    Util::JSONClientLastError scope(this);
    return Requests::getOneById<Qorm::ProjectClipEntryData>(*this, scope, QStringLiteral("API::getProjectClipEntry:"),
        QStringLiteral("/project_clips"), id, QString(), Requests::Refusal::Quiet);
}

bool JSONClient::deleteProjectClipEntry(Qorm::ProjectClipEntryData &entry)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "deleteProjectClipEntry", entry.databaseEntryID()))
        return false;
    // The service answers a refused item in the reply's item map, under a success status.
    Requests::logLabel(*this, QStringLiteral("API::deleteProjectClipEntry:"));
    return deleteItem(QStringLiteral("/project_clips/%1").arg(entry.databaseEntryID()), scope);
}

} // namespace Metadata
