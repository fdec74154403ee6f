#include "interchange/searchclient/SearchJSONClient.h"

#include "LibraryLogging.h"

#include "interchange/searchdescription/SearchDescription.h"
#include "records/users/UserAndGroupData.h"
#include "util/json/JSON.h"
#include "util/json/VariantBody.h"
#include "util/rest/JSONClientLastError.h"
#include "util/uuid/Uuid.h"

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
    const QVariantMap map = Util::qvariantFromContent(reply, replyType()).toMap();
    Search::ResultFromCache created;
    created.total = map.value(QStringLiteral("results")).toInt();
    if (created.total > 0)
        created.cacheID = QUuid(map.value(QStringLiteral("cache_id")).toString());
    return created;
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

} // namespace Search
