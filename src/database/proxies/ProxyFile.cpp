/*
 * Reads and writes the rows of proxy files, their links to clips and their JSON details. The
 * methods check their ids or names first, then run one bound statement through the database
 * helpers, and most report failure as -1, false or an empty name. The two methods that change more
 * than one row run in a transaction, and any return before its commit leaves the work uncommitted.
 * Reading and writing details share helpers, so that lookups by file name and by id treat null
 * values alike.
 */
#include "ProxyFile.h"
#include "LibraryLogging.h"

#include "database/assettable/Asset.h"
#include "database/core/Transaction.h"
#include "util/json/JSON.h"

namespace Qorm {

namespace {

// Transactions and statements must name the same connection; a statement run on another one would
// fall outside the transaction.
const QString gConnection = QStringLiteral("velmorant");

// Names the table and column to check the id against, where the one-argument form sees the number
// alone. Used before a write that would otherwise refer to a missing clip.
bool clipExists(int clipId)
{
    return Database::Util::isValidDatabaseID(gConnection, QStringLiteral("clips"), QStringLiteral("clip_id"), clipId);
}

bool proxyFileExists(int proxyFileId)
{
    return Database::Util::isValidDatabaseID(
        gConnection, QStringLiteral("proxy_files"), QStringLiteral("proxy_file_id"), proxyFileId);
}

// A null value becomes null bytes, stored as NULL, and detailsFromStored answers false for those.
// After a null has been set, getDetails therefore reports the same as for a proxy file that does
// not exist.
QVariant storedDetails(const QVariant &details)
{
    if (details.isNull())
        return QVariant(QByteArray());
    return QVariant(JSON::VariantToJSON(details));
}

// Serves both setDetails overloads; the key is a file name or an id. The details are bound first
// because SET comes before WHERE in both statements.
bool writeDetails(const QString &statement, const QVariant &key, const QVariant &details)
{
    const Database::Util::UpdateResult result
        = Database::Util::executeUpdateQuery(statement, gConnection, {storedDetails(details), key});
    // Results other than UpdateFailed pass as success, including an update that changed no row.
    // The callers therefore check beforehand that the proxy file exists.
    if (result == Database::Util::UpdateFailed) {
        qCWarning(lcLibrary) << "Proxy::setDetails Failed to set" << key << "to" << details;
        return false;
    }
    return true;
}

} // namespace

// The type's text is made before the check so that the warning can show it; the same text is what
// proxy_files.type is compared with.
int ProxyFile::proxyFileIdForClip(int clipId, const Media::ProxyType &type)
{
    const QString typeText = Media::stringFromProxyType(type);
    if (!Database::Util::isValidDatabaseID(clipId) || type == Media::ProxyTypeNone) {
        qCWarning(lcLibrary) << "Qorm::ProxyFile::proxyFileIdForClip: bad inputs" << clipId << typeText;
        return -1;
    }
    return querySingleInt(
        QStringLiteral("SELECT link_clips_proxies.proxy_file_id FROM velmorant.link_clips_proxies INNER JOIN "
                       "velmorant.proxy_files ON proxy_files.proxy_file_id = link_clips_proxies.proxy_file_id WHERE "
                       "link_clips_proxies.clip_id=? AND proxy_files.type=?"),
        gConnection, {clipId, typeText});
}

QString ProxyFile::proxyFileNameForClip(int clipId, const Media::ProxyType &type)
{
    const QString typeText = Media::stringFromProxyType(type);
    if (!Database::Util::isValidDatabaseID(clipId) || type == Media::ProxyTypeNone) {
        qCWarning(lcLibrary) << "Qorm::ProxyFile::proxyFileNameForClip: bad inputs" << clipId << typeText;
        return QString();
    }
    const QString name = querySingleString(
        QStringLiteral("SELECT proxy_files.filename FROM velmorant.link_clips_proxies INNER JOIN "
                       "velmorant.proxy_files ON proxy_files.proxy_file_id = link_clips_proxies.proxy_file_id WHERE "
                       "link_clips_proxies.clip_id=? AND proxy_files.type=?"),
        gConnection, {clipId, typeText});
    // A missing link, a failed query and an empty stored name all end here as an empty name.
    // Unlike proxyFileIdForClip, this method logs a warning when it finds nothing.
    if (name.isEmpty()) {
        qCWarning(lcLibrary) << "No proxy file for clip from database:" << clipId;
        return QString();
    }
    return name;
}

QString ProxyFile::proxyFileNameForProxyId(int proxyFileId)
{
    if (!Database::Util::isValidDatabaseID(proxyFileId)) {
        qCWarning(lcLibrary) << "Qorm::ProxyFile::proxyFileNameForProxyId: bad proxy_file_id" << proxyFileId;
        return QString();
    }
    return querySingleString(
        QStringLiteral("SELECT proxy_files.filename FROM velmorant.proxy_files WHERE proxy_files.proxy_file_id=?"),
        gConnection, {proxyFileId});
}

// Returns a negative number when nothing is found, which setDetails by file name uses as its test
// for existence.
int ProxyFile::proxyFileIdForFileName(const QString &fileName)
{
    if (fileName.isEmpty()) {
        qCWarning(lcLibrary) << "Qorm::ProxyFile::proxyFileIdForFileName: bad filename";
        return -1;
    }
    return querySingleInt(
        QStringLiteral("SELECT proxy_files.proxy_file_id FROM velmorant.proxy_files WHERE proxy_files.filename=?"),
        gConnection, {fileName});
}

int ProxyFile::addProxyFile(const QString &fileName, const Media::ProxyType &type)
{
    const QString typeText = Media::stringFromProxyType(type);
    // The text is tested besides the type, so a type that has no text is not stored as an empty
    // string that no lookup by type would ask for.
    if (fileName.isEmpty() || type == Media::ProxyTypeNone || typeText.isEmpty()) {
        qCWarning(lcLibrary) << "Qorm::ProxyFile::addProxyFile: bad inputs" << fileName << typeText;
        return -1;
    }
    int id = -1;
    // Version and source are bound as the fixed values 2 and 1 for each new row; just the name and
    // the type come from the caller.
    if (!Database::Util::executeInsertQuery(
            QStringLiteral("INSERT INTO velmorant.proxy_files (filename, version, source, type) VALUES (?, ?, ?, ?)"),
            gConnection, {fileName, 2, 1, typeText}, &id))
        return -1;
    return id;
}

// Does not look at the links itself. unlinkProxyFromClipAndDeleteIfNoMoreLinks counts them first
// and calls this when none are left.
bool ProxyFile::deleteProxyFile(int proxyFileId)
{
    if (!Database::Util::isValidDatabaseID(proxyFileId)) {
        qCWarning(lcLibrary) << "Qorm::deleteProxyFile: invalid ids:" << proxyFileId;
        return false;
    }
    return Database::Util::executeDeleteQuery(
        QStringLiteral("DELETE FROM velmorant.proxy_files WHERE proxy_file_id=?"), gConnection, {proxyFileId});
}

int ProxyFile::linkFileToProxy(int clipId, int proxyFileId)
{
    // The plain id tests come first, so an id of 0 is refused without a query; the rows are looked
    // up for plausible ids only.
    if (!Database::Util::isValidDatabaseID(clipId) || !Database::Util::isValidDatabaseID(proxyFileId)
        || !clipExists(clipId) || !proxyFileExists(proxyFileId)) {
        qCWarning(lcLibrary) << "Qorm::linkFileToProxy: invalid ids:" << clipId << proxyFileId;
        return -1;
    }
    // Starts at 0, not at -1 as in addProxyFile, because a successful insert may report no id.
    // Callers have to test for a negative result, not for 0.
    int id = 0;
    if (!Database::Util::executeInsertQuery(
            QStringLiteral("INSERT INTO velmorant.link_clips_proxies (clip_id, proxy_file_id) VALUES (?, ?)"),
            gConnection, {clipId, proxyFileId}, &id))
        return -1;
    return id;
}

Database::Util::UpdateResult ProxyFile::updateLinkClipToProxy(int clipId, int oldProxyFileId, int newProxyFileId)
{
    // The new proxy file must have a row, as the link is about to point to it. The clip and the
    // old proxy file need no lookup: if they are not linked, the update matches no row.
    if (!Database::Util::isValidDatabaseID(clipId) || !Database::Util::isValidDatabaseID(oldProxyFileId)
        || !Database::Util::isValidDatabaseID(newProxyFileId) || !proxyFileExists(newProxyFileId)) {
        qCWarning(lcLibrary) << "Qorm::updateLinkClipToProxy: invalid ids:" << clipId << oldProxyFileId
                             << newProxyFileId;
        return Database::Util::UpdateFailed;
    }
    // The link and the revision that tells other clients about it go together.
    Database::Transaction transaction(gConnection);
    if (!transaction.isValid())
        return Database::Util::UpdateFailed;
    const Database::Util::UpdateResult result = Database::Util::executeUpdateQuery(
        QStringLiteral("UPDATE velmorant.link_clips_proxies SET proxy_file_id=? WHERE clip_id=? AND proxy_file_id=?"),
        gConnection, {newProxyFileId, clipId, oldProxyFileId});
    // Anything but Updated is handed back before the revision is touched, so an update that
    // changed nothing does not announce a change to other clients.
    if (result != Database::Util::Updated)
        return result;
    const int assetId = SQL::Asset::idForClip(clipId);
    // A clip without an asset has no revision to raise, and its link change is still committed. If
    // raising the revision fails for an existing asset, the method returns without a commit and
    // the link change is given up too.
    if (Database::Util::isValidDatabaseID(assetId) && SQL::Asset::updateRevision(assetId) < 0) {
        qCWarning(lcLibrary) << "Qorm::updateLinkClipToProxy: failed to raise the revision of asset" << assetId;
        return Database::Util::UpdateFailed;
    }
    // The update counts only once it is committed, so a failed commit is reported as UpdateFailed
    // although the statement itself succeeded.
    if (!transaction.commit())
        return Database::Util::UpdateFailed;
    return result;
}

// Removes the link alone; the proxy file's row stays even when this was its last link.
bool ProxyFile::unlinkFileFromProxy(int clipId, int proxyFileId)
{
    if (!Database::Util::isValidDatabaseID(clipId) || !Database::Util::isValidDatabaseID(proxyFileId)) {
        qCWarning(lcLibrary) << "Qorm::unlinkFileFromProxy: invalid ids:" << clipId << proxyFileId;
        return false;
    }
    return Database::Util::executeDeleteQuery(
        QStringLiteral("DELETE FROM velmorant.link_clips_proxies WHERE clip_id=? AND proxy_file_id=?"), gConnection,
        {clipId, proxyFileId});
}

int ProxyFile::unlinkProxyFromClipAndDeleteIfNoMoreLinks(int clipId, int proxyFileId)
{
    if (!Database::Util::isValidDatabaseID(clipId) || !Database::Util::isValidDatabaseID(proxyFileId)) {
        qCWarning(lcLibrary) << "Qorm::unlinkProxyFromClipAndDeleteIfNoMoreLinks: invalid ids:" << clipId
                             << proxyFileId;
        return -1;
    }
    // A proxy row that could not go keeps its link too, so the caller may try again.
    Database::Transaction transaction(gConnection);
    if (!transaction.isValid())
        return -1;
    // The link goes before the count, so the count no longer includes this clip. With two links
    // the result is 1 and the row stays; with one it is 0 and the row is deleted. These calls use
    // the transaction's connection and so belong to it.
    if (!unlinkFileFromProxy(clipId, proxyFileId))
        return -1;
    const int remaining = countClipsLinkedToAProxy(proxyFileId);
    // Has to be told apart from 0: a failed count taken for "no links" would delete a proxy file
    // that other clips still use.
    if (remaining < 0)
        return -1;
    if (remaining == 0 && !deleteProxyFile(proxyFileId)) {
        qCWarning(lcLibrary) << "Qorm::unlinkProxyFromClipAndDeleteIfNoMoreLinks: failed to delete proxy file"
                             << proxyFileId;
        return -1;
    }
    if (!transaction.commit())
        return -1;
    return remaining;
}

int ProxyFile::countClipsLinkedToAProxy(int proxyFileId)
{
    if (!Database::Util::isValidDatabaseID(proxyFileId)) {
        qCWarning(lcLibrary) << "Qorm::ProxyFile::countClipsLinkedToAProxy: bad proxy_file_id" << proxyFileId;
        return -1;
    }
    return querySingleInt(QStringLiteral("SELECT COUNT(*) FROM velmorant.link_clips_proxies WHERE proxy_file_id=?"),
        gConnection, {proxyFileId});
}

// Tests for null rather than empty: bytes that are empty but not null go on to the JSON conversion
// and the answer is true.
bool ProxyFile::detailsFromStored(const QByteArray &stored, QVariant &details)
{
    if (stored.isNull())
        return false;
    details = JSON::JSONToVariant(stored);
    return true;
}

bool ProxyFile::getDetails(const QString &fileName, QVariant &details)
{
    return detailsFromStored(
        querySingleByteArray(
            QStringLiteral("SELECT details FROM velmorant.proxy_files WHERE filename=?"), gConnection, {fileName}),
        details);
}

bool ProxyFile::getDetails(int proxyFileId, QVariant &details)
{
    if (!Database::Util::isValidDatabaseID(proxyFileId)) {
        qCWarning(lcLibrary) << "Qorm::ProxyFile::getDetails: bad proxy_file_id" << proxyFileId;
        return false;
    }
    return detailsFromStored(querySingleByteArray(QStringLiteral("SELECT details FROM velmorant.proxy_files WHERE "
                                                                 "proxy_file_id=?"),
                                 gConnection, {proxyFileId}),
        details);
}

// Looks the name up first and then updates by name, which costs a second statement but lets an
// unknown name be reported.
bool ProxyFile::setDetails(const QString &fileName, const QVariant &details)
{
    // A name no proxy file has would update nothing and read as success.
    if (fileName.isEmpty() || proxyFileIdForFileName(fileName) < 0) {
        qCWarning(lcLibrary) << "Qorm::ProxyFile::setDetails: no proxy file named" << fileName;
        return false;
    }
    return writeDetails(
        QStringLiteral("UPDATE velmorant.proxy_files SET details=? WHERE( filename=? )"), fileName, details);
}

bool ProxyFile::setDetails(int proxyFileId, const QVariant &details)
{
    // The row is looked up for the same reason as in the overload for file names: an update that
    // matches nothing would pass as success.
    if (!Database::Util::isValidDatabaseID(proxyFileId) || !proxyFileExists(proxyFileId)) {
        qCWarning(lcLibrary) << "Qorm::ProxyFile::setDetails: bad proxy_file_id" << proxyFileId;
        return false;
    }
    return writeDetails(
        QStringLiteral("UPDATE velmorant.proxy_files SET details=? WHERE( proxy_file_id=? )"), proxyFileId, details);
}

} // namespace Qorm
