#include "TestSearchService.h"
#include "TestSearchMatching.h"

#include "util/json/JSON.h"
#include "util/json/VariantBody.h"

#include <QJsonDocument>
#include <QMultiHash>
#include <QMutexLocker>
#include <QUrlQuery>

#include <algorithm>

namespace TestSearch {

namespace {

const QString prefix = QStringLiteral("/search");
const QString cachedPrefix = QStringLiteral("/search/cached/");

// In the type the client asks for: a data-stream value or JSON.
TestHttp::Reply valueReply(const TestHttp::Request &request, const QVariant &value)
{
    if (request.header("Accept") == QByteArray(Util::QVariantContentType))
        return TestHttp::Reply::text(200, Util::qvariantToByteArray(value), Util::QVariantContentType);
    return TestHttp::Reply::json(JSON::VariantToJSON(value));
}

// An empty body (a cached search named by the text after "/cached") has no conditions.
QVariant bodyTree(const QByteArray &body)
{
    if (body.isEmpty())
        return QVariantMap();
    return QJsonDocument::fromJson(body).toVariant();
}

// The hits the tree finds, or the reason the service refuses it: each clip it holds for, then
// the log entries of the clip's capture that it finds by their own fields. A tree that cannot be
// judged is refused even when there is no hit to judge.
QVariantList found(const QVariant &tree, const Service::Records &records, bool everyHit, QString *refusal)
{
    if (everyHit) {
        refusal->clear();
        return records.hits;
    }
    *refusal = judge(tree, {}).refusal;
    QVariantList result;
    if (!refusal->isEmpty())
        return result;
    QMultiHash<int, QVariantMap> entriesByCapture;
    for (const QVariant &entry : records.logEntries)
        entriesByCapture.insert(entry.toMap().value(QStringLiteral("capture_id")).toInt(), entry.toMap());
    for (const QVariant &hit : records.hits) {
        const QVariantMap clip = hit.toMap();
        if (judge(tree, clip).matches)
            result.append(hit);
        const int capture = captureOf(clip);
        if (capture <= 0)
            continue;
        QList<QVariantMap> entries = entriesByCapture.values(capture);
        std::sort(entries.begin(), entries.end(), [](const QVariantMap &a, const QVariantMap &b) {
            return a.value(QStringLiteral("log_entry_id")).toInt() < b.value(QStringLiteral("log_entry_id")).toInt();
        });
        for (const QVariantMap &entry : qAsConst(entries)) {
            const Verdict verdict = judge(tree, clip, entry);
            if (verdict.matches && verdict.byLogEntry)
                result.append(logEntryHit(clip, entry));
        }
    }
    return result;
}

TestHttp::Reply refusalReply(const QString &refusal)
{
    return TestHttp::Reply::text(400, "search not supported: " + refusal.toUtf8());
}

} // namespace

QVariantMap clipHit(int clipID, const QVariantMap &clipRecord)
{
    QVariantMap hit {{QStringLiteral("clip_id"), clipID}};
    if (!clipRecord.isEmpty())
        hit.insert(QStringLiteral("data"), clipRecord);
    return hit;
}

void Service::attach(TestHttp::Server &server)
{
    server.route("*", prefix + QLatin1Char('*'), [this](const TestHttp::Request &request) { return answer(request); });
}

void Service::setHits(const QVariantList &hits)
{
    QMutexLocker lock(&m_mutex);
    m_hits = hits;
}

void Service::setLogEntries(const QVariantList &entries)
{
    QMutexLocker lock(&m_mutex);
    m_logEntries = entries;
}

void Service::setSource(std::function<Records()> source)
{
    QMutexLocker lock(&m_mutex);
    m_source = std::move(source);
}

Service::Records Service::records() const
{
    if (m_source)
        return m_source();
    return Records {m_hits, m_logEntries};
}

void Service::setFaults(const Faults &faults)
{
    QMutexLocker lock(&m_mutex);
    m_faults = faults;
    m_pages = 0;
}

void Service::setFields(const QVariantList &fields)
{
    QMutexLocker lock(&m_mutex);
    m_fields = fields;
}

QVariantList Service::searchTrees() const
{
    QMutexLocker lock(&m_mutex);
    return m_trees;
}

void Service::clearTrees()
{
    QMutexLocker lock(&m_mutex);
    m_trees.clear();
}

QList<QUuid> Service::liveCaches() const
{
    QMutexLocker lock(&m_mutex);
    return m_live;
}

int Service::createdCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_created;
}

int Service::deletedCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_deleted;
}

TestHttp::Reply Service::answer(const TestHttp::Request &request)
{
    QMutexLocker lock(&m_mutex);
    const bool direct = request.path == prefix || request.path == prefix + QLatin1Char('/');
    if (request.method == "GET" && direct && !request.query.isEmpty())
        return queryHits(request);
    if (request.method == "GET" && request.path == prefix + QStringLiteral("/fields"))
        return fields(request);
    if (request.method == "GET" && direct) {
        const QVariant tree = bodyTree(request.body);
        m_trees.append(tree);
        if (m_faults.directStatus)
            return TestHttp::Reply::text(m_faults.directStatus, "search failed");
        QString refusal;
        const QVariantList hits = found(tree, records(), m_faults.everyHit, &refusal);
        if (!refusal.isEmpty())
            return refusalReply(refusal);
        TestHttp::Reply reply = valueReply(request, hits);
        reply.withDelay(m_faults.directDelayMs);
        return reply;
    }
    // "/cached" followed by further text creates a search as well; the request log keeps the text.
    const bool creation
        = request.path.startsWith(prefix + QStringLiteral("/cached")) && !request.path.startsWith(cachedPrefix);
    if (request.method == "POST" && creation) {
        const QVariant tree = bodyTree(request.body);
        m_trees.append(tree);
        if (m_faults.createStatus)
            return TestHttp::Reply::text(m_faults.createStatus, "search failed");
        QString refusal;
        const QVariantList hits = found(tree, records(), m_faults.everyHit, &refusal);
        if (!refusal.isEmpty())
            return refusalReply(refusal);
        QVariantMap reply {{QStringLiteral("results"), hits.size()}};
        if (!hits.isEmpty()) {
            const QUuid cache = QUuid::createUuid();
            if (!m_faults.dropCaches) {
                m_live.append(cache);
                m_cached.insert(cache, hits);
            }
            ++m_created;
            reply.insert(QStringLiteral("cache_id"), cache.toString(QUuid::WithoutBraces));
        }
        return valueReply(request, reply);
    }
    if (!request.path.startsWith(cachedPrefix))
        return TestHttp::Reply::text(404, "not found");
    const QUuid cache(request.path.mid(cachedPrefix.size()));
    if (cache.isNull() || !m_live.contains(cache))
        return TestHttp::Reply::text(404, "no such cached search");
    if (request.method == "DELETE") {
        m_live.removeAll(cache);
        m_cached.remove(cache);
        ++m_deleted;
        return valueReply(request, true);
    }
    if (request.method == "GET") {
        ++m_pages;
        if (m_faults.pageStatus && (m_faults.failPage == 0 || m_faults.failPage == m_pages))
            return TestHttp::Reply::text(m_faults.pageStatus, "page failed");
        if (m_faults.pageErrorObject) {
            const QVariantMap error {{QStringLiteral("code"), 503},
                {QStringLiteral("message"), QStringLiteral("the result cache is not available")}};
            return valueReply(request, QVariantMap {{QStringLiteral("error"), error}});
        }
        TestHttp::Reply reply = page(request, cache);
        reply.withDelay(m_faults.pageDelayMs);
        return reply;
    }
    return TestHttp::Reply::text(405, "not allowed");
}

TestHttp::Reply Service::page(const TestHttp::Request &request, const QUuid &cache) const
{
    const QUrlQuery query = request.queryItems();
    const int start = m_faults.ignoreStart ? 0 : qMax(0, query.queryItemValue(QStringLiteral("start")).toInt());
    const int asked = query.queryItemValue(QStringLiteral("max_results")).toInt();
    const QVariantList hits = m_cached.value(cache);
    const QVariantList results = hits.mid(start, asked > 0 ? asked : -1);
    QVariantMap reply {{QStringLiteral("cache_id"), cache.toString(QUuid::WithoutBraces)},
        {QStringLiteral("results"), results}, {QStringLiteral("range"), results.size()},
        {QStringLiteral("total"), hits.size()}, {QStringLiteral("complete"), true}};
    if (!m_faults.omitStart)
        reply.insert(QStringLiteral("start"), start);
    return valueReply(request, reply);
}

TestHttp::Reply Service::queryHits(const TestHttp::Request &request) const
{
    const auto items = request.queryItems().queryItems(QUrl::FullyDecoded);
    QVariantList found;
    const QVariantList hits = records().hits;
    for (const QVariant &hit : hits) {
        const QVariantMap map = hit.toMap();
        bool matches = true;
        for (const auto &item : items) {
            if (!map.contains(item.first) || map.value(item.first).toString() != item.second)
                matches = false;
        }
        if (matches)
            found.append(hit);
    }
    if (m_faults.directStatus)
        return TestHttp::Reply::text(m_faults.directStatus, "search failed");
    return TestHttp::Reply::json(JSON::VariantToJSON(found));
}

TestHttp::Reply Service::fields(const TestHttp::Request &request) const
{
    const bool hidden
        = request.queryItems().queryItemValue(QStringLiteral("include_hidden_fields")) == QLatin1String("true");
    QVariantList answered;
    for (const QVariant &field : m_fields) {
        if (hidden || !field.toMap().value(QStringLiteral("hidden")).toBool())
            answered.append(field);
    }
    return TestHttp::Reply::json(JSON::VariantToJSON(answered));
}

} // namespace TestSearch
