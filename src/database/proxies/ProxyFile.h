#pragma once

#include "database/core/DatabaseUtil.h"
#include "database/core/QueryHelpers.h"
#include "media/streams/ProxyQuality.h"
#include "records/assets/LocationData.h"
#include "records/servicedata/ProxyManagement.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

#include <functional>

namespace Qorm {

// Proxy files (velmorant.proxy_files, known by their file names) and their links to clips
// (velmorant.link_clips_proxies), and the matching of the proxy clean-up over them. Every
// operation runs on the calling thread's connection; ids of 0 or less, and writes naming a clip
// or proxy file that has no row, are refused with a warning before any statement.
class ProxyFile
{
public:
    ProxyFile() = delete;

    // A clip has at most one proxy of each type; the first row when there are more. -1 or an
    // empty name when there is none.
    static int proxyFileIdForClip(int clipId, const Media::ProxyType &type);
    static QString proxyFileNameForClip(int clipId, const Media::ProxyType &type);
    static QString proxyFileNameForProxyId(int proxyFileId);
    static int proxyFileIdForFileName(const QString &fileName);

    // The new proxy file id; -1 for an empty name, the type none or a failed insert.
    static int addProxyFile(const QString &fileName, const Media::ProxyType &type);
    // True when the statement ran, also when there was no such row.
    static bool deleteProxyFile(int proxyFileId);
    // The id the insert reports (0: the link table generates none); -1 on failure.
    static int linkFileToProxy(int clipId, int proxyFileId);
    // Points the clip's link at another proxy file and raises the clip's asset revision, both or
    // neither.
    static Database::Util::UpdateResult updateLinkClipToProxy(int clipId, int oldProxyFileId, int newProxyFileId);
    static bool unlinkFileFromProxy(int clipId, int proxyFileId);
    // The clips still linked to the proxy file after the clip's link is gone, 0 when the proxy
    // file's row was deleted with it; -1 when any step failed, leaving link and row as they were.
    static int unlinkProxyFromClipAndDeleteIfNoMoreLinks(int clipId, int proxyFileId);
    // -1 when the count fails.
    static int countClipsLinkedToAProxy(int proxyFileId);

    // The stored JSON value; false (the value untouched) for no proxy file, NULL or failure.
    static bool getDetails(const QString &fileName, QVariant &details);
    static bool getDetails(int proxyFileId, QVariant &details);
    // A null value stores NULL. False only when the statement failed.
    static bool setDetails(const QString &fileName, const QVariant &details);
    static bool setDetails(int proxyFileId, const QVariant &details);
    // The details column's bytes as getDetails reads them: false for null bytes.
    static bool detailsFromStored(const QByteArray &stored, QVariant &details);

    // The sets of proxy files linked to clips whose video or audio files are in a category. A
    // failed query gives an empty set and, when ok is given, false in it: an empty set alone
    // does not tell "none" from "could not tell".
    //
    // Files last modified before the date's start (UTC, as files.modified is stored).
    static QSet<int> proxyFilesOlderThan(const QDate &date, bool *ok = nullptr);
    // Clips without essences, or with a video or audio file that is online nowhere.
    static QSet<int> proxyFilesOfOfflineFiles(bool *ok = nullptr);
    // Files online, archived, or gone from a space that is no longer online, in one of the named
    // spaces (exact names). Empty for no names.
    static QSet<int> proxyFilesInMediaSpaces(const QStringList &names, bool *ok = nullptr);
    // Files in the archive spaces, or with an archive backup.
    static QSet<int> proxyFilesOfArchivedClips(bool *ok = nullptr);

    using DetailsMap = QMap<QPair<QString, QUuid>, int>;
    // Sets, per media space, how many of the proxy files lie in it (once per space however many
    // of their files lie there), replacing the space's entry. The ids go in batches under the
    // server's placeholder limit; each id is in one batch, so the batches' counts add up. False
    // when a batch failed, and the map is then left as it was.
    static bool buildDetailsMapFromProxyFileIds(const QSet<int> &ids, DetailsMap &details);
    // Adds the counts of rows of (media_space_name, uuid, proxy_count) as the details query
    // gives them; a row whose count is not a number above 0 adds nothing.
    static void addDetailRows(DetailsMap &details, const QList<QueryRow> &rows);

    // Whether one of the locations lies in one of the named spaces, letter case counting.
    static bool locationsMatchSpaces(const QList<Qorm::LocationData> &locations, const QStringList &names);

    // The proxy files a clean-up run with these settings removes. Any query that fails ends the
    // run with an empty list and leaves the results untouched: a category that could not be
    // read must not let the proxies it protects be removed. With count set, the results get
    // the counts of online, offline and archived proxy files to remove.
    static QList<int> matchingProxyFiles(
        const ProxyManagementConfig &settings, ProxyManagementResults &results, bool count);
    // Whether a proxy should be made or kept for the clip: false only when its video file was
    // last modified before the age limit and neither an excluded space nor, while archived
    // proxies are kept, an archive backup protects it. Any doubt keeps the proxy.
    static bool shouldCreateProxyFile(int clipId, const ProxyManagementConfig &settings);
};

} // namespace Qorm
