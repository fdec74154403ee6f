/*
 * Sends searches to the search service and turns its replies into typed results. Replies that
 * carry data pass through the same stages: the content type picks the decoder, a shape check
 * accepts or refuses the value, and only then are records filled; a refused shape is reported as
 * "Invalid reply". Cached searches need an order of calls: create, read pages by cache id and
 * offset, delete. The media-space walks and the sequence lookup are built on those steps and
 * delete the searches they create, except where a page-by-page caller stops early. The walk limit
 * is the one piece of state the class adds.
 */
#include "interchange/searchclient/SearchJSONClient.h"

#include "LibraryLogging.h"

#include "records/assets/ClipData.h"
#include "records/assets/EssenceData.h"
#include "records/assets/FileLocationData.h"
#include "records/projects/SequenceData.h"
#include "records/searchdescription/SearchDescription.h"
#include "records/users/UserAndGroupData.h"
#include "services/metadata/JSONClient.h"
#include "util/json/JSON.h"
#include "util/json/VariantBody.h"
#include "util/rest/JSONClientLastError.h"
#include "util/rest/ReplyShape.h"
#include "util/uuid/Uuid.h"

#include <QMap>
#include <QUrlQuery>
#include <QVariantList>
#include <QVariantMap>

#include <cmath>
#include <limits>

namespace Search {

JSONClient::JSONClient(const QString &user, const QString &password)
    : Qorm::JSONClient(Qorm::SearchService, Credentials(user, password))
{
}

JSONClient::JSONClient(const Qorm::UserData &user)
    : Qorm::JSONClient(Qorm::SearchService, Credentials(user.userName(), user.password()))
{
}

JSONClient::JSONClient(const Credentials &credentials)
    : Qorm::JSONClient(Qorm::SearchService, credentials)
{
}

JSONClient::JSONClient(const QHostAddress &address, const QString &user, const QString &password)
    : Qorm::JSONClient(Qorm::SearchService, address, Credentials(user, password))
{
}

JSONClient::JSONClient(const QHostAddress &address, const Credentials &credentials)
    : Qorm::JSONClient(Qorm::SearchService, address, credentials)
{
}

JSONClient::~JSONClient() = default;

// Serves twice in a request that asks for a form: as the type asked for, and as the fallback for
// reading a reply that declares none. Both must agree, or an undeclared reply would be decoded in
// the wrong form.
QString JSONClient::replyType() const
{
    return allowQVariant() ? QString::fromLatin1(Util::QVariantContentType) : QString();
}

namespace {

// Only the description's root node is serialised; nothing else the description may hold is sent.
QByteArray searchBody(const Search::Description &description)
{
    return JSON::VariantToJSON(description.search.toJSON(0));
}

QString cachePath(const QUuid &cacheID)
{
    return QStringLiteral("/cached/") + uuidToStrippedString(cacheID);
}

// The media-space walks fetch this many results a request.
constexpr int pageSize = 50;

// Everything on one media space: the filter buildMediaSpaceSearch makes.
Search::Description mediaSpaceSearch(const QUuid &mediaSpace)
{
    Search::Description description;
    // The UUID goes out in the braced form that QUuid::toString() gives by default, inside a list
    // of one.
    description.search.filters.append(
        Search::Filter(Search::MEDIA_SPACES_UUIDS, Search::EQUAL_TO, QStringList {mediaSpace.toString()}));
    return description;
}

// Leaves the sort as a default request has it, so every page of a walk asks for the same order and
// the start offsets fit together.
Search::ResultRequest pageRequest(const QUuid &cacheID, int start, int count)
{
    Search::ResultRequest request;
    request.cacheID = cacheID;
    request.start = start;
    request.count = count;
    return request;
}

// A walk that is not told otherwise stops after this many pages, so a service whose pages
// never run dry cannot keep it going.
int pageLimit(int total)
{
    // One page more than the whole pages in total: 120 results give 3 pages (50, 50, 20), 100 give
    // 3 although 2 would do, and 0 gives 1. If pages come back short, the walk can therefore end
    // before it has seen the total.
    return total / pageSize + 1;
}

// The pages a walk of that many results may take at most.
int pageLimitOfWalk(int walkLimit)
{
    // Rounds up without a spare page: 100000 gives 2000 and 70 gives 2. Adding the remainder's
    // page after the division keeps a limit near the largest int from overflowing.
    return walkLimit / pageSize + (walkLimit % pageSize ? 1 : 0);
}

const char invalidReply[] = "Invalid reply";

QString walkStopped(int results, int total)
{
    return QStringLiteral("Too many results: the walk stopped after %1 of %2").arg(results).arg(total);
}

// The reply's value in the form its Content-Type declares: a service that cannot write a data
// stream answers JSON, which read as the data stream asked for would lose the search. Without a
// declared type, the form asked for.
QVariant replyValue(const QByteArray &reply, const QMap<QByteArray, QByteArray> &headers, const QString &askedType)
{
    const QByteArray declared = Util::JSONClient::replyHeader(headers, "Content-Type");
    if (declared.isEmpty())
        return Util::qvariantFromContent(reply, askedType);
    return Util::isQVariantContentType(declared) ? Util::qvariantFromByteArray(reply) : JSON::JSONToVariant(reply);
}

// A number of results: a whole number from 0 to the largest int, in any of the number types
// JSON and data streams carry.
bool countOf(const QVariant &value, int &count)
{
    // Switches on the stored type instead of trying a conversion, so text such as "12", a bool or
    // a null is refused, where QVariant's own conversion would accept some of them. When the
    // answer is false, count is left untouched.
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::LongLong: {
        const qlonglong number = value.toLongLong();
        if (number < 0 || number > std::numeric_limits<int>::max())
            return false;
        count = int(number);
        return true;
    }
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULongLong: {
        const qulonglong number = value.toULongLong();
        // The bound is cast to unsigned so that both sides of the comparison have the same type.
        // No test for negatives is needed in this branch.
        if (number > qulonglong(std::numeric_limits<int>::max()))
            return false;
        count = int(number);
        return true;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // All of this must come before the cast, since converting a NaN or an out-of-range double
        // to int is undefined. 12.0 passes as 12, while 12.5 and -1.0 are refused.
        if (!std::isfinite(number) || number < 0 || number > std::numeric_limits<int>::max()
            || number != std::floor(number))
            return false;
        count = int(number);
        return true;
    }
    default:
        return false;
    }
}

using Util::isErrorObject;

// A reply that went through but is not what was asked (what names it, "a list of hits"): the last
// error "Invalid reply", and for people words that say what came instead.
void answeredOtherwise(
    Util::JSONClientLastError &scope, const QByteArray &reply, const QVariant &value, const char *what)
{
    scope.setOtherAnswer(QString::fromLatin1(invalidReply),
        Util::otherAnswer(QStringLiteral("the search service"), reply, value, QLatin1String(what)));
}

// The reply to a creation: an object whose "results" (0 when absent) is the total and whose
// "cache_id" names the search when there is any result. false for anything else.
bool createdFromReply(const QVariant &value, Search::ResultFromCache &created)
{
    // An error object is a map too, so the type test alone would let it through as a search with
    // no results.
    if (value.userType() != QMetaType::QVariantMap || isErrorObject(value))
        return false;
    const QVariantMap map = value.toMap();
    // Start from the empty record, so that an absent "results" leaves the total at 0 and a refused
    // count leaves nothing from earlier use.
    created = Search::ResultFromCache();
    const auto results = map.constFind(QStringLiteral("results"));
    if (results != map.cend() && !countOf(results.value(), created.total))
        return false;
    if (created.total > 0) {
        created.cacheID = QUuid(map.value(QStringLiteral("cache_id")).toString());
        // Results without a usable id cannot be paged or deleted. The record is emptied again so
        // that no caller sees a total above 0 beside a null id; the walks rely on that.
        if (created.cacheID.isNull()) {
            created = Search::ResultFromCache();
            return false;
        }
    }
    return true;
}

// A page: an object whose "results", when there, is a list.
bool pageFromReply(const QVariant &value, Search::ResultFromCache &page)
{
    // A map without "results" is accepted as a page; only a "results" of another type, or an error
    // object, is refused.
    if (value.userType() != QMetaType::QVariantMap || isErrorObject(value))
        return false;
    const auto results = value.toMap().constFind(QStringLiteral("results"));
    if (results != value.toMap().cend() && results.value().userType() != QMetaType::QVariantList)
        return false;
    page.fromJSON(value);
    return true;
}

} // namespace

QList<Search::Result> JSONClient::search(const Search::Description &description)
{
    Util::JSONClientLastError scope(this);
    // The description and the raw reply are written to the log only while logging() is on.
    if (logging())
        qCDebug(lcLibrary) << "search:" << description;
    QByteArray reply;
    QMap<QByteArray, QByteArray> headers;
    if (!doGetWithData(QString(), scope, searchBody(description), reply, replyType(), headers))
        return {};
    if (logging())
        qCDebug(lcLibrary).noquote() << "output:" << reply;
    const QVariant value = replyValue(reply, headers, replyType());
    if (value.userType() != QMetaType::QVariantList) {
        answeredOtherwise(scope, reply, value, "a list of hits");
        return {};
    }
    QList<Search::Result> results;
    const QVariantList list = value.toList();
    for (const QVariant &element : list) {
        Search::Result result;
        // What fromJSON returns is not looked at, so the list keeps one entry per element, in the
        // order of the reply. The overload that takes query items drops the elements that fail to
        // parse.
        result.fromJSON(element);
        results.append(result);
    }
    return results;
}

Search::ResultFromCache JSONClient::createSearch(const Search::Description &description)
{
    Util::JSONClientLastError scope(this);
    if (logging())
        qCDebug(lcLibrary) << "search:" << description;
    QByteArray reply;
    QMap<QByteArray, QByteArray> headers;
    if (!doPost(QStringLiteral("/cached"), scope, searchBody(description), reply, replyType(), QString(), headers))
        return {};
    if (logging())
        qCDebug(lcLibrary).noquote() << "output:" << reply;
    Search::ResultFromCache created;
    const QVariant value = replyValue(reply, headers, replyType());
    // On a refusal created is still the empty record, so it can be returned as it is and the
    // caller sees total 0 and a null id.
    if (!createdFromReply(value, created))
        answeredOtherwise(scope, reply, value, "a search");
    return created;
}

QList<Search::Result> JSONClient::search(const QList<QPair<QString, QString>> &items)
{
    Util::JSONClientLastError scope(this);
    // Without this check an empty list would turn into a GET with no query at all.
    if (items.isEmpty()) {
        scope.set(400);
        return {};
    }
    QUrlQuery query;
    for (const auto &item : items)
        query.addQueryItem(item.first, item.second);
    QByteArray reply;
    QMap<QByteArray, QByteArray> headers;
    if (!doGet(querySuffix(query), scope, reply, headers))
        return {};
    const QVariant value = replyValue(reply, headers, QString());
    if ((value.userType() != QMetaType::QVariantList && value.userType() != QMetaType::QVariantMap)
        || isErrorObject(value)) {
        answeredOtherwise(scope, reply, value, "a list of hits");
        return {};
    }
    // A single object is wrapped as a list of one so that both reply shapes run through the same
    // loop. Error objects have been refused above and cannot end up as a hit.
    const QVariantList elements = value.type() == QVariant::List ? value.toList() : QVariantList {value};
    QList<Search::Result> results;
    for (const QVariant &element : elements) {
        Search::Result result;
        if (result.fromJSON(element))
            results.append(result);
    }
    return results;
}

QList<Search::SearchField> JSONClient::searchFields(bool all, bool includeHidden, bool includeFilters)
{
    Util::JSONClientLastError scope(this);
    if (logging())
        qCDebug(lcLibrary) << "API::searchFields:";
    QUrlQuery query;
    // Each flag is sent only when set; a false one is left out of the query, not sent as "false".
    if (all)
        query.addQueryItem(QStringLiteral("all"), QStringLiteral("true"));
    if (includeHidden)
        query.addQueryItem(QStringLiteral("include_hidden_fields"), QStringLiteral("true"));
    if (includeFilters)
        query.addQueryItem(QStringLiteral("include_filters"), QStringLiteral("true"));
    QByteArray reply;
    QMap<QByteArray, QByteArray> headers;
    if (!doGet(QStringLiteral("/fields") + querySuffix(query), scope, reply, headers))
        return {};
    const QVariant value = replyValue(reply, headers, QString());
    if (value.userType() != QMetaType::QVariantList) {
        answeredOtherwise(scope, reply, value, "a list of search fields");
        return {};
    }
    QList<Search::SearchField> fields;
    const QVariantList elements = value.toList();
    for (const QVariant &element : elements) {
        Search::SearchField field;
        if (field.fromJSON(element))
            fields.append(field);
    }
    return fields;
}

Search::ResultFromCache JSONClient::createCachedSearch(const QString &text)
{
    Util::JSONClientLastError scope(this);
    // The text stays inside the resource's name: "/", "?" and "#" in it reach the service
    // as part of it.
    QByteArray reply;
    QMap<QByteArray, QByteArray> headers;
    if (!doPost(
            QStringLiteral("/cached") + pathSegment(text), scope, QByteArray(), reply, replyType(), QString(), headers))
        return {};
    Search::ResultFromCache created;
    const QVariant value = replyValue(reply, headers, replyType());
    if (!createdFromReply(value, created))
        answeredOtherwise(scope, reply, value, "a search");
    return created;
}

// Fetches and checks one page for both getSearchResults overloads. The caller passes its own
// scope, so errors from the request and from the shape check land in the same place. failed starts
// out true and is cleared only after the page has been accepted, so each early return reports
// failure.
Search::ResultFromCache JSONClient::readPage(const QString &path, Util::JSONClientLastError &scope, bool &failed)
{
    failed = true;
    QByteArray reply;
    QMap<QByteArray, QByteArray> headers;
    // Taken once, so the form asked for and the form assumed for an undeclared reply are the same
    // value.
    const QString asked = replyType();
    if (!doGet(path, scope, reply, asked, QString(), headers))
        return {};
    Search::ResultFromCache page;
    const QVariant value = replyValue(reply, headers, asked);
    if (!pageFromReply(value, page)) {
        answeredOtherwise(scope, reply, value, "a page of hits");
        return {};
    }
    failed = false;
    return page;
}

Search::ResultFromCache JSONClient::getSearchResults(const QUuid &cacheID, const Maybe<Qt::SortOrder> &order,
    const Maybe<QString> &sortBy, const Maybe<int> &start, const Maybe<int> &count, bool &failed)
{
    failed = true;
    Util::JSONClientLastError scope(this);
    QUrlQuery query;
    if (order.isPresent())
        query.addQueryItem(QStringLiteral("sort_order"),
            order.value() == Qt::AscendingOrder ? QStringLiteral("ascending") : QStringLiteral("descending"));
    if (sortBy.isPresent() && !sortBy.value().isEmpty())
        query.addQueryItem(QStringLiteral("sort_by"), sortBy.value());
    // A start of 0 or less is dropped, and so is a count of 0 or less below: the request then
    // carries no offset or no page size.
    if (start.isPresent() && start.value() > 0)
        query.addQueryItem(QStringLiteral("start"), QString::number(start.value()));
    if (count.isPresent() && count.value() > 0)
        query.addQueryItem(QStringLiteral("max_results"), QString::number(count.value()));
    query.addQueryItem(QStringLiteral("wait_for_results"), QStringLiteral("true"));
    return readPage(cachePath(cacheID) + querySuffix(query), scope, failed);
}

Search::ResultFromCache JSONClient::getSearchResults(const Search::ResultRequest &request, bool &failed)
{
    failed = true;
    // Returns with failed already true and before a scope is opened, so nothing is sent and no new
    // error is recorded.
    if (request.cacheID.isNull())
        return {};
    Util::JSONClientLastError scope(this);
    // Each parameter brings its own "&", so the optional ones can be left out freely. With
    // ascending order, no sort key, start 50 and count 50 the query reads
    // "?&sort_order=ascending&start=50&max_results=50&wait_for_results=true".
    QString path = cachePath(request.cacheID) + QLatin1Char('?');
    path += request.sort.order == Qt::DescendingOrder ? QStringLiteral("&sort_order=descending")
                                                      : QStringLiteral("&sort_order=ascending");
    // A fixed field wins over a custom name; the custom name counts only when the fixed field is
    // NO_FIELD. The key is encoded below because it is joined to the path as text.
    const QString sortKey = request.sort.fixedField != NO_FIELD ? Search::fieldAsString(request.sort.fixedField)
                                                                : request.sort.customFieldName;
    if (!sortKey.isEmpty())
        path += QStringLiteral("&sort_by=") + pathSegment(sortKey);
    if (request.start > 0)
        path += QStringLiteral("&start=%1").arg(request.start);
    if (request.count > 0)
        path += QStringLiteral("&max_results=%1").arg(request.count);
    path += QStringLiteral("&wait_for_results=true");
    return readPage(path, scope, failed);
}

bool JSONClient::deleteSearch(const Search::ResultFromCache &cache)
{
    if (cache.cacheID.isNull())
        return false;
    Util::JSONClientLastError scope(this);
    return doDelete(cachePath(cache.cacheID), scope);
}

void JSONClient::setWalkLimit(int results)
{
    // Limits of 0 or less become 1, so the walks can always ask for at least one result and one
    // page.
    m_walkLimit = qMax(1, results);
}

int JSONClient::walkLimit() const
{
    return m_walkLimit;
}

// Records the stop in a scope of its own. The walks call it after deleteSearch, so that an error
// from the deletion cannot replace this message.
void JSONClient::stopWalk(int results, int total)
{
    Util::JSONClientLastError scope(this);
    qCWarning(lcLibrary) << "media-space walk stopped after" << results << "of" << total << "results";
    scope.set(walkStopped(results, total));
}

// A failed creation gives total 0 and a null id, so the loop, the deletion and the stop message
// are all skipped. For a total of 120 under the default limit the pages ask for 50, 50 and 20
// results. With a walk limit of 70 they ask for 50 and 20, and the walk ends with "70 of 120".
int JSONClient::getMediaSpaceAssets(const QUuid &mediaSpace, QList<Qorm::AssetData> &assets)
{
    const Search::ResultFromCache created = createSearch(mediaSpaceSearch(mediaSpace));
    int seen = 0;
    const int limit = qMin(pageLimit(created.total), pageLimitOfWalk(m_walkLimit));
    int pages = 0;
    for (; seen < created.total && seen < m_walkLimit && pages < limit; ++pages) {
        // Asks for no more than is left below both the total and the walk limit; the loop
        // condition keeps this at 1 or more.
        const int count = qMin(pageSize, qMin(created.total, m_walkLimit) - seen);
        bool failed = true;
        const Search::ResultFromCache page = getSearchResults(pageRequest(created.cacheID, seen, count), failed);
        if (failed || page.results.isEmpty())
            break;
        // A page holds what was asked at most: more would carry the walk past its limit.
        const int taken = qMin(page.results.size(), count);
        for (int i = 0; i < taken; ++i) {
            const Search::ResultWithData &result = page.results.at(i);
            if (!result.isValid())
                continue;
            if (result.clipData.isValid())
                assets.append(result.clipData.assetData());
            else if (result.imageData.isValid())
                assets.append(result.imageData.assetData());
            else if (result.fileLocationData.isValid())
                assets.append(result.fileLocationData.fileData().assetData());
        }
        // Counts the hits taken, including those skipped as invalid or without a record, because
        // this is the offset of the next page in the search and not the number of assets found.
        seen += taken;
    }
    if (!created.cacheID.isNull())
        deleteSearch(created);
    // Reports a stop only when results remain and the walk limit, counted in results or in pages,
    // ended the loop. A failed or empty page, or running out of the pages worked out from the
    // total, meets neither test.
    if (seen < created.total && (seen >= m_walkLimit || pages >= pageLimitOfWalk(m_walkLimit)))
        stopWalk(seen, created.total);
    // The size includes whatever the list held before the call.
    return assets.size();
}

// One step of the walk; the state passed in decides what it does. For 120 results the steps return
// starts of 50, 100 and 120, and a fourth step finds the end, deletes the search and returns the
// empty record. The search therefore outlives the last page until one more step is made or the
// caller deletes it.
Search::ResultFromCache JSONClient::getMediaSpaceClips(
    Search::ResultFromCache state, const QUuid &mediaSpace, QList<Qorm::ClipData> &clips)
{
    if (state.cacheID.isNull()) {
        state = createSearch(mediaSpaceSearch(mediaSpace));
        // True both for a failed creation and for a search with no hits, as the id is taken only
        // for a total above 0. Neither leaves a search to delete.
        if (state.cacheID.isNull())
            return {};
        state.start = 0;
    }
    if (state.start >= state.total) {
        deleteSearch(state);
        return {};
    }
    // Tested after the end of the results, so a walk whose total equals the limit ends normally
    // and only one with results left is reported as stopped.
    if (state.start >= m_walkLimit) {
        deleteSearch(state);
        stopWalk(state.start, state.total);
        return {};
    }
    // Both tests above have passed, so at least one result is left to ask for.
    const int count = qMin(pageSize, qMin(state.total, m_walkLimit) - state.start);
    bool failed = true;
    Search::ResultFromCache page = getSearchResults(pageRequest(state.cacheID, state.start, count), failed);
    // An empty page ends the walk as a failure does: the start would not move, and the next step
    // would ask for the same page again.
    if (failed || page.results.isEmpty()) {
        deleteSearch(state);
        return {};
    }
    // A page holds what was asked at most: more would carry the walk past its limit.
    const int taken = qMin(page.results.size(), count);
    for (int i = 0; i < taken; ++i) {
        const Search::ResultWithData &result = page.results.at(i);
        // Hits that hold no clip are passed over but still count in taken, so the next start moves
        // past them.
        if (result.isValid() && result.clipData.isValid())
            clips.append(result.clipData);
    }
    // The walk keeps its own place, search and total: a reply that left out its start would send
    // it back to the first page, one without a cache id would lose the search it has to delete,
    // and one with a larger total would walk it past what the search was created with.
    page.results.erase(page.results.begin() + taken, page.results.end());
    page.start = state.start + taken;
    page.cacheID = state.cacheID;
    page.total = state.total;
    return page;
}

// Drives the single steps until one returns a null id or the page limit is reached. The first step
// is made before the loop, which is why pages starts at 1. If that step already ended the walk,
// the loop does not run.
int JSONClient::getMediaSpaceClips(const QUuid &mediaSpace, QList<Qorm::ClipData> &clips)
{
    Search::ResultFromCache state = getMediaSpaceClips(Search::ResultFromCache(), mediaSpace, clips);
    const int limit = qMin(pageLimit(state.total), pageLimitOfWalk(m_walkLimit));
    for (int pages = 1; !state.cacheID.isNull(); ++pages) {
        // The limit can come before the step that would have deleted the search, so it is deleted
        // here. With 120 results the limit is 3, and the third page has just been read. With 100
        // it is also 3, but the third step finds the end and deletes the search itself.
        if (pages >= limit) {
            deleteSearch(state);
            // Only the walk limit's own page count is reported, and only while results remain.
            if (pages >= pageLimitOfWalk(m_walkLimit) && state.start < state.total)
                stopWalk(state.start, state.total);
            break;
        }
        state = getMediaSpaceClips(state, mediaSpace, clips);
    }
    return clips.size();
}

Qorm::SequenceData JSONClient::findSequence(const QString &name)
{
    Search::Description description;
    description.search.filters.append(Search::Filter(Search::SEQUENCE_NAME, Search::EQUAL_TO, name));
    const Search::ResultFromCache created = createSearch(description);
    // Covers a failed creation as well as no match; either way there is no cache id, so nothing to
    // delete.
    if (created.total < 1)
        return {};
    if (created.total > 1)
        qCDebug(lcLibrary) << "findSequence found more than one sequence (returning first one) name:" << name;
    bool failed = true;
    const Search::ResultFromCache page = getSearchResults(pageRequest(created.cacheID, 0, 1), failed);
    // Deleted before the page is looked at, so the search goes away on each path below, a failed
    // fetch included. The page is already held locally.
    deleteSearch(created);
    if (failed || page.results.isEmpty()) {
        qCWarning(lcLibrary) << "findSequence failed to fetch results" << name;
        return {};
    }
    for (const Search::ResultWithData &result : page.results) {
        if (!result.isValid())
            continue;
        if (result.sequenceData.isValid())
            return result.sequenceData;
        // A hit with only an id needs a second request, made with this client's user and password.
        // The first valid hit settles the answer: if it has neither a record nor an id above 0,
        // the result is empty.
        if (result.sequenceID > 0) {
            Metadata::JSONClient metadata(user(), pass());
            return metadata.getSequence(result.sequenceID);
        }
        return {};
    }
    return {};
}

} // namespace Search
