#pragma once

// What the metadata client's request tests share: small readers of what the stand-in
// received.

#include "LocalServices.h"
#include "TestHttpServer.h"

#include "services/metadata/JSONClient.h"
#include "util/json/JSON.h"

#include <QColor>
#include <QImage>
#include <QRegularExpression>

namespace MetadataTest {

using Client = TestMetadata::StandInClient;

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

// The request labels among debug messages: the transport logs its own debug lines beside them.
inline QStringList labels(const QStringList &debugs)
{
    return debugs.filter(QRegularExpression(QStringLiteral("^API:")));
}

} // namespace MetadataTest
