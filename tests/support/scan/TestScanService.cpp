#include "TestScanService.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>

namespace TestScan {

void Service::attach(TestHttp::Server &server)
{
    server.route(
        "POST", "/scan/asset", [this](const TestHttp::Request &request) { return answer(request, "files", true); });
    server.route("POST", "/scan/mediaspace",
        [this](const TestHttp::Request &request) { return answer(request, "mediaspaces", true); });
    server.route("POST", "/scan/mediaspace/stop",
        [this](const TestHttp::Request &request) { return answer(request, "mediaspaces", false); });
}

TestHttp::Reply Service::answer(const TestHttp::Request &request, const char *listKey, bool withID)
{
    QMutexLocker lock(&m_mutex);
    const QJsonDocument document = QJsonDocument::fromJson(request.body);
    const QVariantMap body = document.object().toVariantMap();
    m_posts.append({request.path, body});
    if (m_status != 0)
        return TestHttp::Reply::json(R"({"error":"refused by the test"})", m_status);
    // The service refuses a request that names nothing to scan.
    if (!document.isObject() || body.value(QLatin1String(listKey)).toList().isEmpty())
        return TestHttp::Reply::json(R"({"error":"bad request"})", 400);
    if (!withID)
        return TestHttp::Reply::json("{}");
    const QUuid id = QUuid::createUuid();
    m_ids.append(id);
    QJsonObject reply;
    reply.insert(QStringLiteral("scan_id"), id.toString(QUuid::WithoutBraces));
    return TestHttp::Reply::json(QJsonDocument(reply).toJson(QJsonDocument::Compact));
}

void Service::setStatus(int status)
{
    QMutexLocker lock(&m_mutex);
    m_status = status;
}

QList<Post> Service::posts() const
{
    QMutexLocker lock(&m_mutex);
    return m_posts;
}

QList<QUuid> Service::scanIDs() const
{
    QMutexLocker lock(&m_mutex);
    return m_ids;
}

} // namespace TestScan
