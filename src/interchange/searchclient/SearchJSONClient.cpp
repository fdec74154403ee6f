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
#include "util/uuid/Uuid.h"

#include <QUrlQuery>
#include <QVariantList>
#include <QVariantMap>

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

QString JSONClient::replyType() const
{
    return allowQVariant() ? QString::fromLatin1(Util::QVariantContentType) : QString();
}

namespace {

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
    description.search.filters.append(
        Search::Filter(Search::MEDIA_SPACES_UUIDS, Search::EQUAL_TO, QStringList {mediaSpace.toString()}));
    return description;
}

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
    return total / pageSize + 1;
}

Search::ResultFromCache createdFromReply(const QByteArray &reply, const QString &replyType)
{
    const QVariantMap map = Util::qvariantFromContent(reply, replyType).toMap();
    Search::ResultFromCache created;
    created.total = map.value(QStringLiteral("results")).toInt();
    if (created.total > 0)
        created.cacheID = QUuid(map.value(QStringLiteral("cache_id")).toString());
    return created;
}

} // namespace

QList<Search::Result> JSONClient::search(const Search::Description &description)
{
    Util::JSONClientLastError scope(this);
    if (logging())
        qCDebug(lcLibrary) << "search:" << description;
    QByteArray reply;
    if (!doGetWithData(QString(), scope, searchBody(description), reply, replyType()))
        return {};
    if (logging())
        qCDebug(lcLibrary).noquote() << "output:" << reply;
    QList<Search::Result> results;
    const QVariantList list = Util::qvariantFromContent(reply, replyType()).toList();
    for (const QVariant &element : list) {
        Search::Result result;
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
    if (!doPost(QStringLiteral("/cached"), scope, searchBody(description), reply, replyType(), QString()))
        return {};
    if (logging())
        qCDebug(lcLibrary).noquote() << "output:" << reply;
    return createdFromReply(reply, replyType());
}

QList<Search::Result> JSONClient::search(const QList<QPair<QString, QString>> &items)
{
    Util::JSONClientLastError scope(this);
    if (items.isEmpty()) {
        scope.set(400);
        return {};
    }
    QUrlQuery query;
    for (const auto &item : items)
        query.addQueryItem(item.first, item.second);
    QByteArray reply;
    if (!doGet(querySuffix(query), scope, reply))
        return {};
    const QVariant value = JSON::JSONToVariant(reply);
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
    if (all)
        query.addQueryItem(QStringLiteral("all"), QStringLiteral("true"));
    if (includeHidden)
        query.addQueryItem(QStringLiteral("include_hidden_fields"), QStringLiteral("true"));
    if (includeFilters)
        query.addQueryItem(QStringLiteral("include_filters"), QStringLiteral("true"));
    QByteArray reply;
    if (!doGet(QStringLiteral("/fields") + querySuffix(query), scope, reply))
        return {};
    QList<Search::SearchField> fields;
    const QVariantList elements = JSON::JSONToVariant(reply).toList();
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
    if (!doPost(QStringLiteral("/cached") + pathSegment(text), scope, QByteArray(), reply, replyType(), QString()))
        return {};
    return createdFromReply(reply, replyType());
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
    if (start.isPresent() && start.value() > 0)
        query.addQueryItem(QStringLiteral("start"), QString::number(start.value()));
    if (count.isPresent() && count.value() > 0)
        query.addQueryItem(QStringLiteral("max_results"), QString::number(count.value()));
    query.addQueryItem(QStringLiteral("wait_for_results"), QStringLiteral("true"));
    QByteArray reply;
    if (!doGet(cachePath(cacheID) + querySuffix(query), scope, reply, replyType()))
        return {};
    failed = false;
    Search::ResultFromCache page;
    page.fromJSON(Util::qvariantFromContent(reply, replyType()));
    return page;
}

Search::ResultFromCache JSONClient::getSearchResults(const Search::ResultRequest &request, bool &failed)
{
    failed = true;
    if (request.cacheID.isNull())
        return {};
    Util::JSONClientLastError scope(this);
    QString path = cachePath(request.cacheID) + QLatin1Char('?');
    path += request.sort.order == Qt::DescendingOrder ? QStringLiteral("&sort_order=descending")
                                                      : QStringLiteral("&sort_order=ascending");
    const QString sortKey = request.sort.fixedField != NO_FIELD ? Search::fieldAsString(request.sort.fixedField)
                                                                : request.sort.customFieldName;
    if (!sortKey.isEmpty())
        path += QStringLiteral("&sort_by=") + pathSegment(sortKey);
    if (request.start > 0)
        path += QStringLiteral("&start=%1").arg(request.start);
    if (request.count > 0)
        path += QStringLiteral("&max_results=%1").arg(request.count);
    path += QStringLiteral("&wait_for_results=true");
    QByteArray reply;
    if (!doGet(path, scope, reply, replyType()))
        return {};
    failed = false;
    Search::ResultFromCache page;
    page.fromJSON(Util::qvariantFromContent(reply, replyType()));
    return page;
}

bool JSONClient::deleteSearch(const Search::ResultFromCache &cache)
{
    if (cache.cacheID.isNull())
        return false;
    Util::JSONClientLastError scope(this);
    return doDelete(cachePath(cache.cacheID), scope);
}

int JSONClient::getMediaSpaceAssets(const QUuid &mediaSpace, QList<Qorm::AssetData> &assets)
{
    const Search::ResultFromCache created = createSearch(mediaSpaceSearch(mediaSpace));
    int seen = 0;
    const int limit = pageLimit(created.total);
    for (int pages = 0; seen < created.total && pages < limit; ++pages) {
        bool failed = true;
        const Search::ResultFromCache page
            = getSearchResults(pageRequest(created.cacheID, seen, qMin(pageSize, created.total - seen)), failed);
        if (failed || page.results.isEmpty())
            break;
        for (const Search::ResultWithData &result : page.results) {
            if (!result.isValid())
                continue;
            if (result.clipData.isValid())
                assets.append(result.clipData.assetData());
            else if (result.imageData.isValid())
                assets.append(result.imageData.assetData());
            else if (result.fileLocationData.isValid())
                assets.append(result.fileLocationData.fileData().assetData());
        }
        seen += page.results.size();
    }
    if (!created.cacheID.isNull())
        deleteSearch(created);
    return assets.size();
}

Search::ResultFromCache JSONClient::getMediaSpaceClips(
    Search::ResultFromCache state, const QUuid &mediaSpace, QList<Qorm::ClipData> &clips)
{
    if (state.cacheID.isNull()) {
        state = createSearch(mediaSpaceSearch(mediaSpace));
        if (state.cacheID.isNull())
            return {};
        state.start = 0;
    }
    if (state.start >= state.total) {
        deleteSearch(state);
        return {};
    }
    bool failed = true;
    Search::ResultFromCache page
        = getSearchResults(pageRequest(state.cacheID, state.start, qMin(pageSize, state.total - state.start)), failed);
    if (failed || page.results.isEmpty()) {
        deleteSearch(state);
        return {};
    }
    for (const Search::ResultWithData &result : qAsConst(page.results)) {
        if (result.isValid() && result.clipData.isValid())
            clips.append(result.clipData);
    }
    // The walk keeps its own place, search and total: a reply that left out its start would send
    // it back to the first page, one without a cache id would lose the search it has to delete,
    // and one with a larger total would walk it past what the search was created with.
    page.start = state.start + page.results.size();
    page.cacheID = state.cacheID;
    page.total = state.total;
    return page;
}

int JSONClient::getMediaSpaceClips(const QUuid &mediaSpace, QList<Qorm::ClipData> &clips)
{
    Search::ResultFromCache state = getMediaSpaceClips(Search::ResultFromCache(), mediaSpace, clips);
    const int limit = pageLimit(state.total);
    for (int pages = 1; !state.cacheID.isNull(); ++pages) {
        if (pages >= limit) {
            deleteSearch(state);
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
    if (created.total < 1)
        return {};
    if (created.total > 1)
        qCDebug(lcLibrary) << "findSequence found more than one sequence (returning first one) name:" << name;
    bool failed = true;
    const Search::ResultFromCache page = getSearchResults(pageRequest(created.cacheID, 0, 1), failed);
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
        if (result.sequenceID > 0) {
            Metadata::JSONClient metadata(user(), pass());
            return metadata.getSequence(result.sequenceID);
        }
        return {};
    }
    return {};
}

} // namespace Search
