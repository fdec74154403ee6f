#include "model/stores/SearchStore.h"
#include "LibraryLogging.h"

#include "model/assets/Clip.h"
#include "model/assets/File.h"
#include "model/assets/Image.h"
#include "model/entries/AssetEntry.h"
#include "model/search/ResultsNotifier.h"
#include "model/search/SearchThreadInterface.h"
#include "model/sequences/Sequence.h"
#include "util/core/CheckedConnect.h"
#include "util/settings/Settings.h"
#include "util/uuid/Uuid.h"

#include <QMetaEnum>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <tuple>

namespace {

// Entries made per turn of the event loop, so that a large result set leaves the GUI responsive.
const int batchSize = 10;

const Settings::Key &pagedResultsKey()
{
    static const Settings::Key key("mediabrowser/paged-search-results", Settings::Key::Reset);
    return key;
}

const bool keysCreated = [] {
    pagedResultsKey();
    return true;
}();

enum class Kind { None, Clip, Sequence, Image, File };

Kind kindOf(const Search::Result &result)
{
    if (result.clipID != -1)
        return Kind::Clip;
    if (result.sequenceID != -1)
        return Kind::Sequence;
    if (result.imageID != -1)
        return Kind::Image;
    if (result.fileID != -1)
        return Kind::File;
    return Kind::None;
}

int clipIdOf(const AssetEntry &entry)
{
    return entry.clip ? entry.clip->clipID() : -1;
}

// The ids that tell two rows of one name apart, in a fixed order.
std::tuple<int, int, int, int, int, int> rowIds(const AssetEntry &entry)
{
    return std::make_tuple(entry.sequence ? entry.sequence->db_id() : -1, entry.image ? entry.image->imageID() : -1,
        entry.file ? entry.file->fileID() : -1, entry.logEntryID, entry.markerID, entry.projectID);
}

// The listing's order: the search thread's (clip ids, largest first), then names, then ids; a
// total order, so that the rows do not follow the order in which their assets happen to load.
bool listedBefore(const AssetEntry &a, const AssetEntry &b)
{
    const int clipA = clipIdOf(a);
    const int clipB = clipIdOf(b);
    if (clipA != clipB)
        return clipA > clipB;
    const int names = QString::localeAwareCompare(a.getName(), b.getName());
    if (names != 0)
        return names < 0;
    return rowIds(a) < rowIds(b);
}

QString sortOrderName(Qt::SortOrder order)
{
    const QMetaEnum meta = QMetaEnum::fromType<Qt::SortOrder>();
    return QString::fromLatin1(meta.valueToKey(order));
}

} // namespace

SearchStore::SearchStore(QObject *parent)
    : AssetDataStore(parent)
{
    Q_UNUSED(keysCreated);
    m_request.count = -1;
    connect(m_rerun.timer(), &QTimer::timeout, this, &SearchStore::onRerun);
    m_thread = Search::makeThread(this);
    if (!m_thread) {
        qCWarning(lcLibrary) << "SearchStore: no search thread: searches find nothing";
        return;
    }
    QObject *thread = m_thread->object();
    checked_connect(
        thread, SIGNAL(completed(Search::Description)), this, SLOT(onBasicSearchCompleted(Search::Description)));
    checked_connect(thread, SIGNAL(searchCreated(const QUuid &, int)), this, SLOT(onSearchCreated(const QUuid &, int)));
    checked_connect(thread, SIGNAL(rangeRequestCompleted(QUuid)), this, SLOT(onRangeRequestCompleted(QUuid)));
    checked_connect(
        thread, SIGNAL(rangeRequestFailed(QUuid, QString)), this, SLOT(onRangeRequestFailed(QUuid, QString)));
    checked_connect(thread, SIGNAL(failed(Search::Description, QString, bool)), this,
        SLOT(onSearchFailed(Search::Description, QString, bool)));
    m_paged = Settings::instance()->value(pagedResultsKey(), false).toBool();
    m_thread->enableCaching(m_paged);
}

SearchStore::~SearchStore() = default;

void SearchStore::setDescription(const Search::Description &description)
{
    m_description = description;
    if (!m_description.search.hasFilter(Search::MEDIA_SPACES_UUIDS))
        return;
    const QList<Search::Filter> filters = m_description.search.fieldFilters(Search::MEDIA_SPACES_UUIDS);
    if (filters.isEmpty())
        return;
    const QStringList uuids = filters.first().search().toStringList();
    if (!uuids.isEmpty())
        m_mediaSpaceUUID = QUuid(uuids.first());
}

Search::Description SearchStore::description() const
{
    return m_description;
}

void SearchStore::setRerunPauses(int firstMs, int longestMs)
{
    m_rerun.setPauses(firstMs, longestMs);
}

bool SearchStore::rerunWaiting() const
{
    return m_rerun.isWaiting();
}

int SearchStore::rerunPause() const
{
    return m_rerun.waitingMs();
}

void SearchStore::answered()
{
    m_rerun.reset();
}

void SearchStore::tellFailure(const QString &message, bool again)
{
    if (again)
        m_rerun.start();
    Search::ResultsNotifier::instance()->notifySearchFailed(m_description, message, again);
}

void SearchStore::init()
{
    m_rerun.timer()->stop();
    clearAllEntries();
    // Results of an earlier search still waiting for their turn belong to no row any more.
    m_pendingMatches.clear();
    m_pendingResults.clear();
    m_request = Search::ResultRequest();
    m_request.count = -1;
    m_lastPage = Search::ResultFromCache();
    Search::ResultsNotifier::instance()->notifySearchStarted(m_description);
    startSearch();
}

void SearchStore::refresh()
{
    m_rerun.timer()->stop();
    m_lastPage = Search::ResultFromCache();
    Search::ResultsNotifier::instance()->notifySearchStarted(m_description);
    startSearch();
}

void SearchStore::startSearch()
{
    if (m_thread)
        m_thread->search(m_description);
    else
        qCWarning(lcLibrary) << "SearchStore: no search thread: nothing is searched";
}

int SearchStore::waitingCount() const
{
    return AssetDataStore::waitingCount() + (m_matchesWaiting ? m_pendingMatches.size() : 0);
}

bool SearchStore::supportsPaging() const
{
    return true;
}

void SearchStore::setMaxPageSize(int size)
{
    m_pageSize = size;
}

int SearchStore::maxPageSize() const
{
    return m_pageSize;
}

int SearchStore::pages() const
{
    // Without a positive page size there is no paging (and no page count below zero).
    if (m_pageSize <= 0)
        return 0;
    return m_lastPage.total / m_pageSize + (m_lastPage.total % m_pageSize ? 1 : 0);
}

bool SearchStore::setCurrentPage(int page)
{
    qCDebug(lcLibrary) << "SearchStore::setCurrentPage" << page;
    m_request.start = page * m_pageSize;
    m_request.cacheID = m_lastPage.cacheID;
    m_request.count = m_pageSize;
    m_request.requestID = createRandomUuid();
    m_request.sort = m_sorting;
    sendRangeRequest();
    return true;
}

int SearchStore::currentPage() const
{
    if (m_pageSize <= 0)
        return 0;
    return m_lastPage.start / m_pageSize;
}

void SearchStore::setSorting(Search::SortDescription sort)
{
    qCDebug(lcLibrary).noquote() << "setSorting" << Search::fieldAsString(sort.fixedField) << sort.customFieldName
                                 << sortOrderName(sort.order);
    m_sorting = sort;
    if (sort == m_request.sort || m_lastPage.cacheID.isNull() || m_lastPage.range >= m_lastPage.total)
        return;
    m_request.sort = sort;
    m_request.cacheID = m_lastPage.cacheID;
    m_request.count = m_pageSize;
    m_request.requestID = createRandomUuid();
    sendRangeRequest();
}

QUuid SearchStore::mediaSpaceUUID() const
{
    return m_mediaSpaceUUID;
}

int SearchStore::displayRow(const AssetEntry *entry) const
{
    if (m_paged || !entry)
        return AssetDataStore::displayRow(entry);
    const auto at = std::upper_bound(currentEntries.cbegin(), currentEntries.cend(), entry,
        [](const AssetEntry *value, const AssetEntry *shown) { return listedBefore(*value, *shown); });
    return int(at - currentEntries.cbegin());
}

void SearchStore::sendRangeRequest()
{
    if (m_thread)
        m_thread->requestRange(m_request);
}

void SearchStore::onBasicSearchCompleted(Search::Description)
{
    qCDebug(lcLibrary) << "search completed:" << QThread::currentThread();
    const QList<Search::Result> matches = m_thread->takeDirectResults();
    answered();
    // Waiting before the count is told, so that it is not told over an empty list.
    m_pendingMatches = matches;
    m_matchesWaiting = count() == 0 && AssetDataStore::waitingCount() == 0;
    Search::ResultsNotifier::instance()->notifySearchResults(m_description, matches);
    QTimer::singleShot(0, this, &SearchStore::onAddSomeMatches);
}

// Nothing was found because nothing could be searched: the user is told why, not that there
// were no results, and the rows shown stay, since the service has not said they are gone. A
// search the service could not run runs again after a pause until it answers; one it refused
// would only be refused again.
void SearchStore::onSearchFailed(Search::Description, QString message, bool refused)
{
    qCWarning(lcLibrary) << "search failed:" << message << (refused ? "(refused)" : "");
    tellFailure(message, !refused);
}

// As a refresh, but the failure stays told until the answer comes.
void SearchStore::onRerun()
{
    qCDebug(lcLibrary) << "search runs again after a failure";
    startSearch();
}

void SearchStore::onAddSomeMatches()
{
    if (m_pendingMatches.isEmpty())
        return;
    const QList<Search::Result> batch = m_pendingMatches.mid(0, batchSize);
    m_pendingMatches.erase(m_pendingMatches.begin(), m_pendingMatches.begin() + batch.size());

    QSet<int> refreshedClips;
    for (const Search::Result &match : batch) {
        switch (kindOf(match)) {
        case Kind::Clip: {
            // Tried once: a record that cannot be read is counted so at once, and read again
            // after the store's pause.
            Qorm::ClipPtr clip
                = Qorm::Clip::getClip(match.clipID, Qorm::Asset::Asynchronous, Qorm::Clip::Attempts::Once);
            if (!refreshedClips.contains(match.clipID)) {
                refreshedClips.insert(match.clipID);
                clip->refresh(false, Qorm::Clip::Attempts::Once);
            }
            addEntry(new AssetEntry(clip, match.logEntryID, match.markerID));
            break;
        }
        case Kind::Sequence: {
            qCDebug(lcLibrary) << "sequence:" << match.sequenceID;
            addEntry(new AssetEntry(
                Qorm::Sequence::getSequence(match.sequenceID, Qorm::Asset::Asynchronous), match.projectID));
            break;
        }
        case Kind::Image: {
            qCDebug(lcLibrary) << "image:" << match.imageID;
            QExplicitlySharedDataPointer<Qorm::Image> image
                = Qorm::Image::getImage(match.imageID, Qorm::Asset::Asynchronous);
            image->refresh(false);
            addEntry(new AssetEntry(image));
            break;
        }
        case Kind::File: {
            qCDebug(lcLibrary) << "file:" << match.fileID;
            QExplicitlySharedDataPointer<Qorm::File> file
                = Qorm::File::getFile(match.fileID, Qorm::Asset::Asynchronous);
            file->refresh(false);
            addEntry(new AssetEntry(file));
            break;
        }
        case Kind::None:
            break;
        }
    }
    // Matches of no kind, or of an entry held already, wait no more.
    emit waitingChanged();
    QTimer::singleShot(0, this, &SearchStore::onAddSomeMatches);
}

void SearchStore::onSearchCreated(const QUuid &cacheID, int total)
{
    if (total == 0) {
        answered();
        clearAllEntries();
    }
    Search::ResultsNotifier::instance()->notifySearchMessage(
        tr("%n result(s) found", "%n is number of results (0 or more)", total));
    if (total == 0)
        return;
    // Answered once its page is read, which replaces the rows: a search whose pages fail keeps
    // its rows and its pause growing.
    m_rerun.timer()->stop();
    m_request.requestID = createRandomUuid();
    m_request.cacheID = cacheID;
    m_request.count = m_pageSize;
    m_request.sort = m_sorting;
    sendRangeRequest();
}

void SearchStore::onRangeRequestCompleted(const QUuid &requestID)
{
    const Search::ResultFromCache page = m_thread->takeRangeRequestResults();
    qCDebug(lcLibrary) << "store: range request completed";
    qCDebug(lcLibrary) << " complete set:" << (page.complete ? "true" : "false");
    qCDebug(lcLibrary) << " results:     " << page.start << page.range << "of" << page.total;
    qCDebug(lcLibrary) << " results:     " << page.results.size();
    if (requestID != m_request.requestID)
        return;

    answered();
    m_lastPage = page;
    clearAllEntries();
    if (!page.complete) {
        qCDebug(lcLibrary) << "not complete yet, keep asking...";
        m_request.requestID = createRandomUuid();
        m_request.sort = m_sorting;
        sendRangeRequest();
    }
    Search::ResultsNotifier::instance()->notifySearchMessage(
        tr("Showing %1-%2 of %3 results").arg(page.start + 1).arg(page.start + page.results.size()).arg(page.total));
    emit pageChanged(currentPage());
    m_pendingResults = page.results;
    QTimer::singleShot(10, this, &SearchStore::onAddSomeResults);
}

// A page that could not be read (the service no longer holds the search, answered something
// else, or failed) is told as a failed search is, and the search is created again after the
// growing pause: at once, a service that keeps failing would be sent creations without end. The
// rows shown stay. The failure of a request asked for before the current one (a page the user
// has left) changes nothing: the page asked for since is still to come.
void SearchStore::onRangeRequestFailed(const QUuid &requestID, const QString &message)
{
    if (requestID.isNull() || requestID != m_request.requestID) {
        qCDebug(lcLibrary) << "a page no longer asked for could not be read:" << message;
        return;
    }
    qCWarning(lcLibrary) << "a page of the search could not be read:" << message;
    m_request.requestID = QUuid();
    m_request.cacheID = QUuid();
    tellFailure(message, true);
}

void SearchStore::onAddSomeResults()
{
    if (m_pendingResults.isEmpty())
        return;
    const QList<Search::ResultWithData> batch = m_pendingResults.mid(0, batchSize);
    m_pendingResults.erase(m_pendingResults.begin(), m_pendingResults.begin() + batch.size());

    for (const Search::ResultWithData &result : batch) {
        switch (kindOf(result)) {
        case Kind::Clip: {
            Qorm::ClipPtr clip = Qorm::Clip::getClip(result.clipData);
            if (result.logEntryID != -1)
                addEntry(new AssetEntry(clip, result.logEntryID, result.name, result.inTime, result.outTime,
                    result.comment, result.thumbnail));
            else if (result.markerID != -1)
                addEntry(new AssetEntry(clip, result.markerID, result.name, result.inTime, result.color));
            else
                addEntry(new AssetEntry(clip));
            break;
        }
        case Kind::Sequence: {
            qCDebug(lcLibrary) << "sequence:" << result.sequenceData.sequenceID();
            addEntry(
                new AssetEntry(Qorm::Sequence::getSequence(result.sequenceData.sequenceID(), Qorm::Asset::Asynchronous),
                    result.projectID));
            break;
        }
        case Kind::Image: {
            qCDebug(lcLibrary) << "image:" << result.imageID;
            addEntry(new AssetEntry(Qorm::Image::getImage(result.imageData)));
            break;
        }
        case Kind::File: {
            qCDebug(lcLibrary) << "file:" << result.fileID;
            addEntry(new AssetEntry(Qorm::File::getFile(result.fileLocationData)));
            break;
        }
        case Kind::None:
            break;
        }
    }
    QTimer::singleShot(0, this, &SearchStore::onAddSomeResults);
}
