#pragma once

// What the metadata client's request tests share: the client pointed at the stand-in and
// small readers of what the stand-in received.

#include "TestHttpServer.h"

#include "services/metadata/JSONClient.h"
#include "util/json/JSON.h"

#include <QColor>
#include <QImage>

namespace MetadataTest {

// The metadata client pointed at the stand-in: plain HTTP, one attempt per request.
class Client : public Metadata::JSONClient
{
public:
    explicit Client(quint16 port)
        : Metadata::JSONClient(QHostAddress(QHostAddress::LocalHost), QStringLiteral("ada"), QStringLiteral("x"))
    {
        m_portSet = true;
        m_port = port;
        m_connectionMode = Http::HTTP;
        setRetryEnabled(false);
    }
};

inline QImage picture(const QColor &colour = Qt::red)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

inline QVariant bodyOf(const TestHttp::Request &request)
{
    return JSON::JSONToVariant(request.body);
}

// The path with its query, as sent.
inline QString target(const TestHttp::Request &request)
{
    return request.query.isEmpty() ? request.path : request.path + QLatin1Char('?') + request.query;
}

// "GET /x?y" for each request, in order.
inline QStringList targets(const QList<TestHttp::Request> &requests)
{
    QStringList lines;
    for (const TestHttp::Request &request : requests)
        lines.append(QString::fromLatin1(request.method) + QLatin1Char(' ') + target(request));
    return lines;
}

} // namespace MetadataTest
