#include "records/projects/FolderData.h"
#include "records/projects/ProjectData.h"
#include "records/projects/ProjectEntryData.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/RecordRequests.h"
#include "services/metadata/ReplyReaders.h"
#include "util/uuid/Uuid.h"

namespace Metadata {

namespace {

QString countItemsSuffix(bool countItems)
{
    return countItems ? QStringLiteral("?countitems=true") : QString();
}

QStringList getTexts(JSONClient &client, const QString &path)
{
    Util::JSONClientLastError scope(&client);
    QByteArray reply;
    if (!client.doGet(path, scope, reply))
        return {};
    return Requests::textsFromReply(reply);
}

bool getRaw(JSONClient &client, const QString &path, const QUrlQuery &query, QByteArray &reply)
{
    Util::JSONClientLastError scope(&client);
    return client.doGet(path + Requests::querySuffix(query), scope, reply);
}

} // namespace

bool JSONClient::getProject(int id, const QUrlQuery &query, QByteArray &reply)
{
    return getRaw(*this, QStringLiteral("/projects/%1").arg(id), query, reply);
}

Qorm::ProjectData JSONClient::getProject(const int &id, bool countItems)
{
    Util::JSONClientLastError scope(this);
    return Requests::getOne<Qorm::ProjectData>(
        *this, scope, QStringLiteral("/projects/%1").arg(id) + countItemsSuffix(countItems), QString());
}

Qorm::ProjectData JSONClient::getProject(const QUuid &uuid, bool countItems)
{
    Util::JSONClientLastError scope(this);
    return Requests::getOne<Qorm::ProjectData>(*this, scope,
        QStringLiteral("/projects/") + uuidToStrippedString(uuid) + countItemsSuffix(countItems), QString());
}

Qorm::ProjectData JSONClient::findProject(const QString &name)
{
    Util::JSONClientLastError scope(this);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("name"), name);
    return Requests::getOne<Qorm::ProjectData>(
        *this, scope, QStringLiteral("/projects") + Requests::querySuffix(query), QString());
}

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
    return getTexts(*this, QStringLiteral("/projects/%1/users").arg(id));
}

QStringList JSONClient::getProjectUsers(const QUuid &uuid)
{
    return getTexts(*this, QStringLiteral("/projects/%1/users").arg(uuidToStrippedString(uuid)));
}

QList<Qorm::ProjectData> JSONClient::getAllProjects()
{
    Util::JSONClientLastError scope(this);
    return Requests::getList<Qorm::ProjectData>(*this, scope, QStringLiteral("/projects?all=true"), QString());
}

QStringList JSONClient::getAllProjectNames()
{
    return getTexts(*this, QStringLiteral("/projects?names=true"));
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
    return Requests::getOne<Qorm::FolderData>(
        *this, scope, QStringLiteral("/project_folders/") + uuidToStrippedString(uuid), QString());
}

bool JSONClient::getProjectFolder(int id, const QUrlQuery &query, QByteArray &reply)
{
    return getRaw(*this, QStringLiteral("/project_folders/%1").arg(id), query, reply);
}

Qorm::FolderData JSONClient::getProjectFolderByPath(int projectId, const QString &path)
{
    Util::JSONClientLastError scope(this);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("folder"), path);
    return Requests::getOne<Qorm::FolderData>(
        *this, scope, QStringLiteral("/projects/%1").arg(projectId) + Requests::querySuffix(query), QString());
}

Qorm::FolderData JSONClient::createProjectFolderByPath(int projectId, const QString &path)
{
    Util::JSONClientLastError scope(this);
    Qorm::AbsoluteFolderData absolute;
    absolute.setProjectID(projectId);
    absolute.setPath(path);
    QByteArray reply;
    Qorm::FolderData folder;
    if (doPost(QStringLiteral("/project_folders"), scope, Requests::body(absolute, 0), reply))
        folder.fromJSON(JSON::JSONToVariant(reply));
    return folder;
}

int JSONClient::createProjectFolder_IDOnly(const Qorm::FolderData &folder)
{
    Util::JSONClientLastError scope(this);
    return Requests::createId(*this, scope, QStringLiteral("/project_folders"), folder);
}

QList<Qorm::ProjectEntryData> JSONClient::getProjectContentsAsList(int projectId)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API::getProjectContents:"), projectId);
    if (projectId <= 0)
        return {};
    return Requests::getList<Qorm::ProjectEntryData>(
        *this, scope, QStringLiteral("/projects/%1?contents=true").arg(projectId), QString());
}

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

bool JSONClient::createProjectEntry(Qorm::ProjectEntryData &entry)
{
    const QString label = QStringLiteral("API::createProjectEntry:");
    if (entry.databaseEntryID() != -1 || entry.entryType() == Qorm::EntryTypeNone) {
        Util::JSONClientLastError scope(this);
        Requests::logLabel(*this, label);
        return false;
    }
    const bool created = Requests::create<Qorm::ProjectEntryData>(
        *this, label, QStringLiteral("/project_entries"), entry,
        [](Qorm::ProjectEntryData &stored, int id) { stored.setDatabaseEntryID(id); },
        [this](int id) { return getProjectEntry(id); });
    // An entry that could not be read back exists all the same (the error says why).
    return created && (didError() || entry.isValid());
}

bool JSONClient::createProjectEntries(QList<Qorm::ProjectEntryData> &entries)
{
    Util::JSONClientLastError scope(this);
    QVariantList array;
    for (const Qorm::ProjectEntryData &entry : qAsConst(entries))
        array.append(entry.toJSON(0));
    if (logging())
        qDebug().noquote() << "API::createProjectEntries:" << JSON::prettyPrint(array);
    QByteArray reply;
    if (!doPost(QStringLiteral("/project_entries"), scope, JSON::VariantToJSON(array), reply))
        return false;
    const QList<Qorm::ProjectEntryData> sent = entries;
    const QList<int> ids = Requests::idsFromReply(reply);
    // The service answers the ids in the order of the entries; only then can a sent entry
    // stand for one that cannot be read back.
    const bool inOrder = ids.size() == sent.size();
    entries.clear();
    bool allCreated = true;
    QString readFailure;
    for (int i = 0; i < ids.size(); ++i) {
        const int id = ids.at(i);
        if (id <= 0) {
            allCreated = false;
            entries.append(Qorm::ProjectEntryData());
            continue;
        }
        Qorm::ProjectEntryData stored = getProjectEntry(id);
        if (didError()) {
            readFailure = getError();
            stored = inOrder ? sent.at(i) : Qorm::ProjectEntryData();
            stored.setDatabaseEntryID(id);
        } else if (!stored.isValid()) {
            allCreated = false;
        }
        entries.append(stored);
    }
    if (!readFailure.isEmpty())
        scope.set(readFailure);
    return allCreated;
}

Qorm::ProjectEntryData JSONClient::getProjectEntryInFolder(
    const char *label, const char *itemKey, int projectId, int folderId, int itemId)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QString::fromLatin1(label));
    if (projectId <= 0)
        return Qorm::ProjectEntryData();
    return Requests::getOne<Qorm::ProjectEntryData>(*this, scope,
        QStringLiteral("/project_entries?project_id=%1&folder_id=%2&%3=%4")
            .arg(projectId)
            .arg(folderId)
            .arg(QLatin1String(itemKey))
            .arg(itemId),
        QString());
}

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

} // namespace Metadata
