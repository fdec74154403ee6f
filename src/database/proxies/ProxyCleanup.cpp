/*
 * Works out which proxy files a clean-up run removes and whether one clip's proxy should be made
 * or kept; it deletes nothing itself. matchingProxyFiles reads sets of proxy file ids by category
 * (old, offline, excluded, archived), combines them with set arithmetic and can count the outcome
 * per media space. Each category query reports through a bool pointer whether it could be read,
 * and a false there ends the run, because an empty set alone reads as nothing found.
 * shouldCreateProxyFile applies age, exclusion and backup tests to one clip's video file.
 */
#include "LibraryLogging.h"
#include "ProxyFile.h"

#include "database/keb/Keb.h"
#include "database/mediaspaces/MediaSpace.h"

#include <QDateTime>

#include <algorithm>
#include <limits>

namespace Qorm {

namespace {

// ProxyFile.cpp holds its own copy of this name in its unnamed namespace, so a change has to be
// made in both. The statements spell out the schema name themselves and do not follow this
// constant.
const QString gConnection = QStringLiteral("velmorant");

// Items per IN list: the server refuses a statement with more than 65,535 placeholders, and the
// media-space statements bind each name twice.
constexpr int gBatch = 10000;

// Cuts the list into consecutive parts that keep its order: 25,000 items give parts of 10,000,
// 10,000 and 5,000. An empty list gives no parts, so a caller's loop runs no statement at all.
template<typename T>
QList<QList<T>> batches(const QList<T> &items)
{
    QList<QList<T>> parts;
    // mid() stops at the end of the list, so the last part needs no length of its own.
    for (int first = 0; first < items.size(); first += gBatch)
        parts.append(items.mid(first, gBatch));
    return parts;
}

// The media-space lookups answer an empty list both for "none" and for a failed statement. An
// empty answer is checked with a count over the same rows (-1 when it fails): the clean-up must
// not take an unread space for an empty one.
bool countIsZero(const QString &statement, const QList<QVariant> &values = {})
{
    // A failed count (-1) and a count above 0 both answer false, and the caller then treats its
    // empty list as unread.
    return querySingleInt(statement, gConnection, values) == 0;
}

// The count runs just for an empty list, through the short-circuit of the or. Its WHERE clause has
// to cover the same spaces as the lookup: a wider one would turn a true "none" into a failure, a
// narrower one could hide a failed lookup.
QStringList onlineSpaceNames(bool *ok)
{
    const QStringList names = SQL::MediaSpace::allOnlineSpaceNames();
    *ok = !names.isEmpty()
        || countIsZero(QStringLiteral("SELECT COUNT(*) FROM velmorant.media_spaces WHERE (removed IS NULL)"));
    return names;
}

// Same scheme as onlineSpaceNames. A false in ok makes proxyFilesOfArchivedClips give up before it
// reads any proxy file.
QStringList archivedSpaceNames(bool *ok)
{
    const QStringList names = SQL::MediaSpace::getArchivedMediaSpaceNames();
    *ok = !names.isEmpty()
        || countIsZero(QStringLiteral("SELECT COUNT(*) FROM velmorant.media_spaces WHERE archive=1"));
    return names;
}

// A location whose space could not be read has no space name: it might be an excluded one.
bool locationsRead(const QList<Qorm::LocationData> &locations, const QString &table, int fileId)
{
    // For an empty list the count decides: 0 means the file has no location in this table, while 3
    // or -1 means that the list cannot be relied on.
    if (locations.isEmpty()) {
        // The table name goes into both %1 places as text, since a bound placeholder cannot stand
        // for a table. The callers pass literals; the file id is bound.
        return countIsZero(QStringLiteral("SELECT COUNT(*) FROM velmorant.%1 JOIN velmorant.media_space_locations ON "
                                          "%1.media_space_location_id = media_space_locations.media_space_location_id "
                                          "WHERE file_id=?")
                               .arg(table),
            {fileId});
    }
    // One nameless location spoils the whole list. Compared with the excluded names it would
    // simply not match, and the file would pass as unprotected.
    for (const Qorm::LocationData &location : locations) {
        if (location.mediaSpaceName().isEmpty())
            return false;
    }
    return true;
}

// Writes ok without a null test, unlike the public methods, so the caller must pass a valid
// pointer. The table named here is the one the check counts in and has to fit the lookup above it.
QList<Qorm::LocationData> onlineFileLocations(int fileId, bool *ok)
{
    const QList<Qorm::LocationData> locations = SQL::MediaSpace::onlineFileLocations(fileId);
    *ok = locationsRead(locations, QStringLiteral("files_in_media_spaces"), fileId);
    return locations;
}

QList<Qorm::LocationData> goneFileLocations(int fileId, bool *ok)
{
    const QList<Qorm::LocationData> locations = SQL::MediaSpace::goneFileLocations(fileId);
    *ok = locationsRead(locations, QStringLiteral("gone_file_locations"), fileId);
    return locations;
}

// Lets the public methods take a null ok, which is their default, without a test at each exit.
void setOk(bool *ok, bool value)
{
    if (ok)
        *ok = value;
}

// The proxy files linked to clips whose video or audio files lie at a location of one of the
// named spaces in the location table; both halves bind the names.
bool addProxyFilesAtLocations(const QString &locationTable, const QStringList &names, QSet<int> &ids)
{
    // %1 is the essence table, %2 the location table and %3 the placeholders for the names. The
    // joins lead from the proxy link over the clip to its files, their locations and the spaces.
    const QString half = QStringLiteral(
        "SELECT DISTINCT link_clips_proxies.proxy_file_id FROM velmorant.link_clips_proxies INNER JOIN "
        "velmorant.%1 ON %1.clip_id = link_clips_proxies.clip_id INNER JOIN velmorant.%2 ON %2.file_id = "
        "%1.file_id INNER JOIN velmorant.media_space_locations ON media_space_locations.media_space_location_id = "
        "%2.media_space_location_id INNER JOIN velmorant.media_spaces ON media_spaces.media_space_id = "
        "media_space_locations.media_space_id WHERE media_spaces.media_space_name IN (%3) ");
    // The ids of all batches gather in the caller's set, where a proxy found through several names
    // stays one entry. A failing batch leaves the ids of earlier ones in the set, so the caller
    // has to drop it on false.
    for (const QList<QString> &part : batches(QList<QString>(names))) {
        const QString placeholders = Database::Util::positionalBindingString(part.size());
        const QString statement = QStringLiteral("%1 UNION %2")
                                      .arg(half.arg(QStringLiteral("video_essence"), locationTable, placeholders),
                                          half.arg(QStringLiteral("audio_essence"), locationTable, placeholders));
        QList<QVariant> values;
        for (const QString &name : part)
            values << name;
        // Values are bound in the order of the placeholders, the video half first and then the
        // audio half: names A and B are bound as A, B, A, B.
        values += values;
        if (!Database::Util::executeMultiSelectQueryToSet(statement, gConnection, values, ids))
            return false;
    }
    return true;
}

// Gives one row per pair of proxy file and media space. UNION rather than UNION ALL drops repeats:
// a proxy whose clip has video and audio in the same space yields one row, which the count per
// space relies on.
QString selectionAt(const QString &locationTable)
{
    const QString half = QStringLiteral(
        "SELECT DISTINCT link_clips_proxies.proxy_file_id, proxy_files.filename, media_spaces.media_space_name, "
        "media_spaces.uuid FROM velmorant.link_clips_proxies INNER JOIN velmorant.proxy_files ON "
        "proxy_files.proxy_file_id = link_clips_proxies.proxy_file_id INNER JOIN velmorant.%1 ON %1.clip_id = "
        "link_clips_proxies.clip_id INNER JOIN velmorant.%2 ON %2.file_id = %1.file_id INNER JOIN "
        "velmorant.media_space_locations ON media_space_locations.media_space_location_id = "
        "%2.media_space_location_id INNER JOIN velmorant.media_spaces ON media_spaces.media_space_id = "
        "media_space_locations.media_space_id");
    return QStringLiteral("%1 UNION %2")
        .arg(half.arg(QStringLiteral("video_essence"), locationTable),
            half.arg(QStringLiteral("audio_essence"), locationTable));
}

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

// One old video or audio file of one linked clip is enough to select a proxy, even when the clip's
// other files are newer.
QSet<int> ProxyFile::proxyFilesOlderThan(const QDate &date, bool *ok)
{
    QSet<int> ids;
    // Reported as a failure, so that matchingProxyFiles would end its run instead of reading the
    // empty set as "no old files".
    if (!date.isValid()) {
        qCWarning(lcLibrary) << "Qorm::ProxyFile::proxyFilesOlderThan: invalid date";
        setOk(ok, false);
        return ids;
    }
    // Before the day's start rather than DATE(files.modified) before the day: the same test,
    // which the index on files.modified serves.
    const QDateTime start(date, QTime(0, 0), Qt::UTC);
    // The start is bound once for each half of the UNION. The comparison is strict: a file
    // modified at 00:00:00 UTC on the date is not selected, one modified a second earlier is.
    const bool ran = Database::Util::executeMultiSelectQueryToSet(
        QStringLiteral("SELECT link_clips_proxies.proxy_file_id FROM velmorant.link_clips_proxies INNER JOIN "
                       "velmorant.video_essence ON video_essence.clip_id = link_clips_proxies.clip_id INNER JOIN "
                       "velmorant.files ON files.file_id = video_essence.file_id WHERE files.modified<? UNION SELECT "
                       "link_clips_proxies.proxy_file_id FROM velmorant.link_clips_proxies INNER JOIN "
                       "velmorant.audio_essence ON audio_essence.clip_id = link_clips_proxies.clip_id INNER JOIN "
                       "velmorant.files ON files.file_id = audio_essence.file_id WHERE files.modified<? "),
        gConnection, {start, start}, ids);
    setOk(ok, ran);
    return ran ? ids : QSet<int>();
}

// The first part finds clips with neither video nor audio essence, which the inner joins of the
// other two parts would miss. Those two look at each file by itself, so a clip whose video is
// online but whose audio is nowhere counts as offline.
QSet<int> ProxyFile::proxyFilesOfOfflineFiles(bool *ok)
{
    QSet<int> ids;
    const bool ran = Database::Util::executeMultiSelectQueryToSet(
        QStringLiteral(
            "SELECT DISTINCT link_clips_proxies.proxy_file_id FROM velmorant.link_clips_proxies WHERE    NOT EXISTS( "
            "SELECT *         FROM velmorant.video_essence         WHERE video_essence.clip_id = "
            "link_clips_proxies.clip_id)    AND NOT EXISTS( SELECT *         FROM velmorant.audio_essence         "
            "WHERE audio_essence.clip_id = link_clips_proxies.clip_id) UNION SELECT DISTINCT "
            "link_clips_proxies.proxy_file_id FROM velmorant.link_clips_proxies INNER JOIN velmorant.video_essence ON "
            "video_essence.clip_id = link_clips_proxies.clip_id WHERE    NOT EXISTS( SELECT *         FROM "
            "velmorant.files_in_media_spaces         WHERE files_in_media_spaces.file_id = video_essence.file_id) "
            "UNION SELECT DISTINCT link_clips_proxies.proxy_file_id FROM velmorant.link_clips_proxies INNER JOIN "
            "velmorant.audio_essence ON audio_essence.clip_id = link_clips_proxies.clip_id WHERE    NOT EXISTS( "
            "SELECT *         FROM velmorant.files_in_media_spaces         WHERE files_in_media_spaces.file_id = "
            "audio_essence.file_id) "),
        gConnection, {}, ids);
    setOk(ok, ran);
    return ran ? ids : QSet<int>();
}

QSet<int> ProxyFile::proxyFilesInMediaSpaces(const QStringList &names, bool *ok)
{
    // Set up front for the exit on an empty list of names, which is a valid answer; the later
    // exits overwrite it.
    setOk(ok, true);
    QSet<int> ids;
    if (names.isEmpty())
        return ids;
    bool namesRead = false;
    // Has to be known before the gone locations are searched. An unread list taken for an empty
    // one would make every named space look offline and bring in files gone from spaces that are
    // still online.
    const QStringList online = onlineSpaceNames(&namesRead);
    if (!namesRead) {
        setOk(ok, false);
        return QSet<int>();
    }
    QStringList notOnline;
    const QSet<QString> onlineSet(online.cbegin(), online.cend());
    // For the names A, B, B with A online, notOnline becomes just B: files gone from B count,
    // files gone from A do not. The second test keeps repeated names from being bound again.
    for (const QString &name : names) {
        if (!onlineSet.contains(name) && !notOnline.contains(name))
            notOnline << name;
    }
    // Each search runs only if the one before it succeeded, and all add to the same set. After a
    // failure the partly filled set is replaced by an empty one on return.
    bool ran = addProxyFilesAtLocations(QStringLiteral("files_in_media_spaces"), names, ids);
    if (ran && !notOnline.isEmpty())
        ran = addProxyFilesAtLocations(QStringLiteral("gone_file_locations"), notOnline, ids);
    if (ran)
        ran = addProxyFilesAtLocations(QStringLiteral("archive_file_locations"), names, ids);
    setOk(ok, ran);
    return ran ? ids : QSet<int>();
}

QSet<int> ProxyFile::proxyFilesOfArchivedClips(bool *ok)
{
    bool namesRead = false;
    const QStringList archiveSpaces = archivedSpaceNames(&namesRead);
    if (!namesRead) {
        setOk(ok, false);
        return QSet<int>();
    }
    // A local flag is needed because the caller's ok may be null and the failure must still be
    // noticed. With no archive spaces the call gives an empty set and true, so the backup query
    // below still runs.
    bool inSpaces = false;
    QSet<int> ids = proxyFilesInMediaSpaces(archiveSpaces, &inSpaces);
    if (!inSpaces) {
        setOk(ok, false);
        return QSet<int>();
    }
    // Adds to the ids already found in the archive spaces. One video or audio file with a row in
    // keb_backups is enough.
    const bool ran = Database::Util::executeMultiSelectQueryToSet(
        QStringLiteral("SELECT DISTINCT link_clips_proxies.proxy_file_id FROM velmorant.link_clips_proxies INNER JOIN "
                       "velmorant.video_essence ON video_essence.clip_id = link_clips_proxies.clip_id INNER JOIN "
                       "velmorant.keb_backups ON video_essence.file_id = keb_backups.file_id UNION SELECT DISTINCT "
                       "link_clips_proxies.proxy_file_id FROM velmorant.link_clips_proxies INNER JOIN "
                       "velmorant.audio_essence ON audio_essence.clip_id = link_clips_proxies.clip_id INNER JOIN "
                       "velmorant.keb_backups ON audio_essence.file_id = keb_backups.file_id "),
        gConnection, {}, ids);
    setOk(ok, ran);
    return ran ? ids : QSet<int>();
}

// Adds to what the map already holds, so calls for successive batches sum up; the caller chooses
// what the map starts from.
void ProxyFile::addDetailRows(DetailsMap &details, const QList<QueryRow> &rows)
{
    for (const QueryRow &row : rows) {
        if (row.size() < 3)
            continue;
        bool isNumber = false;
        const int count = row.at(2).toInt(&isNumber);
        if (!isNumber || count < 1)
            continue;
        // Name and uuid form the key together, so spaces sharing a name stay apart. Text that is
        // no valid uuid gives the null QUuid, and such rows of one name share an entry.
        const QPair<QString, QUuid> space(
            Database::Util::toString(row.at(0)), QUuid::fromString(Database::Util::toString(row.at(1))));
        // Saturating: counts come from rows any client may have written.
        const qint64 sum = qint64(details.value(space, 0)) + count;
        // With 2,147,483,647 stored and a count of 5, the 64-bit sum 2,147,483,652 is cut back to
        // 2,147,483,647 instead of overflowing int.
        details.insert(space, int(qMin<qint64>(sum, std::numeric_limits<int>::max())));
    }
}

bool ProxyFile::buildDetailsMapFromProxyFileIds(const QSet<int> &ids, DetailsMap &details)
{
    if (ids.isEmpty())
        return true;
    // The UNIONs also drop repeats across the three location tables, so a proxy both online and
    // archived in one space counts once there. A proxy lying in two spaces counts in each, and the
    // totals may therefore exceed the number of ids.
    const QString statement = QStringLiteral(
        "SELECT media_space_name, uuid, COUNT(ProxyMediaSpaceTable.proxy_file_id) AS proxy_count FROM ( %1 UNION %2 "
        "UNION %3 ) AS ProxyMediaSpaceTable WHERE ProxyMediaSpaceTable.proxy_file_id IN ( %4 ) GROUP BY "
        "media_space_name, uuid");
    const QString online = selectionAt(QStringLiteral("files_in_media_spaces"));
    const QString gone = selectionAt(QStringLiteral("gone_file_locations"));
    const QString archive = selectionAt(QStringLiteral("archive_file_locations"));
    // QSet has no defined order; sorting gives the same batches for the same ids.
    QList<int> sorted(ids.cbegin(), ids.cend());
    std::sort(sorted.begin(), sorted.end());
    // Kept apart from details because a later batch can fail after earlier ones were counted. Of
    // 12,000 ids, 40 in a space from the first 10,000 and 5 from the other 2,000 end up as 45.
    DetailsMap counted;
    for (const QList<int> &part : batches(sorted)) {
        QList<QVariant> values;
        for (int id : part)
            values << id;
        bool ran = false;
        QSqlQuery result = Database::Util::executeQuery(
            statement.arg(online, gone, archive, Database::Util::positionalBindingString(part.size())), gConnection,
            values, &ran);
        if (!ran) {
            qCWarning(lcLibrary)
                << "Qorm::ProxyFile::buildDetailsMapFromProxyFileIds: the count per media space failed";
            return false;
        }
        QList<QueryRow> rows;
        while (result.next())
            rows.append(QueryRow {result.value(0), result.value(1), result.value(2)});
        addDetailRows(counted, rows);
    }
    // Reached when all batches have succeeded. Entries of spaces that were not counted here stay
    // in details.
    for (auto it = counted.cbegin(); it != counted.cend(); ++it)
        details.insert(it.key(), it.value());
    return true;
}

// An empty list on either side matches nothing, so the answer is false; whether the locations
// could be read has to be settled before the call.
bool ProxyFile::locationsMatchSpaces(const QList<Qorm::LocationData> &locations, const QStringList &names)
{
    for (const Qorm::LocationData &location : locations) {
        if (names.contains(location.mediaSpaceName(), Qt::CaseSensitive))
            return true;
    }
    return false;
}

// Reads the old and offline sets first, then the excluded and archived ones that alter them, and
// writes results as its last step. An empty list can mean disabled settings, nothing to remove or
// a failed query, and the return value does not tell these apart.
QList<int> ProxyFile::matchingProxyFiles(
    const ProxyManagementConfig &settings, ProxyManagementResults &results, bool count)
{
    qCDebug(lcLibrary).noquote() << "ProxyFile::matchingProxyFiles:"
                                 << "\n  enabled:" << flag(settings.enabled)
                                 << "\n  delete archived files:" << flag(settings.deleteArchived)
                                 << "\n  delete offline files:" << flag(settings.deleteOffline)
                                 << "\n  delete unknown files:" << flag(settings.deleteUnknown)
                                 << "\n  delete old files:" << flag(settings.deleteOld) << "( if older than"
                                 << settings.maximumAgeInDays << " days)"
                                 << "\n  exclude files in media space:" << flag(settings.excludeMediaSpaces)
                                 << settings.mediaSpaces.join(QLatin1Char(','));
    if (!settings.valid)
        return {};
    if (!settings.enabled) {
        qCDebug(lcLibrary) << " - not enabled - nothing to do";
        return {};
    }
    // Shared exit for a category that could not be read; it returns before results is written.
    const auto failed = [](const char *category) {
        qCWarning(lcLibrary) << "ProxyFile::matchingProxyFiles: could not read the proxy files" << category
                             << "- removing none";
        return QList<int>();
    };

    bool ok = true;
    QSet<int> old;
    if (!settings.deleteOld) {
        qCDebug(lcLibrary) << " - not deleting old files";
    } else if (settings.maximumAgeInDays < 0) {
        // A negative age would move the cut-off into the future and select files modified today.
        // It turns off the age category alone: offline files are still looked for.
        qCWarning(lcLibrary) << " - maximum age should be >= 0";
    } else {
        // Days as files.modified counts them: in UTC.
        const QDate cutOff = QDateTime::currentDateTimeUtc().date().addDays(-qint64(settings.maximumAgeInDays));
        // With an age of 0 the cut-off is today, so files last modified yesterday or earlier
        // match. With 30 it is the day 30 days back, and files modified on that day do not match
        // yet.
        old = proxyFilesOlderThan(cutOff, &ok);
        if (!ok)
            return failed("of old files");
        qCDebug(lcLibrary) << " - there are" << old.size() << "proxy files of files last modified before" << cutOff;
    }

    QSet<int> offline;
    if (settings.deleteOffline) {
        offline = proxyFilesOfOfflineFiles(&ok);
        if (!ok)
            return failed("for offline media");
        qCDebug(lcLibrary) << " - there are" << offline.size() << "proxy files for offline media";
    }

    if (old.isEmpty() && offline.isEmpty()) {
        qCDebug(lcLibrary) << " - no old or offline files - nothing to do";
        return {};
    }

    QSet<int> excluded;
    if (settings.excludeMediaSpaces) {
        excluded = proxyFilesInMediaSpaces(settings.mediaSpaces, &ok);
        if (!ok)
            return failed("in excluded media spaces");
        qCDebug(lcLibrary) << " - there are" << excluded.size() << "proxy files that are in excluded media spaces";
    }

    // Read whatever deleteArchived says, since the set is either added to the removals or held
    // back from them. A failure therefore ends the run in both cases.
    const QSet<int> archived = proxyFilesOfArchivedClips(&ok);
    if (!ok)
        return failed("of archived clips");
    qCDebug(lcLibrary) << " - there are" << archived.size() << "proxy files that correspond to archived clips";

    // Both sets are trimmed before remove is built from them and before they are counted, so the
    // list and the counts start from the same ids.
    old.subtract(excluded);
    offline.subtract(excluded);
    QSet<int> remove = old;
    remove.unite(offline);
    if (settings.deleteArchived)
        remove.unite(archived);
    else
        remove.subtract(archived);

    // Written to a copy: a run that fails later reports nothing.
    ProxyManagementResults outcome = results;
    // Makes the three groups disjoint so that their counts add up to the size of remove, which is
    // already built and unaffected. Old {1,2,3}, offline {3,4} and archived {4,5} give 2, 1 and 2
    // for the five ids removed with deleteArchived, and 2, 1 and 0 for the ids 1, 2 and 3 without
    // it.
    if (count) {
        old.subtract(archived);
        old.subtract(offline);
        offline.subtract(archived);
        outcome.onlineProxyFilesToDelete = old.size();
        outcome.offlineProxyFilesToDelete = offline.size();
        outcome.archivedProxyFilesToDelete = settings.deleteArchived ? archived.size() : 0;
    }
    qCDebug(lcLibrary) << " - there are" << remove.size() << "proxy files left to remove";

    // The map starts empty, so the details cover this run alone and replace those of an earlier
    // one.
    if (settings.buildDetails) {
        DetailsMap details;
        if (!buildDetailsMapFromProxyFileIds(remove, details))
            return failed("per media space");
        qCDebug(lcLibrary) << " - detail of how many proxy files within which media space will be deleted is"
                           << details;
        outcome.details = details;
    }
    // The one place where results is written, after the last step that can fail.
    results = outcome;
    return QList<int>(remove.cbegin(), remove.cend());
}

// Each test that cannot be decided returns true, so false is reached just when all of them have
// been passed. With the age rule turned off, nothing is queried and the proxy is kept.
bool ProxyFile::shouldCreateProxyFile(int clipId, const ProxyManagementConfig &settings)
{
    if (!Database::Util::isValidDatabaseID(clipId) || !settings.valid || !settings.enabled || !settings.deleteOld
        || settings.maximumAgeInDays < 0)
        return true;
    // A clip without a video file, such as one with audio alone, gives no valid id and keeps its
    // proxy. Audio files are not examined here.
    const int fileId = querySingleInt(
        QStringLiteral("SELECT video_essence.file_id FROM velmorant.video_essence WHERE video_essence.clip_id=?"),
        gConnection, {clipId});
    if (!Database::Util::isValidDatabaseID(fileId))
        return true;
    // Both in UTC: files.modified is stored in UTC.
    const QDateTime cutOff = QDateTime::currentDateTimeUtc().addDays(-qint64(settings.maximumAgeInDays));
    const QDateTime stored = querySingleDateTime(
        QStringLiteral("SELECT DISTINCT files.modified FROM velmorant.files WHERE files.file_id=?"), gConnection,
        {fileId});
    if (!stored.isValid())
        return true;
    const QDateTime modified = Database::Util::fromDatabaseDate(stored);
    // The limit keeps the time of day, whereas matchingProxyFiles counts whole days: an age of 7
    // at 15:00 puts it at 15:00 seven days back. A file modified at that very moment is not newer
    // and goes on to the tests below.
    if (cutOff < modified) {
        qCDebug(lcLibrary) << "file modified after" << cutOff << "(modified at" << modified << ")"
                           << "- keeping any proxy";
        return true;
    }
    // Both lookups write the same flag, so each result has to be tested before the next call
    // overwrites it.
    if (settings.excludeMediaSpaces) {
        bool read = false;
        const QList<Qorm::LocationData> online = onlineFileLocations(fileId, &read);
        // A location list that could not be read might hold an excluded space.
        if (!read || locationsMatchSpaces(online, settings.mediaSpaces))
            return true;
        const QList<Qorm::LocationData> gone = goneFileLocations(fileId, &read);
        if (!read || locationsMatchSpaces(gone, settings.mediaSpaces))
            return true;
    }
    // When archived proxies are to be deleted, a backup protects nothing and need not be counted.
    if (settings.deleteArchived)
        return false;
    // A count that failed (-1) keeps the proxy as a backup would.
    if (SQL::Keb::countBackupLocations(fileId) != 0) {
        qCDebug(lcLibrary) << " - clips file is backed up, should create/keep proxy";
        return true;
    }
    return false;
}

} // namespace Qorm
