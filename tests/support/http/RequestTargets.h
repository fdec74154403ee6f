#pragma once

// What a stand-in received, in the short form the request tests compare.

#include "TestHttpServer.h"

#include <QString>
#include <QStringList>

namespace TestHttp {

// The path with its query, as sent.
inline QString target(const Request &request)
{
    return request.query.isEmpty() ? request.path : request.path + QLatin1Char('?') + request.query;
}

// "GET /x?y" for each request, in order.
inline QStringList targets(const QList<Request> &requests)
{
    QStringList lines;
    for (const Request &request : requests)
        lines.append(QString::fromLatin1(request.method) + QLatin1Char(' ') + target(request));
    return lines;
}

} // namespace TestHttp
